#pragma once

// Small picture files that lie or are cut short, made byte by byte: every size question and
// every reader must answer them at once, and what one reader refused no other may read.

#include "jpegfixtures.h"
#include "picturefixtures.h"

#include <QByteArray>
#include <QtEndian>

namespace HostilePicture {

// The capture time the dated files carry, as EXIF writes it.
inline QByteArray captureTime()
{
    return "2006:07:14 18:30:05";
}

// A baseline frame header of three components (4:2:0) claiming the size.
inline QByteArray frameHeader(int width, int height)
{
    QByteArray payload(1, char(8));
    payload += JpegFixture::bigEndianBytes(quint32(height), 2) + JpegFixture::bigEndianBytes(quint32(width), 2);
    payload += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return JpegFixture::segment(0xC0, payload);
}

// `comments` comment segments of 14 bytes each.
inline QByteArray comments(int count)
{
    const QByteArray one = JpegFixture::segment(0xFE, QByteArray("0123456789"));
    return one.repeated(count);
}

// The start of a JPEG, the comment segments and a frame header of 100 x 100, then nothing:
// no tables, no scan, no end. 60 000 comments make 840 KB.
inline QByteArray commentsWithoutScan(int count)
{
    return QByteArray("\xFF\xD8", 2) + comments(count) + frameHeader(100, 100);
}

// A whole JPEG of 100 x 100 after the comment segments.
inline QByteArray commentedJpeg(int count)
{
    return JpegFixture::insertAfterSoi(JpegFixture::encodeJpeg(JpegFixture::colourPicture(100, 100)),
                                       comments(count));
}

// A JPEG of 16 x 16 whose frame header claims 16 383 x 16 384, its data cut short: a reader
// that decodes it at the claimed size fills a gigabyte with grey.
inline QByteArray claimingJpeg()
{
    QByteArray jpeg = JpegFixture::encodeJpeg(JpegFixture::colourPicture(16, 16), JpegFixture::Encoding::Baseline, 75);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    jpeg.replace(frame + 5, 4, JpegFixture::bigEndianBytes(16384, 2) + JpegFixture::bigEndianBytes(16383, 2));
    // Without its end marker and the last bytes of its data.
    return jpeg.left(jpeg.size() - 6);
}

// The data of a PNG header chunk of an RGB picture of 8 bits a channel.
inline QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    return header;
}

// A PNG whose header claims the size, with the text "Creation Time" after it, then `more`
// chunks and the data of one pixel.
inline QByteArray datedPng(quint32 width, quint32 height, const QByteArray &more = QByteArray())
{
    const QByteArray row("\0\xC8\x28\x5A", 4);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PictureFixture::pngChunk("IHDR", pngHeader(width, height))
           + PictureFixture::pngChunk("tEXt", QByteArray("Creation Time") + '\0' + captureTime()) + more
           + PictureFixture::pngChunk("IDAT", qCompress(row).mid(4)) + PictureFixture::pngChunk("IEND", {});
}

// A PNG of one pixel with "Creation Time" and a second header chunk claiming 2^31 - 1 a side.
inline QByteArray secondHeaderPng()
{
    return datedPng(1, 1, PictureFixture::pngChunk("IHDR", pngHeader(0x7FFFFFFF, 0x7FFFFFFF)));
}

// A TIFF whose first directory claims the size, grey of 8 bits, with its "DateTime".
inline QByteArray datedTiff(quint32 side)
{
    JpegFixture::TiffBuilder tiff(false);
    tiff.addLong(0, 256, side);
    tiff.addLong(0, 257, side);
    tiff.addShort(0, 258, 8);
    tiff.addShort(0, 259, 1);
    tiff.addShort(0, 262, 1);
    tiff.addAscii(0, 306, captureTime());
    return tiff.build();
}

// An XPM of one pixel whose values line holds `blanks` blanks after its four numbers; with
// `blanksAfterLine` they stand after the line instead, where they cost a header reader nothing.
inline QByteArray paddedXpm(int blanks, bool blanksAfterLine = false)
{
    const QByteArray padding(blanks, ' ');
    return QByteArray("/* XPM */\nstatic char *p[] = {\n\"1 1 1 1") + (blanksAfterLine ? QByteArray() : padding)
           + "\"," + (blanksAfterLine ? padding : QByteArray()) + "\n\"a c #C8285A\",\n\"a\"};\n";
}

} // namespace HostilePicture
