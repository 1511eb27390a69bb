#include "lumotest.h"

#include "platform/memory/etlargeimage.h"

#include <QImage>

class TestLargeImage : public QObject
{
    Q_OBJECT

private slots:
    void behavesAsQImage_data();
    void behavesAsQImage();
};

void TestLargeImage::behavesAsQImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("bytesPerLine");
    QTest::newRow("camera picture") << QSize(4000, 3000) << QImage::Format_RGB32 << 16000;
    QTest::newRow("levels of odd width") << QSize(4001, 3001) << QImage::Format_Grayscale8 << 4004;
    QTest::newRow("small picture") << QSize(40, 30) << QImage::Format_ARGB32 << 160;
    QTest::newRow("indexed picture") << QSize(4000, 3000) << QImage::Format_Indexed8 << 4000;
}

void TestLargeImage::behavesAsQImage()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(int, bytesPerLine);
    QImage image = ETLargeImage::create(size, format);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    QCOMPARE(int(image.bytesPerLine()), bytesPerLine);
    // Written in place, not detached into a copy of its own.
    const uchar *bits = image.constBits();
    image.scanLine(size.height() - 1)[bytesPerLine - 1] = 7;
    QCOMPARE(image.constBits(), bits);
    // A copy shares it until one of them changes.
    QImage copy = image;
    copy.scanLine(0)[0] = 1;
    image.scanLine(0)[0] = 2;
    QCOMPARE(copy.constScanLine(0)[0], uchar(1));
    QCOMPARE(image.constScanLine(0)[0], uchar(2));
    QCOMPARE(copy.constScanLine(size.height() - 1)[bytesPerLine - 1], uchar(7));
}

LUMO_TEST(TestLargeImage)
#include "tst_largeimage.moc"
