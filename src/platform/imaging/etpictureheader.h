#pragma once

#include <QSize>
#include <QString>

// The size of the picture in a file from its header alone, as the program's readers
// (ETImaging) would deliver it, before an EXIF orientation turns it. The format is told by
// the content, as ETImaging tells it. Nothing is decoded and nothing past the header is
// read: text chunks, colour profiles and other metadata cost nothing, whatever they hold.
//
// Bounds: the fixed headers (PNG, BMP, TGA, PCX, PSD) from at most their first 33 bytes;
// JPEG through ETJpeg's header read, which passes markers over without keeping them; TIFF
// through the EXIF parser's bounded walk of the first directory; JPEG 2000 through
// ETJpeg2000's header read; the Netpbm formats, XPM and XBM, which only Qt reads, through
// Qt's reader of the format their suffix names. A picture past kPictureFileMaxPixels has
// no size here (named once). Only regular files are read.
class ETPictureHeader
{
public:
    // Invalid when the header tells no size: a damaged header, a picture past the bound, or
    // a format whose size shows only once it is read (metafiles, PhotoCD, camera RAW, MNG).
    static QSize storedSize(const QString &path);
};
