/*
 * Runs the CD burner classes against a scripted drive backend, with waits on a fake clock, so that
 * no recorder hardware and no real waiting is needed. A test describes its drives in the backend,
 * constructs a burner or helper on top, runs a job, and compares the return value, the error
 * number, the signals and the files left on disk. The drive entry has to be in place before the
 * recorder object is constructed. Backend, burner registry, wait clock and file dialog hook are
 * global to the process, so they are put back around every test.
 */
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "fakerecorder.h"
#include "filetreeutil.h"
#include "isoimagereader.h"

#include "core/etrundirectory.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnercopydirectoryonly.h"
#include "transfer/etcdburnerrecdev.h"
#include "transfer/etcdburnerrecdevisoonly.h"
#include "transfer/etcdburnerthread.h"
#include "transfer/etcdburnhelper.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

namespace {

// Stands in for a burn screen: the slots the burn helper connects, recorded with the thread
// they ran in.
class CdBurnReceiver : public QObject
{
    Q_OBJECT

public:
    // Begin and end events in order of arrival, with the bare action number. Tests compare the
    // whole list, so a missing, extra or swapped signal shows up.
    QStringList events;
    // Kept apart from events, so that the expected event lists do not depend on how often a burner
    // reports progress.
    QList<int> progressValues;
    // Goes from true to false and never back: one slot call in a foreign thread is enough to fail
    // the check at the end.
    bool allInOwnThread = true;

public slots:
    void setProgress(int value)
    {
        note();
        progressValues << value;
    }
    void beginAction(uint action)
    {
        note();
        events << QStringLiteral("begin %1").arg(action);
    }
    void endAction(uint action)
    {
        note();
        events << QStringLiteral("end %1").arg(action);
    }
    void beginBurn()
    {
        note();
        events << QStringLiteral("beginBurn");
    }
    void endBurn()
    {
        note();
        events << QStringLiteral("endBurn");
    }

private:
    // Every slot calls this first. thread() is the thread the receiver belongs to; a direct
    // connection from the burn thread would run the slot in the emitting thread, and the two would
    // differ.
    void note()
    {
        if (QThread::currentThread() != thread())
            allInOwnThread = false;
    }
};

// A burner with fixed names for the registry tests.
class NamedCdBurner : public ETCDBurnerRecDevIsoOnly
{
public:
    NamedCdBurner(const QString &internal, const QString &external) : m_internal(internal), m_external(external) {}
    QString internalName() const override { return m_internal; }
    QString externalName() const override { return m_external; }

private:
    QString m_internal;
    QString m_external;
};

// A clock that only the burners' sleeps move, a millisecond late each like a real one.
struct CdBurnerFakeClock
{
    // Milliseconds since the start of the test. It moves only when a burner sleeps.
    qint64 now = 0;
    // Each requested sleep in milliseconds, without the extra millisecond that is added to now.
    QList<int> sleeps;
    void install()
    {
        // Both functions capture this, so the clock object must stay at its address until
        // cleanup() takes them out again.
        ETCDBurner::setWaitClockForTests([this] { return now; },
                                         [this](int ms) {
                                             sleeps << ms;
                                             // The late millisecond pushes a wait clearly past its
                                             // deadline instead of landing on it: 24 sleeps of
                                             // 5000 ms give 120024, not 120000.
                                             now += ms + 1;
                                         });
    }
};

// Files may not grow beyond the limit while it lives: a stand-in for a full disk.
class CdFileSizeLimit
{
public:
    // The limit applies to the whole process, not to one file or directory, so any other file
    // written meanwhile is limited too. Keep the object in a block that holds little more than the
    // job under test.
    explicit CdFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, the
        // write fails with an error the code under test can handle. This must happen before the
        // limit is lowered.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary
        // process could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CdFileSizeLimit()
    {
        // Reverse order of the constructor: the limit is lifted while the signal is still ignored,
        // so there is no moment with a low limit and the default handler.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Tests check this first, because without a working limit the job would succeed and the
    // failure would point at the burner.
    bool isActive() const { return m_active; }

private:
    struct rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the test
// of the same name. The object lives through all of them, so its members carry over unless init()
// resets them.
class TestCDBurner : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for data driven
    // tests around every row.
    void init();
    void cleanup();

    void emptyRegistry();
    void registryIsFilledOnFirstUse();
    void internalNameWinsOverExternalName();
    void speedList_data();
    void speedList();
    void waitReadyProbesEveryFiveSeconds();
    void waitForDiscCountsProgress();

    void recorderConstruction_data();
    void recorderConstruction();
    void recorderSpeeds();
    void recorderBurn_data();
    void recorderBurn();

    void imageIsCopiedOutInChunks_data();
    void imageIsCopiedOutInChunks();
    void imageSkipsDotEntriesAndCleansUpAfterFailure();
    void realImageOfTheContentFolder();
    void imageNeverInsideItsFolder();
    void imageOnAFullDiskLeavesNothing();
    void imageOnAFullDiskIsNamed_data();
    void imageOnAFullDiskIsNamed();

    void folderCopy_data();
    void folderCopy();
    void folderCopyReplacesOnlyItsOwnFolders();
    void folderCopyOnAFullDiskFails();

    void helperRunsJobsInTheBurnThread();
    void helperBurnWaitsForTheDriveEvenAfterFailure();
    void helperWithoutThreadOrBurner();
    void helperImageFileName();

private:
    // Scripted drives and their logs, new for each test. The global backend instance is a bare
    // pointer to it, so it has to be taken out before this is destroyed.
    std::unique_ptr<FakeRecorder::Backend> m_backend;
    // Shared by all tests and rows of the run and not emptied in between. That is why the tests
    // use different folder and image names, and why a test that needs an untouched folder makes
    // its own QTemporaryDir.
    QTemporaryDir m_dir;
    CdBurnerFakeClock m_clock;
};

void TestCDBurner::init()
{
    // Unhooks whatever is set before m_backend is replaced, so that the global pointer never
    // refers to a destroyed backend.
    ETRecorderBackend::setInstanceForTests(nullptr);
    m_backend = std::make_unique<FakeRecorder::Backend>();
    ETRecorderBackend::setInstanceForTests(m_backend.get());
    // With false the registry stays empty and no drives are scanned; with true it is filled at the
    // first query. Most tests want it empty, so that burner(0) can only be a burner they made
    // themselves.
    ETCDBurner::resetRegistryForTests(false);
    // Assigning resets time and sleeps but keeps the address that install() captures.
    m_clock = CdBurnerFakeClock();
    m_clock.install();
}

// Runs after a failed test as well, where a QVERIFY has returned early from the function. Resets
// of global state therefore belong here and not at the end of a test.
void TestCDBurner::cleanup()
{
    // The burners that tests register are locals of the test function, so the registry must not
    // carry them into the next test.
    ETCDBurner::resetRegistryForTests(false);
    ETCDBurner::setWaitClockForTests({}, {});
    ETRecorderBackend::setInstanceForTests(nullptr);
    ETRequesterController::setFileDialogHookForTests({});
    m_backend.reset();
}

void TestCDBurner::emptyRegistry()
{
    // The caller owns the returned list, hence the unique_ptr here and in the other tests.
    std::unique_ptr<QStringList> names(ETCDBurner::externalNames());
    QVERIFY(names->isEmpty());
    QCOMPARE(ETCDBurner::burner(0), nullptr);
    // Even the image burner, which needs no drive, is unknown until the registry is filled.
    QCOMPARE(ETCDBurner::burnerByName(QStringLiteral("RecDevIsoOnly")), nullptr);
    QCOMPARE(ETCDBurner::burnerListText(), QString());
    // The queries above must not have triggered a scan on their own.
    QCOMPARE(m_backend->scans, 0);
}

void TestCDBurner::registryIsFilledOnFirstUse()
{
    m_backend->drives[QStringLiteral("/dev/sr0")] = FakeRecorder::DriveSetup();
    FakeRecorder::DriveSetup readOnly;
    // A drive that opens but cannot write is scanned along with the other one and must not appear
    // in the list.
    readOnly.info.canWrite = false;
    m_backend->drives[QStringLiteral("/dev/sr1")] = readOnly;
    ETCDBurner::resetRegistryForTests(true);
    // Asking for a refill is not yet a scan; the scan waits for the first query.
    QCOMPARE(m_backend->scans, 0);

    std::unique_ptr<QStringList> names(ETCDBurner::externalNames());
    QCOMPARE(m_backend->scans, 1);
    // The image burner comes after the drives: index 0 is the drive, index 1 the image burner, and
    // index 2 is past the end and gives null.
    QCOMPARE(*names, QStringList({QStringLiteral("LUMO Writer 52x (1.0)"), QStringLiteral("ISO-Datei erzeugen")}));
    QCOMPARE(ETCDBurner::burner(0)->internalName(), QStringLiteral("/dev/sr0"));
    QCOMPARE(ETCDBurner::burner(1), ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QCOMPARE(ETCDBurner::burner(2), nullptr);
    QCOMPARE(ETCDBurner::burnerByName(QStringLiteral("RecDevIsoOnly")), ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    // The folder copy exists only for developers and is never offered.
    ETCDBurnerCopyDirectoryOnly copy;
    QCOMPARE(ETCDBurner::burnerByName(copy.internalName()), nullptr);
    std::unique_ptr<QStringList> again(ETCDBurner::externalNames());
    // The second query is answered from the filled registry, without another scan.
    QCOMPARE(m_backend->scans, 1);
}

void TestCDBurner::internalNameWinsOverExternalName()
{
    NamedCdBurner first(QStringLiteral("a"), QStringLiteral("shared"));
    NamedCdBurner second(QStringLiteral("shared"), QStringLiteral("b"));
    ETCDBurner::registerBurner(&first);
    ETCDBurner::registerBurner(&second);
    // "shared" is the external name of the first burner and the internal name of the second.
    // Registration order would favour the first, so getting the second shows that internal names
    // are searched before external ones.
    QCOMPARE(ETCDBurner::burnerByName(QStringLiteral("shared")), &second);
    QCOMPARE(ETCDBurner::burnerByName(QStringLiteral("b")), &second);
    // Names are compared with case: "A" does not find the burner named "a".
    QCOMPARE(ETCDBurner::burnerByName(QStringLiteral("A")), nullptr);
    std::unique_ptr<QStringList> names(ETCDBurner::externalNames());
    QCOMPARE(*names, QStringList({QStringLiteral("shared"), QStringLiteral("b")}));
}

// The expected lists hold 1, 2 and then the multiples of 4 up to the maximum. A maximum that is
// not one of these steps is added at the end, so 3 gives 1, 2, 3 and 6 gives 1, 2, 4, 6. Zero or
// less gives an empty list.
void TestCDBurner::speedList_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("0") << 0 << QList<int>();
    QTest::newRow("negative") << -3 << QList<int>();
    QTest::newRow("1") << 1 << QList<int>{1};
    QTest::newRow("2") << 2 << QList<int>{1, 2};
    QTest::newRow("3") << 3 << QList<int>{1, 2, 3};
    QTest::newRow("4") << 4 << QList<int>{1, 2, 4};
    QTest::newRow("6") << 6 << QList<int>{1, 2, 4, 6};
    QTest::newRow("48") << 48 << QList<int>{1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48};
}

void TestCDBurner::speedList()
{
    QFETCH(int, maximum);
    QFETCH(QList<int>, expected);
    QCOMPARE(ETCDBurner::speedListFor(maximum), expected);
}

void TestCDBurner::waitReadyProbesEveryFiveSeconds()
{
    FakeRecorder::DriveSetup busy;
    // Far more busy answers than the wait can ask for, so the drive never becomes ready in time.
    busy.busyProbes = 1000;
    m_backend->drives[QStringLiteral("/dev/sr0")] = busy;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    QVERIFY(!recorder.waitReady(120));
    // The drive is asked before each sleep and once more at the end. After 23 sleeps the clock
    // stands at 115023 ms, below the 120 s allowed; after the 24th it is at 120024, so there are
    // 24 sleeps and 25 probes.
    QCOMPARE(m_clock.sleeps, QList<int>(24, 5000));
    QCOMPARE(m_backend->logs[QStringLiteral("/dev/sr0")].readyProbes, 25);

    FakeRecorder::DriveSetup soon;
    soon.busyProbes = 2;
    m_backend->drives[QStringLiteral("/dev/sr1")] = soon;
    ETCDBurnerRecDev other(QStringLiteral("/dev/sr1"));
    // Only the list is cleared; the clock stays at 120024 ms. The second wait has to measure from
    // its own start, or it would be over at once.
    m_clock.sleeps.clear();
    QVERIFY(other.waitReady(120));
    // Two busy answers cost one sleep each, and the third probe finds the drive ready.
    QCOMPARE(m_clock.sleeps.size(), 2);
}

void TestCDBurner::waitForDiscCountsProgress()
{
    FakeRecorder::DriveSetup empty;
    empty.discStates = {ETRecorderDiscState::NoDisc};
    m_backend->drives[QStringLiteral("/dev/sr0")] = empty;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    QSignalSpy progress(&recorder, &ETCDBurner::progress);
    // The wait mode is static, shared by all burners and not tied to this recorder. It is 0 before
    // the wait and 2 after one that found no disc.
    QCOMPARE(ETCDBurner::discWaitMode(), 0);
    QVERIFY(!recorder.waitForDisc(20));
    QCOMPARE(ETCDBurner::discWaitMode(), 2);
    QList<int> values;
    for (const QList<QVariant> &call : progress)
        values << call.value(0).toInt();
    QList<int> expected;
    // Progress runs to 240 over the whole wait, whatever its length in seconds: 20 s in steps of
    // one second give 240 / 20 = 12 per step, the last one reaching 240.
    for (int value = 12; value <= 240; value += 12)
        expected << value;
    QCOMPARE(values, expected);
    QCOMPARE(m_clock.sleeps, QList<int>(20, 1000));
}

// Each row after the first spoils exactly one condition. A drive that does not open and one that
// gives no speeds share error 4; a drive that cannot write has 5. Only the usable drive gets into
// the registry.
void TestCDBurner::recorderConstruction_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("canWrite");
    QTest::addColumn<bool>("speeds");
    QTest::addColumn<int>("lastError");
    QTest::addColumn<bool>("registered");
    QTest::newRow("usable") << true << true << true << 0 << true;
    QTest::newRow("does not open") << false << true << true << 4 << false;
    QTest::newRow("cannot write") << true << false << true << 5 << false;
    QTest::newRow("no speeds") << true << true << false << 4 << false;
}

void TestCDBurner::recorderConstruction()
{
    QFETCH(bool, opens);
    QFETCH(bool, canWrite);
    QFETCH(bool, speeds);
    QFETCH(int, lastError);
    QFETCH(bool, registered);
    FakeRecorder::DriveSetup setup;
    setup.opens = opens;
    setup.info.canWrite = canWrite;
    setup.speedsAnswer = speeds;
    m_backend->drives[QStringLiteral("/dev/sr0")] = setup;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    QCOMPARE(recorder.lastError(), lastError);
    // The constructor registers the recorder itself; the registry was emptied without a refill, so
    // index 0 is this object or null.
    QCOMPARE(ETCDBurner::burner(0) == &recorder, registered);
    // The mask is the sum of the action numbers the recorder supports: 2 + 4 + 16 + 32 + 64 + 128
    // = 246. The same numbers come with the begin and end signals, and it does not shrink for an
    // unusable drive.
    QCOMPARE(recorder.actionMask(), 246);
    QVERIFY(!recorder.isVirtual());
    // A drive that never opened refuses the burn and keeps reporting why, here still error 4.
    if (!opens) {
        QVERIFY(!recorder.burnCD(m_dir.filePath(QStringLiteral("x.iso")), false));
        QCOMPARE(recorder.lastError(), 4);
    }
}

void TestCDBurner::recorderSpeeds()
{
    FakeRecorder::DriveSetup setup;
    setup.currentKB = 704;
    setup.maximumKB = 1408;
    m_backend->drives[QStringLiteral("/dev/sr0")] = setup;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    // 1408 / 177 is about 7.95 and 704 / 177 about 3.98. Cutting off the fraction would give 7 and
    // 3, one step too low, so the way from KB to speed must not do that.
    QCOMPARE(recorder.maxSpeed(), 8);
    QCOMPARE(recorder.currentSpeed(), 4);
    QCOMPARE(recorder.speedList(), (QList<int>{1, 2, 4, 8}));
    // 8 × 177 = 1416 is more than the drive writes.
    QVERIFY(recorder.setSpeed(8));
    QCOMPARE(m_backend->logs[QStringLiteral("/dev/sr0")].setSpeedKB, 1408u);
    QVERIFY(recorder.setSpeed(4));
    // 4 × 177 = 708 lies below the maximum of 1408 and is passed on unchanged, though the drive
    // started at 704.
    QCOMPARE(m_backend->logs[QStringLiteral("/dev/sr0")].setSpeedKB, 708u);
    QCOMPARE(recorder.bufferSizeKB(), 2048u);
    QCOMPARE(recorder.externalName(), QStringLiteral("LUMO Writer 52x (1.0)"));
    QVERIFY(recorder.isBufferUnderrunProtectionSupported());
    QVERIFY(recorder.setBufferUnderrunProtection(false));
    QVERIFY(!recorder.isBufferUnderrunProtectionEnabled());
}

// A failed step leaves its begin without an end and the list without endBurn, so the last event
// tells where the burn stopped: 16 is open when writing fails, 64 when the comparison finds
// differences. A test burn leaves out action 32. A test burn on a drive without support fails
// before beginBurn, so its list is empty.
void TestCDBurner::recorderBurn_data()
{
    QTest::addColumn<bool>("testSupported");
    QTest::addColumn<bool>("test");
    QTest::addColumn<QList<ETRecorderDiscState>>("discStates");
    QTest::addColumn<bool>("writeSucceeds");
    QTest::addColumn<qint64>("differences");
    QTest::addColumn<int>("lastError");
    QTest::addColumn<QStringList>("events");
    const QList<ETRecorderDiscState> blank{ETRecorderDiscState::Blank};
    QTest::newRow("burn") << true << false << blank << true << qint64(0) << 0
                          << QStringList{"beginBurn", "begin 4", "end 4", "begin 16", "end 16", "begin 32",
                                         "end 32", "begin 64", "end 64", "begin 128", "end 128", "endBurn"};
    QTest::newRow("test burn keeps the session open")
        << true << true << blank << true << qint64(0) << 0
        << QStringList{"beginBurn", "begin 4", "end 4", "begin 16", "end 16", "begin 64", "end 64",
                       "begin 128", "end 128", "endBurn"};
    QTest::newRow("test unsupported") << false << true << blank << true << qint64(0) << 6 << QStringList();
    QTest::newRow("disc arrives late")
        << true << false << QList<ETRecorderDiscState>{ETRecorderDiscState::NoDisc, ETRecorderDiscState::Blank}
        << true << qint64(0) << 0
        << QStringList{"beginBurn", "begin 4", "end 4", "begin 16", "end 16", "begin 32", "end 32", "begin 64",
                       "end 64", "begin 128", "end 128", "endBurn"};
    // The drive answers NoDisc for good, so the burner waits until its time is up. This takes no
    // real time, because the sleeps go to the fake clock.
    QTest::newRow("no disc") << true << false << QList<ETRecorderDiscState>{ETRecorderDiscState::NoDisc} << true
                             << qint64(0) << 1 << QStringList{"beginBurn"};
    QTest::newRow("disc not empty") << true << false << QList<ETRecorderDiscState>{ETRecorderDiscState::NotEmpty}
                                    << true << qint64(0) << 2 << QStringList{"beginBurn"};
    QTest::newRow("write fails") << true << false << blank << false << qint64(0) << 3
                                 << QStringList{"beginBurn", "begin 4", "end 4", "begin 16"};
    QTest::newRow("verify differs") << true << false << blank << true << qint64(3) << 7
                                    << QStringList{"beginBurn", "begin 4", "end 4", "begin 16", "end 16",
                                                   "begin 32", "end 32", "begin 64"};
}

void TestCDBurner::recorderBurn()
{
    QFETCH(bool, testSupported);
    QFETCH(bool, test);
    QFETCH(QList<ETRecorderDiscState>, discStates);
    QFETCH(bool, writeSucceeds);
    QFETCH(qint64, differences);
    QFETCH(int, lastError);
    QFETCH(QStringList, events);
    FakeRecorder::DriveSetup setup;
    setup.info.testWrite = testSupported;
    setup.discStates = discStates;
    setup.writeSucceeds = writeSucceeds;
    setup.differences = differences;
    m_backend->drives[QStringLiteral("/dev/sr0")] = setup;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    CdBurnReceiver receiver;
    // The helper serves only to connect the receiver. burnCD() is called directly, so everything
    // runs in the test's thread and the events are complete when it returns.
    ETCDBurnHelper helper(&recorder);
    helper.connectBurner(&receiver, 8);

    // lastError is 0 exactly in the rows that are meant to succeed, so no separate column for the
    // result is needed.
    QCOMPARE(recorder.burnCD(m_dir.filePath(QStringLiteral("x.iso")), test), lastError == 0);
    QCOMPARE(recorder.lastError(), lastError);
    QCOMPARE(receiver.events, events);
    const FakeRecorder::DriveLog &log = m_backend->logs[QStringLiteral("/dev/sr0")];
    // Rows that stop before writing have no last write to compare.
    if (log.calls.contains(QStringLiteral("write")))
        QCOMPARE(log.lastWriteWasTest, test);
    // Progress is checked only if the write step finished; a failed write need not reach 100.
    if (events.contains(QStringLiteral("end 16")))
        QVERIFY(receiver.progressValues.contains(50) && receiver.progressValues.contains(100));
}

// The sizes lie around the chunk boundary. The last read asks just for what is left, so chunk + 1
// gives a full chunk and one byte, and an exact multiple causes no extra empty read.
void TestCDBurner::imageIsCopiedOutInChunks_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>("reads");
    QTest::newRow("empty") << qint64(0) << QList<qint64>();
    QTest::newRow("one byte") << qint64(1) << QList<qint64>{1};
    constexpr qint64 chunk = ETCDBurnerRecDevIsoOnly::ChunkSize;
    QTest::newRow("one chunk") << chunk << QList<qint64>{chunk};
    QTest::newRow("a byte more") << chunk + 1 << QList<qint64>{chunk, 1};
    QTest::newRow("three chunks") << 3 * chunk << QList<qint64>{chunk, chunk, chunk};
}

void TestCDBurner::imageIsCopiedOutInChunks()
{
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, reads);
    const QString source = m_dir.filePath(QStringLiteral("chunks"));
    QVERIFY(QDir().mkpath(source));
    m_backend->imageSize = size;
    // isoOnlyBurner() hands out the same shared object each time, so connections made to it must
    // end with the test. The spies do so when they go out of scope.
    ETCDBurnerRecDevIsoOnly *iso = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();
    QSignalSpy begin(iso, &ETCDBurner::beginAction);
    QSignalSpy end(iso, &ETCDBurner::endAction);
    QSignalSpy progress(iso, &ETCDBurner::progress);
    const QString image = m_dir.filePath(QStringLiteral("chunks.iso"));
    // All rows write to the same file, so from the second row on the image also replaces one of a
    // different size.
    QVERIFY(iso->buildIsoImage(source, image));
    QCOMPARE(m_backend->reads, reads);
    QCOMPARE(QFileInfo(image).size(), size);
    // The empty image has its begin and end too, only without progress in between.
    QCOMPARE(begin.size(), 1);
    QCOMPARE(end.size(), 1);
    QCOMPARE(end.first().value(0).toUInt(), 2u);
    // One progress signal per read, so none for the empty image; the last one must be exactly 100.
    QCOMPARE(progress.size(), reads.size());
    if (!reads.isEmpty())
        QCOMPARE(progress.last().value(0).toInt(), 100);
    // The source folder is empty, and the image size comes from the backend alone.
    QVERIFY(m_backend->added.isEmpty());
}

void TestCDBurner::imageSkipsDotEntriesAndCleansUpAfterFailure()
{
    const QString source = m_dir.filePath(QStringLiteral("dots"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/b.txt"), "b"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/A/x.txt"), "x"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/.hidden"), "h"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/.dotfolder/y"), "y"));
    m_backend->imageSize = 4096;
    ETCDBurnerRecDevIsoOnly *iso = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();
    const QString image = m_dir.filePath(QStringLiteral("dots.iso"));
    QVERIFY(iso->buildIsoImage(source, image));
    // Only top-level entries are handed over, the folder A as a whole, so A/x.txt is not listed.
    // Neither the hidden file nor the hidden folder appears.
    QCOMPARE(m_backend->added, QStringList({source + QStringLiteral("/A"), source + QStringLiteral("/b.txt")}));

    // An entry the image refuses: the half-written image goes; an older one of that name
    // stays as it was.
    const QByteArray older = FileTree::read(image);
    // The fake backend refuses an entry of this name, which makes the build fail for a reason
    // other than the disk.
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/unaddable"), "u"));
    QSignalSpy end(iso, &ETCDBurner::endAction);
    QVERIFY(!iso->buildIsoImage(source, image));
    QCOMPARE(FileTree::read(image), older);
    // The pattern also catches a temporary file whose name starts with that of the image, so
    // nothing may be left beside the older one.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("dots.iso*")}, QDir::Files), QStringList{"dots.iso"});
    // Like the burn steps, a failed build sends no end signal.
    QCOMPARE(end.size(), 0);
    // Not a write failure: nothing names a file.
    QVERIFY(!iso->imageWriteFailure().failed());
    // A content folder that is not there gives no empty CD.
    QVERIFY(QFile::remove(image));
    QVERIFY(!iso->buildIsoImage(m_dir.filePath(QStringLiteral("gone")), image));
    QVERIFY(!QFileInfo::exists(image));
}

void TestCDBurner::realImageOfTheContentFolder()
{
    // With no test instance set, instance() gives the program's own backend. The fake then wraps
    // it, so this test builds a real image instead of scripted bytes.
    ETRecorderBackend::setInstanceForTests(nullptr);
    FakeRecorder::Backend real(ETRecorderBackend::instance());
    ETRecorderBackend::setInstanceForTests(&real);

    const QString source = m_dir.filePath(QStringLiteral("store"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/00000000.txt"), "[ORDER]\r\n"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Offline2.clt"), QByteArray()));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/zzz.pad"), QByteArray(1 << 20, '\0')));
    // The umlaut and the space in the folder name test the name encoding in the image as well as
    // the contents.
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Fotobuch für Oma/I_1.jpg"), QByteArray(100000, 'j')));
    // Several times the library's buffer, which the image is taken out of in bulk.
    QByteArray picture(6 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13 % 253);
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/Fotobuch für Oma/I_2.jpg"), picture));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/.hidden"), "h"));
    const QString image = m_dir.filePath(QStringLiteral("store.iso"));
    QVERIFY(ETCDBurnerRecDevIsoOnly::isoOnlyBurner()->buildIsoImage(source, image));

    // Sizes in bytes, with -1 for a folder. "[ORDER]\r\n" is 7 + 2 = 9 bytes. The maps are
    // compared whole, so the missing .hidden is checked too.
    const QMap<QString, qint64> expected{{QStringLiteral("/00000000.txt"), 9},
                                         {QStringLiteral("/Offline2.clt"), 0},
                                         {QStringLiteral("/zzz.pad"), 1 << 20},
                                         {QStringLiteral("/Fotobuch für Oma"), -1},
                                         {QStringLiteral("/Fotobuch für Oma/I_1.jpg"), 100000},
                                         {QStringLiteral("/Fotobuch für Oma/I_2.jpg"), 6 << 20}};
    // Both settings of the flag have to give the same names and sizes.
    QCOMPARE(IsoImageReader::listing(image, false), expected);
    QCOMPARE(IsoImageReader::listing(image, true), expected);
    QCOMPARE(IsoImageReader::volumeId(image), QStringLiteral("Order CD"));
    const QString out = m_dir.filePath(QStringLiteral("store-out"));
    QVERIFY(IsoImageReader::extract(image, out));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Folders have no content to compare.
        if (it.value() >= 0)
            QCOMPARE(FileTree::read(out + it.key()), FileTree::read(source + it.key()));
    }

    // A second, smaller image replaces the first completely.
    const qint64 firstSize = QFileInfo(image).size();
    QVERIFY(QFile::remove(source + QStringLiteral("/zzz.pad")));
    QVERIFY(ETCDBurnerRecDevIsoOnly::isoOnlyBurner()->buildIsoImage(source, image));
    // Without the 1 MiB file the image must shrink by about that much; 4096 bytes are allowed for
    // changes in the directory data. Writing over the old image without shortening it would keep
    // the first size and fail here.
    QVERIFY(QFileInfo(image).size() < firstSize - (1 << 20) + 4096);
    QVERIFY(!IsoImageReader::listing(image, false).contains(QStringLiteral("/zzz.pad")));
}

void TestCDBurner::imageNeverInsideItsFolder()
{
    const QString source = m_dir.filePath(QStringLiteral("self"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/a.txt"), "a"));
    QVERIFY(QFile::link(source, m_dir.filePath(QStringLiteral("self-link"))));
    m_backend->imageSize = 2048;
    ETCDBurnerRecDevIsoOnly *iso = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();
    // Four ways to name a target in the source: directly, through "sub/..", where sub does not
    // exist, through a symbolic link, and the folder itself. Comparing the start of the path
    // strings would miss the link.
    const QStringList inside{source + QStringLiteral("/cd.iso"), source + QStringLiteral("/sub/../cd.iso"),
                             m_dir.filePath(QStringLiteral("self-link/cd.iso")), source};
    for (const QString &image : inside) {
        QVERIFY2(!iso->buildIsoImage(source, image), qPrintable(image));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral("/cd.iso")));
    }
    // The target is refused before anything is handed to the image, not after a started build.
    QVERIFY(m_backend->added.isEmpty());
    QCOMPARE(FileTree::entries(source), QStringList{QStringLiteral("a.txt")});
}

void TestCDBurner::imageOnAFullDiskLeavesNothing()
{
    ETRecorderBackend::setInstanceForTests(nullptr);
    FakeRecorder::Backend real(ETRecorderBackend::instance());
    ETRecorderBackend::setInstanceForTests(&real);
    const QString source = m_dir.filePath(QStringLiteral("big"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/big.bin"), QByteArray(600000, 'b')));
    const QString image = m_dir.filePath(QStringLiteral("full.iso"));

    // Starts as true, so the check below can only pass if the build really ran and returned false.
    bool built = true;
    {
        // The source file alone has 600000 bytes, so the image must hit the limit of 100000
        // partway. The block ends the limit before the results are checked and any failure is
        // logged.
        const CdFileSizeLimit limit(100000);
        QVERIFY(limit.isActive());
        built = ETCDBurnerRecDevIsoOnly::isoOnlyBurner()->buildIsoImage(source, image);
    }
    QVERIFY(!built);
    QVERIFY(!QFileInfo::exists(image));
}

// One row for each kind of full disk that the helper class can produce.
void TestCDBurner::imageOnAFullDiskIsNamed_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestCDBurner::imageOnAFullDiskIsNamed()
{
    // A short write on a full disk was reported as "Unbekannter Fehler", and the screen could
    // only say that the image failed.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    const QString full = m_dir.filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    // Mounting needs rights that an ordinary test run lacks; then the test is skipped, not failed.
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString source = m_dir.filePath(QStringLiteral("content"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/a.txt"), "a"));
    // An image of an earlier try stays whole.
    const QString image = full + QStringLiteral("/cd.iso");
    // Written before the disk is filled, since afterwards there would be no room for it.
    QVERIFY(LumoTest::writeFile(image, "earlier"));
    QVERIFY(disk.makeFull());
    // 4 × 32768 = 131072 bytes, to be written to a disk without room.
    m_backend->imageSize = 4 * 32768;
    ETCDBurnerRecDevIsoOnly *iso = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();
    // This does more than silence the warning: Qt Test fails the test if the expected message
    // never comes, so the log text is checked as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ISO image: writing .*/cd.iso failed: the disk is full")));
    QVERIFY(!iso->buildIsoImage(source, image));
    const ETWriteFailure failure = iso->imageWriteFailure();
    // The failure names the target the caller asked for, not a temporary file next to it.
    QCOMPARE(failure.path, image);
    QVERIFY(failure.diskFull);
    QCOMPARE(FileTree::read(image), QByteArray("earlier"));
    QCOMPARE(QDir(full).entryList(QDir::Files), QStringList{"cd.iso"});

    // The next image that fits leaves no failure behind.
    disk.makeRoom();
    // The image burner is shared, so its stored failure would outlive this build if a new build
    // did not clear it.
    m_backend->imageSize = 2048;
    QVERIFY(iso->buildIsoImage(source, image));
    QVERIFY(!iso->imageWriteFailure().failed());
    QCOMPARE(QFileInfo(image).size(), 2048);
}

// Only a lower-case .iso at the end is cut off to get the folder name; the comparison respects
// case.
void TestCDBurner::folderCopy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("folder");
    QTest::newRow(".iso is dropped") << "copy.iso" << "copy";
    QTest::newRow(".ISO stays") << "copy.ISO" << "copy.ISO";
    QTest::newRow("no suffix") << "plain" << "plain";
}

void TestCDBurner::folderCopy()
{
    QFETCH(QString, target);
    QFETCH(QString, folder);
    // A directory of its own, because the folder copy treats existing targets differently and
    // leftovers of other rows would change the result.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("content"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/order.txt"), "o"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/12_34/I.jpg"), "jpeg"));
    ETCDBurnerCopyDirectoryOnly copy;
    QSignalSpy begin(&copy, &ETCDBurner::beginAction);
    QSignalSpy end(&copy, &ETCDBurner::endAction);
    QVERIFY(copy.buildIsoImage(source, dir.filePath(target)));
    // Unlike the image burner, the folder copy sends only the end signal.
    QCOMPARE(begin.size(), 0);
    QCOMPARE(end.size(), 1);
    const QString copied = dir.filePath(folder);
    QCOMPARE(FileTree::read(copied + QStringLiteral("/12_34/I.jpg")), QByteArray("jpeg"));
    QCOMPARE(FileTree::read(copied + QStringLiteral("/order.txt")), QByteArray("o"));
    QCOMPARE(copy.lastError(), 0);
    QCOMPARE(copy.actionMask(), 2);
    QCOMPARE(copy.libraryName(), QStringLiteral("None"));
    QVERIFY(copy.externalName().startsWith(QStringLiteral("Debug:")));
}

void TestCDBurner::folderCopyReplacesOnlyItsOwnFolders()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("content"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/new.txt"), "new"));
    ETCDBurnerCopyDirectoryOnly copy;

    // An earlier copy of its own is replaced, stale files and all.
    const QString own = dir.filePath(QStringLiteral("own"));
    QVERIFY(copy.buildIsoImage(source, own));
    QVERIFY(LumoTest::writeFile(own + QStringLiteral("/stale.txt"), "stale"));
    // The suffix is dropped, so "own.iso" leads to the folder "own" made by the first copy. That
    // is how this call meets an existing target.
    QVERIFY(copy.buildIsoImage(source, own + QStringLiteral(".iso")));
    QVERIFY(!QFileInfo::exists(own + QStringLiteral("/stale.txt")));

    // An empty folder is taken.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("empty"))));
    QVERIFY(copy.buildIsoImage(source, dir.filePath(QStringLiteral("empty"))));

    // Anything else stays untouched, and the burner says why it failed.
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    QVERIFY(LumoTest::writeFile(foreign + QStringLiteral("/letter.doc"), "mine"));
    const QString linked = dir.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(own, linked));
    const QString file = dir.filePath(QStringLiteral("file"));
    QVERIFY(LumoTest::writeFile(file, "f"));
    // In order: a folder with someone else's file, a link to a copy of its own, a plain file, the
    // source itself, a folder inside the source, and the folder that contains the source. The link
    // is refused even though what it points to could be replaced.
    for (const QString &target : {foreign, linked, file, source, source + QStringLiteral("/inner"), dir.path()}) {
        // A new burner for each target, so the error checked below cannot be left over from the
        // one before.
        ETCDBurnerCopyDirectoryOnly refusing;
        QVERIFY2(!refusing.buildIsoImage(source, target), qPrintable(target));
        QCOMPARE(refusing.lastError(), int(ETCDBurner::TargetRefused));
    }
    // Refusing must come before any deleting, so each target is checked for its old content,
    // including the copy behind the link.
    QCOMPARE(FileTree::read(foreign + QStringLiteral("/letter.doc")), QByteArray("mine"));
    QVERIFY(QFileInfo(linked).isSymLink());
    QCOMPARE(FileTree::read(own + QStringLiteral("/new.txt")), QByteArray("new"));
    QCOMPARE(FileTree::read(file), QByteArray("f"));
    QCOMPARE(FileTree::entries(source), QStringList{QStringLiteral("new.txt")});
}

void TestCDBurner::folderCopyOnAFullDiskFails()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("content"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/small.txt"), "s"));
    // small.txt stays under the limit of 100000 and big.bin goes over it, so the copy fails on a
    // file in the middle of its writing.
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/big.bin"), QByteArray(300000, 'b')));
    ETCDBurnerCopyDirectoryOnly copy;
    bool copied = true;
    {
        const CdFileSizeLimit limit(100000);
        QVERIFY(limit.isActive());
        copied = copy.buildIsoImage(source, dir.filePath(QStringLiteral("copy.iso")));
    }
    QVERIFY(!copied);
    QCOMPARE(copy.lastError(), int(ETCDBurner::WriteFailed));
    // The half-written file must be gone, or it could pass for a complete copy.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("copy/big.bin"))));
}

void TestCDBurner::helperRunsJobsInTheBurnThread()
{
    const QString source = m_dir.filePath(QStringLiteral("thread"));
    QVERIFY(LumoTest::writeFile(source + QStringLiteral("/a.txt"), "a"));
    // Three chunks of equal size give the percentages 33, 66 and 100, with the fraction cut off.
    m_backend->imageSize = 3 * ETCDBurnerRecDevIsoOnly::ChunkSize;
    CdBurnReceiver receiver;
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QVERIFY(helper.connectBurner(&receiver, 4));
    QVERIFY(helper.isVirtual());
    QCOMPARE(helper.actionMask(), 2);
    // buildIso() runs the job in the burn thread but returns only when it is done, which is why
    // the lines below can check the results at once.
    QVERIFY(helper.buildIso(source, m_dir.filePath(QStringLiteral("thread.iso"))));
    QVERIFY(!helper.isRunning());
    // Queued to the receiver's thread; the wait delivered them before the job returned.
    QCOMPARE(receiver.events, (QStringList{"begin 2", "end 2"}));
    QCOMPARE(receiver.progressValues, (QList<int>{33, 66, 100}));
    QVERIFY(receiver.allInOwnThread);

    // A failed job returns false and leaves the helper ready for the next one.
    QVERIFY(!helper.buildIso(m_dir.filePath(QStringLiteral("gone")), m_dir.filePath(QStringLiteral("x.iso"))));
    // No job is running here, and the cancel must not carry over and stop the next one.
    helper.cancel();
    QVERIFY(helper.buildIso(source, m_dir.filePath(QStringLiteral("thread.iso"))));

    helper.disconnectBurner(&receiver);
    receiver.events.clear();
    // The job itself still works without a receiver; only the signals no longer arrive.
    QVERIFY(helper.buildIso(source, m_dir.filePath(QStringLiteral("thread.iso"))));
    QVERIFY(receiver.events.isEmpty());
}

void TestCDBurner::helperBurnWaitsForTheDriveEvenAfterFailure()
{
    FakeRecorder::DriveSetup full;
    full.discStates = {ETRecorderDiscState::NotEmpty};
    // The three busy answers are used up in the wait after the burn: 3 + 1 = 4 probes. The sleeps
    // in between go to the fake clock, from the burn thread, while this thread waits in burn().
    full.busyProbes = 3;
    m_backend->drives[QStringLiteral("/dev/sr0")] = full;
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    ETCDBurnHelper helper(&recorder);
    QVERIFY(!helper.burn(m_dir.filePath(QStringLiteral("x.iso"))));
    // The helper passes on the burner's own error number, the same 2 as in the "disc not empty"
    // row of recorderBurn.
    QCOMPARE(helper.lastError(), 2);
    // The thread waited for the drive after the failed burn: three busy answers, then ready.
    QCOMPARE(m_backend->logs[QStringLiteral("/dev/sr0")].readyProbes, 4);

    FakeRecorder::DriveSetup blank;
    m_backend->drives[QStringLiteral("/dev/sr1")] = blank;
    ETCDBurnerRecDev second(QStringLiteral("/dev/sr1"));
    ETCDBurnHelper secondHelper(&second);
    QVERIFY(secondHelper.burn(m_dir.filePath(QStringLiteral("x.iso"))));
    // burn() without a second argument is a real burn, not a test.
    QVERIFY(!m_backend->logs[QStringLiteral("/dev/sr1")].lastWriteWasTest);
}

void TestCDBurner::helperWithoutThreadOrBurner()
{
    ETCDBurnHelper idle(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    idle.cancel();
    // The burner is shared, so a flag left by an idle cancel would be seen by whoever uses it
    // next.
    QVERIFY(!ETCDBurnerRecDevIsoOnly::isoOnlyBurner()->isCancelled());

    ETCDBurnHelper none(nullptr);
    CdBurnReceiver receiver;
    none.disconnectBurner(&receiver);
    // Without a burner, connecting still reports success; only a job fails, and with error 0, so
    // lastError() alone does not tell that it failed.
    QVERIFY(none.connectBurner(&receiver, 1));
    QVERIFY(!none.buildIso(m_dir.path(), m_dir.filePath(QStringLiteral("none.iso"))));
    QCOMPARE(none.lastError(), 0);

    // Cancelling a burner sets its flag, which the work does not read.
    ETCDBurnerCopyDirectoryOnly copy;
    ETCDBurnerThread thread(&copy);
    QSignalSpy cancelled(&thread, &ETThread::threadCancelled);
    // The thread was never started. Cancelling still marks both the thread and its burner, sends
    // the signal once and leaves the mode at NoJob.
    thread.cancel();
    QVERIFY(thread.isCancelled());
    QVERIFY(copy.isCancelled());
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(thread.mode(), int(ETCDBurnerThread::NoJob));
}

void TestCDBurner::helperImageFileName()
{
    int dialogs = 0;
    QString answer;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        ++dialogs;
        // On failure QCOMPARE and QVERIFY leave with a plain return, which a function returning a
        // QString does not allow. The inner lambda returns nothing, so the checks can stand there.
        [&] {
            QCOMPARE(request.kind, ETRequesterController::FileDialogRequest::Save);
            QCOMPARE(request.filter, QStringLiteral("ISO-Image (*.iso *.ISO)"));
            QCOMPARE(request.caption, QStringLiteral("Bitte Filenamen auswählen"));
            QVERIFY(request.start.endsWith(QStringLiteral(".iso")));
        }();
        return answer;
    });
    ETCDBurnHelper iso(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    // answer is still empty, as if the dialog had been dismissed, and the helper gives an empty
    // name back.
    QCOMPARE(iso.isoFileName(), QString());
    QCOMPARE(dialogs, 1);
    // The hook captures answer by reference, so the next dialog returns this path without a new
    // hook.
    answer = m_dir.filePath(QStringLiteral("mine.iso"));
    QCOMPARE(iso.isoFileName(), answer);

    m_backend->drives[QStringLiteral("/dev/sr0")] = FakeRecorder::DriveSetup();
    ETCDBurnerRecDev recorder(QStringLiteral("/dev/sr0"));
    ETCDBurnHelper burn(&recorder);
    const QString path = burn.isoFileName();
    // The count stays at 2: for a real drive the image is only an intermediate file, so nobody is
    // asked and the name is made up in the run directory.
    QCOMPARE(dialogs, 2);
    QVERIFY(path.startsWith(ETRunDirectory::path() + QLatin1Char('/')));
    QVERIFY(path.endsWith(QStringLiteral(".iso")));
}

// The moc output is included below because the classes with Q_OBJECT are defined in this .cpp and
// not in a header.
LUMO_TEST(TestCDBurner)
#include "tst_cdburner.moc"
