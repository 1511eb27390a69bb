#include "platform/picturebasics/etfilesystemreads.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString &fileSystemReadsMountTable()
{
    static const QString table = QStringLiteral("/proc/self/mountinfo");
    return table;
}

const QString &fileSystemReadsConnections()
{
    static const QString connections = QStringLiteral("/sys/fs/fuse/connections");
    return connections;
}

// A small file of the kernel's, read whole; empty when it cannot be read. The kernel answers
// it from its own memory: no share is asked.
QByteArray fileSystemReadsKernelFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the mount table said of a device.
struct FileSystemReadsMount
{
    bool fuse = false;
    QString point;
};

// The mount table, kept open: the kernel marks it (POLLPRI) once a mount comes or goes, and
// until then what it said of a device holds. A reader asks at every picture it opens.
struct FileSystemReadsMounts
{
    std::mutex mutex;
    int table = -1;
    QHash<dev_t, FileSystemReadsMount> known;
    // The tests' stand-ins for the kernel's files; empty for the kernel's.
    QString tablePath;
    QString connections;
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

// The fields of the table's line of the device: "36 35 0:52 / /mnt/share rw,nosuid -
// fuse.sshfs host: rw", the device third, the mount point fifth, the type after the dash.
// Empty where no whole line names it.
QList<QByteArray> fileSystemReadsLineOf(const QByteArray &mountTable, dev_t device)
{
    const QByteArray number = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray &line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || fields.at(2) != number || dash < 5 || dash + 1 >= fields.size())
            continue;
        return fields;
    }
    return {};
}

// A mount point as the table writes it: a space, tab, line end or backslash as three octal
// digits after a backslash.
QString fileSystemReadsUnescaped(const QByteArray &field)
{
    QByteArray plain;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&field](qsizetype at) { return at < field.size() && field.at(at) >= '0' && field.at(at) <= '7'; };
        if (field.at(i) == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            plain.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3) | (field.at(i + 3) - '0')));
            i += 3;
            continue;
        }
        plain.append(field.at(i));
    }
    return QFile::decodeName(plain);
}

// What the mount table says of the device, read again only once a mount came or went; and the
// folder of the control files of FUSE connections.
FileSystemReadsMount fileSystemReadsMountOf(dev_t device, QString *connections)
{
    FileSystemReadsMounts &mounts = fileSystemReadsMounts();
    const std::lock_guard lock(mounts.mutex);
    *connections = mounts.connections.isEmpty() ? fileSystemReadsConnections() : mounts.connections;
    const QString &path = mounts.tablePath.isEmpty() ? fileSystemReadsMountTable() : mounts.tablePath;
    if (mounts.table < 0)
        mounts.table = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const auto read = [&mounts, &path, device] {
        const QByteArray table =
            mounts.table < 0 ? fileSystemReadsKernelFile(path) : fileSystemReadsTable(mounts.table);
        return FileSystemReadsMount{ETFileSystemReads::isFuse(table, device), ETFileSystemReads::mountPoint(table, device)};
    };
    if (mounts.table < 0)
        return read();
    pollfd changed = {mounts.table, POLLPRI, 0};
    if (::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR)))
        mounts.known.clear();
    const auto known = mounts.known.constFind(device);
    if (known != mounts.known.cend())
        return *known;
    const FileSystemReadsMount mount = read();
    mounts.known.insert(device, mount);
    return mount;
}

// A non-negative number as the kernel writes it, at most `most`; -1 for anything else.
int fileSystemReadsNumber(const QByteArray &text, int most)
{
    const QByteArray number = text.trimmed();
    bool ok = false;
    const int value = number.toInt(&ok);
    return ok && !number.startsWith('+') && value >= 0 && value <= most ? value : -1;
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
    // The kernel keeps it in an unsigned 16-bit field.
    return fileSystemReadsNumber(text, 65535);
}

int ETFileSystemReads::parseWaiting(const QByteArray &text)
{
    return fileSystemReadsNumber(text, std::numeric_limits<int>::max());
}

QString ETFileSystemReads::fuseConnectionName(dev_t device)
{
    return QString::number((quint64(major(device)) << 20) | quint64(minor(device)));
}

bool ETFileSystemReads::isFuse(const QByteArray &mountTable, dev_t device)
{
    const QList<QByteArray> fields = fileSystemReadsLineOf(mountTable, device);
    if (fields.isEmpty())
        return false;
    const QByteArray &type = fields.at(fields.indexOf(QByteArrayLiteral("-")) + 1);
    return type == "fuse" || type == "fuseblk" || type.startsWith("fuse.");
}

QString ETFileSystemReads::mountPoint(const QByteArray &mountTable, dev_t device)
{
    const QList<QByteArray> fields = fileSystemReadsLineOf(mountTable, device);
    return fields.isEmpty() ? QString() : fileSystemReadsUnescaped(fields.at(4));
}

ETFileSystemReads::Share ETFileSystemReads::share(dev_t device)
{
    QString connections;
    const FileSystemReadsMount mount = fileSystemReadsMountOf(device, &connections);
    Share share{kMostOfOthers, QString(), mount.point};
    if (!mount.fuse)
        return share;
    const QString connection = connections + QLatin1Char('/') + fuseConnectionName(device);
    const int limit = parseMaxBackground(fileSystemReadsKernelFile(connection + QStringLiteral("/max_background")));
    // Its control files are not to be seen (another user's share, no control file system).
    if (limit < 0) {
        share.most = mostOfFuse(kFuseDefaultMaxBackground);
        return share;
    }
    share.waitingFile = connection + QStringLiteral("/waiting");
    // A share may set its threshold below three quarters of its limit.
    const int threshold =
        parseMaxBackground(fileSystemReadsKernelFile(connection + QStringLiteral("/congestion_threshold")));
    share.most = threshold > 0 ? std::min(mostOfFuse(limit), std::max(1, threshold - 1)) : mostOfFuse(limit);
    return share;
}

int ETFileSystemReads::most(dev_t device)
{
    return share(device).most;
}

int ETFileSystemReads::waitingIn(const QString &waitingFile)
{
    return waitingFile.isEmpty() ? -1 : parseWaiting(fileSystemReadsKernelFile(waitingFile));
}

int ETFileSystemReads::othersWaiting(int waiting, int ownReaders)
{
    return std::max(0, waiting - std::max(0, ownReaders));
}

bool ETFileSystemReads::roomFor(bool act, int looks, int acts, int othersWaiting, int most)
{
    if (looks + acts + othersWaiting >= most)
        return false;
    // The place kept for the acts is the last one: the looks fill the others.
    return act || looks + othersWaiting < (most > 1 ? most - 1 : most);
}

void ETFileSystemReads::setKernelFilesForTests(const QString &mountTable, const QString &connections)
{
    FileSystemReadsMounts &mounts = fileSystemReadsMounts();
    const std::lock_guard lock(mounts.mutex);
    if (mounts.table >= 0)
        ::close(mounts.table);
    mounts.table = -1;
    mounts.known.clear();
    mounts.tablePath = mountTable;
    mounts.connections = connections;
}
