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
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr qsizetype kFileDigestLength = 32;
constexpr qint64 kFileDigestSecond = 1000000000;

// A file as a stat of it tells it, with its bytes' SHA-256: 80 bytes a note.
struct FileDigestNote
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    qint64 size = -1;
    std::array<char, kFileDigestLength> sha256{};
    // Noted by the file's writer, which has not put it in place yet: it holds until then.
    bool written = false;
    // Taken once the file system's clock had moved past the file's times: it holds later.
    bool settled = false;

    ETFileDigest::Stamp stamp() const { return {device, inode, modified, changed, size}; }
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

// The note of the file of the stamp, while it still shows the stamp; the mutex is held.
FileDigestNote *fileDigestNoteOf(FileDigestNotes &notes, const ETFileDigest::Stamp &stamp)
{
    const auto place = notes.places.constFind(FileDigestInode(stamp.device, stamp.inode));
    if (place == notes.places.cend())
        return nullptr;
    FileDigestNote &note = notes.ring[size_t(*place)];
    return note.stamp() == stamp ? &note : nullptr;
}

// A test's clock; none stands for no test's.
constexpr qint64 kFileDigestKernelClock = std::numeric_limits<qint64>::min();
std::atomic<qint64> fileDigestTestClock{kFileDigestKernelClock};

// The time the kernel gives a file changed now, before the file system cuts it.
qint64 fileDigestCoarseNow()
{
    if (const qint64 test = fileDigestTestClock.load(); test != kFileDigestKernelClock)
        return test;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * kFileDigestSecond + now.tv_nsec;
}

// What the file system keeps of a time, as a time it gave shows it: the largest power of ten
// of nanoseconds the fraction is a whole number of, up to a tenth of a second; of a time of
// whole seconds, two (a FAT keeps even seconds). The tick of a file system that keeps
// nanoseconds is the coarse clock's own, which is what the clock tells.
qint64 fileDigestGranularity(qint64 time)
{
    const qint64 fraction = ((time % kFileDigestSecond) + kFileDigestSecond) % kFileDigestSecond;
    if (fraction == 0)
        return 2 * kFileDigestSecond;
    qint64 granularity = 1;
    while (granularity < kFileDigestSecond / 10 && fraction % (granularity * 10) == 0)
        granularity *= 10;
    return granularity;
}

// Whether a file changed at `now` gets a later time than `time`, cut as the file system cuts it.
bool fileDigestPast(qint64 time, qint64 now)
{
    const qint64 granularity = fileDigestGranularity(time);
    const qint64 cut = now / granularity * granularity - (now % granularity < 0 ? granularity : 0);
    return cut > time;
}

std::atomic_int fileDigestFilesRead{0};

// The plain file at the path, its last name not followed, open for reading, as `found` tells
// it; -1 for anything else.
int fileDigestOpenPlain(const QString &path, struct stat *found)
{
    // Not blocking on the open: a FIFO in the file's place is refused by its type below.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 && (::fstat(descriptor, found) != 0 || !S_ISREG(found->st_mode))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::optional<ETFileDigest::Bytes> ETFileDigest::ofFile(const QString &path)
{
    struct stat found {};
    const int descriptor = fileDigestOpenPlain(path, &found);
    if (descriptor < 0)
        return std::nullopt;
    const std::optional<Bytes> bytes = ofDescriptor(descriptor);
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
            qint64(found.st_mtim.tv_sec) * kFileDigestSecond + found.st_mtim.tv_nsec,
            qint64(found.st_ctim.tv_sec) * kFileDigestSecond + found.st_ctim.tv_nsec, qint64(found.st_size)};
}

std::optional<ETFileDigest::Stamp> ETFileDigest::stampAt(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return stampOf(found);
}

bool ETFileDigest::settled(const Stamp &stamp)
{
    const qint64 now = fileDigestCoarseNow();
    return fileDigestPast(stamp.modified, now) && fileDigestPast(stamp.changed, now);
}

namespace {

void fileDigestNote(const ETFileDigest::Stamp &stamp, const QByteArray &sha256, bool written, bool settled)
{
    if (stamp.size < 0 || sha256.size() != kFileDigestLength)
        return;
    FileDigestNote note{stamp.device, stamp.inode, stamp.modified, stamp.changed, stamp.size, {}, written, settled};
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
    notes.next = (place + 1) % ETFileDigest::mostKnownFiles;
}

} // namespace

void ETFileDigest::noteBytes(const Stamp &stamp, const QByteArray &sha256)
{
    fileDigestNote(stamp, sha256, false, settled(stamp));
}

void ETFileDigest::noteWritten(int handle, const QByteArray &sha256)
{
    struct stat found {};
    if (::fstat(handle, &found) == 0 && S_ISREG(found.st_mode))
        fileDigestNote(stampOf(found), sha256, true, false);
}

std::optional<ETFileDigest::Bytes> ETFileDigest::known(const Stamp &stamp)
{
    FileDigestNotes &notes = fileDigestNotes();
    QMutexLocker lock(&notes.mutex);
    const FileDigestNote *note = fileDigestNoteOf(notes, stamp);
    if (!note || !(note->written || note->settled))
        return std::nullopt;
    return Bytes{note->size, QByteArray(note->sha256.data(), kFileDigestLength)};
}

std::optional<ETFileDigest::Bytes> ETFileDigest::known(const QString &path)
{
    const std::optional<Stamp> stamp = stampAt(path);
    return stamp ? known(*stamp) : std::nullopt;
}

std::optional<ETFileDigest::Bytes> ETFileDigest::bytesAt(const QString &path)
{
    if (std::optional<Bytes> noted = known(path))
        return noted;
    struct stat before {};
    const int descriptor = fileDigestOpenPlain(path, &before);
    if (descriptor < 0)
        return std::nullopt;
    const std::optional<Bytes> bytes = ofDescriptor(descriptor);
    const Stamp stamp = stampOf(before);
    struct stat after {};
    if (bytes && bytes->size == stamp.size && ::fstat(descriptor, &after) == 0 && stampOf(after) == stamp)
        noteBytes(stamp, bytes->sha256);
    ::close(descriptor);
    return bytes;
}

ETFileDigest::NameChange::NameChange(const QByteArray &path, bool follow)
{
    struct stat found {};
    const int looked = follow ? ::stat(path.constData(), &found) : ::lstat(path.constData(), &found);
    if (looked != 0 || !S_ISREG(found.st_mode))
        return;
    m_before = stampOf(found);
    {
        FileDigestNotes &notes = fileDigestNotes();
        QMutexLocker lock(&notes.mutex);
        if (!fileDigestNoteOf(notes, m_before))
            return;
    }
    // Held open, the file can be looked at once the change took the name away; another file
    // that took the name meanwhile shows another inode then.
    m_handle = ::open(path.constData(), O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

ETFileDigest::NameChange::~NameChange()
{
    if (m_handle < 0)
        return;
    // The caller tells why its change failed by errno.
    const int error = errno;
    struct stat found {};
    const bool looked = ::fstat(m_handle, &found) == 0;
    ::close(m_handle);
    errno = error;
    if (!looked)
        return;
    const Stamp after = stampOf(found);
    // Only the change time may have moved; the bytes' time and size are as they were.
    if (after.device != m_before.device || after.inode != m_before.inode || after.modified != m_before.modified
        || after.size != m_before.size)
        return;
    FileDigestNotes &notes = fileDigestNotes();
    QMutexLocker lock(&notes.mutex);
    FileDigestNote *note = fileDigestNoteOf(notes, m_before);
    if (!note)
        return;
    note->changed = after.changed;
}

namespace {

void fileDigestInPlace(const struct stat &found)
{
    if (!S_ISREG(found.st_mode))
        return;
    FileDigestNotes &notes = fileDigestNotes();
    QMutexLocker lock(&notes.mutex);
    FileDigestNote *note = fileDigestNoteOf(notes, ETFileDigest::stampOf(found));
    if (!note || !note->written)
        return;
    // Held on only where no later write could keep the modification time any more.
    note->written = false;
    note->settled = fileDigestPast(note->modified, fileDigestCoarseNow());
}

} // namespace

void ETFileDigest::noteInPlace(int handle)
{
    struct stat found {};
    if (::fstat(handle, &found) == 0)
        fileDigestInPlace(found);
}

void ETFileDigest::noteInPlace(const QString &path)
{
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) == 0)
        fileDigestInPlace(found);
}

int ETFileDigest::filesReadForTests()
{
    return fileDigestFilesRead.load();
}

void ETFileDigest::setClockForTests(std::optional<qint64> nanoseconds)
{
    fileDigestTestClock = nanoseconds.value_or(kFileDigestKernelClock);
}
