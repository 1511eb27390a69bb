#include "browse/eteasycorrection.h"

#include "core/etrowbands.h"
#include "items/etedgefilter.h"
#include "items/ethsvcolour.h"
#include "items/imageeffects.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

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

// The brightness and saturation mode for whole pictures: tintColor per pixel, with what
// depends on the settings alone worked out once. The saturation and value scale by table;
// the tint colour depends on the scaled saturation and value only, and the mix of two levels
// on the two levels only.
class EasyCorrectionTint
{
public:
    EasyCorrectionTint(double saturationFactor, double valueFactor, int hue, double intensity)
        : m_tinted(intensity != 0.0)
    {
        for (int level = 0; level < 256; ++level) {
            m_saturation[level] = uchar(clampByte(int(level * saturationFactor + 0.5)));
            m_value[level] = uchar(clampByte(int(level * valueFactor + 0.5)));
        }
        if (!m_tinted)
            return;
        const int targetHue = ((hue % 360) + 360) % 360;
        m_tint.resize(256 * 256);
        m_mix.resize(256 * 256);
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                m_tint[first << 8 | second] = ETHsvColour::fromHsv(targetHue, first, second);
                m_mix[first << 8 | second] = uchar(clampByte(int(first + (second - first) * intensity)));
            }
        }
    }

    QRgb map(QRgb pixel) const
    {
        int hue = 0;
        int saturation = 0;
        int value = 0;
        ETHsvColour::toHsv(pixel, hue, saturation, value);
        saturation = m_saturation[saturation];
        value = m_value[value];
        const QRgb base = ETHsvColour::fromHsv(hue, saturation, value);
        if (!m_tinted)
            return base;
        const QRgb tint = m_tint[saturation << 8 | value];
        return qRgb(m_mix[qRed(base) << 8 | qRed(tint)], m_mix[qGreen(base) << 8 | qGreen(tint)],
                    m_mix[qBlue(base) << 8 | qBlue(tint)]);
    }

private:
    bool m_tinted;
    std::array<uchar, 256> m_saturation{};
    std::array<uchar, 256> m_value{};
    // By scaled saturation and value.
    std::vector<QRgb> m_tint;
    // By the level of the colour and the level of the tint.
    std::vector<uchar> m_mix;
};

// The per-pixel effects of the effects mode over one row; alpha becomes 255.
void easyCorrectionEffectRow(int effect, const QRgb *in, QRgb *out, int width)
{
    switch (effect) {
    case ETEasyCorrection::Grey:
        for (int x = 0; x < width; ++x) {
            const uint grey = (qRed(in[x]) * 11 + qGreen(in[x]) * 16 + qBlue(in[x]) * 5) / 32;
            out[x] = 0xFF000000u | grey * 0x010101u;
        }
        break;
    case ETEasyCorrection::Sepia:
        for (int x = 0; x < width; ++x) {
            const int grey = (qRed(in[x]) * 11 + qGreen(in[x]) * 16 + qBlue(in[x]) * 5) / 32;
            out[x] = qRgb(qMin(grey + 25, 255), grey, qMax(grey - 25, 0));
        }
        break;
    case ETEasyCorrection::FalseColours:
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(255 - qGreen(in[x]), 255 - qRed(in[x]), 255 - qBlue(in[x]));
        break;
    case ETEasyCorrection::Negative:
        for (int x = 0; x < width; ++x)
            out[x] = (in[x] ^ 0x00FFFFFFu) | 0xFF000000u;
        break;
    default:
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | 0xFF000000u;
        break;
    }
}

// The mirrors and turns of the settings; the picture itself (shared) when there are none.
QImage easyCorrectionTurned(const QImage &image, const ETEasyCorrection &settings)
{
    QImage result = image;
    if (settings.mirrorTopBottom)
        result = mirrorImageTopBottom(result);
    if (settings.mirrorLeftRight)
        result = mirrorImageLeftRight(result);
    switch (settings.quarterTurns % 4) {
    case 1:
        return rotateImageClockwise(result);
    case 2:
        // Two quarter turns, moved in one pass.
        return result.mirrored(true, true);
    case 3:
        return rotateImageCounterClockwise(result);
    default:
        return result;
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
    QImage turned = easyCorrectionTurned(image, *this);
    if (turned.format() != QImage::Format_RGB32 && turned.format() != QImage::Format_ARGB32)
        turned = toRgb32Image(turned);
    const int height = turned.height();
    if (mode == 0) {
        if (const unsigned type = easyCorrectionFilterType(effect)) {
            if (progress && !progress(0, height))
                return QImage();
            ETEdgeFilter filter(type);
            QImage output;
            filter.apply(output, turned);
            if (progress && !progress(height, height))
                return QImage();
            return output;
        }
    }
    // A round trip through HSV would move some pixels by one.
    if (!hasColourChanges())
        return turned;

    // A picture made here is changed in place; one shared with the caller is read and the
    // result written to a new one.
    QImage source;
    QImage result;
    if (turned.isDetached()) {
        result = std::move(turned);
    } else {
        source = std::move(turned);
        result = QImage(source.size(), source.format());
        if (result.isNull())
            return result;
    }
    const QImage &from = source.isNull() ? result : source;
    const uchar *in = from.constBits();
    const qsizetype inStride = from.bytesPerLine();
    uchar *out = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const int width = result.width();

    const int effectOfMode = effect;
    const std::unique_ptr<EasyCorrectionTint> tint =
        mode == 1 ? std::make_unique<EasyCorrectionTint>(saturation, brightness, hue, intensity / 100.0) : nullptr;
    std::atomic_int rowsDone{0};
    std::atomic_bool stopped{false};
    const bool finished = ETRowBands::run(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            if (stopped.load(std::memory_order_relaxed))
                return false;
            const auto *row = reinterpret_cast<const QRgb *>(in + y * inStride);
            auto *target = reinterpret_cast<QRgb *>(out + y * outStride);
            if (tint) {
                for (int x = 0; x < width; ++x)
                    target[x] = tint->map(row[x]);
            } else {
                easyCorrectionEffectRow(effectOfMode, row, target, width);
            }
            if (progress && !progress(++rowsDone, height)) {
                stopped = true;
                return false;
            }
        }
        return true;
    });
    if (!finished || stopped)
        return QImage();
    return result;
}
