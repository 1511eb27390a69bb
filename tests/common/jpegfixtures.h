#pragma once

// Builders for JPEG and TIFF fixtures: the tests make every picture they read, down to the
// byte, so that each hostile case is a small change of a known good file.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QMap>
#include <QPair>

namespace JpegFixture {

// A TIFF structure (the body of an EXIF segment, or a whole TIFF file) of directories
// whose links and value offsets are worked out when it is built.
class TiffBuilder
{
public:
    enum Format : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7, SRational = 10 };

    explicit TiffBuilder(bool bigEndian) : m_bigEndian(bigEndian) { addDirectory(); }

    bool bigEndian() const { return m_bigEndian; }

    // A new directory; directory 0, the first, exists from the start.
    int addDirectory()
    {
        m_directories.append(Directory());
        return int(m_directories.size()) - 1;
    }

    // An entry with its value bytes in the structure's byte order.
    void addRaw(int dir, quint16 tag, quint16 format, quint32 count, const QByteArray &value)
    {
        m_directories[dir].entries.append({tag, format, count, value, -1, {}});
    }
    void addShort(int dir, quint16 tag, quint16 value) { addRaw(dir, tag, Short, 1, u16(value)); }
    void addLong(int dir, quint16 tag, quint32 value) { addRaw(dir, tag, Long, 1, u32(value)); }
    void addRational(int dir, quint16 tag, quint32 numerator, quint32 denominator)
    {
        addRaw(dir, tag, Rational, 1, u32(numerator) + u32(denominator));
    }
    void addSRational(int dir, quint16 tag, qint32 numerator, qint32 denominator)
    {
        addRaw(dir, tag, SRational, 1, u32(quint32(numerator)) + u32(quint32(denominator)));
    }
    void addAscii(int dir, quint16 tag, const QByteArray &text)
    {
        addRaw(dir, tag, Ascii, quint32(text.size() + 1), text + '\0');
    }
    // A LONG entry holding the offset of another directory.
    void addLink(int dir, quint16 tag, int target)
    {
        m_directories[dir].entries.append({tag, Long, 1, {}, target, {}});
    }
    // A LONG entry holding the offset of a block of bytes stored after the directory.
    void addBlobOffset(int dir, quint16 tag, const QByteArray &blob)
    {
        m_directories[dir].entries.append({tag, Long, 1, {}, -1, blob});
    }
    void setNext(int dir, int target) { m_directories[dir].next = target; }
    // Bytes put in front of a directory, to move it away from the header.
    void setPadding(int dir, int bytes) { m_directories[dir].padding = bytes; }

    QByteArray build()
    {
        // First pass: where each directory starts; second: the bytes.
        quint32 at = 8;
        for (Directory &d : m_directories) {
            at += quint32(d.padding);
            d.offset = at;
            at += quint32(tableSize(d) + dataSize(d));
        }
        QByteArray out = m_bigEndian ? QByteArray("MM") : QByteArray("II");
        out += u16(42) + u32(m_directories.isEmpty() ? 0 : m_directories.first().offset);
        for (const Directory &d : m_directories) {
            out.append(QByteArray(d.padding, '\0'));
            QByteArray table = u16(quint16(d.entries.size()));
            QByteArray data;
            const quint32 dataStart = d.offset + quint32(tableSize(d));
            for (const Entry &e : d.entries) {
                table += u16(e.tag) + u16(e.format) + u32(e.count);
                if (e.link >= 0) {
                    table += u32(m_directories.at(e.link).offset);
                } else if (!e.blob.isEmpty()) {
                    table += u32(dataStart + quint32(data.size()));
                    data += padded(e.blob);
                } else if (e.value.size() <= 4) {
                    table += e.value + QByteArray(4 - e.value.size(), '\0');
                } else {
                    table += u32(dataStart + quint32(data.size()));
                    data += padded(e.value);
                }
            }
            table += u32(d.next >= 0 ? m_directories.at(d.next).offset : 0);
            out += table + data;
        }
        return out;
    }

    // After build(): where a directory and one of its entries start.
    quint32 directoryOffset(int dir) const { return m_directories.at(dir).offset; }
    quint32 entryOffset(int dir, int entry) const { return directoryOffset(dir) + 2 + 12 * quint32(entry); }
    quint32 nextLinkOffset(int dir) const
    {
        return directoryOffset(dir) + 2 + 12 * quint32(m_directories.at(dir).entries.size());
    }

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, '\0');
        b[m_bigEndian ? 0 : 1] = char(v >> 8);
        b[m_bigEndian ? 1 : 0] = char(v & 0xFF);
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        return m_bigEndian ? u16(quint16(v >> 16)) + u16(quint16(v & 0xFFFF))
                           : u16(quint16(v & 0xFFFF)) + u16(quint16(v >> 16));
    }
    // Overwrites four bytes of a built structure.
    void put32(QByteArray &built, quint32 at, quint32 v) const { built.replace(int(at), 4, u32(v)); }
    void put16(QByteArray &built, quint32 at, quint16 v) const { built.replace(int(at), 2, u16(v)); }

private:
    struct Entry
    {
        quint16 tag;
        quint16 format;
        quint32 count;
        QByteArray value;
        int link;
        QByteArray blob;
    };
    struct Directory
    {
        QList<Entry> entries;
        int next = -1;
        int padding = 0;
        quint32 offset = 0;
    };

    static QByteArray padded(const QByteArray &bytes) { return bytes.size() % 2 ? bytes + '\0' : bytes; }
    static int tableSize(const Directory &d) { return 2 + 12 * int(d.entries.size()) + 4; }
    static int dataSize(const Directory &d)
    {
        int size = 0;
        for (const Entry &e : d.entries) {
            if (!e.blob.isEmpty())
                size += int(padded(e.blob).size());
            else if (e.link < 0 && e.value.size() > 4)
                size += int(padded(e.value).size());
        }
        return size;
    }

    bool m_bigEndian;
    QList<Directory> m_directories;
};

// The facts the standard EXIF fixture carries, as a reader should report them.
struct StandardFacts
{
    static QByteArray make() { return "Lumo Test Camera"; }
    static QByteArray model() { return "LT-1 Mark II"; }
    static QByteArray dateTime() { return "2006:07:14 18:30:05"; }
    static constexpr int orientation = 6;
    static constexpr double exposureTime = 1.0 / 250;
    static constexpr double aperture = 2.8;
    static constexpr int exposureProgram = 2;
    static constexpr int isoSpeed = 100;
    static constexpr int compressionLevel = 4;
    static constexpr double brightness = 5.3;
    static constexpr double exposureBias = -0.7;
    static constexpr double subjectDistance = 3.5;
    static constexpr int meteringMode = 5;
    static constexpr int lightSource = 1;
    static constexpr int flash = 1; // stored as 0x19: fired, auto mode
    static constexpr double focalLength = 50;
    static constexpr double focalPlaneResolution = 2500;
    static constexpr double focalPlaneUnit = 0.3937007; // centimetres
    static constexpr double resolution = 300;
    static constexpr double resolutionUnit = 1.0; // inches
    static constexpr int pixelWidth = 4000;
};

struct ExifOptions
{
    bool bigEndian = false;
    int orientation = StandardFacts::orientation;
    int iso = StandardFacts::isoSpeed;
    QByteArray dateTime = StandardFacts::dateTime();
    QByteArray thumbnail; // a JPEG for IFD1; none when empty
};

// A TIFF structure of a camera's EXIF: IFD0 with the camera, orientation and resolution,
// the EXIF directory with the exposure facts and an interoperability directory, and IFD1
// with an embedded thumbnail.
inline QByteArray standardTiff(const ExifOptions &options = ExifOptions())
{
    TiffBuilder t(options.bigEndian);
    const int exif = t.addDirectory();
    const int interop = t.addDirectory();
    t.addAscii(0, 271, StandardFacts::make());
    t.addAscii(0, 272, StandardFacts::model());
    t.addShort(0, 274, quint16(options.orientation));
    t.addRational(0, 282, 300, 1);
    t.addRational(0, 283, 600, 2);
    t.addShort(0, 296, 2);
    t.addLink(0, 34665, exif);
    t.addRational(exif, 33434, 1, 250);
    t.addRational(exif, 33437, 28, 10);
    t.addShort(exif, 34850, quint16(StandardFacts::exposureProgram));
    t.addShort(exif, 34855, quint16(options.iso));
    t.addRaw(exif, 36864, TiffBuilder::Undefined, 4, "0230");
    if (!options.dateTime.isNull())
        t.addAscii(exif, 36867, options.dateTime);
    t.addRational(exif, 37122, 4, 1);
    // Shutter speed and aperture value are ignored while exposure time and f-number are set.
    t.addSRational(exif, 37377, 1, 1);
    t.addRational(exif, 37378, 1, 1);
    t.addSRational(exif, 37379, 53, 10);
    t.addSRational(exif, 37380, -7, 10);
    t.addRational(exif, 37382, 35, 10);
    t.addShort(exif, 37383, quint16(StandardFacts::meteringMode));
    t.addShort(exif, 37384, quint16(StandardFacts::lightSource));
    t.addShort(exif, 37385, 0x19);
    t.addRational(exif, 37386, 50, 1);
    t.addLong(exif, 40962, StandardFacts::pixelWidth);
    t.addLong(exif, 40963, 3000);
    t.addLink(exif, 40965, interop);
    t.addRational(exif, 41486, 5000, 2);
    t.addRational(exif, 41487, 2500, 1);
    t.addShort(exif, 41488, 3);
    t.addAscii(interop, 1, "R98");
    if (!options.thumbnail.isEmpty()) {
        const int ifd1 = t.addDirectory();
        t.setNext(0, ifd1);
        t.addShort(ifd1, 259, 6);
        t.addBlobOffset(ifd1, 513, options.thumbnail);
        t.addLong(ifd1, 514, quint32(options.thumbnail.size()));
    }
    return t.build();
}

inline QByteArray exifPayload(const QByteArray &tiff)
{
    return QByteArray("Exif\0\0", 6) + tiff;
}

// One marker segment: 0xFF, the marker, the 16-bit length (counting itself), the payload.
inline QByteArray segment(int marker, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    QByteArray s;
    s.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    return s + payload;
}

enum class Encoding { Baseline, Progressive };

// The picture as Qt's JPEG writer encodes it (a JFIF file without EXIF).
inline QByteArray encodeJpeg(const QImage &image, Encoding encoding = Encoding::Baseline, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(encoding == Encoding::Progressive);
    writer.write(image);
    return bytes;
}

// The segments put in right after the start of image.
inline QByteArray insertAfterSoi(const QByteArray &jpeg, const QByteArray &segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

inline QImage colourPicture(int width, int height, QColor colour = QColor(200, 40, 90))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A JPEG of the given size whose frame carries the standard EXIF segment.
inline QByteArray standardJpeg(const ExifOptions &options = ExifOptions(), int width = 48, int height = 32,
                               Encoding encoding = Encoding::Baseline)
{
    return insertAfterSoi(encodeJpeg(colourPicture(width, height), encoding),
                          segment(0xE1, exifPayload(standardTiff(options))));
}

// A CMYK JPEG (Adobe marker, four components), every sample 128: written by hand because Qt
// writes no CMYK. Each 8 by 8 block is a DC difference of 0 and an end of block, one bit
// each with the one-code tables below, so every group of four blocks is one zero byte.
inline QByteArray cmykJpeg(int width, int height)
{
    QByteArray out("\xFF\xD8", 2);
    out += segment(0xEE, QByteArray("Adobe\x00\x64\x00\x00\x00\x00\x00", 12));
    out += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame;
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF)).append(char(4));
    for (int c = 1; c <= 4; ++c)
        frame.append(char(c)).append(char(0x11)).append(char(0));
    out += segment(0xC0, frame);
    QByteArray table(1, '\0');
    table += QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray acTable = table;
    acTable[0] = char(0x10);
    out += segment(0xC4, table + acTable);
    QByteArray scan(1, char(4));
    for (int c = 1; c <= 4; ++c)
        scan.append(char(c)).append(char(0));
    scan.append(char(0)).append(char(63)).append(char(0));
    out += segment(0xDA, scan);
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    out += QByteArray(blocks, '\0');
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

// The number of colour components and the frame marker of a JPEG's first frame header;
// 0 when there is none.
inline int frameComponents(const QByteArray &jpeg, int *frameMarker = nullptr)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (marker >= 0xC0 && marker <= 0xC2 && at + 9 < jpeg.size()) {
            if (frameMarker)
                *frameMarker = marker;
            return uchar(jpeg.at(at + 9));
        }
        at += 2 + length;
    }
    return 0;
}

// Where the picture data starts: just after the start-of-scan segment.
inline int endOfScanHeader(const QByteArray &jpeg)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        at += 2 + length;
        if (marker == 0xDA)
            return at;
    }
    return -1;
}

// Where the first frame header ends.
inline int endOfFrameHeader(const QByteArray &jpeg)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        at += 2 + length;
        if (marker >= 0xC0 && marker <= 0xC2)
            return at;
    }
    return -1;
}

// The natural-order index of each zig-zag position, as DQT segments store the tables.
constexpr int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The quantisation tables a JPEG file defines, by table number, each in natural order.
inline QMap<int, QList<int>> quantisationTables(const QByteArray &jpeg)
{
    QMap<int, QList<int>> tables;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            int p = at + 4;
            while (p < at + 2 + length) {
                const int precision = uchar(jpeg.at(p)) >> 4;
                const int number = uchar(jpeg.at(p)) & 0x0F;
                ++p;
                QList<int> table(64);
                for (int i = 0; i < 64; ++i) {
                    table[kZigZag[i]] =
                        precision ? (uchar(jpeg.at(p)) << 8) | uchar(jpeg.at(p + 1)) : uchar(jpeg.at(p));
                    p += precision ? 2 : 1;
                }
                tables[number] = table;
            }
        }
        at += 2 + length;
    }
    return tables;
}

// The (horizontal, vertical) sampling factors of each component of the first frame.
inline QList<QPair<int, int>> samplingFactors(const QByteArray &jpeg)
{
    QList<QPair<int, int>> factors;
    const int end = endOfFrameHeader(jpeg);
    if (end < 0)
        return factors;
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (marker >= 0xC0 && marker <= 0xC2) {
            const int components = uchar(jpeg.at(at + 9));
            for (int c = 0; c < components; ++c) {
                const int sampling = uchar(jpeg.at(at + 11 + 3 * c));
                factors.append({sampling >> 4, sampling & 0x0F});
            }
            return factors;
        }
        at += 2 + length;
    }
    return factors;
}

// The value in the given number of bytes, most significant first.
inline QByteArray bigEndianBytes(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A 255 x 257 grey code stream cut into tiles of one pixel (65535, the most the format
// allows), with the first tile's (empty) data. OpenJPEG took 10 s and 650 MB for it.
inline QByteArray jpeg2000TileBomb()
{
    const auto be = bigEndianBytes;
    QByteArray stream("\xFF\x4F", 2);
    stream += QByteArray("\xFF\x51", 2) + be(41, 2) + be(0, 2) + be(255, 4) + be(257, 4) + be(0, 4) + be(0, 4)
        + be(1, 4) + be(1, 4) + be(0, 4) + be(0, 4) + be(1, 2) + QByteArray("\x07\x01\x01", 3);
    stream += QByteArray("\xFF\x52", 2) + be(12, 2) + QByteArray("\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 10);
    stream += QByteArray("\xFF\x5C", 2) + be(4, 2) + QByteArray("\x40\x40", 2);
    stream += QByteArray("\xFF\x90", 2) + be(10, 2) + be(0, 2) + be(15, 4) + QByteArray("\x00\x01", 2);
    stream += QByteArray("\xFF\x93\x00", 3);
    return stream + QByteArray("\xFF\xD9", 2);
}

} // namespace JpegFixture
