/*
 * Turns, mirrors, recolours, hatches and crops pictures, writing 32-bit pixels directly where
 * colours are replaced. The functions that return a picture leave their argument untouched, while
 * toGrayscale and fillImageTranslucent rewrite the picture handed to them. The EXIF correction is
 * put together from the turn and mirror helpers, and the crop hatching uses the same turns for
 * portrait pictures. Saturation and hatching start from a separate 32-bit copy made by
 * effectsPlain32Bit, so their writes cannot reach the caller's pixels.
 */
#include "items/imageeffects.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QImage effectsPlain32Bit(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image.copy();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The result has a zero alpha byte, so the caller can OR in the alpha of its own pixel.
QRgb effectsScaledSaturation(QRgb rgb, double factor)
{
    int h = 0;
    int s = 0;
    int v = 0;
    QColor(rgb).getHsv(&h, &s, &v);
    // The product is truncated: saturation 100 with factor 1.5 gives 150, while 200 would give 300
    // and the colour is returned unscaled.
    const int scaled = int(s * factor);
    if (scaled < 0 || scaled > 255)
        return rgb & 0x00ffffff;
    return QColor::fromHsv(h, scaled, v).rgb() & 0x00ffffff;
}

int effectsTintChannel(int base, int tint, double intensity)
{
    // Moves linearly from base to tint: 200 towards 100 at intensity 0.25 gives 175. The clamp
    // matters once the intensity leaves 0..1 and the result overshoots.
    return clampByte(int(base + (tint - base) * intensity));
}

} // namespace

QImage rotateImageClockwise(const QImage &image)
{
    if (image.isNull())
        return QImage();
    // Qt turns by exact quarter turns for these angles: pixels are moved, not resampled.
    return image.transformed(QTransform().rotate(90));
}

QImage rotateImageCounterClockwise(const QImage &image)
{
    if (image.isNull())
        return QImage();
    return image.transformed(QTransform().rotate(270));
}

QImage mirrorImageTopBottom(const QImage &image)
{
    // QImage::mirrored takes the horizontal flag first, the vertical one second.
    return image.mirrored(false, true);
}

QImage mirrorImageLeftRight(const QImage &image)
{
    return image.mirrored(true, false);
}

QImage applyExifOrientation(const QImage &image, int orientation)
{
    switch (orientation) {
    case 2:
        return mirrorImageLeftRight(image);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return mirrorImageTopBottom(image);
    case 5:
        // Turning first and mirroring second moves pixel (x, y) to (y, x), a flip across the main
        // diagonal; case 7 does the same across the other diagonal.
        return mirrorImageLeftRight(rotateImageClockwise(image));
    case 6:
        return rotateImageClockwise(image);
    case 7:
        return mirrorImageLeftRight(rotateImageCounterClockwise(image));
    case 8:
        return rotateImageCounterClockwise(image);
    default:
        return image;
    }
}

void toGrayscale(QImage &image)
{
    // A picture that is grey already returns before the conversion, so callers cannot count on a
    // 32-bit format or on opaque pixels afterwards.
    if (image.isNull() || image.isGrayscale())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so the shift by 5 brings the sum back to 0..255 without a
            // clamp: white stays 255, pure green becomes 4080 >> 5 = 127.
            const uint grey = (qRed(pixel) * 11 + qGreen(pixel) * 16 + qBlue(pixel) * 5) >> 5;
            line[x] = 0xFF000000u + grey * 0x010101u;
        }
    }
}

QImage scaleSaturation(const QImage &image, double factor)
{
    if (image.isNull())
        return QImage();
    QImage result = effectsPlain32Bit(image);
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
            // Folds the upper 12 bits of the colour onto the lower 12 to get a slot in 0..4095:
            // 0x123456 goes to 0x456 ^ 0x123 = 0x575. Colours that share a slot replace each
            // other, so the full colour is compared before a slot is used.
            Slot &slot = cache[(colour ^ (colour >> 12)) & 0xfff];
            if (!slot.used || slot.colour != colour)
                slot = {colour, effectsScaledSaturation(colour, factor), true};
            line[x] = (line[x] & 0xff000000) | slot.scaled;
        }
    }
    return result;
}

QColor tintColor(const QColor &colour, double saturationFactor, double valueFactor, double hue, double intensity)
{
    int h = 0;
    int s = 0;
    int v = 0;
    colour.getHsv(&h, &s, &v);
    const int saturation = clampByte(int(s * saturationFactor + 0.5));
    const int value = clampByte(int(v * valueFactor + 0.5));
    // Hue is an angle: a target outside 0..359 is taken round the circle.
    const int targetHue = ((int(hue) % 360) + 360) % 360;
    // A grey colour has saturation 0, which no factor raises, so base and tint are the same grey
    // and the hue has no effect. For other colours the mix runs through RGB, not round the hue
    // circle: pure red moved halfway to hue 180 becomes the grey 127, 127, 127.
    const QColor base = QColor::fromHsv(h, saturation, value);
    const QColor tint = QColor::fromHsv(targetHue, saturation, value);
    return QColor(effectsTintChannel(base.red(), tint.red(), intensity),
                  effectsTintChannel(base.green(), tint.green(), intensity),
                  effectsTintChannel(base.blue(), tint.blue(), intensity));
}

void fillImageTranslucent(QImage &image, const QColor &colour)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // The mask drops the colour's own alpha byte, so the sum cannot carry; red gives 0x80FF0000.
    const QRgb pixel = 0x80000000u + (colour.rgb() & 0x00ffffffu);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + image.width(), pixel);
    }
}

QImage hatchCroppedParts(const QImage &image, int cropCode)
{
    double target = 0;
    if (cropCode == 2)
        target = 1.5;
    else if (cropCode == 3)
        target = 4.0 / 3.0;
    if (target == 0 || image.isNull())
        return image.copy();
    // The work picture is landscape; a portrait one is turned there and back.
    const bool portrait = image.width() < image.height();
    // QPainter cannot draw on indexed pictures, hence the 32-bit copy. A square picture counts as
    // landscape.
    QImage work = effectsPlain32Bit(portrait ? rotateImageClockwise(image) : image);
    const int w = work.width();
    const int h = work.height();
    const double ratio = double(w) / double(h);
    {
        // The painter's block closes before the work picture is turned or returned, so that
        // painting has ended by then.
        QPainter painter(&work);
        painter.setPen(Qt::red);
        const QBrush hatch(Qt::red, Qt::BDiagPattern);
        // A picture wider than the print loses its left and right edges: 800 × 500 at 3:2 keeps
        // 750 columns, so the cut is 50 and each band 25. Otherwise top and bottom go: 800 × 600
        // keeps 533 rows, with bands of 33. A cut below 2 counts as 2, so a band is at least one
        // pixel.
        if (target < ratio) {
            const int cut = w - int(target * h);
            const int band = (cut > 1 ? cut : 2) / 2;
            painter.drawLine(band, 0, band, h);
            painter.drawLine(w - band, 0, w - band, h);
            painter.fillRect(QRect(0, 0, band, h), hatch);
            painter.fillRect(QRect(w - band, 0, band, h), hatch);
        } else {
            const int cut = h - int(w / target);
            const int band = (cut > 1 ? cut : 2) / 2;
            painter.drawLine(0, band, w, band);
            painter.drawLine(0, h - band, w, h - band);
            painter.fillRect(QRect(0, 0, w, band), hatch);
            painter.fillRect(QRect(0, h - band, w, band), hatch);
        }
    }
    return portrait ? rotateImageCounterClockwise(work) : work;
}

QImage copyImageRect(const QImage &image, const QRect &rect)
{
    if (image.isNull())
        return QImage();
    // A rectangle dragged backwards gets its corners swapped first; a null one makes QImage::copy
    // return the whole picture.
    return image.copy(rect.normalized());
}

QImage toRgb32Image(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image.copy();
    QImage result(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and transparent parts of the drawn picture let this
    // ground show through.
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

int clampByte(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

bool sameAspectRatio(const QSize &first, const QSize &second)
{
    if (first.height() == 0 || second.height() == 0)
        return false;
    const double a = double(first.width()) / double(first.height());
    const double b = double(second.width()) / double(second.height());
    // The tolerance is absolute, so it is coarser for portrait sizes: 3:2 and 4:3 differ by 0.17
    // and do not match, but 2:3 and 3:4 differ by 0.08 and do.
    return std::fabs(a - b) < 0.1;
}
