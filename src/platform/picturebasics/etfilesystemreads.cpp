#include "platform/picturebasics/etfilesystemreads.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A small file of the kernel's, read whole; empty when it cannot be read. The kernel answers
// it from its own memory: no share is asked.
QByteArray fileSystemReadsKernelFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mount table, kept open: the kernel marks it (POLLPRI) once a mount comes or goes, and
// until then what it said of a device holds. A reader asks at every picture it opens.
struct FileSystemReadsMounts
{
    std::mutex mutex;
    int table = -1;
    QHash<dev_t, bool> fuse;
};

FileSystemReadsMounts &fileSystemReadsMounts()
{
    static auto *mounts = new FileSystemReadsMounts;
    return *mounts;
}

// Under the lock: the whole table as it is now.
QByteArray fileSystemReadsTable(int table)
{
    QByteArray text;
    char block[4096];
    if (::lseek(table, 0, SEEK_SET) != 0)
        return text;
    for (;;) {
        const ssize_t n = ::read(table, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(block, n);
    }
}

// Whether the file system on the device is a FUSE share, by the mount table, read again only
// once a mount came or went.
bool fileSystemReadsIsFuse(dev_t device)
{
    FileSystemReadsMounts &mounts = fileSystemReadsMounts();
    const std::lock_guard lock(mounts.mutex);
    if (mounts.table < 0)
        mounts.table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts.table < 0)
        return ETFileSystemReads::isFuse(fileSystemReadsKernelFile(QStringLiteral("/proc/self/mountinfo")), device);
    pollfd changed = {mounts.table, POLLPRI, 0};
    if (::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR)))
        mounts.fuse.clear();
    const auto known = mounts.fuse.constFind(device);
    if (known != mounts.fuse.cend())
        return *known;
    const bool fuse = ETFileSystemReads::isFuse(fileSystemReadsTable(mounts.table), device);
    mounts.fuse.insert(device, fuse);
    return fuse;
}

} // namespace

int ETFileSystemReads::mostOfFuse(int maxBackground)
{
    // The kernel's congestion threshold is three quarters of the limit, rounded down; from
    // there on its readers read synchronously.
    return std::max(1, 3 * std::max(0, maxBackground) / 4 - 1);
}

int ETFileSystemReads::parseMaxBackground(const QByteArray &text)
{
    const QByteArray number = text.trimmed();
    bool ok = false;
    const int value = number.toInt(&ok);
    // The kernel keeps it in an unsigned 16-bit field.
    return ok && !number.startsWith('+') && value >= 0 && value <= 65535 ? value : -1;
}

QString ETFileSystemReads::fuseConnectionName(dev_t device)
{
    return QString::number((quint64(major(device)) << 20) | quint64(minor(device)));
}

bool ETFileSystemReads::isFuse(const QByteArray &mountTable, dev_t device)
{
    const QByteArray number = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray &line : mountTable.split('\n')) {
        // "36 35 0:52 / /mnt/share rw,nosuid - fuse.sshfs host: rw": the device third, the
        // type after the dash.
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 3 || fields.at(2) != number || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QByteArray &type = fields.at(dash + 1);
        return type == "fuse" || type == "fuseblk" || type.startsWith("fuse.");
    }
    return false;
}

int ETFileSystemReads::most(dev_t device)
{
    if (!fileSystemReadsIsFuse(device))
        return kMostOfOthers;
    const QString connection = QStringLiteral("/sys/fs/fuse/connections/") + fuseConnectionName(device);
    const int limit =
        parseMaxBackground(fileSystemReadsKernelFile(connection + QStringLiteral("/max_background")));
    // Its control files are not to be seen (another user's share, no control file system).
    if (limit < 0)
        return mostOfFuse(kFuseDefaultMaxBackground);
    // A share may set its threshold below three quarters of its limit.
    const int threshold =
        parseMaxBackground(fileSystemReadsKernelFile(connection + QStringLiteral("/congestion_threshold")));
    return threshold > 0 ? std::min(mostOfFuse(limit), std::max(1, threshold - 1)) : mostOfFuse(limit);
}
