/*
 * Stores an order's upload on disk for each key account, so that a later run can go on with it.
 * keep() puts the declared files below "files" and writes upload.xml last; readRecord() reads it
 * back, and inspect() turns the result into a standing for the lists. uploadOrder() makes a record
 * into an order that reads the kept files, and restoreSessions() hands sessions still valid to the
 * key account manager. A refused record stays on the disk: folders are removed by keep() and
 * remove(). The "finish" file beside the record tells that the order's finish may have gone out.
 */
#include "transfer/etuploadresume.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etfilehandler.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etsafefile.h"
#include "core/etxmlbounds.h"
#include "core/etxmlhelpers.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Names on the disk below each key account's folder. Records of former runs are found by them, so
// with another name here those would be refused.
const char *const uploadResumeRecordName = "upload.xml";
const char *const uploadResumeFilesName = "files";
const char *const uploadResumeFinishName = "finish";
// On the root of records of the versions that mark the finish: a record cut short still tells.
const char *const uploadResumeFinishMarkAttribute = "finishmark";
// A record is small; anything larger is not one of ours.
constexpr qint64 uploadResumeMaxRecordBytes = 64 * 1024 * 1024;
// "upload_resume" with "session", "controller", "pool", "confirmation", "declaration",
// "orderlog" and the files.
constexpr int uploadResumeMaxDepth = 2;
// The 7 are the root and the six single elements beside the files; an element added to
// writeRecord() needs its place here too.
constexpr qint64 uploadResumeMaxElements = qint64(ETUploadResume::maxFiles) + 7;

// Same host and port; a known address without a port has its scheme's.
bool uploadResumeSameServer(const QUrl &url, const QString &known)
{
    const QUrl other(known);
    const int otherPort = other.port(other.scheme() == QLatin1String("http") ? 80 : 443);
    // An unset or unreadable known address has no host and matches nothing.
    return !other.host().isEmpty() && other.host().compare(url.host(), Qt::CaseInsensitive) == 0
        && otherPort == url.port(443);
}

bool uploadResumePrivateFolder(const QString &path)
{
    return ETFileHandler().makeOwnerOnlyPath(path);
}

// A hard link where the file system allows one (no copy of the pictures), a copy otherwise;
// why a copy could not be written goes to `failure`.
bool uploadResumeKeepFile(const QString &source, const QString &target, ETWriteFailure *failure)
{
    // isFile() follows a link, so the link is asked for by itself. On this way out nothing was
    // written and `failure` is left untouched.
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return false;
    // The pool's subfolders are made again below "files": a target files/a/1.jpg needs files/a
    // before the link or copy.
    return uploadResumePrivateFolder(QFileInfo(target).absolutePath())
        && ETFileHandler().linkOrCopy(source, target, failure);
}

// What a record that cannot be read whole (cut short, beyond a bound) tells before the damage:
// its confirmation rows, when they come whole, and whether it was written by a version that
// marks the finish (its root says so, or it holds a declaration, which earlier versions never
// kept). A document type is not read past.
struct UploadResumeSalvage
{
    // Stays empty when the element was cut off.
    QString confirmation;
    // Also false when the damage comes before the root's start tag was read.
    bool marksFinish = false;
};

// Streams through the bytes instead of building a tree, so that what stands before the damage can
// still be had. At a start tag `depth` is the number of elements already open: 0 for the root, 1
// for its children. The same names further down count for nothing.
UploadResumeSalvage uploadResumeSalvage(const QByteArray &bytes)
{
    UploadResumeSalvage salvage;
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid:
            return salvage;
        case QXmlStreamReader::StartElement:
            if (depth == 0 && reader.attributes().value(QLatin1String(uploadResumeFinishMarkAttribute)) == u"yes")
                salvage.marksFinish = true;
            if (depth == 1 && reader.name() == QLatin1String("declaration"))
                salvage.marksFinish = true;
            if (depth == 1 && reader.name() == QLatin1String("confirmation")) {
                // This also consumes the end tag, so the case leaves before ++depth. Counted, it
                // would put the elements that follow at depth 2, and a declaration, which is
                // written after the confirmation, would be missed.
                const QString rows = reader.readElementText();
                // Text that ends with the bytes, or has an element inside, sets the reader's
                // error: rows that are not whole are dropped, and the loop ends.
                if (!reader.hasError())
                    salvage.confirmation = rows;
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return salvage;
}

// "host" or "host:port" of an address, for the customer; the address itself when it has no
// host. Cut to a length a box can show.
QString uploadResumeServerName(const QString &address)
{
    const QUrl url(address);
    QString name = url.host().isEmpty() ? address : url.host();
    // port() gives -1 when the address names none.
    if (!url.host().isEmpty() && url.port() > 0)
        name += QLatin1Char(':') + QString::number(url.port());
    constexpr qsizetype longest = 80;
    // The cut name keeps both ends: 40 characters, the ellipsis and 39 characters make 80.
    return name.size() > longest ? name.left(longest / 2) + QStringLiteral("…") + name.right(longest / 2 - 1) : name;
}

QString uploadResumeRelative(const QString &pool, const QString &path)
{
    const QString relative = QDir(pool).relativeFilePath(QDir::cleanPath(path));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return QString();
    return relative;
}

} // namespace

QString ETUploadResume::directory()
{
    return ETPlatformIndependent::userDataDirectory() + QStringLiteral("/resume");
}

// keyAccounts() finds the folders again by this plain decimal name.
QString ETUploadResume::recordFolder(int keyAccount)
{
    return directory() + QLatin1Char('/') + QString::number(keyAccount);
}

bool ETUploadResume::keep(const ETUploadOrder &order, const QDateTime &validUntil, const QString &confirmation,
                          ETWriteFailure *failure)
{
    // The old folder goes with its files and its finish mark; a mark left behind would be taken
    // for one of the new order.
    removeFolder(order.keyAccount);
    const QString folder = recordFolder(order.keyAccount);
    const QString files = folder + QLatin1Char('/') + QLatin1String(uploadResumeFilesName);
    const QString pool = QDir::cleanPath(order.poolDirectory);
    // readRecord() refuses a record without a session or a pool as incomplete, so none is begun.
    // The folders are made from the outside in, and `failure` is not filled here.
    if (order.sessionId.isEmpty() || pool.isEmpty() || !uploadResumePrivateFolder(directory())
        || !uploadResumePrivateFolder(folder) || !uploadResumePrivateFolder(files)) {
        qWarning().noquote() << "ETUploadResume: nothing kept for key account" << order.keyAccount;
        removeFolder(order.keyAccount);
        return false;
    }

    Record record;
    record.keyAccount = order.keyAccount;
    record.sessionId = order.sessionId;
    record.validUntil = validUntil;
    record.controllerUrl = order.controllerUrl;
    // The pool's original path, not that of the kept files: together with the original file paths
    // it yields the relative path under which each copy lies.
    record.declaredPool = pool;
    record.confirmation = confirmation;
    // Session id and payment fields are emptied before the declaration reaches the disk.
    // withSession() fills them in again when it is given them.
    record.declaration = withoutSecrets(order.declaration);
    record.orderLog = order.orderLog;
    for (const QString &path : ETNetworking::declaredFiles(order)) {
        // The path as declared, since readRecord() compares this list with the files the
        // declaration names.
        record.files.append(path);
        // A file outside the pool is never uploaded; there is nothing to keep of it.
        const QString relative = uploadResumeRelative(pool, path);
        if (relative.isEmpty())
            continue;
        ETWriteFailure kept;
        if (!uploadResumeKeepFile(path, files + QLatin1Char('/') + relative, &kept)) {
            // A source that is a link or no file fails without a write, so there is no cause to
            // add.
            const QString why = kept.failed() ? QStringLiteral(": ") + kept.describe() : QString();
            qWarning().noquote() << "ETUploadResume: cannot keep" << logName(path)
                                 << QStringLiteral("for a later resumption") + why;
            if (failure)
                *failure = kept;
            removeFolder(order.keyAccount);
            return false;
        }
    }
    if (!writeRecord(record, failure)) {
        removeFolder(order.keyAccount);
        return false;
    }
    return true;
}

// Writes the record whole each time. renewSession() and noteOrderLog() read it, change it and pass
// it back, so an element added here has to be read in readRecord() too, or the next of these calls
// loses it. finishMayHaveGoneOut is not written: it is read from the mark's presence.
bool ETUploadResume::writeRecord(const Record &record, ETWriteFailure *failure)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("upload_resume"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("keyaccount"), record.keyAccount);
    // In UTC with its "Z", the time reads back as the same moment after a change of time zone;
    // fractions of a second are lost.
    root.setAttribute(QStringLiteral("valid_until"), record.validUntil.toUTC().toString(Qt::ISODate));
    root.setAttribute(QLatin1String(uploadResumeFinishMarkAttribute), QStringLiteral("yes"));
    const auto addText = [&document, &root](const QString &name, const QString &text) {
        appendTextElement(document, root, name, text);
    };
    addText(QStringLiteral("session"), record.sessionId);
    addText(QStringLiteral("controller"), record.controllerUrl);
    addText(QStringLiteral("pool"), record.declaredPool);
    for (const QString &path : record.files)
        addText(QStringLiteral("file"), path);
    addText(QStringLiteral("confirmation"), record.confirmation);
    // Without a declaration readRecord() sets earlierVersion; the root's attribute still tells
    // that the finish is marked.
    if (!record.declaration.isEmpty())
        addText(QStringLiteral("declaration"), record.declaration);
    if (!record.orderLog.isEmpty())
        addText(QStringLiteral("orderlog"), record.orderLog);

    const QString path = recordFolder(record.keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeRecordName);
    // The record holds the session id, so it is for the owner alone. When the permissions cannot
    // be set the write counts as failed, and keep() then removes the folder.
    if (!ETSafeFile::writeFile(path, document.toByteArray(1), failure)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        qWarning().noquote() << "ETUploadResume: cannot write" << logName(path);
        return false;
    }
    return true;
}

// Puts a new session into the kept record and leaves its files as they are. When record() refuses,
// nothing is changed, not even the finish mark, and the answer is false.
bool ETUploadResume::renewSession(int keyAccount, const QString &sessionId, const QDateTime &validUntil)
{
    std::optional<Record> kept = record(keyAccount);
    if (!kept)
        return false;
    kept->sessionId = sessionId;
    kept->validUntil = validUntil;
    // The mark spoke of a finish in the former session; left there, inspect() would report that
    // the order may have arrived.
    noteFinishGoingOut(recordFolder(keyAccount), false);
    return writeRecord(*kept, nullptr);
}

bool ETUploadResume::noteOrderLog(int keyAccount, const QString &orderLog)
{
    std::optional<Record> kept = record(keyAccount);
    if (!kept)
        return false;
    // Nothing new to note: true without another write.
    if (kept->orderLog == orderLog)
        return true;
    kept->orderLog = orderLog;
    return writeRecord(*kept, nullptr);
}

void ETUploadResume::noteFinishGoingOut(const QString &folder, bool goingOut)
{
    // Without a folder there is no record to mark. None is made here, and a link or a file in its
    // place is left alone.
    if (folder.isEmpty() || ETFileHandler::entryKind(folder) != ETFileHandler::EntryKind::Folder)
        return;
    const QString mark = folder + QLatin1Char('/') + QLatin1String(uploadResumeFinishName);
    if (!goingOut) {
        // Whatever bears the name counts as the mark, as it does for inspect() and readRecord(),
        // which ask just whether it is missing.
        if (ETFileHandler::entryKind(mark) != ETFileHandler::EntryKind::Missing)
            QFile::remove(mark);
        return;
    }
    // On the disk before the finish leaves: a program ended right after it still knows. Owner
    // only, as the record it belongs to.
    ETWriteFailure failure;
    // The file is empty because its presence is all that is read. When it cannot be written this
    // is logged, and the caller is not told.
    if (!ETSafeFile::writeFile(mark, QByteArray(), &failure, mode_t(0600)))
        qWarning().noquote() << "ETUploadResume: cannot note the order finish in" << logName(folder)
                             << failure.describe();
}

// The one list behind blanking, asking and filling in: a name added here is emptied on the disk,
// reported by secretsToAsk() and set by withSession().
QStringList ETUploadResume::secretElements()
{
    return {QStringLiteral("cc_number"), QStringLiteral("cc_validation_code"), QStringLiteral("debit_account_number")};
}

// Blanking is filling in with nothing. The elements themselves stay, which secretsToAsk() relies
// on. A declaration that cannot be parsed comes back empty, so its text is not stored with the
// secrets in it.
QString ETUploadResume::withoutSecrets(const QString &declaration)
{
    if (declaration.isEmpty())
        return declaration;
    return withSession(declaration, QString(), {});
}

// Goes by the presence of an element, not its text, which is empty in a kept declaration. A name
// comes once however many elements bear it. The list is empty both when there is nothing to ask
// and when the declaration cannot be parsed.
QStringList ETUploadResume::secretsToAsk(const QString &declaration)
{
    const ETXmlParseResult parsed = parseBoundedXml(declaration);
    if (parsed.status != ETXmlParseResult::Parsed)
        return {};
    const QDomDocument &document = parsed.document;
    QStringList found;
    for (const QString &name : secretElements()) {
        if (!document.elementsByTagName(name).isEmpty())
            found.append(name);
    }
    return found;
}

// Sets the session id in every "ocsid" and the given text in every secret element, wherever they
// stand in the document. An empty result means that the declaration could not be parsed within the
// bounds, so a caller has to check for it before sending.
QString ETUploadResume::withSession(const QString &declaration, const QString &sessionId,
                                    const QHash<QString, QString> &secrets)
{
    ETXmlParseResult parsed = parseBoundedXml(declaration);
    if (parsed.status != ETXmlParseResult::Parsed)
        return QString();
    QDomDocument &document = parsed.document;
    const auto setText = [&document](QDomElement element, const QString &text) {
        // All children go, since text may be split over several nodes and a rest of the old value
        // would stay beside the new one.
        while (!element.firstChild().isNull())
            element.removeChild(element.firstChild());
        element.appendChild(document.createTextNode(text));
    };
    const QDomNodeList sessions = document.elementsByTagName(QStringLiteral("ocsid"));
    for (int i = 0; i < sessions.size(); ++i)
        setText(sessions.at(i).toElement(), sessionId);
    for (const QString &name : secretElements()) {
        const QDomNodeList elements = document.elementsByTagName(name);
        // A name missing from `secrets` gives an empty string here, which is how withoutSecrets()
        // empties the elements.
        for (int i = 0; i < elements.size(); ++i)
            setText(elements.at(i).toElement(), secrets.value(name));
    }
    return document.toString(1);
}

// Looks for the file without reading it, so a record that readRecord() would refuse counts as
// well.
bool ETUploadResume::has(int keyAccount)
{
    return QFileInfo(recordFolder(keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeRecordName)).isFile();
}

std::optional<ETUploadResume::Record> ETUploadResume::record(int keyAccount)
{
    Refusal refusal;
    return readLogged(keyAccount, &refusal);
}

// Wraps readRecord() with the logging. The mutex guards the set of lines told, not the reading,
// which is done before it is taken.
std::optional<ETUploadResume::Record> ETUploadResume::readLogged(int keyAccount, Refusal *refusal, bool keptFiles)
{
    std::optional<Record> kept = readRecord(keyAccount, refusal, keptFiles);
    // A record is read several times a start (the offer, the texts, the order that may replace
    // it): its refusal is logged once a run.
    static QMutex toldMutex;
    static QSet<QString> told;
    const QString line = QStringLiteral("%1: %2").arg(keyAccount).arg(refusal->reason);
    const QMutexLocker locker(&toldMutex);
    // No reason means that there is no folder, or that the record was accepted. The line holds the
    // key account and the reason, so another reason for the same account is logged again.
    if (!refusal->reason.isEmpty() && !told.contains(line)) {
        told.insert(line);
        qCWarning(lumoTransfer).noquote() << "ETUploadResume: the record of key account" << keyAccount
                                          << "is refused:" << refusal->reason;
    }
    return kept;
}

// Sorts what lies on the disk into a standing and changes none of it. The finish is determined
// before a refusal returns, so that a damaged record still tells whether its order may have
// arrived.
ETUploadResume::Inspection ETUploadResume::inspect(int keyAccount, bool keptFiles)
{
    Inspection inspection;
    inspection.keyAccount = keyAccount;
    const QString folder = recordFolder(keyAccount);
    const ETFileHandler::EntryKind base = ETFileHandler::entryKind(directory());
    const ETFileHandler::EntryKind own = ETFileHandler::entryKind(folder);
    if (base == ETFileHandler::EntryKind::Missing || own == ETFileHandler::EntryKind::Missing) {
        inspection.standing = Standing::None;
        return inspection;
    }
    Refusal refusal;
    inspection.record = readLogged(keyAccount, &refusal, keptFiles);
    // The mark lies beside the record and goes out before every finish; behind a link
    // nothing is looked at. Earlier versions set no mark: of their records nothing is known.
    if (base == ETFileHandler::EntryKind::Folder && own == ETFileHandler::EntryKind::Folder) {
        // The mark counts even when the record cannot be read. Its absence means "not sent" only
        // if the record shows that it comes from a version that sets marks; otherwise the finish
        // keeps its initial value.
        if (ETFileHandler::entryKind(folder + QLatin1Char('/') + QLatin1String(uploadResumeFinishName))
            != ETFileHandler::EntryKind::Missing)
            inspection.finish = Finish::MayHaveArrived;
        else if (refusal.marksFinish)
            inspection.finish = Finish::NotSent;
    }
    if (!inspection.record) {
        inspection.standing = refusal.standing;
        inspection.detail = refusal.detail;
        // What readRecord() had found before it refused, salvaged rows included; it may be empty.
        inspection.confirmation = refusal.confirmation;
        return inspection;
    }
    // Taken before the check below, which may reset the record while the confirmation is still to
    // be shown.
    inspection.confirmation = inspection.record->confirmation;
    if (!ETKeyAccountManager::instance()->keyAccount(keyAccount)) {
        qCWarning(lumoTransfer).noquote() << "ETUploadResume: the record of key account" << keyAccount
                                          << "is of no key account the program has";
        inspection.standing = Standing::UnknownKeyAccount;
        // Keeps the rule that an inspection holds a record exactly when it is Resumable;
        // restoreSessions() dereferences it on that ground.
        inspection.record.reset();
        return inspection;
    }
    inspection.standing = Standing::Resumable;
    return inspection;
}

// In ascending order of the key accounts. None can still turn up here, when a folder goes between
// the listing and the look at it.
QList<ETUploadResume::Inspection> ETUploadResume::inspectAll(bool keptFiles)
{
    QList<Inspection> all;
    for (int keyAccount : keyAccounts()) {
        Inspection inspection = inspect(keyAccount, keptFiles);
        if (inspection.standing != Standing::None)
            all.append(std::move(inspection));
    }
    return all;
}

QList<ETUploadResume::Inspection> ETUploadResume::resumable()
{
    QList<Inspection> all = inspectAll();
    all.removeIf([](const Inspection &inspection) { return inspection.standing != Standing::Resumable; });
    return all;
}

// The other half of inspectAll(): whatever resumable() drops is listed here. Both read the disk
// anew at each call.
QList<ETUploadResume::Inspection> ETUploadResume::setAside()
{
    QList<Inspection> all = inspectAll();
    all.removeIf([](const Inspection &inspection) { return inspection.standing == Standing::Resumable; });
    return all;
}

// Reads upload.xml and checks it step by step; the first failure gives the reason and ends the
// reading. Without a folder nothing is returned and the reason stays empty. `refusal` is filled
// along the way, so a late refusal still carries the confirmation, the finish sign and the order
// log found by then. With keptFiles false the "files" folder is not looked at.
std::optional<ETUploadResume::Record> ETUploadResume::readRecord(int keyAccount, Refusal *refusal, bool keptFiles)
{
    // A refusal is of a damaged record unless said otherwise.
    QString *reason = &refusal->reason;
    const QString folder = recordFolder(keyAccount);
    const QString files = folder + QLatin1Char('/') + QLatin1String(uploadResumeFilesName);
    const QString path = folder + QLatin1Char('/') + QLatin1String(uploadResumeRecordName);
    // The program makes these folders itself: a link among them would lead the upload to files
    // it never kept.
    const ETFileHandler::EntryKind base = ETFileHandler::entryKind(directory());
    const ETFileHandler::EntryKind own = ETFileHandler::entryKind(folder);
    if (base == ETFileHandler::EntryKind::Missing || own == ETFileHandler::EntryKind::Missing)
        return std::nullopt;
    if (base != ETFileHandler::EntryKind::Folder || own != ETFileHandler::EntryKind::Folder) {
        *reason = QStringLiteral("its folder is a link or no folder");
        return std::nullopt;
    }
    // A folder without upload.xml ends here as well, such as one left when the program stopped
    // during keep(), which writes the record last.
    if (ETFileHandler::entryKind(path) != ETFileHandler::EntryKind::File) {
        *reason = QStringLiteral("%1 is a link or no file").arg(QLatin1String(uploadResumeRecordName));
        return std::nullopt;
    }

    QByteArray bytes;
    const ETRegularFile::Status status = ETRegularFile::read(path, uploadResumeMaxRecordBytes, bytes);
    if (status != ETRegularFile::Opened) {
        *reason = ETRegularFile::describe(status, uploadResumeMaxRecordBytes);
        return std::nullopt;
    }
    ETXmlLimits limits;
    limits.maxDepth = uploadResumeMaxDepth;
    limits.maxElements = uploadResumeMaxElements;
    const ETXmlParseResult parsed = parseBoundedXmlTree(bytes, limits);
    if (parsed.status == ETXmlParseResult::Refused) {
        *reason = parsed.limit == ETXmlParseResult::ElementLimit ? QStringLiteral("more than %1 files").arg(maxFiles)
                                                                 : parsed.refusal;
        // There is no tree to ask, so the bytes are gone through once more for what stands before
        // the damage.
        const UploadResumeSalvage salvage = uploadResumeSalvage(bytes);
        refusal->confirmation = salvage.confirmation;
        refusal->marksFinish = salvage.marksFinish;
        return std::nullopt;
    }
    if (parsed.status != ETXmlParseResult::Parsed) {
        *reason = QStringLiteral("unreadable, line %1, column %2: %3")
                      .arg(parsed.errorLine)
                      .arg(parsed.errorColumn)
                      .arg(parsed.errorMessage);
        const UploadResumeSalvage salvage = uploadResumeSalvage(bytes);
        refusal->confirmation = salvage.confirmation;
        refusal->marksFinish = salvage.marksFinish;
        return std::nullopt;
    }
    const ETXmlElement root = parsed.tree;
    // The number stands in the record as well as in the folder's name, so a folder moved to
    // another key account is refused. A missing attribute reads as 0.
    if (root.tagName() != QLatin1String("upload_resume")
        || root.attribute(QStringLiteral("keyaccount")).toInt() != keyAccount) {
        *reason = QStringLiteral("not a record of this key account");
        return std::nullopt;
    }
    Record record;
    record.keyAccount = keyAccount;
    // A malformed time gives an invalid date, which is refused as incomplete further down.
    record.validUntil = QDateTime::fromString(root.attribute(QStringLiteral("valid_until")), Qt::ISODate);
    record.sessionId = root.firstChildElement(QStringLiteral("session")).text();
    record.controllerUrl = root.firstChildElement(QStringLiteral("controller")).text();
    record.declaredPool = root.firstChildElement(QStringLiteral("pool")).text();
    record.confirmation = root.firstChildElement(QStringLiteral("confirmation")).text();
    // Passed on at once, because each check below may still refuse.
    refusal->confirmation = record.confirmation;
    for (ETXmlElement file = root.firstChildElement(QStringLiteral("file")); !file.isNull();
         file = file.nextSiblingElement(QStringLiteral("file"))) {
        // Asked before appending, so exactly maxFiles are accepted. The element bound is not
        // enough for this: in a record without "declaration" and "orderlog" two more files could
        // take their places.
        if (record.files.size() == maxFiles) {
            *reason = QStringLiteral("more than %1 files").arg(maxFiles);
            return std::nullopt;
        }
        record.files.append(file.text());
    }
    record.declaration = root.firstChildElement(QStringLiteral("declaration")).text();
    refusal->earlierVersion = record.declaration.isEmpty();
    // Either sign is enough. A record kept with an empty declaration has earlierVersion set, yet
    // the root's "yes" still tells that its finish is marked.
    refusal->marksFinish = !refusal->earlierVersion
        || root.attribute(QLatin1String(uploadResumeFinishMarkAttribute)) == QLatin1String("yes");
    record.orderLog = root.firstChildElement(QStringLiteral("orderlog")).text();
    // remove() needs the name of the order log even when a later check refuses the record.
    refusal->orderLog = record.orderLog;
    if (keptFiles && ETFileHandler::entryKind(files) != ETFileHandler::EntryKind::Folder) {
        *reason = QStringLiteral("\"%1\" is a link or no folder").arg(QLatin1String(uploadResumeFilesName));
        return std::nullopt;
    }
    record.finishMayHaveGoneOut =
        ETFileHandler::entryKind(folder + QLatin1Char('/') + QLatin1String(uploadResumeFinishName)) != ETFileHandler::EntryKind::Missing;
    // The date has to be readable, not in the future: a record whose session has run out is still
    // accepted, and restoreSessions() compares the time.
    if (record.sessionId.isEmpty() || !record.validUntil.isValid() || record.declaredPool.isEmpty()) {
        *reason = QStringLiteral("incomplete");
        return std::nullopt;
    }
    if (!isKnownController(record.controllerUrl)) {
        *reason = QStringLiteral("the controller %1 is no https address of a server of the configuration")
                      .arg(logAddress(record.controllerUrl));
        // The record is sound but leads to a server the configuration does not name, so it gets a
        // standing of its own and the server's name as the detail.
        refusal->standing = Standing::OtherServer;
        refusal->detail = uploadResumeServerName(record.controllerUrl);
        return std::nullopt;
    }
    // The whole order is checked before anything is asked or sent: what it declares are the
    // files of its pool that keep() left as real files below "files". A name outside the pool
    // would have the customer give his password and card for a declaration the upload can
    // never fulfil; a link may lead anywhere.
    const QSet<QString> listed(record.files.cbegin(), record.files.cend());
    // Shared by the two loops below, for a declared file missing from the record's list and for a
    // listed file outside the pool.
    const auto foreign = [&](const QString &file) {
        *reason = QStringLiteral("it names %1, which is none of its kept files").arg(logName(file));
        refusal->standing = Standing::ForeignFile;
        refusal->detail = file;
    };
    if (!record.declaration.isEmpty()) {
        // The declaration is a document of its own inside the record: read once, within the
        // bounds of every document, before anything of it is used.
        const ETXmlParseResult declaration = parseBoundedXmlTree(record.declaration);
        if (declaration.status != ETXmlParseResult::Parsed) {
            *reason = declaration.status == ETXmlParseResult::Refused
                ? QStringLiteral("its declaration has %1").arg(declaration.refusal)
                : QStringLiteral("its declaration is unreadable, line %1, column %2: %3")
                      .arg(declaration.errorLine)
                      .arg(declaration.errorColumn)
                      .arg(declaration.errorMessage);
            return std::nullopt;
        }
        // Checked in one direction: what is declared has to be listed, while a listed file need
        // not be declared.
        for (const QString &file : ETNetworking::declaredFiles(declaration.tree)) {
            if (!listed.contains(file)) {
                foreign(file);
                return std::nullopt;
            }
        }
    }
    // Runs for records without a declaration too.
    for (const QString &file : std::as_const(record.files)) {
        if (uploadResumeRelative(record.declaredPool, file).isEmpty()) {
            foreign(file);
            return std::nullopt;
        }
    }
    // An empty list skips the loop, so no kept file is touched when the caller did not ask for it.
    const QStringList looked = keptFiles ? record.files : QStringList();
    for (const QString &file : looked) {
        // Not empty any more: the loop above has refused every file for which it would be.
        const QString relative = uploadResumeRelative(record.declaredPool, file);
        switch (ETRegularFile::placement(files, relative)) {
        case ETRegularFile::PlainFile:
            break;
        case ETRegularFile::NoFile:
            *reason = QStringLiteral("the kept file %1 is missing").arg(logName(relative));
            return std::nullopt;
        case ETRegularFile::LinkOrOther:
            *reason = QStringLiteral("the kept file %1 is a link or no file").arg(logName(relative));
            return std::nullopt;
        }
    }
    return record;
}

// Accepts an https address whose host and port are those of a configured server; the path is not
// compared. Three sources are asked in turn: the network configuration's address, the
// application's server and, when that is empty, the list of choices.
bool ETUploadResume::isKnownController(const QString &address)
{
    // Strict mode refuses a malformed address, which QUrl would otherwise try to mend.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    if (uploadResumeSameServer(url, ETConfigNetwork::instance()->serverUrl))
        return true;
    const QString server = ETApplicationConfig::instance()->server();
    // A server that is set decides alone; the choices are then not looked at.
    if (!server.isEmpty())
        return uploadResumeSameServer(url, ETNetworking::controllerUrl(server));
    const QStringList choices = ETNetworking::serverChoices();
    return std::any_of(choices.cbegin(), choices.cend(),
                       [&url](const QString &choice) { return uploadResumeSameServer(url, choice); });
}

// The controller that belongs to a session, or empty when the record holds another one. has()
// comes first to spare the full reading when nothing is kept.
QString ETUploadResume::sessionController(int keyAccount, const QString &sessionId)
{
    if (sessionId.isEmpty() || !has(keyAccount))
        return QString();
    const std::optional<Record> kept = record(keyAccount);
    return kept && kept->sessionId == sessionId ? kept->controllerUrl : QString();
}

QList<int> ETUploadResume::keyAccounts()
{
    // At most nine digits, so toInt() cannot overflow: 999999999 is below the limit of 2147483647.
    // "0" and "007" do not match; recordFolder() would not lead back to the latter.
    static const QRegularExpression number(QStringLiteral("\\A[1-9][0-9]{0,8}\\z"));
    QList<int> ids;
    for (const QString &name : QDir(directory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (number.match(name).hasMatch())
            ids.append(name.toInt());
    }
    // The listing is sorted by name, which puts "10" before "9"; this puts the ids in order of
    // their numbers.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Describes the upload to go on with. The declared paths stay the original ones while the pool is
// the "files" folder: /pool/a/1.jpg, declared with the pool /pool, lies at files/a/1.jpg.
ETUploadOrder ETUploadResume::uploadOrder(int keyAccount)
{
    ETUploadOrder order;
    order.keyAccount = keyAccount;
    const std::optional<Record> kept = record(keyAccount);
    // Without a usable record the order gets the key account's present session and the configured
    // server, and neither a pool nor a resume folder is set.
    if (!kept) {
        order.sessionId = ETKeyAccountManager::instance()->sessionId(keyAccount);
        order.controllerUrl = ETNetworkingSettings::current().serverUrl;
        return order;
    }
    // The record's session is taken even when its time is over; validUntil is not looked at here.
    order.sessionId = kept->sessionId;
    order.controllerUrl = kept->controllerUrl;
    order.poolDirectory = recordFolder(keyAccount) + QLatin1Char('/') + QLatin1String(uploadResumeFilesName);
    order.declaredPool = kept->declaredPool;
    order.declaredFileList = kept->files;
    order.resumeFolder = recordFolder(keyAccount);
    order.orderLog = kept->orderLog;
    return order;
}

void ETUploadResume::remove(int keyAccount)
{
    Refusal refusal;
    // Read for the order log alone, which a refused record may tell too. Going past readLogged()
    // keeps the refusal out of the log. This has to come before the folder goes, since the name is
    // taken from the record in it.
    readRecord(keyAccount, &refusal);
    ETNetworking::dropUnwrittenOrderLog(refusal.orderLog);
    removeFolder(keyAccount);
}

void ETUploadResume::removeFolder(int keyAccount)
{
    // A link goes as a link; what it leads to was never the program's.
    const QString base = directory();
    // The base is looked at before the key account's folder: through a link there, the recursive
    // removal would reach files somewhere else.
    switch (ETFileHandler::entryKind(base)) {
    case ETFileHandler::EntryKind::Missing:
        return;
    case ETFileHandler::EntryKind::Folder:
        break;
    case ETFileHandler::EntryKind::File:
    case ETFileHandler::EntryKind::Other:
        // This takes away the link or file itself. Nothing below it is touched, and keep() makes
        // the folder anew.
        QFile::remove(base);
        return;
    }
    const QString folder = recordFolder(keyAccount);
    switch (ETFileHandler::entryKind(folder)) {
    case ETFileHandler::EntryKind::Missing:
        break;
    case ETFileHandler::EntryKind::Folder:
        ETFileHandler().removeDirectoryRecursively(folder);
        break;
    case ETFileHandler::EntryKind::File:
    case ETFileHandler::EntryKind::Other:
        QFile::remove(folder);
        break;
    }
}

// Hands the sessions that are still valid to the key account manager and returns the key accounts
// whose upload can be resumed, in ascending order.
QList<int> ETUploadResume::restoreSessions()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<int> resumable;
    for (const Inspection &inspection : inspectAll()) {
        if (inspection.standing != Standing::Resumable) {
            // Kept for the customer to decide; nothing of it is used in this run.
            qWarning().noquote() << "ETUploadResume: the upload of key account" << inspection.keyAccount
                                 << "cannot be resumed in this run; its record is kept";
            continue;
        }
        // An expired session is asked for nothing: the order is declared anew.
        if (inspection.record->validUntil > now)
            manager->setSession(inspection.keyAccount, inspection.record->sessionId, inspection.record->validUntil);
        // Reached with an expired session as well: the upload can be resumed although no session
        // was set.
        resumable.append(inspection.keyAccount);
    }
    return resumable;
}

void ETUploadResume::dropEnded(const QList<int> &ended)
{
    const QList<int> live = ETKeyAccountManager::instance()->keyAccountsWithSession();
    for (int keyAccount : ended) {
        // A key account that has a session by now keeps its record, even when `ended` names it.
        if (!live.contains(keyAccount))
            remove(keyAccount);
    }
}
