#include "core/etfiledigest.h"

#include "platform/digest/etsha256.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kFileDigestLength = 32;

// A file as a stat of it tells it, with its bytes' SHA-256: 64 bytes a note.
struct FileDigestNote
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 size = -1;
    std::array<char, kFileDigestLength> sha256{};
};

using FileDigestInode = std::pair<quint64, quint64>;

// The notes in the order they came, in a ring whose oldest note gives way to the next once it
// is full, and where each file's note lies in it. A file noted again moves to the newest
// place; its earlier place is left empty (size -1).
struct FileDigestNotes
{
    QMutex mutex;
    std::vector<FileDigestNote> ring;
    qsizetype next = 0;
    QHash<FileDigestInode, qsizetype> places;
};

FileDigestNotes &fileDigestNotes()
{
    static FileDigestNotes notes;
    return notes;
}

std::atomic_int fileDigestFilesRead{0};

} // namespace

std::optional<ETFileDigest::Bytes> ETFileDigest::ofFile(const QString &path)
{
    // Not blocking on the open: a FIFO in the file's place is refused by its type below.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat found {};
    std::optional<Bytes> bytes;
    if (::fstat(descriptor, &found) == 0 && S_ISREG(found.st_mode))
        bytes = ofDescriptor(descriptor);
    ::close(descriptor);
    return bytes;
}

std::optional<ETFileDigest::Bytes> ETFileDigest::ofDescriptor(int descriptor)
{
    ++fileDigestFilesRead;
    ETSha256 hash;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        const ssize_t n = ::pread(descriptor, block.data(), size_t(block.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
        at += n;
    }
    return Bytes{at, hash.result()};
}

ETFileDigest::Stamp ETFileDigest::stampOf(const struct stat &found)
{
    return {quint64(found.st_dev), quint64(found.st_ino),
            qint64(found.st_mtim.tv_sec) * 1000000000 + found.st_mtim.tv_nsec, qint64(found.st_size)};
}

void ETFileDigest::noteBytes(const Stamp &stamp, const QByteArray &sha256)
{
    if (stamp.size < 0 || sha256.size() != kFileDigestLength)
        return;
    FileDigestNote note{stamp.device, stamp.inode, stamp.modified, stamp.size, {}};
    std::memcpy(note.sha256.data(), sha256.constData(), kFileDigestLength);
    const FileDigestInode inode(note.device, note.inode);
    FileDigestNotes &notes = fileDigestNotes();
    QMutexLocker lock(&notes.mutex);
    if (const auto earlier = notes.places.constFind(inode); earlier != notes.places.cend())
        notes.ring[size_t(*earlier)].size = -1;
    const qsizetype place = notes.next;
    if (place == qsizetype(notes.ring.size())) {
        notes.ring.push_back(note);
    } else {
        const FileDigestNote &oldest = notes.ring[size_t(place)];
        if (oldest.size >= 0)
            notes.places.remove(FileDigestInode(oldest.device, oldest.inode));
        notes.ring[size_t(place)] = note;
    }
    notes.places.insert(inode, place);
    notes.next = (place + 1) % mostKnownFiles;
}

void ETFileDigest::noteWritten(int handle, const QByteArray &sha256)
{
    struct stat found {};
    if (::fstat(handle, &found) == 0 && S_ISREG(found.st_mode))
        noteBytes(stampOf(found), sha256);
}

std::optional<ETFileDigest::Bytes> ETFileDigest::known(const Stamp &stamp)
{
    FileDigestNotes &notes = fileDigestNotes();
    QMutexLocker lock(&notes.mutex);
    const auto place = notes.places.constFind(FileDigestInode(stamp.device, stamp.inode));
    if (place == notes.places.cend())
        return std::nullopt;
    const FileDigestNote &note = notes.ring[size_t(*place)];
    if (note.modified != stamp.modified || note.size != stamp.size)
        return std::nullopt;
    return Bytes{note.size, QByteArray(note.sha256.data(), kFileDigestLength)};
}

std::optional<ETFileDigest::Bytes> ETFileDigest::known(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return known(stampOf(found));
}

int ETFileDigest::filesReadForTests()
{
    return fileDigestFilesRead.load();
}
