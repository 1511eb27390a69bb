#include "zaroanswers.h"

#include <QDateTime>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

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

// Content per request root; a root missing here is answered 1009 (unsupported request).
QString zaroContent(const QString &root, const QByteArray &body, const QString &controllerBase, bool *known)
{
    *known = true;
    if (root == QLatin1String("session_request")) {
        const QString validUntil = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
        return QStringLiteral("<ocsid>%1</ocsid><valid_until>%2</valid_until>")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), validUntil);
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
    if (root == QLatin1String("login_request") || root == QLatin1String("endsession_request")
        || root == QLatin1String("orderdeclaration_request"))
        return QString();
    *known = false;
    return QString();
}

} // namespace

QString ZaroAnswers::rootName(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

QByteArray ZaroAnswers::answer(const QByteArray &body, int headCode, const QString &controllerBase)
{
    const QString root = rootName(body);
    if (root.isEmpty())
        return zaroDocument(QStringLiteral("error_answer"), 1002, QString()).toUtf8();
    bool known = false;
    const QString content = zaroContent(root, body, controllerBase, &known);
    QString answerRoot = root;
    answerRoot.replace(QLatin1String("_request"), QLatin1String("_answer"));
    return zaroDocument(answerRoot, known ? headCode : 1009, content).toUtf8();
}

QByteArray ZaroAnswers::uploadAnswer(const QString &uplid, const QString &fileName, qint64 size)
{
    return zaroDocument(QStringLiteral("upload_answer"), 0,
                        QStringLiteral("<uplid>%1</uplid><filename>%2</filename><size>%3</size>")
                            .arg(escaped(uplid), escaped(fileName))
                            .arg(size))
        .toUtf8();
}
