#include "items/etthumbloaderdefault.h"

#include "items/etimageloader.h"
#include "platform/imaging/etimaging.h"

ETThumbLoaderDefault::ETThumbLoaderDefault() : ETThumbLoader(0) {}

std::unique_ptr<QImage> ETThumbLoaderDefault::loadThumb(const QFileInfo &file, const QSize &requested,
                                                        QSize *fullSize, ETImageMetaData *metadata)
{
    // A whole decode of these would cost what the reduced one spared, and a damaged file
    // would be decoded at the full size its header claims.
    switch (ETImaging::guessFileType(file.absoluteFilePath())) {
    case ETImaging::Jpeg:
    case ETImaging::Jpeg2000Codestream:
    case ETImaging::Jp2:
    case ETImaging::Png:
    case ETImaging::Tiff:
    case ETImaging::WebP:
        return nullptr;
    default:
        break;
    }
    const std::unique_ptr<QImage> picture = ETImageLoader::loadImage(file, QString(), metadata);
    if (!picture || picture->isNull())
        return nullptr;
    if (fullSize)
        *fullSize = picture->size();
    return std::make_unique<QImage>(picture->scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
