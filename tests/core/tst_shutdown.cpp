/*
 * Checks how the program ends: the private run directory and its folder modes, the steps of
 * ETShutdown, and requests to exit from the GUI thread or a worker. The steps tell the quit
 * handlers first, then join the job thread, then remove the run directory, and the tests watch
 * this order through probe objects that note what they see. ETShutdown, ETJobThread and
 * ETRunDirectory are shared by the whole process, so state is reset before and after each test.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etconfiggeneral.h"
#include "core/etjob.h"
#include "core/etjobthread.h"
#include "core/etplatformindependent.h"
#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etjobcopyfile.h"

#include <QSemaphore>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The mode bits of a folder as the system stores them.
int modeOf(const QString &path)
{
    // On failure the result is -1, which no mode can equal, so a missing folder fails the
    // comparison. The mask drops the file type and keeps the permission, set-id and sticky bits:
    // 040700 becomes 0700.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Every lumo-* folder in the temporary folder.
QStringList runDirectories()
{
    // This also sees folders of other processes, so a test that expects an empty list needs a
    // temporary folder no other run is using.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("lumo-*")}, QDir::Dirs | QDir::Hidden);
}

// Notes what it saw when the program told it of the end.
class ProbeQuitHandler : public ETQuitHandler
{
public:
    ProbeQuitHandler(QStringList *log, const QString &name) : m_log(log), m_name(name) {}

    // Records the state instead of checking it, since what it sees is gone by the time runSteps
    // returns to the test.
    void aboutToQuit() override
    {
        m_log->append(m_name);
        jobThreadRunning = ETJobThread::instance()->isRunning();
        runDirectoryThere = QFileInfo(ETRunDirectory::path()).isDir();
        if (late)
            ETShutdown::addQuitHandler(late);
        // A second end from within the first does nothing.
        ETShutdown::runSteps();
    }

    // Registered from within aboutToQuit, to show that a handler added while the steps are running
    // still gets its turn.
    ETQuitHandler *late = nullptr;
    bool jobThreadRunning = false;
    bool runDirectoryThere = false;

private:
    // Shared by the probes of one test and owned by that test, so the names in it give the order
    // across handlers.
    QStringList *m_log;
    QString m_name;
};

// Keeps the job thread busy until its gate opens (or, should nothing open it, for a while,
// so that a fault ends the test instead of hanging it).
class BlockingJob : public ETJob
{
public:
    // The semaphore belongs to the test and must outlive the job.
    explicit BlockingJob(QSemaphore *started) : m_started(started) {}

    // Starts with no permits, so run() waits until somebody releases one.
    QSemaphore gate;

    bool run() override
    {
        // Tells the test that the job thread is now inside this job, so anything added later has
        // to queue behind it.
        m_started->release();
        gate.tryAcquire(1, 10000);
        return true;
    }

private:
    QSemaphore *m_started;
};

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void foldersAreOwnerOnly_data();
    void foldersAreOwnerOnly();
    void badSubFolderNamesRefused_data();
    void badSubFolderNamesRefused();
    void removalIsFinal();
    void stepsRunOnceInOrder();
    void queuedCopyCannotRecreateRunDirectory();
    void exitWithoutHandlerEndsProcess();
    void exitWithHandlerLeavesItToHandler();
    void exitFromWorkerThreadReachesGuiThread();

private:
    // The umask belongs to the whole process, so init() keeps the previous one here for cleanup()
    // to put back. With 022 a folder made with the default mode 0777 ends up as 0755, which the
    // 0700 checks would catch.
    mode_t m_umask = 0;
};

void TestShutdown::init()
{
    // Qt Test calls init() before every data row too, so each row starts with a fresh run
    // directory.
    ETShutdown::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    // The usual umask: folders made with the default mode would be readable by everyone.
    m_umask = ::umask(022);
}

void TestShutdown::cleanup()
{
    ::umask(m_umask);
    // cleanup() also runs after a failed check, so a test that stops halfway does not pass its
    // handlers or exit hooks on to the next.
    ETShutdown::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestShutdown::foldersAreOwnerOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("throughSettings");
    QTest::newRow("pool folder") << "image" << false;
    // Parents made along the way are the case to watch: a and a/b need the owner-only mode just as
    // much as c.
    QTest::newRow("nested folders") << "a/b/c" << false;
    QTest::newRow("image folder of the settings") << "image" << true;
}

void TestShutdown::foldersAreOwnerOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, throughSettings);
    const QString folder = throughSettings ? ETConfigGeneral::tempDirectory(name) : ETRunDirectory::subDirectory(name);
    QVERIFY(QFileInfo(folder).isDir());
    const QString runDirectory = ETRunDirectory::path();
    QCOMPARE(modeOf(runDirectory), 0700);
    QString level = runDirectory;
    // Walks down from the run directory one part at a time, for "a/b/c" through a, a/b and a/b/c,
    // and ends with the full path. The comparison after the loop then proves that the folder
    // returned lies exactly there, through the settings as well.
    for (const QString &part : name.split(QLatin1Char('/'))) {
        level += QLatin1Char('/') + part;
        QCOMPARE(modeOf(level), 0700);
    }
    QCOMPARE(level, folder);
}

void TestShutdown::badSubFolderNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("parent") << "..";
    // Starts out harmlessly but climbs: image, back to the run directory, up to the temporary
    // folder, then escape. That is the path the test looks for afterwards.
    QTest::newRow("parent inside") << "image/../../escape";
    QTest::newRow("only slashes") << "//";
}

void TestShutdown::badSubFolderNamesRefused()
{
    QFETCH(QString, name);
    // Must come before the call that warns. Qt Test also fails the test if the announced message
    // never arrives, so the warning itself is checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not a sub-folder of the run directory")));
    QVERIFY(ETRunDirectory::subDirectory(name).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/escape")));
}

void TestShutdown::removalIsFinal()
{
    const QString image = ETRunDirectory::subDirectory(QStringLiteral("image"));
    QVERIFY(!image.isEmpty());
    ETRunDirectory::remove();
    QVERIFY(!QFileInfo::exists(QFileInfo(image).absolutePath()));

    const QRegularExpression refused(QStringLiteral("^The run directory was removed at shut-down"));
    // One expected warning for each of the three calls below; ignoreMessage covers a single
    // message at a time.
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(ETRunDirectory::path().isEmpty());
    QVERIFY(ETRunDirectory::subDirectory(QStringLiteral("image")).isEmpty());
    QVERIFY(ETConfigGeneral::imageTempDirectory().isEmpty());
    QCOMPARE(runDirectories(), QStringList());

    // Only tests start again.
    ETRunDirectory::resetForTests();
    // After the reset, path() creates a directory again, which it refused to do above.
    QVERIFY(QFileInfo(ETRunDirectory::path()).isDir());
}

void TestShutdown::stepsRunOnceInOrder()
{
    QStringList log;
    // ETShutdown gets plain pointers to these local objects, so they must live until the steps
    // have run.
    ProbeQuitHandler first(&log, QStringLiteral("first"));
    ProbeQuitHandler second(&log, QStringLiteral("second"));
    ProbeQuitHandler late(&log, QStringLiteral("late"));
    first.late = &late;
    ETShutdown::addQuitHandler(&first);
    ETShutdown::addQuitHandler(&second);
    ETJobThread *jobThread = ETJobThread::instance();
    // Stored now, because path() is empty once the directory has been removed.
    const QString runDirectory = ETRunDirectory::path();

    ETShutdown::runSteps();
    // Each probe calls runSteps() again from within, so three entries also show that the inner
    // calls told nobody twice. The late handler comes after those already registered.
    QCOMPARE(log, QStringList({"first", "second", "late"}));
    // The handlers come first, while everything still stands.
    QVERIFY(first.jobThreadRunning && late.jobThreadRunning);
    QVERIFY(first.runDirectoryThere && late.runDirectoryThere);
    QVERIFY(jobThread->isFinished());
    QVERIFY(!QFileInfo::exists(runDirectory));

    ETShutdown::runSteps();
    QCOMPARE(log.size(), 3);
}

// A picture copy still queued at the end must not bring the run directory back: the job
// thread is joined before the directory goes, and the queued copy never runs.
void TestShutdown::queuedCopyCannotRecreateRunDirectory()
{
    QTemporaryDir pictures;
    const QString original = pictures.filePath(QStringLiteral("holiday.png"));
    // A real picture file, so that the copy would have something to copy if it did run.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(original));
    ETImage image{QFileInfo(original)};
    const QString runDirectory = ETRunDirectory::path();

    QSemaphore started;
    auto *blocker = new BlockingJob(&started);
    ETJobThread::instance()->addJob(blocker);
    // Waits until the blocker is really running; otherwise the copy might not be stuck behind it.
    started.acquire();
    // The release must happen in the very thread that destroys the copy. A queued call would be
    // discarded together with its receiver, and the blocker would sit out its ten seconds.
    auto *copy = new ETJobCopyFile(image.imageData(), ETImageDiskHandlingPool::instance(), &image);
    // The blocker ends once the queued copy is dropped.
    connect(copy, &QObject::destroyed, copy, [blocker] { blocker->gate.release(); }, Qt::DirectConnection);
    ETJobThread::instance()->addJob(copy);

    // Dropping the queued copy opens the gate, the blocker returns, the thread can be joined, and
    // only then does the directory go.
    ETShutdown::runSteps();
    QVERIFY(ETJobThread::instance()->isFinished());
    QVERIFY(!QFileInfo::exists(runDirectory));
    QCOMPARE(runDirectories(), QStringList());
    // Delivers anything a copy might have posted to this thread; the image must still point to the
    // original afterwards.
    QCoreApplication::processEvents();
    QCOMPARE(image.fileInfo().absoluteFilePath(), original);
}

void TestShutdown::exitWithoutHandlerEndsProcess()
{
    QStringList log;
    ProbeQuitHandler handler(&log, QStringLiteral("handler"));
    ETShutdown::addQuitHandler(&handler);
    const QString runDirectory = ETRunDirectory::path();
    QList<int> codes;
    bool stepsRanBefore = false;
    // Stands in for ending the process, which would take the test with it. The order has to be
    // judged inside the callback, since afterwards it could not be told whether the steps ran
    // before or after it.
    ETShutdown::setProcessExitForTests([&](int code) {
        codes.append(code);
        stepsRanBefore = log.size() == 1 && !QFileInfo::exists(runDirectory);
    });

    ETShutdown::requestExit(3);
    QCOMPARE(codes, QList<int>{3});
    QVERIFY(stepsRanBefore);
    QVERIFY(ETShutdown::exitRequested());
    QCOMPARE(ETShutdown::exitCode(), 3);

    // Only the first request counts.
    ETShutdown::requestExit(4);
    // The second request neither ends the process again nor overwrites the code 3.
    QCOMPARE(codes, QList<int>{3});
    QCOMPARE(ETShutdown::exitCode(), 3);
}

void TestShutdown::exitWithHandlerLeavesItToHandler()
{
    QStringList log;
    ProbeQuitHandler handler(&log, QStringLiteral("handler"));
    ETShutdown::addQuitHandler(&handler);
    QList<int> handled;
    QList<int> ended;
    ETShutdown::setExitHandler([&handled](int code) { handled.append(code); });
    ETShutdown::setProcessExitForTests([&ended](int code) { ended.append(code); });
    // The exit code is 0 before any request as well, so only exitRequested() tells "not asked"
    // from "asked to end with 0".
    QVERIFY(!ETShutdown::exitRequested());
    QCOMPARE(ETShutdown::exitCode(), 0);

    ETShutdown::requestExit(1);
    QCOMPARE(handled, QList<int>{1});
    // With an exit handler set, requestExit() calls it and stops there: no process end, no quit
    // handlers, and the run directory still stands. Running the steps is then up to that handler.
    QCOMPARE(ended, QList<int>());
    QCOMPARE(log, QStringList());
    QVERIFY(QFileInfo(ETRunDirectory::path()).isDir());
}

void TestShutdown::exitFromWorkerThreadReachesGuiThread()
{
    QList<QThread *> handledOn;
    ETShutdown::setExitHandler([&handledOn](int) { handledOn.append(QThread::currentThread()); });
    std::unique_ptr<QThread> worker(QThread::create([] { ETShutdown::requestExit(1); }));
    worker->start();
    // Blocks the GUI thread until the worker is done, so requestExit() must not wait for the GUI
    // thread, or both would hang. It also ensures the QThread has finished before it is deleted.
    QVERIFY(worker->wait());
    QVERIFY(ETShutdown::exitRequested());
    // The request is already on record, but the handler is reached through the event loop, which
    // this macro keeps running until the call arrives. A direct call would have noted the worker
    // thread instead.
    QTRY_COMPARE(handledOn.size(), 1);
    QCOMPARE(handledOn.first(), QCoreApplication::instance()->thread());
}

LUMO_TEST(TestShutdown)
#include "tst_shutdown.moc"
