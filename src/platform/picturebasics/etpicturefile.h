#pragma once

#include <QSize>
#include <QString>

#include <cstdio>

// Opens a picture file for reading with the C standard I/O functions, the name encoded as
// the file system expects it. Only regular files open (a link to one included): a device or
// FIFO would block or never end. Null when the file cannot be opened; the caller closes it.
FILE *openPictureFileForReading(const QString &path);

// The most pixels a PNG, a TIFF or a picture read through Qt may have: the bound of the JPEG
// reader.
inline constexpr qint64 kPictureFileMaxPixels = qint64(1) << 28;

// False, and the file named once as refused, when a picture of this size is past
// kPictureFileMaxPixels.
bool pictureFileWithinBound(const QString &path, const QSize &size);

// How many times, at most `most`, a picture of the full size can be halved and still cover
// the picture fitted into fitInto: what a decoder that reduces by powers of two, rounding a
// side up (JPEG, JPEG 2000), may skip. 0 for an empty size or fitInto.
int pictureFileCoveringHalvings(const QSize &full, const QSize &fitInto, int most);

// Whether a picture keeps the file's alpha, or comes without it as the file stores its
// colours (the transparent parts in the colour they are stored with).
enum class PictureFileAlpha { Kept, Dropped };
