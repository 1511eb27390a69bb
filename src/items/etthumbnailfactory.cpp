/*
 * Scales pictures to the standard thumbnail, sets them on a half-transparent frame and cuts framed
 * ones back to a wanted proportion. thumbnail() passes its scaled image to framed();
 * cropToAspect() uses the same border constant to leave that frame's margins out.
 */
#include "items/etthumbnailfactory.h"

#include <QPainter>

namespace {

constexpr int kThumbnailSide = 120;
constexpr int kFramedSide = 122;
constexpr int kBorder = kFramedSide - kThumbnailSide;

} // namespace

ETThumbnailFactory *ETThumbnailFactory::instance()
{
    static ETThumbnailFactory *s_instance = new ETThumbnailFactory;
    return s_instance;
}

QImage ETThumbnailFactory::thumbnail(const QImage &image) const
{
    return framed(image.scaled(thumbnailSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QImage ETThumbnailFactory::framed(const QImage &image) const
{
    QImage frame(kFramedSide, kFramedSide, QImage::Format_ARGB32);
    frame.fill(QColor(255, 255, 255, 128));
    QPainter painter(&frame);
    // An image of 120 by 90 is drawn at (2, 17). Nothing is scaled here, so a larger image is
    // clipped by the frame.
    painter.drawImage((kThumbnailSide - image.width()) / 2 + kBorder, (kThumbnailSide - image.height()) / 2 + kBorder,
                      image);
    return frame;
}

QSize ETThumbnailFactory::thumbnailSize() const
{
    return QSize(kThumbnailSide, kThumbnailSide);
}

QImage ETThumbnailFactory::cropToAspect(const QImage &image, const QSize &aspect)
{
    if (image.isNull() || aspect.width() <= 0 || aspect.height() <= 0)
        return QImage();
    const int width = image.width();
    const int height = image.height();
    const double ratio = double(aspect.width()) / aspect.height();
    // For a 122 by 122 frame and an aspect of 4 to 3 this gives 118 by 88, showing the image from
    // (4, 19) on.
    const QSize size = ratio > 1 ? QSize(width - 2 * kBorder, int((height - 2 * kBorder) / ratio))
                                 : QSize(int(ratio * (width - 2 * kBorder)), height - 2 * kBorder);
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage cropped(size, QImage::Format_ARGB32);
    cropped.fill(Qt::transparent);
    QPainter painter(&cropped);
    painter.drawImage(-((width - size.width()) / 2 + kBorder), -((height - size.height()) / 2 + kBorder), image);
    return cropped;
}
