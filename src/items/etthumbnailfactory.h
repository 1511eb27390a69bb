#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

// The standard thumbnail size and the framed thumbnail image that icon views show. One
// object for the whole program, created on first use; it keeps no state and may be used
// from any thread.
class ETThumbnailFactory : public QObject
{
    Q_OBJECT

public:
    static ETThumbnailFactory *instance();

    // The image fitted into the thumbnail size (aspect ratio kept), then framed.
    virtual QImage thumbnail(const QImage &image) const;
    // A 122 by 122 picture, half-transparent white, with the image centred on the 120 by
    // 120 area inside the 2-pixel border.
    virtual QImage framed(const QImage &image) const;
    // 120 by 120.
    virtual QSize thumbnailSize() const;

    // A framed thumbnail cut back to the aspect ratio of the given size: as wide (or as
    // high) as the image less two borders, showing the image from the point
    // ((width - new width) / 2 + 2, (height - new height) / 2 + 2) on, so that the frame's
    // margins fall away. Null for a null image or an empty size.
    static QImage cropToAspect(const QImage &image, const QSize &aspect);

private:
    ETThumbnailFactory() = default;
};
