#pragma once

#include "platform/jpegcodec/etexifinfo.h"

#include <QByteArray>

// Writes EXIF facts as the data of a JPEG APP1 segment: "Exif", two zero bytes and a
// little-endian TIFF structure of the main directory and the EXIF directory. Unknown facts
// (zero numbers, empty texts) are left out.
class ETExifWriter
{
public:
    // Empty for a record without facts.
    static QByteArray exifSegment(const ETExifInfo &info);

    // The JPEG file's bytes with the segment put in after the start of image and any JFIF
    // segments, in place of the EXIF segments that were there. The bytes come back unchanged
    // when they are no JPEG or the segment is empty or too long for a JPEG segment.
    static QByteArray withExifSegment(const QByteArray &jpeg, const QByteArray &segment);
};
