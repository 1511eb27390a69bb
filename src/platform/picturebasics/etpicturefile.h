#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// Opens a picture file for reading with the C standard I/O functions, the name encoded as
// the file system expects it. Only regular files open (a link to one included): a device or
// FIFO would block or never end. Null when the file cannot be opened; the caller closes it.
FILE *openPictureFileForReading(const QString &path);

// The most pixels a picture read through Qt may have: the bound of the JPEG reader.
inline constexpr qint64 kPictureFileMaxPixels = qint64(1) << 28;

// False, and the file named once as refused, when a picture of this size is past
// kPictureFileMaxPixels.
bool pictureFileWithinBound(const QString &path, const QSize &size);

// Whether a picture keeps the file's alpha, or comes without it as the file stores its
// colours (the transparent parts in the colour they are stored with).
enum class PictureFileAlpha { Kept, Dropped };

// The picture in a regular file as Qt's image readers decode it, in the format the file
// names (null: the one Qt recognises), without applying an EXIF orientation. PNG and TIFF
// files are read at 8 bits a channel by the program's own readers (ETPngReader,
// ETTiffReader), which give a picture reduced to no less than the picture fitted into
// fitInto (empty: the whole picture); fullSize is then the file's picture size. Null when
// the file cannot be opened or read, when its header tells more than kPictureFileMaxPixels
// pixels, or when it is a JPEG file whose data is damaged. A picture that tells no size before it is decoded stays
// within Qt's default allocation limit. alpha: PNG and TIFF files without it come as
// Format_RGB32, reduced from the colours the whole picture shows.
QImage readPictureFileWithQt(const QString &path, const char *format = nullptr, const QSize &fitInto = QSize(),
                             QSize *fullSize = nullptr, PictureFileAlpha alpha = PictureFileAlpha::Kept);
