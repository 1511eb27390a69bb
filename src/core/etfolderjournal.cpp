#include "core/etfolderjournal.h"

#include "core/etnamealias.h"
#include "core/etsafefile.h"
#include "core/etuserreport.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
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
// state letter stands at a fixed place, so that saying "done" takes no new room on a disk that
// may be full by then. A journal of the earlier kind, "lumo-journal 2 ", held no file of the
// run and proved its files by their inodes and times alone.
constexpr char kFolderJournalWord[] = "lumo-journal 3 ";
constexpr char kFolderJournalEarlierWord[] = "lumo-journal 2 ";
constexpr qint64 kFolderJournalStateAt = sizeof kFolderJournalWord - 1;
constexpr char kFolderJournalRunning = 'R';
constexpr char kFolderJournalDone = 'D';
// A run notes a few lines for each file it makes; no order comes near it.
constexpr qint64 kFolderJournalMaxBytes = 4 * 1024 * 1024;
// The hold folder is named after the journal, with this and six letters or digits.
constexpr char kFolderJournalHoldTail[] = "-held-";
constexpr char kFolderJournalHoldLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A SHA-256 in hex.
constexpr qsizetype kFolderJournalDigestLength = 64;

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
    if (::fchmod(m_handle, 0600) != 0 || ::ftruncate(m_handle, 0) != 0
        || !folderJournalWriteAll(m_path, m_handle, 0, header, m_synced)) {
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
    if (!makeHoldFolder()) {
        const ETWriteFailure failure = folderJournalNoteFailure;
        *error = failure.path == m_path ? folderJournalWriteFailure(m_path, failure.error) : folderJournalUnsynced(failure);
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
        || (state != kFolderJournalRunning && state != kFolderJournalDone) || !decodedFile(header.at(3)).known) {
        *error = QStringLiteral("%1 is no journal of this program; it is left as it is").arg(m_path);
        return false;
    }
    // A journal copied along from another folder speaks of names that are not the run's here;
    // so does one of a folder made anew in the place of the one it was written in, or of a
    // disk mounted since under another device, whose files it could not tell either. It goes
    // without being followed.
    if (!decodedFile(header.at(3)).is(m_folderFile)) {
        folderJournalTell(QStringLiteral("%1 was written in another folder; it is not followed").arg(m_path));
        return true;
    }
    QList<Entry> entries;
    // The hold folder that was made, by the line that noted it once it was there.
    QString hold;
    FileId holdFile;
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
            const std::optional<Proof> proof = words.size() > at + 1
                ? decodedProof(words.at(at + 1))
                : std::optional<Proof>(Proof{earlier ? Proof::FineTime : Proof::None, 0, 0, {}});
            if (!entry.file.known || !proof || (earlier && words.size() > at + 1))
                entry.path.clear();
            else
                entry.proof = *proof;
        };
        if (kind == "target" && words.size() == 2) {
            entry.kind = Entry::Target;
        } else if (kind == "made" && words.size() >= 2 && words.size() <= 4) {
            entry.kind = Entry::Made;
            entry.spare.clear();
            if (words.size() > 2)
                fileFrom(2);
        // A spare is a name the run gave beside its target: a journal that would put any other
        // file of the folder in a target's place is not followed.
        } else if (kind == "aside" && (words.size() == 4 || words.size() == 5) && !spare.isEmpty()
                   && ETSafeFile::isNameBeside(spare, path)) {
            entry.kind = Entry::Aside;
            fileFrom(3);
        } else if (kind == "foreign" && words.size() == 2) {
            entry.kind = Entry::Foreign;
        } else if (kind == "hold" && !earlier && (words.size() == 2 || words.size() == 3)) {
            entry.kind = Entry::Hold;
            entry.spare.clear();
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
        entries.append(entry);
    }
    const QSet<QString> foreign = foreignNames(entries);
    // A hold folder someone replaced since holds nothing of the run's.
    struct stat holdFound {};
    if (foreign.contains(hold) || ::lstat(QFile::encodeName(hold).constData(), &holdFound) != 0
        || !S_ISDIR(holdFound.st_mode) || !fileAt(hold).sameInode(holdFile))
        hold.clear();
    // A run killed after its files were in place is taken back all the same while each of its
    // spares is still there: nothing of a run that did not end is left then. Only once a spare
    // or a second name it held has gone must the run be finished instead.
    const bool done = state == kFolderJournalDone && std::any_of(entries.cbegin(), entries.cend(), [&](const Entry &entry) {
        if (entry.kind == Entry::Aside && !foreign.contains(entry.spare) && !fileAt(entry.spare).is(entry.file))
            return true;
        return entry.proof.kind == Proof::Held
            && (hold.isEmpty() || !fileAt(hold + QLatin1Char('/') + QString::number(entry.proof.number)).known);
    });
    ETWriteFailure unsynced;
    if (!replay(entries, done, hold, &unsynced)) {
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
        // The run's own hold folder that stays is left to a run that can take it, by the
        // journal that names it; one it cannot tell for the run's stays, as any such name.
        if (!clearHold(entry.path, entry.path == hold) && entry.path == hold) {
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
// not know, and that name stays. The second name that holds a file is made before its note: a
// crash between leaves a second name no line speaks of in the hold folder, which goes with it.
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
        if (error == 0 && holds && !hold(entry, handle))
            error = errno != 0 ? errno : EIO;
        if (error == 0) {
            static const QByteArray kinds[] = {"target", "made", "aside", "foreign", "hold"};
            QByteArray line = kinds[entry.kind] + ' ' + folderJournalEncodedName(entry.path);
            if (entry.kind == Entry::Aside)
                line += ' ' + folderJournalEncodedName(entry.spare);
            if (entry.file.known)
                line += ' ' + encodedFile(entry.file);
            if (const QByteArray proof = encodedProof(entry.proof); !proof.isEmpty())
                line += ' ' + proof;
            line += '\n';
            if (folderJournalWriteAll(m_path, m_handle, m_end, line, m_synced))
                m_end += line.size();
            else
                error = errno;
        }
        if (error != 0) {
            folderJournalNoteFailure = folderJournalFailure(m_path, error);
            errno = error;
            return false;
        }
    } else if (holds) {
        hold(entry, handle);
    }
    m_entries.append(entry);
    if (entry.kind == Entry::Target || entry.kind == Entry::Made)
        m_targets.insert(entry.path);
    return true;
}

bool ETFolderJournal::hold(Entry &entry, int handle)
{
    entry.proof = Proof();
    // In memory the way back comes before the process ends: an open handle keeps the inode.
    if (m_handle < 0) {
        const int held = handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0)
                                     : ::open(QFile::encodeName(entry.path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0)
            return true;
        const FileId file = fileOf(held);
        if (handle < 0 && file.sameInode(entry.file))
            entry.file = file;
        if (!file.is(entry.file)) {
            ::close(held);
            return true;
        }
        m_openHandles.append(held);
        entry.proof = {Proof::Open, held, 0, {}};
        return true;
    }
    if (!m_withoutLinks) {
        if (!makeHoldFolder())
            return false;
        const qint64 number = m_held + 1;
        const QString held = m_hold + QLatin1Char('/') + QString::number(number);
        // The file open at handle, else the one the name names now: the earlier file of a
        // target, which is then the file the note speaks of.
        const int error = handle >= 0 ? ETSafeFile::addNameOf(handle, held) : ETSafeFile::addName(entry.path, held);
        if (error == 0) {
            m_held = number;
            const FileId file = fileAt(held);
            if (handle < 0 && file.sameInode(fileAt(entry.path)))
                entry.file = file;
            if (!file.is(entry.file))
                return true;
            // Synced before the note: a second name lost to a power loss proves nothing.
            if (m_synced) {
                const ETWriteFailure unsynced = ETSafeFile::syncFolders({held});
                if (unsynced.failed()) {
                    errno = unsynced.error != 0 ? unsynced.error : EIO;
                    return false;
                }
            }
            entry.proof = {Proof::Held, number, 0, {}};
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
    }
    qint64 size = 0;
    QByteArray digest;
    if (contentOf(handle, entry.path, entry.file, &size, &digest))
        entry.proof = {Proof::Bytes, 0, size, digest};
    return true;
}

bool ETFolderJournal::makeHoldFolder()
{
    if (!m_hold.isEmpty())
        return true;
    // Why it could not be made: the journal's failure, or the folder's that was not synced.
    const auto failed = [this](const ETWriteFailure &failure) {
        folderJournalNoteFailure = failure;
        errno = failure.error;
        return false;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = m_path + QLatin1String(kFolderJournalHoldTail);
        for (int i = 0; i < 6; ++i)
            path += QLatin1Char(kFolderJournalHoldLetters[QRandomGenerator::global()->bounded(
                int(sizeof kFolderJournalHoldLetters - 1))]);
        if (fileAt(path).known)
            continue;
        // Named before it is made, so that a run killed after it was made takes it away.
        if (!note({Entry::Hold, path, QString(), {}, {}}))
            return false;
        const QByteArray folder = QFile::encodeName(path);
        ETSafeFile::killPointForTests(path);
        if (::mkdir(folder.constData(), 0700) != 0) {
            if (errno != EEXIST)
                return failed(folderJournalFailure(m_path, errno));
            note({Entry::Foreign, path, QString(), {}, {}});
            continue;
        }
        const FileId made = fileAt(path);
        const ETWriteFailure unsynced = m_synced ? ETSafeFile::syncFolders({path}) : ETWriteFailure();
        if (!made.known || unsynced.failed()) {
            const int error = errno;
            ::rmdir(folder.constData());
            return failed(unsynced.failed() ? unsynced : folderJournalFailure(m_path, error));
        }
        // Noted with the folder before anything is held in it: what the folder holds then is
        // the run's.
        if (!note({Entry::Hold, path, QString(), made, {}})) {
            const ETWriteFailure failure = folderJournalNoteFailure;
            ::rmdir(folder.constData());
            return failed(failure);
        }
        m_hold = path;
        return true;
    }
    return failed(folderJournalFailure(m_path, EEXIST));
}

bool ETFolderJournal::clearHold(const QString &path, bool proven)
{
    const QByteArray folder = QFile::encodeName(path);
    if (proven) {
        if (DIR *names = ::opendir(folder.constData())) {
            while (const dirent *name = ::readdir(names)) {
                const QByteArray held = folder + '/' + name->d_name;
                struct stat found {};
                if (::lstat(held.constData(), &found) != 0 || S_ISDIR(found.st_mode))
                    continue;
                ETSafeFile::killPointForTests(QFile::decodeName(held));
                ::unlink(held.constData());
            }
            ::closedir(names);
        }
    }
    ETSafeFile::killPointForTests(path);
    if (::rmdir(folder.constData()) == 0 || errno == ENOENT)
        return true;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    folderJournalTell(proven ? QStringLiteral("%1 could not be removed (%2); it is left as it is").arg(path, reason)
                             : QStringLiteral("%1 is not known as a folder the run made; it is left as it is").arg(path));
    return false;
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
        if (entry.kind == Entry::Aside && !foreign.contains(entry.spare) && proven(entry.spare, entry, m_hold)
            && ETSafeFile::removeName(entry.spare) == 0)
            gone.append(entry.spare);
    }
    if (!m_hold.isEmpty() && clearHold(m_hold, true))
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
    bool whole = replay(m_entries, false, m_hold, &unsynced);
    if (unsynced.failed()) {
        folderJournalTell(folderJournalUnsynced(unsynced));
        whole = false;
    }
    // The second names hold the files the next run must tell while the journal stays.
    if (whole && !m_hold.isEmpty())
        whole = clearHold(m_hold, true);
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

bool ETFolderJournal::proven(const QString &path, const Entry &entry, const QString &hold)
{
    const FileId there = fileAt(path);
    if (!there.is(entry.file))
        return false;
    switch (entry.proof.kind) {
    case Proof::Held:
        // While the second name is there, no file made since can have the inode.
        return !hold.isEmpty()
            && fileAt(hold + QLatin1Char('/') + QString::number(entry.proof.number)).sameInode(entry.file);
    case Proof::Open:
        return fileOf(int(entry.proof.number)).sameInode(entry.file);
    case Proof::Bytes: {
        qint64 size = 0;
        QByteArray digest;
        return contentOf(-1, path, entry.file, &size, &digest) && size == entry.proof.size && digest == entry.proof.digest;
    }
    case Proof::FineTime:
        return entry.file.modified % 1000000000 != 0;
    case Proof::None:
        break;
    }
    return false;
}

bool ETFolderJournal::replay(const QList<Entry> &entries, bool done, const QString &hold, ETWriteFailure *unsynced)
{
    const QSet<QString> foreign = foreignNames(entries);
    QStringList targets;
    // What the run made under each name, and the earlier files it kept aside of each.
    QHash<QString, QList<Entry>> made;
    QHash<QString, QList<FileId>> earlier;
    for (const Entry &entry : entries) {
        if (entry.kind == Entry::Target || entry.kind == Entry::Made)
            targets.append(entry.path);
        if (entry.kind == Entry::Made && entry.file.known)
            made[entry.path].append(entry);
        if (entry.kind == Entry::Aside)
            earlier[entry.path].append(entry.file);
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
        if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
            return;
        whole = false;
        folderJournalTell(QStringLiteral("%1 could not be removed (%2); it is left as it is")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    };
    // Targets whose earlier file was looked after: back, or as good as back (the file in place
    // holds its bytes), or kept aside still, while the run's file keeps the name till it comes.
    QSet<QString> settled;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind != Entry::Aside || foreign.contains(it->spare))
            continue;
        const FileId spare = fileAt(it->spare);
        if (!spare.known)
            continue;
        if (!proven(it->spare, *it, hold)) {
            folderJournalTell(QStringLiteral("%1 is not the earlier file of %2 that was kept aside; it is left as it is")
                                  .arg(it->spare, it->path));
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
            folderJournalTell(QStringLiteral("The earlier file %1 is kept as %2: %1 holds a file the run did not make")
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
            const QList<FileId> before = earlier.value(entry.path);
            // Gone, or the earlier file back in its place.
            if (!there.known
                || std::any_of(before.cbegin(), before.cend(), [&there](const FileId &one) { return one.is(there); }))
                continue;
            if (runsOwn(entry.path))
                remove(entry.path);
            else
                folderJournalTell(QStringLiteral("%1 is not known as a file the run made; it is left as it is").arg(entry.path));
        }
    }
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
    bool read = ::fstat(readable, &found) == 0 && S_ISREG(found.st_mode)
        && FileId{quint64(found.st_dev), quint64(found.st_ino), 0, true}.sameInode(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 at = 0;
    while (read) {
        const ssize_t n = ::pread(readable, block.data(), size_t(block.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            read = false;
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
        at += n;
    }
    ::close(readable);
    if (!read)
        return false;
    *size = at;
    *digest = hash.result();
    return true;
}

ETFolderJournal::FileId ETFolderJournal::fileAt(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0)
        return {};
    return {quint64(found.st_dev), quint64(found.st_ino), folderJournalModified(found), true};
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
    return {quint64(found.st_dev), quint64(found.st_ino), folderJournalModified(found), true};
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

// "held:<number>" or "bytes:<size>:<SHA-256 in hex>"; nothing for a file the run could not
// hold, whose name then stays.
QByteArray ETFolderJournal::encodedProof(const Proof &proof)
{
    if (proof.kind == Proof::Held)
        return "held:" + QByteArray::number(proof.number);
    if (proof.kind == Proof::Bytes)
        return "bytes:" + QByteArray::number(proof.size) + ':' + proof.digest.toHex();
    return {};
}

std::optional<ETFolderJournal::Proof> ETFolderJournal::decodedProof(const QByteArray &word)
{
    const QList<QByteArray> parts = word.split(':');
    bool ok = false;
    if (parts.size() == 2 && parts.at(0) == "held") {
        const qint64 number = parts.at(1).toLongLong(&ok);
        if (ok && number > 0)
            return Proof{Proof::Held, number, 0, {}};
    }
    if (parts.size() == 3 && parts.at(0) == "bytes" && parts.at(2).size() == kFolderJournalDigestLength) {
        const qint64 size = parts.at(1).toLongLong(&ok);
        const QByteArray digest = QByteArray::fromHex(parts.at(2));
        if (ok && size >= 0 && digest.size() * 2 == kFolderJournalDigestLength && digest.toHex() == parts.at(2).toLower())
            return Proof{Proof::Bytes, 0, size, digest};
    }
    return std::nullopt;
}
