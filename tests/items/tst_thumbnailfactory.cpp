/*
 * Checks pixel by pixel that ETThumbnailFactory scales a picture to fit 120 x 120 and centres it
 * in a frame of 122 x 122. Inside the expected rectangle each pixel must be the picture's opaque
 * blue, outside it white with alpha 128.
 */
#include "lumotest.h"

#include "items/etthumbnailfactory.h"

class TestThumbnailFactory : public QObject
{
    Q_OBJECT
private slots:
    void thumbnailIsCentredInItsFrame_data();
    void thumbnailIsCentredInItsFrame();
};

void TestThumbnailFactory::thumbnailIsCentredInItsFrame_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRect>("drawn"); // where the picture lands in the 122 by 122 frame
    // Each offset is 2 plus half of what is left of 120, rounded down: 2 + (120 - 90) / 2 = 17. In
    // the last row (120 - 91) / 2 gives 14, hence 16.
    QTest::newRow("landscape that fits") << QSize(120, 90) << QRect(2, 17, 120, 90);
    QTest::newRow("large landscape scaled down") << QSize(480, 360) << QRect(2, 17, 120, 90);
    QTest::newRow("small portrait scaled up") << QSize(30, 60) << QRect(32, 2, 60, 120);
    QTest::newRow("odd margin") << QSize(120, 91) << QRect(2, 16, 120, 91);
}

void TestThumbnailFactory::thumbnailIsCentredInItsFrame()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QRect, drawn);
    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ETThumbnailFactory *factory = ETThumbnailFactory::instance();
    QCOMPARE(factory->thumbnailSize(), QSize(120, 120));

    const QImage thumbnail = factory->thumbnail(picture);
    QCOMPARE(thumbnail.size(), QSize(122, 122));
    for (int y = 0; y < thumbnail.height(); ++y) {
        for (int x = 0; x < thumbnail.width(); ++x) {
            const QRgb expected = drawn.contains(x, y) ? qRgb(0, 0, 255) : qRgba(255, 255, 255, 128);
            if (thumbnail.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(thumbnail.pixel(x, y), 8, 16)));
        }
    }
}

LUMO_TEST(TestThumbnailFactory)
#include "tst_thumbnailfactory.moc"
