/*
 * Pins down the exact pixel values that ETEdgeFilter and the free functions invertDoubled(),
 * valueGray() and sobelEnergy() give for tiny pictures. The data-driven tests come in pairs: a
 * _data slot fills a table, and the slot of the same name runs once per row, building its picture
 * from the helpers below. The expected numbers follow integer arithmetic, with truncating division
 * and levels that wrap at 256. The test class has no fields, so filters and output pictures are
 * locals and the tests don't depend on their order.
 */
#include "lumotest.h"

#include "items/etedgefilter.h"

#include <QColor>
#include <QImage>

namespace {

// A grey picture of the rows of levels.
QImage greyPicture(const QList<QList<int>> &rows)
{
    // The first row sets the width for the whole picture, so rows must not be empty and no later
    // row may be shorter than the first.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(rows[y][x], rows[y][x], rows[y][x]));
    }
    return image;
}

QImage flatPicture(const QSize &size, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

int centreLevel(const QImage &image)
{
    // Integer halves give pixel (1, 1) in a 3 by 3 picture, the only one there with a full ring of
    // neighbours. Red alone stands for the grey level, so callers must check the other channels
    // themselves.
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

class TestEdgeFilter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests in the order of declaration; a slot ending in _data is
    // only called to fill the table of its partner, so the two names must stay in step.
    void kernels_data();
    void kernels();
    void exactCentrePixel_data();
    void exactCentrePixel();
    void flatPicture_data();
    void flatPicture();
    void tooSmallForAnInterior_data();
    void tooSmallForAnInterior();
    void invertDoubledLevels_data();
    void invertDoubledLevels();
    void enhanceEdgesByColour();
    void otherFormatsAreAccepted();
    void sobelEnergy_data();
    void sobelEnergy();
};

void TestEdgeFilter::kernels_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QList<int>>("kernel");
    QTest::addColumn<int>("weight");
    QTest::newRow("drawing 2") << 1u << QList<int>{-16, -16, -16, -16, 127, -16, -16, -16, -16} << 255;
    QTest::newRow("drawing 1") << 2u << QList<int>{1, 2, 1, 0, 0, 0, -1, -2, -1} << 8;
    QTest::newRow("x-ray") << 3u << QList<int>{1, 2, 1, 0, 0, 0, -1, -2, -1} << 8;
    // The kernels are listed row by row. This one has no weight on the left neighbour, so it adds
    // up to 80 - 3 * 16 = 32.
    QTest::newRow("sharper") << 6u << QList<int>{0, -16, 0, 0, 80, -16, 0, -16, 0} << 128;
    QTest::newRow("relief") << 7u << QList<int>{1, 0, 1, 0, 0, 0, 1, 0, -2} << 5;
    // A type without a kernel of its own gives all zeros and a weight of 0.
    QTest::newRow("unknown") << 4u << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
}

void TestEdgeFilter::kernels()
{
    QFETCH(unsigned, type);
    QFETCH(QList<int>, kernel);
    QFETCH(int, weight);
    ETEdgeFilter filter(type);
    QCOMPARE(QList<int>(filter.kernel().begin(), filter.kernel().end()), kernel);
    QCOMPARE(filter.kernelWeight(), weight);
}

void TestEdgeFilter::exactCentrePixel_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QList<QList<int>>>("levels");
    QTest::addColumn<int>("centre");
    const QList<QList<int>> ramp{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // 10 + 30 + 70 - 2 * 90 = -70; |-70| / (5 / 2)
    QTest::newRow("relief") << 7u << ramp << 35;
    // 127 * 50 - 16 * 400 = -50; 50 / 127 = 0, doubled inverse 254
    QTest::newRow("drawing 2") << 1u << ramp << 254;
    // Sobel: A = |30 + 40 + 30 - 70 - 160 - 90| / 4 = 60, B = |10 + 80 + 70 - 30 - 120 - 90| / 4 = 20
    QTest::newRow("x-ray") << 3u << ramp << 63;
    // 63 is the whole part of the root of 60 * 60 + 20 * 20 = 4000. Drawing 1 takes the doubled
    // inverse of that x-ray level: 2 * 192 = 384, which wraps to 128.
    QTest::newRow("drawing 1") << 2u << ramp << (2 * (255 - 63)) % 256;
    // 3 * 255 / 2 = 382 wraps to 126 rather than saturating.
    QTest::newRow("relief wraps") << 7u << QList<QList<int>>{{255, 0, 255}, {0, 0, 0}, {255, 0, 0}} << 126;
}

void TestEdgeFilter::exactCentrePixel()
{
    QFETCH(unsigned, type);
    QFETCH(QList<QList<int>>, levels);
    QFETCH(int, centre);
    ETEdgeFilter filter(type);
    QImage output;
    const QImage result = filter.apply(output, greyPicture(levels));
    // apply() hands its result back twice, as the return value and in output, and both must be the
    // same picture.
    QCOMPARE(result, output);
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(centreLevel(result), centre);
    const QRgb pixel = result.pixel(1, 1);
    QCOMPARE(qGreen(pixel), qRed(pixel));
    QCOMPARE(qAlpha(pixel), 255);
}

void TestEdgeFilter::flatPicture_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QRgb>("interior");
    const QRgb colour = qRgb(30, 140, 200);
    // The Sobel weights add up to 0, so a flat picture has no edges: x-ray shows black, and
    // drawing 1 shows the doubled inverse, 510 - 256 = 254.
    QTest::newRow("x-ray") << 3u << qRgb(0, 0, 0);
    QTest::newRow("drawing 1") << 2u << qRgb(254, 254, 254);
    QTest::newRow("sharper keeps the colour") << 6u << colour;
    // The relief kernel adds up to 1: a flat value of 200 gives 200 / (5 / 2).
    QTest::newRow("relief") << 7u << qRgb(100, 100, 100);
}

void TestEdgeFilter::flatPicture()
{
    QFETCH(unsigned, type);
    QFETCH(QRgb, interior);
    ETEdgeFilter filter(type);
    QImage output;
    // The leading :: is needed inside the class, where the slot flatPicture() hides the helper of
    // that name; sobelEnergy() needs it for the same reason.
    const QImage result = filter.apply(output, ::flatPicture({6, 5}, qRgb(30, 140, 200)));
    // Only pixels with eight neighbours are compared: x from 1 to 4 and y from 1 to 3 in a picture
    // of 6 by 5.
    for (int y = 1; y < 4; ++y) {
        for (int x = 1; x < 5; ++x)
            QCOMPARE(result.pixel(x, y), interior);
    }
}

void TestEdgeFilter::tooSmallForAnInterior_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("2 by 5") << QSize(2, 5);
    QTest::newRow("5 by 2") << QSize(5, 2);
    QTest::newRow("1 by 1") << QSize(1, 1);
}

void TestEdgeFilter::tooSmallForAnInterior()
{
    QFETCH(QSize, size);
    const QImage input = ::flatPicture(size, qRgb(200, 10, 10));
    QImage output;
    ETEdgeFilter relief(ETEdgeFilter::Relief);
    // With a side below 3 no pixel has all its neighbours. convolve() then gives black in the
    // input's size, whereas enhanceEdges() gives the input back.
    const QImage convolved = relief.convolve(output, input);
    QCOMPARE(convolved.size(), size);
    QCOMPARE(convolved, ::flatPicture(size, qRgb(0, 0, 0)));
    ETEdgeFilter sharper(ETEdgeFilter::Sharpen);
    QCOMPARE(sharper.enhanceEdges(output, input), input);
    QCOMPARE(::sobelEnergy(input, 1), qint64(0));
}

void TestEdgeFilter::invertDoubledLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("result");
    QTest::newRow("255") << 255 << 0;
    // 2 * (255 - 128) = 254 still fits a byte, but one level lower 2 * 128 = 256 wraps to 0; these
    // two rows hold that step in place.
    QTest::newRow("128") << 128 << 254;
    QTest::newRow("127") << 127 << 0;
    QTest::newRow("0") << 0 << 254;
}

void TestEdgeFilter::invertDoubledLevels()
{
    QFETCH(int, level);
    QFETCH(int, result);
    QImage output;
    const QImage input = ::flatPicture({2, 2}, qRgba(level, level, 0, 40), QImage::Format_ARGB32);
    const QImage inverted = invertDoubled(output, input);
    // Blue is 0 in the input and so comes out as 254, which shows that channels are inverted
    // separately. The input's alpha of 40 is replaced by 255.
    QCOMPARE(inverted.pixel(1, 1), qRgba(result, result, 254, 255));
}

void TestEdgeFilter::enhanceEdgesByColour()
{
    ETEdgeFilter sharper(ETEdgeFilter::Sharpen);
    QImage output;
    // A saturated centre under a black pixel: 80 * 255 - 2 * 16 * 255 = 12240, / 32 = 382,
    // wrapped 126, becomes the value of the centre's hue.
    QImage picture = ::flatPicture({3, 3}, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    // Of the weighted neighbours, the one above is black and adds nothing, which leaves the right
    // and the lower one in the sum.
    QCOMPARE(sharper.enhanceEdges(output, picture).pixel(1, 1), qRgb(126, 0, 0));
    // A grey centre is kept whatever its neighbours.
    picture.setPixel(1, 1, qRgb(90, 90, 90));
    QCOMPARE(sharper.enhanceEdges(output, picture).pixel(1, 1), qRgb(90, 90, 90));
    // The border keeps the input's colours.
    QCOMPARE(output.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(output.pixel(0, 0), qRgb(255, 0, 0));
}

void TestEdgeFilter::otherFormatsAreAccepted()
{
    QImage grey(5, 5, QImage::Format_Grayscale8);
    grey.fill(77);
    ETEdgeFilter filter(ETEdgeFilter::DrawingSobel);
    QImage output;
    const QImage result = filter.apply(output, grey);
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(result.pixel(2, 2), qRgb(254, 254, 254));
    QImage valueOutput;
    // The grey level is the largest channel, here green with 200, not a weighted mean.
    QCOMPARE(valueGray(valueOutput, ::flatPicture({2, 2}, qRgb(10, 200, 30))).pixel(0, 0), qRgb(200, 200, 200));
}

void TestEdgeFilter::sobelEnergy_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("factor");
    QTest::addColumn<qint64>("energy");
    QTest::newRow("uniform") << ::flatPicture({40, 30}, qRgb(9, 99, 199)) << 1 << qint64(0);
    // Factor 2 shrinks the 3 by 3 picture to a region of 3 / 2 = 1 pixel a side, which has no
    // interior despite the strong contrast.
    QTest::newRow("region below 3 by 3") << greyPicture({{0, 255, 0}, {255, 0, 255}, {0, 255, 0}}) << 2 << qint64(0);
    QTest::newRow("null picture") << QImage() << 1 << qint64(0);
    // One interior pixel of a 3 by 3 region: Gy = 255 + 510 + 255 = 1020 for the top row
    // lit, Gx = 0; per channel ((1020^2 >> 4)^2) = 65025^2, three channels, wrapped to 32
    // bits and read signed, then divided by 3 * 3.
    QTest::newRow("one lit row") << greyPicture({{255, 255, 255}, {0, 0, 0}, {0, 0, 0}}) << 1
                                 << qint64(qint32(quint32(3u * 4228250625u))) / 3 / 3;
}

void TestEdgeFilter::sobelEnergy()
{
    QFETCH(QImage, image);
    QFETCH(int, factor);
    QFETCH(qint64, energy);
    QCOMPARE(::sobelEnergy(image, factor), energy);
}

LUMO_TEST(TestEdgeFilter)
#include "tst_edgefilter.moc"
