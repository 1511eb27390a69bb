/*
 * Builds an EXIF segment in memory and puts it into the bytes of a JPEG file. The facts of a
 * record become directory entries, which are sorted by tag, split into a main and an EXIF
 * directory and laid out as a little-endian TIFF structure. Offsets inside that structure count
 * from its byte-order mark, so the second directory can be placed only once the size of the first
 * is known. A separate step wraps the finished segment in a marker and length and swaps it for the
 * EXIF segment already there. No state is kept between calls, and an empty result means there was
 * nothing to write.
 */
#include "platform/jpegcodec/etexifwriter.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// TIFF field type codes, written to the file as they stand. The type decides what an entry's count
// means: numbers here have count 1, even a rational of eight bytes, while text and undefined data
// count bytes.
enum ExifWriterType : quint16 {
    kExifWriterAscii = 2,
    kExifWriterShort = 3,
    kExifWriterLong = 4,
    kExifWriterRational = 5,
    kExifWriterUndefined = 7,
    kExifWriterSRational = 10,
};

using ExifWriterEntry = ETExifWriter::Entry;

// The largest payload: 65535 less the two bytes of the length field itself.
constexpr int kExifWriterMaxSegment = 65533;
// Tags from here up go to the EXIF directory, lower ones to the main directory.
constexpr quint16 kExifWriterFirstExifTag = 33434;
constexpr quint16 kExifWriterPointerTag = 34665;
constexpr quint16 kExifWriterVersionTag = 36864; // a JPEG segment's 16-bit length counts itself

// Low byte first, to match the "II" byte-order mark that exifSegment writes.
void exifWriterPut16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void exifWriterPut32(QByteArray &out, quint32 value)
{
    exifWriterPut16(out, quint16(value & 0xFFFF));
    exifWriterPut16(out, quint16(value >> 16));
}

// A fraction for the value: exact for exposure times of 1/n seconds, otherwise to four
// decimals, with the largest numerator a 32-bit field holds.
void exifWriterFraction(double value, qint64 limit, qint64 *numerator, qint64 *denominator)
{
    // A value near 1/n becomes 1/n: 0.01666667 gives the inverse 60 and is stored as 1/60, where
    // four decimals would give 167/10000. The tolerance of one millionth absorbs rounding in the
    // value.
    const double magnitude = std::fabs(value);
    if (magnitude > 0 && magnitude < 1) {
        const double inverse = std::round(1 / magnitude);
        if (inverse < double(limit) && std::fabs(1 / inverse - magnitude) <= magnitude * 1e-6) {
            *numerator = value < 0 ? -1 : 1;
            *denominator = qint64(inverse);
            return;
        }
    }
    // Other values are scaled by 10000 and reduced: 2.8 gives 28000/10000, then 14/5. If the
    // scaled value would reach the limit, the denominator drops to 1, so decimals are lost but the
    // numerator still fits. A value too small for four decimals ends as 0/1.
    qint64 den = 10000;
    if (magnitude * den >= double(limit))
        den = 1;
    const qint64 num = qint64(std::round(std::min(magnitude * den, double(limit))));
    const qint64 divisor = std::max<qint64>(1, std::gcd(num, den));
    *numerator = (value < 0 ? -num : num) / divisor;
    *denominator = den / divisor;
}

// Expects a value that is not negative, since the numerator is stored unsigned; the callers check
// for that first.
ExifWriterEntry exifWriterRational(quint16 tag, double value)
{
    qint64 numerator = 0;
    qint64 denominator = 1;
    exifWriterFraction(value, std::numeric_limits<quint32>::max(), &numerator, &denominator);
    QByteArray bytes;
    exifWriterPut32(bytes, quint32(numerator));
    exifWriterPut32(bytes, quint32(denominator));
    return {tag, kExifWriterRational, 1, bytes};
}

// The limit is the signed maximum, so numerator and denominator both survive the cast to 32 bits;
// a negative numerator is stored in two's complement.
ExifWriterEntry exifWriterSignedRational(quint16 tag, double value)
{
    qint64 numerator = 0;
    qint64 denominator = 1;
    exifWriterFraction(value, std::numeric_limits<qint32>::max(), &numerator, &denominator);
    QByteArray bytes;
    exifWriterPut32(bytes, quint32(qint32(numerator)));
    exifWriterPut32(bytes, quint32(qint32(denominator)));
    return {tag, kExifWriterSRational, 1, bytes};
}

ExifWriterEntry exifWriterShort(quint16 tag, qint32 value)
{
    QByteArray bytes;
    // Values outside 16 bits are clamped rather than wrapped: 102400 is written as 65535.
    exifWriterPut16(bytes, quint16(std::clamp(value, 0, 65535)));
    return {tag, kExifWriterShort, 1, bytes};
}

ExifWriterEntry exifWriterLong(quint16 tag, qint32 value)
{
    QByteArray bytes;
    exifWriterPut32(bytes, quint32(value));
    return {tag, kExifWriterLong, 1, bytes};
}

ExifWriterEntry exifWriterAsciiEntry(quint16 tag, const QByteArray &text)
{
    QByteArray bytes = text;
    // The closing zero is part of the value and of its count, so 19 characters give a count of 20.
    bytes.append('\0');
    return {tag, kExifWriterAscii, quint32(bytes.size()), bytes};
}

// The TIFF unit code of a resolution unit factor; 0 for a factor that has none.
qint32 exifWriterUnitCode(float factor)
{
    static const struct {
        double factor;
        qint32 code;
    } units[] = {{1.0, 2}, {0.3937007, 3}, {0.03937008, 4}, {0.00003937008, 5}};
    // The match is relative because a float widened to double rarely equals the decimal constant
    // exactly. Callers leave the tag out when the result is 0.
    for (const auto &unit : units) {
        if (std::fabs(factor - unit.factor) <= unit.factor * 1e-5)
            return unit.code;
    }
    return 0;
}

// One directory at the offset: the entry table, the link to the next directory (none), then
// the values longer than four bytes, each at an even offset as TIFF wants it.
QByteArray exifWriterDirectory(const QList<ExifWriterEntry> &entries, quint32 offset)
{
    QByteArray table;
    QByteArray data;
    // Two bytes of entry count, 12 per entry and four for the link: three entries at offset 8 put
    // the data at 50. An even offset therefore gives an even data start.
    const quint32 dataStart = offset + 2 + 12 * quint32(entries.size()) + 4;
    exifWriterPut16(table, quint16(entries.size()));
    for (const ExifWriterEntry &entry : entries) {
        exifWriterPut16(table, entry.tag);
        exifWriterPut16(table, entry.type);
        exifWriterPut32(table, entry.count);
        // Short values sit in the entry itself, at the front of the four-byte field and padded
        // with zeros.
        if (entry.value.size() <= 4) {
            table.append(entry.value);
            table.append(QByteArray(4 - entry.value.size(), '\0'));
            continue;
        }
        // Must be computed before the value is appended, as the current data size is where this
        // value will begin. The padding afterwards keeps the next value, and a directory placed
        // behind this one, at an even offset.
        exifWriterPut32(table, dataStart + quint32(data.size()));
        data.append(entry.value);
        if (data.size() % 2)
            data.append('\0');
    }
    exifWriterPut32(table, 0);
    return table + data;
}

// JPEG lengths are high byte first, unlike the EXIF data written here. The caller ensures that
// both bytes exist.
quint16 exifWriterBigU16(const QByteArray &bytes, qsizetype at)
{
    return quint16((uchar(bytes.at(at)) << 8) | uchar(bytes.at(at + 1)));
}

} // namespace

QByteArray ETExifWriter::exifSegment(const ETExifInfo &info)
{
    if (info.isEmpty())
        return QByteArray();
    // The order of appending is free, because the overload called at the end sorts by tag and
    // picks the directory. A fact at its unset value adds no entry.
    QList<ExifWriterEntry> exif;
    if (info.exposureTime > 0)
        exif.append(exifWriterRational(33434, info.exposureTime));
    if (info.aperture > 0)
        exif.append(exifWriterRational(33437, info.aperture));
    if (info.exposureProgram > 0)
        exif.append(exifWriterShort(34850, info.exposureProgram));
    if (info.isoSpeed > 0)
        exif.append(exifWriterShort(34855, info.isoSpeed));
    if (!info.dateTime.isEmpty())
        exif.append(exifWriterAsciiEntry(36867, info.dateTime.left(ETExifInfo::kDateTimeLength)));
    if (info.compressionLevel > 0)
        exif.append(exifWriterRational(37122, info.compressionLevel));
    // Brightness and exposure bias may be negative, so only zero counts as unset and the signed
    // form is used.
    if (info.brightness != 0)
        exif.append(exifWriterSignedRational(37379, info.brightness));
    if (info.exposureBias != 0)
        exif.append(exifWriterSignedRational(37380, info.exposureBias));
    if (info.subjectDistance > 0)
        exif.append(exifWriterRational(37382, info.subjectDistance));
    if (info.meteringMode > 0)
        exif.append(exifWriterShort(37383, info.meteringMode));
    if (info.lightSource > 0)
        exif.append(exifWriterShort(37384, info.lightSource));
    // Any positive flash value is reduced to 1.
    if (info.flash > 0)
        exif.append(exifWriterShort(37385, 1));
    if (info.focalLength > 0)
        exif.append(exifWriterRational(37386, info.focalLength));
    if (info.width > 0)
        exif.append(exifWriterLong(40962, info.width));
    if (info.height > 0)
        exif.append(exifWriterLong(40963, info.height));
    if (info.focalPlaneXResolution > 0)
        exif.append(exifWriterRational(41486, info.focalPlaneXResolution));
    if (info.focalPlaneYResolution > 0)
        exif.append(exifWriterRational(41487, info.focalPlaneYResolution));
    if (const qint32 code = exifWriterUnitCode(info.focalPlaneUnit))
        exif.append(exifWriterShort(41488, code));
    if (!info.make.isEmpty())
        exif.append(exifWriterAsciiEntry(271, info.make.left(ETExifInfo::kMakeLength)));
    if (!info.model.isEmpty())
        exif.append(exifWriterAsciiEntry(272, info.model.left(ETExifInfo::kModelLength)));
    if (info.orientation >= 1 && info.orientation <= 8)
        exif.append(exifWriterShort(274, info.orientation));
    if (info.xResolution > 0)
        exif.append(exifWriterRational(282, info.xResolution));
    if (info.yResolution > 0)
        exif.append(exifWriterRational(283, info.yResolution));
    if (const qint32 code = exifWriterUnitCode(info.resolutionUnit))
        exif.append(exifWriterShort(296, code));
    // Readers that take the date from the main directory find it there as well.
    if (!info.dateTime.isEmpty())
        exif.append(exifWriterAsciiEntry(306, info.dateTime.left(ETExifInfo::kDateTimeLength)));
    return exifSegment(exif);
}

QByteArray ETExifWriter::exifSegment(const QList<Entry> &entries)
{
    if (entries.isEmpty())
        return QByteArray();
    QList<ExifWriterEntry> sorted = entries;
    // TIFF wants ascending tags. A stable sort also keeps equal tags in the caller's order, which
    // the duplicate check below relies on.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ExifWriterEntry &a, const ExifWriterEntry &b) { return a.tag < b.tag; });
    QList<ExifWriterEntry> main;
    QList<ExifWriterEntry> exif;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const ExifWriterEntry &entry = sorted.at(i);
        // Of several entries with the same tag, the last one given wins.
        if (i + 1 < sorted.size() && sorted.at(i + 1).tag == entry.tag)
            continue;
        (entry.tag < kExifWriterFirstExifTag ? main : exif).append(entry);
    }
    // Finds the place that keeps the tags ascending: between 33434 and 36867, for example. A
    // version entry from the caller is kept; otherwise one is inserted, so the EXIF directory is
    // never empty.
    const auto versionAt = std::find_if(exif.begin(), exif.end(), [](const ExifWriterEntry &entry) {
        return entry.tag >= kExifWriterVersionTag;
    });
    if (versionAt == exif.end() || versionAt->tag != kExifWriterVersionTag)
        exif.insert(versionAt, {kExifWriterVersionTag, kExifWriterUndefined, 4, QByteArrayLiteral("0230")});
    // A placeholder that reserves the entry before its value is known. Its tag is higher than
    // those in the main directory, so appending keeps the order.
    main.append(exifWriterLong(kExifWriterPointerTag, 0));

    constexpr quint32 mainOffset = 8;
    // The pointer's value is stored inside its entry, so replacing the placeholder does not change
    // the directory's size. With the pointer alone the main directory takes 18 bytes, and the EXIF
    // directory starts at 26.
    const quint32 exifOffset = mainOffset + quint32(exifWriterDirectory(main, mainOffset).size());
    main.last() = exifWriterLong(kExifWriterPointerTag, qint32(exifOffset));

    // These six bytes precede the TIFF structure and are not counted in its offsets. Offset 8 is
    // just behind the mark, the number 42 and the four-byte offset.
    QByteArray segment = QByteArrayLiteral("Exif");
    segment.append(2, '\0');
    segment.append("II");
    exifWriterPut16(segment, 42);
    exifWriterPut32(segment, mainOffset);
    segment.append(exifWriterDirectory(main, mainOffset));
    segment.append(exifWriterDirectory(exif, exifOffset));
    return segment;
}

// Returns the picture unchanged if the segment is empty or too long, if the data does not begin
// with the start-of-image marker, or if an application segment has an impossible length.
QByteArray ETExifWriter::withExifSegment(const QByteArray &jpeg, const QByteArray &segment)
{
    if (segment.isEmpty() || segment.size() > kExifWriterMaxSegment || jpeg.size() < 4
        || uchar(jpeg.at(0)) != 0xFF || uchar(jpeg.at(1)) != 0xD8)
        return jpeg;
    QByteArray head = jpeg.left(2);
    QByteArray app1 = QByteArrayLiteral("\xFF\xE1");
    // The length counts its own two bytes, high byte first: a segment of 300 bytes gives 302,
    // stored as 01 2E.
    app1.append(char((segment.size() + 2) >> 8));
    app1.append(char((segment.size() + 2) & 0xFF));
    app1.append(segment);
    // Walk the application segments in front of the picture data: JFIF stays first, old
    // EXIF goes, the rest follows the new EXIF segment.
    QByteArray others;
    qsizetype at = 2;
    // Four bytes must remain for marker and length. The first marker outside E0 to EF ends the
    // walk, and everything from there on is copied as it is.
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        if (marker < 0xE0 || marker > 0xEF)
            break;
        const qsizetype length = exifWriterBigU16(jpeg, at + 2);
        // A length below 2 could not even cover its own field.
        if (length < 2 || at + 2 + length > jpeg.size())
            return jpeg;
        // Marker and length take four bytes, so the identifier is compared from byte 4. Other APP1
        // data, such as XMP, does not match and is kept.
        const QByteArray whole = jpeg.mid(at, 2 + length);
        if (marker == 0xE0)
            head.append(whole);
        else if (!(marker == 0xE1 && whole.mid(4, 6) == QByteArray("Exif\0\0", 6)))
            others.append(whole);
        at += 2 + length;
    }
    return head + app1 + others + jpeg.mid(at);
}
