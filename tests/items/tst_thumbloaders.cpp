/*
 * Asks the thumbnail loaders one by one, and ETImageLoader's chain of them, for thumbnails of
 * files written on the spot. A loader either returns a picture fitted into the requested box, with
 * the picture's full size in the out parameter, or returns null to decline, and the chain can then
 * go on to another loader. The tests pin down what makes a loader decline, such as the suffix, the
 * coding, the requested size or a stale cache entry. The viewer's path hash and the cropping of a
 * framed thumbnail are checked alongside.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "hostilepictures.h"
#include "jpegfixtures.h"

#include "items/etimageloader.h"
#include "items/etthumbloaderdefault.h"
#include "items/etthumbloaderilluminator.h"
#include "items/etthumbloaderisource3.h"
#include "items/etthumbloaderjpeg.h"
#include "items/etthumbloaderpegasus.h"
#include "items/etthumbnailfactory.h"

#include <QTemporaryDir>

#include <atomic>
#include <utime.h>

using namespace JpegFixture;

class TestThumbLoaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void jpegLoaderScalesByTheDct_data();
    void jpegLoaderScalesByTheDct();
    void codecDeclinesProgressiveJpeg();
    void pngPassesToTheGeneralLibrary();
    void refusedReducedReadIsFinal_data();
    void refusedReducedReadIsFinal();
    void desktopCacheIsUsedWhileCurrent();
    void desktopCacheDeclines_data();
    void desktopCacheDeclines();
    void viewerPathHash_data();
    void viewerPathHash();
    void cropToAspect_data();
    void cropToAspect();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The suffix comes from the name alone and is not checked against the bytes, which lets the
    // tests put JPEG bytes into a .png file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        LumoTest::writeFile(path(name), bytes);
        return path(name);
    }
    // A desktop thumbnail of the picture, green, recording the modification time.
    void cacheThumbnail(const QString &picture, const QString &folder, qint64 modified);

    // init() replaces it before each test function and each data row, which also deletes the files
    // of the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestThumbLoaders::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestThumbLoaders::jpegLoaderScalesByTheDct_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("thumbnail");
    // 1/8 of 4000 x 3000 is 500 x 375, still larger than the 120 x 90 that fits the box, so
    // ordinary scaling has to do the rest.
    QTest::newRow("12 MP at 1/8") << QSize(4000, 3000) << QSize(120, 120) << QSize(120, 90);
    // A smaller picture is enlarged to fill the box: 300 / 200 = 1.5, and 150 * 1.5 = 225.
    QTest::newRow("smaller than asked, scaled up") << QSize(200, 150) << QSize(300, 300) << QSize(300, 225);
    QTest::newRow("exactly the size") << QSize(240, 180) << QSize(120, 90) << QSize(120, 90);
}

void TestThumbLoaders::jpegLoaderScalesByTheDct()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, requested);
    QFETCH(QSize, thumbnail);
    const QString file = write(QStringLiteral("p.jpg"), encodeJpeg(colourPicture(picture.width(), picture.height()),
                                                                   Encoding::Baseline, 50));
    ETThumbLoaderJPEG loader;
    QSize full;
    const std::unique_ptr<QImage> image = loader.loadThumb(QFileInfo(file), requested, &full, nullptr);
    QVERIFY(image);
    // full is the size of the picture in the file, not of the reduced decode.
    QCOMPARE(full, picture);
    QCOMPARE(image->size(), thumbnail);
    // Other suffixes are declined.
    QVERIFY(QFile::copy(file, path(QStringLiteral("p.png"))));
    // The bytes are the same as before, so it is the suffix that turns this loader away.
    QVERIFY(!loader.loadThumb(QFileInfo(path(QStringLiteral("p.png"))), requested, &full, nullptr));
}

void TestThumbLoaders::codecDeclinesProgressiveJpeg()
{
    const QString file = write(QStringLiteral("progressive.jpg"),
                               encodeJpeg(colourPicture(400, 300), Encoding::Progressive));
    ETThumbLoaderPegasus codec;
    QSize full;
    QVERIFY(!codec.loadThumb(QFileInfo(file), QSize(120, 120), &full, nullptr));
    // The chain goes on to the JPEG loader.
    const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(120, 120), &full);
    QCOMPARE(thumbnail.size(), QSize(120, 90));
    QCOMPARE(full, QSize(400, 300));

    const QString baseline = write(QStringLiteral("baseline.jpg"), encodeJpeg(colourPicture(400, 300)));
    // Same codec, suffix and picture size as above: only the progressive coding made it decline.
    const std::unique_ptr<QImage> image = codec.loadThumb(QFileInfo(baseline), QSize(120, 120), &full, nullptr);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(120, 90));
}

void TestThumbLoaders::pngPassesToTheGeneralLibrary()
{
    const QString file = path(QStringLiteral("p.png"));
    QVERIFY(colourPicture(300, 200).save(file));
    QSize full;
    QVERIFY(!ETThumbLoaderPegasus().loadThumb(QFileInfo(file), QSize(120, 120), &full, nullptr));
    QVERIFY(!ETThumbLoaderJPEG().loadThumb(QFileInfo(file), QSize(120, 120), &full, nullptr));
    ETThumbLoaderISource3 general;
    const std::unique_ptr<QImage> image = general.loadThumb(QFileInfo(file), QSize(120, 120), &full, nullptr);
    QVERIFY(image);
    // Fitted into the box by 120 / 300 = 0.4, so 200 rows become 80.
    QCOMPARE(image->size(), QSize(120, 80));
    QCOMPARE(full, QSize(300, 200));
    // An XPM is no file for the general library; the last loader reads it whole.
    const QString xpm = path(QStringLiteral("p.xpm"));
    QVERIFY(colourPicture(30, 20).save(xpm));
    QVERIFY(!general.loadThumb(QFileInfo(xpm), QSize(12, 12), &full, nullptr));
    ETThumbLoaderDefault last;
    const std::unique_ptr<QImage> whole = last.loadThumb(QFileInfo(xpm), QSize(12, 12), &full, nullptr);
    QVERIFY(whole);
    QCOMPARE(whole->size(), QSize(12, 8));
}

void TestThumbLoaders::refusedReducedReadIsFinal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray cutPng = PictureFixture::encoded(colourPicture(300, 200), "PNG");
    // A PNG ends in an IEND chunk of 12 bytes, so cutting 40 takes that and part of what comes
    // before it.
    cutPng.chop(40);
    QTest::newRow("JPEG cut short, claiming 16383 x 16384") << QStringLiteral("claims.jpg")
                                                            << HostilePicture::claimingJpeg();
    QTest::newRow("the same named PNG") << QStringLiteral("claims.png") << HostilePicture::claimingJpeg();
    // Past the segments the codec walks, so only the JPEG reader and the general library see it.
    QTest::newRow("JPEG frame after 300 comments, no data")
        << QStringLiteral("comments.jpg") << HostilePicture::commentsWithoutScan(300);
    QTest::newRow("PNG cut short") << QStringLiteral("cut.png") << cutPng;
}

// The formats with a reduced road are never read whole for a thumbnail: what that road
// refused, the last loader does not read at the size the file claims.
void TestThumbLoaders::refusedReducedReadIsFinal()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = write(name, bytes);
    std::atomic<int> wholeReads{0};
    // Counts whole reads of this one file. The counter is atomic, so it holds on whichever thread
    // a read happens.
    ETImageLoader::setLoadHookForTests([&wholeReads, file](const QString &read) {
        if (read == file)
            ++wholeReads;
    });
    QSize full;
    const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(120, 120), &full);
    // Asked directly as well, since a null from the chain alone would not show whether this loader
    // refused.
    const std::unique_ptr<QImage> last = ETThumbLoaderDefault().loadThumb(QFileInfo(file), QSize(120, 120), &full,
                                                                           nullptr);
    // The hook holds a reference to the local counter, so it must go before the checks below,
    // which leave the function on a failure.
    ETImageLoader::setLoadHookForTests({});
    QVERIFY(thumbnail.isNull());
    QVERIFY(!last);
    QCOMPARE(wholeReads.load(), 0);
}

// Saves the thumbnail under the name the loader itself derives for the picture, inside the given
// size folder. The two text entries must be set before saving, because they are stored in the PNG
// and say which picture, at which modification time, the thumbnail belongs to.
void TestThumbLoaders::cacheThumbnail(const QString &picture, const QString &folder, qint64 modified)
{
    const QString cached = path(QStringLiteral("thumbnails/") + folder + QLatin1Char('/')
                                + ETThumbLoaderIlluminator::cacheFileName(QFileInfo(picture)));
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    QImage thumbnail(128, 96, QImage::Format_RGB32);
    thumbnail.fill(Qt::green);
    thumbnail.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(picture).toString());
    thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
    QVERIFY(thumbnail.save(cached, "PNG"));
}

void TestThumbLoaders::desktopCacheIsUsedWhileCurrent()
{
    const QString picture = write(QStringLiteral("photo.jpg"), encodeJpeg(colourPicture(400, 300)));
    const qint64 modified = QFileInfo(picture).lastModified().toSecsSinceEpoch();
    cacheThumbnail(picture, QStringLiteral("normal"), modified);
    ETThumbLoaderIlluminator viewer(path(QStringLiteral("thumbnails")));
    QSize full;
    std::unique_ptr<QImage> image = viewer.loadThumb(QFileInfo(picture), QSize(120, 120), &full, nullptr);
    QVERIFY(image);
    // The cached 128 x 96 is scaled to the box: 96 * 120 / 128 = 90.
    QCOMPARE(image->size(), QSize(120, 90));
    QCOMPARE(image->pixel(60, 45), qRgb(0, 255, 0));
    // This is the picture's own size, not the cached thumbnail's 128 x 96.
    QCOMPARE(full, QSize(400, 300));

    // Once the picture changed, the cached thumbnail is stale.
    const utimbuf later{time_t(modified + 10), time_t(modified + 10)};
    // Moves the time ten seconds past the recorded one and leaves the bytes alone, so only the
    // time makes the entry stale.
    QCOMPARE(::utime(QFile::encodeName(picture).constData(), &later), 0);
    QVERIFY(!viewer.loadThumb(QFileInfo(picture), QSize(120, 120), &full, nullptr));
    // A current one in the large folder serves.
    cacheThumbnail(picture, QStringLiteral("large"), modified + 10);
    QVERIFY(viewer.loadThumb(QFileInfo(picture), QSize(120, 120), &full, nullptr));
}

void TestThumbLoaders::desktopCacheDeclines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<bool>("withDirectory");
    QTest::newRow("asked bigger than 165") << QStringLiteral("photo.jpg") << QSize(200, 200) << true;
    QTest::newRow("not a JPEG suffix") << QStringLiteral("photo.png") << QSize(120, 120) << true;
    QTest::newRow("no cache directory") << QStringLiteral("photo.jpg") << QSize(120, 120) << false;
}

void TestThumbLoaders::desktopCacheDeclines()
{
    QFETCH(QString, name);
    QFETCH(QSize, requested);
    QFETCH(bool, withDirectory);
    const QString picture = write(name, encodeJpeg(colourPicture(400, 300)));
    // A current thumbnail lies ready in every row, so the refusal can only come from the row's own
    // condition.
    cacheThumbnail(picture, QStringLiteral("normal"), QFileInfo(picture).lastModified().toSecsSinceEpoch());
    ETThumbLoaderIlluminator viewer(withDirectory ? path(QStringLiteral("thumbnails")) : QString());
    QSize full;
    QVERIFY(!viewer.loadThumb(QFileInfo(picture), requested, &full, nullptr));
}

void TestThumbLoaders::viewerPathHash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hash");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("0");
    // h = 0 ^ ('a' + 0 + 0) = 97; then 97 ^ ('b' + (97 << 5) + (97 >> 2)) = 97 ^ (98 + 3104 + 24).
    QTest::newRow("two letters") << QStringLiteral("ab") << QString::number(97 ^ (98 + 3104 + 24));
    // Letters are hashed in lower case; a capital A taken as it is would start the hash at 65
    // instead of 97.
    QTest::newRow("case does not count") << QStringLiteral("AB") << QString::number(97 ^ (98 + 3104 + 24));
    // Codes above 127 count as negative.
    QTest::newRow("umlaut") << QStringLiteral("\u00e4") << QString::number(quint32(qint32(qint8(char(0xE4)))));
}

void TestThumbLoaders::viewerPathHash()
{
    QFETCH(QString, text);
    QFETCH(QString, hash);
    QCOMPARE(ETThumbLoaderIlluminator::pathHash(text), hash);
}

void TestThumbLoaders::cropToAspect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("aspect");
    QTest::addColumn<QSize>("cropped");
    // The crop is two pixels smaller than the picture both ways, 120 - 2 = 118 and 90 - 2 = 88,
    // which leaves room to keep its corners clear of the frame.
    QTest::newRow("landscape") << QSize(120, 90) << QSize(4000, 3000) << QSize(118, 88);
    QTest::newRow("portrait") << QSize(90, 120) << QSize(3000, 4000) << QSize(88, 118);
    // Only the ratio of the aspect counts: 10 x 10 gives 118 x 118, not a crop of ten pixels.
    QTest::newRow("square") << QSize(120, 120) << QSize(10, 10) << QSize(118, 118);
}

void TestThumbLoaders::cropToAspect()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, aspect);
    QFETCH(QSize, cropped);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // framed() sets the picture into the frame with a margin, and cropToAspect() has to find it
    // again from the frame and the aspect alone.
    const QImage framed = ETThumbnailFactory::instance()->framed(image);
    const QImage crop = ETThumbnailFactory::cropToAspect(framed, aspect);
    QCOMPARE(crop.size(), cropped);
    QCOMPARE(crop.format(), QImage::Format_ARGB32);
    // Only the picture shows, none of the frame's margin.
    for (const QPoint corner : {QPoint(0, 0), QPoint(cropped.width() - 1, cropped.height() - 1)})
        QCOMPARE(crop.pixel(corner), qRgb(0, 0, 255));
}

LUMO_TEST(TestThumbLoaders)
#include "tst_thumbloaders.moc"
