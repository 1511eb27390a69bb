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

private:
    ETThumbnailFactory() = default;
};
