#pragma once

#include "platform/picturebasics/etpicturefile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>
#include <functional>

// Reads TIFF files through libtiff at 8 bits a channel whatever the file stores: RGB, grey
// and CMYK (as scanners write it; coloured as CMYK JPEGs are) in strips row by row, the
// other kinds (palette, bilevel, YCbCr, tiles, planes) through libtiff's conversion to RGBA.
// Each strip or tile is decoded once, its rows taken as they come: strips row by row (each
// plane on a handle of its own), or at once where the codec gives no rows (old-style JPEG,
// JBIG) or a row of YCbCr blocks would be cut; tiles one at a time. So no decode needs more
// memory than the 8-bit picture, or where a smaller picture is wanted than the reduced one
// (ETPictureBands), and a band of rows, or a strip or tile decoded at once. The first
// picture of the file, its rows as stored (the Orientation tag is not applied);
// Format_ARGB32 with alpha kept, else Format_RGB32. A file libtiff finds an error in is not
// read, whatever the part it lies in. libtiff's own messages are debug lines, never on the
// terminal.
//
// Bounds: a picture within what the file's bytes can describe (pictureFileWithinBound,
// refused from the header, named once); no single allocation of libtiff past
// kMaxAllocation, nor a strip or tile decoded at once past it; a band of at most
// kMaxBandBytes.
class ETTiffReader
{
public:
    static constexpr qint64 kMaxAllocation = qint64(256) << 20;
    // The most memory the rows converted at once through libtiff's RGBA interface take (their
    // samples and their colours), unless a row, or a row of YCbCr blocks, needs more: little
    // enough to stay in the processor's cache, the same memory used again for every band.
    static constexpr qint64 kMaxBandBytes = qint64(1) << 20;

    enum Outcome { Read, Unreadable, Unsupported };

    // file: opened for reading; its position is undefined afterwards. fitInto: empty for the
    // whole picture; else the picture comes reduced to no less than the picture fitted into
    // that size. fullSize: the file's picture size when its header could be read.
    // Unsupported: a picture libtiff reads but cannot turn into colours (floating-point
    // samples, say). alpha: dropped, the colours as the whole picture shows them without it.
    static QImage read(FILE *file, const QString &path, const QSize &fitInto = QSize(), QSize *fullSize = nullptr,
                       Outcome *outcome = nullptr, PictureFileAlpha alpha = PictureFileAlpha::Kept);

    // Test-only: told the number of each strip or tile (as libtiff numbers them, the planes'
    // one after the other) as the reader starts decoding it, on whatever thread; an empty
    // hook removes it.
    static void setDecodeHookForTests(const std::function<void(quint32 block)> &hook);

    // The version of libtiff in use, as the library reports it.
    static QString libraryVersion();
};
