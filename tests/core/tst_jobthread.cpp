#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etjob.h"
#include "core/etjobthread.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etjobcopyfile.h"

#include <QSemaphore>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <string_view>

namespace {

// What the jobs did, in the order they did it, from whichever thread.
class Journal
{
public:
    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

// Notes its run and its deletion; one that reads a customer's file also hands a note back.
class RecordingJob : public ETJob
{
public:
    RecordingJob(Journal &journal, const QString &name, bool customersFile = false)
        : m_journal(journal), m_name(name), m_customersFile(customersFile)
    {
    }
    ~RecordingJob() override
    {
        m_journal.add(QStringLiteral("delete ") + m_name);
        if (deleted)
            deleted->release();
    }

    bool run() override
    {
        m_journal.add(QStringLiteral("run ") + m_name);
        if (QSemaphore *running = started.exchange(nullptr))
            running->release();
        // Bounded, so that a thread that waits for the job after all ends the test instead of
        // hanging it.
        if (gate)
            gate->tryAcquire(1, 30000);
        if (m_customersFile)
            callOnProgramThread([&journal = m_journal, name = m_name] {
                journal.add(QStringLiteral("handed back ") + name);
            });
        return true;
    }
    bool readsCustomersFile() const override { return m_customersFile; }

    // Taken by the job thread once, so the test may hand over a semaphore of its own stack.
    std::atomic<QSemaphore *> started = nullptr;
    QSemaphore *gate = nullptr;
    QSemaphore *deleted = nullptr;

private:
    Journal &m_journal;
    QString m_name;
    const bool m_customersFile;
};

// Queues a job that keeps the job thread busy until the gate opens; returns once it runs.
void occupyJobThread(Journal &journal, const QString &name, QSemaphore &gate)
{
    QSemaphore started;
    auto *job = new RecordingJob(journal, name);
    job->started = &started;
    job->gate = &gate;
    ETJobThread::instance()->addJob(job);
    started.acquire();
}

} // namespace

class TestJobThread : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void runsInQueueOrder();
    void jobAddedDuringBatchRunsNext();
    void shutDownDropsQueuedJobs();
    void shutDownWhileBusyNeitherHangsNorLoses();
    void jobInACustomersFileIsLeftBehindAtTheEnd();
    void backgroundCopySwitchesToPool();
    void copyOfPictureAlreadyInPool();
    void failedCopyKeepsOriginal();
    void pictureDeletedBeforeCopyFinished();

private:
    QString writePicture(const QString &name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJobThread::cleanup()
{
    ETJobThread::resetForTests();
    m_dir.reset();
}

QString TestJobThread::writePicture(const QString &name)
{
    if (!m_dir)
        m_dir = std::make_unique<QTemporaryDir>();
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = m_dir->path() + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

void TestJobThread::runsInQueueOrder()
{
    Journal journal;
    ETJobThread *thread = ETJobThread::instance();
    QVERIFY(thread->isRunning());
    QCOMPARE(thread->parent(), QCoreApplication::instance());
    // The job that reads a customer's file, on a thread of its own, keeps its turn.
    for (const char *name : {"a", "b", "c"})
        thread->addJob(new RecordingJob(journal, QLatin1String(name), name == std::string_view("b")));
    QTRY_VERIFY(journal.events().contains(QStringLiteral("handed back b")));
    QStringList events = journal.events();
    events.removeOne(QStringLiteral("handed back b"));
    QCOMPARE(events, QStringList({"run a", "delete a", "run b", "delete b", "run c", "delete c"}));
}

void TestJobThread::jobAddedDuringBatchRunsNext()
{
    Journal journal;
    QSemaphore gate;
    occupyJobThread(journal, QStringLiteral("first"), gate);
    // Adding does not wait for the running job.
    ETJobThread::instance()->addJob(new RecordingJob(journal, QStringLiteral("second")));
    QCOMPARE(journal.events(), QStringList({"run first"}));
    gate.release();
    QTRY_COMPARE(journal.events(), QStringList({"run first", "delete first", "run second", "delete second"}));
}

void TestJobThread::shutDownDropsQueuedJobs()
{
    Journal journal;
    QSemaphore gate, dropped;
    occupyJobThread(journal, QStringLiteral("running"), gate);
    for (const char *name : {"x", "y"}) {
        auto *queued = new RecordingJob(journal, QLatin1String(name));
        queued->deleted = &dropped;
        ETJobThread::instance()->addJob(queued);
    }
    // The running job may end only once the queued ones were dropped.
    std::unique_ptr<QThread> releaser(QThread::create([&] {
        dropped.acquire(2);
        gate.release();
    }));
    releaser->start();
    ETJobThread::resetForTests();
    QVERIFY(releaser->wait());
    QCOMPARE(journal.events(), QStringList({"run running", "delete x", "delete y", "delete running"}));

    // A fresh job thread serves again.
    ETJobThread::instance()->addJob(new RecordingJob(journal, QStringLiteral("later")));
    QTRY_VERIFY(journal.events().contains(QStringLiteral("delete later")));
}

void TestJobThread::shutDownWhileBusyNeitherHangsNorLoses()
{
    constexpr int kJobs = 300;
    Journal journal;
    QSemaphore gate, firstStarted, firstGate;
    occupyJobThread(journal, QStringLiteral("before"), gate);
    for (int i = 0; i < kJobs; ++i) {
        auto *job = new RecordingJob(journal, QString::number(i));
        if (i == 0) {
            job->started = &firstStarted;
            job->gate = &firstGate;
        }
        ETJobThread::instance()->addJob(job);
    }
    gate.release();
    // The batch of all 300 jobs is running now; it is let go while the shut-down begins.
    firstStarted.acquire();
    std::unique_ptr<QThread> releaser(QThread::create([&] { firstGate.release(); }));
    releaser->start();
    ETJobThread::resetForTests();
    QVERIFY(releaser->wait());

    // Every job was deleted exactly once. Those that ran are the first ones, in order, each
    // deleted before the next started; the rest were dropped without running (their deletion
    // on the shutting-down thread may interleave with the last running job).
    const QStringList events = journal.events();
    QStringList ran;
    QHash<QString, qsizetype> deletedAt;
    for (qsizetype at = 0; at < events.size(); ++at) {
        const QString name = events.at(at).section(QLatin1Char(' '), 1);
        if (events.at(at).startsWith(QLatin1String("run "))) {
            ran.append(name);
            continue;
        }
        QVERIFY2(!deletedAt.contains(name), qPrintable(events.at(at)));
        deletedAt.insert(name, at);
    }
    QCOMPARE(deletedAt.size(), kJobs + 1);
    ran.removeFirst();
    for (int i = 0; i < ran.size(); ++i) {
        QCOMPARE(ran.at(i), QString::number(i));
        const qsizetype runAt = events.indexOf(QStringLiteral("run %1").arg(i));
        QVERIFY(deletedAt.value(ran.at(i)) > runAt);
        if (i + 1 < ran.size())
            QVERIFY(events.indexOf(QStringLiteral("run %1").arg(i + 1)) > deletedAt.value(ran.at(i)));
    }
}

// A job that reads a customer's file may be held there for good by a share that does not
// answer: the end does not wait for it, while the jobs behind it are dropped as ever. Once its
// file answers, it ends on its own thread and hands nothing back to a job thread that has gone.
void TestJobThread::jobInACustomersFileIsLeftBehindAtTheEnd()
{
    Journal journal;
    QSemaphore started, gate;
    auto *reading = new RecordingJob(journal, QStringLiteral("reading"), true);
    reading->started = &started;
    reading->gate = &gate;
    ETJobThread::instance()->addJob(reading);
    ETJobThread::instance()->addJob(new RecordingJob(journal, QStringLiteral("queued")));
    started.acquire();

    ETJobThread::resetForTests();
    QCOMPARE(journal.events(), QStringList({"run reading", "delete queued"}));
    QVERIFY(!ETJobThread::waitForJobsLeftBehind(std::chrono::milliseconds(0)));

    gate.release();
    QVERIFY(ETJobThread::waitForJobsLeftBehind(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    QCOMPARE(journal.events(), QStringList({"run reading", "delete queued", "delete reading"}));
}

void TestJobThread::backgroundCopySwitchesToPool()
{
    const QString original = writePicture(QStringLiteral("Photo.PNG"));
    ETImage image{QFileInfo(original)};
    const QString pool = image.imageData()->poolFileName();
    QVERIFY(pool.endsWith(ETImageDiskHandlingPool::instance()->idName(image.id()) + QStringLiteral(".png")));
    QVERIFY(image.copyToPool(true));
    QVERIFY(image.isCopied());
    QTRY_COMPARE(image.fileInfo().absoluteFilePath(), pool);
    QVERIFY(image.imageData()->isInPool());
    QFile a(original), b(pool);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void TestJobThread::copyOfPictureAlreadyInPool()
{
    ETImage image{QFileInfo(writePicture(QStringLiteral("p.png")))};
    QVERIFY(image.copyToPool(false));
    QVERIFY(image.imageData()->isInPool());
    const QDateTime before = image.fileInfo().lastModified();
    ETJobCopyFile job(image.imageData(), ETImageDiskHandlingPool::instance(), &image);
    QCOMPARE(job.source(), job.target());
    QSignalSpy spy(&job, &ETJob::msg);
    QVERIFY(job.run());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), QVariantList({true, 0, QStringLiteral("File Copy ok")}));
    QCOMPARE(QFileInfo(image.imageData()->poolFileName()).lastModified(), before);
}

void TestJobThread::failedCopyKeepsOriginal()
{
    const QString original = writePicture(QStringLiteral("gone.png"));
    ETImage image{QFileInfo(original)};
    QVERIFY(QFile::remove(original));
    QVERIFY(!image.copyToPool(false));
    QVERIFY(!image.isCopied());

    ETJobCopyFile job(image.imageData(), ETImageDiskHandlingPool::instance(), &image);
    QSignalSpy spy(&job, &ETJob::msg);
    QVERIFY(!job.run());
    QCOMPARE(spy.at(0), QVariantList({false, 0, QStringLiteral("File Copy false")}));
    QCoreApplication::processEvents();
    QCOMPARE(image.fileInfo().absoluteFilePath(), original);
}

void TestJobThread::pictureDeletedBeforeCopyFinished()
{
    Journal journal;
    QSemaphore gate;
    occupyJobThread(journal, QStringLiteral("blocker"), gate);

    auto *image = new ETImage(QFileInfo(writePicture(QStringLiteral("short-lived.png"))));
    const QString pool = image->imageData()->poolFileName();
    QVERIFY(image->copyToPool(true));
    ETJobThread::instance()->addJob(new RecordingJob(journal, QStringLiteral("after")));
    delete image;
    gate.release();
    // The copy ran on the job thread; its hand-back finds no picture and does nothing.
    QTRY_VERIFY(journal.events().contains(QStringLiteral("delete after")));
    QCoreApplication::processEvents();
    QVERIFY(QFileInfo::exists(pool));
}

LUMO_TEST(TestJobThread)
#include "tst_jobthread.moc"
