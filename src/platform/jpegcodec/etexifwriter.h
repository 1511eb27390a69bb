#pragma once

#include "platform/jpegcodec/etexifinfo.h"

#include <QByteArray>
#include <QList>

// Writes EXIF facts as the data of a JPEG APP1 segment: "Exif", two zero bytes and a
// little-endian TIFF structure of the main directory and the EXIF directory. Unknown facts
// (zero numbers, empty texts) are left out.
class ETExifWriter
{
public:
    // One entry as it goes into a directory: tag, TIFF type, count and the value's bytes in
    // little-endian order.
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray value;
    };

    // Empty for a record without facts.
    static QByteArray exifSegment(const ETExifInfo &info);
    // The entries of the EXIF directory's tags (from ExposureTime, 33434, on) go into it, the
    // others into the main directory, each in ascending order of tags as TIFF wants them; of
    // two entries of one tag the later one counts. The EXIF version is added when missing.
    // Empty without entries.
    static QByteArray exifSegment(const QList<Entry> &entries);

    // The JPEG file's bytes with the segment put in after the start of image and any JFIF
    // segments, in place of the EXIF segments that were there. The bytes come back unchanged
    // when they are no JPEG or the segment is empty or too long for a JPEG segment.
    static QByteArray withExifSegment(const QByteArray &jpeg, const QByteArray &segment);
};
