/*
 * Finds a picture file's type and size from its header on construction, and uses that size to
 * choose how far the decoder may reduce the picture. Both load functions go through loadAt, which
 * decodes an adapter's file a single time; EXIF is read from the file in a separate pass and
 * folded into a record. In the other direction a record becomes items in m_items, which encode
 * turns into the EXIF segment of a JPEG. encoded fills the items and encodes under the
 * process-wide mutex, and save writes the resulting bytes after the lock is released.
 */
#include "platform/jpegcodec/etpegasus.h"

#include "core/etlogging.h"
#include "core/etsafefile.h"
#include "platform/jpegcodec/etexifwriter.h"
#include "platform/jpegcodec/etjpeg.h"
#include "platform/jpegcodec/etjpeg2000.h"
#include "platform/jpegcodec/etjpegencoder.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>
#include <QRecursiveMutex>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Luminance 9 and chrominance 11 are the program's defaults until the configuration is read.
std::atomic<int> s_pegasusLuminanceFactor{9};
// Atomic because the setter stores the factors without a lock, while encode loads them on
// whichever thread it runs.
std::atomic<int> s_pegasusChrominanceFactor{11};

// The mutex is created at the first call, which the language makes safe between threads, so it
// does not depend on the order of static initialisation.
QRecursiveMutex &pegasusMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// With the closing NUL that encode adds, a text takes at most 50 bytes.
constexpr int kPegasusMaxItemText = 49;
// libjpeg scales by 1/2, 1/4 and 1/8 only: the two coarsest levels share 1/8.
constexpr int kPegasusScaleDenominators[5] = {1, 2, 4, 8, 8};

// These are the tag numbers as they stand in the file: the reader looks items up by them and
// encode writes them out unchanged, so altering one means another tag.
enum PegasusTag : quint16 {
    kPegasusMake = 271,
    kPegasusModel = 272,
    kPegasusOrientation = 274,
    kPegasusXResolution = 282,
    kPegasusYResolution = 283,
    kPegasusResolutionUnit = 296,
    kPegasusDateTime = 306,
    kPegasusExposureTime = 33434,
    kPegasusExposureProgram = 34850,
    kPegasusIsoSpeed = 34855,
    kPegasusDateTimeOriginal = 36867,
    kPegasusCompressedBitsPerPixel = 37122,
    kPegasusApertureValue = 37378,
    kPegasusExposureBias = 37380,
    kPegasusSubjectDistance = 37382,
    kPegasusMeteringMode = 37383,
    kPegasusFlash = 37385,
    kPegasusFocalLength = 37386,
    kPegasusPixelXDimension = 40962,
    kPegasusPixelYDimension = 40963,
    kPegasusFocalPlaneXResolution = 41486,
    kPegasusFocalPlaneYResolution = 41487,
    kPegasusFocalPlaneResolutionUnit = 41488,
    kPegasusWhiteBalance = 41987,
};

// TIFF field types. encode picks the byte layout of a value by them: text with a NUL, two 32-bit
// numbers for a rational, one 32-bit number otherwise.
enum PegasusItemType : quint16 { kPegasusText = 2, kPegasusLong = 4, kPegasusRational = 5 };

// The type of a JPEG frame marker; -1 for a marker that starts no frame.
int pegasusTypeOfFrame(int marker)
{
    switch (marker) {
    case 0xC0: // baseline
    case 0xC1: // extended sequential
    case 0xC9: // sequential, arithmetic coding
        return ETPegasus::Jpeg;
    case 0xC2:
    case 0xCA:
        return ETPegasus::ProgressiveJpeg;
    case 0xC3:
    case 0xCB:
        return ETPegasus::LosslessJpeg;
    case 0xF7:
        return ETPegasus::JpegLs;
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return ETPegasus::Unknown; // hierarchical: no decoder knows it
    default:
        // 0xC4, 0xC8 and 0xCC lie among the frame markers but start no frame and end up here. The
        // difference from Unknown matters to classify: -1 lets it walk on, Unknown ends the
        // search.
        return -1;
    }
}

// Lowest byte first whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
QByteArray pegasusLittleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

// With m_fromFile left false, the load functions return null for such an adapter; it only encodes.
ETPegasus::ETPegasus(const QImage &image) : m_image(image), m_type(Uncompressed) {}

// Classifying here means m_size is known before a load has to choose its reduction level.
ETPegasus::ETPegasus(const QString &fileName) : m_fileName(fileName), m_fromFile(true)
{
    classify();
}

ETPegasus::~ETPegasus() = default;

// Walks the marker segments up to the first frame header. Whatever goes wrong on the way (no file,
// a broken marker, a file cut short) leaves the type Unknown and the size invalid, and every path
// out closes the file.
void ETPegasus::classify()
{
    FILE *file = openPictureFileForReading(m_fileName);
    if (!file)
        return;
    QByteArray head(12, '\0');
    // Cut to the bytes really read, so a file shorter than 12 bytes is judged by what it holds.
    head.truncate(qsizetype(std::fread(head.data(), 1, size_t(head.size()), file)));
    if (ETJpeg2000::formatOf(head) != ETJpeg2000::NoJpeg2000) {
        closePictureFile(file);
        m_type = Jpeg2000;
        m_size = ETJpeg2000::readSize(m_fileName);
        return;
    }
    // The 12 bytes read have gone past the first segment's marker, so the walk goes back to just
    // after the two-byte start marker.
    if (head.size() < 4 || uchar(head.at(0)) != 0xFF || uchar(head.at(1)) != 0xD8 || ::fseeko(file, 2, SEEK_SET) != 0) {
        closePictureFile(file);
        return;
    }
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        int marker = std::fgetc(file);
        if (marker != 0xFF)
            break;
        int fill = 0;
        // Skips up to seven extra 0xFF bytes, which may pad a marker; the limit keeps a long run
        // of them from being read through.
        while ((marker = std::fgetc(file)) == 0xFF && ++fill < 8) {
        }
        // Markers without a segment: restart markers and TEM.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        const int high = std::fgetc(file);
        const int low = std::fgetc(file);
        // Checking low covers high as well, because a read after the end fails again. Once scan
        // data or the end marker comes, no frame header is to be expected.
        if (marker == EOF || low == EOF || marker == 0xDA || marker == 0xD9)
            break;
        // The length includes its own two bytes, hence the minimum of 2 and the skip by length - 2
        // below.
        const int length = (high << 8) | low;
        if (length < 2)
            break;
        const int type = pegasusTypeOfFrame(marker);
        if (type >= 0) {
            uchar frame[5];
            // Two length bytes and the five read here make 7. They hold the sample precision, then
            // height and width, high byte first: 08 04 38 07 80 is 1920 by 1080. Type and size are
            // set together, so a frame header cut short leaves both unset.
            if (length >= 7 && std::fread(frame, 1, 5, file) == 5) {
                m_type = type;
                m_size = QSize((frame[3] << 8) | frame[4], (frame[1] << 8) | frame[2]);
            }
            break;
        }
        if (::fseeko(file, length - 2, SEEK_CUR) != 0)
            break;
    }
    closePictureFile(file);
}

// Takes the target's width first and falls back to its height if the picture would be too high.
// For 4000x2000 and a target of 300x100, the width gives 300x150, which is too high, so the result
// is 200x100. Fractions are dropped.
QSize ETPegasus::fittedSize(const QSize &full, const QSize &target)
{
    // Without a usable size there is no aspect ratio to keep, and the picture is later stretched
    // to the target itself.
    if (full.width() <= 0 || full.height() <= 0)
        return target;
    const double aspect = double(full.width()) / full.height();
    QSize fitted(target.width(), int(target.width() / aspect));
    if (target.height() < fitted.height())
        fitted = QSize(int(target.height() * aspect), target.height());
    return fitted;
}

// The divisors run from coarse to fine and each match overwrites the last, so the finest match
// wins; the order must stay. For 4000x3000 fitted to 400x300, divisor 64 (62x46) sets 3, 16
// (250x187) sets 2, and 4 (1000x750) no longer matches. Level 2 decodes a JPEG at 1/4, 1000x750,
// which leaves the smooth scaling more pixels than it needs.
int ETPegasus::reductionLevel(const QSize &full, const QSize &fitted)
{
    int level = 4;
    for (const auto &[divisor, reduced] : {std::pair{64, 3}, {16, 2}, {4, 1}, {2, 0}}) {
        if (fitted.width() >= full.width() / divisor || fitted.height() >= full.height() / divisor)
            level = reduced;
    }
    return level;
}

std::unique_ptr<QImage> ETPegasus::loadImage(const QSize &target, QSize *fullSize, ETExifInfo *exif)
{
    // A target without a positive width and height asks for the whole picture, unscaled. With a
    // target but an unknown size, the decode is whole and only the scaling follows.
    const bool fitting = target.width() >= 1 && target.height() >= 1;
    const QSize fitted = fitting ? fittedSize(m_size, target) : QSize();
    std::unique_ptr<QImage> image =
        loadAt(fitting && m_size.isValid() ? reductionLevel(m_size, fitted) : 0, fullSize, exif);
    // The fitted size has the picture's aspect ratio already; fitting once more could lose a
    // pixel to rounding.
    if (image && fitting)
        *image = image->scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::unique_ptr<QImage> ETPegasus::loadCovering(const QSize &target, QSize *fullSize, ETExifInfo *exif)
{
    // Unlike loadImage, an unknown size also means no fitting, as nothing shows which reduction
    // would still cover the target.
    const bool fitting = target.width() >= 1 && target.height() >= 1 && m_size.isValid();
    return loadAt(fitting ? coveringLevel(m_size, fittedSize(m_size, target)) : 0, fullSize, exif);
}

// Tries the next coarser level as long as both its sides still reach the fitted size. For
// 4001x3000 and 1001x750, 1/2 gives 2001x1500 and 1/4 gives 1001x750, both enough; 1/8 gives 501
// and stops the loop at level 2. Rounded down, 1/4 would be 1000 wide and level 2 would be missed.
int ETPegasus::coveringLevel(const QSize &full, const QSize &fitted)
{
    int level = 0;
    // The decoder rounds a reduced side up.
    while (level < 3) {
        const int divisor = 2 << level;
        if ((full.width() + divisor - 1) / divisor < fitted.width()
            || (full.height() + divisor - 1) / divisor < fitted.height())
            break;
        ++level;
    }
    return level;
}

// On the early return, fullSize and exif stay as the caller had them. After that both are filled
// even if the decode fails, since the size comes from the header and the EXIF from its own read.
std::unique_ptr<QImage> ETPegasus::loadAt(int level, QSize *fullSize, ETExifInfo *exif)
{
    if (!m_fromFile || m_decoded)
        return nullptr;
    // Set before decoding, so a failed attempt counts as the one allowed and is not repeated.
    m_decoded = true;
    if (fullSize)
        *fullSize = m_size;
    QImage image = decode(level);
    if (exif)
        readExifRecord(exif);
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

QImage ETPegasus::decode(int level)
{
    if (m_type == Jpeg2000)
        return ETJpeg2000::read(m_fileName, level);
    if (m_type != Jpeg && m_type != ProgressiveJpeg)
        return QImage();
    // The clamp keeps the index inside the table. Levels 3 and 4 both decode a JPEG at 1/8, while
    // JPEG 2000 above is handed the level itself.
    return ETJpeg::readColours(m_fileName, kPegasusScaleDenominators[std::clamp(level, 0, 4)]);
}

// Neither checks nor sets m_decoded, so it works before or after a load.
ETExifInfo ETPegasus::exifRecord() const
{
    ETExifInfo record;
    readExifRecord(&record);
    return record;
}

// Tag and directory must both match: an item with the same tag in another directory stays.
void ETPegasus::removeItems(quint16 tag, int directory)
{
    m_items.removeIf(
        [tag, directory](const ETExifItem &item) { return item.tag == tag && item.directory == directory; });
}

// Opens the file anew, apart from any decode. Other types, or a file that does not open, give an
// empty list and so a record of missing values. If the parser stops at a bound, that is logged and
// the items gathered until then still count.
void ETPegasus::readExifRecord(ETExifInfo *exif) const
{
    QList<ETExifItem> items;
    if (m_type == Jpeg || m_type == ProgressiveJpeg) {
        if (FILE *file = openPictureFileForReading(m_fileName)) {
            ETExifParser parser;
            parser.setItemSink(&items);
            parser.readJpeg(file);
            closePictureFile(file);
            if (!parser.refusal().isEmpty())
                qWarning().noquote() << QStringLiteral("%1: EXIF read stopped at a bound: %2")
                                            .arg(m_fileName, QString::fromLatin1(parser.refusal()));
        }
    }
    *exif = exifRecordOf(items);
}

ETExifInfo ETPegasus::exifRecordOf(const QList<ETExifItem> &items)
{
    ETExifInfo record;
    // Searches from the back, so of several items with one tag the latest wins, whatever directory
    // it is in. Null means the tag is absent.
    const auto last = [&items](quint16 tag) -> const ETExifItem * {
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            if (it->tag == tag)
                return &*it;
        }
        return nullptr;
    };
    const auto text = [&last](quint16 tag, int length) {
        const ETExifItem *item = last(tag);
        return item ? item->text.left(length) : QByteArray();
    };
    const auto low16 = [&last](quint16 tag) {
        const ETExifItem *item = last(tag);
        // Keeps the lower 16 bits, so a present value lies between 0 and 65535 and cannot be
        // mistaken for the -1 of a missing one.
        return item ? qint32(item->first & 0xFFFF) : -1;
    };
    // Whole numbers only: the fraction of the division is dropped.
    const auto rational = [&last](quint16 tag) {
        const ETExifItem *item = last(tag);
        // Both numbers are unsigned integers, so 28/10 gives 2 and 1/125 gives 0, which still
        // counts as present. A zero denominator is treated as missing instead of being divided by.
        return item && item->second != 0 ? float(item->first / item->second) : -1.0f;
    };
    record.make = text(kPegasusMake, ETExifInfo::kMakeLength);
    record.model = text(kPegasusModel, ETExifInfo::kModelLength);
    record.dateTime = text(kPegasusDateTime, ETExifInfo::kDateTimeLength);
    record.height = low16(kPegasusPixelYDimension);
    record.width = low16(kPegasusPixelXDimension);
    record.orientation = low16(kPegasusOrientation);
    record.flash = low16(kPegasusFlash);
    record.focalLength = rational(kPegasusFocalLength);
    record.exposureTime = rational(kPegasusExposureTime);
    record.aperture = rational(kPegasusApertureValue);
    record.subjectDistance = rational(kPegasusSubjectDistance);
    record.exposureBias = rational(kPegasusExposureBias);
    record.lightSource = low16(kPegasusWhiteBalance);
    record.meteringMode = low16(kPegasusMeteringMode);
    record.exposureProgram = low16(kPegasusExposureProgram);
    record.isoSpeed = low16(kPegasusIsoSpeed);
    // Only the entry's first number is used, with no division, even if the file stores a fraction.
    record.compressionLevel = low16(kPegasusCompressedBitsPerPixel);
    record.focalPlaneXResolution = rational(kPegasusFocalPlaneXResolution);
    record.focalPlaneYResolution = rational(kPegasusFocalPlaneYResolution);
    // A missing unit becomes -1.0, which writeExifRecord casts back to -1 and setLong then leaves
    // out.
    record.focalPlaneUnit = float(low16(kPegasusFocalPlaneResolutionUnit));
    record.xResolution = rational(kPegasusXResolution);
    record.yResolution = rational(kPegasusYResolution);
    record.resolutionUnit = float(low16(kPegasusResolutionUnit));
    // The brightness comes from the focal-plane unit's entry, read as a signed fraction.
    const ETExifItem *brightness = last(kPegasusFocalPlaneResolutionUnit);
    record.brightness = brightness && brightness->second != 0
                           ? float(qint32(brightness->first) / qint32(brightness->second))
                           : -1.0f;
    return record;
}

// Negative stands for missing and leaves no item, while 0 is written. Removal comes before the
// check, so a missing value also clears an earlier item of the tag in directory 0.
void ETPegasus::setLong(quint16 tag, qint32 value)
{
    removeItems(tag, 0);
    if (value < 0)
        return;
    ETExifItem item;
    item.tag = tag;
    item.format = kPegasusLong;
    item.count = 1;
    item.first = quint32(value);
    m_items.append(item);
}

// roundAfterScaling decides when the fraction is cut off: 72.5 becomes 7250/100 with it and
// 7200/100 without.
void ETPegasus::setRational(quint16 tag, float value, bool roundAfterScaling)
{
    removeItems(tag, 0);
    // Written as a negation so that NaN, which fails every comparison, is left out along with
    // values of -1 and below.
    if (!(value > -1))
        return;
    ETExifItem item;
    item.tag = tag;
    item.format = kPegasusRational;
    item.count = 1;
    // Hundredths, but of the whole number: 2.8 is written as 200/100.
    item.first = quint32(roundAfterScaling ? qint32(value * 100) : qint32(value) * 100);
    item.second = 100;
    m_items.append(item);
}

void ETPegasus::setText(quint16 tag, const QByteArray &text)
{
    removeItems(tag, 0);
    if (text.isEmpty())
        return;
    ETExifItem item;
    item.tag = tag;
    item.format = kPegasusText;
    item.text = text.left(kPegasusMaxItemText);
    // The count includes the NUL, which is not in item.text but is added by encode: "abc" counts
    // 4. The two places have to agree.
    item.count = quint32(item.text.size() + 1);
    m_items.append(item);
}

// Counterpart of exifRecordOf, with the same pairing of fields and tags; a change to one pairing
// needs the same change there. Fields at -1 and empty texts leave no item, so what a picture
// lacked is not invented on saving.
void ETPegasus::writeExifRecord(const ETExifInfo &exif)
{
    setRational(kPegasusApertureValue, exif.aperture);
    setLong(kPegasusCompressedBitsPerPixel, exif.compressionLevel);
    setRational(kPegasusSubjectDistance, exif.subjectDistance);
    setRational(kPegasusExposureBias, exif.exposureBias);
    setLong(kPegasusExposureProgram, exif.exposureProgram);
    setRational(kPegasusExposureTime, exif.exposureTime);
    setLong(kPegasusFlash, exif.flash);
    setRational(kPegasusFocalLength, exif.focalLength);
    setLong(kPegasusFocalPlaneResolutionUnit, qint32(exif.focalPlaneUnit));
    setRational(kPegasusFocalPlaneXResolution, exif.focalPlaneXResolution);
    setRational(kPegasusFocalPlaneYResolution, exif.focalPlaneYResolution);
    setLong(kPegasusPixelYDimension, exif.height);
    setLong(kPegasusIsoSpeed, exif.isoSpeed);
    setLong(kPegasusMeteringMode, exif.meteringMode);
    setLong(kPegasusOrientation, exif.orientation);
    setLong(kPegasusResolutionUnit, qint32(exif.resolutionUnit));
    setLong(kPegasusWhiteBalance, exif.lightSource);
    setLong(kPegasusPixelXDimension, exif.width);
    setRational(kPegasusXResolution, exif.xResolution, true);
    setRational(kPegasusYResolution, exif.yResolution);
    setText(kPegasusMake, exif.make);
    setText(kPegasusModel, exif.model);
    setText(kPegasusDateTime, exif.dateTime);
    // The program's own EXIF reader takes the capture time from DateTimeOriginal: without it a
    // saved picture would lose its date when read back.
    setText(kPegasusDateTimeOriginal, exif.dateTime);
}

// Returns nothing for a null image. The quality matters to JPEG 2000 alone, while a JPEG is
// governed by the two factors and the subsampling; the EXIF items go into the JPEG only.
QByteArray ETPegasus::encode(const QString &path, int codec, int quality, int subsampling) const
{
    if (m_image.isNull())
        return QByteArray();
    if (codec == CodecJpeg2000) {
        const ETJpeg2000::Format format =
            path.endsWith(QLatin1String(".jp2"), Qt::CaseInsensitive) ? ETJpeg2000::Jp2 : ETJpeg2000::Codestream;
        // The compression value quality × 8 reads as thousandths of the best quality; the
        // rate is then (800 - value) / 8 + 1 to one, 26:1 for quality 75. Quality 100 is lossless.
        const int compression = quality * 8;
        // Quality 99 gives (800 - 792) / 8 + 1 = 2, so the floor of 2 first acts above 100: 101
        // would come out as 0.
        const int ratio = quality == 100 ? 1 : std::max(2, (800 - compression) / 8 + 1);
        return ETJpeg2000::write(m_image, format, ratio);
    }
    ETJpegEncoder encoder;
    encoder.setFactors(s_pegasusLuminanceFactor, s_pegasusChrominanceFactor);
    encoder.setSubsampling(subsampling);
    QList<ETExifWriter::Entry> entries;
    for (const ETExifItem &item : m_items) {
        // The byte length has to match format and count: the text with its NUL, 8 bytes for a
        // rational, 4 for a long.
        QByteArray value;
        if (item.format == kPegasusText)
            value = item.text + '\0';
        else if (item.format == kPegasusRational)
            value = pegasusLittleEndian32(item.first) + pegasusLittleEndian32(item.second);
        else
            value = pegasusLittleEndian32(item.first);
        entries.append({item.tag, item.format, item.count, value});
    }
    encoder.setExifSegment(ETExifWriter::exifSegment(entries));
    return encoder.encode(m_image);
}

bool ETPegasus::save(const QString &path, int codec, int quality, const ETExifInfo *exif, int, int, int subsampling,
                     ETWriteFailure *failure)
{
    qCDebug(lumoPlatform).noquote() << QStringLiteral("ETPegasus::save %1").arg(path);
    // The picture is encoded completely in memory first, so a failed encode never reaches the
    // file, and a slow disk does not hold the encode lock.
    const QByteArray output = encoded(path, codec, quality, exif, subsampling);
    if (output.isEmpty())
        return false;
    return ETSafeFile::writeFile(path, output, failure);
}

QByteArray ETPegasus::encoded(const QString &path, int codec, int quality, const ETExifInfo *exif, int subsampling)
{
    // An unknown codec is turned away before waiting for the lock.
    if (codec != CodecJpeg2000 && codec != CodecJpeg)
        return QByteArray();
    QMutexLocker lock(&pegasusMutex());
    // The items have to be set before encode reads them. They stay in the object, so a later call
    // without exif encodes those of the call before.
    if (exif)
        writeExifRecord(*exif);
    return encode(path, codec, quality, subsampling);
}

// Chrominance comes first here, whereas the encoder's setFactors is given luminance first; swapped
// arguments would compile without complaint.
void setPegasusJpegFactors(int chrominance, int luminance)
{
    s_pegasusChrominanceFactor = chrominance;
    s_pegasusLuminanceFactor = luminance;
}
