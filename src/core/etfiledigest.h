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
// file takes them from here (known()) and never reads the file back for them: the process
// keeps the last files so noted by device and inode, and answers their bytes only while a
// file still shows the time (to the nanosecond) and size it had when noted. A file noted
// before that many others, or written by an earlier process, is not known: it is read.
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
        // The modification time in nanoseconds.
        qint64 modified = 0;
        qint64 size = -1;

        bool operator==(const Stamp &other) const = default;
    };
    static Stamp stampOf(const struct stat &found);

    // The file of the stamp holds bytes of the stamp's size whose SHA-256 is `sha256`, and is
    // written no more: as its writer wrote them (a file just written and synced, a copy), or
    // as they were read for a proof. A second name of it (a hard link) shares the note.
    static void noteBytes(const Stamp &stamp, const QByteArray &sha256);
    // The same for the regular file open at handle, once every byte is written.
    static void noteWritten(int handle, const QByteArray &sha256);
    // The bytes noted of the file of the stamp, while it shows the time and size it had then;
    // nothing for a file not noted, noted too long ago or changed since.
    static std::optional<Bytes> known(const Stamp &stamp);
    // The same for the regular file at the path, its last name not followed.
    static std::optional<Bytes> known(const QString &path);

    // How many files the process keeps noted at most, more than a CD order holds: about 100
    // bytes a note with its place, some 6 MB when all are taken. The earliest noted goes
    // first.
    static constexpr qsizetype mostKnownFiles = 64 * 1024;
    // Tests: how many files were read for their bytes since the process started.
    static int filesReadForTests();
};
