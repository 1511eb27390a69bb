#include "items/etedgefilter.h"

#include "items/imageeffects.h"

#include <QColor>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int edgeFilterRoundedQuotient(int value, double factor)
{
    // qRound overflows at the ends of the int range.
    constexpr double limit = double(std::numeric_limits<int>::max() - 1);
    const double quotient = std::clamp(value / factor, -limit, limit);
    return qRound(quotient);
}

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

QRgb edgeFilterGrey(int level)
{
    return 0xFF000000u | (uint(level) * 0x010101u);
}

// The correlation sum of the kernel at (x, y) over the red bytes of a grey picture.
int edgeFilterSum(const std::array<int, 9> &k, const QImage &grey, int x, int y)
{
    const auto *above = reinterpret_cast<const QRgb *>(grey.constScanLine(y - 1));
    const auto *row = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
    const auto *below = reinterpret_cast<const QRgb *>(grey.constScanLine(y + 1));
    return k[0] * qRed(above[x - 1]) + k[1] * qRed(above[x]) + k[2] * qRed(above[x + 1])
        + k[3] * qRed(row[x - 1]) + k[4] * qRed(row[x]) + k[5] * qRed(row[x + 1])
        + k[6] * qRed(below[x - 1]) + k[7] * qRed(below[x]) + k[8] * qRed(below[x + 1]);
}

} // namespace

void ETEdgeFilter::setType(unsigned type)
{
    m_type = type;
    switch (type) {
    case DrawingFine:
        m_kernel = {-16, -16, -16, -16, 127, -16, -16, -16, -16};
        break;
    case DrawingSobel:
    case SobelMagnitude:
        m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
        break;
    case Sharpen:
        m_kernel = {0, -16, 0, 0, 80, -16, 0, -16, 0};
        break;
    case Relief:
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

QImage ETEdgeFilter::apply(QImage &output, const QImage &input)
{
    QImage work;
    switch (m_type) {
    case DrawingFine:
        convolveGray(work, input);
        return invertDoubled(output, work);
    case DrawingSobel:
        sobelMagnitude(work, input);
        return invertDoubled(output, work);
    case SobelMagnitude:
        return sobelMagnitude(output, input);
    case Sharpen:
        return enhanceEdges(output, input);
    case Relief:
        return convolveGray(output, input);
    default:
        output = input.copy();
        return output;
    }
}

QImage ETEdgeFilter::convolve(QImage &output, const QImage &grey) const
{
    const QImage in = edgeFilterRgb32(grey);
    output = edgeFilterBlack(in.size());
    // Half the weight; a zero kernel would divide by zero, so it answers black.
    const int divisor = kernelWeight() / 2;
    if (divisor == 0)
        return output;
    for (int y = 1; y < in.height() - 1; ++y) {
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 1; x < in.width() - 1; ++x)
            out[x] = edgeFilterGrey((std::abs(edgeFilterSum(m_kernel, in, x, y)) / divisor) % 256);
    }
    return output;
}

QImage ETEdgeFilter::convolveGray(QImage &output, const QImage &input) const
{
    QImage grey;
    valueGray(grey, input);
    return convolve(output, grey);
}

QImage ETEdgeFilter::sobelMagnitude(QImage &output, const QImage &input)
{
    QImage a;
    QImage b;
    m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    convolveGray(a, input);
    m_kernel = {1, 0, -1, 2, 0, -2, 1, 0, -1};
    convolveGray(b, input);
    m_kernel = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    return combineMagnitude(output, a, b);
}

QImage ETEdgeFilter::enhanceEdges(QImage &output, const QImage &input) const
{
    const QImage in = edgeFilterRgb32(input);
    QImage grey;
    valueGray(grey, in);
    output = in.convertToFormat(QImage::Format_RGB32);
    const int divisor = kernelWeight() / 4;
    if (divisor == 0)
        return output;
    for (int y = 1; y < in.height() - 1; ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 1; x < in.width() - 1; ++x) {
            int e = (std::abs(edgeFilterSum(m_kernel, grey, x, y)) / divisor) % 256;
            const QColor colour(source[x]);
            int h = 0;
            int s = 0;
            int v = 0;
            colour.getHsv(&h, &s, &v);
            if (s == 0) {
                out[x] = source[x];
                continue;
            }
            if (s >= 100) {
                out[x] = QColor::fromHsv(h, s, e).rgb() | 0xFF000000u;
                continue;
            }
            if (e <= 100)
                e = v;
            const QColor mixed = QColor::fromHsv(h, s, e);
            out[x] = qRgb((qRed(source[x]) * (150 - s) + mixed.red() * s) / 150,
                          (qGreen(source[x]) * (150 - s) + mixed.green() * s) / 150,
                          (qBlue(source[x]) * (150 - s) + mixed.blue() * s) / 150);
        }
    }
    return output;
}

QImage valueGray(QImage &output, const QImage &input)
{
    const QImage in = edgeFilterRgb32(input);
    output = QImage(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(output.scanLine(y));
        for (int x = 0; x < in.width(); ++x)
            out[x] = edgeFilterGrey(std::max({qRed(source[x]), qGreen(source[x]), qBlue(source[x])}));
    }
    return output;
}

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
    const int mx = (in.width() - region.width()) / 2;
    const int my = (in.height() - region.height()) / 2;
    constexpr qint64 limit = 1000000000000000000LL;
    qint64 total = 0;
    auto channel = [](QRgb p, int c) { return c == 0 ? qRed(p) : (c == 1 ? qGreen(p) : qBlue(p)); };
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
    return total / w / h;
}
