#pragma once

#include "platform/picturebasics/etpicturefile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// Reads TIFF files through libtiff at 8 bits a channel whatever the file stores: RGB, grey
// and CMYK (as scanners write it; coloured as CMYK JPEGs are) in strips row by row, the
// other kinds (palette, bilevel, YCbCr, tiles, planes) through libtiff's RGBA interface a
// strip or a row of tiles at a time; so that no decode needs more memory than the 8-bit
// picture, or where a smaller picture is wanted than the reduced one (ETPictureBands) and
// a band of rows. The first picture of the file, its rows as stored; Format_ARGB32 with
// alpha kept, else Format_RGB32. A file libtiff finds an error in is not read, whatever the
// part it lies in. libtiff's own messages are debug lines, never on the terminal.
//
// Bounds: a picture within what the file's bytes can describe (pictureFileWithinBound,
// refused from the header, named once); no single allocation of libtiff past
// kMaxAllocation; a band of at most kMaxBandBytes.
class ETTiffReader
{
public:
    static constexpr qint64 kMaxAllocation = qint64(256) << 20;
    // The most memory a band of a reduced picture read through libtiff's RGBA interface
    // takes, unless a row of the reduced picture needs more.
    static constexpr qint64 kMaxBandBytes = qint64(32) << 20;

    enum Outcome { Read, Unreadable, Unsupported };

    // file: opened for reading; its position is undefined afterwards. fitInto: empty for the
    // whole picture; else the picture comes reduced to no less than the picture fitted into
    // that size. fullSize: the file's picture size when its header could be read.
    // Unsupported: a picture libtiff reads but cannot turn into colours (floating-point
    // samples, say). alpha: dropped, the colours as the whole picture shows them without it.
    static QImage read(FILE *file, const QString &path, const QSize &fitInto = QSize(), QSize *fullSize = nullptr,
                       Outcome *outcome = nullptr, PictureFileAlpha alpha = PictureFileAlpha::Kept);

    // The version of libtiff in use, as the library reports it.
    static QString libraryVersion();
};
