/*
 * Keeps one picture per template in a cost-limited QCache that owns its copies. The public
 * interface speaks of bytes and the cache counts KiB, so each limit and total is converted on the
 * way in and out.
 */
#include "templates/etphotofuntemplateimagecache.h"

namespace {

// Rounds up, so 1025 bytes cost 2, and even the smallest picture costs 1.
qsizetype templateImageCost(const QImage &image)
{
    return qMax<qsizetype>(1, (image.sizeInBytes() + 1023) / 1024);
}

} // namespace

ETPhotoFunTemplateImageCache::ETPhotoFunTemplateImageCache()
    : m_images(DefaultMaxBytes / 1024)
{
}

ETPhotoFunTemplateImageCache *ETPhotoFunTemplateImageCache::instance()
{
    static ETPhotoFunTemplateImageCache *const cache = new ETPhotoFunTemplateImageCache;
    return cache;
}

QImage ETPhotoFunTemplateImageCache::image(const ETPhotoFunTemplate *photoFunTemplate) const
{
    // The lookup also marks the picture as recently used. The returned copy stays valid after the
    // entry is dropped.
    const QImage *found = m_images.object(photoFunTemplate);
    return found ? *found : QImage();
}

void ETPhotoFunTemplateImageCache::insert(const ETPhotoFunTemplate *photoFunTemplate, const QImage &image)
{
    if (!photoFunTemplate || image.isNull())
        return;
    m_images.insert(photoFunTemplate, new QImage(image), templateImageCost(image));
}

void ETPhotoFunTemplateImageCache::remove(const ETPhotoFunTemplate *photoFunTemplate)
{
    m_images.remove(photoFunTemplate);
}

qint64 ETPhotoFunTemplateImageCache::maxBytes() const
{
    return qint64(m_images.maxCost()) * 1024;
}

void ETPhotoFunTemplateImageCache::setMaxBytes(qint64 bytes)
{
    m_images.setMaxCost(qMax<qint64>(0, bytes / 1024));
}

qint64 ETPhotoFunTemplateImageCache::totalBytes() const
{
    return qint64(m_images.totalCost()) * 1024;
}
