#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The size and SHA-256 of a plain file's bytes, read in blocks: what proves later that a file
// the program keeps still holds the bytes it held. Nothing is followed or read but a plain
// file (a link may lead anywhere, a FIFO blocks and a device never ends).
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
};
