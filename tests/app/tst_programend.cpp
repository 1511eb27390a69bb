/*
 * Raises real signals and reports fatal catalogue errors inside the test process, then checks
 * which exit code was requested, which boxes and windows closed and whether the shut-down steps
 * ran. A request made before the event loop only leaves a mark, and the test calls endForExit()
 * itself; a request inside QApplication::exec() has to make exec() return the code. The batch run
 * instead goes to a process-exit hook. A complete end shows mostly in the same three signs: one
 * call of the quit handler, a finished job thread and a removed run directory.
 */
#include "countingquithandler.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "app/etmainwindow.h"
#include "app/etroot.h"
#include "app/lumoapplication.h"
#include "catalog/etcatalogerror.h"
#include "core/etconfiggeneral.h"
#include "core/etjobthread.h"
#include "core/etplatformindependent.h"
#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "platform/signals/etterminationnotifier.h"
#include "ui/etcontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"

#include <QMessageBox>
#include <QPointer>

#include <csignal>

namespace {

// A mode controller that never lets the program end and notes whether it was asked.
class StubbornController : public ETController
{
public:
    StubbornController()
        : ETController(0)
    {
    }
    // A null target is the program's end, the case the flag records. A change to another mode is
    // refused as well but leaves the flag alone, so `asked` staying false shows that the end did
    // not consult this controller at all.
    bool mayLeaveTo(ETProgramMode *target) override
    {
        if (!target)
            asked = true;
        return false;
    }
    bool asked = false;
};

// Ends a test that would otherwise wait for ever on a box nobody closes.
class Guard : public QObject
{
public:
    Guard()
    {
        m_timer.setSingleShot(true);
        // The timer needs only a running event loop, so it fires in a box's nested loop as well as
        // in exec(). Hiding a modal dialog lets the dialog's own exec() return, and 99 equals none
        // of the codes expected here, so a comparison with exec() fails too.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            fired = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->hide();
            QCoreApplication::exit(99);
        });
        m_timer.start(30000);
    }
    bool fired = false;

private:
    QTimer m_timer;
};

// Deletes the windows it is given when the shut-down steps run.
class DeletingQuitHandler : public ETQuitHandler
{
public:
    // Leaves the deleted pointers in the list, so the handler is good for one run only; that fits
    // an end whose steps run once.
    void aboutToQuit() override { qDeleteAll(windows); }
    QList<QWidget *> windows;
};

} // namespace

// How the GUI ends when it is asked to: a termination request of the system or a fatal
// configuration error, while a modal box is open, before and inside the event loop.
class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void terminationClosesStartUpBox();
    void terminationInsideEventLoop();
    void windowsTheEndTakesAlong();
    void fatalErrorBeforeEventLoop();
    void fatalErrorInsideEventLoop();
    void fatalErrorInBatchRun();

private:
    // A window with a current mode that refuses to be left.
    void showStubbornWindow();

    StubbornController m_controller;
    CountingQuitHandler m_quitHandler;
    // Only hidden by the end, not deleted: the tests still ask it for isVisible() afterwards.
    // cleanup() destroys it.
    std::unique_ptr<ETMainWindow> m_window;
    QString m_runDirectory;
};

void TestProgramEnd::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETConfigGeneral::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // Set again for each test, because fatalErrorInBatchRun() takes the handler away.
    ETShutdown::setExitHandler(&ETApplicationController::exitProgram);
    // The handler and the controller live as long as the test object, so counts left by an earlier
    // test would spoil the comparisons with 1 and the checks of `asked`.
    m_quitHandler.calls = 0;
    m_controller.asked = false;
    ETApplicationController::addQuitHandler(&m_quitHandler);
    // Obtained before the end is requested, so that the later isFinished() checks ask about a
    // thread the shut-down had to deal with.
    ETJobThread::instance();
    // The checks after the end look at this path's parent: for /tmp/run/image, absolutePath()
    // gives /tmp/run. They thus ask for the whole run directory and not just this folder in it.
    m_runDirectory = ETRunDirectory::subDirectory(QStringLiteral("image"));
    QVERIFY(!m_runDirectory.isEmpty());
}

void TestProgramEnd::cleanup()
{
    // The window goes first, while the root and the controller it was built with still exist. In
    // tests without a window this does nothing.
    m_window.reset();
    ETRoot::resetForTests();
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
}

void TestProgramEnd::showStubbornWindow()
{
    // Has to last until the mode change: ignoreMessage() fails the test when its message does not
    // arrive, so the debug line expected below must really be written.
    const LumoTest::DebugLinesOn debugLines;
    ETApplicationController *controller = ETApplicationController::instance();
    controller->mode(12)->setController(&m_controller);
    QTest::ignoreMessage(QtDebugMsg, "Kein Widget auf dem rechten Stack");
    QVERIFY(controller->changeTo(12));
    m_window = std::make_unique<ETMainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// A start-up box used to hold a termination request until someone closed it.
void TestProgramEnd::terminationClosesStartUpBox()
{
    ETTerminationNotifier notifier;
    // Checked before the signal is raised, since an unhandled SIGTERM would kill the test process.
    QVERIFY(notifier.isActive());
    connect(&notifier, &ETTerminationNotifier::terminationRequested, &LumoApplication::requestTermination);
    Guard guard;
    bool boxWasOpen = false;
    // No event loop runs yet, so this shot waits for the loop of the box opened below. The signal
    // therefore arrives while the box is open, which boxWasOpen confirms.
    QTimer::singleShot(0, this, [&boxWasOpen] {
        boxWasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        ::raise(SIGTERM);
    });

    const int answer = ETRequesterController::instance()->showMessageBox(
        QStringLiteral("Fotobuch laden"), QStringLiteral("Die Datei konnte nicht geladen werden."),
        ETRequesterController::Warning, ETRequesterController::Ok);
    QVERIFY(!guard.fired);
    QVERIFY(boxWasOpen);
    QCOMPARE(answer, int(ETRequesterController::Ok));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(ETShutdown::exitRequested());
    QCOMPARE(ETShutdown::exitCode(), 128 + SIGTERM);

    // The start goes on without further boxes; a question is answered as if closed.
    QTest::ignoreMessage(QtWarningMsg, "Achtung: Weiter?");
    // With an exit requested, title and text go to the log as one warning and the call returns
    // without waiting; of Yes and No it gives No.
    QCOMPARE(ETRequesterController::instance()->showMessageBox(QStringLiteral("Achtung"), QStringLiteral("Weiter?"),
                                                               ETRequesterController::Question,
                                                               ETRequesterController::Yes, ETRequesterController::No),
             int(ETRequesterController::No));
    // Nothing ended yet: the start does that when it sees the request.
    QCOMPARE(m_quitHandler.calls, 0);
    ETApplicationController::endForExit();
    QCOMPARE(m_quitHandler.calls, 1);
    QVERIFY(ETJobThread::instance()->isFinished());
    QVERIFY(!QFileInfo::exists(QFileInfo(m_runDirectory).absolutePath()));
}

void TestProgramEnd::terminationInsideEventLoop()
{
    showStubbornWindow();
    ETTerminationNotifier notifier;
    QVERIFY(notifier.isActive());
    connect(&notifier, &ETTerminationNotifier::terminationRequested, &LumoApplication::requestTermination);
    Guard guard;
    bool boxClosed = false;
    QTimer::singleShot(0, this, &ETApplicationController::eventLoopStarted);
    // Runs after eventLoopStarted(). It queues the signal first and then blocks in the question,
    // whose nested loop delivers it, so the end must unwind the box before exec() can return 128 +
    // 2 = 130. boxClosed is set only once showMessageBox() has come back.
    QTimer::singleShot(0, this, [&boxClosed] {
        QTimer::singleShot(0, [] { ::raise(SIGINT); });
        ETRequesterController::instance()->showMessageBox(QStringLiteral("Achtung"), QStringLiteral("Speichern?"),
                                                          ETRequesterController::Question,
                                                          ETRequesterController::Yes, ETRequesterController::No,
                                                          ETRequesterController::Cancel);
        boxClosed = true;
    });

    QCOMPARE(QApplication::exec(), 128 + SIGINT);
    QVERIFY(!guard.fired);
    QVERIFY(boxClosed);
    // A closed question answers Cancel where that button is offered; the question without one in
    // terminationClosesStartUpBox() answers No.
    QCOMPARE(ETRequesterController::recordedBoxes().last().answer, int(ETRequesterController::Cancel));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_controller.asked);
    QCOMPARE(m_quitHandler.calls, 1);
    QVERIFY(ETJobThread::instance()->isFinished());
    QVERIFY(!QFileInfo::exists(QFileInfo(m_runDirectory).absolutePath()));
}

// The main window's close runs the shut-down steps, which may delete other windows (a
// look-alike search's waiting box): the end goes on over the windows that are left.
void TestProgramEnd::windowsTheEndTakesAlong()
{
    showStubbornWindow();
    DeletingQuitHandler deleting;
    QList<QPointer<QWidget>> others;
    for (int i = 0; i < 16; ++i) {
        auto *window = new QWidget;
        window->show();
        deleting.windows.append(window);
        // A QPointer turns null when its widget is deleted, which tells deletion from mere closing
        // in the last loop.
        others.append(window);
    }
    ETApplicationController::addQuitHandler(&deleting);
    ETShutdown::requestExit(3);
    ETApplicationController::endForExit();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_quitHandler.calls, 1);
    for (const QPointer<QWidget> &window : std::as_const(others))
        QVERIFY(window.isNull());
}

void TestProgramEnd::fatalErrorBeforeEventLoop()
{
    showStubbornWindow();
    // Answers the error's box in place of a user, so it must be queued before fatal() opens the
    // box.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QTest::ignoreMessage(QtCriticalMsg, "no keyaccounts?");
    // Returns to the caller: before the event loop the error only requests an exit with code 1.
    ETCatalogError::fatal(QStringLiteral("no keyaccounts?"));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETShutdown::exitRequested());
    QCOMPARE(ETShutdown::exitCode(), 1);
    // The window stays until the start sees the request.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_quitHandler.calls, 0);

    ETApplicationController::endForExit();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_controller.asked);
    QCOMPARE(m_quitHandler.calls, 1);
    QVERIFY(!QFileInfo::exists(QFileInfo(m_runDirectory).absolutePath()));

    // A loop started afterwards ends at once with the code.
    Guard guard;
    QTimer::singleShot(0, this, &ETApplicationController::eventLoopStarted);
    QCOMPARE(QApplication::exec(), 1);
    QVERIFY(!guard.fired);
    // Still 1, because endForExit() has already run the steps and the end of the loop must not
    // repeat them.
    QCOMPARE(m_quitHandler.calls, 1);
}

void TestProgramEnd::fatalErrorInsideEventLoop()
{
    showStubbornWindow();
    Guard guard;
    QTimer::singleShot(0, this, &ETApplicationController::eventLoopStarted);
    QTimer::singleShot(0, this, [] {
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
        ETCatalogError::fatal(QStringLiteral("unknown currency: XYZ"));
    });
    QTest::ignoreMessage(QtCriticalMsg, "unknown currency: XYZ");

    QCOMPARE(QApplication::exec(), 1);
    QVERIFY(!guard.fired);
    // QTRY_VERIFY handles events while it waits, so a window that closes just after exec() returns
    // still passes.
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(!m_controller.asked);
    QCOMPARE(m_quitHandler.calls, 1);
    QVERIFY(ETJobThread::instance()->isFinished());
    QVERIFY(!QFileInfo::exists(QFileInfo(m_runDirectory).absolutePath()));
}

// A batch run shows no box: the error is logged, the steps run and the process ends.
void TestProgramEnd::fatalErrorInBatchRun()
{
    ETRequesterController::setBatchMode(true);
    ETShutdown::setExitHandler(nullptr);
    // A list, so that a second exit would show as {1, 1}.
    QList<int> codes;
    bool stepsRanBefore = false;
    // Without an exit handler the end goes to the process exit; the hook takes its place so that
    // the test lives on to see the code. The steps are checked inside the hook, because a look
    // afterwards could not tell whether they ran before the exit.
    ETShutdown::setProcessExitForTests([&](int code) {
        codes.append(code);
        stepsRanBefore = m_quitHandler.calls == 1 && ETJobThread::instance()->isFinished()
            && !QFileInfo::exists(QFileInfo(m_runDirectory).absolutePath());
    });
    QTest::ignoreMessage(QtCriticalMsg, "no keyaccounts?");
    // The second line comes from the box, which batch mode logs and still records, hence the one
    // recorded box below.
    QTest::ignoreMessage(QtWarningMsg, "Fehler: no keyaccounts?");
    ETCatalogError::fatal(QStringLiteral("no keyaccounts?"));

    QCOMPARE(codes, QList<int>{1});
    QVERIFY(stepsRanBefore);
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

LUMO_TEST(TestProgramEnd)
#include "tst_programend.moc"
