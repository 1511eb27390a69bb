#include "transfer/etcddeclarationrecord.h"

#include "core/etfiledigest.h"
#include "core/etfilehandler.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etsafefile.h"
#include "core/etshutdown.h"
#include "core/etuserprogress.h"
#include "core/etxmlbounds.h"
#include "core/etxmlhelpers.h"
#include "items/etwindowpicturewait.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etuploadresume.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace {

// The records of this run, and the names of those that went in this run: what the run knows
// holds over the disk, which may not have taken it.
QHash<QString, std::optional<ETCDDeclarationRecord::Record>> &cdRecordsOfTheRun()
{
    static QHash<QString, std::optional<ETCDDeclarationRecord::Record>> records;
    return records;
}

// "7-2.xml" (this version) or "7.xml" (the earlier one); the key account, and the number or 0.
bool cdRecordName(const QString &name, int *keyAccount, int *number)
{
    static const QRegularExpression pattern(QStringLiteral("\\A([1-9][0-9]{0,8})(?:-([1-9][0-9]{0,8}))?\\z"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    *keyAccount = match.captured(1).toInt();
    *number = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    return true;
}

bool cdRecordEntryExists(const QString &path)
{
    return ETFileHandler::entryKind(path) != ETFileHandler::EntryKind::Missing;
}

// What tells a record on the disk from the one read before, a link not followed: any write
// of the program's (a new file renamed in place) or of another hand changes it, as long as the
// look was settled (ETFileDigest::settled()).
std::optional<ETFileDigest::Stamp> cdRecordStamp(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return ETFileDigest::stampOf(st);
}

// The records read from the disk, each with the stamp of the file it was read from: a record
// is read and parsed again when its file changed, or may have changed unseen after the look.
struct CdRecordOnDisk
{
    ETFileDigest::Stamp stamp;
    bool settled = false;
    std::optional<ETCDDeclarationRecord::Record> record;
};

QHash<QString, CdRecordOnDisk> &cdRecordsOnDisk()
{
    static QHash<QString, CdRecordOnDisk> records;
    return records;
}

// What the last read of a record's kept files found, and the kept files as they were then:
// while none of them changed, their bytes are what that read found, where the look at them
// before it was settled.
struct CdRecordKeptCheck
{
    QList<ETFileDigest::Stamp> stamps;
    bool settled = false;
    QList<qint64> sizes;
    QList<QByteArray> digests;
    // The first of them that is not as it was kept; -1 when they are whole.
    qsizetype damaged = -1;
};

QHash<QString, CdRecordKeptCheck> &cdRecordKeptChecks()
{
    static QHash<QString, CdRecordKeptCheck> checks;
    return checks;
}

// An element as the canonical text of its attributes and content. The name the pool gave a
// prepared file is left out: a new preparation gives it anew, while its size stays.
void cdRecordCanonical(const ETXmlElement &element, QString *out)
{
    *out += u'<' + element.tagName();
    QList<std::pair<QString, QString>> attributes;
    for (int i = 0; i < element.attributeCount(); ++i) {
        if (element.attributeName(i) != u"filename")
            attributes.append({element.attributeName(i).toString(), element.attributeValue(i).toString()});
    }
    std::sort(attributes.begin(), attributes.end());
    for (const auto &[name, value] : std::as_const(attributes))
        *out += u' ' + name + QStringLiteral("=\"") + value.toHtmlEscaped() + u'"';
    *out += u'>';
    for (ETXmlElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            cdRecordCanonical(child, out);
        else if (!child.nodeValue().isNull())
            *out += child.nodeValue().trimmed().toHtmlEscaped();
    }
    *out += QStringLiteral("</>");
}

// The identity of a declaration, read within the bounds of every document; empty when it
// cannot be read.
QString cdRecordIdentity(const QString &declaration)
{
    if (declaration.isEmpty())
        return QString();
    const ETXmlParseResult parsed = parseBoundedXmlTree(declaration);
    if (parsed.status != ETXmlParseResult::Parsed)
        return QString();
    // Which order it is: its positions, with their products, counts and pictures as the
    // declaration carried them. The session, the payment and the customer's data are not.
    QString identity;
    for (ETXmlElement position = parsed.tree.firstChildElement(u"orderposition"); !position.isNull();
         position = position.nextSiblingElement(u"orderposition"))
        cdRecordCanonical(position, &identity);
    return identity;
}

std::optional<ETCDDeclarationRecord::Record> cdRecordRead(const QString &name)
{
    int keyAccount = 0;
    int number = 0;
    const QString path = ETCDDeclarationRecord::path(name);
    if (!cdRecordName(name, &keyAccount, &number) || !cdRecordEntryExists(path))
        return std::nullopt;
    ETCDDeclarationRecord::Record record;
    record.name = name;
    record.keyAccount = keyAccount;
    record.damaged = true;
    // The program writes a plain file of its own: anything else says no more than that a
    // declaration may have arrived.
    QByteArray bytes;
    const ETRegularFile::Status status = QFileInfo(path).isSymLink()
        ? ETRegularFile::NotRegular
        : ETRegularFile::read(path, ETCDDeclarationRecord::maxRecordBytes, bytes);
    if (status != ETRegularFile::Opened) {
        qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the record" << name << "cannot be read:"
                                          << ETRegularFile::describe(status, ETCDDeclarationRecord::maxRecordBytes);
        return record;
    }
    ETXmlLimits limits;
    limits.maxDepth = 2;
    limits.maxElements = ETCDDeclarationRecord::maxFiles + 4;
    const ETXmlParseResult parsed = parseBoundedXmlTree(bytes, limits);
    const ETXmlElement root = parsed.tree;
    if (parsed.status != ETXmlParseResult::Parsed || root.tagName() != QLatin1String("cdorder")
        || root.attribute(QStringLiteral("keyaccount")).toInt() != keyAccount) {
        qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the record" << name << "is damaged";
        return record;
    }
    record.sent = QDateTime::fromString(root.attribute(QStringLiteral("sent")), Qt::ISODate);
    record.orderRows = root.firstChildElement(QStringLiteral("rows")).text();
    record.state = root.attribute(QStringLiteral("state")) == QLatin1String("registered")
        ? ETCDDeclarationRecord::State::Registered
        : ETCDDeclarationRecord::State::Sent;
    record.orderNumber = root.attribute(QStringLiteral("ordernumber"));
    record.folderName = root.attribute(QStringLiteral("folder"));
    static const QRegularExpression sha256(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    for (ETXmlElement file = root.firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file"))) {
        record.files.append(file.text());
        // Records written before sizes and bytes were noted have none: such a file is checked
        // for being there, plain and readable only, or for its size too.
        const QString size = file.attribute(QStringLiteral("size"));
        const QString digest = file.attribute(QStringLiteral("sha256"));
        bool readable = true;
        record.fileSizes.append(size.isNull() ? -1 : size.toLongLong(&readable));
        record.fileDigests.append(QByteArray::fromHex(digest.toLatin1()));
        if (!readable || record.fileSizes.last() < -1 || (!digest.isNull() && !sha256.match(digest).hasMatch())) {
            qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the record" << name
                                              << "notes a kept file's size or bytes that cannot be read";
            record.files.clear();
            record.fileSizes.clear();
            record.fileDigests.clear();
            return record;
        }
    }
    const QString declaration = root.firstChildElement(QStringLiteral("declaration")).text();
    // The declaration is a document of its own inside the record, read once within the
    // bounds: beyond them, which order it was is not known.
    record.identity = cdRecordIdentity(declaration);
    if (!declaration.isEmpty() && record.identity.isEmpty()) {
        qCWarning(lumoTransfer).noquote() << "ETCDDeclarationRecord: the declaration of the record" << name
                                          << "is beyond the bounds of the XML readers or unreadable";
        return record;
    }
    record.declaration = declaration;
    // Read whole; a date that cannot be read is told as not known, and nothing else.
    record.damaged = false;
    return record;
}

std::optional<ETCDDeclarationRecord::Record> cdRecordKnown(const QString &name)
{
    const auto known = cdRecordsOfTheRun().constFind(name);
    if (known != cdRecordsOfTheRun().cend())
        return *known;
    const std::optional<ETFileDigest::Stamp> stamp = cdRecordStamp(ETCDDeclarationRecord::path(name));
    if (!stamp) {
        cdRecordsOnDisk().remove(name);
        return std::nullopt;
    }
    const auto read = cdRecordsOnDisk().constFind(name);
    if (read != cdRecordsOnDisk().cend() && read->settled && read->stamp == *stamp)
        return read->record;
    // Stamped before the read: a write while it reads leaves a stamp that asks again.
    const bool settled = ETFileDigest::settled(*stamp);
    const std::optional<ETCDDeclarationRecord::Record> record = cdRecordRead(name);
    cdRecordsOnDisk().insert(name, CdRecordOnDisk{*stamp, settled, record});
    return record;
}

// The names of the records there are, by key account and number.
QStringList cdRecordNames()
{
    QSet<QString> names;
    const QFileInfoList entries = QDir(ETCDDeclarationRecord::directory())
                                      .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        int keyAccount = 0;
        int number = 0;
        if (entry.fileName().endsWith(QLatin1String(".xml")) && cdRecordName(entry.completeBaseName(), &keyAccount, &number))
            names.insert(entry.completeBaseName());
    }
    for (auto it = cdRecordsOfTheRun().cbegin(); it != cdRecordsOfTheRun().cend(); ++it) {
        if (it.value())
            names.insert(it.key());
        else
            names.remove(it.key());
    }
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        int keyA = 0, numberA = 0, keyB = 0, numberB = 0;
        cdRecordName(a, &keyA, &numberA);
        cdRecordName(b, &keyB, &numberB);
        return std::pair(keyA, numberA) < std::pair(keyB, numberB);
    });
    return sorted;
}

// The folder and the file are the customer's alone: the rows name his address.
bool cdRecordPrivateFolder(const QString &folder)
{
    return ETFileHandler().makeOwnerOnlyPath(folder);
}

void cdRecordWrite(const ETCDDeclarationRecord::Record &record)
{
    cdRecordsOfTheRun().insert(record.name, record);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("cdorder"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("keyaccount"), record.keyAccount);
    root.setAttribute(QStringLiteral("sent"), record.sent.toString(Qt::ISODate));
    if (record.state == ETCDDeclarationRecord::State::Registered) {
        root.setAttribute(QStringLiteral("state"), QStringLiteral("registered"));
        root.setAttribute(QStringLiteral("ordernumber"), record.orderNumber);
        root.setAttribute(QStringLiteral("folder"), record.folderName);
    }
    const auto addText = [&document, &root](const QString &name, const QString &text) {
        appendTextElement(document, root, name, text);
    };
    addText(QStringLiteral("rows"), record.orderRows);
    addText(QStringLiteral("declaration"), record.declaration);
    for (qsizetype i = 0; i < record.files.size(); ++i) {
        QDomElement file = appendTextElement(document, root, QStringLiteral("file"), record.files.at(i));
        file.setAttribute(QStringLiteral("size"), record.fileSizes.value(i, -1));
        if (!record.fileDigests.value(i).isEmpty())
            file.setAttribute(QStringLiteral("sha256"), QString::fromLatin1(record.fileDigests.at(i).toHex()));
    }

    const QString file = ETCDDeclarationRecord::path(record.name);
    ETWriteFailure failure;
    if (!cdRecordPrivateFolder(ETCDDeclarationRecord::directory()) || QFileInfo(file).isSymLink()
        || !ETSafeFile::writeFile(file, document.toByteArray(1), &failure, 0600)
        || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
        qWarning().noquote() << "ETCDDeclarationRecord: the CD order declaration" << record.name
                             << "is noted for this run only; cannot write" << logName(file) << failure.describe();
}

// A kept folder goes with its files; a link as a link. It may be a whole CD of pictures:
// never on the window's thread.
void cdRecordRemoveFolder(const QString &folder)
{
    if (ETFileHandler::entryKind(folder) == ETFileHandler::EntryKind::Folder)
        ETFileHandler().removeDirectoryRecursively(folder);
    else if (cdRecordEntryExists(folder))
        QFile::remove(folder);
}

// A relative name of a kept file as the program writes it: below its folder.
bool cdRecordIsInside(const QString &relative)
{
    const QString clean = QDir::cleanPath(relative);
    return !clean.isEmpty() && clean == relative && !QDir::isAbsolutePath(clean) && clean != QLatin1String("..")
        && !clean.startsWith(QLatin1String("../"));
}

// The files of a CD folder as they were kept, with their sizes and bytes.
struct CdRecordKeptFiles
{
    bool whole = false;
    QStringList names;
    QList<qint64> sizes;
    QList<QByteArray> digests;
};

// Keeps the files of the CD folder in the kept folder: hard links where both lie on one file
// system, copies otherwise, each with its size and bytes as it lies there. Stops at the first
// that cannot be kept, or when `stop` says so. The bytes are those the program noted when it
// wrote the file (or the copy), never read back for them; only a file whose note does not
// hold is read: one an earlier process wrote (a pool file of a run before), one whose writer
// notes nothing (a plain copy the preparation made of a customer's picture), one noted before
// too many other files since, or one noted within a tick of the file system's clock after it
// was written.
CdRecordKeptFiles cdRecordKeepFiles(const QString &cdFolder, const QString &kept, const std::function<bool()> &stop)
{
    CdRecordKeptFiles result;
    result.whole = true;
    QDirIterator it(cdFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (result.whole && it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(cdFolder).relativeFilePath(source);
        const QString target = kept + QLatin1Char('/') + relative;
        std::optional<ETFileDigest::Bytes> bytes;
        result.whole = !stop() && result.names.size() < ETCDDeclarationRecord::maxFiles
            && QDir().mkpath(QFileInfo(target).absolutePath()) && ETCDFilesGenerator::putEntry(source, target)
            && (bytes = ETFileDigest::bytesAt(target)).has_value();
        result.names.append(relative);
        result.sizes.append(bytes ? bytes->size : -1);
        result.digests.append(bytes ? bytes->sha256 : QByteArray());
    }
    return result;
}

// Work on the files a record keeps, which may be a whole CD of pictures: on the window's
// thread it runs away from it through the window's one wait, under a waiting box whose cancel
// gives it up; elsewhere it runs where it is asked. False when it was given up: the work then
// ends alone, holding nothing of the caller's. The box keeps its width: the label comes in
// lines that fit it, where a wider line would be shortened.
bool cdRecordAwayFromTheWindow(const QString &label, const std::function<void()> &work)
{
    // The box outlives the wait, which lets go of it as it goes.
    std::unique_ptr<ETUserProgress> box;
    ETWindowPictureWait wait;
    if (!wait.isInEffect()) {
        work();
        return true;
    }
    box = ETUserProgress::create();
    box->open(label, 0, 0);
    wait.showIn(box.get(), label);
    const bool ended = wait.run(work);
    box->close(0);
    return ended;
}

// A keeping of a CD folder, shared by the window and the work: given up, the work removes
// what it kept; ended, the window takes what it kept.
struct CdRecordKeeping
{
    std::mutex mutex;
    CdRecordKeptFiles files;
    bool givenUp = false;
};

// Keeps the files of the CD folder for the record, all of it away from the window: first in
// a folder of the keeping's own beside the records, which becomes the record's kept folder
// (in place of one an earlier run left under its name) once they are all there, so that a
// keeping given up never writes into a folder a later one uses. A keeping given up as it
// ends may still leave its folder under the record's name; it goes with the record.
CdRecordKeptFiles cdRecordKeep(const QString &cdFolder, const QString &name)
{
    if (!cdRecordPrivateFolder(ETCDDeclarationRecord::directory()))
        return {};
    const QString own = ETCDDeclarationRecord::directory() + QStringLiteral("/.") + name + QStringLiteral("-XXXXXX");
    const QString kept = ETCDDeclarationRecord::keptFolder(name);
    const auto keeping = std::make_shared<CdRecordKeeping>();
    const bool ended = cdRecordAwayFromTheWindow(
        QCoreApplication::translate("ETCDDeclarationRecord", "Die Dateien der Bestellung\nwerden aufbewahrt ..."),
        [keeping, cdFolder, own, kept] {
            const auto givenUp = [&keeping] {
                const std::lock_guard lock(keeping->mutex);
                return keeping->givenUp || ETShutdown::exitRequested();
            };
            QTemporaryDir folder(own);
            if (!folder.isValid())
                return;
            folder.setAutoRemove(false);
            CdRecordKeptFiles files = cdRecordKeepFiles(cdFolder, folder.path(), givenUp);
            if (files.whole && !givenUp()) {
                cdRecordRemoveFolder(kept);
                files.whole = QDir().rename(folder.path(), kept);
            } else {
                files.whole = false;
            }
            if (!files.whole)
                QDir(folder.path()).removeRecursively();
            const std::lock_guard lock(keeping->mutex);
            keeping->files = files;
        });
    const std::lock_guard lock(keeping->mutex);
    // Still at work: what it kept goes when it ends.
    if (!ended) {
        keeping->givenUp = true;
        return {};
    }
    return keeping->files;
}

// The check of one record's kept files, made away from the window: the look at their places
// and stamps, then, unless they show the stamps of the last read that ended, their bytes.
struct CdRecordKeptCheckWork
{
    QString name;
    QString folder;
    QStringList files;
    // The sizes and bytes the record notes of them, and what this check found: the stamps of
    // the files looked at, whether every look was settled, and the first file that is not as
    // it was kept.
    CdRecordKeptCheck found;
    // The last read that ended, while the record noted the same sizes and bytes.
    std::optional<CdRecordKeptCheck> known;
    // Whether the damaged file is in its place, a plain file of its size.
    bool placed = true;
};

// Looks at the kept files and reads them to their end: each one must be a plain file reached
// through real folders, named inside the kept folder, readable and, where the record notes
// them, of its size and bytes. Stops between two files once `stop` says so.
void cdRecordCheckKept(CdRecordKeptCheckWork *check, const std::function<bool()> &stop)
{
    for (qsizetype i = 0; i < check->files.size() && !stop(); ++i) {
        const QString &relative = check->files.at(i);
        const qint64 noted = check->found.sizes.value(i, -1);
        // Only what the program kept there itself: a name the record gives, a plain file reached
        // through real folders, as large as it was kept.
        const std::optional<ETFileDigest::Stamp> stamp =
            cdRecordIsInside(relative) && ETRegularFile::placement(check->folder, relative) == ETRegularFile::PlainFile
            ? ETFileDigest::stampAt(check->folder + QLatin1Char('/') + relative)
            : std::nullopt;
        if (!stamp || (noted >= 0 && stamp->size != noted)) {
            check->found.damaged = i;
            check->placed = false;
            return;
        }
        check->found.stamps.append(*stamp);
        check->found.settled = check->found.settled && ETFileDigest::settled(*stamp);
    }
    // While none of them changed, their bytes are what the last read found, where the look
    // before it was settled.
    if (check->known && check->known->settled && check->known->stamps == check->found.stamps) {
        check->found.damaged = check->known->damaged;
        return;
    }
    for (qsizetype i = 0; i < check->files.size() && !stop(); ++i) {
        const std::optional<ETFileDigest::Bytes> bytes =
            ETFileDigest::ofFile(check->folder + QLatin1Char('/') + check->files.at(i));
        const qint64 size = check->found.sizes.value(i, -1);
        const QByteArray digest = check->found.digests.value(i);
        if (!bytes || (size >= 0 && bytes->size != size) || (!digest.isEmpty() && bytes->sha256 != digest)) {
            check->found.damaged = i;
            return;
        }
    }
}

// What follows a record's check in the same work, where it found the files whole and the
// check is not given up (`stop`).
using CdRecordAfterCheck = std::function<void(const CdRecordKeptCheckWork &check, const std::function<bool()> &stop)>;

// ETCDDeclarationRecord::keptCds, with `after` run after each check that found the files whole;
// what it writes is the caller's only where the check of its record did not end Unchecked.
QList<ETCDDeclarationRecord::KeptCd> cdRecordCheck(const QList<ETCDDeclarationRecord::Record> &records, bool look,
                                                   const CdRecordAfterCheck &after)
{
    using KeptCd = ETCDDeclarationRecord::KeptCd;
    using State = ETCDDeclarationRecord::State;
    QList<KeptCd> result(records.size(), KeptCd::None);
    // The checks of the records that keep what it takes to make their CDs, by their places.
    struct Checking
    {
        QList<CdRecordKeptCheckWork> checks;
        QList<qsizetype> places;
        // Given up, the checks stop at the next file.
        std::atomic_bool givenUp{false};
    };
    const auto checking = std::make_shared<Checking>();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ETCDDeclarationRecord::Record &record = records.at(i);
        if (record.state != State::Registered || record.damaged || !record.files.contains(QStringLiteral("order.txt"))
            || !ETCDFilesGeneratorManyOrderTxt::isAcceptableFolderName(record.folderName))
            continue;
        CdRecordKeptCheckWork check;
        check.name = record.name;
        check.folder = ETCDDeclarationRecord::keptFolder(record.name);
        check.files = record.files;
        // Settled until a look is not.
        check.found = CdRecordKeptCheck{{}, true, record.fileSizes, record.fileDigests, -1};
        const auto known = cdRecordKeptChecks().constFind(record.name);
        if (known != cdRecordKeptChecks().cend() && known->sizes == record.fileSizes
            && known->digests == record.fileDigests)
            check.known = *known;
        checking->checks.append(check);
        checking->places.append(i);
    }
    if (checking->checks.isEmpty())
        return result;
    // Not one look at them on the window's thread: a data folder on a share that does not
    // answer would hold it there.
    const bool ended = look && cdRecordAwayFromTheWindow(
        QCoreApplication::translate("ETCDDeclarationRecord", "Die aufbewahrten Dateien der Bestellung\nwerden geprüft ..."),
        [checking, after] {
            const auto stop = [&checking] { return checking->givenUp || ETShutdown::exitRequested(); };
            for (CdRecordKeptCheckWork &check : checking->checks) {
                if (stop())
                    return;
                cdRecordCheckKept(&check, stop);
                if (after && check.found.damaged < 0 && !stop())
                    after(check, stop);
            }
        });
    // A check not made, or one that did not end, tells nothing of the files: the next one looks
    // again.
    if (!ended || ETShutdown::exitRequested()) {
        checking->givenUp = true;
        for (const qsizetype place : std::as_const(checking->places))
            result[place] = KeptCd::Unchecked;
        return result;
    }
    for (qsizetype i = 0; i < checking->checks.size(); ++i) {
        const CdRecordKeptCheckWork &check = checking->checks.at(i);
        if (check.found.damaged >= 0)
            qWarning().noquote() << "ETCDDeclarationRecord: the kept file" << logName(check.files.at(check.found.damaged))
                                 << "of" << check.name
                                 << (check.placed ? "cannot be read or does not hold the bytes it was kept with"
                                                  : "is missing, a link or no file, or not of the size it was kept with");
        if (check.placed)
            cdRecordKeptChecks().insert(check.name, check.found);
        result[checking->places.at(i)] = check.found.damaged < 0 ? KeptCd::Whole : KeptCd::Damaged;
    }
    return result;
}

} // namespace

QString ETCDDeclarationRecord::directory()
{
    return ETPlatformIndependent::userDataDirectory() + QStringLiteral("/cdorder");
}

QString ETCDDeclarationRecord::path(const QString &name)
{
    return directory() + QLatin1Char('/') + name + QStringLiteral(".xml");
}

QString ETCDDeclarationRecord::keptFolder(const QString &name)
{
    return directory() + QLatin1Char('/') + name;
}

QList<ETCDDeclarationRecord::Record> ETCDDeclarationRecord::records(int keyAccount)
{
    QList<Record> result;
    for (const Record &record : all()) {
        if (record.keyAccount == keyAccount)
            result.append(record);
    }
    return result;
}

QList<ETCDDeclarationRecord::Record> ETCDDeclarationRecord::all()
{
    QList<Record> result;
    for (const QString &name : cdRecordNames()) {
        if (const std::optional<Record> record = cdRecordKnown(name))
            result.append(*record);
    }
    return result;
}

std::optional<ETCDDeclarationRecord::Record> ETCDDeclarationRecord::record(const QString &name)
{
    return cdRecordKnown(name);
}

QString ETCDDeclarationRecord::noteGoingOut(int keyAccount, const QString &declaration, const QString &orderRows)
{
    int last = 0;
    // A number no record bears, on the disk or in this run, those gone included: the kept files
    // of one that went may still be going, away from the window.
    QStringList names = cdRecordNames();
    names += cdRecordsOfTheRun().keys();
    for (const QString &name : std::as_const(names)) {
        int owner = 0;
        int number = 0;
        if (cdRecordName(name, &owner, &number) && owner == keyAccount)
            last = qMax(last, number);
    }
    Record record;
    record.name = QStringLiteral("%1-%2").arg(keyAccount).arg(last + 1);
    record.keyAccount = keyAccount;
    record.sent = QDateTime::currentDateTimeUtc();
    record.orderRows = orderRows;
    // The card's and the account's numbers never go to the disk.
    record.declaration = ETUploadResume::withoutSecrets(declaration);
    record.identity = cdRecordIdentity(record.declaration);
    cdRecordWrite(record);
    return record.name;
}

void ETCDDeclarationRecord::noteRegistered(const QString &name, const QString &orderNumber, const QString &folderName,
                                           const QString &cdFolder)
{
    std::optional<Record> kept = cdRecordKnown(name);
    if (!kept)
        return;
    Record &record = *kept;
    record.state = State::Registered;
    record.orderNumber = orderNumber;
    record.folderName = folderName;
    record.files.clear();
    record.fileSizes.clear();
    record.fileDigests.clear();
    cdRecordKeptChecks().remove(name);
    if (!folderName.isEmpty() && !cdFolder.isEmpty()) {
        // The files as they went into the CD folder, so that a later CD of the order carries
        // the very files its order text names.
        const CdRecordKeptFiles files = cdRecordKeep(cdFolder, name);
        if (files.whole && files.names.size() <= maxFiles) {
            record.files = files.names;
            record.fileSizes = files.sizes;
            record.fileDigests = files.digests;
        } else {
            qWarning().noquote() << "ETCDDeclarationRecord: the CD folder of the registered order" << name
                                 << "cannot be kept";
        }
    }
    cdRecordWrite(record);
}

void ETCDDeclarationRecord::remove(const QString &name)
{
    remove(QStringList{name});
}

void ETCDDeclarationRecord::remove(const QStringList &names)
{
    QStringList folders;
    for (const QString &name : names) {
        cdRecordsOfTheRun().insert(name, std::nullopt);
        cdRecordKeptChecks().remove(name);
        const QString file = path(name);
        // A link goes as a link.
        if (cdRecordEntryExists(file) && !QFile::remove(file))
            qWarning().noquote() << "ETCDDeclarationRecord: cannot remove" << logName(file);
        folders.append(keptFolder(name));
    }
    if (folders.isEmpty())
        return;
    // Cancelled, the removal goes on alone: nothing waits for it, and no later record of this
    // run takes the names.
    cdRecordAwayFromTheWindow(QCoreApplication::translate("ETCDDeclarationRecord",
                                                          "Die aufbewahrten Dateien\nwerden entfernt ..."),
                              [folders] {
                                  for (const QString &folder : folders)
                                      cdRecordRemoveFolder(folder);
                              });
}

ETCDDeclarationRecord::Match ETCDDeclarationRecord::match(const Record &record, const QString &declaration)
{
    const QString other = cdRecordIdentity(declaration);
    if (record.identity.isEmpty() || other.isEmpty())
        return Match::Unknown;
    return record.identity == other ? Match::Same : Match::Other;
}

QList<ETCDDeclarationRecord::KeptCd> ETCDDeclarationRecord::keptCds(const QList<Record> &records, bool look)
{
    return cdRecordCheck(records, look, {});
}

ETCDDeclarationRecord::KeptCd ETCDDeclarationRecord::keptCd(const Record &record)
{
    return keptCds({record}).constFirst();
}

bool ETCDDeclarationRecord::putKeptFiles(const Record &record, const QString &folder, KeptCd *found,
                                         ETWriteFailure *failure)
{
    // What the work put, read once the check ended.
    struct Putting
    {
        bool put = false;
        QString file;
        ETWriteFailure failure;
    };
    const auto putting = std::make_shared<Putting>();
    const KeptCd kept =
        cdRecordCheck({record}, true, [putting, folder](const CdRecordKeptCheckWork &check, const std::function<bool()> &stop) {
            for (const QString &relative : check.files) {
                const QString target = folder + QLatin1Char('/') + relative;
                if (stop() || !QDir().mkpath(QFileInfo(target).absolutePath())
                    || !ETCDFilesGenerator::putEntry(check.folder + QLatin1Char('/') + relative, target,
                                                     &putting->failure)) {
                    putting->file = relative;
                    return;
                }
            }
            putting->put = true;
        }).constFirst();
    if (found)
        *found = kept;
    if (kept != KeptCd::Whole)
        return false;
    if (!putting->put) {
        qWarning().noquote() << "ETCDDeclarationRecord: the kept file" << logName(putting->file) << "of" << record.name
                             << "cannot be put into" << logName(folder) << putting->failure.describe();
        if (failure)
            *failure = putting->failure;
    }
    return putting->put;
}

void ETCDDeclarationRecord::forgetForTests()
{
    cdRecordsOfTheRun().clear();
    cdRecordsOnDisk().clear();
    cdRecordKeptChecks().clear();
}
