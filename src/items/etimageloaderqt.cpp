/*
 * Reads through the reader that bounds the pixel count, and saves in two steps: the picture is
 * encoded in memory, then the finished bytes go to ETSafeFile.
 */
#include "items/etimageloaderqt.h"

#include "core/etlogging.h"
#include "core/etsafefile.h"
#include "platform/imaging/etpicturefilereader.h"

#include <QBuffer>
#include <QDebug>

ETImageLoaderQt::ETImageLoaderQt() : ETImageLoader(0)
{
    for (const char *suffix : {"bmp", "xpm", "jpg", "jpeg", "png", "xbm", "mng", "pbm", "pgm", "ppm"})
        registerSuffix(QLatin1String(suffix), this);
}

std::unique_ptr<QImage> ETImageLoaderQt::loadFile(const QString &path, ETImageMetaData *)
{
    QImage image = ETPictureFileReader::readWithinPixelBound(path);
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

bool ETImageLoaderQt::save(const QImage &image, const QString &path, int quality, ETImageMetaData *)
{
    qCDebug(lumoItems).noquote() << QStringLiteral("ETImageLoaderQt::save %1").arg(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A failed encode returns here, before the target path is touched. The format is fixed, so a
    // path ending in "png" receives JPEG bytes too.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", quality))
        return false;
    return ETSafeFile::writeFile(path, bytes);
}
