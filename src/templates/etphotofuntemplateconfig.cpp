/*
 * Recolours a picture to one hue and lists the colourings on offer. colorGrid holds the hue and
 * fading pairs, and colorize applies the pair of the object it is called on. The picture passed in
 * stays untouched, because the work is done on a converted copy.
 */
#include "templates/etphotofuntemplateconfig.h"

#include <QColor>

ETPhotoFunTemplateConfig::ETPhotoFunTemplateConfig(int hue, int fading)
    : m_hue(hue)
    , m_fading(fading)
{
}

const QList<ETPhotoFunTemplateConfig> &ETPhotoFunTemplateConfig::colorGrid()
{
    static const QList<ETPhotoFunTemplateConfig> grid = [] {
        QList<ETPhotoFunTemplateConfig> entries;
        for (int hue = 0; hue < 360; hue += 30) {
            for (int fading = 0; fading < 3; ++fading)
                entries.append(ETPhotoFunTemplateConfig(hue, fading));
        }
        return entries;
    }();
    return grid;
}

QImage ETPhotoFunTemplateConfig::colorize(const QImage &image) const
{
    if (!isValid() || image.isNull())
        return image;
    // The grid's fadings are 0 to 2; larger values only fade further, never overflow.
    const int divisor = 1 << qMin(m_fading, 8);
    const int hue = m_hue % 360;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            int h = 0;
            int s = 0;
            int v = 0;
            QColor(qRed(line[x]), qGreen(line[x]), qBlue(line[x])).getHsv(&h, &s, &v);
            // With fading 1 a saturation of 200 becomes 100 while the value stays; a grey pixel
            // has saturation 0 and so stays grey.
            line[x] = QColor::fromHsv(hue, s / divisor, v).rgb();
        }
    }
    return result;
}
