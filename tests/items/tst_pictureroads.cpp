#include "hostilepictures.h"
#include "layeredpictures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"

#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etitemregistry.h"

#include <QThread>

namespace {

QSize pictureRoadsSizeAway(const ETImage *photo)
{
    QSize size;
    const std::unique_ptr<QThread> thread(QThread::create([&] { size = photo->imageSize(); }));
    thread->start();
    thread->wait();
    return size;
}

// The thumbnail in the list and in the image cache and the whole picture: none is read.
ETImage *pictureRoadsRefusedPhoto(const QFileInfo &file)
{
    if (!ETImageLoader::loadThumbnail(file, QSize(160, 160)).isNull() || !ETImageLoader::load(file).isNull())
        return nullptr;
    ETImage *photo = ETItemRegistry::imageForFile(file);
    ETImageMetaData record;
    if (!photo || !ETImageCacheThread::decode(ETImageCacheThreadJob(photo, ETImageCacheThumbnail, 0), &record).isNull())
        return nullptr;
    return photo;
}

} // namespace

// A picture whose claims its bytes cannot pay for costs nothing on the roads the customer
// meets: its size for the tooltip and for the print, its thumbnail in the list and in the
// image cache, its whole picture. None decodes it at the size it claims.
class TestPictureRoads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void claimsPastTheBytesCostNothing_data();
    void claimsPastTheBytesCostNothing();
    void everyFormatRefusesWhatItsBytesCannotHold_data();
    void everyFormatRefusesWhatItsBytesCannotHold();
    void drawingNamedLikeAPictureIsNotDrawn();
    void webPIsReadOnEveryRoadWhateverItIsCalled_data();
    void webPIsReadOnEveryRoadWhateverItIsCalled();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPictureRoads::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPictureRoads::claimsPastTheBytesCostNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sizeKnown"); // the header's size lies within the bound

    QTest::newRow("progressive JPEG of 426 bytes claiming 16383 x 16384")
        << QStringLiteral("progressiv.jpg") << HostilePicture::claimingProgressiveJpeg() << false;
    HostilePicture::ProgressiveShape scans;
    scans.width = 2048;
    scans.height = 2048;
    scans.acScans = 2000;
    QTest::newRow("progressive JPEG of 2000 scans") << QStringLiteral("scans.jpg") << HostilePicture::progressiveJpeg(scans)
                                                    << true;
    const QByteArray arithmetic = HostilePicture::arithmeticJpeg(QSize(4096, 4096));
    if (!arithmetic.isEmpty()) {
        QTest::newRow("arithmetic JPEG of one grey claiming 4096 x 4096")
            << QStringLiteral("arithmetisch.jpg") << arithmetic << false;
        QTest::newRow("the same with a comment of 700 bytes")
            << QStringLiteral("kommentar.jpg") << HostilePicture::paddedJpeg(arithmetic, 700) << true;
    }
    QTest::newRow("run-length BMP of 1 KB claiming 16000 x 16000")
        << QStringLiteral("lauflaenge.bmp") << HostilePicture::bitmap(16000, 16000, QByteArray("\x00\x01", 2), true)
        << false;
    QTest::newRow("run-length BMP of 15 KB claiming 16384 x 16384")
        << QStringLiteral("zeilen.bmp")
        << HostilePicture::bitmap(16384, 16384, HostilePicture::emptyRunLengthLines(7000), true) << false;
    QTest::newRow("TIFF of old-style JPEG, one strip of 16384 rows")
        << QStringLiteral("streifen.tif") << HostilePicture::oldJpegTiff(16383, 16384, 16384) << false;
    // Pictures within pictures, each at the size its own header claims.
    const QByteArray someData(10, '\0');
    QTest::newRow("MNG frame of 16 x 16 holding a picture of 16384 x 16384")
        << QStringLiteral("bild.mng")
        << LayeredPicture::mng(QSize(16, 16), LayeredPicture::pngPicture(QSize(16384, 16384), Qt::black, someData))
        << false;
    QTest::newRow("PSD layer of 8192 x 8192 on a canvas of 16 x 16, no merged picture")
        << QStringLiteral("ebenen.jpg")
        << LayeredPicture::psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, someData}}, false) << false;
}

void TestPictureRoads::claimsPastTheBytesCostNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sizeKnown);
    ETImage *photo = pictureRoadsRefusedPhoto(QFileInfo(PhotoFixture::writeBytes(*m_dir, name, bytes)));
    QVERIFY(photo);
    // The tooltip's size is the header's; a header past the bound tells none, and away from
    // the window a picture that cannot be read tells none either.
    QCOMPARE(photo->imageSize().isEmpty(), !sizeKnown);
    if (!sizeKnown)
        QCOMPARE(pictureRoadsSizeAway(photo), QSize(0, 0));
}

// 300 bytes claiming 16384 x 16384 in each format the program reads, named so that the
// format's own reader takes it: no road decodes one.
void TestPictureRoads::everyFormatRefusesWhatItsBytesCannotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    for (const auto &[name, bytes] : HostilePicture::claimingInEveryFormat()) {
        // A metafile states inches, not pixels: it is drawn at the size it is wanted at.
        if (!name.endsWith(QLatin1String(".wmf")))
            QTest::newRow(qPrintable(name)) << name << bytes;
    }
}

void TestPictureRoads::everyFormatRefusesWhatItsBytesCannotHold()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytes.size(), 300);
    ETImage *photo = pictureRoadsRefusedPhoto(QFileInfo(PhotoFixture::writeBytes(*m_dir, name, bytes)));
    QVERIFY(photo);
    QVERIFY(photo->imageSize().isEmpty());
    QCOMPARE(pictureRoadsSizeAway(photo), QSize(0, 0));
}

// Qt reads a file by its content whatever it is called. A drawing of two kilobytes whose
// groups use each other over and over takes seconds to draw at a size its bytes may claim:
// under a picture's name it is not drawn at all.
void TestPictureRoads::drawingNamedLikeAPictureIsNotDrawn()
{
    ETImage *photo = pictureRoadsRefusedPhoto(
        QFileInfo(PhotoFixture::writeBytes(*m_dir, QStringLiteral("zeichnung.png"), HostilePicture::nestedDrawing())));
    QVERIFY(photo);
    QCOMPARE(pictureRoadsSizeAway(photo), QSize(0, 0));
}

void TestPictureRoads::webPIsReadOnEveryRoadWhateverItIsCalled_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"webp.jpg", "webp.png", "webp.bmp"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Qt's reader reads a WebP by its content whatever it is called, and decoded it whole for a
// thumbnail: the program's own reader reads it on every road instead, its size from its
// header, its thumbnail scaled while it is decoded.
void TestPictureRoads::webPIsReadOnEveryRoadWhateverItIsCalled()
{
    QFETCH(QString, name);
    const QFileInfo file(PhotoFixture::writeBytes(
        *m_dir, name, WebPFixture::encoded(JpegFixture::colourPicture(400, 300, QColor(200, 40, 90)), 75)));
    QSize full;
    const QImage thumbnail = ETImageLoader::loadThumbnail(file, QSize(160, 160), &full);
    QCOMPARE(thumbnail.size(), QSize(160, 120));
    QCOMPARE(full, QSize(400, 300));
    QCOMPARE(ETImageLoader::load(file).size(), QSize(400, 300));
    ETImage *photo = ETItemRegistry::imageForFile(file);
    QVERIFY(photo);
    // From the header, so also on the window's thread.
    QCOMPARE(photo->imageSize(), QSize(400, 300));
    ETImageMetaData record;
    QVERIFY(!ETImageCacheThread::decode(ETImageCacheThreadJob(photo, ETImageCacheThumbnail, 0), &record).isNull());
}

LUMO_TEST(TestPictureRoads)
#include "tst_pictureroads.moc"
