#pragma once

#include <QString>

#include <cstdio>

// Opens a picture file for reading with the C standard I/O functions, the name encoded as
// the file system expects it. Only regular files open (a link to one included): a device or
// FIFO would block or never end. Null when the file cannot be opened; the caller closes it.
FILE *openPictureFileForReading(const QString &path);
