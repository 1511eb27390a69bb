#pragma once

#include <QImage>
#include <QString>

#include <cstdio>

// Opens a picture file for reading with the C standard I/O functions, the name encoded as
// the file system expects it. Only regular files open (a link to one included): a device or
// FIFO would block or never end. Null when the file cannot be opened; the caller closes it.
FILE *openPictureFileForReading(const QString &path);

// The picture in a regular file as Qt's image readers decode it, in the format the file
// names (null: the one Qt recognises), without applying an EXIF orientation. Null when the
// file cannot be opened or read, or when it is a JPEG file whose data is damaged; Qt's
// allocation limit bounds the picture.
QImage readPictureFileWithQt(const QString &path, const char *format = nullptr);
