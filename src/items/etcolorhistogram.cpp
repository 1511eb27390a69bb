/*
 * Sorts the pixels of a centred region into buckets per channel and derives a mean lightness from
 * the bucket counts. Each accumulate discards the previous counts, so references obtained from
 * channel() before it must not be used afterwards. meanLightness runs accumulate itself and then
 * reads only the lightness channel.
 */
#include "items/etcolorhistogram.h"

#include <QImage>

#include <algorithm>

namespace {

// The lightness of HSL: half the sum of the largest and the smallest channel.
int lightness(int r, int g, int b)
{
    int sum;
    // Finds the middle channel, ties included, and adds the other two. For 200, 50, 100 blue lies
    // between, so the sum is 250 and the lightness 125.
    if ((r > b) == (g < b))
        sum = g + r;
    else if ((r > g) == (b < g))
        sum = b + r;
    else
        sum = g + b;
    return sum / 2;
}

} // namespace

ETColorHistogram::ETColorHistogram(int bucketWidth, int regionDivisor)
    : m_bucketWidth(std::max(1, bucketWidth))
    , m_regionDivisor(std::max(1, regionDivisor))
{
}

int ETColorHistogram::bucketCount() const
{
    // Rounds up so that value 255 has a bucket: width 100 gives 3 buckets, the last one covering
    // 200 to 255.
    return (256 + m_bucketWidth - 1) / m_bucketWidth;
}

QMap<int, int> &ETColorHistogram::channel(int number)
{
    auto it = m_channels.find(number);
    if (it != m_channels.end())
        return it.value();
    QMap<int, int> buckets;
    for (int b = 0; b < bucketCount(); ++b)
        buckets.insert(b, 0);
    return m_channels.insert(number, buckets).value();
}

void ETColorHistogram::accumulate(const QImage &source)
{
    m_channels.clear();

    // The loop below reads each scan line as QRgb values, which needs 32 bits per pixel.
    const QImage image = (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Halving drops an odd pixel, so the region is always even: width 100 with divisor 3 gives 33,
    // then 16, and columns 34 to 65 are counted.
    const int halfRegionWidth = (w / m_regionDivisor) / 2;
    const int halfRegionHeight = (h / m_regionDivisor) / 2;
    // Also catches a null image. The channels stay absent, and channel() later creates them with
    // zeros.
    if (halfRegionWidth == 0)
        return;

    // QMap keeps its entries in separate nodes, so these references stay valid while the next
    // channels are inserted.
    QMap<int, int> &light = channel(Lightness);
    QMap<int, int> &red = channel(Red);
    QMap<int, int> &green = channel(Green);
    QMap<int, int> &blue = channel(Blue);

    // Count into flat arrays first; the maps are filled once at the end.
    const int buckets = bucketCount();
    // Four blocks of equal length, in the order lightness, red, green, blue.
    QList<int> counts(4 * buckets, 0);
    const int firstColumn = w / 2 - halfRegionWidth;
    const int columns = 2 * halfRegionWidth;
    for (int y = h / 2 - halfRegionHeight; y < h / 2 + halfRegionHeight; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + firstColumn;
        for (int x = 0; x < columns; ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            ++counts[lightness(r, g, b) / m_bucketWidth];
            ++counts[buckets + r / m_bucketWidth];
            ++counts[2 * buckets + g / m_bucketWidth];
            ++counts[3 * buckets + b / m_bucketWidth];
        }
    }
    for (int b = 0; b < buckets; ++b) {
        light[b] = counts[b];
        red[b] = counts[buckets + b];
        green[b] = counts[2 * buckets + b];
        blue[b] = counts[3 * buckets + b];
    }
}

int ETColorHistogram::meanLightness(const QImage &image)
{
    accumulate(image);
    qint64 total = 0;
    qint64 weighted = 0;
    const QMap<int, int> &light = channel(Lightness);
    for (auto it = light.cbegin(); it != light.cend(); ++it) {
        total += it.value();
        weighted += qint64(it.key()) * it.value();
    }
    // An empty region has no mean; 0 keeps the caller's arithmetic defined.
    if (total == 0)
        return 0;
    // Multiplying before dividing keeps the fraction of the mean bucket: at width 16, three pixels
    // in bucket 4 and one in bucket 5 give 17 * 16 / 4 = 68, not 64. Buckets count by their lower
    // edge, so an all-white picture answers 240.
    return int(weighted * m_bucketWidth / total);
}
