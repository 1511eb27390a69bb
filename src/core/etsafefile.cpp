#include "core/etsafefile.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The end a format asks for may be followed by a line end or blanks, never by more.
constexpr qsizetype kSafeFileTailBytes = 64;

QMutex safeFileFaultMutex;

std::optional<ETSafeFile::Fault> safeFileFaultFromEnvironment()
{
    const QString prefix = qEnvironmentVariable("LUMO_TEST_WRITE_FAULT");
    if (prefix.isEmpty())
        return std::nullopt;
    return ETSafeFile::Fault{prefix};
}

std::optional<ETSafeFile::Fault> safeFileFault = safeFileFaultFromEnvironment();

bool safeFileNoSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The file system cannot write ranges out: the sync at the end does it all.
bool safeFileNoRangeSync(int error)
{
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

QString ETWriteFailure::describe() const
{
    if (diskFull)
        return QStringLiteral("the disk is full");
    return reason.isEmpty() ? QStringLiteral("write error") : reason;
}

ETSafeFile::ETSafeFile(const QString &path)
    : m_file(path)
    , m_path(QFileInfo(path).absoluteFilePath())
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
        if (safeFileFault && m_path.startsWith(safeFileFault->pathPrefix)) {
            m_faultAt = safeFileFault->bytesBeforeFailure;
            m_faultError = safeFileFault->error;
        }
    }
    if (!m_file.open(QIODevice::WriteOnly)) {
        failFromFile(m_file.errorString());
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
    // A write that stops short says nothing of why; the next one names the error.
    while (done < wanted) {
        const qint64 n = m_file.write(data + done, wanted - done);
        if (n <= 0)
            break;
        done += n;
    }
    m_written += done;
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
        fail(QString::fromLocal8Bit(std::strerror(m_faultError)), safeFileNoSpaceError(m_faultError));
        return -1;
    }
    failFromFile(m_file.errorString());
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

void ETSafeFile::failFromFile(const QString &reason)
{
    // Qt names a full disk a resource error; a short write or a failed flush often names
    // nothing, and then the room left on the file system tells.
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
    fail(QString::fromLocal8Bit(std::strerror(error)), safeFileNoSpaceError(error));
}

void ETSafeFile::writeBehind()
{
    // Qt's buffer first: the ranges hold all that was written.
    if (!m_file.flush()) {
        failFromFile(m_file.errorString());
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
        if (safeFileNoRangeSync(error))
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
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        failFromFile(m_file.errorString());
        return;
    }
    const int handle = m_file.handle();
    if (handle < 0 || ::fsync(handle) != 0) {
        failFromError(errno);
        return;
    }
    struct stat written {};
    if (::fstat(handle, &written) != 0 || qint64(written.st_size) != m_written) {
        failFromFile(QStringLiteral("%1 of %2 bytes written").arg(qint64(written.st_size)).arg(m_written));
        return;
    }
    if (m_requireContent && m_written == 0) {
        fail(QStringLiteral("nothing was written"), false);
        return;
    }
    if (!m_requiredEnd.isEmpty() && !m_tail.trimmed().endsWith(m_requiredEnd))
        fail(QStringLiteral("the file is incomplete"), false);
}

void ETSafeFile::discard()
{
    QIODevice::close();
    // Cancelled, the commit only removes the temporary file.
    m_file.cancelWriting();
    m_file.commit();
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
    if (!m_file.commit()) {
        fail(m_file.errorString(), false);
        return false;
    }
    return true;
}

bool ETSafeFile::writeFile(const QString &path, const QByteArray &bytes, ETWriteFailure *failure)
{
    ETSafeFile file(path);
    const bool written = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        file.cancel(QStringLiteral("write error"));
        if (failure)
            *failure = file.failure();
    }
    return written;
}

ETWriteFailure ETSafeFile::failureOf(const QString &target, const QFileDevice &file)
{
    ETWriteFailure failure;
    failure.path = QFileInfo(target).absoluteFilePath();
    failure.reason = file.errorString().isEmpty() ? QStringLiteral("write error") : file.errorString();
    failure.diskFull = file.error() == QFileDevice::ResourceError
        || noRoomFor(QFileInfo(failure.path).absolutePath(), 1);
    return failure;
}

bool ETSafeFile::noRoomFor(const QString &folder, qint64 pending)
{
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return false;
    return qint64(room.f_bavail) * qint64(room.f_frsize) < std::max<qint64>(pending, 1);
}

void ETSafeFile::setFaultForTests(const std::optional<Fault> &fault)
{
    QMutexLocker lock(&safeFileFaultMutex);
    safeFileFault = fault;
}
