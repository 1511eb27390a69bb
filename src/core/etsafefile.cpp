#include "core/etsafefile.h"

#include "core/etfiledigest.h"
#include "core/etfolderjournal.h"
#include "core/etuserreport.h"
#include "platform/digest/etsha256.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The end a format asks for may be followed by a line end or blanks, never by more.
constexpr qsizetype kSafeFileTailBytes = 64;

QMutex safeFileFaultMutex;

// A test's fault; none in the program as it ships, whose test program sets it from its
// environment before the program starts.
std::optional<ETSafeFile::Fault> safeFileFault;

bool safeFileNoSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The file system cannot do what was asked (write ranges out, sync a folder): nothing is
// lost by going without.
bool safeFileUnsupported(int error)
{
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP;
}

// Tests of a run killed half way (ETSafeFile::killPointForTests).
struct SafeFileKill
{
    int step = -1;
    QString prefix;
};

// Set before the program or the test's child starts its work, read only after.
SafeFileKill safeFileKill;
std::atomic<int> safeFileSteps{0};

void safeFileStep(const QByteArray &path)
{
    if (safeFileKill.step < 0 || !QFile::decodeName(path).startsWith(safeFileKill.prefix))
        return;
    if (safeFileSteps++ == safeFileKill.step)
        ::kill(::getpid(), SIGKILL);
}

// The error a test's fault gives the next link or rename to `to`; 0 when it goes.
int safeFileNameFault(const QByteArray &to, bool link)
{
    QMutexLocker lock(&safeFileFaultMutex);
    if (!safeFileFault || !QFile::decodeName(to).startsWith(safeFileFault->pathPrefix))
        return 0;
    if (link && safeFileFault->withoutHardLinks)
        return EPERM;
    int &left = safeFileFault->nameChangesBeforeFailure;
    if (left < 0)
        return 0;
    if (left == 0 && safeFileFault->failureLasts)
        return safeFileFault->error;
    // The one that fails spends the fault.
    return left-- == 0 ? safeFileFault->error : 0;
}

// Whether a test's fault makes every link to `to` a copy that shows another inode.
bool safeFileLinkCopies(const QByteArray &to)
{
    QMutexLocker lock(&safeFileFaultMutex);
    return safeFileFault && safeFileFault->linksShowOtherInodes
        && QFile::decodeName(to).startsWith(safeFileFault->pathPrefix);
}

// The test's link that shows another inode: a copy of the file with its bytes, mode and times,
// made as a link is, never over a name that is taken. 0, or the system's error.
int safeFileLinkAsCopy(const QByteArray &from, const QByteArray &to, int flags)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | (flags & AT_SYMLINK_FOLLOW ? 0 : O_NOFOLLOW));
    struct stat found {};
    if (in < 0 || ::fstat(in, &found) != 0) {
        const int error = errno;
        if (in >= 0)
            ::close(in);
        return error;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, found.st_mode & 07777);
    int error = out < 0 ? errno : 0;
    char block[64 * 1024];
    while (error == 0) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0 || ::write(out, block, size_t(n)) != n)
            error = errno != 0 ? errno : EIO;
    }
    const struct timespec times[] = {found.st_atim, found.st_mtim};
    if (error == 0 && (::fchmod(out, found.st_mode & 07777) != 0 || ::futimens(out, times) != 0))
        error = errno;
    ::close(in);
    if (out >= 0) {
        ::close(out);
        if (error != 0)
            ::unlink(to.constData());
    }
    return error;
}

int safeFileLinkAt(const QByteArray &from, const QByteArray &to, int flags)
{
    safeFileStep(to);
    int error = safeFileNameFault(to, true);
    if (error == 0 && !safeFileLinkCopies(to)) {
        const ETFileDigest::NameChange change(from, (flags & AT_SYMLINK_FOLLOW) != 0);
        return ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
    }
    if (error == 0)
        error = safeFileLinkAsCopy(from, to, flags);
    errno = error;
    return error == 0 ? 0 : -1;
}

int safeFileRename(const QByteArray &from, const QByteArray &to)
{
    safeFileStep(to);
    if (const int error = safeFileNameFault(to, false)) {
        errno = error;
        return -1;
    }
    // The file replaced loses a name too.
    const ETFileDigest::NameChange moved(from);
    const ETFileDigest::NameChange replaced(to);
    return ::rename(from.constData(), to.constData());
}

// The error a test's fault gives the next sync of the folder of `target`; 0 when it goes.
int safeFileSyncFault(const QString &target)
{
    QMutexLocker lock(&safeFileFaultMutex);
    if (!safeFileFault || !safeFileFault->folderSyncs || !target.startsWith(safeFileFault->pathPrefix))
        return 0;
    const int error = safeFileFault->error;
    // Once, as a sync that fails at one moment, unless the failure lasts.
    if (!safeFileFault->failureLasts)
        safeFileFault.reset();
    return error;
}

// Syncs the folder of the target, so that a name just given survives a power loss; the
// failure names the folder. A folder the user may write but not read (a drop box) cannot be
// opened for it, which is no fault, nor is a file system that cannot sync a folder.
ETWriteFailure safeFileSyncFolder(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    safeFileStep(QFile::encodeName(target));
    int error = safeFileSyncFault(target);
    if (error == 0) {
        const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0) {
            if (errno != EACCES)
                error = errno;
        } else {
            if (::fsync(handle) != 0)
                error = errno;
            ::close(handle);
        }
    }
    ETWriteFailure failure;
    if (error == 0 || safeFileUnsupported(error))
        return failure;
    failure.path = folder;
    failure.reason = QString::fromLocal8Bit(std::strerror(error));
    failure.diskFull = safeFileNoSpaceError(error);
    failure.error = error;
    return failure;
}

// A folder that could not be synced once the file at target had its name: the file is in
// place, which the log says.
void safeFileTellUnsynced(const ETWriteFailure &failure, const QString &target)
{
    qWarning().noquote() << ETUserReport::batchLine(
        QStringLiteral("Could not sync the folder %1 after writing %2: %3").arg(failure.path, target, failure.describe()));
}

// The file the path's links lead to, followed as QSaveFile follows them; the path itself when
// the links go round in circles.
QString safeFileTarget(const QString &path)
{
    QFileInfo target(path);
    int hops = 128;
    while (--hops && target.isSymLink())
        target.setFile(target.symLinkTarget());
    return hops > 0 ? target.absoluteFilePath() : path;
}

// A file without a name gets one through its entry in /proc; without /proc every temporary
// file is made with a name.
std::atomic<bool> safeFileNamedForTests{false};

bool safeFileUnnamedFiles()
{
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    return procFds && !safeFileNamedForTests;
}

// How often a name beside the target is tried before giving up on it.
constexpr int kSafeFileNameAttempts = 100;

// A dot and six letters or digits follow the stem of a name beside the target.
constexpr qsizetype kSafeFileSpareTail = 7;

// The longest name the file system of the folder takes, in bytes: what it says, never more
// than NAME_MAX (a FAT stick says more in bytes than it takes in characters).
qsizetype safeFileNameLimit(const QByteArray &folder)
{
    const long limit = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    return limit > kSafeFileSpareTail ? std::min<qsizetype>(limit, NAME_MAX) : NAME_MAX;
}

// The path that names beside the target begin with: the target itself, or, where a name that
// long leaves no room for the tail, its name cut to fit, before a character of several bytes
// rather than inside it.
QByteArray safeFileSpareStem(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    QByteArray name = target.mid(slash + 1);
    const qsizetype room = safeFileNameLimit(folder) - kSafeFileSpareTail;
    if (name.size() <= room)
        return target;
    qsizetype cut = room;
    for (int back = 0; back < 3 && cut > 0 && (uchar(name.at(cut)) & 0xc0) == 0x80; ++back)
        --cut;
    name.truncate(cut);
    return folder + name;
}

constexpr char kSafeFileSpareLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A name for a file beside the target, "<target>.XXXXXX" with six random letters and digits,
// the target's name cut where the whole would pass the file system's limit; whether it is
// free, only making the file tells.
QByteArray safeFileSpareName(const QByteArray &target)
{
    QByteArray name = safeFileSpareStem(target) + '.';
    for (int i = 0; i < 6; ++i)
        name += kSafeFileSpareLetters[QRandomGenerator::global()->bounded(int(sizeof kSafeFileSpareLetters - 1))];
    return name;
}

// Whether the name ends as a name beside a target does.
bool safeFileHasSpareTail(const QByteArray &name)
{
    if (name.size() <= kSafeFileSpareTail || name.at(name.size() - kSafeFileSpareTail) != '.')
        return false;
    for (qsizetype i = name.size() - kSafeFileSpareTail + 1; i < name.size(); ++i) {
        if (!std::strchr(kSafeFileSpareLetters, name.at(i)))
            return false;
    }
    return true;
}

// Whether two regular files hold the same bytes (an empty Offline2.clt and the empty one kept
// aside for it).
bool safeFileSameBytes(const QByteArray &a, const QByteArray &b)
{
    struct stat first {};
    struct stat second {};
    if (::lstat(a.constData(), &first) != 0 || ::lstat(b.constData(), &second) != 0 || !S_ISREG(first.st_mode)
        || !S_ISREG(second.st_mode) || first.st_size != second.st_size)
        return false;
    QFile one(QFile::decodeName(a));
    QFile other(QFile::decodeName(b));
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 block = 64 * 1024;
    while (!one.atEnd()) {
        const QByteArray bytes = one.read(block);
        if (bytes.isEmpty() || bytes != other.read(block))
            return false;
    }
    return other.atEnd();
}

bool safeFileExists(const QByteArray &path)
{
    struct stat found {};
    return ::lstat(path.constData(), &found) == 0;
}

// Whether both names show one file, by its device and inode.
bool safeFileOneFile(const QByteArray &a, const QByteArray &b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(a.constData(), &first) == 0 && ::lstat(b.constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Opens a new file of a free name beside the target; the handle, -1 with errno set when none
// could be made. A journal that noted the target hears of each name before it is made; where
// one could not, `journalFailed` is set.
int safeFileOpenNamed(const QString &target, mode_t mode, QString *name, bool *journalFailed)
{
    const QByteArray targetName = QFile::encodeName(target);
    for (int attempt = 0; attempt < kSafeFileNameAttempts; ++attempt) {
        const QByteArray candidate = safeFileSpareName(targetName);
        if (!ETFolderJournal::noteNaming(target, QFile::decodeName(candidate), -1)) {
            *journalFailed = true;
            name->clear();
            return -1;
        }
        // Readable too: a journal that cannot hold the file by a second name reads its bytes.
        const int handle = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle >= 0 || errno != EEXIST) {
            *name = QFile::decodeName(candidate);
            return handle;
        }
    }
    errno = EEXIST;
    return -1;
}

// The name through which a file without a name can be linked.
QByteArray safeFileSelf(int handle)
{
    return "/proc/self/fd/" + QByteArray::number(handle);
}

// Gives the open file without a name a free name beside the target; empty with errno set
// when none could be given. A journal that noted the target hears of the name and the file
// before the file takes it; where one could not, `journalFailed` is set.
QByteArray safeFileLinkBeside(int handle, const QByteArray &target, bool *journalFailed)
{
    const QByteArray self = safeFileSelf(handle);
    for (int attempt = 0; attempt < kSafeFileNameAttempts; ++attempt) {
        const QByteArray name = safeFileSpareName(target);
        if (!ETFolderJournal::noteNaming(QFile::decodeName(target), QFile::decodeName(name), handle)) {
            *journalFailed = true;
            return {};
        }
        if (safeFileLinkAt(self, name, AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// Gives the open file without a name the name of the target: directly when the target does
// not exist, else a free name beside it that then replaces the target. Sets errno on failure,
// and `journalFailed` where a journal could not hear of the name beside.
bool safeFileLinkUnnamed(int handle, const QString &target, bool *journalFailed)
{
    const QByteArray targetName = QFile::encodeName(target);
    if (safeFileLinkAt(safeFileSelf(handle), targetName, AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    const QByteArray name = safeFileLinkBeside(handle, targetName, journalFailed);
    if (name.isEmpty())
        return false;
    if (safeFileRename(name, targetName) == 0)
        return true;
    const int error = errno;
    ::unlink(name.constData());
    errno = error;
    return false;
}

// Keeps the earlier file of the target aside under a spare name beside it: as a second name,
// so that the target keeps its file until the new one replaces it; on a file system without
// hard links, or one that shows a second name as another file, the file itself moves to the
// spare name. A journal hears of the spare before it
// is made; where it could not, `journalFailed` is set. The spare name; empty with errno set
// when neither went.
QByteArray safeFileKeepAside(const QByteArray &target, ETFolderJournal *journal, bool *journalFailed)
{
    for (int attempt = 0; attempt < kSafeFileNameAttempts; ++attempt) {
        const QByteArray spare = safeFileSpareName(target);
        if (safeFileExists(spare))
            continue;
        const QString spareName = QFile::decodeName(spare);
        if (journal && !journal->noteAside(QFile::decodeName(target), spareName)) {
            *journalFailed = true;
            return {};
        }
        if (safeFileLinkAt(target, spare, 0) == 0) {
            if (safeFileOneFile(target, spare))
                return spare;
            // A file system that numbers each name of a file on its own (a FUSE share that gives
            // its own node numbers) shows the spare as another file, which nothing proves the
            // earlier one: the file itself moves there and keeps its number, as where a second
            // name is refused.
            ::unlink(spare.constData());
            return safeFileRename(target, spare) == 0 ? spare : QByteArray();
        }
        const int error = errno;
        // Someone else took the name meanwhile: it is not the run's to put back.
        if (journal && error == EEXIST)
            journal->noteForeign(spareName);
        if (error == EEXIST)
            continue;
        // FAT says EPERM, some network shares EOPNOTSUPP; a file may have all the names it can.
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) {
            errno = error;
            return {};
        }
        if (safeFileExists(spare)) {
            if (journal)
                journal->noteForeign(spareName);
            continue;
        }
        return safeFileRename(target, spare) == 0 ? spare : QByteArray();
    }
    errno = EEXIST;
    return {};
}

} // namespace

QString ETWriteFailure::describe() const
{
    if (quotaExceeded())
        return QStringLiteral("the disk quota is used up");
    if (diskFull)
        return QStringLiteral("the disk is full");
    return reason.isEmpty() ? QStringLiteral("write error") : reason;
}

ETSafeFile::ETSafeFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
}

ETSafeFile::~ETSafeFile()
{
    if (isOpen())
        discard();
}

bool ETSafeFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ~(WriteOnly | Truncate))) {
        fail(QStringLiteral("not opened for writing"), false);
        return false;
    }
    m_failure = ETWriteFailure();
    m_verified = false;
    m_written = 0;
    m_settled = 0;
    m_underWay = 0;
    m_tail.clear();
    {
        QMutexLocker lock(&safeFileFaultMutex);
        m_faultAt = -1;
        if (safeFileFault && !safeFileFault->journalNotes && !safeFileFault->folderSyncs && !safeFileFault->withoutModes
            && m_path.startsWith(safeFileFault->pathPrefix)) {
            m_faultAt = safeFileFault->bytesBeforeFailure;
            m_faultError = safeFileFault->error;
        }
    }
    m_target = safeFileTarget(m_path);
    m_digest.reset();
    m_sha256.clear();
    if (m_noteBytes || ETFolderJournal::covers(m_target))
        m_digest = std::make_unique<ETSha256>();
    m_temporary.clear();
    m_temporaryNoted = false;
    const QByteArray target = QFile::encodeName(m_target);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        failFromError(EISDIR);
        return false;
    }
    if (exists && ::access(target.constData(), W_OK) != 0) {
        failFromError(errno);
        return false;
    }
    // Until it has the old file's permissions, the new one is the owner's alone.
    const mode_t permissions = exists ? 0600 : m_newFileMode.value_or(0666);
    int handle = -1;
    if (safeFileUnnamedFiles())
        handle = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                        O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    bool journalFailed = false;
    if (handle < 0)
        handle = safeFileOpenNamed(m_target, permissions, &m_temporary, &journalFailed);
    if (handle < 0) {
        m_temporary.clear();
        if (journalFailed)
            failFromJournal();
        else
            failFromError(errno);
        return false;
    }
    // The old file's read, write and execute bits; never a set-user or set-group bit. A file
    // system that keeps no modes keeps the file as it makes it.
    if (exists)
        changeMode(handle, m_target, existing.st_mode & 0777);
    else if (m_newFileMode)
        changeMode(handle, m_target, *m_newFileMode);
    if (!m_file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        fail(m_file.errorString(), false);
        discard();
        return false;
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 ETSafeFile::readData(char *, qint64)
{
    return -1;
}

qint64 ETSafeFile::writeData(const char *data, qint64 length)
{
    if (m_verified)
        fail(QStringLiteral("written after the check"), false);
    if (m_failure.failed())
        return -1;
    qint64 wanted = length;
    if (m_faultAt >= 0)
        wanted = std::clamp<qint64>(m_faultAt - m_written, 0, length);
    qint64 done = 0;
    int error = 0;
    // A write that stops short says nothing of why; the next one names the error. Qt's file
    // stops at the system's write that failed and leaves its errno.
    while (done < wanted) {
        errno = 0;
        const qint64 n = m_file.write(data + done, wanted - done);
        if (n <= 0) {
            error = errno;
            break;
        }
        done += n;
    }
    m_written += done;
    if (m_digest)
        m_digest->addData(QByteArrayView(data, done));
    const qint64 kept = std::min<qint64>(done, kSafeFileTailBytes);
    m_tail.append(data + done - kept, kept);
    if (m_tail.size() > kSafeFileTailBytes)
        m_tail.remove(0, m_tail.size() - kSafeFileTailBytes);
    if (done == length) {
        if (m_writeBehindStride > 0 && m_written - m_underWay >= m_writeBehindStride)
            writeBehind();
        return m_failure.failed() ? -1 : length;
    }
    if (done == wanted) {
        failFromError(m_faultError);
        return -1;
    }
    failFromFile(m_file.errorString(), error);
    return -1;
}

void ETSafeFile::fail(const QString &reason, bool diskFull)
{
    if (m_failure.failed())
        return;
    m_failure.path = m_path;
    m_failure.reason = reason;
    m_failure.diskFull = diskFull;
}

void ETSafeFile::failFromFile(const QString &reason, int error)
{
    if (error != 0) {
        failFromError(error);
        return;
    }
    // Qt names a full disk a resource error; where no error of the system is known, the room
    // left on the file system tells.
    bool full = m_file.error() == QFileDevice::ResourceError;
    if (!full) {
        struct stat written {};
        const int handle = m_file.handle();
        const qint64 onDisk = handle >= 0 && ::fstat(handle, &written) == 0 ? qint64(written.st_size) : 0;
        full = noRoomFor(QFileInfo(m_path).absolutePath(), m_written - onDisk);
    }
    fail(reason.isEmpty() ? QStringLiteral("write error") : reason, full);
}

void ETSafeFile::failFromError(int error)
{
    if (m_failure.failed())
        return;
    fail(QString::fromLocal8Bit(std::strerror(error)), safeFileNoSpaceError(error));
    m_failure.error = error;
}

void ETSafeFile::failFromJournal()
{
    const ETWriteFailure failure = ETFolderJournal::noteFailure();
    if (!failure.failed())
        failFromError(errno != 0 ? errno : EIO);
    else if (!m_failure.failed())
        m_failure = failure;
}

bool ETSafeFile::noteTemporary()
{
    if (m_temporary.isEmpty() || m_temporaryNoted)
        return true;
    m_temporaryNoted = ETFolderJournal::noteNaming(m_target, m_temporary, m_file.handle());
    if (!m_temporaryNoted)
        failFromJournal();
    return m_temporaryNoted;
}

void ETSafeFile::writeBehind()
{
    // Qt's buffer first: the ranges hold all that was written.
    errno = 0;
    if (!m_file.flush()) {
        failFromFile(m_file.errorString(), errno);
        return;
    }
    const int handle = m_file.handle();
    const qint64 end = m_written;
    // A write-back error reported here is not reported again by the final fsync: every
    // error fails the file.
    const auto syncRange = [this, handle](qint64 from, qint64 to, unsigned flags) {
        if (::sync_file_range(handle, from, to - from, flags) == 0)
            return true;
        const int error = errno;
        if (safeFileUnsupported(error))
            m_writeBehindStride = 0;
        else
            failFromError(error);
        return false;
    };
    if (!syncRange(m_underWay, end, SYNC_FILE_RANGE_WRITE))
        return;
    if (m_underWay > m_settled) {
        if (!syncRange(m_settled, m_underWay,
                       SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER))
            return;
        // Advice only: pages the system keeps cost memory, not data.
        ::posix_fadvise(handle, m_settled, m_underWay - m_settled, POSIX_FADV_DONTNEED);
        m_settled = m_underWay;
    }
    m_underWay = end;
}

void ETSafeFile::checkBeforeCommit()
{
    if (m_failure.failed() || m_verified)
        return;
    m_verified = true;
    errno = 0;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        failFromFile(m_file.errorString(), errno);
        return;
    }
    const int handle = m_file.handle();
    if (handle < 0 || ::fsync(handle) != 0) {
        failFromError(errno);
        return;
    }
    struct stat written {};
    if (::fstat(handle, &written) != 0 || qint64(written.st_size) != m_written) {
        failFromFile(QStringLiteral("%1 of %2 bytes written").arg(qint64(written.st_size)).arg(m_written), 0);
        return;
    }
    if (m_requireContent && m_written == 0) {
        fail(QStringLiteral("nothing was written"), false);
        return;
    }
    if (!m_requiredEnd.isEmpty() && !m_tail.trimmed().endsWith(m_requiredEnd)) {
        fail(QStringLiteral("the file is incomplete"), false);
        return;
    }
    // Whole now, and never written again: a journal that notes the file takes its bytes from
    // here, and one that knew the temporary file's name only learns its file at once.
    if (m_digest) {
        m_sha256 = m_digest->result();
        ETFileDigest::noteWritten(handle, m_sha256);
    }
    noteTemporary();
}

bool ETSafeFile::putInPlace()
{
    const int handle = m_file.handle();
    if (!ETFolderJournal::noteNaming(m_target, m_target, handle)) {
        failFromJournal();
        return false;
    }
    if (!noteTemporary())
        return false;
    bool journalFailed = false;
    const bool placed = m_temporary.isEmpty()
        ? safeFileLinkUnnamed(handle, m_target, &journalFailed)
        : safeFileRename(QFile::encodeName(m_temporary), QFile::encodeName(m_target)) == 0;
    if (!placed) {
        if (journalFailed)
            failFromJournal();
        else
            failFromError(errno);
        return false;
    }
    m_temporary.clear();
    ETFileDigest::noteInPlace(handle);
    m_file.close();
    // The file is in place: a folder that cannot be synced fails the run of a journal that
    // noted the file, which then takes it back with the rest; else the log says it.
    const ETWriteFailure unsynced = safeFileSyncFolder(m_target);
    if (unsynced.failed() && !ETFolderJournal::noteUnsynced(m_target, unsynced))
        safeFileTellUnsynced(unsynced, m_target);
    return true;
}

void ETSafeFile::discard()
{
    QIODevice::close();
    m_file.close();
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

void ETSafeFile::cancel(const QString &reason)
{
    fail(reason, false);
    if (isOpen())
        discard();
}

bool ETSafeFile::verify()
{
    if (!isOpen()) {
        fail(QStringLiteral("not open"), false);
        return false;
    }
    checkBeforeCommit();
    return !m_failure.failed();
}

bool ETSafeFile::commit()
{
    if (!isOpen()) {
        fail(QStringLiteral("not open"), false);
        return false;
    }
    checkBeforeCommit();
    if (m_failure.failed()) {
        discard();
        return false;
    }
    QIODevice::close();
    if (!putInPlace()) {
        discard();
        return false;
    }
    return true;
}

bool ETSafeFile::nameBeside()
{
    // A named temporary file has its name already; one without a name is linked straight to
    // a target that does not exist.
    if (!m_temporary.isEmpty() || !safeFileExists(QFile::encodeName(m_target)))
        return true;
    bool journalFailed = false;
    const QByteArray name = safeFileLinkBeside(m_file.handle(), QFile::encodeName(m_target), &journalFailed);
    if (name.isEmpty()) {
        if (journalFailed)
            failFromJournal();
        else
            failFromError(errno);
        return false;
    }
    m_temporary = QFile::decodeName(name);
    // Noted with its file before it had the name.
    m_temporaryNoted = true;
    return true;
}

bool ETSafeFile::takePlace()
{
    const QByteArray target = QFile::encodeName(m_target);
    const bool placed = m_temporary.isEmpty()
        ? safeFileLinkAt(safeFileSelf(m_file.handle()), target, AT_SYMLINK_FOLLOW) == 0
        : safeFileRename(QFile::encodeName(m_temporary), target) == 0;
    if (!placed) {
        failFromError(errno);
        return false;
    }
    m_temporary.clear();
    ETFileDigest::noteInPlace(m_file.handle());
    QIODevice::close();
    m_file.close();
    return true;
}

bool ETSafeFile::commitTogether(const QList<ETSafeFile *> &files, ETFolderJournal *journal)
{
    // One file goes in place in one step of its own.
    if (files.size() == 1 && !journal)
        return files.front()->commit();
    ETFolderJournal own;
    ETFolderJournal &together = journal ? *journal : own;
    // Only the file that failed tells why; the others go without a word. A note the journal
    // could not take is told as the journal's failure.
    constexpr int journalFailed = -1;
    const auto refuse = [&files, &together](ETSafeFile *failed, int error) {
        if (failed && error == journalFailed)
            failed->failFromJournal();
        else if (failed && error != 0)
            failed->failFromError(error);
        for (ETSafeFile *file : files) {
            if (file->isOpen())
                file->discard();
        }
        together.takeBack();
        return false;
    };
    // Every file is whole on the disk before the first name changes, so that the folder holds
    // new files beside earlier ones only for as long as the renames take.
    for (ETSafeFile *file : files) {
        if (file->isOpen())
            file->checkBeforeCommit();
        else
            file->fail(QStringLiteral("not open"), false);
        if (file->m_failure.failed())
            return refuse(nullptr, 0);
    }
    for (ETSafeFile *file : files) {
        if (safeFileExists(QFile::encodeName(file->m_target))) {
            if (!together.noteTarget(file->m_target))
                return refuse(file, journalFailed);
            int error = 0;
            bool noteFailed = false;
            keepAside(file->m_target, &error, &together, &noteFailed);
            if (error != 0)
                return refuse(file, noteFailed ? journalFailed : error);
        }
        // The new file is there before it has a name: the journal knows which file the run
        // gives the target's name, and which it gives a name beside it.
        if (!together.noteMade(file->m_target, file->m_file.handle()))
            return refuse(file, journalFailed);
        if (!file->noteTemporary())
            return refuse(file, 0);
    }
    for (ETSafeFile *file : files) {
        if (!file->nameBeside())
            return refuse(file, 0);
    }
    for (ETSafeFile *file : files) {
        if (!file->takePlace())
            return refuse(file, 0);
    }
    QStringList targets;
    for (const ETSafeFile *file : files)
        targets.append(file->m_target);
    // The new files count as in place only once their names survive a power loss, as do
    // those of the files the run made before them; while the spares are there, a folder
    // that could not be synced takes everything back.
    ETWriteFailure unsynced = syncFolders(targets);
    if (!unsynced.failed())
        unsynced = together.unsynced();
    if (unsynced.failed()) {
        files.front()->m_failure = unsynced;
        return refuse(nullptr, 0);
    }
    // The spares go once the journal says that every file is in place.
    if (!together.finish())
        return refuse(files.front(), journalFailed);
    return true;
}

QString ETSafeFile::keepAside(const QString &path, int *error, ETFolderJournal *journal, bool *journalFailed)
{
    *error = 0;
    const QByteArray target = QFile::encodeName(path);
    if (!safeFileExists(target))
        return {};
    bool noteFailed = false;
    const QByteArray spare = safeFileKeepAside(target, journal, &noteFailed);
    if (journalFailed)
        *journalFailed = noteFailed;
    if (spare.isEmpty())
        *error = errno;
    return QFile::decodeName(spare);
}

bool ETSafeFile::putBack(const QString &spare, const QString &path)
{
    const QByteArray spareName = QFile::encodeName(spare);
    const QByteArray target = QFile::encodeName(path);
    // A spare that is a second name of the file in place holds nothing the folder lacks.
    if (safeFileOneFile(spareName, target)) {
        ::unlink(spareName.constData());
        return true;
    }
    if (safeFileRename(spareName, target) != 0) {
        const int error = errno;
        // The file in place holds the same bytes: the folder lacks nothing.
        if (safeFileSameBytes(spareName, target)) {
            ::unlink(spareName.constData());
            return true;
        }
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        qWarning().noquote() << ETUserReport::batchLine(
            QStringLiteral("The earlier file %1 could not be put back (%2); it is kept as %3").arg(path, reason, spare));
        return false;
    }
    if (const ETWriteFailure unsynced = safeFileSyncFolder(path); unsynced.failed())
        safeFileTellUnsynced(unsynced, path);
    return true;
}

bool ETSafeFile::isNameBeside(const QString &name, const QString &target)
{
    const QByteArray bytes = QFile::encodeName(QFileInfo(name).absoluteFilePath());
    return safeFileHasSpareTail(bytes)
        && bytes.chopped(kSafeFileSpareTail) == safeFileSpareStem(QFile::encodeName(QFileInfo(target).absoluteFilePath()));
}

int ETSafeFile::makeEmptyFile(const QString &path, const std::function<bool(int handle)> &note)
{
    const QByteArray name = QFile::encodeName(path);
    if (safeFileUnnamedFiles()) {
        const int handle = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                  O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (handle >= 0) {
            if (!note(handle)) {
                const int error = errno;
                ::close(handle);
                return error;
            }
            // Never over a file of the name: a name taken meanwhile is somebody's.
            const int error = safeFileLinkAt(safeFileSelf(handle), name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            ::close(handle);
            // A file system without second names makes the file by its name.
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                return error;
        }
    }
    if (!note(-1))
        return errno;
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0)
        return errno;
    int error = 0;
    if (!note(handle)) {
        error = errno;
        // Not known to the journal: the file goes at once.
        ::unlink(name.constData());
    }
    ::close(handle);
    return error;
}

qsizetype ETSafeFile::nameLimit(const QString &folder)
{
    return safeFileNameLimit(QFile::encodeName(QFileInfo(folder).absoluteFilePath()));
}

void ETSafeFile::killPointForTests(const QString &path)
{
    safeFileStep(QFile::encodeName(path));
}

void ETSafeFile::setKillAtForTests(int step, const QString &prefix)
{
    safeFileKill = SafeFileKill{step, prefix};
    safeFileSteps = 0;
}

int ETSafeFile::journalFaultForTests(const QString &name)
{
    QMutexLocker lock(&safeFileFaultMutex);
    return safeFileFault && safeFileFault->journalNotes && name.startsWith(safeFileFault->pathPrefix) ? safeFileFault->error
                                                                                                         : 0;
}

namespace {

int safeFileAddName(const QByteArray &from, const QString &name, int flags)
{
    const QByteArray to = QFile::encodeName(name);
    safeFileStep(to);
    {
        QMutexLocker lock(&safeFileFaultMutex);
        if (safeFileFault && safeFileFault->withoutHardLinks && name.startsWith(safeFileFault->pathPrefix))
            return EPERM;
    }
    if (safeFileLinkCopies(to))
        return safeFileLinkAsCopy(from, to, flags);
    const ETFileDigest::NameChange change(from, (flags & AT_SYMLINK_FOLLOW) != 0);
    return ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0 ? 0 : errno;
}

} // namespace

int ETSafeFile::addName(const QString &path, const QString &name)
{
    return safeFileAddName(QFile::encodeName(path), name, 0);
}

int ETSafeFile::addNameOf(int handle, const QString &name)
{
    return safeFileAddName(safeFileSelf(handle), name, AT_SYMLINK_FOLLOW);
}

int ETSafeFile::changeMode(int handle, const QString &path, mode_t mode)
{
    {
        QMutexLocker lock(&safeFileFaultMutex);
        if (safeFileFault && safeFileFault->withoutModes && path.startsWith(safeFileFault->pathPrefix))
            return safeFileFault->error;
    }
    return ::fchmod(handle, mode) == 0 ? 0 : errno;
}

bool ETSafeFile::keepsNoModes(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

int ETSafeFile::removeName(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    safeFileStep(name);
    const ETFileDigest::NameChange change(name);
    return ::unlink(name.constData()) == 0 ? 0 : errno;
}

ETWriteFailure ETSafeFile::syncFolders(const QStringList &paths)
{
    QSet<QString> folders;
    ETWriteFailure first;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (folders.contains(folder))
            continue;
        folders.insert(folder);
        const ETWriteFailure failure = safeFileSyncFolder(path);
        if (failure.failed() && !first.failed())
            first = failure;
    }
    return first;
}

bool ETSafeFile::writeFile(const QString &path, const QByteArray &bytes, ETWriteFailure *failure,
                           std::optional<mode_t> newFileMode, bool noteBytes)
{
    ETSafeFile file(path);
    file.m_newFileMode = newFileMode;
    file.m_noteBytes = noteBytes;
    const bool written = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        file.cancel(QStringLiteral("write error"));
        if (failure)
            *failure = file.failure();
    }
    return written;
}

ETWriteFailure ETSafeFile::failureOf(const QString &target, const QFileDevice &file, int error)
{
    ETWriteFailure failure;
    failure.path = QFileInfo(target).absoluteFilePath();
    if (error != 0) {
        // The system's own word: a file system may refuse a write while it still shows room.
        failure.reason = QString::fromLocal8Bit(std::strerror(error));
        failure.diskFull = safeFileNoSpaceError(error);
        failure.error = error;
        return failure;
    }
    failure.reason = file.errorString().isEmpty() ? QStringLiteral("write error") : file.errorString();
    failure.diskFull = file.error() == QFileDevice::ResourceError
        || noRoomFor(QFileInfo(failure.path).absolutePath(), 1);
    return failure;
}

int ETSafeFile::writeCopy(int handle, const QString &target, qint64 offset, const char *data, qint64 length)
{
    qint64 allowed = length;
    int faultError = 0;
    {
        QMutexLocker lock(&safeFileFaultMutex);
        if (safeFileFault && safeFileFault->copiesToo && safeFileFault->bytesBeforeFailure >= 0
            && target.startsWith(safeFileFault->pathPrefix)) {
            allowed = std::clamp<qint64>(safeFileFault->bytesBeforeFailure - offset, 0, length);
            faultError = safeFileFault->error;
        }
    }
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(handle, data + done, size_t(allowed - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += n;
    }
    return done == length ? 0 : faultError;
}

bool ETSafeFile::noRoomFor(const QString &folder, qint64 pending)
{
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return false;
    return qint64(room.f_bavail) * qint64(room.f_frsize) < std::max<qint64>(pending, 1);
}

void ETSafeFile::setNamedTemporaryFilesForTests(bool named)
{
    safeFileNamedForTests = named;
}

void ETSafeFile::setFaultForTests(const std::optional<Fault> &fault)
{
    QMutexLocker lock(&safeFileFaultMutex);
    safeFileFault = fault;
}
