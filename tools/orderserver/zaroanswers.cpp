#include "zaroanswers.h"

#include "orderserveroptions.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int zaroSessionInvalid = 4;
constexpr int zaroNothingNew = 533;
constexpr int zaroUnsupported = 1009;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString zaroDocument(const QString &root, int headCode, const QString &content)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1 server_timestamp=\"%2\">"
                          "<head><errorcode>%3</errorcode><errortext>%4</errortext></head>"
                          "<content>%5</content></%1>\n")
        .arg(root, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")))
        .arg(headCode)
        .arg(headCode == 0 ? QString() : QStringLiteral("error %1").arg(headCode), content);
}

// The request without its document type line: the stream reader stumbles over a system
// identifier that holds an "&", as the address of a server with switches in its query does.
QByteArray zaroParsable(const QByteArray &body)
{
    const qsizetype start = body.indexOf("<!DOCTYPE");
    if (start < 0)
        return body;
    const qsizetype end = body.indexOf('>', start);
    return end < 0 ? body : body.left(start) + body.mid(end + 1);
}

// The text of the first element of that name below the root; empty when there is none.
QString zaroElementText(const QByteArray &body, const QString &name)
{
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return QString();
}

// The list file a request asks for; "%1" stands for the session's key account.
QString zaroListFile(const QString &root)
{
    static const QHash<QString, QString> files = {
        {QStringLiteral("articlelist_request"), QStringLiteral("productlist.%1.xml")},
        {QStringLiteral("transferlist_request"), QStringLiteral("transferlist.%1.xml")},
        {QStringLiteral("countrylist_request"), QStringLiteral("countrylist.xml")},
        {QStringLiteral("creditcards_request"), QStringLiteral("creditcards.xml")},
        {QStringLiteral("paymentinfo_request"), QStringLiteral("paymentinfo.xml")},
    };
    return files.value(root);
}

// The children of the file's root element as text; false when it is no XML.
bool zaroListChildren(const QByteArray &bytes, QString *children)
{
    QXmlStreamReader reader(bytes);
    QXmlStreamWriter writer(children);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && depth++ == 0)
            continue;
        if (token == QXmlStreamReader::EndElement && --depth == 0)
            break;
        if (depth > 0)
            writer.writeCurrentToken(reader);
    }
    return !reader.hasError() && depth == 0;
}

// The value of an attribute of the first element of that name; empty when there is none.
QString zaroAttribute(const QByteArray &body, const QString &element, const QString &attribute)
{
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.attributes().value(attribute).toString();
    }
    return QString();
}

// The version after `version`: the last number one higher for a minor update, the first
// one higher and the rest 0 for a major update.
QString zaroNextVersion(const QString &version, bool major)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    if (major) {
        parts[0] = QString::number(parts.at(0).toInt() + 1);
        for (qsizetype i = 1; i < parts.size(); ++i)
            parts[i] = QStringLiteral("0");
    } else {
        parts.last() = QString::number(parts.last().toInt() + 1);
    }
    return parts.join(QLatin1Char('.'));
}

} // namespace

ZaroAnswers::ZaroAnswers(const QString &listFolder)
    : m_listFolder(listFolder)
{
}

QString ZaroAnswers::rootName(const QByteArray &body)
{
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

QByteArray ZaroAnswers::answer(const QByteArray &body, const OrderServerSwitches &switches,
                               const QString &controllerBase)
{
    const int headCode = switches.headCode;
    const QString root = rootName(body);
    if (root.isEmpty())
        return zaroDocument(QStringLiteral("error_answer"), 1002, QString()).toUtf8();
    int code = 0;
    const QString answerContent = content(root, body, switches, controllerBase, &code);
    QString answerRoot = root;
    answerRoot.replace(QLatin1String("_request"), QLatin1String("_answer"));
    return zaroDocument(answerRoot, code == zaroUnsupported || headCode == 0 ? code : headCode, answerContent).toUtf8();
}

QString ZaroAnswers::content(const QString &root, const QByteArray &body, const OrderServerSwitches &switches,
                             const QString &controllerBase, int *code)
{
    *code = 0;
    if (root == QLatin1String("version_request"))
        return versionContent(body, switches, controllerBase);
    if (root == QLatin1String("session_request")) {
        const QString ocsid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_sessionKeyAccounts.insert(ocsid, zaroElementText(body, QStringLiteral("keyacc_id")).toInt());
        const QString validUntil = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
        return QStringLiteral("<ocsid>%1</ocsid><valid_until>%2</valid_until>").arg(ocsid, validUntil);
    }
    if (root == QLatin1String("zaro2_request")) {
        const QString server = QStringLiteral("<url>%1/controller</url><dtd_url>%1/dtd</dtd_url>").arg(escaped(controllerBase));
        return server + QStringLiteral("<zaro_servers><server>") + server + QStringLiteral("</server></zaro_servers>");
    }
    if (root == QLatin1String("echo_request")) {
        // The body exactly as received, for checks of the envelope and the encoding.
        return QStringLiteral("<bytes>%1</bytes><echo>%2</echo>")
            .arg(body.size())
            .arg(escaped(QString::fromUtf8(body)));
    }
    if (root == QLatin1String("endsession_request")) {
        m_sessionKeyAccounts.remove(zaroElementText(body, QStringLiteral("ocsid")));
        return QString();
    }
    if (root == QLatin1String("login_request") || root == QLatin1String("orderdeclaration_request"))
        return QString();
    if (!zaroListFile(root).isEmpty())
        return listContent(root, body, code);
    *code = zaroUnsupported;
    return QString();
}

QString ZaroAnswers::listContent(const QString &root, const QByteArray &body, int *code) const
{
    const QString ocsid = zaroElementText(body, QStringLiteral("ocsid"));
    if (!m_sessionKeyAccounts.contains(ocsid)) {
        *code = zaroSessionInvalid;
        return QString();
    }
    QString name = zaroListFile(root);
    name.replace(QLatin1String("%1"), QString::number(m_sessionKeyAccounts.value(ocsid)));
    QFile file(m_listFolder + QLatin1Char('/') + name);
    QString children;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxListBytes || !zaroListChildren(file.readAll(), &children)) {
        *code = zaroNothingNew;
        return QString();
    }
    return children;
}

QByteArray ZaroAnswers::uploadAnswer(const QString &uplid, const QString &fileName, qint64 size)
{
    return zaroDocument(QStringLiteral("upload_answer"), 0,
                        QStringLiteral("<uplid>%1</uplid><filename>%2</filename><size>%3</size>")
                            .arg(escaped(uplid), escaped(fileName))
                            .arg(size))
        .toUtf8();
}

QString ZaroAnswers::versionContent(const QByteArray &body, const OrderServerSwitches &switches,
                                    const QString &controllerBase)
{
    const QString running = zaroAttribute(body, QStringLiteral("client"), QStringLiteral("version"));
    const QString kind = switches.update;
    if (kind != QLatin1String("minor") && kind != QLatin1String("major") && kind != QLatin1String("deprecated"))
        return QString();
    const bool zip = kind == QLatin1String("minor");
    const QString offered = kind == QLatin1String("deprecated") ? running : zaroNextVersion(running, !zip);
    QUrl downloads(controllerBase);
    downloads.setPath(QStringLiteral("/downloads/updates/"));
    QString content;
    if (kind == QLatin1String("deprecated"))
        content += QStringLiteral("<client deprecated=\"yes\"/>");
    const int links = qBound(0, switches.updateLinks, maxUpdateLinks);
    for (int i = 1; i <= links; ++i) {
        QString link = downloads.toString()
            + (zip ? QStringLiteral("update-%1.zip") : QStringLiteral("setup-%1.exe")).arg(i);
        if (!switches.linkQuery.isEmpty())
            link += QLatin1Char('?') + switches.linkQuery;
        const QString description = zip ? QStringLiteral("Neue Vorlagen und Verbesserungen, Teil %1 von %2").arg(i).arg(links)
                                        : QStringLiteral("Version %1, Installationsprogramm %2 von %3").arg(offered).arg(i).arg(links);
        content += QStringLiteral("<update version=\"%1\" link=\"%2\">%3</update>")
                       .arg(escaped(offered), escaped(link), escaped(description));
    }
    return content;
}
