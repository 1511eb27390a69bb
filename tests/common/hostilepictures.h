#pragma once

// Small picture files that lie or are cut short, made byte by byte: every size question and
// every reader must answer them at once, and what one reader refused no other may read.

#include "jpegfixtures.h"
#include "picturefixtures.h"
#include "webpfixtures.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <utility>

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

// A progressive JPEG of 16 x 16 whose frame header claims 16 383 x 16 384 (or the size
// given), its data cut short: 426 bytes for which a reader that reads the scans first fills
// 800 MB.
inline QByteArray claimingProgressiveJpeg(int width = 16383, int height = 16384)
{
    QByteArray jpeg =
        JpegFixture::encodeJpeg(JpegFixture::colourPicture(16, 16), JpegFixture::Encoding::Progressive, 75);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0)
        return QByteArray();
    jpeg.replace(frame + 5, 4, JpegFixture::bigEndianBytes(quint32(height), 2) + JpegFixture::bigEndianBytes(quint32(width), 2));
    return jpeg.left(jpeg.size() - 6);
}

// Bits written most significant first, a byte of 0xFF followed by a stuffed zero as JPEG
// data wants it; the last byte filled with ones.
class JpegBits
{
public:
    void put(quint32 value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            m_byte = (m_byte << 1) | ((value >> bit) & 1);
            if (++m_count == 8)
                flushByte();
        }
    }
    QByteArray take()
    {
        if (m_count > 0)
            put((1u << (8 - m_count)) - 1, 8 - m_count);
        return std::exchange(m_bytes, QByteArray());
    }

private:
    void flushByte()
    {
        m_bytes.append(char(m_byte));
        if (m_byte == 0xFF)
            m_bytes.append('\0');
        m_byte = 0;
        m_count = 0;
    }
    QByteArray m_bytes;
    quint32 m_byte = 0;
    int m_count = 0;
};

// A progressive JPEG written byte by byte. Its components each have their sampling factors
// (both the same); the DC table codes the difference 0 in one bit and the AC table each end
// of band run (symbols 0x00 to 0xE0) in four. The first scan brings the DC coefficients of
// all components (or one scan each), every block 0; each further scan the AC coefficients 1
// to 63 of one component, as runs of empty blocks over all of them: whole pictures of valid
// data in a few bytes a scan. Without data the scans hold no byte at all.
struct ProgressiveShape
{
    int width = 256;
    int height = 256;
    QList<int> sampling = {1}; // per component
    bool interleavedDc = true;
    int acScans = 10;          // after the DC scans
    int acComponent = 0;       // the component of the AC scans
    bool withData = true;
};

inline QByteArray progressiveJpeg(const ProgressiveShape &shape)
{
    using JpegFixture::segment;
    const int components = int(shape.sampling.size());
    int maxSampling = 1;
    for (int factor : shape.sampling)
        maxSampling = std::max(maxSampling, factor);
    const int mcuSide = 8 * maxSampling;
    const int mcus = ((shape.width + mcuSide - 1) / mcuSide) * ((shape.height + mcuSide - 1) / mcuSide);
    QByteArray out("\xFF\xD8", 2);
    out += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame(1, char(8));
    frame += JpegFixture::bigEndianBytes(quint32(shape.height), 2) + JpegFixture::bigEndianBytes(quint32(shape.width), 2);
    frame += char(components);
    for (int c = 0; c < components; ++c)
        frame += QByteArray(1, char(c + 1)) + char((shape.sampling.at(c) << 4) | shape.sampling.at(c)) + '\0';
    out += segment(0xC2, frame);
    // Counts of codes by length 1 to 16, then the symbols.
    QByteArray dc(1, '\0');
    dc += QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray ac(1, '\x10');
    ac += QByteArray(3, '\0') + QByteArray(1, '\x0F') + QByteArray(12, '\0');
    for (int run = 0; run < 15; ++run)
        ac += char(run << 4);
    out += segment(0xC4, dc + ac);

    // The blocks of a component in a scan of its own: its own width and height in blocks.
    const auto blocksOf = [&](int component) {
        const int factor = shape.sampling.at(component);
        const int side = 8 * maxSampling;
        return qint64((shape.width * factor + side - 1) / side) * ((shape.height * factor + side - 1) / side);
    };
    const auto dcScan = [&](const QList<int> &inScan, qint64 blocks) {
        QByteArray header(1, char(inScan.size()));
        for (int c : inScan)
            header += QByteArray(1, char(c + 1)) + '\0';
        out += segment(0xDA, header + QByteArray("\x00\x00\x00", 3));
        if (shape.withData)
            out += QByteArray((blocks + 7) / 8, '\0');
    };
    if (shape.interleavedDc) {
        QList<int> all;
        int blocksInMcu = 0;
        for (int c = 0; c < components; ++c) {
            all.append(c);
            blocksInMcu += shape.sampling.at(c) * shape.sampling.at(c);
        }
        dcScan(all, components == 1 ? blocksOf(0) : qint64(mcus) * blocksInMcu);
    } else {
        for (int c = 0; c < components; ++c)
            dcScan({c}, blocksOf(c));
    }

    const qint64 blocks = blocksOf(shape.acComponent);
    QByteArray runs;
    if (shape.withData) {
        JpegBits bits;
        for (qint64 left = blocks; left > 0;) {
            const qint64 run = std::min<qint64>(left, 32767);
            int r = 0;
            while ((qint64(2) << r) <= run)
                ++r;
            bits.put(quint32(r), 4);
            bits.put(quint32(run - (qint64(1) << r)), r);
            left -= run;
        }
        runs = bits.take();
    }
    const QByteArray acScan = QByteArray(1, '\x01') + char(shape.acComponent + 1) + '\0' + QByteArray("\x01\x3F\x00", 3);
    for (int scan = 0; scan < shape.acScans; ++scan)
        out += segment(0xDA, acScan) + runs;
    return out + QByteArray("\xFF\xD9", 2);
}

// An arithmetic-coded JPEG of one grey, written by cjpeg at the size; empty without the tool.
// A picture of one grey takes a few bytes of data whatever its size, as only arithmetic
// coding allows.
inline QByteArray arithmeticJpeg(const QSize &size, bool progressive = false)
{
    QTemporaryDir folder;
    const QString grey = folder.filePath(QStringLiteral("grey.pgm"));
    QFile file(grey);
    if (!PictureFixture::haveTool(QStringLiteral("cjpeg")) || !file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.write(QStringLiteral("P5\n%1 %2\n255\n").arg(size.width()).arg(size.height()).toLatin1());
    const QByteArray row(size.width(), char(90));
    for (int y = 0; y < size.height(); ++y)
        file.write(row);
    file.close();
    QStringList arguments{QStringLiteral("-arithmetic"), QStringLiteral("-grayscale")};
    if (progressive)
        arguments << QStringLiteral("-progressive");
    return PictureFixture::runTool(QStringLiteral("cjpeg"), arguments << grey);
}

// The JPEG with a comment of so many bytes after its start: bytes that describe no pixel.
inline QByteArray paddedJpeg(const QByteArray &jpeg, int bytes)
{
    return JpegFixture::insertAfterSoi(jpeg, JpegFixture::segment(0xFE, QByteArray(bytes, 'x')));
}

// A BMP of 8 bits a pixel (a grey palette) whose data is coded so (run-length coded when
// rle, else the rows as stored).
inline QByteArray bitmap(int width, int height, const QByteArray &data, bool rle)
{
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(3, char(i)) + '\0';
    const quint32 offset = 14 + 40 + quint32(palette.size());
    QByteArray out("BM");
    PictureFixture::put32(out, offset + quint32(data.size()));
    PictureFixture::put32(out, 0);
    PictureFixture::put32(out, offset);
    PictureFixture::put32(out, 40);
    PictureFixture::put32(out, quint32(width));
    PictureFixture::put32(out, quint32(height));
    PictureFixture::put16(out, 1);
    PictureFixture::put16(out, 8);
    PictureFixture::put32(out, rle ? 1 : 0);
    PictureFixture::put32(out, quint32(data.size()));
    PictureFixture::put32(out, 2835);
    PictureFixture::put32(out, 2835);
    PictureFixture::put32(out, 256);
    PictureFixture::put32(out, 0);
    return out + palette + data;
}

// Run-length data of a BMP that ends every line at once and then the picture: each line
// and all of them stand for pixels that the data never describes.
inline QByteArray emptyRunLengthLines(int lines)
{
    return QByteArray("\x00\x00", 2).repeated(lines) + QByteArray("\x00\x01", 2);
}

// A TIFF of the compression claiming the size in one strip of so many rows, with so many
// bytes of nothing for data; its samples are YCbCr for the JPEG compressions (6 and 7), else
// grey.
inline QByteArray stripTiff(quint32 width, quint32 height, quint32 rowsPerStrip, quint16 compression, int dataBytes)
{
    const bool jpeg = compression == 6 || compression == 7;
    JpegFixture::TiffBuilder tiff(false);
    tiff.addLong(0, 256, width);
    tiff.addLong(0, 257, height);
    tiff.addShort(0, 258, 8);
    tiff.addShort(0, 259, compression);
    tiff.addShort(0, 262, jpeg ? 6 : 1);
    tiff.addBlobOffset(0, 273, QByteArray(dataBytes, '\0'));
    tiff.addShort(0, 277, jpeg ? 3 : 1);
    tiff.addLong(0, 278, rowsPerStrip);
    tiff.addLong(0, 279, quint32(dataBytes));
    return tiff.build();
}

// A TIFF of old-style JPEG compression (6) claiming the size in one strip of so many rows,
// with 900 bytes of nothing for data.
inline QByteArray oldJpegTiff(quint32 width, quint32 height, quint32 rowsPerStrip)
{
    return stripTiff(width, height, rowsPerStrip, 6, 900);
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

// A JPEG of one grey component whose frame (SOF0, SOF2 or SOF9) claims the size, tables and
// one scan header, then zeros for data.
inline QByteArray claimingGreyJpeg(int frameMarker, int width, int height)
{
    using JpegFixture::segment;
    QByteArray out("\xFF\xD8", 2);
    out += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    out += segment(frameMarker, QByteArray(1, char(8)) + JpegFixture::bigEndianBytes(quint32(height), 2)
                                    + JpegFixture::bigEndianBytes(quint32(width), 2) + QByteArray("\x01\x01\x11\x00", 4));
    if (frameMarker != 0xC9) {
        // One code of one bit each: the difference 0, the end of the block.
        const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
        out += segment(0xC4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x10') + oneCode);
    }
    const bool progressive = frameMarker == 0xC2;
    out += segment(0xDA, QByteArray("\x01\x01\x00", 3) + (progressive ? QByteArray("\x00\x00\x00", 3)
                                                                      : QByteArray("\x00\x3F\x00", 3)));
    return out;
}

// 300 bytes in each format the program reads, each claiming 16384 x 16384 pixels (a
// metafile 100 inches a side): a name whose suffix leads to the format's reader, and the
// bytes. Every road must refuse each from its header.
inline QList<std::pair<QString, QByteArray>> claimingInEveryFormat()
{
    constexpr int side = 16384;
    constexpr int fileBytes = 300;
    const auto to300 = [](QByteArray bytes, char filler = '\0') {
        bytes.append(QByteArray(std::max<qsizetype>(0, fileBytes - bytes.size()), filler));
        return bytes.left(fileBytes);
    };
    QList<std::pair<QString, QByteArray>> files;
    files.append({QStringLiteral("baseline.jpg"), to300(claimingGreyJpeg(0xC0, side, side))});
    files.append({QStringLiteral("progressive.jpg"), to300(claimingGreyJpeg(0xC2, side, side))});
    files.append({QStringLiteral("arithmetic.jpg"), to300(claimingGreyJpeg(0xC9, side, side))});
    files.append({QStringLiteral("picture.png"), to300(datedPng(side, side))});
    const auto tiff = [&](quint16 compression) { return to300(stripTiff(side, side, side, compression, 100)); };
    files.append({QStringLiteral("plain.tif"), tiff(1)});
    files.append({QStringLiteral("lzw.tif"), tiff(5)});
    files.append({QStringLiteral("deflate.tif"), tiff(8)});
    files.append({QStringLiteral("oldjpeg.tif"), tiff(6)});
    files.append({QStringLiteral("jpeg.tif"), tiff(7)});
    const auto bmp = [&](int bits, int compression, const QByteArray &data) {
        QByteArray out("BM");
        PictureFixture::put32(out, fileBytes);
        PictureFixture::put32(out, 0);
        PictureFixture::put32(out, 14 + 40 + 8);
        PictureFixture::put32(out, 40);
        PictureFixture::put32(out, side);
        PictureFixture::put32(out, side);
        PictureFixture::put16(out, 1);
        PictureFixture::put16(out, bits);
        PictureFixture::put32(out, quint32(compression));
        PictureFixture::put32(out, quint32(fileBytes - 62));
        PictureFixture::put32(out, 2835);
        PictureFixture::put32(out, 2835);
        PictureFixture::put32(out, 2);
        PictureFixture::put32(out, 0);
        out += QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
        return to300(out + data);
    };
    files.append({QStringLiteral("rle8.bmp"), bmp(8, 1, QByteArray("\xFF\x01", 2).repeated(119))});
    files.append({QStringLiteral("rle4.bmp"), bmp(4, 2, QByteArray("\xFF\x11", 2).repeated(119))});
    files.append({QStringLiteral("plain.bmp"), bmp(1, 0, QByteArray(238, '\x55'))});
    const auto tga = [&](int type, int bits) {
        QByteArray out(18, '\0');
        out[2] = char(type);
        qToLittleEndian<quint16>(quint16(side), out.data() + 12);
        qToLittleEndian<quint16>(quint16(side), out.data() + 14);
        out[16] = char(bits);
        const QByteArray packet = bits == 8 ? QByteArray("\xFF\x5A", 2) : QByteArray("\xFF\x5A\x28\xC8", 4);
        return to300(out + packet.repeated(100));
    };
    files.append({QStringLiteral("grey-rle.tga"), tga(11, 8)});
    files.append({QStringLiteral("colour-rle.tga"), tga(10, 24)});
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    qToLittleEndian<quint16>(quint16(side - 1), pcx.data() + 8);
    qToLittleEndian<quint16>(quint16(side - 1), pcx.data() + 10);
    pcx[65] = 1;
    qToLittleEndian<quint16>(quint16(side), pcx.data() + 66);
    files.append({QStringLiteral("picture.pcx"), to300(pcx + QByteArray("\xFF\x5A", 2).repeated(100))});
    QByteArray psd("8BPS");
    psd += QByteArray("\x00\x01", 2) + QByteArray(6, '\0') + QByteArray("\x00\x03", 2);
    psd += JpegFixture::bigEndianBytes(side, 4) + JpegFixture::bigEndianBytes(side, 4);
    psd += QByteArray("\x00\x08\x00\x03", 4) + QByteArray(12, '\0') + QByteArray("\x00\x01", 2);
    files.append({QStringLiteral("picture.psd"), to300(psd + QByteArray("\x81\x5A", 2).repeated(100))});
    const QByteArray sizeLine = QByteArray::number(side) + ' ' + QByteArray::number(side) + '\n';
    files.append({QStringLiteral("raw.pbm"), to300("P4\n" + sizeLine)});
    files.append({QStringLiteral("raw.pgm"), to300("P5\n" + sizeLine + "255\n")});
    files.append({QStringLiteral("raw.ppm"), to300("P6\n" + sizeLine + "255\n")});
    files.append({QStringLiteral("plain.pbm"), to300("P1\n" + sizeLine, '0')});
    files.append({QStringLiteral("plain.pgm"), to300("P2\n" + sizeLine + "255\n", '7')});
    files.append({QStringLiteral("plain.ppm"), to300("P3\n" + sizeLine + "255\n", '7')});
    files.append({QStringLiteral("picture.xpm"),
                  to300("/* XPM */\nstatic char *p[] = {\n\"" + sizeLine.trimmed() + " 1 1\",\n\"a c #C8285A\",\n\"", 'a')});
    files.append({QStringLiteral("picture.xbm"),
                  to300("#define p_width " + QByteArray::number(side) + "\n#define p_height " + QByteArray::number(side)
                            + "\nstatic char p_bits[] = {\n",
                        '0')});
    QByteArray gif("GIF89a");
    PictureFixture::put16(gif, side);
    PictureFixture::put16(gif, side);
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9);
    gif += ',' + QByteArray(4, '\0');
    PictureFixture::put16(gif, side);
    PictureFixture::put16(gif, side);
    gif += QByteArray("\x00\x02", 2);
    for (int block = 0; block < 4; ++block)
        gif += char(50) + QByteArray(50, '\0');
    files.append({QStringLiteral("picture.gif"), to300(gif + QByteArray("\x00\x3B", 2))});
    // Qt reads by the content whatever the name: a WebP and an SVG named like a PNG.
    QByteArray lossless("\x2F", 1);
    const quint32 sides = quint32(side - 1) | (quint32(side - 1) << 14);
    lossless += char(sides & 0xFF) + QByteArray(1, char((sides >> 8) & 0xFF)) + char((sides >> 16) & 0xFF)
                + char((sides >> 24) & 0xFF);
    lossless += QByteArray(200, '\0');
    QByteArray webp("RIFF");
    PictureFixture::put32(webp, quint32(4 + 8 + lossless.size()));
    webp += "WEBPVP8L";
    PictureFixture::put32(webp, quint32(lossless.size()));
    files.append({QStringLiteral("webp.png"), to300(webp + lossless)});
    // A WebP is read by its content whatever it is called: lossy, and an animation whose
    // canvas claims the size.
    files.append({QStringLiteral("webp-lossy.jpg"),
                  to300(WebPFixture::file({{"VP8 ", WebPFixture::lossyStart(QSize(side - 1, side - 1))}}))});
    files.append({QStringLiteral("webp-animation.bmp"),
                  to300(WebPFixture::animation(QSize(side, side), QPoint(), QSize(16, 16), Qt::red))});
    files.append({QStringLiteral("svg.png"),
                  to300("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(side) + "\" height=\""
                            + QByteArray::number(side) + "\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>",
                        ' ')});
    QByteArray j2k = JpegFixture::jpeg2000TileBomb();
    j2k.replace(8, 8, JpegFixture::bigEndianBytes(side, 4) + JpegFixture::bigEndianBytes(side, 4));
    j2k.replace(24, 8, JpegFixture::bigEndianBytes(side, 4) + JpegFixture::bigEndianBytes(side, 4));
    j2k.chop(2);
    files.append({QStringLiteral("picture.j2k"), to300(j2k + QByteArray(200, '\0'))});
    files.append({QStringLiteral("drawing.wmf"), to300(PictureFixture::wmf(Qt::red, QSize(30000, 30000), 300))});
    return files;
}

// An SVG drawing of 64 x 48 of two kilobytes whose groups each use the one below four times,
// fourteen deep: drawing it takes seconds.
inline QByteArray nestedDrawing()
{
    QByteArray drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                         "width=\"64\" height=\"48\"><defs><g id=\"g0\"><circle r=\"20\" cx=\"32\" cy=\"24\"/></g>";
    for (int level = 1; level <= 14; ++level) {
        drawing += "<g id=\"g" + QByteArray::number(level) + "\">";
        for (int use = 0; use < 4; ++use)
            drawing += "<use xlink:href=\"#g" + QByteArray::number(level - 1) + "\"/>";
        drawing += "</g>";
    }
    return drawing + "</defs><use xlink:href=\"#g14\"/></svg>";
}

} // namespace HostilePicture
