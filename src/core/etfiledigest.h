#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct stat;

// The size and SHA-256 of a plain file's bytes, read in blocks: what proves later that a file
// the program keeps still holds the bytes it held. Nothing is followed or read but a plain
// file (a link may lead anywhere, a FIFO blocks and a device never ends).
//
// A writer that knows the bytes it wrote notes them (noteWritten()), so that a proof of the
// file takes them from here (known()) and does not read the file back for them: the process
// keeps the last files so noted by device and inode, and answers their bytes only while a
// file still shows the size, modification time and change time (to the nanosecond) it had
// when noted, or that the process's own changes of its names gave it since (NameChange). A
// note holds for later only where it was taken once the file system's clock had moved past
// those times (settled()): within the same tick of that clock a second writer can write the
// file again, of its size, or write it and set its time back, and leave every one of them as
// it was. A file noted before that many others, noted within such a tick, or written by an
// earlier process, is not known: it is read.
class ETFileDigest
{
public:
    struct Bytes
    {
        qint64 size = 0;
        QByteArray sha256;

        bool operator==(const Bytes &other) const = default;
    };

    // Of the file at the path, its last name not followed; nothing when it is no plain file or
    // cannot be read to its end.
    static std::optional<Bytes> ofFile(const QString &path);
    // Of what a descriptor open for reading holds, from its start; nothing on a read error.
    static std::optional<Bytes> ofDescriptor(int descriptor);

    // A file as a stat of it tells it: what a note of its bytes holds to.
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        // The modification and change times in nanoseconds.
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 size = -1;

        bool operator==(const Stamp &other) const = default;
    };
    static Stamp stampOf(const struct stat &found);
    // Of the plain file at the path, its last name not followed; nothing for any other.
    static std::optional<Stamp> stampAt(const QString &path);
    // Whether any change of the file from now on shows in its stamp: the file system's clock
    // has moved past both its times. That clock is the kernel's coarse one (it moves in ticks
    // of a few milliseconds, whatever fraction of a second the file system keeps), cut to
    // what the file system keeps of a time, as the stamp's own times show it: a time of whole
    // seconds is one of a file system that keeps no fraction (a FAT keeps even seconds only),
    // one of whole hundredths one that keeps hundredths. A look at a file whose stamp is not
    // settled may have been followed, within the same tick, by a change that kept the stamp.
    static bool settled(const Stamp &stamp);

    // The file of the stamp holds bytes of the stamp's size whose SHA-256 is `sha256`, as they
    // were read for a proof: the note holds for later where the stamp is settled as it is
    // noted. A second name of it (a hard link) shares the note.
    static void noteBytes(const Stamp &stamp, const QByteArray &sha256);
    // The same for the regular file open at handle, once every byte is written, by its writer
    // (or by a copy of a file whose bytes are known), which holds the file under names of its
    // own (none, a temporary one, second names of a journal) until it puts the file in place:
    // the note holds while it does.
    static void noteWritten(int handle, const QByteArray &sha256);
    // The writer put the file open at handle (or now at the path) in place, where others may
    // change it: its note holds on where the file's modification time is settled by now (its
    // change time is the writer's own so far).
    static void noteInPlace(int handle);
    static void noteInPlace(const QString &path);
    // The bytes noted of the file of the stamp, while it shows the times and size it had then
    // and the note holds; nothing for a file not noted, noted too long ago or changed since.
    static std::optional<Bytes> known(const Stamp &stamp);
    // The same for the regular file at the path, its last name not followed.
    static std::optional<Bytes> known(const QString &path);
    // Of the plain file at the path, its last name not followed: as noted where a note holds,
    // else read to its end, and noted where the file did not change while it was read.
    static std::optional<Bytes> bytesAt(const QString &path);

    // A change of the process's own to a file's names (a second name given or taken away, a
    // rename): it moves the file's change time and never its bytes, so a note that held
    // before it holds after it, with the new change time. Made right before the change, of the
    // file at the path (its last name followed only with `follow`, as a link through
    // /proc/self/fd); the note follows the file once it goes. A writer that writes the file
    // within the same tick after the change and sets its time back leaves the stamp as the
    // change left it: the note is not held back for that, as a writer's own note is not for
    // the moment between its last write and its look at the file (held back, every save would
    // read its files once more).
    class NameChange
    {
    public:
        explicit NameChange(const QByteArray &path, bool follow = false);
        ~NameChange();

        NameChange(const NameChange &) = delete;
        NameChange &operator=(const NameChange &) = delete;

    private:
        int m_handle = -1;
        Stamp m_before;
    };

    // How many files the process keeps noted at most, more than a CD order holds: about 100
    // bytes a note with its place, some 6 MB when all are taken. The earliest noted goes
    // first.
    static constexpr qsizetype mostKnownFiles = 64 * 1024;
    // Tests: how many files were read for their bytes since the process started.
    static int filesReadForTests();
    // Tests: the clock settled() reads stands at this time (nanoseconds since 1970): an hour
    // ahead, every look at a file the test made comes long after its last change, as a
    // customer's next save does; none: the kernel's clock again.
    static void setClockForTests(std::optional<qint64> nanoseconds);
};
