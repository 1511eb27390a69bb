#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdio>

// The size of the picture in a file from its header alone, as the program's readers
// (ETImaging) would deliver it, before an EXIF orientation turns it. The format is told by
// the content, as ETImaging tells it. Nothing is decoded and nothing past the header is
// read: text chunks, colour profiles and other metadata cost nothing, whatever they hold.
// The file is opened once.
//
// Bounds: the fixed headers (PNG, BMP, TGA, PCX, PSD) from at most their first 33 bytes,
// a PSD's layer records besides; JPEG through ETJpeg's header read, which passes markers over
// without keeping them; TIFF through the EXIF parser's bounded walk of the first directory;
// JPEG 2000 through ETJpeg2000's header read; WebP through ETWebPReader's walk of its chunks;
// an MNG through ETPictureFrames' walk of its chunks; icons (ICO, CUR, ICNS) through their
// directories and the headers of the PNG pictures they hold, which may be no larger than the
// largest icon of their format (256 and 1024 pixels a side); the Netpbm formats, XPM and XBM, which
// only Qt reads, through Qt's reader of the format their content shows (else their suffix
// names), given at most the first kTextHeaderBytes of the file. A size its file's bytes cannot
// describe (pictureFileWithinBound), or, for a format that is decoded whole, that its data
// cannot hold (ETPictureCoding), is no size: the file is damaged (named once). Only regular
// files are read.
class ETPictureHeader
{
public:
    // A header of text lines: a comment or two and the line with the size.
    static constexpr qint64 kTextHeaderBytes = 8192;

    // Invalid when the header tells no size: a damaged header, a picture past the bound, or
    // a format whose size shows only once it is read (metafiles, PhotoCD, camera RAW, ICNS).
    // An MNG or PSD whose frames or layers pass their bounds (ETPictureFrames), or an icon
    // file whose icons do, is damaged.
    // refused, when given, tells the first cases from the last: true when the file's format
    // states its size in a header that could not be read, or not within the bounds.
    static QSize storedSize(const QString &path, bool *refused = nullptr);
    // The same of an open file, which is left at its start.
    static QSize storedSize(FILE *file, const QString &path, bool *refused = nullptr);

    // Netpbm ("pbm", "pgm", "ppm"), XPM and XBM: the formats only Qt's readers read, whose
    // headers are lines of text.
    static bool isTextFormat(const QByteArray &format);
};
