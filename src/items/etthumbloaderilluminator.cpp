/*
 * Serves thumbnails of JPEG files from a folder of ready-made PNG files instead of decoding the
 * photo. loadThumb derives the cached name from the photo's path, tries both size folders and
 * takes a PNG only when its stored modification time equals the photo's. The full size and the
 * metadata then come from the photo itself. A null result leaves the file to the next loader of
 * the chain.
 */
#include "items/etthumbloaderilluminator.h"

#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "platform/jpegcodec/etjpeg.h"
#include "platform/jpegcodec/etpegasus.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The folders of the cache and the longest side of their thumbnails.
struct ViewerCacheFolder
{
    const char *name;
    int side;
};
constexpr ViewerCacheFolder kViewerCacheFolders[] = {{"normal", 128}, {"large", 256}};

} // namespace

ETThumbLoaderIlluminator::ETThumbLoaderIlluminator(const QString &thumbnailDirectory)
    : ETThumbLoader(400), m_directory(thumbnailDirectory)
{
}

QString ETThumbLoaderIlluminator::viewerThumbnailDirectory()
{
    // Worked out once per process, so a folder created later goes unnoticed until a restart. Given
    // to the constructor, an empty result makes loadThumb decline every file.
    static const QString directory = [] {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        const QString thumbnails = cache + QStringLiteral("/thumbnails");
        return !cache.isEmpty() && QFileInfo(thumbnails).isDir() ? thumbnails : QString();
    }();
    return directory;
}

QString ETThumbLoaderIlluminator::cacheFileName(const QFileInfo &file)
{
    // The freedesktop naming rule: the MD5 of the encoded file URI, which must match the cache
    // writer's byte for byte (a space as %20).
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

QString ETThumbLoaderIlluminator::pathHash(const QString &text)
{
    quint32 hash = 0;
    // Lower-casing makes the hash ignore case. For "ab", 'a' gives 97, then 97 ^ (98 + 3104 + 24)
    // = 3323.
    for (const char c : text.toLower().toLatin1())
        hash ^= quint32(qint32(c)) + (hash << 5) + (hash >> 2);
    return QString::number(hash);
}

std::unique_ptr<QImage> ETThumbLoaderIlluminator::loadThumb(const QFileInfo &file, const QSize &requested,
                                                            QSize *fullSize, ETImageMetaData *metadata)
{
    const QString suffix = file.suffix().toUpper();
    if (m_directory.isEmpty() || (suffix != QLatin1String("JPG") && suffix != QLatin1String("JPEG"))
        || requested.width() > kMaxRequestedSide || requested.height() > kMaxRequestedSide)
        return nullptr;
    const QString name = cacheFileName(file);
    const QString modified = QString::number(file.lastModified().toSecsSinceEpoch());
    // The smaller folder first when its thumbnails are big enough.
    const bool normalFits =
        requested.width() <= kViewerCacheFolders[0].side && requested.height() <= kViewerCacheFolders[0].side;
    std::unique_ptr<QImage> thumbnail;
    // A request of 128 by 100 starts with "normal", one of 200 by 100 with "large"; the other
    // folder is the fallback, so a smaller thumbnail may be scaled up.
    const int first = normalFits ? 0 : 1;
    for (int i : {first, 1 - first}) {
        const QFileInfo cached(m_directory + QLatin1Char('/') + QLatin1String(kViewerCacheFolders[i].name)
                               + QLatin1Char('/') + name);
        if (!cached.isFile())
            continue;
        std::unique_ptr<QImage> image = ETImageLoader::loadImage(cached, QStringLiteral("PNG"), metadata);
        // A thumbnail of an older state of the file is stale.
        if (image && !image->isNull() && image->text(QStringLiteral("Thumb::MTime")) == modified) {
            thumbnail = std::move(image);
            break;
        }
    }
    if (!thumbnail)
        return nullptr;
    if (thumbnail->size() != requested)
        *thumbnail = thumbnail->scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ETJpeg jpeg(file.absoluteFilePath());
    if (!jpeg.readHeader())
        return nullptr;
    if (fullSize)
        *fullSize = QSize(jpeg.width(), jpeg.height());
    jpeg.close();
    if (metadata) {
        // The viewers store their thumbnails upright: the picture's facts, nothing left to turn.
        *metadata = ETImageMetaData::fromExifRecord(ETPegasus(file.absoluteFilePath()).exifRecord());
        metadata->setOrientation(1);
    }
    return thumbnail;
}
