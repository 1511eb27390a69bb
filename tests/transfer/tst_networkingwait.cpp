#include "lumotest.h"
#include "orderserverprocess.h"
#include "waitingdialogshown.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "core/etshutdown.h"
#include "core/etuserprogress.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// A request of the GUI thread against a slow server: the thread keeps handling its events,
// the progress dialog's Cancel ends the request at once, and requests stay one at a time.
class TestNetworkingWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void cancelEndsSlowRequest();
    void stopEndsTheRunAtAnyMoment_data();
    void stopEndsTheRunAtAnyMoment();
    void secondRequestRefusedWhileOneWaits();
    void progressReportedOnOwnThread();

private:
    std::unique_ptr<OrderServerProcess> m_server;
};

void TestNetworkingWait::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    m_server = std::make_unique<OrderServerProcess>();
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());
    // As the program runs: a widget application outside batch mode, with real progress dialogs.
    ETRequesterController::setBatchMode(false);
    ETUserProgress::setFactory([] { return std::make_unique<ETProgressDialogController>(); });
}

void TestNetworkingWait::init()
{
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds()) {
        manager->clearSessionId(id);
        manager->setSessionState(id, 0);
    }
}

void TestNetworkingWait::cleanup()
{
    m_server->showOutputIfFailed();
}

void TestNetworkingWait::cleanupTestCase()
{
    m_server.reset();
    ETUserProgress::setFactory({});
    ETRequesterController::clearAnswers();
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    for (int id : ETKeyAccountManager::instance()->keyAccountIds()) {
        ETKeyAccountManager::instance()->clearSessionId(id);
        ETKeyAccountManager::instance()->setSessionState(id, 0);
    }
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

void TestNetworkingWait::cancelEndsSlowRequest()
{
    // The session request is answered after an hour: the run ends only because Cancel ended it.
    QVERIFY(m_server->control(QStringLiteral("inject session_request:delay=3600000*1")));
    // Should the run show an error, the box is answered instead of waiting for a user.
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);

    // A timer of the GUI thread ticks while the request waits; its tenth tick presses the
    // progress dialog's Cancel.
    int ticks = 0;
    bool pressed = false;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (++ticks != 10)
            return;
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QPushButton *cancel = dialog ? dialog->findChild<QPushButton *>() : nullptr;
        if (!cancel || !dialog->isVisible())
            return;
        pressed = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    ticker.start();

    ETNetworkingController runner(ETNetworkingFactory::createSessionActions(0, ETCoupon()));
    const bool succeeded = runner.runWithProgress();
    ticker.stop();

    QVERIFY2(pressed, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QVERIFY(!succeeded);
    QCOMPARE(runner.lastAnswer().errorCode(), ETNetworking::cancelledCode);
    // A cancel is no failure to show, and no dialog stays behind.
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    ETRequesterController::clearAnswers();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!ETNetworking::instance()->isCancelled());

    // The next request goes out and is answered.
    ETNetworkingController again(ETNetworkingFactory::createSessionActions(0, ETCoupon()));
    QVERIFY(again.runWithProgress());
    QVERIFY(ETKeyAccountManager::instance()->hasSession(ETKeyAccountManager::instance()->defaultKeyAccount()));
}

namespace {

// When the user or the system stops a run of a server choice and a session request whose
// answer would come only after 30 s.
enum class StopMoment {
    // As the waiting dialog shows, before anything was sent.
    DialogShown,
    // As an earlier request's answer arrives: it succeeded, the session request is not sent yet.
    AnswerArrived,
    // While the session request waits for its answer.
    RequestWaiting,
};

// An exchange answered at once that stops the run as its answer arrives.
class StoppingAction : public ETNetworkingAction
{
public:
    explicit StoppingAction(std::function<void()> stop)
        : ETNetworkingAction(0, QStringLiteral("nothing"), QStringLiteral("nothing"), QString())
        , m_stop(std::move(stop))
    {
    }
    ETNetworkingAnswer send() override
    {
        m_stop();
        return ETNetworkingAnswer(0);
    }

private:
    std::function<void()> m_stop;
};

} // namespace

// A Cancel, or the program asked to end, at any moment of a run: the run ends as cancelled
// without a failure to show and without waiting for the answer. After a Cancel the next
// request goes out; after an exit request none does, whoever asks for it.
void TestNetworkingWait::stopEndsTheRunAtAnyMoment_data()
{
    QTest::addColumn<StopMoment>("moment");
    QTest::addColumn<bool>("exit");
    QTest::newRow("cancel as the dialog shows") << StopMoment::DialogShown << false;
    QTest::newRow("cancel as the first answer arrives") << StopMoment::AnswerArrived << false;
    QTest::newRow("cancel while the request waits") << StopMoment::RequestWaiting << false;
    QTest::newRow("exit as the dialog shows") << StopMoment::DialogShown << true;
    QTest::newRow("exit as the first answer arrives") << StopMoment::AnswerArrived << true;
    QTest::newRow("exit while the request waits") << StopMoment::RequestWaiting << true;
}

void TestNetworkingWait::stopEndsTheRunAtAnyMoment()
{
    QFETCH(StopMoment, moment);
    QFETCH(bool, exit);
    QVERIFY(m_server->control(QStringLiteral("inject session_request:delay=30000*1")));
    // Should the run show an error, the box is answered instead of waiting for a user.
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QList<int> codes;
    ETShutdown::setExitHandler([&codes](int code) { codes.append(code); });
    const auto endAll = qScopeGuard([] { ETShutdown::resetForTests(); });
    int stops = 0;
    const auto stop = [&stops, exit] {
        ++stops;
        if (exit)
            ETShutdown::requestExit(143);
        else
            WaitingDialogShown::pressCancel(qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()));
    };

    QList<ETNetworkingAction *> actions = ETNetworkingFactory::createSessionActions(0, ETCoupon());
    QCOMPARE(actions.size(), 2);
    const QString sessionLabel = actions.at(1)->label();
    std::unique_ptr<WaitingDialogShown> onShow;
    QTimer ticker;
    switch (moment) {
    case StopMoment::DialogShown:
        onShow = std::make_unique<WaitingDialogShown>([&stop](QProgressDialog *) { stop(); });
        break;
    case StopMoment::AnswerArrived:
        actions.insert(1, new StoppingAction(stop));
        break;
    case StopMoment::RequestWaiting:
        // Inside a request, the only place that shows the wait cursor, events are handled only
        // while it waits for its answer.
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            const QCursor *cursor = QGuiApplication::overrideCursor();
            const bool waiting = cursor && cursor->shape() == Qt::WaitCursor;
            if (stops > 0 || !waiting || !dialog || dialog->labelText() != sessionLabel)
                return;
            stop();
        });
        ticker.start();
        break;
    }

    ETNetworkingController runner(actions);
    QVERIFY(!runner.runWithProgress());
    ticker.stop();
    QCOMPARE(stops, 1);
    QCOMPARE(runner.lastAnswer().errorCode(), ETNetworking::cancelledCode);
    // The session's answer, which came only after 30 s, was not waited for.
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QVERIFY(!manager->hasSession(manager->defaultKeyAccount()));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(codes, exit ? QList<int>{143} : QList<int>());

    if (exit) {
        ETNetworkingController again(ETNetworkingFactory::createSessionActions(0, ETCoupon()));
        QVERIFY(!again.runWithProgress());
        ETNetworkingCurl direct(m_server->controller());
        QCOMPARE(direct.postString(QStringLiteral("<session_request/>")), 42);
        ETRequesterController::clearAnswers();
        return;
    }
    ETRequesterController::clearAnswers();
    QVERIFY(!ETNetworking::instance()->isCancelled());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETNetworkingController again(ETNetworkingFactory::createSessionActions(0, ETCoupon()));
    QVERIFY(again.runWithProgress());
    QVERIFY(manager->hasSession(manager->defaultKeyAccount()));
}

void TestNetworkingWait::secondRequestRefusedWhileOneWaits()
{
    // Asked for from an event handled while the first request waits, without any dialog.
    ETNetworking *client = ETNetworking::instance();
    int nestedCode = -1;
    int nestedTransfer = -1;
    QTimer::singleShot(0, this, [&] {
        nestedCode = client->sendRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>"),
                                         m_server->controller())
                         .errorCode();
        ETNetworkingCurl direct(m_server->controller());
        nestedTransfer = direct.postString(QStringLiteral("<session_request/>"));
    });
    QTest::ignoreMessage(QtWarningMsg, "ETNetworking::send: another request is under way, session_request is not sent");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another transfer is under way, not sent")));
    const ETNetworkingAnswer answer = client->sendRequest(QStringLiteral("session_request"),
                                                          QStringLiteral("<session_request/>"),
                                                          m_server->controller(QStringLiteral("delay=1500")));
    // The handler ran while the first request waited; nothing of it was sent.
    QCOMPARE(nestedCode, 7777);
    QCOMPARE(nestedTransfer, 81);
    // The first request and the client's record are untouched by it.
    QCOMPARE(answer.errorCode(), 0);
    QVERIFY(!ETNetworking::childText(answer.content(), QStringLiteral("ocsid")).isEmpty());
    QCOMPARE(client->errorCode(), 0);

    // Once it is over, requests go out again.
    QCOMPARE(client->sendRequest(QStringLiteral("session_request"), QStringLiteral("<session_request/>"),
                                 m_server->controller())
                 .errorCode(),
             0);
}

void TestNetworkingWait::progressReportedOnOwnThread()
{
    // The transfer runs elsewhere; its progress signal still comes from the object's thread,
    // where receivers such as a dialog live, and the last step arrives before the call returns.
    ETNetworkingCurl post(m_server->controller(QStringLiteral("fill=200000")));
    post.enableProgress(100);
    QList<int> steps;
    bool elsewhere = false;
    connect(&post, &ETNetworkingCurl::progress, this, [&](int step) {
        elsewhere = elsewhere || QThread::currentThread() != thread();
        steps.append(step);
    }, Qt::DirectConnection);
    QCOMPARE(post.postString(QStringLiteral("<session_request/>")), 0);
    QVERIFY(!elsewhere);
    QVERIFY(!steps.isEmpty());
    QVERIFY(post.responseData().size() >= 200000);
}

LUMO_TEST(TestNetworkingWait)
#include "tst_networkingwait.moc"
