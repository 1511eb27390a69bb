/*
 * Lets the codec decode a reduced picture and fill an EXIF record in one call, then turns the
 * record into the caller's metadata.
 */
#include "items/etthumbloaderpegasus.h"

#include "core/etconfiggeneral.h"
#include "items/etimagemetadata.h"
#include "platform/jpegcodec/etpegasus.h"

ETThumbLoaderPegasus::ETThumbLoaderPegasus() : ETThumbLoader(500) {}

std::unique_ptr<QImage> ETThumbLoaderPegasus::loadThumb(const QFileInfo &file, const QSize &requested,
                                                        QSize *fullSize, ETImageMetaData *metadata)
{
    ETPegasus codec(file.absoluteFilePath());
    if (codec.type() == ETPegasus::ProgressiveJpeg)
        return nullptr;
    ETExifInfo record;
    std::unique_ptr<QImage> image = codec.loadImage(requested, fullSize, &record);
    // Without a picture the caller's metadata stays as it was.
    if (image && metadata) {
        // With the setting off, -1 replaces the file's orientation before the record is converted.
        if (!ETConfigGeneral::instance()->useExifOrientation)
            record.orientation = -1;
        *metadata = ETImageMetaData::fromExifRecord(record);
    }
    return image;
}
