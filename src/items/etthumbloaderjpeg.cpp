/*
 * Decodes a JPEG file near the requested size: the header gives the dimensions, these choose the
 * reduction, and the decoded picture is fitted smoothly unless it already matches.
 */
#include "items/etthumbloaderjpeg.h"

#include "platform/jpegcodec/etjpeg.h"

ETThumbLoaderJPEG::ETThumbLoaderJPEG() : ETThumbLoader(200) {}

std::unique_ptr<QImage> ETThumbLoaderJPEG::loadThumb(const QFileInfo &file, const QSize &requested,
                                                     QSize *fullSize, ETImageMetaData *)
{
    const QString suffix = file.suffix().toUpper();
    if (suffix != QLatin1String("JPG") && suffix != QLatin1String("JPEG"))
        return nullptr;
    ETJpeg jpeg(file.absoluteFilePath());
    if (!jpeg.readHeader())
        return nullptr;
    const int width = jpeg.width();
    const int height = jpeg.height();
    if (fullSize)
        *fullSize = QSize(width, height);
    // The largest denominator that still leaves at least the requested size.
    int denominator = 1;
    // A picture narrower than the request is decoded whole. Otherwise both sides must stay large
    // enough: 1000 by 700 for 160 by 160 passes 2 and 4 (250 by 175), fails at 8 (125 by 87) and
    // so takes 4.
    if (width >= requested.width()) {
        for (int candidate : {2, 4, 8}) {
            if (width / candidate < requested.width() || height / candidate < requested.height())
                break;
            denominator = candidate;
        }
    }
    jpeg.setScaleDenominator(denominator);
    const QImage decoded = jpeg.decode();
    jpeg.close();
    if (decoded.isNull())
        return nullptr;
    if (decoded.size() == requested)
        return std::make_unique<QImage>(decoded);
    return std::make_unique<QImage>(decoded.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
