#include "items/etthumbloaderdefault.h"

#include "items/etimageloader.h"

ETThumbLoaderDefault::ETThumbLoaderDefault() : ETThumbLoader(0) {}

std::unique_ptr<QImage> ETThumbLoaderDefault::loadThumb(const QFileInfo &file, const QSize &requested,
                                                        QSize *fullSize, ETImageMetaData *metadata)
{
    const std::unique_ptr<QImage> picture = ETImageLoader::loadImage(file, QString(), metadata);
    if (!picture || picture->isNull())
        return nullptr;
    if (fullSize)
        *fullSize = picture->size();
    return std::make_unique<QImage>(picture->scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
