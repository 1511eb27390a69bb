#include "core/etxmlconfig.h"

#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etuserreport.h"
#include "core/etxmlbounds.h"
#include "core/etxmlhelpers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>

namespace {

const QString kDefaultFile = QStringLiteral("default.xml");
constexpr int kScrambleKeyLength = int(sizeof(ETXmlScrambleKey)) - 1;
static_assert(kScrambleKeyLength == 9);

// Configuration files are read by several objects (every file with the fall-back flag
// reads "default.xml" when its own is missing), so one broken file would otherwise greet
// the user with the same box again and again. A changed file counts as a new one.
bool firstParseErrorOf(const QFileInfo &fileInfo)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QString key = fileInfo.absoluteFilePath() + QLatin1Char('|')
        + QString::number(fileInfo.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|')
        + QString::number(fileInfo.size());
    QMutexLocker lock(&mutex);
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

// A file in a folder named in other bytes is read through the program's alias of that name;
// its lines name it as the customer knows it.
void logCannotOpen(const QString &path)
{
    qWarning().noquote() << QStringLiteral("Achtung: konnte Datei %1 nicht öffnen").arg(ETNameAlias::shownPath(path));
}

void logRefused(const QString &path, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("XML file %1 refused: %2").arg(ETNameAlias::shownPath(path), reason);
}

// The file's bytes when it is a regular file within the size bound; otherwise logged and
// empty. A missing or unreadable file is logged as the configuration readers always did.
bool readBoundedXmlBytes(const QString &path, QByteArray &bytes)
{
    const ETRegularFile::Status status = ETRegularFile::read(path, ETXmlBounds::maxBytes, bytes);
    if (status == ETRegularFile::Opened)
        return true;
    if (status == ETRegularFile::Missing || status == ETRegularFile::CannotOpen)
        logCannotOpen(path);
    else
        logRefused(path, ETRegularFile::describe(status, ETXmlBounds::maxBytes));
    return false;
}

enum class ParseErrorBox { Always, OncePerFile, Never };

void xmlConfigLogParseError(const QString &path, int line, int column, const QString &message)
{
    qWarning().noquote() << QStringLiteral("Error parsing %1, line %2, column %3: %4")
                                .arg(ETNameAlias::shownPath(path), QString::number(line), QString::number(column),
                                     message);
}

// The text of the file's bytes: the declared encoding is not consulted, as configuration and
// project files are UTF-8 (a byte-order mark still names its encoding, as a text stream reads
// it).
QString xmlConfigText(const QByteArray &bytes)
{
    QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decode(bytes);
}

bool xmlConfigReadText(const QString &path, QString &text)
{
    QByteArray bytes;
    if (!readBoundedXmlBytes(path, bytes))
        return false;
    text = xmlConfigText(bytes);
    return true;
}

// Whether the stream reader, given the bytes themselves, reads the text xmlConfigText gives:
// valid UTF-8 (with or without its byte-order mark) whose declaration names no other encoding.
// Such a file need not be decoded into a text the reader would only encode again.
bool xmlConfigBytesAreText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if ((marked && *marked != QStringConverter::Utf8) || !QByteArrayView(bytes).isValidUtf8())
        return false;
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.indexOf("<?xml", start) != start)
        return true;
    const qsizetype end = bytes.indexOf("?>", start);
    const QByteArray declaration = bytes.mid(start, end < 0 ? -1 : end - start);
    const qsizetype encoding = declaration.indexOf("encoding");
    if (encoding < 0)
        return true;
    // Anything but a plain quoted name goes the way of the text.
    qsizetype open = declaration.indexOf('=', encoding) + 1;
    while (open > 0 && open < declaration.size() && QChar::isSpace(uchar(declaration.at(open))))
        ++open;
    if (open <= 0 || open >= declaration.size() || (declaration.at(open) != '"' && declaration.at(open) != '\''))
        return false;
    const qsizetype close = declaration.indexOf(declaration.at(open), open + 1);
    if (close < 0)
        return false;
    const QByteArray name = declaration.mid(open + 1, close - open - 1).toUpper();
    return name == "UTF-8" || name == "UTF8";
}

// The file parsed into a DOM or, with tree set, into the read-only tree; refusals and parse
// errors are logged (and shown as the box says) and leave a result that is not Parsed.
ETXmlParseResult readXml(const QFileInfo &fileInfo, ParseErrorBox box, bool tree, bool noteWhole = false)
{
    const QString path = fileInfo.absoluteFilePath();
    QByteArray bytes;
    if (!readBoundedXmlBytes(path, bytes))
        return ETXmlParseResult();
    ETXmlParseResult parsed;
    if (tree && xmlConfigBytesAreText(bytes))
        parsed = parseBoundedXmlTree(bytes);
    else if (tree)
        parsed = parseBoundedXmlTree(xmlConfigText(bytes));
    else
        parsed = parseBoundedXml(xmlConfigText(bytes));
    switch (parsed.status) {
    case ETXmlParseResult::Parsed:
        if (noteWhole)
            noteWholeXmlFile(path, bytes);
        return parsed;
    case ETXmlParseResult::Refused:
        logRefused(path, parsed.refusal);
        return parsed;
    case ETXmlParseResult::Malformed:
        break;
    }
    xmlConfigLogParseError(path, parsed.errorLine, parsed.errorColumn, parsed.errorMessage);
    const bool report = box == ParseErrorBox::Always
        || (box == ParseErrorBox::OncePerFile && firstParseErrorOf(QFileInfo(path)));
    if (report)
        ETUserReport::xmlError(path, parsed.errorLine, parsed.errorColumn, parsed.errorMessage);
    return parsed;
}

QDomElement readXmlDom(const QFileInfo &fileInfo, ParseErrorBox box)
{
    return readXml(fileInfo, box, false).document.documentElement();
}

ETXmlElement readXmlTree(const QFileInfo &fileInfo, ParseErrorBox box, bool noteWhole = false)
{
    return readXml(fileInfo, box, true, noteWhole).tree;
}

QString childElementText(const QString &name, const QDomNode &parent)
{
    return childNamed(parent, name).toElement().text();
}

} // namespace

ETXMLConfig::ETXMLConfig(const QString &fileName, bool fallBackToDefault, bool receivedFile)
    : m_fileName(fileName)
    , m_fallBackToDefault(fallBackToDefault)
    , m_receivedFile(receivedFile)
{
    ETXMLConfig::load();
}

ETXMLConfig::~ETXMLConfig() = default;

void ETXMLConfig::load()
{
    if (open(m_fileName))
        return;
    if (!m_fallBackToDefault)
        return;
    if (open(kDefaultFile))
        return;
    qWarning().noquote() << QStringLiteral("Konnte default.xml nicht lesen.");
}

bool ETXMLConfig::open(const QString &name)
{
    const QString path = ETPlatformIndependent::instance()->resolvePath(name, m_receivedFile);
    m_root = readXmlDom(QFileInfo(path), ParseErrorBox::OncePerFile);
    if (!m_root.isNull())
        return true;

    const QString configured = ETPlatformIndependent::instance()->resolvePath(m_fileName, m_receivedFile);
    // A relative resource directory is relative to the working directory; the path is
    // made absolute once, never joined to a second folder.
    qWarning().noquote()
        << QStringLiteral("Could not open config file: %1").arg(QFileInfo(configured).absoluteFilePath());
    return false;
}

QDomNode ETXMLConfig::element(const QString &name) const
{
    return childNamed(m_root, name);
}

QString ETXMLConfig::text(const QString &name, const QString &defaultValue) const
{
    const QString value = element(name).toElement().text();
    return value.isEmpty() ? defaultValue : value;
}

QString ETXMLConfig::attribute(const QString &elementName, const QString &attributeName,
                               const QString &defaultValue) const
{
    return attributeString(element(elementName), attributeName, defaultValue);
}

bool ETXMLConfig::boolAttribute(const QString &elementName, const QString &attributeName, bool defaultValue) const
{
    return attributeBool(element(elementName), attributeName, defaultValue);
}

int ETXMLConfig::intAttribute(const QString &elementName, const QString &attributeName, int defaultValue) const
{
    return attributeInt(element(elementName), attributeName, defaultValue);
}

QDomElement readXmlFile(const QFileInfo &fileInfo)
{
    return readXmlDom(fileInfo, ParseErrorBox::Always);
}

QDomElement readXmlFileWithoutReport(const QFileInfo &fileInfo)
{
    return readXmlDom(fileInfo, ParseErrorBox::Never);
}

ETXmlElement readXmlTreeFile(const QFileInfo &fileInfo)
{
    return readXmlTree(fileInfo, ParseErrorBox::Always);
}

ETXmlElement readXmlTreeFileWithoutReport(const QFileInfo &fileInfo, ETXmlParseError *malformed)
{
    ETXmlParseResult parsed = readXml(fileInfo, ParseErrorBox::Never, true, true);
    if (malformed && parsed.status == ETXmlParseResult::Malformed && !parsed.errorMessage.isEmpty())
        *malformed = {parsed.errorLine, parsed.errorColumn, parsed.errorMessage};
    return parsed.tree;
}

bool streamXmlFileWithoutReport(const QFileInfo &fileInfo, const std::function<void(QXmlStreamReader &)> &read)
{
    const QString path = fileInfo.absoluteFilePath();
    QString text;
    if (!xmlConfigReadText(path, text))
        return false;
    const QString refusal = xmlBoundsRefusal(text);
    if (!refusal.isEmpty()) {
        logRefused(path, refusal);
        return false;
    }
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    read(reader);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return true;
    xmlConfigLogParseError(path, int(reader.lineNumber()), int(reader.columnNumber()), reader.errorString());
    return false;
}

QDomElement readScrambledXmlFile(const QFileInfo &fileInfo)
{
    const QString path = fileInfo.absoluteFilePath();
    QByteArray data;
    if (!readBoundedXmlBytes(path, data) || data.size() < 5)
        return QDomElement();

    // Whatever precedes the first "k" is a header; the scrambled document starts there.
    const qsizetype start = data.indexOf(char(0x6B));
    if (start < 0)
        return QDomElement();
    data.remove(0, start);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data[i] ^ ETXmlScrambleKey[i % kScrambleKeyLength]);

    const ETXmlParseResult parsed = parseBoundedXml(data);
    if (parsed.status == ETXmlParseResult::Refused)
        logRefused(path, parsed.refusal);
    return parsed.document.documentElement();
}

void readIntIfUnset(bool force, int &target, const QString &name, const QDomNode &parent)
{
    if (force || target == 0)
        target = childElementText(name, parent).toInt();
}

void readIntIfUnset(bool force, qint64 &target, const QString &name, const QDomNode &parent)
{
    if (force || target == 0)
        target = childElementText(name, parent).toLongLong();
}

void readStringIfEmpty(bool force, QString &target, const QString &name, const QDomNode &parent)
{
    if (force || target.isEmpty())
        target = childElementText(name, parent);
}
