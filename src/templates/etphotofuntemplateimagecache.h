#pragma once

#include <QCache>
#include <QImage>

class ETPhotoFunTemplate;

// The background pictures of the templates, bounded by their bytes: colour variants
// multiply the pictures, and a long session would otherwise keep every one it showed.
// A dropped picture is read again on the next request. GUI thread only.
class ETPhotoFunTemplateImageCache
{
public:
    static constexpr qint64 DefaultMaxBytes = 256 * 1024 * 1024;

    static ETPhotoFunTemplateImageCache *instance();

    // A null image when the template's picture is not cached.
    QImage image(const ETPhotoFunTemplate *photoFunTemplate) const;
    // Keeps the picture unless it alone is larger than the cache.
    void insert(const ETPhotoFunTemplate *photoFunTemplate, const QImage &image);
    void remove(const ETPhotoFunTemplate *photoFunTemplate);

    qint64 maxBytes() const;
    // Drops the least recently used pictures until the rest fits.
    void setMaxBytes(qint64 bytes);
    qint64 totalBytes() const;

private:
    ETPhotoFunTemplateImageCache();

    // Costs are counted in KiB so that the budget fits QCache's int-sized cost.
    QCache<const ETPhotoFunTemplate *, QImage> m_images;
};
