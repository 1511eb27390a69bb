#include "configtesthelpers.h"
#include "helddecodes.h"
#include "heldpicturefiles.h"
#include "jpegfixtures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"
#include "picturefixtures.h"
#include "sharekernelfiles.h"

#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagefoldercopy.h"
#include "items/etimagemetadata.h"
#include "items/etitemregistry.h"
#include "items/etthumbloaderilluminator.h"
#include "items/etwindowpicturewait.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Every pixel grey: red, green and blue equal.
bool imageCacheTestIsGrey(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                return false;
        }
    }
    return true;
}

int imageCacheTestQueuedJobs()
{
    int count = 0;
    for (int priority = 1; priority <= 4; ++priority)
        count += int(ETImageCacheThread::instance()->queuedJobs(priority).size());
    return count;
}

} // namespace

class TestImageCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void budgetIsSplitIntoThirds_data();
    void budgetIsSplitIntoThirds();
    void sizeClassOfARequest_data();
    void sizeClassOfARequest();
    void costIsCappedBelowTheMaximum();
    void oversizedPictureEvictsTheRest();
    void lowerMaximumEvictsAtOnce();
    void effectsAreSeparateEntries();
    void thumbnailIsScaledDownFromMidRes();
    void fullResolutionIsNeverScaledToAThumbnail();
    void queuedRequestAnswersWithPlaceholderUntilLoaded();
    void placeholderOfTheUserFolderCostsNothing();
    void listIconFollowsTheThumbnail();
    void synchronousRequestReturnsThePicture();
    void synchronousRequestFromAWorker();
    void thumbnailScaledForAWorkerIsReportedOnTheCacheThread();
    void uncachedRequestLeavesTheCacheAlone();
    void brokenFileEndsBrokenAndUnorderable();
    void fileThatReadsAgainIsAPictureAgain_data();
    void fileThatReadsAgainIsAPictureAgain();
    void fileMadeWholeWhileItIsReadIsAPicture();
    void folderOfPicturesThroughTheLoaderThread();
    void aShareThatDoesNotAnswerIsAskedOnce();
    void everyFileThatAnswersComes_data();
    void everyFileThatAnswersComes();
    void aFurtherShareCostsOneRead_data();
    void aFurtherShareCostsOneRead();
    void anAwaitedPictureGoesPastAFileThatDoesNotAnswer();
    void aFileThatDoesNotAnswerCostsNothingWhileItWaits();
    void aShareThatAnswersSlowlyIsBeingRead();
    void aShareWhosePlacesAreTakenIsWaitedFor();
    void picturesBehindAFullShareWaitForIt();
    void desktopThumbnailIsNotTurnedAgain_data();
    void desktopThumbnailIsNotTurnedAgain();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImageCache::initTestCase()
{
    // The placeholder is a shipped picture.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
}

void TestImageCache::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageCache::cleanupTestCase()
{
    PhotoFixture::restart();
    ETPlatformIndependent::resetForTests();
}

void TestImageCache::budgetIsSplitIntoThirds_data()
{
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<int>("classMaximum");
    QTest::newRow("128 MB") << 128 << 43690;
    QTest::newRow("256 MB") << 256 << 87381;
    QTest::newRow("1 MB") << 1 << 341;
}

void TestImageCache::budgetIsSplitIntoThirds()
{
    QFETCH(int, megabytes);
    QFETCH(int, classMaximum);
    ETImageCache *cache = ETImageCache::instance();
    cache->setBudget(megabytes * 1024);
    for (int sizeClass : {1, 2, 4})
        QCOMPARE(cache->maxCost(sizeClass), classMaximum);
    QCOMPARE(cache->maxCost(3), 0);
    QCOMPARE(cache->totalCost(), 0);
}

void TestImageCache::sizeClassOfARequest_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("sizeClass");
    QTest::newRow("199 by 199") << QSize(199, 199) << 1;
    QTest::newRow("70 by 70") << QSize(70, 70) << 1;
    QTest::newRow("200 by 150") << QSize(200, 150) << 2;
    QTest::newRow("150 by 200") << QSize(150, 200) << 2;
    QTest::newRow("999 by 999") << QSize(999, 999) << 2;
    QTest::newRow("1000 by 10") << QSize(1000, 10) << 4;
    QTest::newRow("10 by 1000") << QSize(10, 1000) << 4;
}

void TestImageCache::sizeClassOfARequest()
{
    QFETCH(QSize, size);
    QFETCH(int, sizeClass);
    QCOMPARE(int(ETImageCache::sizeClassFor(size)), sizeClass);
}

void TestImageCache::costIsCappedBelowTheMaximum()
{
    QCOMPARE(ETImageCache::cost(QImage(64, 64, QImage::Format_RGB32), 1000), 16);
    // Rounded up to whole KB.
    QCOMPARE(ETImageCache::cost(QImage(65, 64, QImage::Format_RGB32), 1000), 17);
    QCOMPARE(ETImageCache::cost(QImage(1, 1, QImage::Format_RGB32), 1000), 1);
    QCOMPARE(ETImageCache::cost(QImage(1024, 1024, QImage::Format_RGB32), 1000), 999);
}

void TestImageCache::oversizedPictureEvictsTheRest()
{
    ETImageCache *cache = ETImageCache::instance();
    cache->setMaxCost(ETImageCacheThumbnail, 100);
    QList<std::shared_ptr<ETImage>> photos;
    for (int i = 0; i < 4; ++i)
        photos.append(std::make_shared<ETImage>(QFileInfo(QStringLiteral("/nowhere/p%1.jpg").arg(i))));
    for (int i = 0; i < 3; ++i)
        cache->imageLoaded(photos.at(i).get(), QImage(64, 64, QImage::Format_RGB32), ETImageCacheThumbnail, 0, {});
    QCOMPARE(cache->totalCost(), 48);
    QSignalSpy arrived(photos.at(3).get(), &ETImage::imageDataChanged);
    cache->imageLoaded(photos.at(3).get(), QImage(256, 256, QImage::Format_RGB32), ETImageCacheThumbnail, 0, {});
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(cache->totalCost(), 99);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!cache->contains(photos.at(i).get(), ETImageCacheThumbnail));
    QVERIFY(cache->contains(photos.at(3).get(), ETImageCacheThumbnail));
    // Other classes are not touched by the thumbnails' maximum.
    cache->imageLoaded(photos.at(0).get(), QImage(256, 256, QImage::Format_RGB32), ETImageCacheMidRes, 0, {});
    QCOMPARE(cache->totalCost(), 99 + 256);
}

void TestImageCache::lowerMaximumEvictsAtOnce()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage a{QFileInfo(QStringLiteral("/nowhere/a.jpg"))};
    ETImage b{QFileInfo(QStringLiteral("/nowhere/b.jpg"))};
    cache->imageLoaded(&a, QImage(64, 64, QImage::Format_RGB32), ETImageCacheMidRes, 0, {});
    cache->imageLoaded(&b, QImage(64, 64, QImage::Format_RGB32), ETImageCacheMidRes, 0, {});
    // Looking a picture up makes it the most recently used one.
    QVERIFY(!cache->getImage(&a, ETImageCacheMidRes, 1).isNull());
    cache->setMaxCost(ETImageCacheMidRes, 20);
    QVERIFY(cache->contains(&a, ETImageCacheMidRes));
    QVERIFY(!cache->contains(&b, ETImageCacheMidRes));
    cache->clearAll();
    QCOMPARE(cache->totalCost(), 0);
    // A class without room stores nothing.
    cache->setMaxCost(ETImageCacheMidRes, 0);
    cache->imageLoaded(&a, QImage(4, 4, QImage::Format_RGB32), ETImageCacheMidRes, 0, {});
    QVERIFY(!cache->contains(&a, ETImageCacheMidRes));
}

void TestImageCache::effectsAreSeparateEntries()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(QStringLiteral("/nowhere/fx.jpg"))};
    QImage colour(10, 10, QImage::Format_RGB32);
    colour.fill(Qt::red);
    QImage grey(10, 10, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    cache->imageLoaded(&photo, colour, ETImageCacheThumbnail, 0, {});
    cache->imageLoaded(&photo, grey, ETImageCacheThumbnail, 1, {});
    QCOMPARE(ETImageCache::cacheKey(&photo, 1), QStringLiteral("/nowhere/fx.jpg:imageFX=1"));
    QCOMPARE(cache->getImage(&photo, ETImageCacheThumbnail, 2, nullptr, 0), colour);
    QCOMPARE(cache->getImage(&photo, ETImageCacheThumbnail, 2, nullptr, 1), grey);
}

void TestImageCache::thumbnailIsScaledDownFromMidRes()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("mid.png"),
                                                       PhotoFixture::markedPicture({600, 450}, Qt::blue)))};
    cache->imageLoaded(&photo, PhotoFixture::markedPicture({500, 375}, Qt::blue), ETImageCacheMidRes, 0, {});
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    const QImage thumbnail = cache->getImage(&photo, ETImageCacheThumbnail, 2);
    QCOMPARE(thumbnail.size(), QSize(120, 90));
    QVERIFY(cache->contains(&photo, ETImageCacheThumbnail));
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(1).value<ETImageCacheSizeDescription>(), ETImageCacheThumbnail);
    QCOMPARE(imageCacheTestQueuedJobs(), 0);

    // Mid resolution from the full picture, the same way.
    ETImage full{QFileInfo(QStringLiteral("/nowhere/full.jpg"))};
    cache->imageLoaded(&full, QImage(1600, 1200, QImage::Format_RGB32), ETImageCacheFullRes, 0, {});
    QCOMPARE(cache->getImage(&full, ETImageCacheMidRes, 1).size(), QSize(500, 375));
    QCOMPARE(cache->getScaledImage(&full, QSize(250, 250), Qt::FastTransformation, Qt::KeepAspectRatio, 1).size(),
             QSize(500, 375).scaled(250, 250, Qt::KeepAspectRatio));
}

void TestImageCache::fullResolutionIsNeverScaledToAThumbnail()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("full.png"),
                                                       PhotoFixture::markedPicture({800, 600}, Qt::red)))};
    const QImage full = PhotoFixture::markedPicture({800, 600}, Qt::red);
    cache->imageLoaded(&photo, full, ETImageCacheFullRes, 0, {});
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    // Meanwhile the full picture itself, unscaled; the thumbnail is loaded from the file.
    QCOMPARE(cache->getImage(&photo, ETImageCacheThumbnail, 1).size(), QSize(800, 600));
    QVERIFY(arrived.wait());
    QCOMPARE(arrived.at(0).at(1).value<ETImageCacheSizeDescription>(), ETImageCacheThumbnail);
    QCOMPARE(cache->getImage(&photo, ETImageCacheThumbnail, 1).size(), QSize(120, 90));
}

void TestImageCache::queuedRequestAnswersWithPlaceholderUntilLoaded()
{
    ETImageCache *cache = ETImageCache::instance();
    const QImage placeholder = ETImageCache::placeholder();
    QVERIFY(!placeholder.isNull());
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("queued.png"),
                                                       PhotoFixture::markedPicture({300, 200}, Qt::green)))};
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    for (int mode : {1, 2, 3}) {
        const QImage answer = cache->getImage(&photo, ETImageCacheMidRes, mode);
        if (arrived.isEmpty())
            QCOMPARE(answer, placeholder);
    }
    QTRY_VERIFY(cache->contains(&photo, ETImageCacheMidRes));
    QVERIFY(!arrived.isEmpty());
    // Fitted into 500 by 500, smaller pictures too.
    QCOMPARE(cache->getImage(&photo, ETImageCacheMidRes, 2).size(), QSize(500, 333));
    // Scaled requests scale whatever they get, the placeholder too.
    ETImage other{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("other.png"),
                                                       PhotoFixture::markedPicture({30, 20}, Qt::green)))};
    QSignalSpy otherArrived(&other, &ETImage::imageDataChanged);
    const QImage scaled =
        other.scaledImageEx(QSize(40, 40), Qt::FastTransformation, Qt::KeepAspectRatio, 2, 0, nullptr);
    if (otherArrived.isEmpty())
        QCOMPARE(scaled.size(), placeholder.size().scaled(40, 40, Qt::KeepAspectRatio));
    QVERIFY(otherArrived.count() == 1 || otherArrived.wait());
}

// The per-user icon folder is where downloads land: its placeholder is read by the
// program's readers, at once whatever else the file holds.
void TestImageCache::placeholderOfTheUserFolderCostsNothing()
{
    const QString own = ETConfigGeneral::iconFile(QStringLiteral("midres_not_ready.png")).absoluteFilePath();
    const auto removeIt = qScopeGuard([&own] {
        QFile::remove(own);
        ETImageCache::resetForTests();
    });
    QVERIFY(LumoTest::writeFile(own, PictureFixture::textChunkPng()));
    ETImageCache::resetForTests();
    QCOMPARE(ETImageCache::placeholder().size(), QSize(1, 1));
}

void TestImageCache::listIconFollowsTheThumbnail()
{
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("square.png"),
                                                       PhotoFixture::markedPicture({40, 40}, Qt::blue)))};
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    // Meanwhile the placeholder's shape, then the picture's.
    const QImage early = photo.scaledIcon();
    QCOMPARE(early.size(), ETImageCache::placeholder().size().scaled(70, 70, Qt::KeepAspectRatio));
    QVERIFY(arrived.wait());
    QCOMPARE(photo.icon().size(), QSize(120, 120));
    QCOMPARE(photo.scaledIcon().size(), QSize(70, 70));
}

void TestImageCache::synchronousRequestReturnsThePicture()
{
    ETImageCache *cache = ETImageCache::instance();
    const QString file = PhotoFixture::writeBytes(
        *m_dir, QStringLiteral("sync.jpg"),
        PhotoFixture::cameraJpeg(PhotoFixture::markedPicture({40, 30}, Qt::red), 6));
    ETImage photo{QFileInfo(file)};
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    ETImageMetaData metadata;
    // EXIF orientation 6: the 40 by 30 pixels are shown upright as 30 by 40.
    const QImage full = cache->getImage(&photo, ETImageCacheFullRes, 4, &metadata);
    QCOMPARE(full.size(), QSize(30, 40));
    QVERIFY(metadata.isValid());
    QCOMPARE(metadata.orientation(), 6);
    QVERIFY(qRed(full.pixel(full.width() - 2, 1)) < 40);
    // Stored at once: the request ran on the cache's own thread.
    QVERIFY(cache->contains(&photo, ETImageCacheFullRes));
    QCOMPARE(arrived.count(), 1);

    // With effects, the decoded picture carries them and is stored under its own key.
    const QImage grey = cache->getImage(&photo, ETImageCacheFullRes, 4, nullptr, 1);
    QCOMPARE(grey.size(), QSize(30, 40));
    QVERIFY(imageCacheTestIsGrey(grey));
    QVERIFY(cache->contains(&photo, ETImageCacheFullRes, 1));
    QCOMPARE(photo.fullImage(), full);
}

void TestImageCache::synchronousRequestFromAWorker()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("worker.png"),
                                                       PhotoFixture::markedPicture({64, 48}, Qt::magenta)))};
    QImage fromWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = photo.fullImage(); }));
    worker->start();
    QVERIFY(worker->wait(60000));
    // The worker had its picture at once; the cache stores it on its own thread.
    QCOMPARE(fromWorker.size(), QSize(64, 48));
    QTRY_VERIFY(cache->contains(&photo, ETImageCacheFullRes));
}

void TestImageCache::thumbnailScaledForAWorkerIsReportedOnTheCacheThread()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("sorted.png"),
                                                       PhotoFixture::markedPicture({600, 450}, Qt::blue)))};
    cache->imageLoaded(&photo, PhotoFixture::markedPicture({500, 375}, Qt::blue), ETImageCacheMidRes, 0, {});
    QList<QThread *> reportedOn;
    connect(&photo, &ETImage::imageDataChanged, this, [&] { reportedOn.append(QThread::currentThread()); },
            Qt::DirectConnection);
    QImage fromWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = photo.thumbnail(4); }));
    worker->start();
    QVERIFY(worker->wait(60000));
    QCOMPARE(fromWorker.size(), QSize(120, 90));
    // The photo and its icon change on the program's thread only, never under the worker.
    QTRY_COMPARE(reportedOn.size(), 1);
    QCOMPARE(reportedOn.at(0), QThread::currentThread());
    QVERIFY(cache->contains(&photo, ETImageCacheThumbnail));
    QCOMPARE(photo.icon().size(), QSize(120, 90));
}

void TestImageCache::uncachedRequestLeavesTheCacheAlone()
{
    ETImageCache *cache = ETImageCache::instance();
    ETImage photo{QFileInfo(PhotoFixture::writePicture(*m_dir, QStringLiteral("uncached.png"),
                                                       PhotoFixture::markedPicture({700, 500}, Qt::red)))};
    QSignalSpy arrived(&photo, &ETImage::imageDataChanged);
    const QImage mid = cache->getImage(&photo, ETImageCacheMidRes, 5, nullptr, 1);
    QCOMPARE(mid.size(), QSize(500, 357));
    QVERIFY(!imageCacheTestIsGrey(mid));
    QCOMPARE(photo.loadForPrint(nullptr).size(), QSize(700, 500));
    for (int sizeClass : {1, 2, 4})
        QVERIFY(!cache->contains(&photo, sizeClass, 0) && !cache->contains(&photo, sizeClass, 1));
    QCOMPARE(cache->totalCost(), 0);
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(imageCacheTestQueuedJobs(), 0);
}

void TestImageCache::brokenFileEndsBrokenAndUnorderable()
{
    ETImageCache *cache = ETImageCache::instance();
    const QString file = PhotoFixture::writeBytes(*m_dir, QStringLiteral("broken.jpg"), QByteArray(2000, 'x'));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    QVERIFY(photo->isValid());
    CapturedWarnings warnings;
    QSignalSpy arrived(photo, &ETImage::imageDataChanged);
    QCOMPARE(photo->thumbnail(2), ETImageCache::placeholder());
    QTRY_VERIFY(photo->isBroken());
    QVERIFY(!photo->isValid());
    QCOMPARE(arrived.count(), 1);
    QVERIFY(!cache->contains(photo, ETImageCacheThumbnail));
    QCOMPARE(photo->icon(), ETAbstractItem::brokenImageIcon());
    // Not decoded again for every repaint.
    photo->thumbnail(3);
    QCOMPARE(imageCacheTestQueuedJobs(), 0);
    // A synchronous request says "nothing", never "not ready".
    QVERIFY(photo->fullImage().isNull());
    QVERIFY(photo->scaledImage(QSize(50, 50)).isNull());
    QCOMPARE(cache->totalCost(), 0);
    // The file is named once, by the loaders; the cache adds nothing.
    QCOMPARE(warnings.messages(), QStringList{QStringLiteral("Image %1 is definitely broken.").arg(file)});
}

void TestImageCache::fileThatReadsAgainIsAPictureAgain_data()
{
    QTest::addColumn<bool>("movedAway");
    // Moved away and back keeps the file's size and time; it was missing in between.
    QTest::newRow("moved away and back") << true;
    QTest::newRow("damaged, then written whole") << false;
}

void TestImageCache::fileThatReadsAgainIsAPictureAgain()
{
    QFETCH(bool, movedAway);
    ETImageCache *cache = ETImageCache::instance();
    const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("back.jpg"),
                                                    PhotoFixture::markedPicture({400, 300}, Qt::red));
    const QString aside = m_dir->filePath(QStringLiteral("aside.jpg"));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    CapturedWarnings warnings;
    if (movedAway) {
        QVERIFY(QFile::rename(file, aside));
    } else {
        QVERIFY(QFile::copy(file, aside));
        QVERIFY(!PhotoFixture::writeBytes(*m_dir, QStringLiteral("back.jpg"), QByteArray(2000, 'x')).isEmpty());
    }
    QVERIFY(photo->fullImage().isNull());
    QVERIFY(photo->isBroken());
    QVERIFY(!photo->isValid());
    QCOMPARE(photo->icon(), ETAbstractItem::brokenImageIcon());
    const QImage brokenListIcon = photo->scaledIcon();
    // While the file stays as it was, it is not looked at again.
    QCOMPARE(photo->thumbnail(2), ETImageCache::placeholder());
    QCOMPARE(imageCacheTestQueuedJobs(), 0);

    if (movedAway) {
        QVERIFY(QFile::rename(aside, file));
    } else {
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(aside, file));
    }
    QSignalSpy told(photo, &ETImage::imageDataChanged);
    // The window's thread does not wait on the file: it is looked at away from it.
    QTRY_VERIFY(!photo->isBroken());
    QVERIFY(photo->isValid());
    // The views that showed the broken mark are told, so that they draw the photo again.
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(told.first().at(1).value<ETImageCacheSizeDescription>(), ETImageCacheThumbnail);
    // Its thumbnail is read again, and the list icon follows it.
    QCOMPARE(photo->thumbnail(2), ETImageCache::placeholder());
    QTRY_VERIFY(cache->contains(photo, ETImageCacheThumbnail));
    QVERIFY(!photo->isBroken());
    QCOMPARE(photo->icon().size(), QSize(120, 90));
    QVERIFY(photo->scaledIcon() != brokenListIcon);
    QCOMPARE(photo->fullImage().size(), QSize(400, 300));
    QCOMPARE(warnings.messages().size(), 1);
}

// The customer copies the whole file over the damaged one while the loader thread reads it:
// the failure is told after the file was made whole, and must not cover the whole file.
void TestImageCache::fileMadeWholeWhileItIsReadIsAPicture()
{
    ETImageCache *cache = ETImageCache::instance();
    const QString name = QStringLiteral("sieben.jpg");
    const QString file = PhotoFixture::writeBytes(*m_dir, name, QByteArray(2000, 'x'));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    const QImage whole = PhotoFixture::markedPicture({400, 300}, Qt::green);
    ETImageCacheThread loader([this, &name, &whole](const ETImageCacheThreadJob &job, ETImageMetaData *metadata) {
        const QImage failed = ETImageCacheThread::decode(job, metadata);
        PhotoFixture::writePicture(*m_dir, name, whole);
        return failed;
    });
    connect(&loader, &ETImageCacheThread::imageLoaded, cache, &ETImageCache::imageLoaded);
    QSignalSpy told(photo, &ETImage::imageDataChanged);
    CapturedWarnings warnings;
    loader.start();
    loader.addJob(photo, ETImageCacheThumbnail, 2, 0);
    QTRY_VERIFY(!told.isEmpty());
    loader.shutDown();
    QVERIFY(!cache->contains(photo, ETImageCacheThumbnail));
    QTRY_VERIFY(!photo->isBroken());
    QVERIFY(photo->isValid());
    // The whole file is read at the next request.
    QCOMPARE(photo->thumbnail(2), ETImageCache::placeholder());
    QTRY_VERIFY(cache->contains(photo, ETImageCacheThumbnail));
    QCOMPARE(photo->thumbnail(2).size(), QSize(120, 90));
    QVERIFY(!photo->isBroken());
}

void TestImageCache::folderOfPicturesThroughTheLoaderThread()
{
    // Formats and shapes a folder may hold; the camera's JPEGs say they were taken turned by
    // a quarter, and the progressive one is read by other loaders than the baseline one.
    QImage transparent(200, 150, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const QImage landscape = PhotoFixture::markedPicture({400, 300}, Qt::white);
    const QList<std::pair<QString, QSize>> files = {
        {PhotoFixture::writePicture(*m_dir, QStringLiteral("wide.png"),
                                    PhotoFixture::markedPicture({400, 100}, Qt::red)),
         QSize(120, 30)},
        {PhotoFixture::writePicture(*m_dir, QStringLiteral("tall.bmp"),
                                    PhotoFixture::markedPicture({60, 240}, Qt::blue)),
         QSize(30, 120)},
        {PhotoFixture::writePicture(*m_dir, QStringLiteral("small.jpg"),
                                    PhotoFixture::markedPicture({40, 40}, Qt::green)),
         QSize(120, 120)},
        {PhotoFixture::writePicture(*m_dir, QStringLiteral("alpha.png"), transparent), QSize(120, 90)},
        {PhotoFixture::writeBytes(*m_dir, QStringLiteral("camera.jpg"), PhotoFixture::cameraJpeg(landscape, 6)),
         QSize(90, 120)},
        {PhotoFixture::writeBytes(*m_dir, QStringLiteral("progressive.jpg"),
                                  PhotoFixture::cameraJpeg(landscape, 6, JpegFixture::Encoding::Progressive)),
         QSize(90, 120)},
        {PhotoFixture::writeBytes(*m_dir, QStringLiteral("undated.jpg"),
                                  PhotoFixture::cameraJpeg(landscape, 6, JpegFixture::Encoding::Progressive, false)),
         QSize(90, 120)},
    };
    QList<ETImage *> photos;
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const auto &[file, size] : files) {
        QVERIFY(!file.isEmpty());
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
        photos.append(photo);
        spies.append(std::make_shared<QSignalSpy>(photo, &ETImage::imageDataChanged));
        photo->thumbnail(2);
    }
    for (qsizetype i = 0; i < photos.size(); ++i) {
        QTRY_COMPARE(spies.at(i)->count(), 1);
        const QImage thumbnail = photos.at(i)->thumbnail(2);
        QCOMPARE(thumbnail.size(), files.at(i).second);
        QVERIFY(!thumbnail.hasAlphaChannel());
        QVERIFY(!photos.at(i)->isBroken());
    }
    // The turned pictures' dark corner moved from top-left to top-right.
    for (qsizetype i : {4, 5, 6}) {
        const QImage camera = photos.at(i)->thumbnail(2);
        QVERIFY(qRed(camera.pixel(camera.width() - 3, 2)) < 60);
        QVERIFY(qRed(camera.pixel(2, 2)) > 200);
    }
}

// A picture of a share that does not answer, painted again and again in its list: its file
// is read once and shown as not answering, and the other pictures of its folder and of
// another come meanwhile. What did not answer but a damaged picture is not read again until
// the file changes.
void TestImageCache::aShareThatDoesNotAnswerIsAskedOnce()
{
    // One lane, so that the others come only because the slow decode moves aside.
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 1});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    const QString slowFile = PhotoFixture::writeBytes(*m_dir, QStringLiteral("share/slow.jpg"), QByteArray(2000, 'x'));
    const QString nextFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("share/next.jpg"),
                                                        PhotoFixture::markedPicture({400, 300}, Qt::red));
    const QString localFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("local.jpg"),
                                                         PhotoFixture::markedPicture({400, 300}, Qt::blue));
    HeldDecodes decodes([&slowFile](const QString &path) { return path == slowFile; });
    ETImageCache *cache = ETImageCache::instance();
    CapturedWarnings warnings;
    ETImage *slow = ETItemRegistry::imageForFile(QFileInfo(slowFile));
    ETImage *next = ETItemRegistry::imageForFile(QFileInfo(nextFile));
    ETImage *local = ETItemRegistry::imageForFile(QFileInfo(localFile));
    slow->thumbnail(2);
    QTRY_COMPARE(ETImageCacheThread::instance()->decodesWaitingForFiles(), 1);
    // Painted again and again, with the rows below it.
    for (int paint = 0; paint < 5; ++paint) {
        for (ETImage *shown : {slow, next, local})
            shown->thumbnail(2);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(cache->contains(local, ETImageCacheThumbnail));
    QTRY_VERIFY(cache->contains(next, ETImageCacheThumbnail));
    QCOMPARE(decodes.reads(QStringLiteral("slow.jpg")), 1);
    QVERIFY(cache->doesNotAnswer(slow));
    QCOMPARE(slow->thumbnail(2).cacheKey(), ETImageCache::noAnswerPicture().cacheKey());

    decodes.release();
    QTRY_VERIFY(slow->isBroken());
    QCOMPARE(decodes.reads(QStringLiteral("slow.jpg")), 1);
    // Until the file changes it is not asked again, however often it is painted.
    for (int paint = 0; paint < 3; ++paint)
        slow->thumbnail(2);
    QCOMPARE(imageCacheTestQueuedJobs(), 0);
    QVERIFY(!PhotoFixture::writePicture(*m_dir, QStringLiteral("share/slow.jpg"),
                                        PhotoFixture::markedPicture({300, 400}, Qt::green))
                 .isEmpty());
    QTRY_VERIFY(!slow->isBroken());
    slow->thumbnail(2);
    QTRY_VERIFY(cache->contains(slow, ETImageCacheThumbnail));
    QCOMPARE(decodes.reads(QStringLiteral("slow.jpg")), 2);
    QCOMPARE(warnings.messages(), QStringList{QStringLiteral("Image %1 is definitely broken.").arg(slowFile)});
}

void TestImageCache::everyFileThatAnswersComes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mostWaiting");
    QTest::addColumn<int>("everyHangs");
    QTest::addColumn<QStringList>("comeWhileHeld");
    QTest::addColumn<QStringList>("notRead");
    const QStringList even{"h02", "h04", "h06", "h08", "h10", "h12"};
    QTest::newRow("six that do not answer of eight that may") << 12 << 8 << 2 << even << QStringList{};
    QTest::newRow("past the most that may wait, the share's files are still read")
        << 12 << 4 << 2 << even << QStringList{};
    QTest::newRow("at most four times the most wait at all")
        << 12 << 1 << 2 << QStringList{"h02", "h04", "h06"} << QStringList{"h08", "h09", "h10", "h11", "h12"};
    QTest::newRow("a share that answers nothing costs one read past the most")
        << 12 << 4 << 1 << QStringList{} << QStringList{"h06", "h07", "h08", "h09", "h10", "h11", "h12"};
    // One in ten hangs: more than four times the most wait, as the files that answered since
    // let one more wait for every eight of them.
    QStringList answering;
    for (int i = 1; i <= 60; ++i) {
        if (i % 10 != 1)
            answering.append(QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    QTest::newRow("a share most of whose files answer is read through") << 60 << 1 << 10 << answering << QStringList{};
}

// A share whose odd files (or some, or all) do not answer while the others answer at once,
// its pictures painted in their list again and again, a local picture after them: each file
// that does not answer is read once and set aside, and the files after it are read one at a
// time, so that every file that answers comes. Once as many reads wait as may, the share is
// read further only while no more of its reads wait than answered since, and no further once
// four times as many wait (one more for every eight that answered since): the files not read
// then wait with them. Every picture that is not coming is shown as not answering, and the
// local picture still comes. Once the share answers, every picture comes, each file read once.
void TestImageCache::everyFileThatAnswersComes()
{
    QFETCH(int, count);
    QFETCH(int, mostWaiting);
    QFETCH(int, everyHangs);
    QFETCH(QStringList, comeWhileHeld);
    QFETCH(QStringList, notRead);
    // One lane, so that nothing comes but for the reads that wait moving aside, after a short
    // patience.
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 300, mostWaiting});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    QStringList names;
    QList<ETImage *> photos;
    for (int i = 1; i <= count; ++i) {
        names.append(QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')));
        const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("share/%1.jpg").arg(names.last()),
                                                        PhotoFixture::markedPicture({160, 120}, Qt::red));
        QVERIFY(!file.isEmpty());
        photos.append(ETItemRegistry::imageForFile(QFileInfo(file)));
    }
    const QString localFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("local.jpg"),
                                                         PhotoFixture::markedPicture({160, 120}, Qt::blue));
    ETImage *local = ETItemRegistry::imageForFile(QFileInfo(localFile));
    const auto hangs = [everyHangs](const QString &name) {
        return name.startsWith(QLatin1Char('h')) && name.mid(1).toInt() % everyHangs == 1 % everyHangs;
    };
    HeldDecodes decodes([&hangs](const QString &path) { return hangs(QFileInfo(path).baseName()); });
    // The reads that wait for their files are those held here: on a busy machine the look at a
    // thread may take a read that answers, slowed down, for one that waits.
    ETImageCacheThread::setWaitLookForTests([&decodes](const QString &path) { return decodes.holds(path); });
    const auto lookAtThreads = qScopeGuard([] { ETImageCacheThread::setWaitLookForTests({}); });
    QHash<QString, std::shared_ptr<QSignalSpy>> told;
    for (ETImage *photo : photos)
        told.insert(photo->fileInfo().baseName(), std::make_shared<QSignalSpy>(photo, &ETImage::imageDataChanged));
    ETImageCache *cache = ETImageCache::instance();
    const auto paint = [&photos, local] {
        for (ETImage *photo : photos)
            photo->thumbnail(2);
        local->thumbnail(2);
        QCoreApplication::processEvents();
    };
    paint();
    QTRY_VERIFY_WITH_TIMEOUT(cache->contains(local, ETImageCacheThumbnail), LumoTest::busyMachineWaitMs);
    for (int i = 0; i < photos.size(); ++i) {
        if (comeWhileHeld.contains(names.at(i)))
            QTRY_VERIFY2_WITH_TIMEOUT(cache->contains(photos.at(i), ETImageCacheThumbnail), qPrintable(names.at(i)),
                                      LumoTest::busyMachineWaitMs);
    }
    for (int paints = 0; paints < 3; ++paints)
        paint();
    const qsizetype waiting = std::count_if(names.cbegin(), names.cend(), [&](const QString &name) {
        return hangs(name) && !notRead.contains(name);
    });
    QTRY_COMPARE_WITH_TIMEOUT(ETImageCacheThread::instance()->decodesWaitingForFiles(), int(waiting),
                              LumoTest::busyMachineWaitMs);
    for (int i = 0; i < photos.size(); ++i) {
        const QString &name = names.at(i);
        ETImage *photo = photos.at(i);
        QCOMPARE(decodes.reads(name + QStringLiteral(".jpg")), notRead.contains(name) ? 0 : 1);
        if (comeWhileHeld.contains(name))
            continue;
        QVERIFY2(!cache->contains(photo, ETImageCacheThumbnail), qPrintable(name));
        // Told, so that the list shows it, and shown as not answering rather than on its way.
        QVERIFY(cache->doesNotAnswer(photo));
        QTRY_VERIFY2_WITH_TIMEOUT(!told.value(name)->isEmpty(), qPrintable(name), LumoTest::busyMachineWaitMs);
        QCOMPARE(photo->thumbnail(2).cacheKey(), ETImageCache::noAnswerPicture().cacheKey());
        QVERIFY(!photo->isBroken());
    }

    decodes.release();
    for (int i = 0; i < photos.size(); ++i)
        QTRY_VERIFY2_WITH_TIMEOUT(cache->contains(photos.at(i), ETImageCacheThumbnail), qPrintable(names.at(i)),
                                  LumoTest::busyMachineWaitMs);
    for (const QString &name : std::as_const(names))
        QCOMPARE(decodes.reads(name + QStringLiteral(".jpg")), 1);
    QVERIFY(!cache->doesNotAnswer(photos.first()));
}

// Once as many reads wait as may, another share is tried with one read, which leaves its lane
// when it waits as well; its other files wait with the first share's, and the pictures of a
// folder that answers, not seen before, still come.
void TestImageCache::aFurtherShareCostsOneRead_data()
{
    QTest::addColumn<int>("lanes");
    QTest::newRow("one lane") << 1;
    QTest::newRow("two lanes") << 2;
}

void TestImageCache::aFurtherShareCostsOneRead()
{
    QFETCH(int, lanes);
    // Two reads that may wait.
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{lanes, 300, 2});
    QList<ETImage *> photos;
    const QStringList names{"share/a1", "share/a2", "other/b1", "other/b2", "local/c1", "local/c2"};
    for (const QString &name : names) {
        QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(name).path()));
        const QString file = PhotoFixture::writePicture(*m_dir, name + QStringLiteral(".jpg"),
                                                        PhotoFixture::markedPicture({160, 120}, Qt::red));
        photos.append(ETItemRegistry::imageForFile(QFileInfo(file)));
    }
    HeldDecodes decodes([](const QString &path) {
        return !path.contains(QStringLiteral("/local/")) && !path.endsWith(QStringLiteral("b2.jpg"));
    });
    ETImageCache *cache = ETImageCache::instance();
    // The first share's reads are found waiting first: a decoder slow to start (a loaded
    // machine) would otherwise leave its lane to the other share before that is known.
    for (ETImage *photo : photos.mid(0, 2))
        photo->thumbnail(2);
    QTRY_COMPARE(ETImageCacheThread::instance()->decodesWaitingForFiles(), 2);
    for (ETImage *photo : photos.mid(2))
        photo->thumbnail(2);
    QTRY_VERIFY(cache->contains(photos.at(4), ETImageCacheThumbnail));
    QTRY_VERIFY(cache->contains(photos.at(5), ETImageCacheThumbnail));
    QTRY_COMPARE(ETImageCacheThread::instance()->decodesWaitingForFiles(), 3);
    QCOMPARE(decodes.reads(QStringLiteral("b1.jpg")), 1);
    QCOMPARE(decodes.reads(QStringLiteral("b2.jpg")), 0);
    QVERIFY(cache->doesNotAnswer(photos.at(3)));
    QCOMPARE(photos.at(3)->thumbnail(2).cacheKey(), ETImageCache::noAnswerPicture().cacheKey());

    decodes.release();
    for (ETImage *photo : std::as_const(photos))
        QTRY_VERIFY(cache->contains(photo, ETImageCacheThumbnail));
}

// The colour sorter and the look-alike search ask for pictures they go on without: a file
// that does not answer gives them nothing after the patience, is read once and not marked
// broken, and its picture, should it come, is stored and told as a queued one is. The next
// file of its folder is read for them meanwhile, and stored at once for their next request.
void TestImageCache::anAwaitedPictureGoesPastAFileThatDoesNotAnswer()
{
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 300});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    const QString slowFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("share/slow.jpg"),
                                                        PhotoFixture::markedPicture({160, 120}, Qt::red));
    const QString nextFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("share/next.jpg"),
                                                        PhotoFixture::markedPicture({160, 120}, Qt::blue));
    HeldDecodes decodes([&slowFile](const QString &path) { return path == slowFile; });
    ETImage *slow = ETItemRegistry::imageForFile(QFileInfo(slowFile));
    ETImage *next = ETItemRegistry::imageForFile(QFileInfo(nextFile));
    QSignalSpy told(slow, &ETImage::imageDataChanged);
    ETImageCache *cache = ETImageCache::instance();
    const int awaited = ETImageCache::kAwaitedRequest;
    QVERIFY(cache->getImage(slow, ETImageCacheThumbnail, awaited).isNull());
    QVERIFY(cache->doesNotAnswer(slow));
    QVERIFY(cache->getImage(slow, ETImageCacheThumbnail, awaited).isNull());
    QVERIFY(cache->getImage(slow, ETImageCacheMidRes, awaited).isNull());
    QCOMPARE(decodes.reads(QStringLiteral("slow.jpg")), 1);
    const QImage picture = cache->getImage(next, ETImageCacheThumbnail, awaited);
    QCOMPARE(picture.size(), QSize(120, 90));
    QVERIFY(cache->contains(next, ETImageCacheThumbnail));
    QVERIFY(!slow->isMarkedBroken());

    told.clear();
    decodes.release();
    QTRY_VERIFY(cache->contains(slow, ETImageCacheThumbnail));
    QTRY_VERIFY(cache->contains(slow, ETImageCacheMidRes));
    QVERIFY(!told.isEmpty());
    QCOMPARE(decodes.reads(QStringLiteral("slow.jpg")), 2);
}

// A card paints its picture again at every word of it, as the print order's do, in a size
// whose picture is not the one being read: once told that the file does not answer, the card
// is told nothing more, and asks for nothing more, until the file answers.
void TestImageCache::aFileThatDoesNotAnswerCostsNothingWhileItWaits()
{
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 100});
    const QString slowFile = PhotoFixture::writePicture(*m_dir, QStringLiteral("slow.jpg"),
                                                        PhotoFixture::markedPicture({640, 480}, Qt::red));
    HeldDecodes decodes(QStringLiteral("slow.jpg"));
    ETImage *slow = ETItemRegistry::imageForFile(QFileInfo(slowFile));
    ETImageCache *cache = ETImageCache::instance();
    QSignalSpy told(slow, &ETImage::imageDataChanged);
    QObject card;
    const auto paint = [slow] {
        slow->scaledImageEx(QSize(300, 300), Qt::SmoothTransformation, Qt::KeepAspectRatio, 2, 0, nullptr);
    };
    connect(slow, &ETImage::imageDataChanged, &card, paint);
    slow->thumbnail(2);
    QTRY_VERIFY(cache->doesNotAnswer(slow));
    paint();
    // Quiet within a few turns: told at most once of each of the two pictures asked for.
    int turns = 0;
    while (told.wait(300) && ++turns < 5) {
    }
    QVERIFY2(turns < 5, qPrintable(QString::number(told.count())));
    QVERIFY(told.count() <= 2);
    QCOMPARE(imageCacheTestQueuedJobs(), 1);

    decodes.release();
    QTRY_VERIFY(cache->contains(slow, ETImageCacheMidRes));
    QVERIFY(!cache->doesNotAnswer(slow));
}

// A share every read of which takes a while but answers: once one of its files has answered,
// its other pictures are on their way, read one after the other, and none is shown as not
// answering meanwhile.
void TestImageCache::aShareThatAnswersSlowlyIsBeingRead()
{
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 100});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    QList<ETImage *> photos;
    for (int i = 1; i <= 5; ++i) {
        const QString file = PhotoFixture::writePicture(*m_dir, QStringLiteral("share/s%1.jpg").arg(i),
                                                        PhotoFixture::markedPicture({160, 120}, Qt::red));
        photos.append(ETItemRegistry::imageForFile(QFileInfo(file)));
    }
    HeldDecodes decodes([](const QString &path) { return path.contains(QStringLiteral("/share/")); });
    decodes.holdAtMost(std::chrono::milliseconds(600));
    ETImageCache *cache = ETImageCache::instance();
    photos.first()->thumbnail(2);
    QTRY_VERIFY(cache->contains(photos.first(), ETImageCacheThumbnail));

    QStringList notAnswering;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
        for (ETImage *photo : std::as_const(photos)) {
            if (cache->doesNotAnswer(photo) && !notAnswering.contains(photo->fileInfo().fileName()))
                notAnswering.append(photo->fileInfo().fileName());
        }
    });
    watch.start();
    for (ETImage *photo : std::as_const(photos))
        photo->thumbnail(2);
    for (ETImage *photo : std::as_const(photos))
        QTRY_VERIFY_WITH_TIMEOUT(cache->contains(photo, ETImageCacheThumbnail), 10000);
    QVERIFY2(notAnswering.isEmpty(), qPrintable(notAnswering.join(QLatin1Char(' '))));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(decodes.reads(QStringLiteral("s%1.jpg").arg(i)), 1);
}

// A share whose looks' places a file that does not answer takes (the test's file system, as
// the kernel's files stand in to tell: a FUSE share with the limit 4, which takes two readers,
// one kept for the customer's acts): that file is shown as not answering, one of its folder
// whose decode waits for the share as waiting for it, each told so by name, and a copy for the
// customer's act reads a third meanwhile. Once the file answers, every picture comes.
void TestImageCache::aShareWhosePlacesAreTakenIsWaitedFor()
{
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 300});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    QList<ETImage *> photos;
    QStringList files;
    for (const QString &name : {QStringLiteral("h01"), QStringLiteral("h02"), QStringLiteral("h03")}) {
        files.append(PhotoFixture::writePicture(*m_dir, QStringLiteral("share/%1.jpg").arg(name),
                                                PhotoFixture::markedPicture({160, 120}, Qt::red)));
        photos.append(ETItemRegistry::imageForFile(QFileInfo(files.last())));
    }
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &status), 0);
    const ShareKernelFiles kernel(status.st_dev, "fuse.sshfs",
                                  {{QStringLiteral("max_background"), "4\n"}, {QStringLiteral("waiting"), "0\n"}});
    HeldPictureFiles held(m_dir->filePath(QStringLiteral("share")), {QStringLiteral("h01.jpg")});
    ETImageCache *cache = ETImageCache::instance();
    photos.first()->thumbnail(2);
    QTRY_VERIFY(held.isHolding(files.first()));
    photos.at(1)->thumbnail(2);
    QTRY_VERIFY_WITH_TIMEOUT(cache->doesNotAnswer(photos.at(1)), LumoTest::busyMachineWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(cache->doesNotAnswer(photos.first()), LumoTest::busyMachineWaitMs);
    QCOMPARE(held.opens(files.at(1)), 0);
    QCOMPARE(photos.first()->thumbnail(2).cacheKey(), ETImageCache::noAnswerPicture().cacheKey());
    QCOMPARE(photos.at(1)->thumbnail(2).cacheKey(), ETImageCache::shareWaitsPicture().cacheKey());
    QVERIFY(ETImageCache::isStandIn(ETImageCache::shareWaitsPicture()));
    QCOMPARE(ETWindowPictureWait::waitLine({QStringLiteral("h01.jpg"), files.first()}),
             QStringLiteral("Das Bild „h01.jpg“ antwortet nicht."));
    QCOMPARE(ETWindowPictureWait::waitLine({QStringLiteral("h02.jpg"), files.at(1)}),
             QStringLiteral("Das Bild „h02.jpg“ wartet auf die Freigabe „/mnt/teil en“: ein Bild antwortet nicht."));

    QList<ETImageFolderCopy> copies{
        ETImageFolderCopy::ofFile(files.at(2), QStringLiteral("h03.jpg"), m_dir->filePath(QStringLiteral("copies")))};
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("copies")));
    bool cancelled = true;
    bool made = false;
    {
        // A copy that waits for the share after all is let go after a while, and fails below.
        const HeldPictureFiles::Watch watch(held, [] {});
        made = ETImageFolderCopy::makeAll(copies, {}, nullptr, QString(), nullptr, &cancelled);
    }
    QVERIFY(made);
    QVERIFY(!cancelled);
    QCOMPARE(copies.first().outcome(), ETImageFolderCopy::Made);
    QVERIFY(cache->doesNotAnswer(photos.at(1)));

    held.release();
    for (ETImage *photo : std::as_const(photos)) {
        photo->thumbnail(2);
        QTRY_VERIFY_WITH_TIMEOUT(cache->contains(photo, ETImageCacheThumbnail), LumoTest::busyMachineWaitMs);
    }
}

// A share whose looks' place a read another process left waiting there takes (the test's file
// system, as the kernel's files stand in to tell: a FUSE share with the limit 4, which takes
// two readers, one kept for the customer's acts): none of its files is opened, and every
// picture of its folder, its decode waiting at the door or queued behind those, is shown as
// waiting for the share, told so, and stays so while the loader sets its decodes aside, as
// many as may wait. Once that read has gone, every picture comes.
void TestImageCache::picturesBehindAFullShareWaitForIt()
{
    const PhotoFixture::DecodeLimits limits(ETImageDecodeLimits{1, 300});
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    QList<ETImage *> photos;
    QStringList files;
    QList<std::shared_ptr<QSignalSpy>> told;
    for (int i = 1; i <= 12; ++i) {
        files.append(PhotoFixture::writePicture(*m_dir, QStringLiteral("share/h%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                                                PhotoFixture::markedPicture({160, 120}, Qt::red)));
        photos.append(ETItemRegistry::imageForFile(QFileInfo(files.last())));
        told.append(std::make_shared<QSignalSpy>(photos.last(), &ETImage::imageDataChanged));
    }
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &status), 0);
    const ShareKernelFiles kernel(status.st_dev, "fuse.sshfs",
                                  {{QStringLiteral("max_background"), "4\n"}, {QStringLiteral("waiting"), "1\n"}});
    HeldPictureFiles held(m_dir->filePath(QStringLiteral("share")));
    ETImageCache *cache = ETImageCache::instance();
    QStringList shownOtherwise;
    bool waitedForAll = false;
    const auto paint = [&] {
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const bool waits = photos.at(i)->thumbnail(2).cacheKey() == ETImageCache::shareWaitsPicture().cacheKey();
            if (waitedForAll && !waits && !shownOtherwise.contains(files.at(i)))
                shownOtherwise.append(files.at(i));
        }
    };
    QTimer painter;
    painter.setInterval(5);
    connect(&painter, &QTimer::timeout, &painter, paint);
    paint();
    painter.start();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(photos.cbegin(), photos.cend(),
                                         [](ETImage *photo) {
                                             return photo->thumbnail(2).cacheKey()
                                                    == ETImageCache::shareWaitsPicture().cacheKey();
                                         }),
                             LumoTest::busyMachineWaitMs);
    waitedForAll = true;
    // As many decodes wait at the door as may, and one more; the others are held back.
    QTRY_COMPARE_WITH_TIMEOUT(ETImageCacheThread::instance()->decodesWaitingForFiles(), 9, LumoTest::busyMachineWaitMs);
    QCOMPARE(imageCacheTestQueuedJobs(), 3);
    painter.stop();
    paint();
    QVERIFY2(shownOtherwise.isEmpty(), qPrintable(shownOtherwise.join(QLatin1Char(' '))));
    for (qsizetype i = 0; i < photos.size(); ++i) {
        QVERIFY2(!told.at(i)->isEmpty(), qPrintable(files.at(i)));
        QVERIFY(cache->doesNotAnswer(photos.at(i)));
        QCOMPARE(held.opens(files.at(i)), 0);
    }
    QCOMPARE(ETWindowPictureWait::waitLine({QStringLiteral("h12.jpg"), files.last()}),
             QStringLiteral("Das Bild „h12.jpg“ wartet auf die Freigabe „/mnt/teil en“: ein Bild antwortet nicht."));

    held.release();
    QVERIFY(kernel.write(QStringLiteral("waiting"), "0\n"));
    for (ETImage *photo : std::as_const(photos))
        QTRY_VERIFY_WITH_TIMEOUT(cache->contains(photo, ETImageCacheThumbnail), LumoTest::busyMachineWaitMs);
    QVERIFY(!cache->doesNotAnswer(photos.first()));
}

void TestImageCache::desktopThumbnailIsNotTurnedAgain_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("markLeft");
    // The desktop's thumbnail is green and upright, its mark top left; the photo white, its
    // mark top left as stored, top right once turned.
    QTest::newRow("current desktop thumbnail, taken as it is") << true << QColor(Qt::green) << true;
    QTest::newRow("stale desktop thumbnail, decoded and turned") << false << QColor(Qt::white) << false;
}

void TestImageCache::desktopThumbnailIsNotTurnedAgain()
{
    QFETCH(bool, current);
    QFETCH(QColor, colour);
    QFETCH(bool, markLeft);
    // A progressive JPEG, which the codec leaves to the other thumbnail loaders, taken turned.
    const QString file = PhotoFixture::writeBytes(
        *m_dir, QStringLiteral("phone.jpg"),
        PhotoFixture::orientedJpeg(PhotoFixture::markedPicture({400, 300}, Qt::white), 6,
                                   JpegFixture::Encoding::Progressive));
    const QString cached = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/thumbnails/normal/")
                           + ETThumbLoaderIlluminator::cacheFileName(QFileInfo(file));
    const auto removeCached = qScopeGuard([&cached] { QFile::remove(cached); });
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    QImage upright = PhotoFixture::markedPicture({96, 128}, Qt::green);
    const qint64 modified = QFileInfo(file).lastModified().toSecsSinceEpoch();
    upright.setText(QStringLiteral("Thumb::MTime"), QString::number(current ? modified : modified - 60));
    QVERIFY(upright.save(cached, "PNG"));

    ETImage photo{QFileInfo(file)};
    ETImageMetaData metadata;
    const QImage thumbnail = ETImageCache::instance()->getImage(&photo, ETImageCacheThumbnail, 4, &metadata);
    QCOMPARE(thumbnail.size(), QSize(90, 120));
    QCOMPARE(photo.imageSize(), QSize(300, 400));
    QCOMPARE(thumbnail.pixelColor(45, 100), colour);
    const bool darkLeft = qGray(thumbnail.pixel(2, 2)) < 60;
    const bool darkRight = qGray(thumbnail.pixel(thumbnail.width() - 3, 2)) < 60;
    QCOMPARE(darkLeft, markLeft);
    QCOMPARE(darkRight, !markLeft);
    // What came from the desktop says that nothing is left to turn.
    if (current) {
        QVERIFY(metadata.isValid());
        QCOMPARE(metadata.orientation(), 1);
    }
}

LUMO_TEST(TestImageCache)
#include "tst_imagecache.moc"
