#include "browse/eteasycorrection.h"

#include "core/etrowbands.h"
#include "items/etedgefilter.h"
#include "items/ethsvcolour.h"
#include "items/imageeffects.h"
#include "platform/picturebasics/etlargeimage.h"

#include <algorithm>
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
                m_tint[first << 8 | second] = m_hsv.fromHsv(targetHue, first, second);
                m_mix[first << 8 | second] = uchar(clampByte(int(first + (second - first) * intensity)));
            }
        }
    }

    QRgb map(QRgb pixel) const
    {
        int hue = 0;
        int saturation = 0;
        int value = 0;
        m_hsv.toHsv(pixel, hue, saturation, value);
        saturation = m_saturation[saturation];
        value = m_value[value];
        const QRgb base = m_hsv.fromHsv(hue, saturation, value);
        if (!m_tinted)
            return base;
        const QRgb tint = m_tint[saturation << 8 | value];
        return qRgb(m_mix[qRed(base) << 8 | qRed(tint)], m_mix[qGreen(base) << 8 | qGreen(tint)],
                    m_mix[qBlue(base) << 8 | qBlue(tint)]);
    }

private:
    ETHsvColour m_hsv;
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

// Where each pixel of the mirrored and turned picture comes from: the source pixel at column
// ax * x + bx * y + cx and row ay * x + by * y + cy. Mirrors and turns only move pixels, so
// they are read through this map in the pass that recolours them, not done as passes of
// their own.
struct EasyCorrectionPlacement {
    int ax = 1, bx = 0, cx = 0;
    int ay = 0, by = 1, cy = 0;
    QSize size;

    bool isIdentity() const { return ax == 1 && bx == 0 && cx == 0 && ay == 0 && by == 1 && cy == 0; }

    // Follows the map with a step whose new picture (of the new size) reads the current one
    // at column gax * x + gbx * y + gcx and row gay * x + gby * y + gcy.
    void then(int gax, int gbx, int gcx, int gay, int gby, int gcy, const QSize &newSize)
    {
        const EasyCorrectionPlacement current = *this;
        ax = current.ax * gax + current.bx * gay;
        bx = current.ax * gbx + current.bx * gby;
        cx = current.ax * gcx + current.bx * gcy + current.cx;
        ay = current.ay * gax + current.by * gay;
        by = current.ay * gbx + current.by * gby;
        cy = current.ay * gcx + current.by * gcy + current.cy;
        size = newSize;
    }
};

// The order of the steps is that of mirrorImageTopBottom, mirrorImageLeftRight, then the
// quarter turns with rotateImageClockwise and rotateImageCounterClockwise.
EasyCorrectionPlacement easyCorrectionPlacement(const ETEasyCorrection &settings, const QSize &size)
{
    EasyCorrectionPlacement placement;
    placement.size = size;
    const int w = size.width();
    const int h = size.height();
    if (settings.mirrorTopBottom)
        placement.then(1, 0, 0, 0, -1, h - 1, size);
    if (settings.mirrorLeftRight)
        placement.then(-1, 0, w - 1, 0, 1, 0, size);
    switch (settings.quarterTurns % 4) {
    case 1:
        // Clockwise: the source pixel (x, y) goes to (h - 1 - y, x).
        placement.then(0, 1, 0, -1, 0, h - 1, size.transposed());
        break;
    case 2:
        placement.then(-1, 0, w - 1, 0, -1, h - 1, size);
        break;
    case 3:
        // Counter-clockwise: the source pixel (x, y) goes to (y, w - 1 - x).
        placement.then(0, -1, w - 1, 1, 0, 0, size.transposed());
        break;
    default:
        break;
    }
    return placement;
}

using EasyCorrectionRow = std::function<void(const QRgb *in, QRgb *out, int width)>;

// A new picture of the placement's size (the source's 32-bit format) whose rows are the
// row function of the placed source rows. Null when the progress asked to stop.
QImage easyCorrectionMapped(const QImage &source, const EasyCorrectionPlacement &placement,
                            const EasyCorrectionRow &recolour, const ETEasyCorrection::Progress &progress)
{
    QImage result = ETLargeImage::create(placement.size, source.format());
    if (result.isNull())
        return result;
    const auto *in = reinterpret_cast<const QRgb *>(source.constBits());
    const qsizetype stride = source.bytesPerLine() / qsizetype(sizeof(QRgb));
    uchar *out = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const int width = result.width();
    const int height = result.height();
    const qsizetype step = placement.ax + placement.ay * stride;
    std::atomic_int rowsDone{0};
    std::atomic_bool stopped{false};
    const bool finished = ETRowBands::run(height, width, [&](int first, int end) {
        // The source pixels of a row that does not lie in one source row, side by side.
        std::vector<QRgb> gathered(step == 1 ? 0 : size_t(width));
        for (int y = first; y < end; ++y) {
            if (stopped.load(std::memory_order_relaxed))
                return false;
            const QRgb *row = in + (placement.by * y + placement.cy) * stride + placement.bx * y + placement.cx;
            if (step != 1) {
                for (int x = 0; x < width; ++x)
                    gathered[size_t(x)] = row[x * step];
                row = gathered.data();
            }
            recolour(row, reinterpret_cast<QRgb *>(out + y * outStride), width);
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
    if (mode == 1) {
        // The hue slider ends at 360, which is red again.
        return tintColor(colour, saturation, brightness, hue % 360, intensity / 100.0);
    }
    if (mode != 0)
        return colour;
    switch (effect) {
    case Grey:
    case Sepia:
    case FalseColours:
    case Negative: {
        // One pixel through the row the whole picture goes through.
        const QRgb in = colour.rgb();
        QRgb out = 0;
        easyCorrectionEffectRow(effect, &in, &out, 1);
        return QColor(out);
    }
    default:
        return colour;
    }
}

QImage ETEasyCorrection::apply(const QImage &image, const Progress &progress) const
{
    if (image.isNull())
        return image;
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : toRgb32Image(image);
    const EasyCorrectionPlacement placement = easyCorrectionPlacement(*this, source.size());
    const unsigned filterType = mode == 0 ? easyCorrectionFilterType(effect) : 0;
    // A round trip through HSV would move some pixels by one: without a colour change the
    // pixels are only moved.
    const bool recoloured = filterType == 0 && hasColourChanges();

    QImage result = source;
    if (recoloured || !placement.isIdentity()) {
        EasyCorrectionRow recolour = [](const QRgb *in, QRgb *out, int width) { std::copy(in, in + width, out); };
        if (recoloured && mode == 1) {
            auto tint = std::make_shared<const EasyCorrectionTint>(saturation, brightness, hue, intensity / 100.0);
            recolour = [tint](const QRgb *in, QRgb *out, int width) {
                for (int x = 0; x < width; ++x)
                    out[x] = tint->map(in[x]);
            };
        } else if (recoloured) {
            recolour = [effect = effect](const QRgb *in, QRgb *out, int width) {
                easyCorrectionEffectRow(effect, in, out, width);
            };
        }
        result = easyCorrectionMapped(source, placement, recolour, filterType ? Progress() : progress);
        if (result.isNull())
            return result;
    }
    if (!filterType)
        return result;
    const int height = result.height();
    if (progress && !progress(0, height))
        return QImage();
    ETEdgeFilter filter(filterType);
    QImage output;
    filter.apply(output, result);
    if (progress && !progress(height, height))
        return QImage();
    return output;
}
