/*
 * Runs the protocol actions against a local order server process: lists built by the factory go to
 * a runner, and the tests check its result, the last answer, the recorded boxes and what is left
 * in the key account manager, the customer record and the store list. These objects are static
 * state shared by the tests, so init() clears sessions, customer data, answers and boxes each
 * time, while the store list and the hooks are left to the tests that use them. A typical failure
 * test signs on, injects a server fault, runs an action and compares the requests the server
 * received.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "order/etcustomer.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etorderxmlbuilder.h"
#include "transfer/etsessionrenewal.h"
#include "ui/etrequestercontroller.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace {

using ActionRc = ETRequesterController;

// Has to be called while the actions still exist, that is before their runner goes out of scope. A
// null entry becomes the text "null", so it shows up as a difference in the comparison instead of
// a crash.
QStringList actionRequestNames(const QList<ETNetworkingAction *> &actions)
{
    QStringList names;
    for (const ETNetworkingAction *action : actions)
        names.append(action ? action->requestName() : QStringLiteral("null"));
    return names;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check the content.
QByteArray actionFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty code counts as no coupon: the first row of factoryLists_data() expects no
// couponcheck_request for it.
ETCoupon actionCoupon(const QString &code)
{
    ETCoupon coupon;
    coupon.setCode(code);
    return coupon;
}

// Runs the list and gives the runner's result; the runner deletes the actions.
bool actionRun(const QList<ETNetworkingAction *> &actions)
{
    // The runner goes with the end of this function and takes the actions along, so the caller
    // must not use a pointer it passed in. Tests that need the last answer or an action's state
    // afterwards keep a runner of their own.
    ETNetworkingController runner(actions);
    return runner.runWithProgress();
}

// The roads that use a key account's session.
enum class ActionSessionRoad { WizardStart, EndSessionActions, EndSessionClient, CDOrderDeclaration };

// Goes the road for the key account; its result, and the code it ended with in *code.
bool actionSessionRoad(ActionSessionRoad road, int keyAccount, int *code)
{
    // This road goes past the actions and the runner, so its code comes from the client object and
    // not from a runner's last answer.
    if (road == ActionSessionRoad::EndSessionClient) {
        const bool ended = ETNetworking::instance()->endSession(keyAccount, QStringLiteral("normal"));
        *code = ETNetworking::instance()->errorCode();
        return ended;
    }
    QList<ETNetworkingAction *> actions;
    // Declared out here and not in the branch that uses it, because the folder is deleted with
    // this object and has to exist until the run further down has written into it.
    QTemporaryDir cdFolder;
    if (road == ActionSessionRoad::WizardStart) {
        // The first page of the order wizard: server choice, session, the price lists.
        actions = ETNetworkingFactory::createSessionActions(0, ETCoupon());
        // Needs the real key account id: 0 stands for the default key account in the session
        // actions, but gives an empty list here.
        actions << ETNetworkingFactory::createPriceListActions(keyAccount);
    } else if (road == ActionSessionRoad::CDOrderDeclaration) {
        // Written from the basket with the session of its time.
        actions << ETNetworkingFactory::createCDOrderDeclarationAction(
            QDir(cdFolder.path()), keyAccount,
            QStringLiteral("<cdorderdeclaration_request ordertxt=\"yes\">\n <ocsid>%1</ocsid>\n</cdorderdeclaration_request>\n")
                .arg(ETKeyAccountManager::instance()->sessionId(keyAccount)));
    } else {
        // Makes one action for each key account that has a session, so the number of requests on
        // this road depends on how many were signed on before.
        actions = ETNetworkingFactory::createEndSessionActions(true);
    }
    ETNetworkingController runner(actions);
    const bool succeeded = runner.runWithProgress();
    *code = runner.lastAnswer().errorCode();
    return succeeded;
}

} // namespace

// Lets addColumn() and QFETCH carry the enum in a QVariant. The macro specialises a Qt template,
// so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(ActionSessionRoad)

// The dialogs' protocol actions, their lists and the runner, against a local order server.
class TestNetworkingActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the first and last of these four once for the whole class, the two between
    // them around each test function and, where there is a _data function, around each of its
    // rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test pairs a test with its rows by name: X_data() fills the table that X() reads with
    // QFETCH, so the two have to be renamed together.
    void factoryLists_data();
    void factoryLists();
    void endSessionAndAllLoginLists();
    void runnerEmptyAndNull();
    void loginRoad();
    void wrongLoginAndSessionChecks();
    void registrationAndUserData();
    void locationLists();
    void couponCheck();
    void securityQuestion();
    void retryThroughTheRequester();
    void forgottenSession_data();
    void forgottenSession();
    void sessionThatCannotBeRenewed();
    void lostAnswerOfAChange_data();
    void lostAnswerOfAChange();
    void cdOrderLineValues_data();
    void cdOrderLineValues();
    void cdOrderDeclaration_data();
    void cdOrderDeclaration();
    void cdOrderDeclarationOfTheClient();

private:
    // Server choice (the -S server), session and login of the demo customer.
    bool signOn(int keyAccount = 0);

    // One server process serves all the tests. It is started in initTestCase(), once the
    // configuration is set, and stopped in cleanupTestCase(); between tests it is only told to
    // reset.
    std::unique_ptr<OrderServerProcess> m_server;
};

void TestNetworkingActions::initTestCase()
{
    // The path comes from a macro at build time, so the resources are taken from the source tree
    // and no installation is needed.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETNetworking::resetForTests();
    // The server is local, so a proxy configured on the machine must not come between.
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    // Several tests compare the names and the bytes of the requests the server received, so it has
    // to keep them.
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    // A failed check in initTestCase() keeps the test functions from running, which spares a row
    // of connection errors when the server did not start.
    QVERIFY(m_server->isListening());
    QVERIFY(OrderServerProcess::installCaBundle());
}

void TestNetworkingActions::init()
{
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    // Boxes are answered without being shown.
    ActionRc::setBatchMode(true);
    // An answer left in the queue by one test would answer a box of the next, and tests that count
    // boxes would also count the old ones.
    ActionRc::clearAnswers();
    ActionRc::clearRecordedBoxes();
    // Empties the server's log of received requests, so that a test compares only its own.
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // The session id and the session state are kept apart, so both are put back. State 0 means not
    // signed on; a state left over from an earlier test would drop the login from
    // createAllLoginActions().
    for (int id : manager->keyAccountIds()) {
        manager->clearSessionId(id);
        manager->setSessionState(id, 0);
    }
    manager->clearSignOns();
    ETCustomer::instance()->clear();
}

void TestNetworkingActions::cleanup()
{
    m_server->showOutputIfFailed();
}

void TestNetworkingActions::cleanupTestCase()
{
    // The static state the tests set outlives this object, so it is put back by hand here.
    m_server.reset();
    ActionRc::setBatchMode(false);
    ActionRc::clearAnswers();
    // Comes before ETPlatformIndependent is reset below, because the path is asked from it.
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETNetworkingActionCouponCheck::setBasketHook({});
    ETStore::clearStores();
    for (int id : ETKeyAccountManager::instance()->keyAccountIds()) {
        ETKeyAccountManager::instance()->clearSessionId(id);
        ETKeyAccountManager::instance()->setSessionState(id, 0);
    }
    ETCustomer::instance()->clear();
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETNetworking::resetForTests();
}

// Signs on with the login the test server accepts. Key account 0 stands for the default one, and
// the empty coupon keeps the list at server choice, session and login. A session that is still
// valid is reused, so calling this twice does not change the session id.
bool TestNetworkingActions::signOn(int keyAccount)
{
    return actionRun(ETNetworkingFactory::createLoginActions(keyAccount, QStringLiteral("kunde@lumo.example"),
                                                             QStringLiteral("lumo"), ETCoupon()));
}

void TestNetworkingActions::factoryLists_data()
{
    // The number picks the factory call in the switch of factoryLists(). A new row needs a case
    // there too, otherwise its list stays empty.
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("names");

    // The request name of the server choice, the action that stands before the session request in
    // the session and login lists.
    const QString choice = QStringLiteral("nothing");
    QTest::newRow("session, no coupon") << 0 << QStringList{choice, QStringLiteral("session_request")};
    QTest::newRow("session with a coupon")
        << 1 << QStringList{choice, QStringLiteral("session_request"), QStringLiteral("couponcheck_request")};
    QTest::newRow("login, no coupon")
        << 2 << QStringList{choice, QStringLiteral("session_request"), QStringLiteral("login_request")};
    QTest::newRow("login with a coupon") << 3
                                         << QStringList{choice, QStringLiteral("session_request"),
                                                        QStringLiteral("login_request"),
                                                        QStringLiteral("couponcheck_request")};
    QTest::newRow("price lists") << 4 << QStringList{QStringLiteral("articlelist_request"),
                                                     QStringLiteral("transferlist_request")};
    // Without a real key account there are no price lists to ask for. The result is an empty list
    // and not a null entry, and the runner takes it as success.
    QTest::newRow("price lists of key account 0") << 5 << QStringList{};
    // The new customer is logged in right after he was added. The list holds no session request;
    // registrationAndUserData() opens the session first.
    QTest::newRow("registration") << 6 << QStringList{QStringLiteral("useradd_request"), QStringLiteral("login_request")};
}

void TestNetworkingActions::factoryLists()
{
    QFETCH(int, list);
    QFETCH(QStringList, names);
    QList<ETNetworkingAction *> actions;
    switch (list) {
    case 0: actions = ETNetworkingFactory::createSessionActions(0, actionCoupon(QString())); break;
    case 1: actions = ETNetworkingFactory::createSessionActions(0, actionCoupon(QStringLiteral("LUMO10"))); break;
    case 2: actions = ETNetworkingFactory::createLoginActions(0, QStringLiteral("a"), QStringLiteral("b"), ETCoupon()); break;
    case 3:
        actions = ETNetworkingFactory::createLoginActions(0, QStringLiteral("a"), QStringLiteral("b"),
                                                          actionCoupon(QStringLiteral("X")));
        break;
    case 4: actions = ETNetworkingFactory::createPriceListActions(1); break;
    case 5: actions = ETNetworkingFactory::createPriceListActions(0); break;
    case 6: actions = ETNetworkingFactory::createRegistrationActions(0); break;
    }
    // Never run: the runner is here only to own the actions, and it is made before the comparison
    // so that they are deleted even when the comparison fails and returns.
    ETNetworkingController runner(actions);
    QCOMPARE(actionRequestNames(actions), names);
}

void TestNetworkingActions::endSessionAndAllLoginLists()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QList<int> ids = manager->keyAccountIds();
    // The lines below take the first two ids, so fewer would read past the end of the list.
    QVERIFY(ids.size() >= 2);
    // The time lies a minute ahead, so both sessions count as valid while the test runs.
    manager->setSession(ids.at(0), QStringLiteral("s0"), QDateTime::currentDateTimeUtc().addSecs(60));
    manager->setSession(ids.at(1), QStringLiteral("s1"), QDateTime::currentDateTimeUtc().addSecs(60));
    // Both key accounts have a session, but only the second has signed on. This separates the two
    // lists: the end goes by the session, the login by the state.
    manager->setSessionState(ids.at(0), 0);
    manager->setSessionState(ids.at(1), 2);
    {
        const QList<ETNetworkingAction *> ends = ETNetworkingFactory::createEndSessionActions(false);
        ETNetworkingController runner(ends);
        // init() cleared the other sessions, so exactly the two set above are ended. The argument
        // false turns into the mode "abort" in the request.
        QCOMPARE(actionRequestNames(ends), QStringList(2, QStringLiteral("endsession_request")));
        QVERIFY(ends.first()->requestDocument().contains(QLatin1String("mode=\"abort\"")));
    }
    // Who has signed on gets only the price lists.
    const QList<ETNetworkingAction *> logins = ETNetworkingFactory::createAllLoginActions();
    ETNetworkingController runner(logins);
    QStringList expected;
    // Making the end actions must not have changed the state, since nothing was run.
    QCOMPARE(manager->sessionState(ids.at(0)), 0);
    // With the four key accounts that forgottenSession() expects, the states are 0, 2, 0, 0. That
    // gives 4 + 2 + 4 + 4 = 14 names: session, login and two price lists where the state is 0,
    // only the price lists where it is 2. The first key account gets a session request although it
    // has a session.
    for (int id : ids) {
        if (manager->sessionState(id) == 0)
            expected << QStringLiteral("session_request") << QStringLiteral("login_request");
        expected << QStringLiteral("articlelist_request") << QStringLiteral("transferlist_request");
    }
    QCOMPARE(actionRequestNames(logins), expected);
}

void TestNetworkingActions::runnerEmptyAndNull()
{
    // No actions, or only null ones, count as success both with and without progress, and no box
    // appears. A list from the factory can therefore be run without looking at it first.
    QVERIFY(actionRun({}));
    QVERIFY(actionRun({nullptr}));
    // The list type is written out because the runner can also be made from a single action
    // pointer, which a bare nullptr could mean as well.
    ETNetworkingController plain(QList<ETNetworkingAction *>{nullptr});
    QVERIFY(plain.run());
    QVERIFY(ActionRc::recordedBoxes().isEmpty());
}

void TestNetworkingActions::loginRoad()
{
    QVERIFY(signOn());
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // signOn() passed 0, and the session is found at the default key account.
    const int id = manager->defaultKeyAccount();
    QVERIFY(manager->hasSession(id));
    // A second run reuses the session: the session action sends nothing.
    const QString session = manager->sessionId(id);
    QVERIFY(signOn());
    QCOMPARE(manager->sessionId(id), session);
    // The price lists of the session's key account, and the end of the session.
    QVERIFY(actionRun(ETNetworkingFactory::createPriceListActions(id)));
    QVERIFY(actionRun(ETNetworkingFactory::createEndSessionActions(true)));
    QVERIFY(!manager->hasSession(id));
}

void TestNetworkingActions::wrongLoginAndSessionChecks()
{
    QVERIFY(!actionRun(ETNetworkingFactory::createLoginActions(0, QStringLiteral("kunde@lumo.example"),
                                                              QStringLiteral("falsch"), ETCoupon())));
    // The runner showed the error (wrong login) and did not repeat.
    const QList<ActionRc::Box> boxes = ActionRc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    // The box text carries the error code in square brackets; 2 is the refused login.
    QVERIFY(boxes.first().text.contains(QLatin1String("[2]")));

    // A session the server does not know is replaced by a new one; the customer never
    // signed on, so the user data are refused him as to anyone.
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int id = manager->defaultKeyAccount();
    // By its time this session is still valid, so the action sends it instead of opening a new one
    // first. Only the server's answer shows that it is unknown.
    manager->setSession(id, QStringLiteral("unknown"), QDateTime::currentDateTimeUtc().addSecs(60));
    auto *info = ETNetworkingFactory::createUserInfoAction(0);
    ETNetworkingController runner(info);
    QVERIFY(!runner.run());
    // This is the answer to the repeat in the new session. The 2 is the refusal for want of a
    // login; an unknown session has code 4, as the rows of forgottenSession_data() show.
    QCOMPARE(runner.lastAnswer().errorCode(), 2);
    QVERIFY(manager->hasSession(id));
    QVERIFY(manager->sessionId(id) != QLatin1String("unknown"));
}

void TestNetworkingActions::registrationAndUserData()
{
    ETCustomer *customer = ETCustomer::instance();
    // The server refuses an address it already has, so the time in milliseconds makes a new one
    // for each run.
    const QString email = QStringLiteral("neu-%1@lumo.example").arg(QDateTime::currentMSecsSinceEpoch());
    customer->setValue(QStringLiteral("email"), email);
    customer->setValue(QStringLiteral("password"), QStringLiteral("Kanarien-Passwort-9"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Neumann"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Bonn"));
    // The registration list has no session request of its own, so the session is opened
    // beforehand.
    QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(0, ETCoupon())));
    QVERIFY(actionRun(ETNetworkingFactory::createRegistrationActions(0)));
    // The same address a second time is refused.
    QVERIFY(!actionRun({new ETNetworkingActionUserAdd(0)}));

    // A change, then the data read back.
    customer->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    QVERIFY(actionRun({ETNetworkingFactory::createUserChangeAction(0)}));
    // Emptied so that the values checked below can only have come from the server. The empty
    // password further down means something for the same reason: the record no longer held one,
    // and the answers brought none.
    customer->clear();
    QVERIFY(actionRun({ETNetworkingFactory::createUserInfoAction(0), ETNetworkingFactory::createAddressInfoAction(0)}));
    QCOMPARE(customer->value(QStringLiteral("email")), email);
    QCOMPARE(customer->value(QStringLiteral("lastname")), QStringLiteral("Neumann"));
    QCOMPARE(customer->value(QStringLiteral("city")), QStringLiteral("Köln"));
    // This test never set the field, so the value comes from the server and follows the changed
    // city.
    QCOMPARE(customer->value(QStringLiteral("shipcity")), QStringLiteral("Köln"));
    // Secrets never come back.
    QCOMPARE(customer->value(QStringLiteral("password")), QString());

    // A new password by the login data change.
    QVERIFY(actionRun({ETNetworkingFactory::createPasswordChangeAction(0, false, true, false, QString(),
                                                                        QStringLiteral("neu"), QString(), QString())}));
    // With the session gone, the login list has to open a new one and sign on there with the new
    // password, instead of going on in the session of the registration.
    ETKeyAccountManager::instance()->clearSessionId(ETKeyAccountManager::instance()->defaultKeyAccount());
    QVERIFY(actionRun(ETNetworkingFactory::createLoginActions(0, email, QStringLiteral("neu"), ETCoupon())));
}

void TestNetworkingActions::locationLists()
{
    QVERIFY(signOn());
    QVERIFY(actionRun({ETNetworkingFactory::createLocationListAction(0, QStringLiteral("50667"))}));
    // Each answer replaces the list and does not add to it: 2 stores here, then 1, then none. The
    // store pointers are fetched again after each run for that reason.
    QCOMPARE(ETStore::stores().size(), 2);
    QCOMPARE(ETStore::stores().first()->id(), 17);
    QVERIFY(actionRun({ETNetworkingFactory::createLocationListByIdAction(0, QStringLiteral("42"))}));
    QCOMPARE(ETStore::stores().size(), 1);
    QVERIFY(ETStore::stores().first()->oneLineText().contains(QLatin1String("Berlin")));
    // Nothing found empties the list.
    QVERIFY(actionRun({ETNetworkingFactory::createLocationListByCityAction(0, QStringLiteral("Atlantis"))}));
    // An answer without stores still counts as success, so the run above passes and only the list
    // tells that nothing was found.
    QVERIFY(ETStore::stores().isEmpty());
}

void TestNetworkingActions::couponCheck()
{
    QList<ETCoupon> applied;
    // The hook stands in for the basket and collects each coupon handed to it. It refers to the
    // local list, hence its removal in the last line.
    ETNetworkingActionCouponCheck::setBasketHook([&applied](const ETCoupon &coupon) { applied.append(coupon); });
    QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(0, actionCoupon(QStringLiteral("LUMO10")))));
    QCOMPARE(applied.size(), 1);
    QVERIFY(applied.first().isValid());
    QCOMPARE(applied.first().code(), QStringLiteral("LUMO10"));
    // Only the code was set on the coupon sent, so the campaign number shows that the hook gets
    // the coupon as completed from the server's answer.
    QCOMPARE(applied.first().campaignNumber(), QStringLiteral("4711"));

    QVERIFY(!actionRun({ETNetworkingFactory::createCouponCheckAction(0, actionCoupon(QStringLiteral("FALSCH")))}));
    // A refused code makes the run fail and does not reach the hook, so the count stays at 1.
    QCOMPARE(applied.size(), 1);
    ETNetworkingActionCouponCheck::setBasketHook({});
}

void TestNetworkingActions::securityQuestion()
{
    QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(0, ETCoupon())));
    auto *question = ETNetworkingFactory::createSecurityQuestionAction(0, QStringLiteral("kunde@lumo.example"));
    // A runner of its own, because the question is read from the last answer after the run and
    // actionRun() would have dropped it.
    ETNetworkingController runner(question);
    QVERIFY(runner.run());
    QCOMPARE(ETNetworking::childText(runner.lastAnswer().content(), QStringLiteral("question")),
             QStringLiteral("Name des ersten Haustiers?"));
    QVERIFY(actionRun({ETNetworkingFactory::createSecurityAnswerAction(0, QStringLiteral("kunde@lumo.example"),
                                                                       QStringLiteral("Bello"))}));
    // Also kept apart from actionRun(), to tell the wrong answer, code 80, from any other failure.
    ETNetworkingController wrong(
        ETNetworkingFactory::createSecurityAnswerAction(0, QStringLiteral("kunde@lumo.example"), QStringLiteral("Rex")));
    QVERIFY(!wrong.run());
    QCOMPARE(wrong.lastAnswer().errorCode(), 80);
}

void TestNetworkingActions::retryThroughTheRequester()
{
    QVERIFY(signOn());
    // The server is busy once (1000); the user chooses to try again.
    QVERIFY(m_server->control(QStringLiteral("inject userinfo_request:code=1000*1")));
    // In this box No is the button that tries again and Cancel the one that gives up. In the box
    // of lostAnswerOfAChange() it is Yes that sends again and No that gives up, so the answers
    // cannot be swapped between the tests. The fault is injected once, so the repeat succeeds
    // after a single box.
    ActionRc::queueAnswer(ActionRc::No);
    QVERIFY(actionRun({ETNetworkingFactory::createUserInfoAction(0)}));
    QCOMPARE(ActionRc::recordedBoxes().size(), 1);

    // Declined: the next action does not run.
    QVERIFY(m_server->control(QStringLiteral("inject userinfo_request:code=1000*1")));
    ActionRc::queueAnswer(ActionRc::Cancel);
    auto *second = ETNetworkingFactory::createLocationListAction(0, QStringLiteral("50667"));
    // Had the second action run, it would have filled the list with the two stores that
    // locationLists() finds for the same text. Starting from an empty list makes the check below
    // tell.
    ETStore::clearStores();
    QVERIFY(!actionRun({ETNetworkingFactory::createUserInfoAction(0), second}));
    QVERIFY(ETStore::stores().isEmpty());
}

void TestNetworkingActions::forgottenSession_data()
{
    QTest::addColumn<ActionSessionRoad>("road");
    // Whether the customer signed on with his login, and the password the record holds.
    QTest::addColumn<bool>("signedOn");
    QTest::addColumn<QString>("password");
    // The requests the server receives from the one it forgot the sessions for on.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("box"); // empty: no box

    const QString articles = QStringLiteral("articlelist_request");
    const QString transfers = QStringLiteral("transferlist_request");
    const QString session = QStringLiteral("session_request");
    const QString login = QStringLiteral("login_request");
    const QString end = QStringLiteral("endsession_request");
    // The first article request still carries the forgotten session and is refused. A new session
    // and a login follow, the refused request is repeated, and the list goes on with the
    // transfers, all without a box.
    QTest::newRow("signed on: a new session, signed on again")
        << ActionSessionRoad::WizardStart << true << "lumo" << QStringList{articles, session, login, articles, transfers}
        << 0 << "";
    // Who had only a session gets only a session back: no login request is sent.
    QTest::newRow("session only: a new session")
        << ActionSessionRoad::WizardStart << false << "" << QStringList{articles, session, articles, transfers} << 0 << "";
    // The password was changed elsewhere: the customer signs on himself, told why on the
    // login page, and the refused one is not tried again.
    QTest::newRow("the login is refused now: no box")
        << ActionSessionRoad::WizardStart << true << "falsch" << QStringList{articles, session, login} << 4 << "";
    // The document already has the old session id written into it, so repeating it means putting
    // the new id in its place. The check on the forgotten id in forgottenSession() would fail on a
    // plain repeat.
    QTest::newRow("CD order declaration written with the old session")
        << ActionSessionRoad::CDOrderDeclaration << true << "lumo"
        << QStringList{QStringLiteral("cdorderdeclaration_request"), session, login,
                       QStringLiteral("cdorderdeclaration_request")}
        << 0 << "";
    // With nothing to sign on with, no new session is even opened: one request goes out and the
    // code stays 4.
    QTest::newRow("no password to sign on again with: no box")
        << ActionSessionRoad::WizardStart << true << "" << QStringList{articles} << 4 << "";
    // Every key account's session ends, though the server knows none of them.
    QTest::newRow("end of the sessions")
        << ActionSessionRoad::EndSessionActions << true << "lumo" << QStringList{end, end, end, end} << 0 << "";
    // The client reports the 4 as it is and sends nothing more, whereas the actions in the row
    // before take the same answer as success with code 0.
    QTest::newRow("end of the session by the client")
        << ActionSessionRoad::EndSessionClient << true << "lumo" << QStringList{end} << 4 << "";
}

void TestNetworkingActions::forgottenSession()
{
    QFETCH(ActionSessionRoad, road);
    QFETCH(bool, signedOn);
    QFETCH(QString, password);
    QFETCH(QStringList, requests);
    QFETCH(int, code);
    QFETCH(QString, box);
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int id = manager->defaultKeyAccount();
    // The end actions cover each key account with a session, so all of them need one to give the
    // four requests of that row. The other roads use only the default key account.
    const QList<int> signedOnAt = road == ActionSessionRoad::EndSessionActions ? manager->keyAccountIds() : QList<int>{id};
    QCOMPARE(signedOnAt.size(), road == ActionSessionRoad::EndSessionActions ? 4 : 1);
    for (int keyAccount : signedOnAt) {
        if (signedOn)
            QVERIFY(signOn(keyAccount));
        else
            QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(keyAccount, ETCoupon())));
    }
    // What the login page left in the customer record.
    ETCustomer::instance()->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    // Set apart from the password signOn() used, so that the first login succeeds and the renewal
    // meets what the row holds: the right password, a wrong one or none.
    ETCustomer::instance()->setValue(QStringLiteral("password"), password);
    const QString forgotten = manager->sessionId(id);
    QVERIFY(!forgotten.isEmpty());
    QList<int> asked;
    QList<ETSessionRenewal::Outcome> why;
    // Called when the renewal cannot sign the customer on by itself; it notes the key account and
    // the reason.
    ETSessionRenewal::setSignOnHook([&asked, &why](int keyAccount, ETSessionRenewal::Outcome outcome) {
        asked.append(keyAccount);
        why.append(outcome);
    });
    // The hook refers to the two local lists, so the guard removes it on each way out, also when a
    // failed check returns early.
    const auto dropHook = qScopeGuard([] { ETSessionRenewal::setSignOnHook({}); });
    // The server restarts: it knows no session any more.
    QVERIFY(m_server->control(QStringLiteral("reset\ninject *:forgetsessions*1")));

    int ended = 0;
    QCOMPARE(actionSessionRoad(road, id, &ended), code == 0);
    QCOMPARE(ended, code);
    // The reset emptied the log just before the road began, so it starts with the road's own first
    // request. That one may still carry the forgotten id, which is why the loop below starts at 1.
    const QList<QByteArray> received = m_server->requests();
    QCOMPARE(OrderServerProcess::requestNames(received), requests);
    // An id the server refused is never sent again.
    for (qsizetype i = 1; i < received.size(); ++i)
        QVERIFY2(!received.at(i).contains(forgotten.toUtf8()), received.at(i).constData());
    const QList<ActionRc::Box> boxes = ActionRc::recordedBoxes();
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(boxes.first().text, box);
    // Only the two roads that go on working need a session afterwards. The end roads leave none
    // even when the server answers 4, and neither does a refused login, although its session
    // request went through.
    const bool renewed =
        (road == ActionSessionRoad::WizardStart || road == ActionSessionRoad::CDOrderDeclaration) && code == 0;
    QCOMPARE(manager->hasSession(id), renewed);
    if (renewed)
        QVERIFY(manager->sessionId(id) != forgotten);
    for (int keyAccount : signedOnAt)
        QCOMPARE(manager->hasSession(keyAccount), renewed);
    // The customer is asked to sign on only on the wizard's road, and only if he had signed on
    // before. The wrong password gives SignOnRefused, the empty one SignOnNeeded; the client's
    // road also ends with 4 but asks nobody.
    const bool signOnAsked = road == ActionSessionRoad::WizardStart && signedOn && code == 4;
    QCOMPARE(asked, signOnAsked ? QList<int>{id} : QList<int>{});
    if (signOnAsked) {
        QCOMPARE(why.first(), password.isEmpty() ? ETSessionRenewal::Outcome::SignOnNeeded
                                                 : ETSessionRenewal::Outcome::SignOnRefused);
        // A refused password is not held any more.
        QVERIFY(ETCustomer::instance()->value(QStringLiteral("password")).isEmpty());
    }
}

void TestNetworkingActions::sessionThatCannotBeRenewed()
{
    QVERIFY(signOn());
    ETCustomer::instance()->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    // Held in the record so that the renewal itself works. The failure must come from the repeated
    // request and not from the login.
    ETCustomer::instance()->setValue(QStringLiteral("password"), QStringLiteral("lumo"));
    // The server forgets the session again as soon as the request is asked in the new one.
    QVERIFY(m_server->control(QStringLiteral("inject articlelist_request:forgetsessions*2")));
    ActionRc::queueAnswer(ActionRc::Cancel);
    ETNetworkingController runner(ETNetworkingFactory::createPriceListActions(1));
    QVERIFY(!runner.runWithProgress());
    // The fault is injected twice, for the request and for its repeat in the renewed session.
    // After that the runner renews no further and ends with a code of its own instead of the
    // server's 4.
    QCOMPARE(runner.lastAnswer().errorCode(), ETNetworkingError::sessionNotRenewedCode);
    // One box, in the customer's words, offering to try again.
    const QList<ActionRc::Box> boxes = ActionRc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("<qt>Der Server kennt Ihre Sitzung nicht mehr")),
             qPrintable(boxes.first().text));
    QVERIFY(!boxes.first().text.contains(QStringLiteral("Ungültige Session ID")));
    // No is the button that tries again, as in retryThroughTheRequester(); the queued Cancel
    // declined it.
    QCOMPARE(boxes.first().buttons[1], int(ActionRc::No));

    // The next request that needs the session does not go out without one: a new session
    // is opened and signed on first.
    QVERIFY(!ETKeyAccountManager::instance()->hasSession(1));
    // Empties the log again, so that the three requests compared below are those of this single
    // action.
    QVERIFY(m_server->control(QStringLiteral("reset")));
    QVERIFY(actionRun({ETNetworkingFactory::createAddressInfoAction(1)}));
    const QList<QByteArray> requests = m_server->requests();
    QCOMPARE(OrderServerProcess::requestNames(requests),
             (QStringList{QStringLiteral("session_request"), QStringLiteral("login_request"),
                          QStringLiteral("addressinfo_request")}));
    // An empty element can be written in two ways in XML, so both are looked for.
    for (const QByteArray &request : requests)
        QVERIFY2(!request.contains("<ocsid></ocsid>") && !request.contains("<ocsid/>"), request.constData());
}

void TestNetworkingActions::lostAnswerOfAChange_data()
{
    // "drop" closes the connection after the change was made, "drop=reset" resets it.
    QTest::addColumn<QString>("drop");
    // The customer's word in the box: send it again or not.
    QTest::addColumn<bool>("again");
    QTest::newRow("closed, not sent again") << "drop" << false;
    QTest::newRow("reset, not sent again") << "drop=reset" << false;
    QTest::newRow("reset, sent again on his word") << "drop=reset" << true;
}

void TestNetworkingActions::lostAnswerOfAChange()
{
    QFETCH(QString, drop);
    QFETCH(bool, again);
    QVERIFY(signOn());
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Neumann"));
    // The two commands stand on lines of their own: first the log is emptied, so the sign-on does
    // not count, then the answer to one change is dropped. The repeat, if there is one, gets its
    // answer.
    QVERIFY(m_server->control(QStringLiteral("reset\ninject userchange_request:%1*1").arg(drop)));
    // Spares the test the wait between attempts. The guard below sets -1 again on each way out, as
    // the setting is static and would reach later tests.
    ETNetworkingCurl::setRetryPauseForTests(0);
    const auto restore = qScopeGuard([] { ETNetworkingCurl::setRetryPauseForTests(-1); });
    // Yes sends the change again in this box, and No leaves it at the first attempt.
    ActionRc::queueAnswer(again ? ActionRc::Yes : ActionRc::No);
    ETNetworkingController runner(ETNetworkingFactory::createUserChangeAction(0));
    QCOMPARE(runner.runWithProgress(), again);
    // Sent once by the transport, and a second time only on the customer's word.
    QCOMPARE(OrderServerProcess::requestNames(m_server->requests()),
             QStringList(again ? 2 : 1, QStringLiteral("userchange_request")));
    QCOMPARE(runner.lastAnswer().errorCode(), again ? 0 : ETNetworkingError::answerLostCode);
    const QList<ActionRc::Box> boxes = ActionRc::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("Sie ist möglicherweise schon gespeichert")),
             qPrintable(boxes.first().text));
    // The change did arrive the first time.
    QVERIFY(actionRun({ETNetworkingFactory::createUserInfoAction(0)}));
    QCOMPARE(customer->value(QStringLiteral("lastname")), QStringLiteral("Neumann"));
}

void TestNetworkingActions::cdOrderLineValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("order");

    QTest::newRow("plain") << "CUSTOMERID=1234567\nORDERID=42\n" << "1234567" << "42";
    // The separator may be an equals sign or a colon. Blanks and the carriage return at the ends
    // go, and a run of blanks inside becomes one: " 12  34 \r" gives "12 34".
    QTest::newRow("blanks and CR") << "CUSTOMERID= 12  34 \r\nORDERID:42\r\n" << "12 34" << "42";
    // The second ORDERID is ignored, and the missing CUSTOMERID gives an empty string rather than
    // an error.
    QTest::newRow("first line wins") << "ORDERID=1\nORDERID=2\n" << "" << "1";
    QTest::newRow("none") << "X=1" << "" << "";
}

void TestNetworkingActions::cdOrderLineValues()
{
    QFETCH(QString, text);
    QFETCH(QString, customer);
    QFETCH(QString, order);
    QCOMPARE(ETNetworkingActionSendCDOrderDeclaration::lineValue(text, QStringLiteral("CUSTOMERID")), customer);
    QCOMPARE(ETNetworkingActionSendCDOrderDeclaration::lineValue(text, QStringLiteral("ORDERID")), order);
}

void TestNetworkingActions::cdOrderDeclaration_data()
{
    QTest::addColumn<QString>("injection");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("code");

    QTest::newRow("accepted") << "" << true << 0;
    // The declaration is still sent in this row; the failure, 2000, comes when the answer is to be
    // written.
    QTest::newRow("folder not writable") << "" << false << 2000;
    // A customer id with a path or a blank in it is refused with 1014, and no order.txt is written
    // from that answer.
    QTest::newRow("customer id with a path") << "cdorderdeclaration_request:customerid=LU../../etc" << true << 1014;
    QTest::newRow("customer id with a blank") << "cdorderdeclaration_request:customerid=LU12 34" << true << 1014;
    // Registered, but the answer is lost: not sent again unasked.
    QTest::newRow("answer lost") << "cdorderdeclaration_request:drop=reset" << true << 2010;
}

void TestNetworkingActions::cdOrderDeclaration()
{
    QFETCH(QString, injection);
    QFETCH(bool, writable);
    QFETCH(int, code);
    QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(0, ETCoupon())));
    if (!injection.isEmpty())
        QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    QTemporaryDir folder;
    // The subfolder is never created, so nothing can be written there, whatever rights the test
    // runs with.
    const QDir cdFolder(writable ? folder.path() : folder.filePath(QStringLiteral("missing")));
    // The declaration of the basket comes with the basket; the answer step needs only its form.
    auto *action = static_cast<ETNetworkingActionSendCDOrderDeclaration *>(ETNetworkingFactory::createCDOrderDeclarationAction(
        cdFolder, 0, QStringLiteral("<cdorderdeclaration_request ordertxt=\"yes\">\n <ocsid></ocsid>\n</cdorderdeclaration_request>\n")));
    // The runner owns the action, but both live to the end of the function, so the order name can
    // still be read after the run.
    ETNetworkingController runner(action);
    QCOMPARE(runner.run(), code == 0);
    QCOMPARE(runner.lastAnswer().errorCode(), code);
    // Exactly one in each row: no failure here, not even the lost answer, makes the action send
    // the declaration a second time by itself.
    QCOMPARE(OrderServerProcess::requestNames(m_server->requests()).count(QStringLiteral("cdorderdeclaration_request")), 1);
    const QString orderText = folder.filePath(QStringLiteral("order.txt"));
    if (code != 0) {
        // A failure leaves neither an order name nor a file, so a caller cannot take a half
        // finished order for a good one.
        QVERIFY(action->orderName().isEmpty());
        QVERIFY(!QFileInfo::exists(orderText));
        return;
    }
    const QByteArray text = actionFileBytes(orderText);
    QVERIFY(text.contains("CUSTOMERID=LU"));
    // The order id is taken from the file that was written and then looked for in two other
    // places, the end of the order name and the key account manager. All three have to agree.
    const QString orderId = ETNetworkingActionSendCDOrderDeclaration::lineValue(QString::fromLatin1(text), QStringLiteral("ORDERID"));
    QVERIFY(action->orderName().endsWith(QLatin1Char('_') + orderId));
    QVERIFY(ETNetworkingActionSendCDOrderDeclaration::isSafeName(action->orderName()));
    QCOMPARE(ETKeyAccountManager::instance()->orderIdText(ETKeyAccountManager::instance()->defaultKeyAccount()), orderId);
}

void TestNetworkingActions::cdOrderDeclarationOfTheClient()
{
    QVERIFY(actionRun(ETNetworkingFactory::createSessionActions(0, ETCoupon())));
    ETNetworking *client = ETNetworking::instance();
    // The client sends the document as it is given, so the session id is put into the empty ocsid
    // element beforehand.
    const QString document = ETNetworkingAction::fillSession(
        QStringLiteral("<cdorderdeclaration_request ordertxt=\"yes\">\n <ocsid></ocsid>\n</cdorderdeclaration_request>\n"),
        ETKeyAccountManager::instance()->sessionId(ETKeyAccountManager::instance()->defaultKeyAccount()));
    QString text;
    QString number;
    QVERIFY(client->sendCDOrderDeclaration(document, &text, &number));
    // The number handed out separately has to be the one in the text. An empty number would pass
    // this line, so the next one rules it out.
    QVERIFY(text.contains(QLatin1String("ORDERID=") + number));
    QVERIFY(!number.isEmpty());
    QVERIFY(m_server->control(QStringLiteral("inject cdorderdeclaration_request:code=1000*1")));
    // The server is busy just once, so a silent repeat would have succeeded. The false result
    // shows that the client leaves repeating to its caller.
    QVERIFY(!client->sendCDOrderDeclaration(document, &text, &number));
    QCOMPARE(client->errorCode(), 1000);
}

// The class has Q_OBJECT but is defined in a source file and not in a header, so its meta-object
// code is included below, after the definition.
LUMO_TEST(TestNetworkingActions)
#include "tst_networkingactions.moc"
