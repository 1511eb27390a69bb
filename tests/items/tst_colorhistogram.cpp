/*
 * Checks ETColorHistogram on small pictures built in memory, so the expected buckets, totals and
 * means can be worked out by hand. The table-driven tests call meanLightness first: that call
 * counts the picture, and onlyBucket and total then read the counts it left. Other tests call
 * accumulate directly to compare repeated counts, or look at the buckets of a histogram that has
 * counted nothing.
 */
#include "lumotest.h"

#include "items/etcolorhistogram.h"

#include <QImage>

namespace {

QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The one non-zero bucket of a channel, -1 when the counts are spread or all 0.
int onlyBucket(ETColorHistogram &histogram, int channel)
{
    int found = -1;
    const QMap<int, int> &buckets = histogram.channel(channel);
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        // Empty buckets are in the map too, so a key alone does not mean that a pixel fell there.
        if (it.value() == 0)
            continue;
        if (found >= 0)
            return -1;
        found = it.key();
    }
    return found;
}

// Each counted pixel adds one to the channel, so this sum is the number of pixels sampled.
int total(ETColorHistogram &histogram, int channel)
{
    int sum = 0;
    for (int count : histogram.channel(channel))
        sum += count;
    return sum;
}

} // namespace

class TestColorHistogram : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the _data slot fills the table, and its partner runs once
    // per row.
    void uniformPictures_data();
    void uniformPictures();
    void sampledRegion_data();
    void sampledRegion();
    void emptyRegionGivesZero_data();
    void emptyRegionGivesZero();
    void countingTwiceCountsOnce();
    void newChannelHasEveryBucket();
};

void TestColorHistogram::uniformPictures_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("bucketWidth");
    QTest::addColumn<QList<int>>("buckets"); // lightness, red, green, blue
    QTest::addColumn<int>("mean");
    // 200 / 16 = 12 in whole numbers, and the mean is taken from the bucket's lower edge: 12 * 16
    // = 192.
    QTest::newRow("grey 200") << QColor(200, 200, 200) << 16 << QList<int>{12, 12, 12, 12} << 192;
    // Green equals blue, so the sum is G + B = 0.
    QTest::newRow("pure red") << QColor(255, 0, 0) << 16 << QList<int>{0, 15, 0, 0} << 0;
    // Largest plus smallest is 255 + 0, half of it 127, which falls in bucket 7; 7 * 16 = 112.
    QTest::newRow("pure blue") << QColor(0, 0, 255) << 16 << QList<int>{7, 0, 0, 15} << 112;
    QTest::newRow("pure green") << QColor(0, 255, 0) << 16 << QList<int>{7, 0, 15, 0} << 112;
    // Green equals blue again: (5 + 5) / 2 = 5, where largest plus smallest would give 7.
    QTest::newRow("red 9 green 5 blue 5") << QColor(9, 5, 5) << 1 << QList<int>{5, 9, 5, 5} << 5;
    QTest::newRow("three values: largest + smallest") << QColor(10, 100, 50) << 1 << QList<int>{55, 10, 100, 50}
                                                      << 55;
    QTest::newRow("white, width 3") << QColor(255, 255, 255) << 3 << QList<int>{85, 85, 85, 85} << 255;
}

void TestColorHistogram::uniformPictures()
{
    QFETCH(QColor, color);
    QFETCH(int, bucketWidth);
    QFETCH(QList<int>, buckets);
    QFETCH(int, mean);
    ETColorHistogram histogram(bucketWidth, 1);
    const QImage image = filledImage(8, 6, color);
    QCOMPARE(histogram.meanLightness(image), mean);
    for (int channel = 0; channel < 4; ++channel) {
        QCOMPARE(onlyBucket(histogram, channel), buckets.at(channel));
        // 8 by 6 pixels: with divisor 1 and even sides none is left out.
        QCOMPARE(total(histogram, channel), 48);
    }
}

void TestColorHistogram::sampledRegion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QRect>("counted");
    QTest::newRow("odd size: last column and row left out") << QSize(5, 3) << 1 << QRect(0, 0, 4, 2);
    QTest::newRow("even size, all") << QSize(4, 4) << 1 << QRect(0, 0, 4, 4);
    // Each side is halved to 4 and centred, leaving a margin of 2 all round.
    QTest::newRow("divisor 2: the centre") << QSize(8, 8) << 2 << QRect(2, 2, 4, 4);
    // 9 / 3 = 3 goes down to an even 2, while 7 / 3 = 2 stays.
    QTest::newRow("divisor 3, odd") << QSize(9, 7) << 3 << QRect(3, 2, 2, 2);
}

void TestColorHistogram::sampledRegion()
{
    QFETCH(QSize, size);
    QFETCH(int, divisor);
    QFETCH(QRect, counted);
    // The counted region is black, everything else white: only black may be counted.
    QImage image = filledImage(size.width(), size.height(), Qt::white);
    // QRect's bottom() and right() are the last row and column inside it, hence <=.
    for (int y = counted.top(); y <= counted.bottom(); ++y) {
        for (int x = counted.left(); x <= counted.right(); ++x)
            image.setPixelColor(x, y, Qt::black);
    }
    ETColorHistogram histogram(16, divisor);
    QCOMPARE(histogram.meanLightness(image), 0);
    // A white pixel in the count would fill a second bucket and give -1; the total below catches
    // black pixels that were missed.
    QCOMPARE(onlyBucket(histogram, ETColorHistogram::Lightness), 0);
    QCOMPARE(total(histogram, ETColorHistogram::Lightness), counted.width() * counted.height());
}

void TestColorHistogram::emptyRegionGivesZero_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("divisor");
    QTest::newRow("one column") << QSize(1, 10) << 1;
    QTest::newRow("one row") << QSize(10, 1) << 1;
    // 10 / 8 = 1 per side, and dropping the odd pixel leaves nothing.
    QTest::newRow("divisor larger than the picture") << QSize(10, 10) << 8;
    QTest::newRow("null picture") << QSize(0, 0) << 1;
}

void TestColorHistogram::emptyRegionGivesZero()
{
    QFETCH(QSize, size);
    QFETCH(int, divisor);
    ETColorHistogram histogram(16, divisor);
    const QImage image = size.isEmpty() ? QImage() : filledImage(size.width(), size.height(), Qt::white);
    // The filled pictures are white, so a single counted pixel would give 240 instead of 0.
    QCOMPARE(histogram.meanLightness(image), 0);
    QCOMPARE(total(histogram, ETColorHistogram::Lightness), 0);
}

void TestColorHistogram::countingTwiceCountsOnce()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, QColor(x * 16, y * 16, 128));
    }
    ETColorHistogram histogram(16, 1);
    histogram.accumulate(image);
    // Held by value, so the second accumulate cannot change what it is compared with.
    const QMap<int, int> once = histogram.channel(ETColorHistogram::Red);
    histogram.accumulate(image);
    QCOMPARE(histogram.channel(ETColorHistogram::Red), once);
    QCOMPARE(total(histogram, ETColorHistogram::Red), 256);
    // Red is x * 16, so bucket 3 holds just column 3, one pixel for each of the 16 rows.
    QCOMPARE(once.value(3), 16);

    // Other pixel formats are counted by their colours.
    histogram.accumulate(image.convertToFormat(QImage::Format_RGB888));
    QCOMPARE(histogram.channel(ETColorHistogram::Red), once);
}

void TestColorHistogram::newChannelHasEveryBucket()
{
    ETColorHistogram histogram(16, 1);
    QCOMPARE(histogram.channel(ETColorHistogram::Blue).size(), 16);
    // The last bucket may be narrower: 0 to 99, 100 to 199, 200 to 255.
    QCOMPARE(ETColorHistogram(100, 1).channel(0).keys(), (QList<int>{0, 1, 2}));
    // A width of 0 is raised to 1, as colour values are divided by it.
    QCOMPARE(ETColorHistogram(0, 0).bucketWidth(), 1);
}

LUMO_TEST(TestColorHistogram)
#include "tst_colorhistogram.moc"
