#include "lumotest.h"
#include "photofixture.h"

#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "items/isworker.h"
#include "items/isworkerclient.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>

#include <memory>
#include <set>

namespace {

// The view side of the worker: records what the worker hands over. A gate, when closed,
// holds the worker at the start of a run until the test opens it.
class ISWorkerTestClient : public ISWorkerClient
{
public:
    QMutex *sorterMutex() override { return &mutex; }
    void setInteractive(bool interactive) override { interactions.append(interactive); }
    QList<QPointer<ETImage>> sortPictures() const override
    {
        if (gated)
            gate.acquire();
        return pictures;
    }
    void setPositions(const ISArray<ISFeature> &features) override
    {
        if (holdFirstPublication && published == 0) {
            arrived.release();
            held.acquire();
        }
        cells.clear();
        for (quint32 i = 0; i < features.count(); ++i)
            cells.emplace_back(features[i].gridX, features[i].gridY);
        ++published;
    }

    // Everything below is guarded by the mutex.
    QMutex mutex;
    QList<QPointer<ETImage>> pictures;
    QList<bool> interactions;
    std::vector<std::pair<int, int>> cells;
    int published = 0;
    bool gated = false;
    mutable QSemaphore gate;
    // Holds the worker inside its first hand-over, after the first pass, until released.
    bool holdFirstPublication = false;
    QSemaphore arrived;
    QSemaphore held;
};

// The worker's signals counted on the test's thread, queued as the view receives them.
class ISWorkerTestSignals : public QObject
{
public:
    explicit ISWorkerTestSignals(ISWorker *worker)
    {
        connect(worker, &ISWorker::sortStarted, this, [this] { ++started; }, Qt::QueuedConnection);
        connect(worker, &ISWorker::newSort, this, [this] { ++proceeded; }, Qt::QueuedConnection);
        connect(worker, &ISWorker::sortAborted, this, [this] { ++aborted; }, Qt::QueuedConnection);
        connect(worker, &ISWorker::sortPaused, this, [this] { ++paused; }, Qt::QueuedConnection);
        connect(worker, &ISWorker::sortCompleted, this, [this] { ++completed; }, Qt::QueuedConnection);
    }
    // Delivers what is still queued.
    void flush() { QCoreApplication::sendPostedEvents(this); }

    int started = 0;
    int proceeded = 0;
    int aborted = 0;
    int paused = 0;
    int completed = 0;
};

bool isWorkerTestInjective(const std::vector<std::pair<int, int>> &cells)
{
    return std::set<std::pair<int, int>>(cells.begin(), cells.end()).size() == cells.size();
}

} // namespace

// The colour sorter's thread: runs, pauses, aborts and its end.
class TestISWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runPlacesEveryPictureOnItsOwnCell();
    void unreadablePictureSortsAsBlack();
    void pauseAndResume();
    void silentPauseWaitsUntilPausedAndAbortEndsIt();
    void restartWhileRunningRunsAgain();
    void destructionWhileRunning();
    void destructionWhilePaused();
    void destructionRightAfterStart();
    void stoppedWorkerStartsNoMore();

private:
    // Pictures in colour families, each family a few shades of one colour.
    void addPictures(int count);

    std::unique_ptr<QTemporaryDir> m_dir;
    ISWorkerTestClient m_client;
};

void TestISWorker::init()
{
    PhotoFixture::restart();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QMutexLocker lock(&m_client.mutex);
    m_client.pictures.clear();
    m_client.interactions.clear();
    m_client.cells.clear();
    m_client.published = 0;
    m_client.gated = false;
    m_client.holdFirstPublication = false;
}

void TestISWorker::cleanup()
{
    PhotoFixture::restart();
}

void TestISWorker::addPictures(int count)
{
    const QColor families[3] = {QColor(220, 40, 30), QColor(30, 180, 60), QColor(40, 60, 210)};
    QMutexLocker lock(&m_client.mutex);
    for (int i = 0; i < count; ++i) {
        const QColor base = families[i % 3];
        const int shade = (i / 3) % 5 * 6;
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(QColor(qMin(255, base.red() + shade), qMin(255, base.green() + shade), base.blue()));
        const QString path = PhotoFixture::writePicture(*m_dir, QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')),
                                                        picture);
        QVERIFY(!path.isEmpty());
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(path));
        // As the sorter's window does before it sorts: the thumbnails are in the cache.
        QVERIFY(!photo->thumbnail(4).isNull());
        m_client.pictures.append(photo);
    }
}

void TestISWorker::runPlacesEveryPictureOnItsOwnCell()
{
    addPictures(30);
    ISWorker worker;
    worker.setSorter(&m_client);
    worker.setIterationLimit(100);
    ISWorkerTestSignals signals_(&worker);
    worker.startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.completed, 1, 30000);
    worker.waitUntilIdle();
    signals_.flush();
    QVERIFY(worker.isWaiting());
    QVERIFY(!worker.isPaused());
    QCOMPARE(signals_.started, 1);
    QVERIFY(signals_.proceeded >= 2);

    QMutexLocker lock(&m_client.mutex);
    QCOMPARE(m_client.interactions, QList<bool>({false, true}));
    QCOMPARE(int(m_client.cells.size()), 30);
    QVERIFY(isWorkerTestInjective(m_client.cells));
    // One newSort per published arrangement: after every pass and once at the end.
    QCOMPARE(m_client.published, signals_.proceeded);
    // Shades of one colour have close signatures; other families are far.
    const ISFeature red0 = worker.feature(0), red1 = worker.feature(3), green = worker.feature(1);
    double near = 0, far = 0;
    for (int d = 0; d < 16; ++d) {
        near += (red0.values[d] - red1.values[d]) * (red0.values[d] - red1.values[d]);
        far += (red0.values[d] - green.values[d]) * (red0.values[d] - green.values[d]);
    }
    QVERIFY(near * 25 < far);
}

void TestISWorker::unreadablePictureSortsAsBlack()
{
    addPictures(5);
    const QString broken = PhotoFixture::writeBytes(*m_dir, QStringLiteral("broken.jpg"), QByteArray(300, 'x'));
    {
        QMutexLocker lock(&m_client.mutex);
        m_client.pictures.insert(2, ETItemRegistry::imageForFile(QFileInfo(broken)));
    }
    ISWorker worker;
    worker.setSorter(&m_client);
    worker.setIterationLimit(100);
    ISWorkerTestSignals signals_(&worker);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("broken\\.jpg cannot be read")));
    worker.startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.completed, 1, 30000);
    worker.waitUntilIdle();
    const ISFeature black = worker.feature(2);
    for (double value : black.values)
        QCOMPARE(value, 0.0);
    QVERIFY(worker.feature(1).values[2] > 0);
    {
        QMutexLocker lock(&m_client.mutex);
        QCOMPARE(int(m_client.cells.size()), 6);
        QVERIFY(isWorkerTestInjective(m_client.cells));
    }

    // Logged once: the next run says nothing about it again.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("broken\\.jpg cannot be read")));
    worker.startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.completed, 2, 30000);
    worker.waitUntilIdle();
    QCOMPARE(worker.feature(2).values[2], 0.0);
}

void TestISWorker::pauseAndResume()
{
    addPictures(12);
    ISWorker worker;
    worker.setSorter(&m_client);
    worker.setIterationLimit(100);
    ISWorkerTestSignals signals_(&worker);
    // Asked before the start: the run pauses at its first picture.
    worker.requestPause(false, false);
    worker.startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.paused, 1, 30000);
    // Asleep before the signal left.
    QVERIFY(worker.isPaused());
    QCOMPARE(signals_.completed, 0);
    {
        QMutexLocker lock(&m_client.mutex);
        QCOMPARE(m_client.interactions, QList<bool>({false}));
    }

    worker.startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.completed, 1, 30000);
    worker.waitUntilIdle();
    signals_.flush();
    QCOMPARE(signals_.paused, 1);
    // Once for the run, once for the resumption.
    QCOMPARE(signals_.started, 2);
    QVERIFY(!worker.isPaused());
    QMutexLocker lock(&m_client.mutex);
    QVERIFY(isWorkerTestInjective(m_client.cells));
    QCOMPARE(int(m_client.cells.size()), 12);
}

void TestISWorker::silentPauseWaitsUntilPausedAndAbortEndsIt()
{
    addPictures(12);
    {
        QMutexLocker lock(&m_client.mutex);
        m_client.gated = true;
    }
    ISWorker worker;
    worker.setSorter(&m_client);
    worker.setIterationLimit(100);
    ISWorkerTestSignals signals_(&worker);
    worker.startSorting();
    // The worker is held at the start of its run: the pause is surely asked for mid-run.
    worker.requestPause(true, true);
    m_client.gate.release();
    worker.waitUntilIdle();
    QVERIFY(worker.isPaused());

    // An abort reaches the paused run: it ends, hands over what it has and says so.
    worker.requestAbort(false, false);
    QTRY_COMPARE_WITH_TIMEOUT(signals_.aborted, 1, 30000);
    worker.waitUntilIdle();
    signals_.flush();
    QVERIFY(!worker.isPaused());
    QCOMPARE(signals_.paused, 0);
    QCOMPARE(signals_.completed, 0);
    QCOMPARE(signals_.proceeded, 1);
    QMutexLocker lock(&m_client.mutex);
    QCOMPARE(m_client.interactions, QList<bool>({false, true}));
    QCOMPARE(m_client.published, 1);
}

void TestISWorker::restartWhileRunningRunsAgain()
{
    addPictures(9);
    {
        QMutexLocker lock(&m_client.mutex);
        m_client.gated = true;
    }
    ISWorker worker;
    worker.setSorter(&m_client);
    worker.setIterationLimit(100);
    ISWorkerTestSignals signals_(&worker);
    worker.startSorting();
    worker.startSorting();
    m_client.gate.release(2);
    QTRY_COMPARE_WITH_TIMEOUT(signals_.completed, 2, 30000);
    worker.waitUntilIdle();
    QMutexLocker lock(&m_client.mutex);
    QCOMPARE(m_client.interactions, QList<bool>({false, true, false, true}));
}

void TestISWorker::destructionWhileRunning()
{
    addPictures(300);
    {
        QMutexLocker lock(&m_client.mutex);
        m_client.holdFirstPublication = true;
    }
    auto worker = std::make_unique<ISWorker>();
    worker->setSorter(&m_client);
    // Only a pass without any move would end the training early: the run is long.
    worker->setConvergenceDivisor(1e9);
    ISWorkerTestSignals signals_(worker.get());
    worker->startSorting();
    // The worker is in its first hand-over, after the first pass of training.
    QVERIFY(m_client.arrived.tryAcquire(1, 60000));
    m_client.held.release();
    worker.reset();
    signals_.flush();
    QCOMPARE(signals_.completed, 0);
    QCOMPARE(signals_.aborted, 0);
    QMutexLocker lock(&m_client.mutex);
    QCOMPARE(m_client.interactions, QList<bool>({false, true}));
    QVERIFY(m_client.published >= 2);
}

void TestISWorker::destructionWhilePaused()
{
    addPictures(20);
    auto worker = std::make_unique<ISWorker>();
    worker->setSorter(&m_client);
    ISWorkerTestSignals signals_(worker.get());
    worker->requestPause(false, false);
    worker->startSorting();
    QTRY_COMPARE_WITH_TIMEOUT(signals_.paused, 1, 30000);
    worker.reset();
    QMutexLocker lock(&m_client.mutex);
    QCOMPARE(m_client.interactions, QList<bool>({false, true}));
}

void TestISWorker::destructionRightAfterStart()
{
    addPictures(20);
    for (int i = 0; i < 5; ++i) {
        ISWorker worker;
        worker.setSorter(&m_client);
        worker.startSorting();
    }
}

void TestISWorker::stoppedWorkerStartsNoMore()
{
    addPictures(3);
    ISWorker worker;
    worker.startSorting();
    QVERIFY(!worker.isRunning());
    worker.setSorter(&m_client);
    worker.stop();
    worker.startSorting();
    QVERIFY(!worker.isRunning());
    QMutexLocker lock(&m_client.mutex);
    QVERIFY(m_client.interactions.isEmpty());
}

LUMO_TEST(TestISWorker)
#include "tst_isworker.moc"
