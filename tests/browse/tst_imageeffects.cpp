/*
 * Checks the picture helpers on small images built in memory, comparing results with pixels and
 * sizes worked out by hand. Most tests are pairs: a _data slot fills a table and Qt Test runs the
 * slot of the same name once per row, fetching the columns by name, so names and types must agree
 * on both sides. numberedPicture() gives sources on which a misplaced pixel shows, while
 * redLines() and span() turn drawn hatching into lists of line numbers that can be compared. The
 * tests share no state, and many also pin what happens to null images, palettes and formats.
 */
#include "lumotest.h"

#include "items/etedgefilter.h"
#include "items/imageeffects.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <limits>

namespace {

// A picture whose every pixel differs, so that any misplaced pixel shows.
QImage numberedPicture(int width, int height, QImage::Format format = QImage::Format_ARGB32)
{
    // In a 3 by 2 picture, pixel (2, 1) is red 50, green 50, blue 21, alpha 252. Larger pictures
    // push channels past 255, where qRgba keeps the low byte; at 40 by 20 red still differs for
    // every column and green for every row. Format_RGB32 drops the alpha part.
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(10 + 20 * x, 10 + 40 * y, 7 * (x + y), 255 - x - y));
    }
    return image;
}

// The columns (or rows) that hold a red pixel.
QList<int> redLines(const QImage &image, Qt::Orientation along)
{
    QList<int> lines;
    const int count = along == Qt::Vertical ? image.width() : image.height();
    const int length = along == Qt::Vertical ? image.height() : image.width();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < length; ++j) {
            const QPoint p = along == Qt::Vertical ? QPoint(i, j) : QPoint(j, i);
            // The match is exact and needs full opacity, so a blended or translucent red does not
            // count. One hit is enough: the break lists a line once, and the outer loop keeps the
            // list ascending, as the comparison with span() needs.
            if (image.pixel(p) == qRgb(255, 0, 0)) {
                lines.append(i);
                break;
            }
        }
    }
    return lines;
}

QList<int> span(int from, int to)
{
    // Both ends are included: span(0, 1) is {0, 1} and span(199, 199) is {199}. With from above
    // to, the list is empty.
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values.append(i);
    return values;
}

} // namespace

// Tests scaleSaturation(), which returns a new image with the HSV saturation multiplied by a
// factor.
class TestScaleSaturation : public QObject
{
    Q_OBJECT

private slots:
    void knownColours_data();
    void knownColours();
    void keepsAlphaAndSize();
    void otherFormatsComeBackAs32Bit();
    void nullImage();
};

// Tests the remaining helpers. Some change the image they are given (toGrayscale,
// fillImageTranslucent), the others return a result.
class TestImageEffects : public QObject
{
    Q_OBJECT

private slots:
    void quarterTurns();
    void quarterTurnsKeepFormatAndColourTable();
    void mirrors();
    void exifOrientations_data();
    void exifOrientations();
    void grayscale_data();
    void grayscale();
    void grayscaleLeavesGreyPictures();
    void tint_data();
    void tint();
    void translucentFill();
    void hatching_data();
    void hatching();
    void hatchingOtherCodesCopies();
    void rectangleCopy();
    void toRgb32();
    void clampByteTable();
    void aspectRatios_data();
    void aspectRatios();
    void dividedSizes_data();
    void dividedSizes();
};

void TestScaleSaturation::knownColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QColor>("expected");
    // Colours whose HSV values are exact integers. Factor 0 gives the grey of the same value.
    QTest::newRow("red to grey") << QColor(255, 0, 0) << 0.0 << QColor(255, 255, 255);
    // Value is the largest channel, here 128, and with saturation 0 all three channels take it. A
    // grey by brightness would be much darker for blue.
    QTest::newRow("dark blue to grey") << QColor(0, 0, 128) << 0.0 << QColor(128, 128, 128);
    QTest::newRow("half red") << QColor(255, 0, 0) << 0.5 << QColor(255, 128, 128);
    QTest::newRow("factor 1 keeps") << QColor(0, 255, 0) << 1.0 << QColor(0, 255, 0);
    QTest::newRow("grey stays grey") << QColor(90, 90, 90) << 0.4 << QColor(90, 90, 90);
    // Saturation here is 255 × (255 − 51) / 255 = 204. Times 1.25 it is exactly 255, the last
    // value allowed, which gives pure red; times 1.3 it would be 265.2, so the next row expects no
    // change instead of a limit at 255.
    QTest::newRow("raised within range") << QColor(255, 51, 51) << 1.25 << QColor(255, 0, 0);
    // A saturation pushed above 255 leaves the colour as it was.
    QTest::newRow("out of range") << QColor(255, 51, 51) << 1.3 << QColor(255, 51, 51);
}

void TestScaleSaturation::knownColours()
{
    QFETCH(QColor, colour);
    QFETCH(double, factor);
    QFETCH(QColor, expected);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    const QImage result = scaleSaturation(image, factor);
    // Pixel (2, 1) is the last of the 3 by 2 picture, so a loop that ends a row or column early
    // shows here.
    QCOMPARE(QColor(result.pixel(2, 1)), expected);
    QCOMPARE(image.pixel(0, 0), colour.rgb()); // the source stays untouched
}

void TestScaleSaturation::keepsAlphaAndSize()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0, 0));
    image.setPixel(1, 1, qRgba(0, 200, 0, 128));
    image.setPixel(2, 2, qRgba(0, 0, 255, 255));
    const QImage result = scaleSaturation(image, 0.0);
    QCOMPARE(result.size(), image.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    // Only alpha is compared: which colour lies under a fully transparent pixel is left open.
    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(result.pixel(1, 1), qRgba(200, 200, 200, 128));
    QCOMPARE(result.pixel(2, 2), qRgba(255, 255, 255, 255));
}

void TestScaleSaturation::otherFormatsComeBackAs32Bit()
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage result = scaleSaturation(indexed, 0.0);
    // The palette holds opaque colours only, so the result needs no alpha channel. The
    // premultiplied picture below has one and must come back as ARGB32.
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(QColor(result.pixel(0, 0)), QColor(255, 255, 255));
    QCOMPARE(QColor(result.pixel(1, 0)), QColor(255, 255, 255));

    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(0, 0, 200, 100));
    const QImage faded = scaleSaturation(premultiplied, 0.0);
    QCOMPARE(faded.format(), QImage::Format_ARGB32);
    QCOMPARE(qAlpha(faded.pixel(0, 0)), 100);
    // Premultiplied storage keeps blue 200 at alpha 100 as about 200 × 100 / 255 = 78, and turning
    // that back gives about 199. The exact grey is therefore not asked for, only that red and blue
    // have become equal.
    QCOMPARE(qRed(faded.pixel(0, 0)), qBlue(faded.pixel(0, 0)));
}

void TestScaleSaturation::nullImage()
{
    QVERIFY(scaleSaturation(QImage(), 0.5).isNull());
}

LUMO_TEST(TestScaleSaturation)

void TestImageEffects::quarterTurns()
{
    const QImage source = numberedPicture(3, 2);
    const QImage clockwise = rotateImageClockwise(source);
    const QImage counter = rotateImageCounterClockwise(source);
    // Width and height change places, which is why the source is not square: a result of the wrong
    // shape could not pass.
    QCOMPARE(clockwise.size(), QSize(2, 3));
    QCOMPARE(counter.size(), QSize(2, 3));
    QCOMPARE(clockwise.pixel(0, 0), source.pixel(0, 1)); // the bottom-left corner comes up
    QCOMPARE(counter.pixel(0, 0), source.pixel(2, 0));   // the top-right corner comes over
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Clockwise, the stored row y becomes column 1 - y, counted from the right;
            // counter-clockwise it becomes column y. The source's top-right pixel (2, 0) thus
            // lands at (1, 2) in one and at (0, 0) in the other.
            QCOMPARE(clockwise.pixel(1 - y, x), source.pixel(x, y));
            QCOMPARE(counter.pixel(y, 2 - x), source.pixel(x, y));
        }
    }
    // Two quarter turns make a half turn, which equals mirroring in both directions.
    QCOMPARE(rotateImageClockwise(clockwise), source.mirrored(true, true));
    QVERIFY(rotateImageClockwise(QImage()).isNull());
    QVERIFY(rotateImageCounterClockwise(QImage()).isNull());
}

void TestImageEffects::quarterTurnsKeepFormatAndColourTable()
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 0, 0), qRgb(0, 0, 200)});
    indexed.fill(0);
    indexed.setPixel(2, 0, 1);
    indexed.setPixel(0, 1, 2);
    const QImage turned = rotateImageClockwise(indexed);
    QCOMPARE(turned.format(), QImage::Format_Indexed8);
    QCOMPARE(turned.colorTable(), indexed.colorTable());
    // Indices are compared, not colours, so the entries must keep their numbers. By the mapping in
    // quarterTurns(), (2, 0) goes to (1, 2) and (0, 1) to (0, 0).
    QCOMPARE(turned.pixelIndex(1, 2), 1);
    QCOMPARE(turned.pixelIndex(0, 0), 2);
    QCOMPARE(rotateImageCounterClockwise(numberedPicture(3, 2, QImage::Format_RGB32)).format(), QImage::Format_RGB32);
}

void TestImageEffects::mirrors()
{
    const QImage source = numberedPicture(3, 2);
    const QImage topBottom = mirrorImageTopBottom(source);
    const QImage leftRight = mirrorImageLeftRight(source);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Both mirrors keep the size. With three columns the middle one stays in place when
            // left and right change, while both rows move when top and bottom do.
            QCOMPARE(topBottom.pixel(x, y), source.pixel(x, 1 - y));
            QCOMPARE(leftRight.pixel(x, y), source.pixel(2 - x, y));
        }
    }
}

void TestImageEffects::exifOrientations_data()
{
    // Where the shown pixel (x, y) lies in the stored picture of width w and height h, by the
    // EXIF definition of where the stored first row and column belong.
    using Source = std::function<QPoint(int x, int y, int w, int h)>;
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("quarterTurn");
    QTest::addColumn<Source>("source");
    // A test row stores each value under its own type, which must be the column's. Source(...)
    // turns the lambda, whose type is unique, into the std::function that the column was declared
    // with.
    QTest::newRow("1 as stored") << 1 << false << Source([](int x, int y, int, int) { return QPoint(x, y); });
    QTest::newRow("2 mirrored") << 2 << false << Source([](int x, int y, int w, int) { return QPoint(w - 1 - x, y); });
    QTest::newRow("3 half turn") << 3 << false
                                 << Source([](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); });
    QTest::newRow("4 upside down") << 4 << false << Source([](int x, int y, int, int h) { return QPoint(x, h - 1 - y); });
    QTest::newRow("5 transposed") << 5 << true << Source([](int x, int y, int, int) { return QPoint(y, x); });
    // Shown (0, 0) comes from stored (0, 1), the bottom-left corner of a 3 by 2 picture, the same
    // as a clockwise turn. Orientation 8 takes it from (2, 0), the top-right corner.
    QTest::newRow("6 turned clockwise") << 6 << true
                                        << Source([](int x, int y, int, int h) { return QPoint(y, h - 1 - x); });
    QTest::newRow("7 transversed") << 7 << true
                                   << Source([](int x, int y, int w, int h) { return QPoint(w - 1 - y, h - 1 - x); });
    QTest::newRow("8 turned counter-clockwise") << 8 << true
                                                << Source([](int x, int y, int w, int) { return QPoint(w - 1 - y, x); });
    // EXIF defines 1 to 8. A value on either side of that range leaves the picture as stored.
    QTest::newRow("0 none") << 0 << false << Source([](int x, int y, int, int) { return QPoint(x, y); });
    QTest::newRow("9 undefined") << 9 << false << Source([](int x, int y, int, int) { return QPoint(x, y); });
}

void TestImageEffects::exifOrientations()
{
    using Source = std::function<QPoint(int x, int y, int w, int h)>;
    QFETCH(int, orientation);
    QFETCH(bool, quarterTurn);
    QFETCH(Source, source);
    const QImage stored = numberedPicture(3, 2);
    const QImage shown = applyExifOrientation(stored, orientation);
    QCOMPARE(shown.size(), quarterTurn ? QSize(2, 3) : QSize(3, 2));
    // The loops run over the shown picture, so every pixel of the result is checked. The source
    // function still gets the stored size, 3 by 2, even when the result is 2 by 3: for orientation
    // 6, shown (1, 2) is stored (2, 0).
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), stored.pixel(source(x, y, 3, 2)));
    }
}

void TestImageEffects::grayscale_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<int>("grey");
    // The greys follow Qt's qGray(), (11 × red + 16 × green + 5 × blue) / 32, with the fraction
    // cut: 255 × 11 / 32 = 87.6 gives 87, 127.5 gives 127 and 39.8 gives 39. White gets the full
    // 255 because the weights add up to 32.
    QTest::newRow("red") << qRgb(255, 0, 0) << 87;
    QTest::newRow("green") << qRgb(0, 255, 0) << 127;
    QTest::newRow("blue") << qRgb(0, 0, 255) << 39;
    QTest::newRow("white") << qRgb(255, 255, 255) << 255;
    QTest::newRow("black") << qRgb(0, 0, 0) << 0;
    // Alpha has no part in the grey, and grayscale() expects the pixel to come out opaque.
    QTest::newRow("half transparent") << qRgba(0, 255, 0, 100) << 127;
}

void TestImageEffects::grayscale()
{
    QFETCH(QRgb, pixel);
    QFETCH(int, grey);
    QImage image(2, 2, QImage::Format_ARGB32);
    // The other three pixels stay red, so the picture as a whole is not grey. An all-grey picture
    // is left alone, and the white and black rows would then test no conversion.
    image.fill(qRgb(255, 0, 0));
    image.setPixel(1, 1, pixel);
    toGrayscale(image);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixel(1, 1), qRgba(grey, grey, grey, 255));

    // A palette picture becomes a 32-bit one first.
    QImage indexed(1, 1, QImage::Format_Indexed8);
    // No pixel uses the red entry, but it keeps the palette from being a grey ramp, so the picture
    // is converted for every row.
    indexed.setColorTable({qRgb(255, 0, 0), pixel});
    indexed.setPixel(0, 0, 1);
    toGrayscale(indexed);
    QCOMPARE(qRed(indexed.pixel(0, 0)), grey);
    QCOMPARE(qBlue(indexed.pixel(0, 0)), grey);
}

void TestImageEffects::grayscaleLeavesGreyPictures()
{
    QImage grey(2, 1, QImage::Format_ARGB32);
    grey.fill(qRgba(40, 40, 40, 100));
    toGrayscale(grey);
    // A conversion would have made the pixel opaque; the alpha of 100 shows that it was left
    // alone.
    QCOMPARE(grey.pixel(0, 0), qRgba(40, 40, 40, 100));
    // Qt counts a palette as grey when it is the grey ramp.
    QImage table(1, 1, QImage::Format_Indexed8);
    // In a grey ramp entry i is the colour (i, i, i), which holds for both entries. The palette
    // format must survive, unlike in grayscale().
    table.setColorTable({qRgb(0, 0, 0), qRgb(1, 1, 1)});
    table.setPixel(0, 0, 1);
    toGrayscale(table);
    QCOMPARE(table.format(), QImage::Format_Indexed8);
    QImage none;
    toGrayscale(none);
    QVERIFY(none.isNull());
}

void TestImageEffects::tint_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("saturationFactor");
    QTest::addColumn<double>("valueFactor");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("intensity");
    QTest::addColumn<QColor>("expected");
    // Saturation 0 stays 0 when multiplied, so the hue has nothing to colour; the value alone
    // changes, 200 × 0.5 = 100.
    QTest::newRow("grey ignores the hue") << QColor(200, 200, 200) << 1.5 << 0.5 << 120.0 << 1.0 << QColor(100, 100, 100);
    QTest::newRow("intensity 0 keeps the hue") << QColor(255, 0, 0) << 1.0 << 1.0 << 120.0 << 0.0 << QColor(255, 0, 0);
    QTest::newRow("intensity 1 takes the hue") << QColor(255, 0, 0) << 1.0 << 1.0 << 120.0 << 1.0 << QColor(0, 255, 0);
    // The mix is made between the red and the green colour, not between the hues: hue 60, halfway
    // from 0 to 120, would give the brighter (255, 255, 0). The mixed 127.5 is cut to 127, whereas
    // the value in the next row is rounded up to 128.
    QTest::newRow("halfway") << QColor(255, 0, 0) << 1.0 << 1.0 << 120.0 << 0.5 << QColor(127, 127, 0);
    QTest::newRow("value rounded") << QColor(255, 0, 0) << 1.0 << 0.5 << 0.0 << 0.0 << QColor(128, 0, 0);
    // The limits apply before the colour is built: value 200 × 2 = 400 becomes 255, and in the
    // next row saturation 127 × 3 = 381 becomes 255. This differs from scaleSaturation(), which
    // leaves the colour unchanged when its result is too large.
    QTest::newRow("value limited") << QColor(200, 0, 0) << 1.0 << 2.0 << 0.0 << 0.0 << QColor(255, 0, 0);
    QTest::newRow("saturation limited") << QColor(255, 128, 128) << 3.0 << 1.0 << 0.0 << 0.0 << QColor(255, 0, 0);
    // 480 - 360 = 120, so the result is the same green as for hue 120.
    QTest::newRow("hue round the circle") << QColor(255, 0, 0) << 1.0 << 1.0 << 480.0 << 1.0 << QColor(0, 255, 0);
}

void TestImageEffects::tint()
{
    QFETCH(QColor, colour);
    QFETCH(double, saturationFactor);
    QFETCH(double, valueFactor);
    QFETCH(double, hue);
    QFETCH(double, intensity);
    QFETCH(QColor, expected);
    const QColor result = tintColor(colour, saturationFactor, valueFactor, hue, intensity);
    // QColor equality includes the colour model, so a result left in HSV would fail even if it
    // looked the same.
    QCOMPARE(result, expected);
    QCOMPARE(result.alpha(), 255);
}

void TestImageEffects::translucentFill()
{
    QImage image = numberedPicture(3, 2, QImage::Format_RGB32);
    fillImageTranslucent(image, QColor(10, 20, 30));
    // The raw 32-bit values are read because pixel() reports alpha 255 for a Format_RGB32 picture
    // and would hide a missing alpha. 0x800a141e is alpha 128, red 10, green 20, blue 30, with the
    // colour not multiplied by the alpha.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            QCOMPARE(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x], 0x800a141eu);
    }
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    fillImageTranslucent(indexed, Qt::white);
    // A palette picture is replaced by a 32-bit one with an alpha channel, in the caller's own
    // variable.
    QCOMPARE(indexed.format(), QImage::Format_ARGB32);
    QCOMPARE(indexed.pixel(1, 1), qRgba(255, 255, 255, 128));
}

void TestImageEffects::hatching_data()
{
    QTest::addColumn<QSize>("size");
    // In these rows code 2 goes with 3:2 and code 3 with 4:3. Other codes are covered by
    // hatchingOtherCodesCopies().
    QTest::addColumn<int>("cropCode");
    QTest::addColumn<Qt::Orientation>("bands");
    // One side has a line more than the computed band: a band of 50 gives columns 0 to 50, which
    // are 51, and 350 to 399, which are 50. In the landscape and square rows the extra line is at
    // the start. The portrait is turned for the work and back, which puts it at the other end, 349
    // to 399.
    QTest::addColumn<QList<int>>("redLines");
    // 400 by 200 printed 3:2 loses 400 - 300 = 100 columns, 50 on each side.
    QTest::newRow("3:2 wide") << QSize(400, 200) << 2 << Qt::Vertical << span(0, 50) + span(350, 399);
    // 300 by 200 is 3:2 already: the least band is one pixel.
    QTest::newRow("3:2 exact") << QSize(300, 200) << 2 << Qt::Horizontal << span(0, 1) + span(199, 199);
    // 300 by 300 printed 4:3 loses 300 - 225 = 75 rows, 37 at top and bottom.
    QTest::newRow("4:3 square") << QSize(300, 300) << 3 << Qt::Horizontal << span(0, 37) + span(263, 299);
    // A portrait is worked on turned: its bands run across it.
    QTest::newRow("3:2 portrait") << QSize(200, 400) << 2 << Qt::Horizontal << span(0, 49) + span(349, 399);
}

void TestImageEffects::hatching()
{
    QFETCH(QSize, size);
    QFETCH(int, cropCode);
    QFETCH(Qt::Orientation, bands);
    QFETCH(QList<int>, redLines);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage hatched = hatchCroppedParts(image, cropCode);
    QCOMPARE(hatched.size(), size);
    // The fetched variable redLines hides the function of that name, so the call needs the leading
    // :: to reach it.
    QCOMPARE(::redLines(hatched, bands), redLines);
    // The bands run the whole length of the picture.
    const Qt::Orientation across = bands == Qt::Vertical ? Qt::Horizontal : Qt::Vertical;
    // Scanned the other way, every line must meet some red: for vertical bands in a 400 by 200
    // picture, all 200 rows. A hatching with gaps along the band would give fewer.
    QCOMPARE(::redLines(hatched, across).size(), bands == Qt::Vertical ? size.height() : size.width());
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
}

void TestImageEffects::hatchingOtherCodesCopies()
{
    const QImage image = numberedPicture(40, 20);
    // Image equality covers format and alpha too, so the copy has to be exact and not merely look
    // alike.
    QCOMPARE(hatchCroppedParts(image, 1), image);
    QCOMPARE(hatchCroppedParts(image, 4), image);
    QVERIFY(hatchCroppedParts(QImage(), 2).isNull());
}

void TestImageEffects::rectangleCopy()
{
    const QImage image = numberedPicture(4, 3);
    // A negative size reaches back from the start point: from 3 by -2 covers columns 1 and 2, from
    // 2 by -2 covers rows 0 and 1. The result must equal a copy of the rectangle (1, 0, 2, 2).
    QCOMPARE(copyImageRect(image, QRect(3, 2, -2, -2)), image.copy(1, 0, 2, 2));
    QCOMPARE(copyImageRect(image, QRect(1, 1, 2, 1)).pixel(0, 0), image.pixel(1, 1));
    QVERIFY(copyImageRect(QImage(), QRect(0, 0, 2, 2)).isNull());
}

void TestImageEffects::toRgb32()
{
    const QImage argb = numberedPicture(3, 2);
    QCOMPARE(toRgb32Image(argb), argb);
    // Despite the function's name, a picture that is already ARGB32 keeps its format and its
    // alpha; the palette picture below becomes RGB32.
    QCOMPARE(toRgb32Image(argb).format(), QImage::Format_ARGB32);
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(12, 34, 56), qRgb(200, 100, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage converted = toRgb32Image(indexed);
    QCOMPARE(converted.format(), QImage::Format_RGB32);
    QCOMPARE(converted.pixel(0, 0), qRgb(12, 34, 56));
    QCOMPARE(converted.pixel(1, 0), qRgb(200, 100, 0));
    QImage clear(2, 2, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    // qRgb() is opaque, so transparent premultiplied pixels must come out as solid black.
    QCOMPARE(toRgb32Image(clear).pixel(1, 1), qRgb(0, 0, 0));
}

void TestImageEffects::clampByteTable()
{
    QCOMPARE(clampByte(-1), 0);
    QCOMPARE(clampByte(0), 0);
    QCOMPARE(clampByte(128), 128);
    QCOMPARE(clampByte(255), 255);
    QCOMPARE(clampByte(256), 255);
    // The lowest int has no positive counterpart, so a clamp that negated its argument would
    // overflow here.
    QCOMPARE(clampByte(std::numeric_limits<int>::min()), 0);
}

void TestImageEffects::aspectRatios_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("scaled") << QSize(3000, 2000) << QSize(150, 100) << true;
    // Ratios are width by height: 1.09 against 1.00 differs by 0.09 and counts as the same, while
    // 1.10 in the next row does not.
    QTest::newRow("just under 0.1") << QSize(100, 100) << QSize(109, 100) << true;
    QTest::newRow("0.1 apart") << QSize(100, 100) << QSize(110, 100) << false;
    QTest::newRow("turned") << QSize(3000, 2000) << QSize(2000, 3000) << false;
    // Without a height there is no ratio, so even two equal sizes are not the same.
    QTest::newRow("no height") << QSize(0, 0) << QSize(0, 0) << false;
    QTest::newRow("one without height") << QSize(10, 0) << QSize(10, 10) << false;
}

void TestImageEffects::aspectRatios()
{
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QFETCH(bool, same);
    QCOMPARE(sameAspectRatio(first, second), same);
    // Swapping the arguments must not matter, which catches a difference taken without its
    // absolute value.
    QCOMPARE(sameAspectRatio(second, first), same);
}

void TestImageEffects::dividedSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("divided");
    QTest::newRow("by three") << QSize(1000, 750) << 3.0 << QSize(333, 250);
    // 5 / 2 = 2.5 becomes 3, whereas 1000 / 3 = 333.3 in the row above becomes 333.
    QTest::newRow("halves round up") << QSize(5, 5) << 2.0 << QSize(3, 3);
    QTest::newRow("by a fraction") << QSize(100, 50) << 0.5 << QSize(200, 100);
    // A factor of zero or below cannot give a usable size, so the size comes back unchanged.
    QTest::newRow("factor 0") << QSize(100, 50) << 0.0 << QSize(100, 50);
    QTest::newRow("negative factor") << QSize(100, 50) << -2.0 << QSize(100, 50);
    // 100 / 1e-300 is about 1e302, far beyond int, and converting such a double directly would be
    // undefined. Both sides are held at one below the largest int.
    QTest::newRow("tiny factor") << QSize(100, 50) << 1e-300 << QSize(std::numeric_limits<int>::max() - 1,
                                                                        std::numeric_limits<int>::max() - 1);
}

void TestImageEffects::dividedSizes()
{
    QFETCH(QSize, size);
    QFETCH(double, factor);
    QFETCH(QSize, divided);
    QCOMPARE(divideSize(size, factor), divided);
}

LUMO_TEST(TestImageEffects)
#include "tst_imageeffects.moc"
