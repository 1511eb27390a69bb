#include "core/etxmlhelpers.h"

#include "core/etfiledigest.h"
#include "core/etfolderjournal.h"
#include "core/etlogging.h"
#include "core/etregularfile.h"
#include "core/etsafefile.h"
#include "platform/digest/etsha256.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The colour that stands for "no colour given": invalid, and fully transparent so that a
// caller painting it anyway paints nothing.
QColor noColor()
{
    QColor color;
    color.setAlpha(0);
    return color;
}

QColor defaultOrNoColor(const QColor &defaultColor)
{
    return defaultColor.isValid() ? defaultColor : noColor();
}

// Whether the trimmed text is the word in any case; the words are lower-case ASCII.
bool isBoolWord(QStringView text, QLatin1StringView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toLower() != QLatin1Char(word[i]))
            return false;
    }
    return true;
}

// Words of the general boolean rule, trimmed; 1 true, 0 false, -1 neither.
int boolWord(QStringView word)
{
    for (const char *yes : {"yes", "true", "1"}) {
        if (isBoolWord(word, QLatin1StringView(yes)))
            return 1;
    }
    for (const char *no : {"no", "false", "0"}) {
        if (isBoolWord(word, QLatin1StringView(no)))
            return 0;
    }
    return -1;
}

int intOrDefault(const QString &text, int defaultValue)
{
    return text.isEmpty() ? defaultValue : text.toInt();
}

double doubleOrDefault(const QString &text, double defaultValue)
{
    return text.isEmpty() ? defaultValue : text.toDouble();
}

int productKind(const QString &word)
{
    static const struct {
        const char *name;
        int kind;
    } kinds[] = {
        {"PRODUCT_FOTO", 1},     {"PRODUCT_GIFT", 2},    {"PRODUCT_CALENDAR", 4},
        {"PRODUCT_FOTOBOOK", 8}, {"PRODUCT_COUPON", 16}, {"PRODUCT_POSTER", 32},
    };
    const QString upper = word.toUpper();
    for (const auto &k : kinds) {
        if (upper == QLatin1String(k.name))
            return k.kind;
    }
    return 0;
}

QString doctypeText(const QDomDocumentType &type)
{
    QString text = QStringLiteral("<!DOCTYPE ") + type.name();
    if (!type.publicId().isEmpty())
        text += QStringLiteral(" PUBLIC \"%1\" \"%2\"").arg(type.publicId(), type.systemId());
    else if (!type.systemId().isEmpty())
        text += QStringLiteral(" SYSTEM \"%1\"").arg(type.systemId());
    if (!type.internalSubset().isEmpty())
        text += QStringLiteral(" [") + type.internalSubset() + QLatin1Char(']');
    return text + QLatin1Char('>');
}

void writeElement(QXmlStreamWriter &writer, const QDomElement &element);

void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        writeElement(writer, node.toElement());
        break;
    case QDomNode::TextNode:
        writer.writeCharacters(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        writer.writeCDATA(node.nodeValue());
        break;
    case QDomNode::CommentNode:
        writer.writeComment(node.nodeValue());
        break;
    case QDomNode::EntityReferenceNode:
        writer.writeEntityReference(node.nodeName());
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        // The declaration is written anew: the text is UTF-8 whatever the old one said.
        if (instruction.target() == QLatin1String("xml"))
            writer.writeStartDocument();
        else
            writer.writeProcessingInstruction(instruction.target(), instruction.data());
        break;
    }
    default:
        break;
    }
}

void writeElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());
    // Qt keeps attributes in a hash: sorted by name they come out alike on every run.
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    QVarLengthArray<std::pair<QString, QString>, 16> sorted;
    sorted.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomNode attribute = attributes.item(i);
        sorted.append({attribute.nodeName(), attribute.nodeValue()});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[name, value] : std::as_const(sorted))
        writer.writeAttribute(name, value);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(writer, child);
    writer.writeEndElement();
}

// Whether the file is a document that parses to its end: what an empty or cut file is not.
bool xmlHelpersParsesToEnd(const QString &path)
{
    QFile file;
    if (ETRegularFile::open(file, path) != ETRegularFile::Opened)
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    bool root = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            root = true;
    }
    return root && !reader.hasError();
}

// What this run committed under a name, or read there and parsed whole: its size and the
// SHA-256 of its bytes. Those bytes were a whole document on the disk, so a file that still
// holds them needs no parse to be kept as the backup; any change since, by whomever, shows in
// the size or the bytes.
struct XmlHelpersWhole
{
    qint64 size = -1;
    QByteArray sha256;
};

// A run saves a few names over and over; one that saves many more starts the list afresh.
constexpr qsizetype kXmlHelpersWholeNames = 64;

QMutex xmlHelpersWholeMutex;
QHash<QString, XmlHelpersWhole> xmlHelpersWholeFiles;

void xmlHelpersNoteWhole(const QString &path, const XmlHelpersWhole &whole)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&xmlHelpersWholeMutex);
    if (xmlHelpersWholeFiles.size() >= kXmlHelpersWholeNames && !xmlHelpersWholeFiles.contains(name))
        xmlHelpersWholeFiles.clear();
    xmlHelpersWholeFiles.insert(name, whole);
}

// Whether the file holds exactly what this run noted there last: its bytes as noted where
// the program wrote them (or read them for a proof) and the file shows that since, else read.
bool xmlHelpersAsNoted(const QString &path, qint64 size)
{
    XmlHelpersWhole noted;
    {
        QMutexLocker lock(&xmlHelpersWholeMutex);
        noted = xmlHelpersWholeFiles.value(path);
    }
    if (noted.size != size)
        return false;
    const std::optional<ETFileDigest::Bytes> bytes = ETFileDigest::bytesAt(path);
    return bytes && bytes->size == size && bytes->sha256 == noted.sha256;
}

// Whether the file may become the backup: a whole document, not an empty or cut file.
bool xmlHelpersWholeFile(const QString &path, qint64 size)
{
    return xmlHelpersAsNoted(path, size) || xmlHelpersParsesToEnd(path);
}

} // namespace

QDomElement appendChildElement(QDomDocument &document, const QDomNode &parent, const QString &tagName)
{
    QDomElement element = document.createElement(tagName);
    // Copied only now: when the parent is the document itself, it has its content by now.
    QDomNode(parent).appendChild(element);
    return element;
}

QDomElement appendTextElement(QDomDocument &document, const QDomNode &parent, const QString &tagName,
                              const QString &text)
{
    QDomElement element = appendChildElement(document, parent, tagName);
    element.appendChild(document.createTextNode(text));
    return element;
}

QDomElement appendIntElement(QDomDocument &document, const QDomNode &parent, const QString &tagName, qint64 value)
{
    return appendTextElement(document, parent, tagName, QString::number(value));
}

void setBoolAttribute(QDomElement element, const QString &name, bool value)
{
    element.setAttribute(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString escapeXml(const QString &text)
{
    // The ampersand goes first so that the entities of the later steps stay intact.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return escaped;
}

QByteArray xmlDocumentBytes(const QDomDocument &document)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    // QDom keeps the document type beside the children; it goes right before the root.
    const QDomDocumentType type = document.doctype();
    bool typeWritten = type.name().isEmpty();
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isDocumentType())
            continue;
        if (node.isElement() && !typeWritten) {
            writer.writeDTD(doctypeText(type));
            typeWritten = true;
        }
        writeNode(writer, node);
    }
    writer.writeEndDocument();
    // Without a declaration the writer starts the first element on a new line.
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    return bytes;
}

bool saveXmlDocument(const QDomDocument &document, const QFileInfo &file, ETWriteFailure *failure)
{
    return saveXmlBytes(xmlDocumentBytes(document), file, failure);
}

namespace {

// A second name of the file at path as its backup, or, where the file system gives none or
// path is a link, a copy that is whole on the disk before it takes the name. The journal, when
// given, knows the file the backup's name gets before it gets it. Why it could not be made
// goes to `failure`.
bool xmlHelpersMakeBackup(const QFileInfo &old, const QString &backup, ETFolderJournal *journal,
                          ETWriteFailure *failure)
{
    const QString path = old.absoluteFilePath();
    if (!old.isSymLink()) {
        // The journal hears of the file by its handle; a file that cannot be opened gets no
        // second name the journal could not tell.
        const int handle = journal ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
        const bool noted = journal && handle >= 0 && journal->noteMade(backup, handle);
        if (handle >= 0)
            ::close(handle);
        if (journal && handle >= 0 && !noted) {
            *failure = ETFolderJournal::noteFailure();
            return false;
        }
        if ((!journal || noted) && ETSafeFile::addName(path, backup) == 0)
            return true;
    }
    // A link, whose second name would lead to the new file, and a file system without such
    // names get a copy, written as every file the program keeps.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *failure = ETWriteFailure{backup, in.errorString()};
        return false;
    }
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError || content.size() != in.size()) {
        *failure = ETWriteFailure{backup, in.errorString()};
        return false;
    }
    if (journal && !journal->noteTarget(backup)) {
        *failure = ETFolderJournal::noteFailure();
        return false;
    }
    struct stat found {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &found) == 0 ? found.st_mode & 0777 : 0600;
    return ETSafeFile::writeFile(backup, content, failure, mode);
}

} // namespace

bool saveXmlBytes(const QByteArray &bytes, const QFileInfo &file, ETWriteFailure *failure)
{
    const QString path = file.absoluteFilePath();
    QFileInfo old(path);
    const QString backup = path + QLatin1Char('~');
    const QString folder = old.absolutePath();
    // The file and its backup go together through a journal of the saves of the file, so
    // that the next save puts back or removes what a save killed half way left, and nothing
    // else; its notes are written, not synced, so that a save takes no longer for it. A file
    // reached through a link is written where the link leads, which the journal beside the
    // link cannot follow; a file that a run's journal writes (a batch run's project copy) is
    // that journal's; a folder that cannot be written fails the save anyway.
    ETFolderJournal journal;
    bool journaled = false;
    if (!old.isSymLink() && !ETFolderJournal::covers(path) && QFileInfo(folder).isDir()
        && ::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
        QString reason;
        journaled =
            journal.begin(folder, &reason, ETFolderJournal::nameFor(path), ETFolderJournal::Notes::Written);
        if (!journaled)
            qWarning().noquote() << QStringLiteral("%1 is saved without a journal: %2").arg(path, reason);
        // Following up a killed save may have put the earlier file back.
        old.refresh();
    }
    ETFolderJournal *const together = journaled ? &journal : nullptr;
    ETWriteFailure journalFailure;
    if (journaled && !journal.noteTarget(path))
        journalFailure = ETFolderJournal::noteFailure();

    // The new content replaces the target only when it is completely on the disk, so a full
    // disk or a lost folder never leaves a half-written file.
    ETSafeFile out(path);
    // The backup is touched only once the new content is whole on the disk: a failed save
    // leaves the file and its backup as they were.
    const bool written = !journalFailure.failed() && out.open() && out.write(bytes) == bytes.size() && out.verify();

    // The backup and the file go together: the backup of the save before stays aside until
    // the new file is in place, and comes back when it does not get there.
    QString earlierBackup;
    bool backupMade = false;
    // An empty file (a name held for the save) has nothing to keep.
    if (written && old.exists() && old.size() > 0) {
        // One generation of backups, and only of a whole document: a cut file left by a crash
        // or an older full disk must never push the last good copy out.
        // Not a move: the old file must stay in place until the new one has been committed.
        const QFileInfo earlier(backup);
        const bool whole = xmlHelpersWholeFile(path, old.size());
        int keptAside = 0;
        if (whole && (earlier.isFile() || earlier.isSymLink()))
            earlierBackup = ETSafeFile::keepAside(backup, &keptAside, together);
        if (!whole) {
            qWarning().noquote() << QStringLiteral("%1 is no whole document; the backup %2 stays as it was")
                                        .arg(path, backup);
        } else if (keptAside != 0) {
            qWarning().noquote() << QStringLiteral("Could not keep a backup of %1: the backup %2 stays as it was (%3)")
                                        .arg(path, backup, QString::fromLocal8Bit(std::strerror(keptAside)));
        } else {
            ETSafeFile::removeName(backup);
            ETWriteFailure backupFailure;
            backupMade = xmlHelpersMakeBackup(old, backup, together, &backupFailure);
            if (!backupMade) {
                // Where no new backup could be made, the earlier one is better than none.
                const bool earlierBack = !earlierBackup.isEmpty() && ETSafeFile::putBack(earlierBackup, backup);
                earlierBackup.clear();
                const QString reason = backupFailure.describe();
                qWarning().noquote() << (earlierBack ? QStringLiteral("Could not keep a backup of %1 (%2); the backup %3 "
                                                                      "stays as it was")
                                                           .arg(path, reason, backup)
                                                     : QStringLiteral("Could not keep a backup of %1 (%2)").arg(path, reason));
            }
        }
    }

    // With a journal the file goes in place as a file that belongs with others: its earlier
    // file is kept aside too, and any failure takes back everything the journal holds.
    const bool committed = written && (journaled ? ETSafeFile::commitTogether({&out}, &journal) : out.commit());
    if (!committed) {
        if (journaled) {
            journal.takeBack();
        } else if (!earlierBackup.isEmpty()) {
            ETSafeFile::putBack(earlierBackup, backup);
        } else if (backupMade) {
            QFile::remove(backup);
        }
        out.cancel(QStringLiteral("write error"));
        const ETWriteFailure told = journalFailure.failed() ? journalFailure : out.failure();
        const QString line = QStringLiteral("Cannot write %1: %2").arg(told.path, told.describe());
        // A caller that takes the failure tells it; said here as well it would be said twice.
        if (failure) {
            qCDebug(lumoCore).noquote() << line;
            *failure = told;
        } else {
            qWarning().noquote() << line;
        }
        return false;
    }
    if (!journaled && !earlierBackup.isEmpty())
        ::unlink(QFile::encodeName(earlierBackup).constData());
    // The writer hashed the bytes as it wrote them where they are noted.
    const QByteArray hashed = out.sha256();
    xmlHelpersNoteWhole(path, {bytes.size(), hashed.isEmpty() ? ETSha256::hash(bytes) : hashed});
    return true;
}

void noteWholeXmlFile(const QString &path, const QByteArray &bytes)
{
    xmlHelpersNoteWhole(path, {bytes.size(), ETSha256::hash(bytes)});
}

QDomNode childNamed(const QDomNode &node, const QString &name)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeName() == name)
            return child;
    }
    return QDomNode();
}

QString attributeString(const QDomNode &node, const QString &name, const QString &defaultValue)
{
    if (node.isNull())
        return defaultValue;
    const QString value = node.toElement().attribute(name);
    return value.isEmpty() ? defaultValue : value;
}

int attributeInt(const QDomNode &node, const QString &name, int defaultValue)
{
    return intOrDefault(attributeString(node, name), defaultValue);
}

double attributeDouble(const QDomNode &node, const QString &name, double defaultValue)
{
    return doubleOrDefault(attributeString(node, name), defaultValue);
}

bool attributeBool(const QDomNode &node, const QString &name, bool defaultValue)
{
    return parseBool(attributeString(node, name), defaultValue);
}

bool parseBool(const QString &text, bool defaultValue)
{
    return parseBool(QStringView(text), defaultValue);
}

bool parseBool(QStringView text, bool defaultValue)
{
    const int value = boolWord(text.trimmed());
    return value < 0 ? defaultValue : value == 1;
}

QDateTime attributeDateTime(const QDomNode &node, const QString &name, const QString &defaultText)
{
    return QDateTime::fromString(attributeString(node, name, defaultText), QStringLiteral("yyyyMMddHHmm"));
}

int attributeProductKind(const QDomNode &node, const QString &name, int defaultValue)
{
    const QString value = attributeString(node, name);
    return value.isEmpty() ? defaultValue : productKind(value);
}

QColor attributeColor(const QDomNode &node, const QString &name, const QColor &defaultColor)
{
    const QDomElement element = node.toElement();
    if (!element.hasAttribute(name))
        return defaultOrNoColor(defaultColor);
    return QColor::fromString(element.attribute(name).trimmed());
}

QDomNode findChildByAttribute(const QDomNode &parent, const QString &name, const QString &value)
{
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // A non-element or a missing attribute reads as "", which equals an empty value.
        if (child.toElement().attribute(name) == value)
            return child;
    }
    return QDomNode();
}

QString elementAttribute(const QDomElement &element, const QString &name, const QString &defaultValue)
{
    return namedNodeMapValue(element.attributes(), name, defaultValue);
}

QString elementAttributeLower(const QDomElement &element, const QString &name, const QString &defaultValue)
{
    return elementAttribute(element, name, defaultValue).toLower();
}

QString namedNodeMapValue(const QDomNamedNodeMap &map, const QString &name, const QString &defaultValue)
{
    const QDomNode item = map.namedItem(name);
    if (item.isNull())
        return defaultValue;
    return item.nodeValue().simplified();
}

QString childText(const QDomNode &node, const QString &childName, const QString &defaultValue)
{
    const QString text = childNamed(node, childName).toElement().text();
    return text.isEmpty() ? defaultValue : text;
}

int elementInt(const QDomElement &element, const QString &name, int defaultValue)
{
    return intOrDefault(elementAttribute(element, name), defaultValue);
}

int namedNodeMapInt(const QDomNamedNodeMap &map, const QString &name, int defaultValue)
{
    return intOrDefault(namedNodeMapValue(map, name), defaultValue);
}

double namedNodeMapDouble(const QDomNamedNodeMap &map, const QString &name, double defaultValue)
{
    return doubleOrDefault(namedNodeMapValue(map, name), defaultValue);
}

bool namedNodeMapBool(const QDomNamedNodeMap &map, const QString &name, bool defaultValue)
{
    return parseBool(namedNodeMapValue(map, name), defaultValue);
}

QColor readColorAttribute(const QDomNamedNodeMap &map, const QString &name, const QColor &defaultColor)
{
    if (!map.contains(name))
        return defaultOrNoColor(defaultColor);
    return QColor::fromString(namedNodeMapValue(map, name));
}

QFont readFont(const QDomElement &element)
{
    QFont font;
    font.setBold(elementAttribute(element, QStringLiteral("bold"), QStringLiteral("false")) == QLatin1String("true"));
    font.setFamily(elementAttribute(element, QStringLiteral("face"), QStringLiteral("Arial")));
    font.setItalic(elementAttribute(element, QStringLiteral("italic"), QStringLiteral("false"))
                   == QLatin1String("true"));
    const int size = elementInt(element, QStringLiteral("size"), elementInt(element, QStringLiteral("fontsize"), 12));
    if (size > 0)
        font.setPointSize(size);
    return font;
}

QSize readSizeAttributes(const QDomElement &element)
{
    return QSize(element.attribute(QStringLiteral("width")).toInt(),
                 element.attribute(QStringLiteral("height")).toInt());
}

QString attributeString(const ETXmlElement &element, QAnyStringView name, const QString &defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isEmpty() ? defaultValue : value.toString();
}

int attributeInt(const ETXmlElement &element, QAnyStringView name, int defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isEmpty() ? defaultValue : value.toInt();
}

double attributeDouble(const ETXmlElement &element, QAnyStringView name, double defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isEmpty() ? defaultValue : value.toDouble();
}

bool attributeBool(const ETXmlElement &element, QAnyStringView name, bool defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isEmpty() ? defaultValue : parseBool(value, defaultValue);
}

QColor attributeColor(const ETXmlElement &element, QAnyStringView name, const QColor &defaultColor)
{
    const QStringView value = element.attributeView(name);
    if (value.isNull())
        return defaultOrNoColor(defaultColor);
    return QColor::fromString(value.trimmed());
}

QString elementAttribute(const ETXmlElement &element, QAnyStringView name, const QString &defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isNull() ? defaultValue : value.toString().simplified();
}

QString elementAttributeLower(const ETXmlElement &element, QAnyStringView name, const QString &defaultValue)
{
    return elementAttribute(element, name, defaultValue).toLower();
}

int elementInt(const ETXmlElement &element, QAnyStringView name, int defaultValue)
{
    // Trimming is enough: white space inside a number spoils it either way.
    const QStringView value = element.attributeView(name).trimmed();
    return value.isEmpty() ? defaultValue : value.toInt();
}

double elementDouble(const ETXmlElement &element, QAnyStringView name, double defaultValue)
{
    const QStringView value = element.attributeView(name).trimmed();
    return value.isEmpty() ? defaultValue : value.toDouble();
}

bool elementBool(const ETXmlElement &element, QAnyStringView name, bool defaultValue)
{
    return parseBool(element.attributeView(name), defaultValue);
}

QString childText(const ETXmlElement &element, QAnyStringView childName, const QString &defaultValue)
{
    const QString text = element.firstChildElement(childName).text();
    return text.isEmpty() ? defaultValue : text;
}
