/*
 * Checks that ETLargeImage::create() hands out a QImage that callers can treat like any other. The
 * picture must start as zeros, have the usual row length, be written in place while unshared,
 * detach once shared, and keep its memory alive for as long as a copy remains. Sizes and formats
 * that cannot be served must come back as a null image.
 */
#include "lumotest.h"

#include "platform/picturebasics/etlargeimage.h"

#include <QImage>
#include <QPainter>

class TestLargeImage : public QObject
{
    Q_OBJECT

private slots:
    void behavesAsQImage_data();
    void behavesAsQImage();
    void madeEmpty();
    void outlivesTheFirstCopy();
    void refusals_data();
    void refusals();
};

void TestLargeImage::behavesAsQImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("bytesPerLine");
    QTest::newRow("camera picture") << QSize(4000, 3000) << QImage::Format_RGB32 << 16000;
    // Rows are padded to a multiple of four bytes: 4001 one-byte pixels take 4004.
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
    QCOMPARE(image.constScanLine(size.height() / 2)[bytesPerLine / 2], uchar(0));
    // Written in place, not detached into a copy of its own.
    const uchar *bits = image.constBits();
    // This is the last byte of the whole picture, so a buffer allocated too short would show here.
    // With 4001 grey pixels it lies in the row's padding.
    image.scanLine(size.height() - 1)[bytesPerLine - 1] = 7;
    QCOMPARE(image.constBits(), bits);
    // A copy shares it until one of them changes.
    QImage copy = image;
    // The copy detaches here and takes the 7 along; the original, no longer shared, keeps its own
    // first byte.
    copy.scanLine(0)[0] = 1;
    image.scanLine(0)[0] = 2;
    QCOMPARE(copy.constScanLine(0)[0], uchar(1));
    QCOMPARE(image.constScanLine(0)[0], uchar(2));
    QCOMPARE(copy.constScanLine(size.height() - 1)[bytesPerLine - 1], uchar(7));
}

void TestLargeImage::madeEmpty()
{
    const QImage image = ETLargeImage::create(QSize(1203, 917), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), QSize(1203, 917));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.bytesPerLine(), 1203 * 4);
    QImage transparent(image.size(), image.format());
    transparent.fill(Qt::transparent);
    QCOMPARE(image, transparent);
}

void TestLargeImage::outlivesTheFirstCopy()
{
    QImage copy;
    {
        QImage image = ETLargeImage::create(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(QRect(10, 10, 50, 50), Qt::red);
        // QImage makes a deep copy of an image that is still being painted on. Ending the painter
        // first lets the assignment share the memory that must outlive the block.
        painter.end();
        copy = image;
    }
    QCOMPARE(copy.pixelColor(20, 20), QColor(Qt::red));
    QCOMPARE(copy.pixelColor(299, 199), QColor(Qt::transparent));
}

void TestLargeImage::refusals_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::newRow("empty") << QSize(0, 10) << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("no format") << QSize(10, 10) << int(QImage::Format_Invalid);
    QTest::newRow("past the bound") << QSize(40000, 20000) << int(QImage::Format_ARGB32_Premultiplied);
    // 4 * 10^18 pixels still fit a signed 64-bit number, but their bytes, four times as many, do
    // not.
    QTest::newRow("far past it") << QSize(2000000000, 2000000000) << int(QImage::Format_ARGB32);
}

void TestLargeImage::refusals()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QVERIFY(ETLargeImage::create(size, QImage::Format(format)).isNull());
}

LUMO_TEST(TestLargeImage)
#include "tst_largeimage.moc"
