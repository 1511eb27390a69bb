#include "lumotest.h"
#include "lumotestutil.h"

#include "jpegfixtures.h"
#include "webpfixtures.h"

#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/imaging/etwebpreader.h"

#include <QTemporaryDir>

namespace {

bool webpNearColour(QRgb pixel, QColor colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

QImage webpPicture(QSize size, QColor colour)
{
    QImage picture(size, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

// WebP files are read by the program's reader whatever they are called: Qt's reader, which
// decodes a picture whole however small it is wanted, is never asked. A thumbnail is scaled
// while it is decoded.
class TestWebPReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWhateverItIsCalled_data();
    void readWhateverItIsCalled();
    void alphaIsKeptOrDropped_data();
    void alphaIsKeptOrDropped();
    void animationShowsItsFirstFrame();
    void damageIsRefusedWhateverItIsCalled_data();
    void damageIsRefusedWhateverItIsCalled();

private:
    QString write(const QString &name, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestWebPReader::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestWebPReader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    return LumoTest::writeFile(path, bytes) ? path : QString();
}

void TestWebPReader::readWhateverItIsCalled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");

    const QColor colour(200, 40, 90);
    const QImage picture = webpPicture(QSize(400, 300), colour);
    QTest::newRow("lossy, named JPG") << QStringLiteral("a.jpg") << WebPFixture::encoded(picture, 75) << QSize(400, 300)
                                      << colour << 12;
    QTest::newRow("lossless, named PNG") << QStringLiteral("b.png") << WebPFixture::encoded(picture, 100)
                                         << QSize(400, 300) << colour << 0;
    QTest::newRow("one colour in no bit a pixel, named BMP")
        << QStringLiteral("c.bmp") << WebPFixture::oneColour(QSize(2000, 1500), QColor(10, 200, 30))
        << QSize(2000, 1500) << QColor(10, 200, 30) << 0;
    QTest::newRow("tall, named TIF") << QStringLiteral("d.tif")
                                     << WebPFixture::encoded(webpPicture(QSize(30, 500), colour), 75) << QSize(30, 500)
                                     << colour << 12;
}

void TestWebPReader::readWhateverItIsCalled()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);
    QVERIFY(!bytes.isEmpty());
    const QString file = write(name, bytes);
    QCOMPARE(ETImaging::guessFileType(file), ETImaging::WebP);
    QCOMPARE(ETPictureHeader::storedSize(file), size);

    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(whole.size(), size);
    QCOMPARE(whole.format(), QImage::Format_RGB32);
    QVERIFY(webpNearColour(whole.pixel(size.width() / 2, size.height() / 2), colour, tolerance));
    QCOMPARE(ETImaging::read(file).size(), size);

    // Scaled to the picture fitted into the size asked for, on both roads of a thumbnail.
    const QSize fitted = size.scaled(QSize(60, 60), Qt::KeepAspectRatio);
    QSize full;
    const QImage thumbnail = ETImaging::read(file, ETImaging::Thumbnail, QSize(60, 60), &full);
    QCOMPARE(thumbnail.size(), fitted);
    QCOMPARE(full, size);
    QVERIFY(webpNearColour(thumbnail.pixel(fitted.width() / 2, fitted.height() / 2), colour, tolerance));
    full = QSize();
    QCOMPARE(ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(60, 60), &full).size(), fitted);
    QCOMPARE(full, size);
}

void TestWebPReader::alphaIsKeptOrDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tolerance");
    const QImage half = webpPicture(QSize(80, 60), QColor(200, 40, 90, 128));
    QTest::newRow("lossy, alpha in a chunk of its own") << WebPFixture::encoded(half, 75) << 12;
    QTest::newRow("lossless") << WebPFixture::encoded(half, 100) << 0;
}

// The whole picture keeps its alpha; a thumbnail, which the program shows without it, comes
// in the colours as stored.
void TestWebPReader::alphaIsKeptOrDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, tolerance);
    const QString file = write(QStringLiteral("halb.png"), bytes);
    const QImage kept = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(kept.format(), QImage::Format_ARGB32);
    QVERIFY(qAbs(qAlpha(kept.pixel(40, 30)) - 128) <= tolerance);
    QVERIFY(webpNearColour(kept.pixel(40, 30), QColor(200, 40, 90), tolerance));
    for (const QImage &dropped :
         {ETImaging::read(file), ETImaging::read(file, ETImaging::Thumbnail, QSize(20, 20)),
          ETPictureFileReader::readWithinPixelBound(file, nullptr, QSize(), nullptr, PictureFileAlpha::Dropped)}) {
        QCOMPARE(dropped.format(), QImage::Format_RGB32);
        const QRgb middle = dropped.pixel(dropped.width() / 2, dropped.height() / 2);
        QCOMPARE(qAlpha(middle), 255);
        // Scaled with alpha weighed in and taken out again: a step off at the most.
        QVERIFY2(webpNearColour(middle, QColor(200, 40, 90), qMax(tolerance, 1)), qPrintable(QString::number(middle, 16)));
    }
}

// As the first frame shows on its canvas: in its place, the canvas around it transparent
// (black without alpha).
void TestWebPReader::animationShowsItsFirstFrame()
{
    const QString file = write(QStringLiteral("bewegt.jpg"), WebPFixture::animation(QSize(100, 80), QPoint(20, 10),
                                                                                     QSize(30, 20), Qt::red));
    QCOMPARE(ETPictureHeader::storedSize(file), QSize(100, 80));
    const QImage whole = ETPictureFileReader::readWithinPixelBound(file);
    QCOMPARE(whole.size(), QSize(100, 80));
    QCOMPARE(whole.pixel(25, 15), qRgb(255, 0, 0));
    QCOMPARE(whole.pixel(49, 29), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(whole.pixel(50, 30)), 0);
    QCOMPARE(qAlpha(whole.pixel(5, 5)), 0);
    const QImage thumbnail = ETImaging::read(file, ETImaging::Thumbnail, QSize(50, 40));
    QCOMPARE(thumbnail.size(), QSize(50, 40));
    QCOMPARE(thumbnail.pixel(12, 7), qRgb(255, 0, 0));
    QCOMPARE(thumbnail.pixel(2, 2), qRgb(0, 0, 0));
}

void TestWebPReader::damageIsRefusedWhateverItIsCalled_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    const QByteArray red = WebPFixture::oneColourLossless(QSize(16, 16), Qt::red);
    QList<std::pair<const char *, QByteArray>> crowded(65, {"XTRA", QByteArray("x")});
    crowded.append({"VP8L", red});
    // libwebp, and so Qt's reader, reads this one: only a reader that walks a bounded number
    // of chunks refuses it.
    QTest::newRow("picture after 65 chunks") << WebPFixture::file(crowded) << QStringLiteral("more than 64 chunks");
    QTest::newRow("extended header of 16 x 16 over a picture of 16383 x 16383")
        << WebPFixture::file({{"VP8X", WebPFixture::extendedHeader(0, QSize(16, 16))},
                              {"VP8L", WebPFixture::oneColourLossless(QSize(16383, 16383), Qt::red)}})
        << QStringLiteral("a canvas unlike its picture");
    QTest::newRow("first frame beyond its canvas")
        << WebPFixture::animation(QSize(16, 16), QPoint(10, 10), QSize(16, 16), Qt::red)
        << QStringLiteral("a first frame beyond its canvas");
    QTest::newRow("cut short") << WebPFixture::oneColour(QSize(16, 16), Qt::red).chopped(4)
                               << QStringLiteral("cut short");
    QByteArray claiming = WebPFixture::oneColour(QSize(16383, 16383), Qt::red);
    claiming.append(QByteArray(300 - claiming.size(), '\0'));
    QTest::newRow("300 bytes claiming 16383 x 16383") << claiming << QStringLiteral("claimed by a file of 300 bytes");
}

// Every road a picture is asked something on refuses it from its header; the damage is named.
void TestWebPReader::damageIsRefusedWhateverItIsCalled()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.jpg")}) {
        const QString file = write(name, bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file) + QStringLiteral(".*")
                                                              + QRegularExpression::escape(why)));
        bool refused = false;
        QCOMPARE(ETPictureHeader::storedSize(file, &refused), QSize());
        QVERIFY(refused);
        QVERIFY(ETPictureFileReader::readWithinPixelBound(file).isNull());
        QVERIFY(ETPictureFileReader::readWithinPixelBound(file, "png", QSize(60, 60)).isNull());
        QVERIFY(ETImaging::read(file).isNull());
        QVERIFY(ETImaging::read(file, ETImaging::Thumbnail, QSize(60, 60)).isNull());
    }
}

LUMO_TEST(TestWebPReader)
#include "tst_webpreader.moc"
