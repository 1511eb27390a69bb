/*
 * Scales the colour strength of a picture pixel by pixel on a private 32-bit copy, remembering
 * converted colours so that repeated ones skip the HSV conversion.
 */
#include "browse/scalesaturation.h"

#include <QColor>

#include <array>

namespace {

QImage toPlain32Bit(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image.copy();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The product is truncated: with factor 1.5, saturation 101 becomes 151, while 200 would give 300
// and leaves the colour alone. Both returns clear the top byte, because the caller ORs the pixel's
// own alpha back in.
QRgb scaledColor(QRgb rgb, double factor)
{
    int h = 0;
    int s = 0;
    int v = 0;
    QColor(rgb).getHsv(&h, &s, &v);
    const int scaled = int(s * factor);
    if (scaled < 0 || scaled > 255)
        return rgb & 0x00ffffff;
    return QColor::fromHsv(h, scaled, v).rgb() & 0x00ffffff;
}

} // namespace

QImage scaleSaturation(const QImage &image, double factor)
{
    if (image.isNull())
        return QImage();
    QImage result = toPlain32Bit(image);
    // The HSV round trip is the expensive part and pictures repeat their colours a lot; a
    // small direct-mapped cache keeps the memory bounded even for large photos.
    struct Slot {
        QRgb colour = 0;
        QRgb scaled = 0;
        bool used = false;
    };
    std::array<Slot, 4096> cache{};
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb colour = line[x] & 0x00ffffff;
            // Folds the upper twelve colour bits onto the lower twelve: 0x123456 gives 0x456 ^
            // 0x123 = 0x575. Colliding colours overwrite each other, costing only a recalculation.
            Slot &slot = cache[(colour ^ (colour >> 12)) & 0xfff];
            if (!slot.used || slot.colour != colour)
                slot = {colour, scaledColor(colour, factor), true};
            line[x] = (line[x] & 0xff000000) | slot.scaled;
        }
    }
    return result;
}
