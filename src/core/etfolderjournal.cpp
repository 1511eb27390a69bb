#include "core/etfolderjournal.h"

#include "core/etfiledigest.h"
#include "core/etnamealias.h"
#include "core/etsafefile.h"
#include "core/etuserreport.h"
#include "platform/digest/etsha256.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString folderJournalName = QStringLiteral(".lumo-journal");

// The first line: this word, the state letter and the folder the journal was begun in. The
// state letter stands at a fixed place, so that saying "done", or what a follow-up decided,
// takes no new room on a disk that may be full by then. A journal of the earlier kind,
// "lumo-journal 2 ", held no file of the run and proved its files by their inodes and times
// alone.
constexpr char kFolderJournalWord[] = "lumo-journal 3 ";
constexpr char kFolderJournalEarlierWord[] = "lumo-journal 2 ";
constexpr qint64 kFolderJournalStateAt = sizeof kFolderJournalWord - 1;
// A run that did not say "done" is taken back by its follow-up.
constexpr char kFolderJournalRunning = 'R';
constexpr char kFolderJournalDone = 'D';
// What the follow-up of a run that said "done" decided, written before it changes any name,
// so that the follow-up of a follow-up killed half way carries on with the same: finish the
// run, or take it back. A journal without it was not followed up yet.
constexpr char kFolderJournalFinishing = 'F';
constexpr char kFolderJournalTakingBack = 'T';
// A run notes a few lines for each file it makes; no order comes near it.
constexpr qint64 kFolderJournalMaxBytes = 4 * 1024 * 1024;
// The hold folder is named after the journal, with this and six letters or digits.
constexpr char kFolderJournalHoldTail[] = "-held-";
constexpr char kFolderJournalHoldLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A SHA-256 in hex.
constexpr qsizetype kFolderJournalDigestLength = 64;
constexpr qint64 kFolderJournalNanoseconds = 1000000000;
// The hold folder is the user's alone, as the run makes it: one of another mode or owner is
// no folder of the run's.
constexpr mode_t kFolderJournalHoldMode = 0700;

ETWriteFailure folderJournalFailure(const QString &path, int error)
{
    ETWriteFailure failure;
    failure.path = path;
    failure.reason = QString::fromLocal8Bit(std::strerror(error));
    failure.diskFull = error == ENOSPC || error == EDQUOT;
    failure.error = error;
    return failure;
}

QString folderJournalWriteFailure(const QString &path, int error)
{
    return QStringLiteral("cannot write %1: %2").arg(path, folderJournalFailure(path, error).describe());
}

QString folderJournalUnsynced(const ETWriteFailure &failure)
{
    return QStringLiteral("could not sync the folder %1: %2").arg(failure.path, failure.describe());
}

QString folderJournalNotMade(const QString &path, int error)
{
    return QStringLiteral("cannot make the folder %1: %2").arg(path, folderJournalFailure(path, error).describe());
}

// Whether the name is of the form the run gives its hold folder beside the journal.
bool folderJournalIsHoldName(const QString &journal, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString start = QFileInfo(journal).fileName() + QLatin1String(kFolderJournalHoldTail);
    if (name.size() != start.size() + 6 || !name.startsWith(start))
        return false;
    return std::all_of(name.cbegin() + start.size(), name.cend(), [](QChar letter) {
        return letter.unicode() > 0 && letter.unicode() < 128
            && std::strchr(kFolderJournalHoldLetters, char(letter.unicode())) != nullptr;
    });
}

// Whether a hold folder a journal names may be followed: gone, or a folder of this user's with
// the mode the run gives it.
bool folderJournalHoldFolderFits(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0)
        return errno == ENOENT;
    return S_ISDIR(found.st_mode) && found.st_uid == ::geteuid() && (found.st_mode & 07777) == kFolderJournalHoldMode;
}

// What the journal tells the user, as a batch run says its lines.
void folderJournalTell(const QString &line)
{
    qWarning().noquote() << ETUserReport::batchLine(line);
}

// The second name a file system without them refuses, or one that may not be made of this
// file alone (another user's file, one with all the names it can have); a name the handle's
// entry in /proc cannot give.
bool folderJournalWithoutLink(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV
        || error == ENOENT;
}

// The log names a name of the run's that could not be removed: one the journal stays for, so
// that a later run removes it, or one left for good (the journal of a run whose files are in
// place goes all the same).
void folderJournalTellNotRemoved(const QString &path, int error, bool later)
{
    folderJournalTell((later ? QStringLiteral("%1 could not be removed (%2); it is left as it is until a later run can "
                                              "remove it")
                             : QStringLiteral("%1 could not be removed (%2); it is left as it is"))
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Why the last note of the thread failed.
thread_local ETWriteFailure folderJournalNoteFailure;

bool folderJournalWriteAll(const QString &path, int handle, qint64 offset, const QByteArray &bytes, bool sync)
{
    ETSafeFile::killPointForTests(path);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(handle, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return !sync || ::fdatasync(handle) == 0;
}

// A name of the folder as the journal keeps it: its bytes, percent-encoded, so that blanks and
// line ends in it cannot be taken for the journal's own.
QByteArray folderJournalEncodedName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).toPercentEncoding();
}

qint64 folderJournalModified(const struct stat &found)
{
    return qint64(found.st_mtim.tv_sec) * 1000000000 + found.st_mtim.tv_nsec;
}

// The path of a name read back from the journal; empty for one that would lead out of the
// folder or to the journal itself.
QString folderJournalPath(const QString &folder, const QByteArray &encoded)
{
    const QByteArray name = QByteArray::fromPercentEncoding(encoded);
    if (name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return {};
    const QString decoded = QFile::decodeName(name);
    if (decoded == folderJournalName)
        return {};
    return folder + QLatin1Char('/') + decoded;
}

// Notes come from the jobs' threads too; one lock serves every journal and the list of the
// journals begun, which ETFolderJournal::noteReplacing() looks through.
QMutex folderJournalMutex;
QList<ETFolderJournal *> folderJournalsBegun;

} // namespace

ETFolderJournal::~ETFolderJournal()
{
    QMutexLocker lock(&folderJournalMutex);
    close(false);
}

QString ETFolderJournal::fileName()
{
    return folderJournalName;
}

QString ETFolderJournal::nameFor(const QString &path)
{
    // The bytes of the name, as the file system holds them, tell the journal of the file.
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    return folderJournalName + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16));
}

bool ETFolderJournal::begin(const QString &folder, QString *error, const QString &name, Notes notes)
{
    m_synced = notes == Notes::Synced;
    m_unsynced = ETWriteFailure();
    // Through the aliases of names in other bytes: the decoded real path may lead nowhere.
    const QString canonical = ETNameAlias::canonicalPath(folder);
    m_folder = canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
    m_path = m_folder + QLatin1Char('/') + name;
    const QByteArray path = QFile::encodeName(m_path);
    const QString notOurs = QStringLiteral("%1 is no journal of this user's runs; it is left as it is").arg(m_path);
    // A journal taken away by the run that held it while this one waited for it is no
    // journal any more: the name is opened again.
    for (int attempt = 0; attempt < 3 && m_handle < 0; ++attempt) {
        // Never through a link placed in the folder, and never another user's file.
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0) {
            const int openError = errno;
            struct stat there {};
            // Another user's journal, which this user may not open, is told as his other files are.
            const bool others = (openError == EACCES || openError == EPERM) && ::lstat(path.constData(), &there) == 0
                && S_ISREG(there.st_mode) && there.st_uid != ::geteuid();
            *error = others ? notOurs : folderJournalWriteFailure(m_path, openError);
            return false;
        }
        struct stat opened {};
        // A second name of a file elsewhere is no journal either: following it up would empty
        // that file.
        if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()
            || opened.st_nlink > 1) {
            ::close(handle);
            *error = notOurs;
            return false;
        }
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(handle);
            *error = lockError == EWOULDBLOCK ? QStringLiteral("another run is writing in %1").arg(m_folder)
                                              : folderJournalWriteFailure(m_path, lockError);
            return false;
        }
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            m_handle = handle;
        else
            ::close(handle);
    }
    if (m_handle < 0) {
        *error = QStringLiteral("another run is writing in %1").arg(m_folder);
        return false;
    }
    m_folderFile = folderAt(m_folder);
    if (!m_folderFile.known) {
        *error = folderJournalWriteFailure(m_folder, errno);
        close(false);
        return false;
    }
    if (!followUp(error)) {
        close(false);
        return false;
    }
    const QByteArray header = kFolderJournalWord + QByteArray(1, kFolderJournalRunning) + ' ' + encodedFile(m_folderFile) + '\n';
    // The program's own file, as one it makes anew, also where a killed run's is used again.
    // A file system that keeps no modes (FAT) keeps it as it makes it, which is no reason to
    // refuse the run; nor could a hold folder show there that it is the run's: the run's
    // files are proved by their bytes.
    const int modeError = ETSafeFile::changeMode(m_handle, m_path, 0600);
    struct stat own {};
    if ((modeError != 0 && !ETSafeFile::keepsNoModes(modeError)) || ::fstat(m_handle, &own) != 0) {
        *error = folderJournalWriteFailure(m_path, modeError != 0 ? modeError : errno);
        close(true);
        return false;
    }
    m_withoutLinks = modeError != 0 || (own.st_mode & 07777) != 0600;
    // A run killed here has followed up the earlier journal, which is still there.
    ETSafeFile::killPointForTests(m_path);
    if (::ftruncate(m_handle, 0) != 0 || !folderJournalWriteAll(m_path, m_handle, 0, header, m_synced)) {
        *error = folderJournalWriteFailure(m_path, errno);
        close(true);
        return false;
    }
    m_end = header.size();
    // The journal's own name must survive a power loss before anything it speaks of is made.
    if (m_synced) {
        const ETWriteFailure unsynced = ETSafeFile::syncFolders({m_path});
        if (unsynced.failed()) {
            *error = folderJournalUnsynced(unsynced);
            close(true);
            return false;
        }
    }
    QMutexLocker lock(&folderJournalMutex);
    // Made before the first file, so that a file noted by its name first is held right once
    // it is whole.
    if (!m_withoutLinks && !makeHoldFolder(error)) {
        close(true);
        return false;
    }
    folderJournalsBegun.append(this);
    return true;
}

bool ETFolderJournal::followUp(QString *error)
{
    struct stat found {};
    if (::fstat(m_handle, &found) != 0) {
        *error = folderJournalWriteFailure(m_path, errno);
        return false;
    }
    if (found.st_size == 0)
        return true;
    if (found.st_size > kFolderJournalMaxBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes; it is left as it is").arg(m_path).arg(kFolderJournalMaxBytes);
        return false;
    }
    QByteArray bytes(found.st_size, Qt::Uninitialized);
    qint64 read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::pread(m_handle, bytes.data() + read, size_t(bytes.size() - read), read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += n;
    }
    bytes.truncate(read);
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray expected = kFolderJournalWord + QByteArray(1, kFolderJournalRunning) + ' ' + encodedFile(m_folderFile);
    // Cut while its first line was written: nothing was made yet.
    if (firstEnd < 0 && expected.startsWith(bytes))
        return true;
    const QByteArray first = bytes.left(firstEnd);
    const bool earlier = first.startsWith(kFolderJournalEarlierWord);
    const char state = first.size() > kFolderJournalStateAt ? first.at(kFolderJournalStateAt) : 0;
    const QList<QByteArray> header = first.split(' ');
    if (firstEnd < 0 || !(earlier || first.startsWith(kFolderJournalWord)) || header.size() != 4 || header.at(2).size() != 1
        || (state != kFolderJournalRunning && state != kFolderJournalDone && state != kFolderJournalFinishing
            && state != kFolderJournalTakingBack)
        || !decodedFile(header.at(3)).known) {
        *error = QStringLiteral("%1 is no journal of this program; it is left as it is").arg(m_path);
        return false;
    }
    // A journal copied along from another folder speaks of names that are not the run's here;
    // so does one of a folder made anew in the place of the one it was written in, or of a
    // disk mounted since under another device, whose files it could not tell either. It goes
    // without being followed.
    if (!decodedFile(header.at(3)).is(m_folderFile)) {
        folderJournalTell(
            QStringLiteral("%1 was written in another folder; it is not followed, and this run's journal takes its place")
                .arg(m_path));
        return true;
    }
    QList<Entry> entries;
    // The hold folder that was made, by the line that noted it once it was there.
    QString hold;
    FileId holdFile;
    // The line that first named each hold folder.
    QHash<QString, qsizetype> holdLines;
    const QList<QByteArray> lines = bytes.mid(firstEnd + 1).split('\n');
    // The last piece follows the last line end: a line cut by a power loss, whose name was
    // not made yet, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).split(' ');
        const QByteArray &kind = words.first();
        const QString path = words.size() > 1 ? folderJournalPath(m_folder, words.at(1)) : QString();
        const QString spare = words.size() > 2 ? folderJournalPath(m_folder, words.at(2)) : QString();
        Entry entry{Entry::Target, path, spare, {}, {}};
        // The file of a line and what proves it: the journal of the earlier kind proved by
        // a fine time alone.
        const auto fileFrom = [&](qsizetype at) {
            entry.file = decodedFile(words.at(at));
            std::optional<Proof> proof = decodedProof(words.mid(at + 1));
            if (earlier && proof && words.size() == at + 1)
                proof->kind = Proof::FineTime;
            if (!entry.file.known || !proof || (earlier && words.size() > at + 1))
                entry.path.clear();
            else
                entry.proof = *proof;
        };
        if (kind == "target" && words.size() == 2) {
            entry.kind = Entry::Target;
        } else if (kind == "made" && words.size() >= 2 && words.size() <= 5) {
            entry.kind = Entry::Made;
            entry.spare.clear();
            if (words.size() > 2)
                fileFrom(2);
        // A spare is a name the run gave beside its target: a journal that would put any other
        // file of the folder in a target's place is not followed.
        } else if (kind == "aside" && words.size() >= 4 && words.size() <= 6 && !spare.isEmpty()
                   && ETSafeFile::isNameBeside(spare, path)) {
            entry.kind = Entry::Aside;
            fileFrom(3);
        } else if (kind == "foreign" && words.size() == 2) {
            entry.kind = Entry::Foreign;
        // Only a folder of the form the run gives its hold folder: any other name, a folder of
        // the customer's among them, is none of the run's.
        } else if (kind == "hold" && !earlier && (words.size() == 2 || words.size() == 3)
                   && folderJournalIsHoldName(m_path, path)) {
            entry.kind = Entry::Hold;
            entry.spare.clear();
            if (!holdLines.contains(path))
                holdLines.insert(path, i + 2);
            if (words.size() == 3) {
                entry.file = decodedFile(words.at(2));
                // One hold folder a run.
                if (!entry.file.known || !hold.isEmpty())
                    entry.path.clear();
                hold = entry.path;
                holdFile = entry.file;
            }
        } else {
            entry.path.clear();
        }
        if (entry.path.isEmpty()) {
            *error = QStringLiteral("%1 is damaged at line %2; it is left as it is").arg(m_path).arg(i + 2);
            return false;
        }
        // A file noted again right after its note, where its second name could not be made,
        // is proved by the later note's proof.
        if (!entries.isEmpty() && (entry.kind == Entry::Made || entry.kind == Entry::Aside)
            && entries.last().kind == entry.kind && entries.last().path == entry.path
            && entries.last().spare == entry.spare && entries.last().file.known && entry.file.known
            && entries.last().file.is(entry.file))
            entries.removeLast();
        entries.append(entry);
    }
    const QSet<QString> foreign = foreignNames(entries);
    // A hold folder that is not this user's, or open to others, is not as the run made it:
    // nothing of it is touched.
    for (auto it = holdLines.cbegin(); it != holdLines.cend(); ++it) {
        if (!foreign.contains(it.key()) && !folderJournalHoldFolderFits(it.key())) {
            *error = QStringLiteral("%1 is damaged at line %2; it is left as it is").arg(m_path).arg(it.value());
            return false;
        }
    }
    // A hold folder someone replaced since holds nothing of the run's.
    struct stat holdFound {};
    if (foreign.contains(hold) || ::lstat(QFile::encodeName(hold).constData(), &holdFound) != 0
        || !S_ISDIR(holdFound.st_mode) || !fileAt(hold).sameInode(holdFile))
        hold.clear();
    // A run killed after its files were in place is taken back all the same while each of its
    // spares is still there: nothing of a run that did not end is left then. Only once a spare
    // or a second name it held has gone must the run be finished instead. That is decided
    // once, by the first follow-up, and noted before any name changes: what it puts back or
    // removes must not turn the decision of a follow-up after it.
    bool done = state == kFolderJournalFinishing;
    if (state == kFolderJournalDone) {
        done = std::any_of(entries.cbegin(), entries.cend(), [&](const Entry &entry) {
            if (entry.kind == Entry::Aside && !foreign.contains(entry.spare) && !stillNoted(fileAt(entry.spare), entry))
                return true;
            return entry.proof.kind == Proof::Held
                && (hold.isEmpty() || !fileAt(hold + QLatin1Char('/') + QString::number(entry.proof.number)).known);
        });
        const QByteArray decided(1, done ? kFolderJournalFinishing : kFolderJournalTakingBack);
        if (!folderJournalWriteAll(m_path, m_handle, kFolderJournalStateAt, decided, m_synced)) {
            *error = folderJournalWriteFailure(m_path, errno);
            return false;
        }
    }
    ETWriteFailure unsynced;
    if (!replay(entries, done, hold, true, &unsynced)) {
        *error = QStringLiteral("what an unfinished run left in %1 could not all be taken back").arg(m_folder);
        return false;
    }
    if (unsynced.failed()) {
        *error = folderJournalUnsynced(unsynced);
        return false;
    }
    // The second names go once nothing needs them; a folder noted before it was made, and
    // not known since, goes only where it is empty.
    QSet<QString> cleared;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.kind != Entry::Hold || foreign.contains(entry.path) || cleared.contains(entry.path))
            continue;
        cleared.insert(entry.path);
        // A hold folder that cannot go (its folder made read-only since) is left to a run
        // that can take it, by the journal that names it. One noted before it was made, and
        // not known since, holds no second name of the run's.
        if (!clearHold(entry.path, entry.path == hold ? heldNames(entries) : QHash<QString, FileId>(), true)) {
            *error = QStringLiteral("what an unfinished run left in %1 could not all be taken back").arg(m_folder);
            return false;
        }
    }
    // Gone for good before the journal that names them is begun anew.
    if (m_synced && !cleared.isEmpty()) {
        const ETWriteFailure unsyncedHold = ETSafeFile::syncFolders(cleared.values());
        if (unsyncedHold.failed()) {
            *error = folderJournalUnsynced(unsyncedHold);
            return false;
        }
    }
    // A run killed before it noted a name of its own has nothing to say.
    if (std::any_of(entries.cbegin(), entries.cend(), [](const Entry &entry) { return entry.kind != Entry::Hold; }))
        folderJournalTell((done ? QStringLiteral("An earlier run in %1 ended before its spares were gone; they are gone now")
                                : QStringLiteral("An earlier run in %1 did not end; what it left is taken back"))
                              .arg(m_folder));
    return true;
}

bool ETFolderJournal::noteTarget(const QString &path)
{
    QMutexLocker lock(&folderJournalMutex);
    if (m_targets.contains(QFileInfo(path).absoluteFilePath()))
        return true;
    return note({Entry::Target, path, QString(), {}, {}});
}

bool ETFolderJournal::noteMade(const QString &path, int handle)
{
    QMutexLocker lock(&folderJournalMutex);
    return note({Entry::Made, path, QString(), handle >= 0 ? fileOf(handle) : FileId(), {}}, handle);
}

bool ETFolderJournal::noteAside(const QString &target, const QString &spare)
{
    QMutexLocker lock(&folderJournalMutex);
    const FileId earlier = fileAt(target);
    if (!earlier.known) {
        // Nothing to keep aside: the target is what failed.
        const int error = errno;
        folderJournalNoteFailure = folderJournalFailure(QFileInfo(target).absoluteFilePath(), error);
        errno = error;
        return false;
    }
    return note({Entry::Aside, target, spare, earlier, {}});
}

void ETFolderJournal::noteForeign(const QString &path)
{
    QMutexLocker lock(&folderJournalMutex);
    // Said to keep the name out of the run's way back; a journal that cannot take it any more
    // has told its failure at the note before.
    note({Entry::Foreign, path, QString(), {}, {}});
}

bool ETFolderJournal::noteNaming(const QString &target, const QString &name, int handle)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const FileId file = handle >= 0 ? fileOf(handle) : FileId();
    QMutexLocker lock(&folderJournalMutex);
    for (ETFolderJournal *journal : std::as_const(folderJournalsBegun)) {
        if (journal->m_targets.contains(absolute) && !journal->note({Entry::Made, name, QString(), file, {}}, handle))
            return false;
    }
    return true;
}

bool ETFolderJournal::covers(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&folderJournalMutex);
    return std::any_of(folderJournalsBegun.cbegin(), folderJournalsBegun.cend(),
                       [&absolute](const ETFolderJournal *journal) { return journal->m_targets.contains(absolute); });
}

ETWriteFailure ETFolderJournal::noteFailure()
{
    return folderJournalNoteFailure;
}

bool ETFolderJournal::noteUnsynced(const QString &target, const ETWriteFailure &failure)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    QMutexLocker lock(&folderJournalMutex);
    bool kept = false;
    for (ETFolderJournal *journal : std::as_const(folderJournalsBegun)) {
        if (!journal->m_targets.contains(absolute))
            continue;
        if (!journal->m_unsynced.failed())
            journal->m_unsynced = failure;
        kept = true;
    }
    return kept;
}

ETWriteFailure ETFolderJournal::unsynced() const
{
    QMutexLocker lock(&folderJournalMutex);
    return m_unsynced;
}

// Every note reaches the disk before the name it speaks of is made, so that after a crash the
// journal holds at least what was done. A file the run makes is noted with the name where it
// is known before the name is given: a new file written without a name and linked to its
// name, the file that takes the place of the run's own placeholder or goes to a temporary
// name beside its target, the earlier file a spare is made for (the target names it as the
// note is written). Where only the creation of the name makes the file (a temporary file made
// under its name where the file system makes no file without one), the name is noted first
// and the file once it is whole; a crash between leaves a name whose file the journal does
// not know, and that name stays. The second name that holds a file is made right after its
// note: a crash between leaves a note whose second name is missing, which proves nothing,
// and never a second name that no note speaks of.
bool ETFolderJournal::note(const Entry &given, int handle)
{
    // One form of each path, so that the way back finds the names it was told of.
    Entry entry = given;
    entry.path = QFileInfo(given.path).absoluteFilePath();
    if (!given.spare.isEmpty())
        entry.spare = QFileInfo(given.spare).absoluteFilePath();
    const bool holds = (entry.kind == Entry::Made || entry.kind == Entry::Aside) && entry.file.known;
    if (m_handle >= 0) {
        // A name elsewhere could not be found again from the folder.
        if (ETNameAlias::canonicalPath(QFileInfo(entry.path).absolutePath()) != m_folder) {
            folderJournalNoteFailure = folderJournalFailure(m_path, EXDEV);
            errno = EXDEV;
            return false;
        }
        // A test's fault stands for a disk without room for the note.
        int error = ETSafeFile::journalFaultForTests(entry.path);
        if (error == 0 && holds)
            prove(entry, handle);
        if (error == 0 && !writeLine(entry))
            error = errno;
        if (error == 0 && entry.proof.kind == Proof::Held && !holdNoted(entry, handle))
            error = errno != 0 ? errno : EIO;
        if (error != 0) {
            folderJournalNoteFailure = folderJournalFailure(m_path, error);
            errno = error;
            return false;
        }
    } else if (holds) {
        holdOpen(entry, handle);
    }
    m_entries.append(entry);
    if (entry.kind == Entry::Target || entry.kind == Entry::Made)
        m_targets.insert(entry.path);
    return true;
}

bool ETFolderJournal::writeLine(const Entry &entry)
{
    static const QByteArray kinds[] = {"target", "made", "aside", "foreign", "hold"};
    QByteArray line = kinds[entry.kind] + ' ' + folderJournalEncodedName(entry.path);
    if (entry.kind == Entry::Aside)
        line += ' ' + folderJournalEncodedName(entry.spare);
    if (entry.file.known)
        line += ' ' + encodedFile(entry.file);
    if (const QByteArray proof = encodedProof(entry.proof); !proof.isEmpty())
        line += ' ' + proof;
    line += '\n';
    if (!folderJournalWriteAll(m_path, m_handle, m_end, line, m_synced))
        return false;
    m_end += line.size();
    return true;
}

void ETFolderJournal::prove(Entry &entry, int handle)
{
    entry.proof = Proof();
    if (m_withoutLinks || m_hold.isEmpty()) {
        if (proveByBytes(entry, handle))
            entry.proof.kind = Proof::Bytes;
        return;
    }
    entry.proof.kind = Proof::Held;
    // A number is given once, also where its name could not be made.
    entry.proof.number = ++m_held;
    // Bytes written into the file within one step of the file system's clock (a second, 10 ms
    // or 100 ns), or with its time set back, leave its inode and time as they were: its bytes
    // tell. They also prove the file where its second name has gone since.
    proveByBytes(entry, handle);
}

bool ETFolderJournal::proveByBytes(Entry &entry, int handle)
{
    // The file as the note looked at it a moment ago.
    const FileId &file = entry.file;
    qint64 size = file.size;
    QByteArray digest;
    if (const std::optional<ETFileDigest::Bytes> known = ETFileDigest::known(file.stamp()))
        digest = known->sha256;
    // A file the run made empty a moment ago (a placeholder, still open) holds no byte to read.
    if (digest.isEmpty() && size == 0 && handle >= 0)
        digest = ETSha256::hash({});
    // Not written by this process, nor read for a note before (the earlier file of a target
    // kept aside, made by an earlier run): read once.
    if (digest.isEmpty()) {
        if (!contentOf(handle, entry.path, file, &size, &digest))
            return false;
        const FileId after = handle >= 0 ? fileOf(handle) : fileAt(entry.path);
        if (after.stamp() == file.stamp() && after.size == size)
            ETFileDigest::noteBytes(after.stamp(), digest);
    }
    entry.proof.withBytes = true;
    entry.proof.size = size;
    entry.proof.digest = digest;
    return true;
}

bool ETFolderJournal::holdNoted(Entry &entry, int handle)
{
    const QString held = m_hold + QLatin1Char('/') + QString::number(entry.proof.number);
    // The file open at handle, else the one the name names now: the earlier file of a
    // target, of which the note speaks.
    const int error = handle >= 0 ? ETSafeFile::addNameOf(handle, held) : ETSafeFile::addName(entry.path, held);
    // Noted again, with what proves it now.
    const auto notedByBytes = [&] {
        entry.proof = Proof();
        if (!proveByBytes(entry, handle))
            return true;
        entry.proof.kind = Proof::Bytes;
        return writeLine(entry);
    };
    if (error == 0) {
        const FileId second = fileAt(held);
        if (!second.is(entry.file)) {
            ::unlink(QFile::encodeName(held).constData());
            // The file, still as noted, shows another inode than its second name: a file
            // system that numbers each name on its own (a FUSE share that gives its own node
            // numbers), where no second name tells the file. The run goes without them, as
            // where they are refused. Else another file took the name since the note, which
            // the second name must not keep.
            const FileId file = handle >= 0 ? fileOf(handle) : fileAt(entry.path);
            if (!second.known || !file.is(entry.file) || second.sameInode(file)) {
                entry.proof = Proof();
                return true;
            }
            m_withoutLinks = true;
            return notedByBytes();
        }
        // Synced before the name it proves is made: a second name lost to a power loss
        // proves nothing.
        if (m_synced) {
            const ETWriteFailure unsynced = ETSafeFile::syncFolders({held});
            if (unsynced.failed()) {
                errno = unsynced.error != 0 ? unsynced.error : EIO;
                return false;
            }
        }
        return true;
    }
    if (!folderJournalWithoutLink(error)) {
        errno = error;
        return false;
    }
    // A file of this user's that gets no second name: the file system gives none.
    struct stat found {};
    const bool own = handle >= 0
        || (::lstat(QFile::encodeName(entry.path).constData(), &found) == 0 && found.st_uid == ::geteuid());
    if (own && error != EMLINK && error != ENOENT)
        m_withoutLinks = true;
    return notedByBytes();
}

void ETFolderJournal::holdOpen(Entry &entry, int handle)
{
    entry.proof = Proof();
    // In memory the way back comes before the process ends: an open handle keeps the inode.
    const int held = handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0)
                                 : ::open(QFile::encodeName(entry.path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return;
    const FileId file = fileOf(held);
    if (handle < 0 && file.sameInode(entry.file))
        entry.file = file;
    if (!file.is(entry.file)) {
        ::close(held);
        return;
    }
    m_openHandles.append(held);
    entry.proof = {Proof::Open, held, false, 0, {}};
}

bool ETFolderJournal::makeHoldFolder(QString *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = m_path + QLatin1String(kFolderJournalHoldTail);
        for (int i = 0; i < 6; ++i)
            path += QLatin1Char(kFolderJournalHoldLetters[QRandomGenerator::global()->bounded(
                int(sizeof kFolderJournalHoldLetters - 1))]);
        if (fileAt(path).known)
            continue;
        // Named before it is made, so that a run killed after it was made takes it away.
        if (!note({Entry::Hold, path, QString(), {}, {}})) {
            *error = folderJournalWriteFailure(m_path, folderJournalNoteFailure.error);
            return false;
        }
        const QByteArray folder = QFile::encodeName(path);
        ETSafeFile::killPointForTests(path);
        if (::mkdir(folder.constData(), kFolderJournalHoldMode) != 0) {
            if (errno != EEXIST) {
                *error = folderJournalNotMade(path, errno);
                return false;
            }
            note({Entry::Foreign, path, QString(), {}, {}});
            continue;
        }
        // Its mode shows the next run the folder as the run made it: a umask that took the
        // owner's bits is put right. Where that cannot be, the files are proved by their bytes.
        struct stat made {};
        bool fits = ::lstat(folder.constData(), &made) == 0 && (made.st_mode & 07777) == kFolderJournalHoldMode;
        if (!fits) {
            const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            fits = handle >= 0 && ETSafeFile::changeMode(handle, path, kFolderJournalHoldMode) == 0
                && ::fstat(handle, &made) == 0 && (made.st_mode & 07777) == kFolderJournalHoldMode;
            if (handle >= 0)
                ::close(handle);
        }
        if (!fits) {
            ::rmdir(folder.constData());
            m_withoutLinks = true;
            return true;
        }
        const FileId file = fileAt(path);
        const ETWriteFailure unsynced = m_synced ? ETSafeFile::syncFolders({path}) : ETWriteFailure();
        if (!file.known || unsynced.failed()) {
            const int lookError = errno;
            ::rmdir(folder.constData());
            *error = unsynced.failed() ? folderJournalUnsynced(unsynced) : folderJournalNotMade(path, lookError);
            return false;
        }
        // Noted with the folder before anything is held in it: what the folder holds then is
        // the run's.
        if (!note({Entry::Hold, path, QString(), file, {}})) {
            *error = folderJournalWriteFailure(m_path, folderJournalNoteFailure.error);
            ::rmdir(folder.constData());
            return false;
        }
        m_hold = path;
        return true;
    }
    *error = folderJournalNotMade(m_path + QLatin1String(kFolderJournalHoldTail) + QStringLiteral("XXXXXX"), EEXIST);
    return false;
}

bool ETFolderJournal::clearHold(const QString &path, const QHash<QString, FileId> &held, bool journalStays)
{
    const QByteArray folder = QFile::encodeName(path);
    bool cleared = true;
    // What the customer put there, or anything else that is not a second name the journal
    // noted with its file, stays, and the folder with it.
    bool others = false;
    if (DIR *names = ::opendir(folder.constData())) {
        while (const dirent *name = ::readdir(names)) {
            const QByteArray bytes(name->d_name);
            if (bytes == "." || bytes == "..")
                continue;
            const QString inside = path + QLatin1Char('/') + QFile::decodeName(bytes);
            const auto noted = held.constFind(QFile::decodeName(bytes));
            struct stat found {};
            const QByteArray full = folder + '/' + bytes;
            if (noted == held.cend() || ::lstat(full.constData(), &found) != 0 || !S_ISREG(found.st_mode)
                || !fileOfStat(found).sameInode(*noted)) {
                others = true;
                folderJournalTell(QStringLiteral("%1 is not known as a file the run made; it is left as it is").arg(inside));
                continue;
            }
            ETSafeFile::killPointForTests(inside);
            const ETFileDigest::NameChange change(full);
            if (::unlink(full.constData()) != 0 && errno != ENOENT) {
                cleared = false;
                folderJournalTellNotRemoved(inside, errno, journalStays);
            }
        }
        ::closedir(names);
    }
    if (others)
        return cleared;
    ETSafeFile::killPointForTests(path);
    if (::rmdir(folder.constData()) == 0 || errno == ENOENT)
        return cleared;
    folderJournalTellNotRemoved(path, errno, journalStays);
    return false;
}

QHash<QString, ETFolderJournal::FileId> ETFolderJournal::heldNames(const QList<Entry> &entries)
{
    QHash<QString, FileId> held;
    for (const Entry &entry : entries) {
        if (entry.proof.kind == Proof::Held)
            held.insert(QString::number(entry.proof.number), entry.file);
    }
    return held;
}

bool ETFolderJournal::finish()
{
    QMutexLocker lock(&folderJournalMutex);
    if (m_ended)
        return true;
    if (m_handle >= 0
        && !folderJournalWriteAll(m_path, m_handle, kFolderJournalStateAt, QByteArray(1, kFolderJournalDone), m_synced)) {
        const int error = errno;
        folderJournalNoteFailure = folderJournalFailure(m_path, error);
        errno = error;
        return false;
    }
    // Nothing but the spares is left beside the targets of a run that got its files in place,
    // and the second names that held its files.
    const QSet<QString> foreign = foreignNames(m_entries);
    QStringList gone;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.kind != Entry::Aside || foreign.contains(entry.spare))
            continue;
        // The earlier files kept aside moments ago: their bytes as noted are not read again.
        if (!proven(entry.spare, entry, m_hold, true)) {
            // A spare the run cannot prove its own any more stays, and is named: a FAT through
            // FUSE gives a file another time once it is renamed.
            if (const FileId spare = fileAt(entry.spare); spare.known)
                tellSpareLeft(entry, spare, false);
            continue;
        }
        if (ETSafeFile::removeName(entry.spare) == 0)
            gone.append(entry.spare);
    }
    if (!m_hold.isEmpty() && clearHold(m_hold, heldNames(m_entries), false))
        gone.append(m_hold);
    // They must be gone for good before the journal that names them.
    if (m_handle >= 0 && m_synced && !gone.isEmpty()) {
        const ETWriteFailure unsynced = ETSafeFile::syncFolders(gone);
        if (unsynced.failed() && !m_unsynced.failed())
            m_unsynced = unsynced;
    }
    close(true);
    return true;
}

bool ETFolderJournal::takeBack()
{
    QMutexLocker lock(&folderJournalMutex);
    if (m_ended)
        return true;
    ETWriteFailure unsynced;
    bool whole = replay(m_entries, false, m_hold, false, &unsynced);
    if (unsynced.failed()) {
        folderJournalTell(folderJournalUnsynced(unsynced));
        whole = false;
    }
    // The second names hold the files the next run must tell while the journal stays.
    if (whole && !m_hold.isEmpty())
        whole = clearHold(m_hold, heldNames(m_entries), true);
    close(whole);
    return whole;
}

void ETFolderJournal::close(bool remove)
{
    folderJournalsBegun.removeAll(this);
    if (m_handle >= 0) {
        // The journal goes while it is still locked, so that no run takes it for its own.
        if (remove)
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_handle);
        m_handle = -1;
    }
    for (int handle : std::as_const(m_openHandles))
        ::close(handle);
    m_openHandles.clear();
    m_hold.clear();
    m_held = 0;
    m_withoutLinks = false;
    m_ended = true;
    m_entries.clear();
    m_targets.clear();
}

QSet<QString> ETFolderJournal::foreignNames(const QList<Entry> &entries)
{
    QSet<QString> foreign;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Foreign)
            foreign.insert(entry.path);
    }
    return foreign;
}

bool ETFolderJournal::stillNoted(const FileId &there, const Entry &entry)
{
    // Bytes prove what the time would: a file system that gives a file another time once it
    // is renamed (a FAT through FUSE) keeps its inode and bytes.
    return entry.proof.kind == Proof::Bytes && entry.proof.withBytes ? there.sameInode(entry.file) : there.is(entry.file);
}

bool ETFolderJournal::proven(const QString &path, const Entry &entry, const QString &hold, bool recall)
{
    const FileId there = fileAt(path);
    if (!stillNoted(there, entry))
        return false;
    switch (entry.proof.kind) {
    case Proof::Held:
        // While the second name is there, no file made since can have the inode. Where it has
        // gone (the hold folder removed, or cleared by a follow-up killed before its own
        // journal), the file's inode, time and bytes still tell it.
        if ((hold.isEmpty() || !fileAt(hold + QLatin1Char('/') + QString::number(entry.proof.number)).sameInode(entry.file))
            && !entry.proof.withBytes)
            return false;
        break;
    case Proof::Open:
        return fileOf(int(entry.proof.number)).sameInode(entry.file);
    case Proof::Bytes:
        break;
    case Proof::FineTime:
        return entry.file.modified % kFolderJournalNanoseconds != 0;
    case Proof::None:
        return false;
    }
    if (!entry.proof.withBytes)
        return true;
    if (const std::optional<ETFileDigest::Bytes> known = recall ? ETFileDigest::known(there.stamp()) : std::nullopt)
        return known->size == entry.proof.size && known->sha256 == entry.proof.digest;
    return holdsNotedBytes(path, entry);
}

bool ETFolderJournal::holdsNotedBytes(const QString &path, const Entry &entry)
{
    qint64 size = 0;
    QByteArray digest;
    return entry.proof.withBytes && contentOf(-1, path, entry.file, &size, &digest) && size == entry.proof.size
        && digest == entry.proof.digest;
}

void ETFolderJournal::tellSpareLeft(const Entry &entry, const FileId &spare, bool beforeRun)
{
    if (spare.sameInode(entry.file) && spare.sameInode(fileAt(entry.path))) {
        folderJournalTell(QStringLiteral("%1 is a second name of %2, the earlier file that was kept aside, written into "
                                         "since; it is left as it is and keeps what it holds when %2 is written anew: "
                                         "compare it with %2 then and remove the one not needed")
                              .arg(entry.spare, entry.path));
        return;
    }
    if (!spare.sameInode(entry.file)) {
        folderJournalTell(QStringLiteral("%1 is not the earlier file of %2 that was kept aside; it is left as it is")
                              .arg(entry.spare, entry.path));
        return;
    }
    // Its inode is still the earlier file's, with what proves it gone or its bytes changed:
    // the customer decides what becomes of it, beside the file the run after the follow-up
    // writes in the target's place.
    if (beforeRun) {
        folderJournalTell(QStringLiteral("%1 may be the earlier file of %2 that was kept aside, which the run cannot prove; "
                                         "it is left as it is and keeps what it holds when %2 is written anew: compare it "
                                         "with %2 then and remove the one not needed")
                              .arg(entry.spare, entry.path));
        return;
    }
    folderJournalTell((fileAt(entry.path).known
                           ? QStringLiteral("%1 may be the earlier file of %2 that was kept aside, which the run cannot "
                                            "prove; it is left as it is: compare it with %2 and remove the one not needed")
                           : QStringLiteral("%1 may be the earlier file of %2 that was kept aside, which the run cannot "
                                            "prove; it is left as it is: rename it to %2 to have the earlier file back, "
                                            "or remove it"))
                          .arg(entry.spare, entry.path));
}

bool ETFolderJournal::replay(const QList<Entry> &entries, bool done, const QString &hold, bool beforeRun,
                             ETWriteFailure *unsynced)
{
    const QSet<QString> foreign = foreignNames(entries);
    QStringList targets;
    // The names the run writes, which the run after a follow-up writes anew.
    QSet<QString> written;
    // What the run made under each name, and the earlier files it kept aside of each.
    QHash<QString, QList<Entry>> made;
    QHash<QString, QList<Entry>> earlier;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Target || entry.kind == Entry::Made)
            targets.append(entry.path);
        if (entry.kind == Entry::Target)
            written.insert(entry.path);
        if (entry.kind == Entry::Made && entry.file.known)
            made[entry.path].append(entry);
        if (entry.kind == Entry::Aside)
            earlier[entry.path].append(entry);
    }
    // The name still names a file the run made under it.
    const auto runsOwn = [&made, &hold](const QString &path) {
        const QList<Entry> files = made.value(path);
        return std::any_of(files.cbegin(), files.cend(), [&](const Entry &one) { return proven(path, one, hold); });
    };
    bool whole = true;
    // A name of the run's that cannot go (a folder made read-only since) waits with the
    // journal and the second names for a run that can take it.
    const auto remove = [&whole](const QString &path) {
        const int error = ETSafeFile::removeName(path);
        if (error == 0 || error == ENOENT)
            return;
        whole = false;
        folderJournalTellNotRemoved(path, error, true);
    };
    // Targets whose earlier file was looked after: back, or as good as back (the file in place
    // holds its bytes), or kept aside still, while the run's file keeps the name till it comes.
    QSet<QString> settled;
    QList<std::pair<Entry, FileId>> unproven;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind != Entry::Aside || foreign.contains(it->spare))
            continue;
        const FileId spare = fileAt(it->spare);
        if (!spare.known)
            continue;
        if (!proven(it->spare, *it, hold)) {
            // A second name of the file in place, the earlier file that holds the bytes noted of
            // it still, holds no byte the folder lacks. Written into since, through either name,
            // it keeps the spare's name too, so that what the customer wrote is there when the
            // next run writes the target anew: it is told with the others.
            if (spare.sameInode(fileAt(it->path)) && holdsNotedBytes(it->spare, *it)) {
                remove(it->spare);
                continue;
            }
            // Any other stays under its name, told once the run's files went, and the journal
            // goes all the same: a journal kept for it would refuse every later run in the folder.
            unproven.append({*it, spare});
            continue;
        }
        if (done) {
            remove(it->spare);
            continue;
        }
        settled.insert(it->path);
        // The earlier file comes back over the run's file only, never over one the run did not make.
        const FileId inPlace = fileAt(it->path);
        if (inPlace.known && !inPlace.sameInode(spare) && !runsOwn(it->path)) {
            // The run after the follow-up writes the target anew: the file in its place then goes.
            folderJournalTell((beforeRun ? QStringLiteral("The earlier file %1 is kept as %2: %1 holds a file the run did not "
                                                          "make, which goes when this run writes %1 anew")
                                         : QStringLiteral("The earlier file %1 is kept as %2: %1 holds a file the run did "
                                                          "not make"))
                                  .arg(it->path, it->spare));
        } else if (!ETSafeFile::putBack(it->spare, it->path)) {
            whole = false;
        }
    }
    if (!done) {
        QSet<QString> looked;
        for (const Entry &entry : entries) {
            if (entry.kind != Entry::Made || foreign.contains(entry.path) || settled.contains(entry.path)
                || looked.contains(entry.path))
                continue;
            looked.insert(entry.path);
            const FileId there = fileAt(entry.path);
            const QList<Entry> before = earlier.value(entry.path);
            // Gone, or the earlier file back in its place.
            if (!there.known
                || std::any_of(before.cbegin(), before.cend(), [&there](const Entry &one) { return stillNoted(there, one); }))
                continue;
            if (runsOwn(entry.path))
                remove(entry.path);
            // The earlier file, written into in place since, is the customer's as it was.
            else if (std::none_of(before.cbegin(), before.cend(), [&there](const Entry &one) { return there.sameInode(one.file); }))
                folderJournalTell((beforeRun && written.contains(entry.path)
                                       ? QStringLiteral("%1 is not known as a file the run made; it is left as it is and "
                                                        "goes when this run writes %1 anew")
                                       : QStringLiteral("%1 is not known as a file the run made; it is left as it is"))
                                      .arg(entry.path));
        }
    }
    for (const auto &[entry, spare] : std::as_const(unproven))
        tellSpareLeft(entry, spare, beforeRun);
    *unsynced = ETSafeFile::syncFolders(targets);
    return whole;
}

bool ETFolderJournal::contentOf(int handle, const QString &path, const FileId &file, qint64 *size, QByteArray *digest)
{
    int readable = -1;
    if (handle >= 0) {
        // The handle may be open for writing only; its entry in /proc opens the file anew.
        readable = ::open(("/proc/self/fd/" + QByteArray::number(handle)).constData(), O_RDONLY | O_CLOEXEC);
        if (readable < 0)
            readable = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    } else {
        readable = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (readable < 0)
        return false;
    struct stat found {};
    std::optional<ETFileDigest::Bytes> bytes;
    if (::fstat(readable, &found) == 0 && S_ISREG(found.st_mode) && fileOfStat(found).sameInode(file))
        bytes = ETFileDigest::ofDescriptor(readable);
    ::close(readable);
    if (!bytes)
        return false;
    *size = bytes->size;
    *digest = bytes->sha256;
    return true;
}

ETFolderJournal::FileId ETFolderJournal::fileOfStat(const struct stat &found)
{
    return {quint64(found.st_dev), quint64(found.st_ino), folderJournalModified(found), true, qint64(found.st_size),
            ETFileDigest::stampOf(found).changed};
}

ETFolderJournal::FileId ETFolderJournal::fileAt(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0)
        return {};
    return fileOfStat(found);
}

ETFolderJournal::FileId ETFolderJournal::folderAt(const QString &path)
{
    // Followed: the path of a folder named in other bytes ends in the program's own alias.
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0)
        return {};
    return {quint64(found.st_dev), quint64(found.st_ino), 0, true};
}

ETFolderJournal::FileId ETFolderJournal::fileOf(int handle)
{
    struct stat found {};
    if (::fstat(handle, &found) != 0)
        return {};
    return fileOfStat(found);
}

QByteArray ETFolderJournal::encodedFile(const FileId &file)
{
    return QByteArray::number(file.device) + ':' + QByteArray::number(file.inode) + ':'
        + QByteArray::number(file.modified);
}

ETFolderJournal::FileId ETFolderJournal::decodedFile(const QByteArray &word)
{
    const QList<QByteArray> parts = word.split(':');
    if (parts.size() != 3)
        return {};
    bool device = false;
    bool inode = false;
    bool modified = false;
    const FileId file{parts.at(0).toULongLong(&device), parts.at(1).toULongLong(&inode), parts.at(2).toLongLong(&modified),
                      true};
    return device && inode && modified ? file : FileId();
}

// "held:<number>", "bytes:<size>:<SHA-256 in hex>" or both; nothing for a file the run could
// not hold, whose name then stays.
QByteArray ETFolderJournal::encodedProof(const Proof &proof)
{
    QByteArray words;
    if (proof.kind == Proof::Held)
        words = "held:" + QByteArray::number(proof.number);
    if ((proof.kind == Proof::Held || proof.kind == Proof::Bytes) && proof.withBytes)
        words += (words.isEmpty() ? "" : " ") + QByteArray("bytes:") + QByteArray::number(proof.size) + ':'
            + proof.digest.toHex();
    return words;
}

std::optional<ETFolderJournal::Proof> ETFolderJournal::decodedProof(const QList<QByteArray> &words)
{
    Proof proof;
    qsizetype at = 0;
    if (at < words.size() && words.at(at).startsWith("held:")) {
        const QList<QByteArray> parts = words.at(at).split(':');
        bool ok = false;
        proof.number = parts.size() == 2 ? parts.at(1).toLongLong(&ok) : 0;
        if (!ok || proof.number <= 0)
            return std::nullopt;
        proof.kind = Proof::Held;
        ++at;
    }
    if (at < words.size()) {
        const QList<QByteArray> parts = words.at(at).split(':');
        if (parts.size() != 3 || parts.at(0) != "bytes" || parts.at(2).size() != kFolderJournalDigestLength)
            return std::nullopt;
        bool ok = false;
        proof.size = parts.at(1).toLongLong(&ok);
        proof.digest = QByteArray::fromHex(parts.at(2));
        if (!ok || proof.size < 0 || proof.digest.size() * 2 != kFolderJournalDigestLength
            || proof.digest.toHex() != parts.at(2).toLower())
            return std::nullopt;
        proof.withBytes = true;
        if (proof.kind == Proof::None)
            proof.kind = Proof::Bytes;
        ++at;
    }
    if (at != words.size())
        return std::nullopt;
    return proof;
}
