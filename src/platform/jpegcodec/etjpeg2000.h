#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// Reads and writes JPEG 2000 pictures, as a bare code stream (j2k, jpc) or in the JP2 file
// format, through OpenJPEG. Reading can skip the finest resolution levels of the stream, so
// that a reduced picture costs only a fraction of a full decode.
//
// Bounds: a picture read or written has at most kMaxPixels pixels at the decoded size and at
// most kMaxComponents colour components, and a file read has at most kMaxTiles tiles and a
// picture its bytes can describe (pictureFileWithinBound, from the size marker before the
// library sees the stream); bigger ones are refused with a log line. Files are streamed,
// never read whole.
class ETJpeg2000
{
public:
    static constexpr qint64 kMaxPixels = qint64(1) << 26;
    static constexpr int kMaxComponents = 4;
    // A picture at the pixel bound cut into tiles of 128 x 128.
    static constexpr int kMaxTiles = 4096;

    enum Format { NoJpeg2000, Codestream, Jp2 };

    // The form that the first (at least 12) bytes of a file show.
    static Format formatOf(const QByteArray &head);

    // The undivided size from the file's header; invalid when it cannot be read.
    static QSize readSize(const QString &path);
    // The same from an open file, which stays the caller's.
    static QSize readSize(FILE *file, const QString &path);
    // The picture in the file, halved in each direction `reduction` times (as far as the
    // stream's resolution levels go), as an opaque 32-bit image. fullSize, when given, gets
    // the undivided size once the header was read. Null when the file cannot be read.
    static QImage read(const QString &path, int reduction = 0, QSize *fullSize = nullptr);

    // The picture as a JPEG 2000 file: lossless for a compression ratio of 1 or less, else
    // compressed to about that ratio. Empty on failure.
    static QByteArray write(const QImage &image, Format format, int compressionRatio);

    // The version of OpenJPEG in use, as the library reports it.
    static QString libraryVersion();
};
