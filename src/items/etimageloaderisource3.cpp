/*
 * Adapts the ETImaging functions to the loader interface: construction enters the object in the
 * registry, and reads and saves go straight through without state of their own.
 */
#include "items/etimageloaderisource3.h"

#include "core/etlogging.h"
#include "platform/imaging/etimaging.h"

#include <QDebug>

ETImageLoaderISource3::ETImageLoaderISource3() : ETImageLoader(103)
{
    for (const char *suffix : {"pcx", "wmf", "emf", "tga", "tif", "tiff", "bmp", "pcd", "jpg", "jpeg"})
        registerSuffix(QLatin1String(suffix), this);
}

std::unique_ptr<QImage> ETImageLoaderISource3::loadFile(const QString &path, ETImageMetaData *)
{
    QImage image = ETImaging::read(path);
    // A null pointer, not a null image, tells the registry to go on to the suffix's next loader.
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

bool ETImageLoaderISource3::save(const QImage &image, const QString &path, int quality, ETImageMetaData *)
{
    qCDebug(lumoItems).noquote() << QStringLiteral("ETImageLoaderISource3::save %1").arg(path);
    if (saveFormat() == SaveJpeg2000)
        return ETImaging::writeJpeg2000(image, path);
    return ETImaging::writeJpeg(image, path, quality);
}
