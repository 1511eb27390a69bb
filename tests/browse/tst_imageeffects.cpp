#include "lumotest.h"

#include "browse/imageeffects.h"

#include <QColor>
#include <QImage>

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

void TestScaleSaturation::knownColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QColor>("expected");
    // Colours whose HSV values are exact integers. Factor 0 gives the grey of the same value.
    QTest::newRow("red to grey") << QColor(255, 0, 0) << 0.0 << QColor(255, 255, 255);
    QTest::newRow("dark blue to grey") << QColor(0, 0, 128) << 0.0 << QColor(128, 128, 128);
    QTest::newRow("half red") << QColor(255, 0, 0) << 0.5 << QColor(255, 128, 128);
    QTest::newRow("factor 1 keeps") << QColor(0, 255, 0) << 1.0 << QColor(0, 255, 0);
    QTest::newRow("grey stays grey") << QColor(90, 90, 90) << 0.4 << QColor(90, 90, 90);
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
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(QColor(result.pixel(0, 0)), QColor(255, 255, 255));
    QCOMPARE(QColor(result.pixel(1, 0)), QColor(255, 255, 255));

    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(0, 0, 200, 100));
    const QImage faded = scaleSaturation(premultiplied, 0.0);
    QCOMPARE(faded.format(), QImage::Format_ARGB32);
    QCOMPARE(qAlpha(faded.pixel(0, 0)), 100);
    QCOMPARE(qRed(faded.pixel(0, 0)), qBlue(faded.pixel(0, 0)));
}

void TestScaleSaturation::nullImage()
{
    QVERIFY(scaleSaturation(QImage(), 0.5).isNull());
}

LUMO_TEST(TestScaleSaturation)
#include "tst_imageeffects.moc"
