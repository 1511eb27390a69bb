/*
 * Collects EXIF facts, picture size and capture time from JPEG, TIFF and PNG files into one
 * ETExifInfo. readPicture() picks a reader by the file's first bytes; each reader finds the TIFF
 * structure in its container, wraps it in a Bytes that knows the byte order and checks every
 * offset, and passes it to parseTiff(). From there parseDirectory(), parseDirectoryEntries() and
 * parseEntry() call each other, as entries link to further directories. They share the list of
 * visited directories and the number of the current one, so an object parses one structure at a
 * time. Facts are stored as they are met, so a reader that returns false may already have filled
 * some of them.
 */
#include "platform/jpegcodec/etexifparser.h"

#include "core/etlogging.h"

#include <QDateTime>
#include <QDebug>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bytes per component of the TIFF formats 0 to 12.
constexpr int kExifParserFormatCount = 13;
// Indexed by an entry's format code. parseEntry() refuses codes from 13 up before it looks here;
// code 0 has size 0, so its value counts as empty.
constexpr int kExifParserFormatSizes[kExifParserFormatCount] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// The numbers are the tags as they stand in the file. parseEntry() casts whatever tag it reads to
// this type, so values not listed here occur and end in its default case.
enum class ExifParserTag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    Make = 271,
    Model = 272,
    Orientation = 274,
    XResolution = 282,
    YResolution = 283,
    ResolutionUnit = 296,
    DateTime = 306,
    ExposureTime = 33434,
    FNumber = 33437,
    ExifOffset = 34665,
    ExposureProgram = 34850,
    IsoSpeed = 34855,
    DateTimeOriginal = 36867,
    CompressedBitsPerPixel = 37122,
    ShutterSpeedValue = 37377,
    ApertureValue = 37378,
    BrightnessValue = 37379,
    ExposureBiasValue = 37380,
    MaxApertureValue = 37381,
    SubjectDistance = 37382,
    MeteringMode = 37383,
    LightSource = 37384,
    Flash = 37385,
    FocalLength = 37386,
    PixelXDimension = 40962,
    PixelYDimension = 40963,
    InteropOffset = 40965,
    FocalPlaneXResolution = 41486,
    FocalPlaneYResolution = 41487,
    FocalPlaneResolutionUnit = 41488,
};

enum ExifParserMarker {
    kExifParserSoi = 0xD8,
    kExifParserEoi = 0xD9,
    kExifParserSos = 0xDA,
    kExifParserApp0 = 0xE0,
    kExifParserApp1 = 0xE1,
    kExifParserComment = 0xFE,
};
// The 0xFF that begins a marker is counted as well: six in a row are accepted, the seventh ends
// the reading.
constexpr int kExifParserMaxPadding = 6;

bool exifParserIsFrameMarker(int marker)
{
    // SOF0-SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Numbers from a file are clamped into the record's types; a plain conversion of an
// out-of-range double is undefined.
qint32 exifParserToInt(double value)
{
    // NaN has to go first: it compares false with both limits and would reach the conversion
    // below. Within the limits the fraction is cut off, so 2.9 becomes 2.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

// Infinity, as a division or a power of two may give, becomes the largest float, and NaN becomes
// 0, the value for an unknown fact.
float exifParserToFloat(double value)
{
    if (std::isnan(value))
        return 0;
    return float(std::clamp(value, -double(std::numeric_limits<float>::max()),
                            double(std::numeric_limits<float>::max())));
}

// The resolution unit codes as factors to inches; 0 for a code without a factor.
double exifParserUnitFactor(double code)
{
    // The code comes as a double from Bytes::number() and is cut to a whole number first. Callers
    // leave the record's unit as it is when they get 0.
    switch (exifParserToInt(code)) {
    case 1:
    case 2:
        return 1.0;
    case 3:
        return 0.3937007;
    case 4:
        return 0.03937008;
    case 5:
        return 0.00003937008;
    default:
        return 0;
    }
}

// For the numbers of the JPEG and PNG containers, which are big-endian whatever byte order the
// EXIF data inside them has: 01 02 gives 258.
quint16 exifParserBigU16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

quint32 exifParserBigU32(const uchar *p)
{
    // The casts come before the shifts, because a first byte of 0x80 or more shifted as an int
    // would run into its sign bit.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

constexpr uchar kExifParserPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A PNG capture time longer than this is no time.
constexpr int kExifParserPngTimeLength = 64;

// Inflates at most kExifParserPngTimeLength bytes of a zlib stream.
QByteArray exifParserInflatedStart(const QByteArray &compressed)
{
    // The buffer's size is the bound: inflate() is called once and stops when these 64 bytes are
    // full, however much the stream would expand to.
    QByteArray out(kExifParserPngTimeLength, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    // zlib's input pointer is not const by default, but inflate() only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    // avail_out is what remained free, so with 24 of the 64 bytes left over, 40 were produced.
    const qsizetype produced = out.size() - qsizetype(stream.avail_out);
    inflateEnd(&stream);
    // Z_OK means that there may be more, which is not wanted, and Z_BUF_ERROR that inflate() could
    // get no further; what was produced by then is kept.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return QByteArray();
    out.truncate(produced);
    return out;
}

// The text of a PNG text chunk (tEXt, zTXt or iTXt) when its keyword is the wanted one; a
// null array otherwise or when the chunk is malformed.
QByteArray exifParserPngText(const QByteArray &type, const QByteArray &data, const QByteArray &keyword)
{
    // The keyword runs up to the first zero byte. A chunk without one is malformed, and one with
    // another keyword is left before anything is inflated.
    const qsizetype end = data.indexOf('\0');
    if (end < 0 || data.left(end) != keyword)
        return QByteArray();
    qsizetype at = end + 1;
    bool compressed = type == "zTXt";
    if (type == "iTXt") {
        // Compression flag and method, then a language tag and a translated keyword.
        if (at + 2 > data.size())
            return QByteArray();
        // Only the flag decides whether the text is inflated; the method byte after it is stepped
        // over.
        compressed = data.at(at) != 0;
        at += 2;
        for (int skip = 0; skip < 2; ++skip) {
            const qsizetype zero = data.indexOf('\0', at);
            if (zero < 0)
                return QByteArray();
            at = zero + 1;
        }
    } else if (compressed) {
        ++at; // the compression method
    }
    // A zTXt chunk that ends with its keyword's zero byte has no method byte, and stepping over it
    // has moved one past the end. A position exactly at the end is an empty text and passes.
    if (at > data.size())
        return QByteArray();
    const QByteArray text = data.mid(at);
    return compressed ? exifParserInflatedStart(text) : text.left(kExifParserPngTimeLength);
}

// A PNG "Creation Time" as an EXIF time text. Writers use the EXIF form, ISO 8601 or the
// mail form of RFC 1123 that the PNG format suggests; a time with a zone is taken as the
// local time it was, as EXIF times and file times are.
QByteArray exifParserPngTime(const QByteArray &text)
{
    QString value = QString::fromUtf8(text).trimmed();
    QDateTime time;
    static const QString exifForm = QStringLiteral("yyyy:MM:dd HH:mm:ss");
    // The length is only a quick test. An ISO time without a zone also has 19 characters; it fails
    // this form and goes on to the next.
    if (value.size() == exifForm.size())
        time = QDateTime::fromString(value, exifForm);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::ISODate);
    if (!time.isValid()) {
        // The zone's name is rewritten as a number for the mail form: a text ending in "10:00:00
        // GMT" becomes one ending in "10:00:00 +0000".
        for (const QLatin1String zone : {QLatin1String(" GMT"), QLatin1String(" UTC"), QLatin1String(" UT")}) {
            if (value.endsWith(zone)) {
                value.chop(zone.size());
                value += QStringLiteral(" +0000");
                break;
            }
        }
        time = QDateTime::fromString(value, Qt::RFC2822Date);
    }
    if (!time.isValid())
        return QByteArray();
    // The EXIF text has no room for a zone, so the moment is turned into local time before the
    // zone is lost.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toLocalTime();
    return time.toString(exifForm).toLatin1();
}

} // namespace

// The bytes of a TIFF structure: an EXIF segment in memory or a whole TIFF file, read where
// the structure's offsets point and never beyond its size. A file is read in small pieces,
// at most kMaxFileReads of them, so that a directory of thousands of entries costs no more
// than a normal one.
class ETExifParser::Bytes
{
public:
    static constexpr int kMaxFileReads = 4096;

    // Neither constructor takes over what it is given: the memory or the open file belongs to the
    // caller and must outlast this object.
    Bytes(const uchar *data, quint64 size, bool bigEndian) : m_data(data), m_size(size), m_bigEndian(bigEndian) {}
    Bytes(FILE *file, quint64 size, bool bigEndian) : m_file(file), m_size(size), m_bigEndian(bigEndian) {}

    quint64 size() const { return m_size; }
    // Written as a subtraction so that a huge count cannot wrap a sum. With a size of 100, offset
    // 96 allows 4 bytes but not 5; an offset of 200 fails the first test, so the subtraction does
    // not go below zero.
    bool contains(quint64 offset, quint64 count) const { return offset <= m_size && count <= m_size - offset; }
    // True only once a read has been refused for the bound: exactly 4096 reads still count as a
    // complete parse.
    bool exhausted() const { return m_fileReads > kMaxFileReads; }

    // The one place where bytes are fetched, so the range check and the bound hold for all the
    // readers below. `out` must have room for count bytes. Reads from memory are not counted; each
    // read from a file seeks first, so the file's position is lost.
    bool read(quint64 offset, quint64 count, void *out) const
    {
        if (!contains(offset, count))
            return false;
        if (m_data) {
            std::memcpy(out, m_data + offset, count);
            return true;
        }
        if (++m_fileReads > kMaxFileReads)
            return false;
        return ::fseeko(m_file, off_t(offset), SEEK_SET) == 0 && std::fread(out, 1, count, m_file) == count;
    }

    bool u16(quint64 offset, quint16 *value) const
    {
        // In little-endian data 2A 00 gives 42; in big-endian data 00 2A does.
        uchar b[2];
        if (!read(offset, 2, b))
            return false;
        *value = m_bigEndian ? quint16((b[0] << 8) | b[1]) : quint16((b[1] << 8) | b[0]);
        return true;
    }

    bool u32(quint64 offset, quint32 *value) const
    {
        uchar b[4];
        if (!read(offset, 4, b))
            return false;
        *value = m_bigEndian ? (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3]
                             : (quint32(b[3]) << 24) | (quint32(b[2]) << 16) | (quint32(b[1]) << 8) | b[0];
        return true;
    }

    bool u64(quint64 offset, quint64 *value) const
    {
        quint32 first = 0;
        quint32 second = 0;
        // The halves are read in file order and swapped below for little-endian data. From a file
        // this costs two of the counted reads.
        if (!u32(offset, &first) || !u32(offset + 4, &second))
            return false;
        *value = m_bigEndian ? (quint64(first) << 32) | second : (quint64(second) << 32) | first;
        return true;
    }

    // The first component of a value as a number; texts, undefined bytes and an empty value
    // give 0.
    double number(quint64 offset, int format, quint32 components) const
    {
        // An entry with no components has no value to read, and its value field may hold anything.
        if (components == 0)
            return 0;
        quint16 s = 0;
        quint32 l = 0;
        quint64 q = 0;
        // Signed formats read the same bytes as the unsigned ones and reinterpret them: FF FF is
        // 65535 in format 3 and -1 in format 8.
        switch (format) {
        case 1:
        case 6: {
            uchar b = 0;
            if (!read(offset, 1, &b))
                return 0;
            return format == 1 ? double(b) : double(qint8(b));
        }
        case 3:
            return u16(offset, &s) ? double(s) : 0;
        case 8:
            return u16(offset, &s) ? double(qint16(s)) : 0;
        case 4:
            return u32(offset, &l) ? double(l) : 0;
        case 9:
            return u32(offset, &l) ? double(qint32(l)) : 0;
        case 5:
        case 10: {
            quint32 numerator = 0;
            quint32 denominator = 0;
            // A numerator and then a denominator of four bytes each: 1 and 125 give 0.008. A zero
            // denominator gives 0, which the record takes as unknown.
            if (!u32(offset, &numerator) || !u32(offset + 4, &denominator) || denominator == 0)
                return 0;
            return double(qint32(numerator)) / double(qint32(denominator));
        }
        case 11: {
            if (!u32(offset, &l))
                return 0;
            float f;
            // The four bytes are the float's bit pattern, already in the machine's order through
            // u32(). They are copied, since a conversion would turn the pattern into a number.
            std::memcpy(&f, &l, sizeof f);
            return f;
        }
        case 12: {
            if (!u64(offset, &q))
                return 0;
            double d;
            std::memcpy(&d, &q, sizeof d);
            return d;
        }
        default:
            return 0;
        }
    }

    // At most maxLength characters of a text value, up to its first zero byte.
    bool text(quint64 offset, quint64 byteCount, int maxLength, QByteArray *text) const
    {
        // The length is cut before the read, so a huge count in the file allocates no more than
        // maxLength: 500 bytes of text with a limit of 31 are read as 31.
        QByteArray result(int(std::min<quint64>(byteCount, quint64(maxLength))), Qt::Uninitialized);
        if (!read(offset, quint64(result.size()), result.data()))
            return false;
        // The zero byte is optional: a text that fills its field without one is kept whole. The
        // caller's text is replaced only after a successful read.
        const qsizetype zero = result.indexOf('\0');
        if (zero >= 0)
            result.truncate(zero);
        *text = result;
        return true;
    }

private:
    // When set, bytes come from memory; when null, from m_file.
    const uchar *m_data = nullptr;
    FILE *m_file = nullptr;
    quint64 m_size = 0;
    bool m_bigEndian = false;
    // Counts reads through const methods as well, hence mutable, and runs for the life of the
    // object, across all directories of a file.
    mutable int m_fileReads = 0;
};

// With no record given the facts go into the parser's own, so the methods need not test m_info for
// null. A record that is given must outlast the parser.
ETExifParser::ETExifParser(ETExifInfo *info) : m_info(info ? info : &m_ownInfo) {}

// Walks the segments from the start of the file until the scan begins, taking the size from the
// frame header and the facts from EXIF segments. Reaching the scan is the only success; a file
// that ends earlier or has too many counted sections returns false.
bool ETExifParser::readJpeg(FILE *file)
{
    m_sectionCount = 0;
    if (std::fgetc(file) != 0xFF || std::fgetc(file) != kExifParserSoi)
        return false;
    bool commentHeld = false;
    QByteArray data;
    while (m_sectionCount < kMaxSections) {
        int marker = 0;
        int padding = 0;
        while ((marker = std::fgetc(file)) == 0xFF) {
            if (++padding > kExifParserMaxPadding) {
                qCDebug(lumoPlatform, "too many padding unsigned chars");
                return false;
            }
        }
        // Each byte is read only if the one before it came, so testing the last one is enough to
        // notice the end of the file at any of the three.
        const int high = marker == EOF ? EOF : std::fgetc(file);
        const int low = high == EOF ? EOF : std::fgetc(file);
        if (low == EOF) {
            setError("Premature end of file?");
            return false;
        }
        // The length counts its own two bytes.
        const int length = (high << 8) | low;
        if (length < 2) {
            setError("invalid marker");
            return false;
        }
        data.resize(length - 2);
        if (std::fread(data.data(), 1, size_t(data.size()), file) != size_t(data.size())) {
            setError("Premature end of file?");
            return false;
        }
        // Counted here for every segment; the cases below that should not use up the bound of
        // kMaxSections take it back.
        ++m_sectionCount;
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        if (exifParserIsFrameMarker(marker)) {
            // Precision, then height and width.
            if (data.size() >= 5) {
                m_info->height = exifParserBigU16(bytes + 1);
                m_info->width = exifParserBigU16(bytes + 3);
            }
            continue;
        }
        switch (marker) {
        case kExifParserEoi:
            qCDebug(lumoPlatform, "No image in jpeg!");
            return false;
        // Compressed picture data follows, which is not divided into segments with lengths, so the
        // walk has to stop here.
        case kExifParserSos:
            return true;
        case kExifParserApp0:
            --m_sectionCount;
            break;
        case kExifParserApp1:
            // The result is not looked at: with damaged EXIF data the walk goes on, and the frame
            // header can still give the size. Other APP1 segments, such as XMP, are not counted.
            if (data.startsWith("Exif"))
                parseExifSegment(bytes, data.size());
            else
                --m_sectionCount;
            break;
        case kExifParserComment:
            // The first comment counts as a section, further ones do not.
            if (commentHeld)
                --m_sectionCount;
            commentHeld = true;
            break;
        default:
            break;
        }
    }
    setError("Too many sections in jpg file");
    return false;
}

// Looks at up to eight bytes and goes back to the start, so that the reader chosen from the result
// can check the signature again for itself.
ETExifParser::Container ETExifParser::containerOf(FILE *file)
{
    uchar head[8] = {};
    const size_t read = std::fread(head, 1, sizeof head, file);
    // Four bytes are enough to tell a JPEG or a TIFF file. The buffer starts as zeros, so the
    // bytes a short file does not fill are defined.
    if (::fseeko(file, 0, SEEK_SET) != 0 || read < 4)
        return Container::Unknown;
    if (head[0] == 0xFF && head[1] == kExifParserSoi)
        return Container::Jpeg;
    if ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)
        || (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42))
        return Container::Tiff;
    // Compared only when all eight bytes came, since the PNG signature needs every one of them.
    if (read == sizeof head && std::memcmp(head, kExifParserPngSignature, sizeof head) == 0)
        return Container::Png;
    return Container::Unknown;
}

// The file's content decides, not its name. An unknown container returns false with the record
// untouched.
bool ETExifParser::readPicture(FILE *file)
{
    switch (containerOf(file)) {
    case Container::Jpeg:
        return readJpeg(file);
    case Container::Tiff:
        return readTiff(file);
    case Container::Png:
        return readPng(file);
    case Container::Unknown:
        break;
    }
    return false;
}

// Walks the chunks up to IEND, reading the small ones that may hold facts and seeking over the
// others, pixel data included.
bool ETExifParser::readPng(FILE *file)
{
    uchar signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature
        || std::memcmp(signature, kExifParserPngSignature, sizeof signature) != 0)
        return false;
    // An EXIF chunk's capture time comes first; the text is what most writers leave.
    QByteArray creationTime;
    // Every return from here on goes through this, so a creation time already found is kept even
    // when the file breaks off later. It is used only if the record has no time by then.
    const auto finish = [&](bool result) {
        if (m_info->dateTime.isEmpty() && !creationTime.isEmpty())
            m_info->dateTime = creationTime;
        return result;
    };
    for (int chunks = 0; chunks < kMaxPngChunks; ++chunks) {
        uchar header[8];
        if (std::fread(header, 1, sizeof header, file) != sizeof header) {
            setError("Premature end of file?");
            return finish(false);
        }
        const quint32 length = exifParserBigU32(header);
        const QByteArray type(reinterpret_cast<const char *>(header + 4), 4);
        // PNG limits a chunk to 2^31 - 1 bytes; a greater length means that the walk has lost its
        // place or the file is damaged.
        if (length > quint32(std::numeric_limits<qint32>::max())) {
            setError("Illegal PNG chunk length");
            return finish(false);
        }
        if (type == "IEND")
            return finish(true);
        const bool wanted = type == "IHDR" || type == "eXIf" || type == "tEXt" || type == "zTXt" || type == "iTXt";
        // A chunk too large to read is skipped like an unwanted one, but leaves a refusal behind,
        // as facts may have been missed in it.
        if (!wanted || length > quint32(kMaxPngChunkRead)) {
            if (wanted)
                m_refusal = "a PNG chunk of more than 64 KB";
            // The chunk's data and its check sum.
            if (::fseeko(file, off_t(length) + 4, SEEK_CUR) != 0) {
                setError("Premature end of file?");
                return finish(false);
            }
            continue;
        }
        QByteArray data(qsizetype(length), Qt::Uninitialized);
        // The four bytes after the data are the chunk's check sum; they are stepped over so that
        // the next read begins at a chunk header.
        if (std::fread(data.data(), 1, length, file) != length || ::fseeko(file, 4, SEEK_CUR) != 0) {
            setError("Premature end of file?");
            return finish(false);
        }
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        if (type == "IHDR") {
            // The header is the first chunk; one anywhere else is no header of this picture.
            if (chunks == 0 && data.size() >= 8) {
                m_info->width = exifParserToInt(exifParserBigU32(bytes));
                m_info->height = exifParserToInt(exifParserBigU32(bytes + 4));
            }
        } else if (type == "eXIf") {
            // The result is not looked at, so damaged EXIF data does not end the walk and a text
            // chunk can still give the time.
            parsePngExif(data);
        } else if (creationTime.isEmpty()) {
            // A text that gives no valid time leaves creationTime empty, so later text chunks are
            // tried; the first one that can be read as a time wins.
            const QByteArray text = exifParserPngText(type, data, "Creation Time");
            if (!text.isNull())
                creationTime = exifParserPngTime(text);
        }
    }
    // Reached only when the bound on chunks ran out before IEND came.
    m_refusal = "more than 65536 PNG chunks";
    return finish(false);
}

bool ETExifParser::parsePngExif(const QByteArray &chunk)
{
    // The chunk holds the TIFF structure itself; some writers put an EXIF header before it.
    QByteArray tiffData = chunk;
    if (tiffData.startsWith(QByteArray("Exif\0\0", 6)))
        tiffData.remove(0, 6);
    const auto *bytes = reinterpret_cast<const uchar *>(tiffData.constData());
    // Eight bytes are the TIFF header: byte order, the number 42 and the offset of the first
    // directory.
    if (tiffData.size() < 8 || !(tiffData.startsWith("II") || tiffData.startsWith("MM"))) {
        setError("Invalid Exif alignment marker.");
        return false;
    }
    m_bigEndian = tiffData.startsWith("MM");
    const Bytes tiff(bytes, quint64(tiffData.size()), m_bigEndian);
    quint16 magic = 0;
    quint32 first = 0;
    // The offset of the first directory is not limited here as it is for a JPEG segment;
    // parseDirectoryEntries() tests it against the size of the data.
    if (!tiff.u16(2, &magic) || magic != 42 || !tiff.u32(4, &first)) {
        setError("Invalid Exif start (1)");
        return false;
    }
    return parseTiff(tiff, first);
}

bool ETExifParser::readTiff(FILE *file)
{
    if (::fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t size = ::ftello(file);
    if (size < 8)
        return false;
    uchar order = 0;
    if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(&order, 1, 1, file) != 1)
        return false;
    m_bigEndian = order == 'M';
    // The whole file is the structure, so its offsets count from the first byte of the file.
    const Bytes tiff(file, quint64(size), m_bigEndian);
    quint32 first = 0;
    tiff.u32(4, &first);
    // While this is set, parseEntry() takes the size and the creation time from the first
    // directory. It is cleared right after the parse, so that EXIF data read later by the same
    // object is not treated that way.
    m_tiffFile = true;
    m_tiffDateTime.clear();
    const bool parsed = parseTiff(tiff, first);
    m_tiffFile = false;
    // A TIFF picture without EXIF directory states its creation time in the main one.
    if (m_info->dateTime.isEmpty())
        m_info->dateTime = m_tiffDateTime;
    // A parse cut off by the bound of reads looks like one of damaged data, so the reason is
    // recorded separately.
    if (tiff.exhausted())
        m_refusal = "more than 4096 reads in a TIFF file";
    return parsed;
}

bool ETExifParser::parseExifSegment(const uchar *data, qsizetype size)
{
    static const char header[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < qsizetype(sizeof header) || std::memcmp(data, header, sizeof header) != 0) {
        setError("Incorrect Exif header");
        return false;
    }
    // Offsets in the structure count from here, after the six-byte header, and not from the start
    // of the segment.
    const uchar *tiffStart = data + sizeof header;
    const quint64 tiffSize = quint64(size) - sizeof header;
    if (tiffSize >= 2 && tiffStart[0] == 'I' && tiffStart[1] == 'I') {
        m_bigEndian = false;
    } else if (tiffSize >= 2 && tiffStart[0] == 'M' && tiffStart[1] == 'M') {
        m_bigEndian = true;
    } else {
        setError("Invalid Exif alignment marker.");
        return false;
    }
    const Bytes tiff(tiffStart, tiffSize, m_bigEndian);
    quint16 magic = 0;
    if (!tiff.u16(2, &magic) || magic != 42) {
        setError("Invalid Exif start (1)");
        return false;
    }
    quint32 first = 0;
    // The TIFF header takes bytes 0 to 7, so a directory cannot begin before 8; a start beyond 16
    // is refused as suspicious.
    if (!tiff.u32(4, &first) || first < 8 || first > 16) {
        setError("Suspicious offset of first IFD value");
        return false;
    }
    return parseTiff(tiff, first);
}

bool ETExifParser::parseTiff(const Bytes &tiff, quint64 firstDirectory)
{
    // Offsets mean something within one structure only. Without this a second one, whose first
    // directory is often at the same offset, would be taken for a loop.
    m_visitedDirectories.clear();
    return parseDirectory(tiff, firstDirectory);
}

bool ETExifParser::parseDirectory(const Bytes &tiff, quint64 start)
{
    // Directories link to each other freely; parsing each once and only so many of them
    // keeps a hostile file from looping or fanning out.
    if (m_visitedDirectories.contains(start)) {
        m_refusal = "EXIF directories link in a loop";
        return false;
    }
    // Directories nest by recursion, so this bounds the depth of the calls as well as their
    // number.
    if (m_visitedDirectories.size() >= kMaxDirectories) {
        m_refusal = "more than 100 EXIF directories";
        return false;
    }
    m_visitedDirectories.append(start);
    // Numbers follow the order of the first visit. The outer number is put back because a
    // sub-directory is parsed in the middle of its parent's entries: after directory 1 returns,
    // the remaining entries of directory 0 must count as 0 again, or parseEntry() would no longer
    // see them as the picture's own.
    const int outerDirectory = m_directory;
    m_directory = int(m_visitedDirectories.size()) - 1;
    const bool parsed = parseDirectoryEntries(tiff, start);
    m_directory = outerDirectory;
    return parsed;
}

bool ETExifParser::parseDirectoryEntries(const Bytes &tiff, quint64 start)
{
    quint16 count = 0;
    // A directory is a count of two bytes, twelve bytes for each entry and a link of four. One at
    // offset 8 with 3 entries has them at 10, 22 and 34 and its link at 46.
    if (!tiff.u16(start, &count) || !tiff.contains(start + 2, 12 * quint64(count))) {
        setError("Illegally sized directory");
        return false;
    }
    // The first entry that fails ends the directory: later entries and the link to the next one
    // are not read, while facts already stored stay.
    for (quint64 i = 0; i < count; ++i) {
        if (!parseEntry(tiff, start + 2 + 12 * i))
            return false;
    }
    quint32 next = 0;
    // Data that ends before the link is taken like a link of 0, the end of the chain, and not as
    // an error.
    if (!tiff.u32(start + 2 + 12 * quint64(count), &next) || next == 0)
        return true;
    if (next >= tiff.size()) {
        setError("Illegal subdirectory link");
        return false;
    }
    // The result is dropped on purpose of the return below: this directory was read in full, and a
    // bad one after it does not change that.
    parseDirectory(tiff, next);
    return true;
}

// Reads one entry of twelve bytes: tag, format, count, and the value or its offset. False means
// that the rest of the directory should not be read; a tag without a case here is no failure.
bool ETExifParser::parseEntry(const Bytes &tiff, quint64 entry)
{
    quint16 tag = 0;
    quint16 format = 0;
    quint32 components = 0;
    // Within a segment the entry is known to be there; a file may stop answering at its
    // bound of reads.
    if (!tiff.u16(entry, &tag) || !tiff.u16(entry + 2, &format) || !tiff.u32(entry + 4, &components))
        return false;
    if (format >= kExifParserFormatCount) {
        setError("Illegal format code in EXIF dir");
        return false;
    }
    // Computed in 64 bits, since the count alone may come near 2^32 and is multiplied by up to 8.
    const quint64 byteCount = quint64(components) * quint64(kExifParserFormatSizes[format]);
    // A value of up to four bytes lies in the entry itself, a longer one at the offset found
    // there: two 16-bit numbers are read in place, while a single fraction of eight bytes is
    // fetched from elsewhere.
    quint64 value = entry + 8;
    if (byteCount > 4) {
        quint32 offset = 0;
        if (!tiff.u32(entry + 8, &offset) || !tiff.contains(offset, byteCount)) {
            setError("Illegal pointer offset value in EXIF.");
            return false;
        }
        value = offset;
    }
    // Done before the tag is looked at, so the list also gets entries that have no field in the
    // record.
    if (m_items)
        appendItem(tiff, tag, format, components, value, byteCount);
    // Taken for every tag, texts included, for which it is 0; the text cases below read the value
    // again in their own way.
    const double number = tiff.number(value, format, components);
    ETExifInfo &info = *m_info;
    // In a TIFF file the first directory describes the picture itself; in an EXIF segment
    // the frame header does.
    const bool pictureDirectory = m_tiffFile && m_directory == 0;
    switch (ExifParserTag(tag)) {
    case ExifParserTag::ImageWidth:
        if (pictureDirectory)
            info.width = exifParserToInt(number);
        break;
    case ExifParserTag::ImageLength:
        if (pictureDirectory)
            info.height = exifParserToInt(number);
        break;
    case ExifParserTag::DateTime:
        // Held back from the record, because an original capture time found in a later directory
        // goes first; readTiff() uses this one if none came.
        if (pictureDirectory)
            return tiff.text(value, byteCount, ETExifInfo::kDateTimeLength, &m_tiffDateTime);
        break;
    case ExifParserTag::Make:
        return tiff.text(value, byteCount, ETExifInfo::kMakeLength, &info.make);
    case ExifParserTag::Model:
        return tiff.text(value, byteCount, ETExifInfo::kModelLength, &info.model);
    case ExifParserTag::DateTimeOriginal:
        return tiff.text(value, byteCount, ETExifInfo::kDateTimeLength, &info.dateTime);
    case ExifParserTag::Orientation:
        info.orientation = exifParserToInt(number);
        // A value outside 1 to 8 is reported but does not end the directory; the orientation
        // merely stays unknown.
        if (info.orientation < 1 || info.orientation > 8) {
            setError("Undefined rotation value");
            info.orientation = 0;
        }
        break;
    case ExifParserTag::XResolution:
        info.xResolution = exifParserToFloat(number);
        break;
    case ExifParserTag::YResolution:
        info.yResolution = exifParserToFloat(number);
        break;
    case ExifParserTag::ResolutionUnit:
        // A code without a factor leaves the unit as it was.
        if (const double factor = exifParserUnitFactor(number); factor != 0)
            info.resolutionUnit = float(factor);
        break;
    case ExifParserTag::ExposureTime:
        info.exposureTime = exifParserToFloat(number);
        break;
    case ExifParserTag::FNumber:
        info.aperture = exifParserToFloat(number);
        break;
    case ExifParserTag::ExposureProgram:
        info.exposureProgram = exifParserToInt(number);
        break;
    case ExifParserTag::IsoSpeed:
        // Some cameras store the ISO value divided by 200.
        info.isoSpeed = exifParserToInt(number < 50 ? number * 200 : number);
        break;
    case ExifParserTag::CompressedBitsPerPixel:
        info.compressionLevel = exifParserToInt(number);
        break;
    case ExifParserTag::ShutterSpeedValue:
        // Used only while no exposure time is known; an ExposureTime entry that comes later
        // overwrites it. The value is a power of two: 5 means 1/32 of a second, stored as 0.03125.
        if (info.exposureTime == 0)
            info.exposureTime = exifParserToFloat(1 / std::exp2(number));
        break;
    case ExifParserTag::ApertureValue:
    case ExifParserTag::MaxApertureValue:
        // An aperture value counts in steps of the square root of two, so 4 gives f/4 and 2 gives
        // f/2. It too only fills a gap and yields to an FNumber entry in either order.
        if (info.aperture == 0)
            info.aperture = exifParserToFloat(std::exp2(number / 2));
        break;
    case ExifParserTag::BrightnessValue:
        info.brightness = exifParserToFloat(number);
        break;
    case ExifParserTag::ExposureBiasValue:
        info.exposureBias = exifParserToFloat(number);
        break;
    case ExifParserTag::SubjectDistance:
        info.subjectDistance = exifParserToFloat(number);
        break;
    case ExifParserTag::MeteringMode:
        info.meteringMode = exifParserToInt(number);
        break;
    case ExifParserTag::LightSource:
        info.lightSource = exifParserToInt(number);
        break;
    case ExifParserTag::Flash:
        // Only the lowest three bits count: 16 has none of them set and gives 0, while 25 has the
        // lowest set and gives 1.
        info.flash = (exifParserToInt(number) & 7) ? 1 : 0;
        break;
    case ExifParserTag::FocalLength:
        info.focalLength = exifParserToFloat(number);
        break;
    case ExifParserTag::PixelXDimension:
    case ExifParserTag::PixelYDimension:
        m_exifImageWidth = std::max(m_exifImageWidth, exifParserToInt(number));
        break;
    case ExifParserTag::FocalPlaneXResolution:
        info.focalPlaneXResolution = exifParserToFloat(number);
        break;
    case ExifParserTag::FocalPlaneYResolution:
        info.focalPlaneYResolution = exifParserToFloat(number);
        break;
    case ExifParserTag::FocalPlaneResolutionUnit:
        if (const double factor = exifParserUnitFactor(number); factor != 0)
            info.focalPlaneUnit = float(factor);
        break;
    case ExifParserTag::ExifOffset:
    case ExifParserTag::InteropOffset: {
        // The link is read as a whole number, as going through the double in `number` would need a
        // conversion back.
        quint32 link = 0;
        if (!tiff.u32(value, &link))
            return false;
        if (link >= tiff.size()) {
            setError("Illegal subdirectory link");
            return false;
        }
        // A damaged sub-directory does not end this one, so its result is dropped and the entries
        // after the link are still read.
        parseDirectory(tiff, link);
        break;
    }
    default:
        break;
    }
    return true;
}

void ETExifParser::appendItem(const Bytes &tiff, quint16 tag, quint16 format, quint32 components, quint64 value,
                              quint64 byteCount)
{
    // A full list drops further entries and notes why, but parsing goes on, so the record is still
    // completed.
    if (m_items->size() >= kMaxItems) {
        m_refusal = "more than 4096 EXIF entries";
        return;
    }
    ETExifItem item;
    item.directory = m_directory;
    item.tag = tag;
    item.format = format;
    item.count = components;
    // Numbers are kept as the raw bits of the file, without sign: FF FF in the signed format 8 is
    // listed as 65535, and the item's format tells how to read it.
    quint16 half = 0;
    uchar byte = 0;
    switch (format) {
    case 1:
    case 6:
    case 7:
        if (components > 0 && tiff.read(value, 1, &byte))
            item.first = byte;
        break;
    case 2:
        tiff.text(value, byteCount, ETExifItem::kMaxText, &item.text);
        break;
    case 3:
    case 8:
        if (components > 0 && tiff.u16(value, &half))
            item.first = half;
        break;
    case 4:
    case 9:
        if (components > 0)
            tiff.u32(value, &item.first);
        break;
    case 5:
    case 10:
        // Both halves of a fraction are kept apart, so 1/125 is listed as 1 and 125 and no
        // precision is lost.
        if (components > 0 && tiff.u32(value, &item.first))
            tiff.u32(value + 4, &item.second);
        break;
    // Floating-point formats and format 0 are listed with tag, format and count but without a
    // value.
    default:
        break;
    }
    m_items->append(item);
}
