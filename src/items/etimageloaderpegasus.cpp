/*
 * Reads and writes JPEG and JPEG 2000 through a codec object made anew for each call. EXIF facts
 * pass between the codec's record and ETImageMetaData on the way, in both directions.
 */
#include "items/etimageloaderpegasus.h"

#include "core/etconfiggeneral.h"
#include "items/etimagemetadata.h"
#include "platform/jpegcodec/etpegasus.h"

#include <QDir>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <optional>

namespace {

constexpr int kPegasusLoaderSubsampling = 2;

} // namespace

ETImageLoaderPegasus::ETImageLoaderPegasus() : ETImageLoader(500)
{
    for (const char *suffix : {"jp2", "jpc", "j2k", "jpg", "jpeg"})
        registerSuffix(QLatin1String(suffix), this);
}

std::unique_ptr<QImage> ETImageLoaderPegasus::loadFile(const QString &path, ETImageMetaData *metadata)
{
    // Not serialised: a file that takes long holds up no other read.
    ETPegasus codec(path);
    if (codec.type() == ETPegasus::ProgressiveJpeg)
        return nullptr;
    ETExifInfo record;
    std::unique_ptr<QImage> image = codec.loadImage(QSize(), nullptr, &record);
    // The caller's metadata is replaced only after a successful decode, so a failed read leaves it
    // as it was for the next loader.
    if (image && metadata) {
        // Must come before the conversion, which copies the orientation; -1 lies outside 5 to 8,
        // so displaySize exchanges nothing.
        if (!ETConfigGeneral::instance()->useExifOrientation)
            record.orientation = -1;
        *metadata = ETImageMetaData::fromExifRecord(record);
    }
    return image;
}

bool ETImageLoaderPegasus::save(const QImage &image, const QString &path, int quality, ETImageMetaData *metadata)
{
    QMutexLocker lock(&sharedLoaderMutex());
    ETPegasus codec(image);
    std::optional<ETExifInfo> record;
    if (metadata && metadata->isValid())
        record = metadata->toExifRecord();
    // Only the last three characters count, in either case: "a.jp2" gives "JP2", while "a.jpeg"
    // gives "PEG" and is written as JPEG.
    const QString ending = path.right(3).toUpper();
    const bool jpeg2000 =
        ending == QLatin1String("JP2") || ending == QLatin1String("JPC") || ending == QLatin1String("J2K");
    return codec.save(QDir::toNativeSeparators(path), jpeg2000 ? ETPegasus::CodecJpeg2000 : ETPegasus::CodecJpeg,
                      quality, record ? &*record : nullptr, 0, 0, kPegasusLoaderSubsampling);
}
