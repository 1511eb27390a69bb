#include "browse/eteasycorrection.h"

#include "items/etedgefilter.h"
#include "items/imageeffects.h"

namespace {

// The edge filter behind an effect; 0 for the per-pixel effects.
unsigned easyCorrectionFilterType(int effect)
{
    switch (effect) {
    case ETEasyCorrection::Drawing1:
        return ETEdgeFilter::DrawingSobel;
    case ETEasyCorrection::Relief:
        return ETEdgeFilter::Relief;
    case ETEasyCorrection::Drawing2:
        return ETEdgeFilter::DrawingFine;
    case ETEasyCorrection::Sharper:
        return ETEdgeFilter::Sharpen;
    case ETEasyCorrection::XRay:
        return ETEdgeFilter::SobelMagnitude;
    default:
        return 0;
    }
}

} // namespace

bool ETEasyCorrection::hasColourChanges() const
{
    if (mode == 0)
        return effect != OriginalColours;
    if (mode == 1)
        return saturation != 1.0 || brightness != 1.0 || intensity != 0.0;
    return false;
}

bool ETEasyCorrection::hasChanges() const
{
    return quarterTurns % 4 != 0 || hasColourChanges() || mirrorTopBottom || mirrorLeftRight;
}

QColor ETEasyCorrection::transformColor(const QColor &colour) const
{
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    if (mode == 1) {
        // The hue slider ends at 360, which is red again.
        return tintColor(colour, saturation, brightness, hue % 360, intensity / 100.0);
    }
    if (mode != 0)
        return colour;
    const int grey = (r * 11 + g * 16 + b * 5) / 32;
    switch (effect) {
    case Grey:
        return QColor(grey, grey, grey);
    case Sepia:
        return QColor(grey + 25 < 255 ? grey + 25 : 255, grey, grey - 25 >= 0 ? grey - 25 : 0);
    case FalseColours:
        return QColor(255 - g, 255 - r, 255 - b);
    case Negative:
        return QColor(255 - r, 255 - g, 255 - b);
    default:
        return colour;
    }
}

QImage ETEasyCorrection::apply(const QImage &image, const Progress &progress) const
{
    if (image.isNull())
        return image;
    QImage result = image;
    if (mirrorTopBottom)
        result = mirrorImageTopBottom(result);
    if (mirrorLeftRight)
        result = mirrorImageLeftRight(result);
    switch (quarterTurns % 4) {
    case 1:
        result = rotateImageClockwise(result);
        break;
    case 2:
        result = rotateImageClockwise(rotateImageClockwise(result));
        break;
    case 3:
        result = rotateImageCounterClockwise(result);
        break;
    default:
        break;
    }
    result = toRgb32Image(result);
    if (mode == 0) {
        if (const unsigned type = easyCorrectionFilterType(effect)) {
            ETEdgeFilter filter(type);
            QImage output;
            return filter.apply(output, result);
        }
    }
    // A round trip through HSV would move some pixels by one.
    if (!hasColourChanges())
        return result;
    const int height = result.height();
    for (int y = 0; y < height; ++y) {
        if (progress && !progress(y, height))
            return QImage();
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = transformColor(QColor(row[x] | 0xFF000000u)).rgb() | 0xFF000000u;
    }
    if (progress)
        progress(height, height);
    return result;
}
