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
    painter.drawImage((kThumbnailSide - image.width()) / 2 + kBorder, (kThumbnailSide - image.height()) / 2 + kBorder,
                      image);
    return frame;
}

QSize ETThumbnailFactory::thumbnailSize() const
{
    return QSize(kThumbnailSide, kThumbnailSide);
}
