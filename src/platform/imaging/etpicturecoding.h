#pragma once

#include "platform/imaging/etimaging.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// What the data of a picture can hold in the formats that Qt's readers and ImageMagick decode
// whole (BMP, TGA, PCX, PSD, the Netpbm formats, XPM, XBM): a whole decode allocates the
// picture its header claims before the data shows that it exists, and a picture is never
// smaller than the data its coding needs. Uncompressed data must have the bytes its rows
// need; a run-length coding brings at most so many pixels a byte (255 for two bytes of BMP,
// 128 for a packet of TGA, 63 bytes for two of PCX, 128 bytes for two of PSD); text needs a
// character or two for every pixel or sample. Coding shortcuts that stand for pixels without
// describing them (a BMP's end of line, end of picture and jumps) count for nothing.
//
// The formats read in bands or reduced (JPEG, PNG, TIFF, JPEG 2000) and those whose size
// shows only once they are read have no bound here: their readers stop where the data ends.
class ETPictureCoding
{
public:
    ETPictureCoding() = delete;

    // Whether the data of a file of fileBytes bytes, head its first bytes (at least the fixed
    // header), can hold a picture of the size in the format: of the general library's type, or
    // for a file of no type there the Qt format its text header was read as (textFormat).
    // False, and the file named once as damaged, when it cannot.
    static bool holds(const QString &path, ETImaging::FileType type, const QByteArray &textFormat,
                      const QByteArray &head, qint64 fileBytes, const QSize &size);
    // The fewest bytes of PSD data that hold so many rows of the width at the depth (bits a
    // sample) in the compression (0 raw, 1 PackBits, 2 and 3 deflate); -1 for a compression
    // the format does not have. large: of the large format (PSB).
    static qint64 psdLeastBytes(int compression, qint64 width, qint64 rows, int depth, bool large);
};
