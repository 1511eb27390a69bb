#include "lumotest.h"

#include "platform/imaging/etlargeimage.h"

#include <QPainter>

class TestLargeImage : public QObject
{
    Q_OBJECT

private slots:
    void madeEmpty();
    void outlivesTheFirstCopy();
    void refusals_data();
    void refusals();
};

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
