/*
 * Runs 3 by 3 kernels over 32-bit pictures and computes a mean Sobel energy. The filters of
 * ETEdgeFilter bring the input to 32 bits, reduce it to one level byte a pixel and build a new
 * picture from those levels in bands of rows, so that no band depends on another's output. apply()
 * picks the one-pass form for the stored type, while the free functions at the end do single steps
 * or the energy score. The loaded kernel is shared state: the divisor comes from its weight, and
 * the Sobel calls overwrite it.
 */
#include "items/etedgefilter.h"

#include "core/etrowbands.h"
#include "items/ethsvcolour.h"
#include "items/imageeffects.h"
#include "platform/picturebasics/etlargeimage.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The factor must be above 0. A tiny one can make the quotient huge or infinite, and the clamp
// brings that down to 2147483646 before the rounding, as for 100 / 1e-300.
int edgeFilterRoundedQuotient(int value, double factor)
{
    // qRound overflows at the ends of the int range.
    constexpr double limit = double(std::numeric_limits<int>::max() - 1);
    const double quotient = std::clamp(value / factor, -limit, limit);
    return qRound(quotient);
}

// A picture already in one of the two 32-bit formats comes back as a shared copy with no pixel
// touched, so an ARGB32 input keeps its alpha.
QImage edgeFilterRgb32(const QImage &input)
{
    if (input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32)
        return input;
    return toRgb32Image(input);
}

QImage edgeFilterBlack(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    return image;
}

// The level must lie in 0 to 255. The multiplication copies it into the three colour bytes (0x12
// gives 0xFF121212), and a larger one would carry into the next byte.
QRgb edgeFilterGrey(int level)
{
    return 0xFF000000u | (uint(level) * 0x010101u);
}

// One byte a pixel: the red byte (of a grey picture) or max(R, G, B) (of a colour one), so
// that the kernels read a quarter of the memory.
QImage edgeFilterLevels(const QImage &in, bool valueOfColour)
{
    QImage levels = ETLargeImage::create(in.size(), QImage::Format_Grayscale8);
    if (levels.isNull())
        return levels;
    const int width = in.width();
    const uchar *bits = in.constBits();
    const qsizetype stride = in.bytesPerLine();
    // bits() may detach the image, so the pointer is taken once, before the bands start; each band
    // then writes its own rows alone.
    uchar *levelBits = levels.bits();
    const qsizetype levelStride = levels.bytesPerLine();
    ETRowBands::run(in.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *source = reinterpret_cast<const QRgb *>(bits + y * stride);
            uchar *level = levelBits + y * levelStride;
            if (valueOfColour) {
                for (int x = 0; x < width; ++x)
                    level[x] = uchar(std::max({qRed(source[x]), qGreen(source[x]), qBlue(source[x])}));
            } else {
                for (int x = 0; x < width; ++x)
                    level[x] = uchar(qRed(source[x]));
            }
        }
        return true;
    });
    return levels;
}

// The correlation sum of the kernel at column x of three rows of levels.
inline int edgeFilterSum(const std::array<int, 9> &k, const uchar *above, const uchar *row, const uchar *below, int x)
{
    // Reads columns x - 1 to x + 1 of all three rows, so x must be an interior column. The kernel
    // is not flipped: k[0] weighs the upper left neighbour.
    return k[0] * above[x - 1] + k[1] * above[x] + k[2] * above[x + 1] + k[3] * row[x - 1] + k[4] * row[x]
        + k[5] * row[x + 1] + k[6] * below[x - 1] + k[7] * below[x] + k[8] * below[x + 1];
}

// A new RGB32 picture whose interior pixels are pixel(above, row, below, x) over the
// levels, and whose one-pixel border is the border colour.
template <typename Pixel>
QImage edgeFilterInterior(const QImage &levels, QRgb border, Pixel pixel)
{
    QImage output = ETLargeImage::create(levels.size(), QImage::Format_RGB32);
    if (output.isNull())
        return output;
    const int width = levels.width();
    const int height = levels.height();
    const uchar *levelBits = levels.constBits();
    const qsizetype levelStride = levels.bytesPerLine();
    uchar *bits = output.bits();
    const qsizetype stride = output.bytesPerLine();
    ETRowBands::run(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto *out = reinterpret_cast<QRgb *>(bits + y * stride);
            // No pixel of such a row has all eight neighbours, so the whole row is border. A
            // picture of one or two rows is therefore border throughout.
            if (y == 0 || y == height - 1 || width < 3) {
                std::fill(out, out + width, border);
                continue;
            }
            const uchar *row = levelBits + y * levelStride;
            const uchar *above = row - levelStride;
            const uchar *below = row + levelStride;
            out[0] = border;
            // Bands may run this at the same time, so pixel must only read what it captured.
            for (int x = 1; x < width - 1; ++x)
                out[x] = pixel(above, row, below, x);
            out[width - 1] = border;
        }
        return true;
    });
    return output;
}

// Low eight bits of trunc(sqrt(a^2 + b^2)) for two levels.
const std::array<uchar, 256 * 256> &edgeFilterMagnitudes()
{
    // A local static is built once, even when several threads arrive together. Both levels must be
    // 0 to 255 to stay inside the table; 255 and 255 give 360, stored as 104.
    static const std::array<uchar, 256 * 256> magnitudes = [] {
        std::array<uchar, 256 * 256> table{};
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b)
                table[a << 8 | b] = uchar(int(std::sqrt(double(a * a + b * b))) & 0xFF);
        }
        return table;
    }();
    return magnitudes;
}

// Levels from 128 to 255 fall from 254 to 0 in steps of two. Darker ones wrap and run through the
// same range again: 127 gives 256, stored as 0, and 0 gives 510, stored as 254.
uchar edgeFilterInvertedDoubled(int level)
{
    return uchar((2 * (255 - level)) & 0xFF);
}

// The Sobel magnitude of the value-grey picture (combineMagnitude of both convolutions), in
// one pass; inverted as invertDoubled would.
QImage edgeFilterSobel(const QImage &in, bool inverted)
{
    static constexpr std::array<int, 9> vertical = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    static constexpr std::array<int, 9> horizontal = {1, 0, -1, 2, 0, -2, 1, 0, -1};
    // Half the weight of either kernel.
    constexpr int divisor = 4;
    const std::array<uchar, 256 * 256> &magnitudes = edgeFilterMagnitudes();
    const QImage levels = edgeFilterLevels(in, true);
    if (levels.isNull())
        return levels;
    // The border is treated as magnitude 0, so in the inverted picture it is 254 and not black.
    return edgeFilterInterior(levels, edgeFilterGrey(inverted ? edgeFilterInvertedDoubled(0) : 0),
                              [&](const uchar *above, const uchar *row, const uchar *below, int x) {
                                  // Either kernel sums to at most 4 * 255 = 1020, which the
                                  // divisor brings to 255, so the table index stays in range. A
                                  // white row above a black one gives a = 255 and b = 0.
                                  const int a = (std::abs(edgeFilterSum(vertical, above, row, below, x)) / divisor) % 256;
                                  const int b = (std::abs(edgeFilterSum(horizontal, above, row, below, x)) / divisor) % 256;
                                  const int magnitude = magnitudes[a << 8 | b];
                                  return edgeFilterGrey(inverted ? edgeFilterInvertedDoubled(magnitude) : magnitude);
                              });
}

// The normalised correlation of the levels with the kernel (convolve), inverted as
// invertDoubled would when asked. A kernel without weight answers the border colour all over.
QImage edgeFilterConvolved(const QImage &in, bool valueOfColour, const std::array<int, 9> &kernel, int divisor,
                           bool inverted)
{
    const QRgb border = edgeFilterGrey(inverted ? edgeFilterInvertedDoubled(0) : 0);
    // The callers halve the weight in integers, so a kernel of weight 1 ends here as well as a
    // zero one. Returning early also avoids the division by zero below.
    if (divisor == 0) {
        QImage output(in.size(), QImage::Format_RGB32);
        output.fill(border);
        return output;
    }
    const QImage levels = edgeFilterLevels(in, valueOfColour);
    if (levels.isNull())
        return levels;
    return edgeFilterInterior(levels, border,
                              [&](const uchar *above, const uchar *row, const uchar *below, int x) {
                                  // The remainder makes strong responses wrap: with the
                                  // DrawingFine kernel a black pixel amid white ones sums to
                                  // -32640, and 32640 / 127 = 257 becomes 1.
                                  const int level = (std::abs(edgeFilterSum(kernel, above, row, below, x)) / divisor) % 256;
                                  return edgeFilterGrey(inverted ? edgeFilterInvertedDoubled(level) : level);
                              });
}

} // namespace

void ETEdgeFilter::setType(unsigned type)
{
    m_type = type;
    switch (type) {
    case DrawingFine:
        // The weights add up to -1 and half their absolute sum of 255 is 127, so flat areas nearly
        // vanish: level 200 gives 200 / 127 = 1, which inverts to 252. Contrast shows up as darker
        // lines.
        m_kernel = {-16, -16, -16, -16, 127, -16, -16, -16, -16};
        break;
    case DrawingSobel:
    case SobelMagnitude:
        m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
        break;
    case Sharpen:
        // The weights add up to 32, which is also the divisor enhanceEdges() takes (128 / 4), so a
        // flat area keeps its value.
        m_kernel = {0, -16, 0, 0, 80, -16, 0, -16, 0};
        break;
    case Relief:
        // The weights add up to 1 and the divisor is 5 / 2 = 2, so a flat area of level 200 comes
        // out as 100.
        m_kernel = {1, 0, 1, 0, 0, 0, 1, 0, -2};
        break;
    default:
        m_kernel = {};
        break;
    }
}

int ETEdgeFilter::kernelWeight() const
{
    int weight = 0;
    for (int k : m_kernel)
        weight += std::abs(k);
    return weight;
}

// The result is built from a separate handle on the input, so output may be the same object as
// input. If the large picture cannot be created the result is null, except for Sharpen, which
// falls back to an unfiltered copy.
QImage ETEdgeFilter::apply(QImage &output, const QImage &input)
{
    // The compositions of the building blocks below, each in one pass over the picture.
    const QImage in = edgeFilterRgb32(input);
    switch (m_type) {
    case DrawingFine:
        output = edgeFilterConvolved(in, true, m_kernel, kernelWeight() / 2, true);
        return output;
    case DrawingSobel:
    case SobelMagnitude:
        // The Sobel pass works with its own constants; loading the kernel keeps kernel() in step
        // after a setKernel().
        m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
        output = edgeFilterSobel(in, m_type == DrawingSobel);
        return output;
    case Sharpen:
        return enhanceEdges(output, input);
    case Relief:
        output = edgeFilterConvolved(in, true, m_kernel, kernelWeight() / 2, false);
        return output;
    default:
        output = input.copy();
        return output;
    }
}

// Takes the red byte alone as the level, which is enough for grey input; convolveGray() takes the
// largest channel and so suits colour.
QImage ETEdgeFilter::convolve(QImage &output, const QImage &grey) const
{
    output = edgeFilterConvolved(edgeFilterRgb32(grey), false, m_kernel, kernelWeight() / 2, false);
    return output;
}

QImage ETEdgeFilter::convolveGray(QImage &output, const QImage &input) const
{
    output = edgeFilterConvolved(edgeFilterRgb32(input), true, m_kernel, kernelWeight() / 2, false);
    return output;
}

// The type stays as it was, so a later apply() for DrawingFine, Sharpen or Relief would work with
// these Sobel weights until setType() loads its own again.
QImage ETEdgeFilter::sobelMagnitude(QImage &output, const QImage &input)
{
    m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    output = edgeFilterSobel(edgeFilterRgb32(input), false);
    return output;
}

QImage ETEdgeFilter::enhanceEdges(QImage &output, const QImage &input) const
{
    const QImage in = edgeFilterRgb32(input);
    // A quarter of the weight, where the other filters take half. A weight below 4 gives 0, and
    // the picture is then returned unfiltered.
    const int divisor = kernelWeight() / 4;
    const int width = in.width();
    const int height = in.height();
    const QImage levels = divisor == 0 ? QImage() : edgeFilterLevels(in, true);
    output = levels.isNull() ? QImage() : ETLargeImage::create(in.size(), QImage::Format_RGB32);
    // Reached for a zero divisor and for a failed allocation alike: the caller still gets an RGB32
    // picture, only without the enhancement.
    if (output.isNull()) {
        output = in.convertToFormat(QImage::Format_RGB32);
        return output;
    }
    const std::array<int, 9> kernel = m_kernel;
    const ETHsvColour hsv;
    const uchar *sourceBits = in.constBits();
    const qsizetype sourceStride = in.bytesPerLine();
    const uchar *levelBits = levels.constBits();
    const qsizetype levelStride = levels.bytesPerLine();
    uchar *bits = output.bits();
    const qsizetype stride = output.bytesPerLine();
    ETRowBands::run(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *source = reinterpret_cast<const QRgb *>(sourceBits + y * sourceStride);
            auto *out = reinterpret_cast<QRgb *>(bits + y * stride);
            // The border keeps the picture's own colours, opaque as an RGB32 copy has them.
            if (y == 0 || y == height - 1 || width < 3) {
                for (int x = 0; x < width; ++x)
                    out[x] = source[x] | 0xFF000000u;
                continue;
            }
            out[0] = source[0] | 0xFF000000u;
            out[width - 1] = source[width - 1] | 0xFF000000u;
            const uchar *row = levelBits + y * levelStride;
            for (int x = 1; x < width - 1; ++x) {
                int e = (std::abs(edgeFilterSum(kernel, row - levelStride, row, row + levelStride, x)) / divisor) % 256;
                int h = 0;
                int s = 0;
                int v = 0;
                hsv.toHsv(source[x], h, s, v);
                // A pixel without saturation has no hue to rebuild a colour from, so greys pass
                // through unchanged.
                if (s == 0) {
                    out[x] = source[x];
                    continue;
                }
                if (s >= 100) {
                    out[x] = hsv.fromHsv(h, s, e);
                    continue;
                }
                // For weakly saturated pixels a low response is replaced by the pixel's own value,
                // so that it does not darken them.
                if (e <= 100)
                    e = v;
                const QRgb mixed = hsv.fromHsv(h, s, e);
                // The share of the new colour grows with the saturation: at s = 50 it is 50 / 150,
                // a third, and the source keeps two thirds.
                out[x] = qRgb((qRed(source[x]) * (150 - s) + qRed(mixed) * s) / 150,
                              (qGreen(source[x]) * (150 - s) + qGreen(mixed) * s) / 150,
                              (qBlue(source[x]) * (150 - s) + qBlue(mixed) * s) / 150);
            }
        }
        return true;
    });
    return output;
}

QImage valueGray(QImage &output, const QImage &input)
{
    const QImage in = edgeFilterRgb32(input);
    // The new image starts with undefined pixels, so the loop has to write each one.
    output = QImage(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 0; x < in.width(); ++x)
            out[x] = edgeFilterGrey(std::max({qRed(source[x]), qGreen(source[x]), qBlue(source[x])}));
    }
    return output;
}

// Applies the formula of edgeFilterInvertedDoubled() to each channel by itself, so on a grey
// picture it matches what the one-pass filters write.
QImage invertDoubled(QImage &output, const QImage &input)
{
    const QImage in = edgeFilterRgb32(input);
    output = QImage(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = source[x];
            out[x] = qRgb((2 * (255 - qRed(p))) & 0xFF, (2 * (255 - qGreen(p))) & 0xFF, (2 * (255 - qBlue(p))) & 0xFF);
        }
    }
    return output;
}

QImage combineMagnitude(QImage &output, const QImage &a, const QImage &b)
{
    const QImage first = edgeFilterRgb32(a);
    const QImage second = edgeFilterRgb32(b);
    // The output has the size of the first picture. Where the second is smaller, the rest keeps
    // this black.
    output = edgeFilterBlack(first.size());
    const int rows = std::min(first.height(), second.height());
    const int columns = std::min(first.width(), second.width());
    for (int y = 0; y < rows; ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 0; x < columns; ++x) {
            const int ra = qRed(pa[x]);
            const int rb = qRed(pb[x]);
            out[x] = edgeFilterGrey(int(std::sqrt(double(ra * ra + rb * rb))) & 0xFF);
        }
    }
    return output;
}

QSize divideSize(const QSize &size, double factor)
{
    // Written as a negation so that NaN is caught too; an infinite factor also leaves the size
    // unchanged.
    if (!(factor > 0) || !std::isfinite(factor))
        return size;
    return QSize(edgeFilterRoundedQuotient(size.width(), factor), edgeFilterRoundedQuotient(size.height(), factor));
}

qint64 sobelEnergy(const QImage &image, int factor)
{
    const QImage in = edgeFilterRgb32(image);
    const QSize region = divideSize(in.size(), factor);
    const qint64 w = region.width();
    const qint64 h = region.height();
    if (w <= 0 || h <= 0)
        return 0;
    // Centres the region: a width of 100 with factor 4 gives 25 columns from column 37 on, and the
    // loop below visits 38 to 60, reading one neighbour further on either side.
    const int mx = (in.width() - region.width()) / 2;
    const int my = (in.height() - region.height()) / 2;
    // Far enough below the 64-bit maximum that checking after each addition is in time, since one
    // pixel adds less than 2^31.
    constexpr qint64 limit = 1000000000000000000LL;
    qint64 total = 0;
    auto channel = [](QRgb p, int c) { return c == 0 ? qRed(p) : (c == 1 ? qGreen(p) : qBlue(p)); };
    // A gradient is at most 1020; its square shifted by 4 is 65025, whose own square, 4228250625,
    // just fits 32 unsigned bits. Gradients below 4 count as 0.
    auto term = [](int g) {
        const std::uint32_t q = std::uint32_t(g * g) >> 4;
        return q * q;
    };
    for (int y = my + 1; y <= my + region.height() - 2; ++y) {
        const auto *above = reinterpret_cast<const QRgb *>(in.constScanLine(y - 1));
        const auto *row = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        const auto *below = reinterpret_cast<const QRgb *>(in.constScanLine(y + 1));
        for (int x = mx + 1; x <= mx + region.width() - 2; ++x) {
            std::uint32_t sum = 0;
            for (int c = 0; c < 3; ++c) {
                const int gy = (channel(above[x - 1], c) + 2 * channel(above[x], c) + channel(above[x + 1], c))
                    - (channel(below[x - 1], c) + 2 * channel(below[x], c) + channel(below[x + 1], c));
                const int gx = (channel(above[x - 1], c) + 2 * channel(row[x - 1], c) + channel(below[x - 1], c))
                    - (channel(above[x + 1], c) + 2 * channel(row[x + 1], c) + channel(below[x + 1], c));
                sum += term(gy) + term(gx);
            }
            total += qint64(std::int32_t(sum));
            if (total > limit) {
                qWarning("Sobel sprengt Integerbereich64, fallback used Zeile %d", y);
                return total / w / y;
            }
        }
    }
    // Divides by all pixels of the region, though its border adds nothing: 25 by 25 sums 23 * 23
    // pixels and divides by 625.
    return total / w / h;
}
