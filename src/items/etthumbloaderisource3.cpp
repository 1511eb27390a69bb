/*
 * Reads a picture through ETImaging and fits the result into the requested size by the proportions
 * of the full picture.
 */
#include "items/etthumbloaderisource3.h"

#include "platform/imaging/etimaging.h"

ETThumbLoaderISource3::ETThumbLoaderISource3() : ETThumbLoader(103) {}

std::unique_ptr<QImage> ETThumbLoaderISource3::loadThumb(const QFileInfo &file, const QSize &requested,
                                                         QSize *fullSize, ETImageMetaData *)
{
    // Large PNG and TIFF files come reduced as they are read, never whole.
    QSize full;
    const QImage picture = ETImaging::read(file.absoluteFilePath(), ETImaging::Thumbnail, requested, &full);
    if (picture.isNull())
        return nullptr;
    if (fullSize)
        *fullSize = full;
    const double aspect = double(full.width()) / full.height();
    // Fitted to the width first, then to the height if too tall: 3000 by 4000 for 160 by 160 gives
    // 160 by 213, so 120 by 160 is taken.
    QSize target(requested.width(), int(requested.width() / aspect));
    if (requested.height() < target.height())
        target = QSize(int(requested.height() * aspect), requested.height());
    // A side cut to 0, as for 10000 by 20 at width 160, becomes 1.
    return std::make_unique<QImage>(picture.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation));
}
