#pragma once

#include "platform/picturebasics/etpicturefile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// Reads PNG files through libpng, row by row, at 8 bits a channel whatever the file stores:
// no decode needs more memory than the 8-bit picture (or, where a smaller picture is
// wanted, than the reduced one; ETPictureBands), interlaced files included, whose passes
// are placed or summed as they come. The picture comes as Format_ARGB32 when the file has
// alpha or a transparent colour and alpha is kept, else as Format_RGB32, with the file's
// uncompressed text chunks as its text (the thumbnail cache's Thumb::MTime).
//
// Bounds: a picture within what the file's bytes can describe (pictureFileWithinBound,
// refused from the header, named once). A picture costs time and memory by its pixels, not by what its other chunks hold:
// compressed text and colour profiles are skipped unread, plain text is kept only up to
// kMaxChunkBytes a chunk and at most kMaxChunks chunks, other chunks are skipped.
class ETPngReader
{
public:
    static constexpr qint64 kMaxChunkBytes = qint64(1) << 20;
    static constexpr int kMaxChunks = 64;

    // file: opened for reading at its start; it stays open. fitInto: empty for the whole
    // picture; else the picture comes reduced to no less than the picture fitted into that
    // size. fullSize: the file's picture size when its header could be read. alpha: dropped,
    // the colours as stored. Null when the file cannot be read.
    static QImage read(FILE *file, const QString &path, const QSize &fitInto = QSize(), QSize *fullSize = nullptr,
                       PictureFileAlpha alpha = PictureFileAlpha::Kept);

    // The version of libpng in use, as the library reports it.
    static QString libraryVersion();
};
