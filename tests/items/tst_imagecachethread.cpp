#include "helddecodes.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofixture.h"

#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagemetadata.h"
#include "items/etitemregistry.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

#include <condition_variable>
#include <mutex>

namespace {

// A loader that reads nothing: it notes which photo it was asked for and answers with a
// small picture of that photo's colour. Tests may hold the reads of a file until they let it
// go: the read waits meanwhile, as for a share that does not answer, or computes.
class FakeCacheLoader
{
public:
    enum Hold { Waits, Computes };

    ~FakeCacheLoader() { release(); }

    ETImageCacheThread::Reader reader()
    {
        return [this](const ETImageCacheThreadJob &job, ETImageMetaData *) {
            const QString name = QFileInfo(job.path).baseName();
            {
                QMutexLocker lock(&m_mutex);
                m_read.append(name + QLatin1Char('/') + QString::number(job.sizeClass) + QLatin1Char('/')
                              + QString::number(job.effects));
            }
            if (name == m_held) {
                entered.release();
                if (m_hold == Waits) {
                    std::unique_lock lock(m_releaseMutex);
                    m_releasing.wait(lock, [this] { return m_released.load(); });
                } else {
                    quint64 spin = 0;
                    while (!m_released.load())
                        ++spin;
                }
            }
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::red);
            return picture;
        };
    }

    // Holds the reads of the file of that base name; set before the thread starts.
    void hold(const QString &name, Hold how)
    {
        m_held = name;
        m_hold = how;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_releaseMutex);
            m_released = true;
        }
        m_releasing.notify_all();
    }

    QStringList read() const
    {
        QMutexLocker lock(&m_mutex);
        return m_read;
    }
    // How often the file of that base name was read.
    qsizetype reads(const QString &name) const
    {
        const QStringList all = read();
        return std::count_if(all.cbegin(), all.cend(),
                             [&name](const QString &entry) { return entry.startsWith(name + QLatin1Char('/')); });
    }

    QSemaphore entered;

private:
    mutable QMutex m_mutex;
    QStringList m_read;
    QString m_held;
    Hold m_hold = Waits;
    std::mutex m_releaseMutex;
    std::condition_variable m_releasing;
    std::atomic_bool m_released{false};
};

// One lane and a patience no fake read reaches: the jobs are read one after the other.
const ETImageDecodeLimits kOneAfterTheOther{1, 3600000};

QString cacheThreadTestJobName(const ETImageCacheThreadJob &job)
{
    return QFileInfo(job.path).baseName() + QLatin1Char('/') + QString::number(job.sizeClass) + QLatin1Char('/')
           + QString::number(job.effects);
}

QStringList cacheThreadTestQueue(const ETImageCacheThread &thread, int priority)
{
    QStringList names;
    for (const ETImageCacheThreadJob &job : thread.queuedJobs(priority))
        names.append(cacheThreadTestJobName(job));
    return names;
}

} // namespace

class TestImageCacheThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void highestPriorityFirst();
    void laterRequestsFirstEachInItsOrder();
    void aJobIsQueuedOnce_data();
    void aJobIsQueuedOnce();
    void removingJobs();
    void takingJobsTellsTheirPriorities();
    void loadNowTakesTheQueuedJob();
    void jobOfADeletedPhotoIsDropped();
    void theEndDoesNotWaitForADecode();
    void aDecodeThatTakesLongMovesAside_data();
    void aDecodeThatTakesLongMovesAside();
    void aFileWhoseReadsComeIsBeingRead();
    void noDecodeJoinsPastTheMemoryCeiling();
    void pictureArrivesThroughTheSignal();
    void midResolutionOfJpegAndPng();
    void shutDownStepsStopTheThread();

private:
    ETImage *photo(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<std::shared_ptr<ETImage>> m_photos;
};

void TestImageCacheThread::init()
{
    m_photos.clear();
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageCacheThread::cleanup()
{
    // A decode left behind reads no test's loader once the test has gone.
    QTRY_COMPARE(ETImageCacheThread::decodersAlive(), 0);
}

void TestImageCacheThread::cleanupTestCase()
{
    m_photos.clear();
    PhotoFixture::restart();
}

// A photo of a file that need not exist: the fake loader reads nothing.
ETImage *TestImageCacheThread::photo(const QString &name)
{
    m_photos.append(std::make_shared<ETImage>(QFileInfo(m_dir->filePath(name + QStringLiteral(".png")))));
    return m_photos.last().get();
}

// Jobs asked for together (no turn of the event loop between them) go in their order.
void TestImageCacheThread::highestPriorityFirst()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader(), kOneAfterTheOther);
    const auto thumbnail = ETImageCacheThumbnail;
    thread.addJob(photo(QStringLiteral("a")), thumbnail, 1, 0);
    thread.addJob(photo(QStringLiteral("b")), thumbnail, 1, 0);
    thread.addJob(photo(QStringLiteral("c")), thumbnail, 3, 0);
    thread.addJob(photo(QStringLiteral("d")), ETImageCacheMidRes, 2, 0);
    thread.addJob(photo(QStringLiteral("e")), thumbnail, 4, 0);
    thread.addJob(photo(QStringLiteral("f")), thumbnail, 3, 0);
    // Out of range: the nearer end.
    thread.addJob(photo(QStringLiteral("g")), thumbnail, 9, 0);
    thread.addJob(photo(QStringLiteral("h")), thumbnail, 0, 0);
    thread.start();
    QTRY_COMPARE(loader.read().size(), 8);
    QCOMPARE(loader.read(), QStringList({"e/1/0", "g/1/0", "c/1/0", "f/1/0", "d/2/0", "a/1/0", "b/1/0", "h/1/0"}));
}

// A list asks for the thumbnails it shows at each paint, top first: what it shows now comes
// before what it showed before, and its top before its end. A picture that takes long
// never holds up those shown above it.
void TestImageCacheThread::laterRequestsFirstEachInItsOrder()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader(), kOneAfterTheOther);
    const auto thumbnail = ETImageCacheThumbnail;
    ETImage *a = photo(QStringLiteral("a"));
    for (ETImage *shown : {a, photo(QStringLiteral("b")), photo(QStringLiteral("c"))})
        thread.addJob(shown, thumbnail, 2, 0);
    QCoreApplication::processEvents();
    for (ETImage *shown : {photo(QStringLiteral("d")), photo(QStringLiteral("e"))})
        thread.addJob(shown, thumbnail, 2, 0);
    QCoreApplication::processEvents();
    // Shown again: it waits no more behind those asked for since.
    thread.addJob(a, thumbnail, 2, 0);
    thread.start();
    QTRY_COMPARE(loader.read().size(), 5);
    QCOMPARE(loader.read(), QStringList({"a/1/0", "d/1/0", "e/1/0", "b/1/0", "c/1/0"}));
}

void TestImageCacheThread::aJobIsQueuedOnce_data()
{
    // Each step queues photo a (or b) for a class with a priority and effects.
    QTest::addColumn<QList<QList<int>>>("steps"); // photo (0 a, 1 b), class, priority, effects
    QTest::addColumn<QList<QStringList>>("queues"); // priorities 1 to 4
    QTest::newRow("asked higher moves up")
        << QList<QList<int>>{{0, 1, 1, 0}, {0, 1, 3, 0}} << QList<QStringList>{{}, {}, {"a/1/0"}, {}};
    QTest::newRow("asked lower changes nothing")
        << QList<QList<int>>{{0, 1, 1, 0}, {0, 1, 3, 0}, {0, 1, 2, 0}} << QList<QStringList>{{}, {}, {"a/1/0"}, {}};
    QTest::newRow("asked again becomes newest")
        << QList<QList<int>>{{0, 1, 2, 0}, {1, 1, 2, 0}, {0, 1, 2, 0}}
        << QList<QStringList>{{}, {"b/1/0", "a/1/0"}, {}, {}};
    QTest::newRow("effects make another job")
        << QList<QList<int>>{{0, 1, 1, 0}, {0, 1, 1, 1}} << QList<QStringList>{{"a/1/0", "a/1/1"}, {}, {}, {}};
    QTest::newRow("another class is another job")
        << QList<QList<int>>{{0, 1, 1, 0}, {0, 2, 1, 0}, {0, 4, 4, 0}}
        << QList<QStringList>{{"a/1/0", "a/2/0"}, {}, {}, {"a/4/0"}};
}

void TestImageCacheThread::aJobIsQueuedOnce()
{
    QFETCH(QList<QList<int>>, steps);
    QFETCH(QList<QStringList>, queues);
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader());
    ETImage *photos[] = {photo(QStringLiteral("a")), photo(QStringLiteral("b"))};
    for (const QList<int> &step : steps)
        thread.addJob(photos[step.at(0)], ETImageCacheSizeDescription(step.at(1)), step.at(2), step.at(3));
    for (int priority = 1; priority <= 4; ++priority)
        QCOMPARE(cacheThreadTestQueue(thread, priority), queues.at(priority - 1));
}

void TestImageCacheThread::removingJobs()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader());
    ETImage *a = photo(QStringLiteral("a"));
    ETImage *b = photo(QStringLiteral("b"));
    thread.addJob(a, ETImageCacheThumbnail, 1, 0);
    thread.addJob(a, ETImageCacheThumbnail, 1, 1);
    thread.addJob(a, ETImageCacheFullRes, 2, 0);
    thread.addJob(b, ETImageCacheFullRes, 3, 0);
    thread.removeJob(a, ETImageCacheThumbnail, 1);
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList({"a/1/0"}));
    thread.removeJobsOfClass(ETImageCacheFullRes);
    QCOMPARE(cacheThreadTestQueue(thread, 2), QStringList());
    QCOMPARE(cacheThreadTestQueue(thread, 3), QStringList());
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList({"a/1/0"}));
    // Removed jobs are forgotten: asked again, they are queued again.
    thread.addJob(a, ETImageCacheThumbnail, 1, 1);
    thread.addJob(b, ETImageCacheFullRes, 2, 0);
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList({"a/1/0", "a/1/1"}));
    QCOMPARE(cacheThreadTestQueue(thread, 2), QStringList({"b/4/0"}));
    // Nothing queued for a null photo.
    thread.addJob(nullptr, ETImageCacheThumbnail, 4, 0);
    QCOMPARE(cacheThreadTestQueue(thread, 4), QStringList());

    // The program's thread, through the free function the full-screen preview calls.
    ETImageCacheThread *program = ETImageCacheThread::instance();
    program->removeJobsOfClass(ETImageCacheFullRes);
    cancelQueuedImageJobs(ETImageCacheFullRes);
    for (int priority = 1; priority <= 4; ++priority) {
        const QList<ETImageCacheThreadJob> jobs = program->queuedJobs(priority);
        QVERIFY(std::none_of(jobs.cbegin(), jobs.cend(),
                             [](const ETImageCacheThreadJob &job) { return job.sizeClass == ETImageCacheFullRes; }));
    }
}

void TestImageCacheThread::takingJobsTellsTheirPriorities()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader());
    ETImage *a = photo(QStringLiteral("a"));
    ETImage *b = photo(QStringLiteral("b"));
    ETImage *c = photo(QStringLiteral("c"));
    ETImage *d = photo(QStringLiteral("d"));
    thread.addJob(a, ETImageCacheThumbnail, 2, 0);
    thread.addJob(b, ETImageCacheThumbnail, 3, 0);
    thread.addJob(a, ETImageCacheMidRes, 2, 0);
    thread.addJob(c, ETImageCacheThumbnail, 2, 1);
    thread.addJob(d, ETImageCacheThumbnail, 1, 0);
    // Only the jobs of the class and effects asked for; a photo without one is left out.
    const QHash<ETImage *, int> taken = thread.takeJobs({a, b, c, nullptr}, ETImageCacheThumbnail, 0);
    QCOMPARE(taken, (QHash<ETImage *, int>{{a, 2}, {b, 3}}));
    QCOMPARE(cacheThreadTestQueue(thread, 2), QStringList({"a/2/0", "c/1/1"}));
    QCOMPARE(cacheThreadTestQueue(thread, 3), QStringList());
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList({"d/1/0"}));
    // Taken jobs are forgotten: asked again, they are queued again.
    thread.addJob(b, ETImageCacheThumbnail, 1, 0);
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList({"d/1/0", "b/1/0"}));
    QVERIFY(thread.takeJobs({}, ETImageCacheThumbnail, 0).isEmpty());
}

void TestImageCacheThread::loadNowTakesTheQueuedJob()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader());
    ETImage *a = photo(QStringLiteral("a"));
    thread.addJob(a, ETImageCacheMidRes, 2, 0);
    thread.addJob(a, ETImageCacheMidRes, 2, 1);
    ETImageMetaData metadata;
    const QImage picture = thread.loadNow(a, ETImageCacheMidRes, &metadata);
    QCOMPARE(picture.size(), QSize(4, 4));
    QCOMPARE(loader.read(), QStringList({"a/2/0"}));
    QCOMPARE(cacheThreadTestQueue(thread, 2), QStringList({"a/2/1"}));
}

void TestImageCacheThread::jobOfADeletedPhotoIsDropped()
{
    FakeCacheLoader loader;
    ETImageCacheThread thread(loader.reader());
    QList<QPointer<ETImage>> delivered;
    // Delivered on this thread, as to the cache.
    connect(&thread, &ETImageCacheThread::imageLoaded, this,
            [&delivered](const QPointer<ETImage> &photo) { delivered.append(photo); });
    auto *gone = new ETImage(QFileInfo(m_dir->filePath(QStringLiteral("gone.jpg"))));
    thread.addJob(gone, ETImageCacheThumbnail, 2, 0);
    ETImage *kept = photo(QStringLiteral("kept"));
    thread.addJob(kept, ETImageCacheThumbnail, 1, 0);
    delete gone;
    // Photos made after it are queued, whatever address they get.
    QList<ETImage *> later;
    for (int i = 0; i < 4; ++i) {
        later.append(photo(QStringLiteral("later%1").arg(i)));
        thread.addJob(later.last(), ETImageCacheThumbnail, 2, 0);
    }
    QCOMPARE(cacheThreadTestQueue(thread, 2).size(), 5);
    for (ETImage *photo : later)
        thread.removeJob(photo, ETImageCacheThumbnail, 0);
    QTest::ignoreMessage(QtWarningMsg, "ETImageCacheThread::doJob etImage war NULL");
    thread.start();
    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first().data(), kept);
    QCOMPARE(loader.read(), QStringList({"kept/1/0"}));
}

// A decode that waits for a share that does not answer keeps neither the thread's end nor
// the program's: it is left behind, and what it reads at last is dropped.
void TestImageCacheThread::theEndDoesNotWaitForADecode()
{
    const LumoTest::DebugLinesOn debugLines;
    FakeCacheLoader loader;
    loader.hold(QStringLiteral("a"), FakeCacheLoader::Waits);
    ETImageCacheThread thread(loader.reader(), kOneAfterTheOther);
    QList<QPointer<ETImage>> delivered;
    connect(&thread, &ETImageCacheThread::imageLoaded, this,
            [&delivered](const QPointer<ETImage> &photo) { delivered.append(photo); });
    for (const char *name : {"a", "b", "c"})
        thread.addJob(photo(QLatin1String(name)), ETImageCacheThumbnail, 1, 0);
    thread.start();
    loader.entered.acquire();
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    thread.shutDown();
    QVERIFY(thread.isFinished());
    QCOMPARE(ETImageCacheThread::decodersAlive(), 1);
    // Nothing is queued any more, and a second stop is harmless.
    QCOMPARE(cacheThreadTestQueue(thread, 1), QStringList());
    thread.addJob(photo(QStringLiteral("late")), ETImageCacheThumbnail, 4, 0);
    QCOMPARE(cacheThreadTestQueue(thread, 4), QStringList());
    thread.shutDown();
    // The share answers at last: the picture is read, and goes nowhere.
    loader.release();
    QTRY_COMPARE(ETImageCacheThread::decodersAlive(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(loader.read(), QStringList({"a/1/0"}));
    QVERIFY(delivered.isEmpty());
    // The synchronous path still works in the calling thread.
    QCOMPARE(thread.loadNow(photo(QStringLiteral("sync")), ETImageCacheThumbnail, nullptr).size(), QSize(4, 4));
}

void TestImageCacheThread::aDecodeThatTakesLongMovesAside_data()
{
    QTest::addColumn<bool>("waits");
    QTest::newRow("waits for its file") << true;
    QTest::newRow("computes") << false;
}

// One lane: a picture that takes long moves aside and the next ones come, those of its folder
// too, whether it waits for its file (a share that does not answer) or computes (a hostile
// file). Its file is read once however often it is asked for meanwhile; one that waits is
// told not to answer, one that computes is not.
void TestImageCacheThread::aDecodeThatTakesLongMovesAside()
{
    QFETCH(bool, waits);
    FakeCacheLoader loader;
    loader.hold(QStringLiteral("slow"), waits ? FakeCacheLoader::Waits : FakeCacheLoader::Computes);
    ETImageCacheThread thread(loader.reader(), ETImageDecodeLimits{1, 1});
    QStringList arrived;
    QStringList unanswered;
    connect(&thread, &ETImageCacheThread::noAnswer, this,
            [&unanswered](const QPointer<ETImage> &photo, ETImageCacheSizeDescription sizeClass) {
                unanswered.append(QFileInfo(photo->pictureFile()).baseName() + QLatin1Char('/')
                                  + QString::number(sizeClass));
            });
    connect(&thread, &ETImageCacheThread::imageLoaded, this,
            [&arrived](const QPointer<ETImage> &photo, const QImage &, ETImageCacheSizeDescription sizeClass) {
                arrived.append(QFileInfo(photo->pictureFile()).baseName() + QLatin1Char('/')
                               + QString::number(sizeClass));
            });
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("share")));
    ETImage *slow = photo(QStringLiteral("share/slow"));
    thread.addJob(slow, ETImageCacheThumbnail, 2, 0);
    thread.start();
    loader.entered.acquire();
    QTRY_COMPARE(thread.decodesAside(), 1);
    if (waits)
        QTRY_COMPARE(thread.decodesWaitingForFiles(), 1);
    // The list is painted again: the slow picture, one of its folder and one of another.
    ETImage *sameFolder = photo(QStringLiteral("share/same"));
    ETImage *otherFolder = photo(QStringLiteral("other"));
    for (ETImage *shown : {slow, sameFolder, otherFolder})
        thread.addJob(shown, ETImageCacheThumbnail, 2, 0);
    thread.addJob(slow, ETImageCacheMidRes, 2, 0);
    QTRY_VERIFY(arrived.contains(QStringLiteral("other/1")));
    QTRY_VERIFY(arrived.contains(QStringLiteral("same/1")));
    QCOMPARE(loader.read().filter(QStringLiteral("slow/")), QStringList({"slow/1/0"}));
    QCOMPARE(thread.doesNotAnswer(slow->pictureFile()), waits);
    QVERIFY(!thread.doesNotAnswer(m_dir->filePath(QStringLiteral("share/same.png"))));
    // The thumbnail, and the mid-resolution picture waiting for the same file. (A read that
    // waits for a lock longer than the patience is taken for one that waits for its file as
    // well: the others are not looked at here.)
    if (waits)
        QTRY_VERIFY(unanswered.contains(QStringLiteral("slow/1")) && unanswered.contains(QStringLiteral("slow/2")));
    else
        QVERIFY(unanswered.filter(QStringLiteral("slow/")).isEmpty());

    loader.release();
    QTRY_COMPARE(arrived.size(), 4);
    QTRY_COMPARE(thread.decodesUnderWay(), 0);
    QCOMPARE(loader.reads(QStringLiteral("slow")), 2);
    QCOMPARE(loader.reads(QStringLiteral("same")), 1);
    QVERIFY(arrived.contains(QStringLiteral("slow/1")) && arrived.contains(QStringLiteral("slow/2")));
}

// The program's memory is past the ceiling: a decode that takes long is joined by none, so
// that parallel decodes cannot add up what one of them may cost.
void TestImageCacheThread::noDecodeJoinsPastTheMemoryCeiling()
{
    FakeCacheLoader loader;
    loader.hold(QStringLiteral("big"), FakeCacheLoader::Computes);
    ETImageCacheThread thread(loader.reader(), ETImageDecodeLimits{3, 1, 8, 1});
    thread.addJob(photo(QStringLiteral("big")), ETImageCacheThumbnail, 2, 0);
    thread.addJob(photo(QStringLiteral("next")), ETImageCacheThumbnail, 2, 0);
    thread.start();
    loader.entered.acquire();
    QTRY_COMPARE(thread.decodesAside(), 1);
    QCOMPARE(thread.decodesUnderWay(), 1);
    QCOMPARE(loader.read(), QStringList({"big/1/0"}));
    loader.release();
    QTRY_COMPARE(loader.read(), QStringList({"big/1/0", "next/1/0"}));
}

void TestImageCacheThread::pictureArrivesThroughTheSignal()
{
    m_photos.append(std::make_shared<ETImage>(QFileInfo(m_dir->filePath(QStringLiteral("turned.jpg")))));
    ETImage *a = m_photos.last().get();
    QVERIFY(PhotoFixture::writeBytes(*m_dir, QStringLiteral("turned.jpg"),
                                     PhotoFixture::cameraJpeg(PhotoFixture::markedPicture({40, 30}, Qt::yellow), 6))
                .size());
    ETImageCacheThread thread;
    QVariantList arrived;
    connect(&thread, &ETImageCacheThread::imageLoaded, this,
            [&arrived](const QPointer<ETImage> &photo, const QImage &picture, ETImageCacheSizeDescription sizeClass,
                       ETImageFXs effects) {
                arrived = {QVariant::fromValue(photo.data()), picture, int(sizeClass), effects};
            });
    thread.addJob(a, ETImageCacheFullRes, 1, 1);
    thread.start();
    QTRY_VERIFY(!arrived.isEmpty());
    QCOMPARE(arrived.at(0).value<ETImage *>(), a);
    const QImage picture = arrived.at(1).value<QImage>();
    // Turned upright and grey.
    QCOMPARE(picture.size(), QSize(30, 40));
    const QRgb pixel = picture.pixel(15, 30);
    QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
    QCOMPARE(arrived.at(2).toInt(), int(ETImageCacheFullRes));
    QCOMPARE(arrived.at(3).toInt(), 1);
}

void TestImageCacheThread::midResolutionOfJpegAndPng()
{
    const QImage picture = PhotoFixture::markedPicture({1200, 900}, Qt::blue);
    for (const QString &name : {QStringLiteral("mid.jpg"), QStringLiteral("mid.png")}) {
        const QString file = PhotoFixture::writePicture(*m_dir, name, picture);
        ETImage photo{QFileInfo(file)};
        const ETImageCacheThreadJob job(&photo, ETImageCacheMidRes, 0);
        ETImageMetaData metadata;
        QCOMPARE(ETImageCacheThread::decode(job, &metadata).size(), QSize(500, 375));
        // The loader reports the size it decoded: both are reduced as they are read.
        QCOMPARE(metadata.size(), QSize(500, 375));
    }
}

// The program ends while its loader thread is busy with a folder and one of its decodes waits
// for a share that does not answer: the shut-down steps stop the thread without waiting for
// the decode, and what it reads at last reaches no cache.
void TestImageCacheThread::shutDownStepsStopTheThread()
{
    const LumoTest::DebugLinesOn debugLines;
    HeldDecodes decodes([](const QString &path) { return path.endsWith(QLatin1String("share.png")); });
    ETImageCacheThread *thread = ETImageCacheThread::instance();
    QVERIFY(thread->isRunning());
    QCOMPARE(thread->priority(), QThread::LowPriority);
    QVERIFY(!PhotoFixture::writePicture(*m_dir, QStringLiteral("share.png"),
                                        PhotoFixture::markedPicture({80, 60}, Qt::cyan))
                 .isEmpty());
    ETImage *share = ETItemRegistry::imageForFile(QFileInfo(m_dir->filePath(QStringLiteral("share.png"))));
    share->thumbnail(2);
    decodes.waitUntilHeld();
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        QVERIFY(!PhotoFixture::writePicture(*m_dir, name, PhotoFixture::markedPicture({800, 600}, Qt::red)).isEmpty());
        thread->addJob(ETItemRegistry::imageForFile(QFileInfo(m_dir->filePath(name))), ETImageCacheFullRes, 1, 0);
    }
    const QString runDirectory = ETRunDirectory::path();
    QTest::ignoreMessage(QtDebugMsg, "#### ETThread::cancel() ####");
    ETShutdown::runSteps();
    QVERIFY(thread->isFinished());
    QCOMPARE(ETImageCacheThread::instance(), thread);
    QVERIFY(!QFileInfo::exists(runDirectory));
    QVERIFY(ETImageCacheThread::decodersAlive() >= 1);
    decodes.release();
    QTRY_COMPARE(ETImageCacheThread::decodersAlive(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!ETImageCache::instance()->contains(share, ETImageCacheThumbnail));
    ETShutdown::resetForTests();
}

// A share whose reads come, however slowly: a picture none of whose reads came within the
// patience is told not to answer, and is on its way again, not "not answering", once they
// come; once they stop coming for long, it does not answer again.
void TestImageCacheThread::aFileWhoseReadsComeIsBeingRead()
{
    struct Share
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool letGo = false;
    };
    const auto share = std::make_shared<Share>();
    // Goes last: a failing check lets the read end.
    const auto letGo = qScopeGuard([share] {
        {
            const std::lock_guard lock(share->mutex);
            share->letGo = true;
        }
        share->changed.notify_all();
    });
    const auto reader = [share](const ETImageCacheThreadJob &job, ETImageMetaData *) {
        std::unique_lock lock(share->mutex);
        share->changed.wait_for(lock, std::chrono::milliseconds(400));
        QFile in(job.path);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return QImage();
        for (int piece = 0; piece < 8; ++piece) {
            in.read(4096);
            share->changed.wait_for(lock, std::chrono::milliseconds(100));
        }
        share->changed.wait(lock, [&share] { return share->letGo; });
        return PhotoFixture::markedPicture(QSize(4, 4), Qt::red);
    };
    ETImageCacheThread thread(reader, ETImageDecodeLimits{1, 100});
    ETImage *slow = photo(QStringLiteral("slow"));
    QVERIFY(LumoTest::writeFile(slow->pictureFile(), QByteArray(8 * 4096, 'x')));
    QSignalSpy arrived(&thread, &ETImageCacheThread::imageLoaded);
    thread.addJob(slow, ETImageCacheThumbnail, 2, 0);
    thread.start();
    QTRY_VERIFY(thread.doesNotAnswer(slow->pictureFile()));
    QTRY_VERIFY(!thread.doesNotAnswer(slow->pictureFile()));
    QTRY_VERIFY(thread.doesNotAnswer(slow->pictureFile()));
    QVERIFY(arrived.isEmpty());

    {
        const std::lock_guard lock(share->mutex);
        share->letGo = true;
    }
    share->changed.notify_all();
    QTRY_COMPARE(arrived.count(), 1);
    QVERIFY(!thread.doesNotAnswer(slow->pictureFile()));
}

LUMO_TEST(TestImageCacheThread)
#include "tst_imagecachethread.moc"
