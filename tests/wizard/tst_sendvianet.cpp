#include "fulldisk.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"

#include "../order/preparationfixture.h"
#include "../transfer/keptorderrecords.h"
#include "../transfer/orderserverprocess.h"
#include "orderroadhelpers.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimageloader.h"
#include "items/etitemfotobook.h"
#include "items/etthumbnailreader.h"
#include "items/etwindowpicturewait.h"
#include "order/etcustomer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etprogressevent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etuploadevents.h"
#include "transfer/etuploadresume.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr int sendPrintKeyAccount = 1;
constexpr int sendBookKeyAccount = 2;
constexpr int sendBudgetKeyAccount = 5;

// Watches the events that reach the send screen, in order: "P" a preparation step,
// "T:<text>" a status text of the upload thread, "I" a picture being uploaded.
class SendEventWatch : public QObject
{
public:
    QStringList seen;
    std::function<void(const QString &)> onEvent;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        QString entry;
        const int type = int(event->type());
        if (type == ETProgressEvent::EventType)
            entry = QStringLiteral("P");
        else if (type == ETSetTextEvent::Type)
            entry = QStringLiteral("T:") + ETEvent::received<ETSetTextEvent>(event)->text();
        else if (type == ETUploadImageEvent::Type)
            entry = QStringLiteral("I");
        if (!entry.isEmpty()) {
            seen.append(entry);
            if (onEvent)
                onEvent(entry);
        }
        return false;
    }
};

// The online wizard without its customer screens: these tests sign on and fill the
// customer record in code, as those screens would leave them.
class SendOnlyWizardFactory : public ETWizardFactoryApplication
{
public:
    void addUserScreens(ETOrderWizard *) override {}
};

int sendOrderLogFiles()
{
    return int(QDir(ETNetworking::orderLogDirectory()).entryList(QDir::Files).size());
}

} // namespace

// The send screen and the final screen in the online wizard against a local order server:
// a basket of print orders (and a photo book), signed on and filled in code as the login
// and form pages would leave it, sent order by order with the faults the server injects.
class TestSendViaNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void onlineWizardSequence();
    void unknownOrderWayBuildsNoWizard();
    void sendsEveryOrder();
    void firstOfTwoOrdersFails();
    void firstOfTwoFailsAfterItsDeclaration();
    void sessionTheServerForgot_data();
    void sessionTheServerForgot();
    void sessionsOfSeveralKeyAccountsForgotten();
    void uploadRefusedForTheSession_data();
    void uploadRefusedForTheSession();
    void lostAnswerFoundOut_data();
    void lostAnswerFoundOut();
    void lostFinishWhoseSessionIsGone();
    void fullPoolIsToldOnce_data();
    void fullPoolIsToldOnce();
    void paymentDataGoOnlyWhereProtected_data();
    void paymentDataGoOnlyWhereProtected();
    void cancelInTheSecondOfThree();
    void cancelBeforeAnyOrderWentOut();
    void droppedConnectionMidUpload();
    void retrySendsNoSecondDeclaration();
    void sameOrderSentTwice();
    void eventsAfterAFailedWizardReachNothing();
    void bookUploadShowsOnlyPictures();
    void heldPictureIsNamedAndCancelled();

private:
    // The orders of the key accounts in the basket, signed on and selected; the book's page
    // gets a text (sent as a page of its own) when asked.
    bool fillBasket(const QList<int> &keyAccounts, bool bookText = false);
    // Signs the customer on at the key account and selects its order.
    static bool signOn(int keyAccount);
    // Runs the online wizard until it shows its final page or has closed.
    void runWizard();
    ETWizardScreenSendViaNet *sendScreen() const;
    ETWizardScreenNetFinal *finalScreen() const;

    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<PreparationFixture> m_fixture;
    std::unique_ptr<ETOrderWizard> m_wizard;
    SendEventWatch m_watch;
};

void TestSendViaNet::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
}

void TestSendViaNet::init()
{
    KeptOrderRecords::removeAll();
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    // Budget prints with a print size, so that the third key account has an order to send.
    QVERIFY(m_fixture->orders().resources().write(
        QStringLiteral("productlist.5.xml"),
        "<productlist><product format_id=\"50\" visible_name=\"9x13 Spar\"><size width=\"1063\" height=\"1535\" "
        "dots_per_mm=\"0\" left=\"0\" top=\"0\"/><prices><price price=\"9\" art_id=\"1050\"/></prices>"
        "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=PRINT</line><line>SCALE=50</line></order_txt_lines>"
        "</product></productlist>"));
    QVERIFY(m_fixture->prepareDocuments());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    ETNetworking::setUploadPauses(0, 0, 0);
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETProgramUpdateController::instance()->setOutcomeForTests(true, false);
    ETRequesterController::clearRecordedBoxes();
    m_watch.seen.clear();
    m_watch.onEvent = nullptr;

    // The customer as the form pages leave the record.
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    customer->setValue(QStringLiteral("password"), QStringLiteral("lumo"));
    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Frau"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Erika"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Muster"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Domplatz 1"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("50667"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    customer->setValue(QStringLiteral("country"), QStringLiteral("Deutschland"));
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(3);
}

void TestSendViaNet::cleanup()
{
    m_wizard.reset();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    manager->clearSignOns();
    KeptOrderRecords::removeAll();
    m_server->showOutputIfFailed();
    m_fixture.reset();
    ETProgramUpdateController::instance()->resetForTests();
    ETRequesterController::clearAnswers();
}

void TestSendViaNet::cleanupTestCase()
{
    m_server.reset();
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

bool TestSendViaNet::fillBasket(const QList<int> &keyAccounts, bool bookText)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (int keyAccount : keyAccounts) {
        if (keyAccount == sendPrintKeyAccount) {
            ETImage *a = m_fixture->photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
            ETImage *b = m_fixture->photo(QStringLiteral("b.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
            if (!a || !b || !basket->addItem(a, m_fixture->product(QStringLiteral("10x15")), 2, -1)
                || !basket->addItem(b, m_fixture->product(QStringLiteral("20x30")), 1, -1))
                return false;
        } else if (keyAccount == sendBudgetKeyAccount) {
            ETImage *c = m_fixture->photo(QStringLiteral("c.jpg"), PreparationFixture::cornerPicture(QSize(900, 600)));
            if (!c || !basket->addItem(c, m_fixture->product(QStringLiteral("9x13 Spar")), 3, -1))
                return false;
        } else {
            ETPhotoFunModelFotoBook *model = PreparationFixture::newBook(2);
            ETPhotoFunPage *page = model->pages().at(3);
            auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 800, 600), 0, true);
            page->addArea(frame, true);
            ETImage *d = m_fixture->photo(QStringLiteral("d.jpg"), PreparationFixture::cornerPicture(QSize(1200, 900)));
            if (!d)
                return false;
            frame->setContent(d, 0, 0, 1.0, false);
            if (bookText) {
                auto *text = new ETPhotoFunText(page, QRect(100, 1000, 1000, 300), 0, false);
                page->addArea(text, true);
                text->setText(QStringLiteral("Hallo Welt"));
            }
            auto *book = new ETItemFotoBook(model);
            if (!basket->addItem(book, book->product(), 1, -1))
                return false;
        }
        if (!signOn(keyAccount))
            return false;
    }
    return basket->selectedOrders().size() == keyAccounts.size();
}

bool TestSendViaNet::signOn(int keyAccount)
{
    ETNetworkingController login(ETNetworkingFactory::createLoginActions(
        keyAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    if (!login.run())
        return false;
    ETOrderGroup::instance()->setOrderSelected(keyAccount, true);
    return true;
}

void TestSendViaNet::runWizard()
{
    SendOnlyWizardFactory factory;
    m_wizard.reset(factory.createOnlineWizard());
    // As the login screen does for a registered customer.
    m_wizard->setOrderBranch(true);
    sendScreen()->installEventFilter(&m_watch);
    m_wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_wizard->isVisible() || m_wizard->currentScreen() == finalScreen(),
                             LumoTest::busyMachineWaitMs);
}

ETWizardScreenSendViaNet *TestSendViaNet::sendScreen() const
{
    return static_cast<ETWizardScreenSendViaNet *>(m_wizard->screenByName(ETWizardFactory::sendScreenName));
}

ETWizardScreenNetFinal *TestSendViaNet::finalScreen() const
{
    return static_cast<ETWizardScreenNetFinal *>(m_wizard->screenByName(ETWizardFactory::finalNetScreenName));
}

void TestSendViaNet::onlineWizardSequence()
{
    ETNetworking::instance()->raiseError(5000);
    ETWizardFactoryApplication factory;
    std::unique_ptr<ETOrderWizard> wizard(factory.createOnlineWizard());
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Assistent für die Onlinebestellung"));
    QStringList names;
    for (ETWizardScreen *screen : wizard->screens())
        names.append(screen->name());
    // The customer's screens come first; the send and final screens close the road.
    QCOMPARE(names.first(), QStringLiteral("NetworkLoginScreen"));
    QCOMPARE(names.mid(names.size() - 2), (QStringList{QStringLiteral("sendViaNet"), QStringLiteral("finalNetScreen")}));
    QCOMPARE(wizard->pageStack()->count(), names.size());
    QVERIFY(wizard->isNetworkBranch());
    QVERIFY(!wizard->isOrderBranch());
    QVERIFY(wizard->updateCheck());
    QVERIFY(!wizard->isCDForStore());
    QVERIFY(wizard->screenByName(QStringLiteral("finalNetScreen"))->isFinal());
    QVERIFY(!wizard->screenByName(QStringLiteral("sendViaNet"))->isFinal());
    // Both belong to the order road: before the login they take no part.
    QVERIFY(!wizard->screenByName(QStringLiteral("sendViaNet"))->appropriate());
    wizard->setOrderBranch(true);
    QVERIFY(wizard->screenByName(QStringLiteral("finalNetScreen"))->appropriate());
    QCOMPARE(ETNetworking::instance()->errorCode(), 0);

    // The basket's online way gets the same wizard.
    std::unique_ptr<ETOrderWizard> ordered(factory.createOrderWizard());
    QVERIFY(ordered);
    QCOMPARE(ordered->windowTitle(), wizard->windowTitle());
}

void TestSendViaNet::unknownOrderWayBuildsNoWizard()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(2);
    const int lines = basket->count();
    const LogCapture log;
    ETWizardFactoryApplication factory;
    QVERIFY(!factory.createOrderWizard());
    QVERIFY(LogCapture::text().contains(QLatin1String("unknown InputSource in ETOrderTable: 2")));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, ETRequesterController::instance()->titleAttention());
    QCOMPARE(basket->count(), lines);
    QCOMPARE(basket->inputSource(), 2);
}

void TestSendViaNet::sendsEveryOrder()
{
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBookKeyAccount}));
    QPointer<ETWizardScreenSendViaNet> screen;
    runWizard();
    screen = sendScreen();
    QVERIFY(m_wizard->isVisible());
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(m_wizard->failedOrders().isEmpty());
    // The send screen gave up the upload events when it was left.
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);
    QVERIFY(screen->isComplete());
    // Each order was prepared, then transmitted: declaration, then the pictures.
    const QStringList texts = m_watch.seen.filter(QRegularExpression(QStringLiteral("^T:")));
    QCOMPARE(texts, (QStringList{QStringLiteral("T:Auftragsdaten übertragen"), QStringLiteral("T:Bilder übertragen"),
                                 QStringLiteral("T:Auftragsdaten übertragen"), QStringLiteral("T:Bilder übertragen")}));
    QVERIFY(m_watch.seen.indexOf(QStringLiteral("P")) < m_watch.seen.indexOf(texts.first()));

    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QString printNumber = manager->orderIdText(sendPrintKeyAccount);
    const QString bookNumber = manager->orderIdText(sendBookKeyAccount);
    QVERIFY(printNumber.toInt() > 0 && bookNumber.toInt() > 0);
    // The sessions ended with the orders.
    QVERIFY(!manager->hasLiveSession());
    const QString confirmation = finalScreen()->browser()->toPlainText();
    QVERIFY2(confirmation.contains(printNumber.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    QVERIFY2(confirmation.contains(bookNumber.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    QVERIFY(!confirmation.contains(QStringLiteral("nicht übertragen")));
    QVERIFY(!m_wizard->nextButton()->isVisible());
    QVERIFY(!m_wizard->cancelButton()->isVisible());
    QVERIFY(m_wizard->finishButton()->isVisible());

    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    // What the order summary does with an accepted wizard.
    ETOrderGroup::instance()->removeAllOfSelection(true);
    QVERIFY(ETOrderGroup::instance()->isEmpty());
}

void TestSendViaNet::firstOfTwoOrdersFails()
{
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBudgetKeyAccount}));
    // The first declaration is refused; the customer does not try again.
    QVERIFY(m_server->control(QStringLiteral("inject orderdeclaration_request:code=1002*1")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    runWizard();

    QVERIFY(m_wizard->isVisible());
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
    ETOrderGroup *basket = ETOrderGroup::instance();
    QVERIFY(!basket->isOrderSelected(sendPrintKeyAccount));
    QVERIFY(basket->isOrderSelected(sendBudgetKeyAccount));
    const QString budgetNumber = ETKeyAccountManager::instance()->orderIdText(sendBudgetKeyAccount);
    QVERIFY(budgetNumber.toInt() > 0);
    QCOMPARE(ETKeyAccountManager::instance()->orderIdText(sendPrintKeyAccount), QStringLiteral("0"));
    // The confirmation names the sent order's number and the order that stays behind.
    const QString confirmation = finalScreen()->browser()->toPlainText();
    QVERIFY2(confirmation.contains(budgetNumber.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    QVERIFY2(confirmation.contains(QStringLiteral("konnten nicht übertragen werden")), qPrintable(confirmation));
    QCOMPARE(m_server->received().size(), 1);

    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    basket->removeAllOfSelection(true);
    QCOMPARE(basket->orderForKeyAccount(sendBudgetKeyAccount)->count(), 0);
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
}

void TestSendViaNet::firstOfTwoFailsAfterItsDeclaration()
{
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBudgetKeyAccount}));
    // The first order is declared, then its upload control is refused; the customer does not
    // try again.
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:code=1002*1")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QString printSession = manager->sessionId(sendPrintKeyAccount);
    const QString budgetSession = manager->sessionId(sendBudgetKeyAccount);
    runWizard();

    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
    // The second order is declared on its own and goes out.
    QCOMPARE(m_watch.seen.count(QStringLiteral("T:Auftragsdaten übertragen")), 2);
    QVERIFY(manager->orderIdText(sendBudgetKeyAccount).toInt() > 0);
    QCOMPARE(manager->orderIdText(sendPrintKeyAccount), QStringLiteral("0"));
    QCOMPARE(m_server->sessionEnds(), QStringList{QStringLiteral("normal ") + budgetSession});

    // The failed order's declaration is not to be carried out: its session ends as aborted.
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    QCOMPARE(m_server->sessionEnds(),
             (QStringList{QStringLiteral("normal ") + budgetSession, QStringLiteral("abort ") + printSession}));
    QVERIFY(!manager->hasLiveSession());
}

void TestSendViaNet::sessionTheServerForgot_data()
{
    // The server forgets its sessions (a restart, a time-out) before the request named.
    QTest::addColumn<QString>("forgetBefore");
    QTest::addColumn<int>("skip");
    // A fault of the first request for a new session, and the customer's answer to its box.
    QTest::addColumn<QString>("sessionFault");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("box"); // how the one box begins; empty: no box
    QTest::addColumn<bool>("sent");

    QTest::newRow("declaration") << "orderdeclaration_request" << 0 << "" << 0 << "" << true;
    QTest::newRow("upload control of the second round") << "uploadctrl_request" << 1 << "" << 0 << "" << true;
    QTest::newRow("order finish") << "orderfinish_request" << 0 << "" << 0 << "" << true;
    QTest::newRow("no new session now")
        << "orderdeclaration_request" << 0 << "code=999" << 0
        << "<qt>Wöchentliche Wartungsarbeiten auf dem Server. Versuchen Sie es später noch einmal.</qt> [999]" << false;
    QTest::newRow("no new session at first, tried again")
        << "orderdeclaration_request" << 0 << "code=1000" << int(ETRequesterController::No)
        << "Der Server kann derzeit die Anfrage nicht beantworten. [1000]" << true;
}

void TestSendViaNet::sessionTheServerForgot()
{
    QFETCH(QString, forgetBefore);
    QFETCH(int, skip);
    QFETCH(QString, sessionFault);
    QFETCH(int, answer);
    QFETCH(QString, box);
    QFETCH(bool, sent);
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QString forgotten = manager->sessionId(sendPrintKeyAccount);
    QVERIFY(m_server->control(QStringLiteral("reset\ninject %1:forgetsessions*1+%2").arg(forgetBefore).arg(skip)));
    if (!sessionFault.isEmpty())
        QVERIFY(m_server->control(QStringLiteral("inject session_request:%1*1").arg(sessionFault)));
    if (answer != 0)
        ETRequesterController::queueAnswer(answer);
    const int logsBefore = sendOrderLogFiles();
    runWizard();

    const QList<QByteArray> requests = m_server->requests();
    const qsizetype forgottenAt = OrderServerProcess::requestIndex(requests, forgetBefore, skip);
    QVERIFY(forgottenAt >= 0);
    const QString again = OrderServerProcess::refusedSessionsSentAgain(requests, forgottenAt);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(boxes.first().text.startsWith(box), qPrintable(boxes.first().text));
    if (!sent) {
        // The order stays and nothing is left to resume.
        QVERIFY(!m_wizard->isVisible());
        QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
        QCOMPARE(ETOrderGroup::instance()->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
        QVERIFY(!manager->hasSession(sendPrintKeyAccount));
        QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QLatin1Char('/') + QString::number(sendPrintKeyAccount)));
        return;
    }
    // The order was declared anew in a new session and went out whole.
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(m_wizard->failedOrders().isEmpty());
    QVERIFY(manager->orderIdText(sendPrintKeyAccount).toInt() > 0);
    const QList<QByteArray> declarations = OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request"));
    QCOMPARE(declarations.size(), 2);
    QCOMPARE(OrderRoad::elementText(declarations.first(), QStringLiteral("ocsid")), forgotten);
    const QString renewed = OrderRoad::elementText(declarations.last(), QStringLiteral("ocsid"));
    QVERIFY(!renewed.isEmpty() && renewed != forgotten);
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("login_request")).size(), 1);
    QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QLatin1Char('/') + QString::number(sendPrintKeyAccount)));
    // One order, one order log, though it was declared twice.
    QCOMPARE(sendOrderLogFiles(), logsBefore + 1);
}

void TestSendViaNet::uploadRefusedForTheSession_data()
{
    // The server forgets the session at the second picture: it answers the post with code 4,
    // or it restarts and the post's connection is reset.
    QTest::addColumn<QString>("faults");
    // Requests that may still carry the forgotten id: a stop the program sends before it can
    // know that the session is gone.
    QTest::addColumn<QStringList>("carryingTheOldId");
    QTest::newRow("answered with code 4") << "inject upload:forgetsessions*1+1" << QStringList();
    // libcurl posts the picture once more on a new connection, and that answer says code 4.
    QTest::newRow("restart resets the connection")
        << "inject upload:forgetsessions*1+1\ninject upload:drop=reset*1+1" << QStringList();
}

// Code 4 on a picture ends the session at once: no further picture, stop or upload control
// goes out with the refused id; the order is declared anew in a new session and sent whole.
void TestSendViaNet::uploadRefusedForTheSession()
{
    QFETCH(QString, faults);
    QFETCH(QStringList, carryingTheOldId);
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    const QString forgotten = ETKeyAccountManager::instance()->sessionId(sendPrintKeyAccount);
    QVERIFY(m_server->control(QStringLiteral("reset\n") + faults));
    runWizard();

    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(ETKeyAccountManager::instance()->orderIdText(sendPrintKeyAccount).toInt() > 0);
    // After the post the server refused, no post under an upload id of the old session but
    // that very post sent again by libcurl, where the reset left it unanswered.
    const QList<OrderServerProcess::UploadPost> posts = m_server->uploadPosts();
    qsizetype refusedAt = -1;
    for (qsizetype i = 0; i < posts.size() && refusedAt < 0; ++i) {
        if (posts.at(i).code == ETNetworkingError::invalidSessionCode)
            refusedAt = i;
    }
    QVERIFY(refusedAt >= 1);
    qsizetype after = refusedAt + 1;
    if (after < posts.size() && posts.at(after).uplid == posts.at(refusedAt).uplid)
        ++after;
    for (qsizetype i = after; i < posts.size(); ++i)
        QVERIFY2(posts.at(i).session != forgotten, qPrintable(posts.at(i).uplid));
    // Of the protocol requests after the first upload control, only those named carry the old
    // id; the rest of the order went out in the new session.
    const QList<QByteArray> requests = m_server->requests();
    const qsizetype firstControl = OrderServerProcess::requestIndex(requests, QStringLiteral("uploadctrl_request"));
    QStringList carrying;
    for (qsizetype i = firstControl + 1; i < requests.size(); ++i) {
        if (OrderRoad::elementText(requests.at(i), QStringLiteral("ocsid")) == forgotten)
            carrying.append(QString::fromUtf8(requests.at(i)).contains(QStringLiteral("bulk_stop"))
                                ? QStringLiteral("bulk_stop")
                                : OrderServerProcess::requestNames({requests.at(i)}).value(0));
    }
    QCOMPARE(carrying, carryingTheOldId);
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request")).size(), 2);
}

void TestSendViaNet::lostAnswerFoundOut_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("drop");
    QTest::newRow("declaration, connection closed") << "orderdeclaration_request" << "drop";
    QTest::newRow("declaration, connection reset") << "orderdeclaration_request" << "drop=reset";
    QTest::newRow("finish, connection closed") << "orderfinish_request" << "drop";
    QTest::newRow("finish, connection reset") << "orderfinish_request" << "drop=reset";
}

// The server carries out the declaration or the finish, and its answer is lost: the upload
// control tells whether the order is open. A declaration that arrived is not sent again; an
// order no longer open after its finish went out was finished, once.
void TestSendViaNet::lostAnswerFoundOut()
{
    QFETCH(QString, request);
    QFETCH(QString, drop);
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    QVERIFY(m_server->control(QStringLiteral("reset\ninject %1:%2*1").arg(request, drop)));
    const int logsBefore = sendOrderLogFiles();
    runWizard();

    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(m_wizard->failedOrders().isEmpty() && m_wizard->uncertainOrders().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    const QList<QByteArray> requests = m_server->requests();
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request")).size(), 1);
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderfinish_request")).size(), 1);
    QCOMPARE(m_server->received().size(), 2);
    QCOMPARE(sendOrderLogFiles(), logsBefore + 1);
    const QString confirmation = finalScreen()->browser()->toPlainText();
    if (request == QLatin1String("orderfinish_request")) {
        // Finished, but its number came in the answer that was lost.
        QVERIFY2(confirmation.contains(QStringLiteral("kommt mit der Auftragsbestätigung per E-Mail")),
                 qPrintable(confirmation));
    } else {
        QVERIFY(ETKeyAccountManager::instance()->orderIdText(sendPrintKeyAccount).toInt() > 0);
    }
    QVERIFY(!QFileInfo::exists(ETUploadResume::recordFolder(sendPrintKeyAccount)));
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
}

// The finish went out and its answer was lost; the server forgot the session before the
// upload control could tell whether it arrived. No new declaration: the customer is told that
// the order may have arrived, with its data, and it stays in the basket; sending the same
// basket again needs his word.
void TestSendViaNet::lostFinishWhoseSessionIsGone()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    const QString session = ETKeyAccountManager::instance()->sessionId(sendPrintKeyAccount);
    // The third upload control is the question after the finish.
    QVERIFY(m_server->control(QStringLiteral("reset\ninject orderfinish_request:drop=reset*1\n"
                                             "inject uploadctrl_request:forgetsessions*1+2")));
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    runWizard();

    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->uncertainOrders(), QList<int>{sendPrintKeyAccount});
    QVERIFY(m_wizard->failedOrders().isEmpty());
    const QList<QByteArray> requests = m_server->requests();
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request")).size(), 1);
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderfinish_request")).size(), 1);
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("session_request")).size(), 0);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("möglicherweise angekommen"))
                 && boxes.first().text.contains(QStringLiteral("2 x 10x15")),
             qPrintable(boxes.first().text));
    // It stays in the basket; nothing acted on its session; its record tells a later start
    // that the finish may have gone out.
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
    QVERIFY(!basket->isOrderSelected(sendPrintKeyAccount));
    QVERIFY(!m_server->sessionEnds().contains(QStringLiteral("abort ") + session));
    const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(sendPrintKeyAccount);
    QVERIFY(kept && kept->finishMayHaveGoneOut);

    // The same basket once more: the customer is asked, and says no.
    m_wizard.reset();
    ETRequesterController::clearRecordedBoxes();
    QVERIFY(signOn(sendPrintKeyAccount));
    ETRequesterController::queueAnswer(ETRequesterController::No);
    runWizard();
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("zweimal")));
    QCOMPARE(OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("orderdeclaration_request")).size(), 1);
    QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
    QVERIFY(ETUploadResume::has(sendPrintKeyAccount));
    ETUploadResume::remove(sendPrintKeyAccount);
}

void TestSendViaNet::sessionsOfSeveralKeyAccountsForgotten()
{
    // The server restarts during the upload of the first order: the second order's key
    // account lost its session too, unknown to the program until its declaration is refused.
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBookKeyAccount, sendBudgetKeyAccount}));
    QVERIFY(m_server->control(QStringLiteral("reset\ninject uploadctrl_request:forgetsessions*1")));
    runWizard();

    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(m_wizard->failedOrders().isEmpty());
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int keyAccount : {sendPrintKeyAccount, sendBookKeyAccount, sendBudgetKeyAccount})
        QVERIFY(manager->orderIdText(keyAccount).toInt() > 0);
    const QList<QByteArray> requests = m_server->requests();
    const QString again = OrderServerProcess::refusedSessionsSentAgain(
        requests, OrderServerProcess::requestIndex(requests, QStringLiteral("uploadctrl_request")));
    QVERIFY2(again.isEmpty(), qPrintable(again));
    // Each order was declared anew once its key account's session was found gone.
    QCOMPARE(OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request")).size(), 3 + 3);
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(manager->keyAccountsWithSession().isEmpty());
}

void TestSendViaNet::fullPoolIsToldOnce_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestSendViaNet::fullPoolIsToldOnce()
{
    // A print that did not fit was named, then a vaguer note on the disk followed.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QTemporaryDir base;
    const QString full = base.filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(full));
    QVERIFY(disk.makeFull());
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    runWizard();

    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Schreibfehler"));
    const QRegularExpression told(QStringLiteral("^<qt>Die Datei %1/I(_\\d+)?\\.jpg konnte nicht geschrieben werden, "
                                                 "weil der Datenträger voll ist\\.<br>Bitte schaffen Sie Platz und "
                                                 "versuchen Sie es noch einmal\\.</qt>$")
                                      .arg(QRegularExpression::escape(full)));
    QVERIFY2(told.match(boxes.first().text).hasMatch(), qPrintable(boxes.value(0).text));
    // Nothing was declared, and the order stays in the basket.
    QCOMPARE(m_watch.seen.count(QStringLiteral("T:Auftragsdaten übertragen")), 0);
    QCOMPARE(ETOrderGroup::instance()->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
}

void TestSendViaNet::paymentDataGoOnlyWhereProtected_data()
{
    QTest::addColumn<int>("deliveryType");
    // "-Y" (certificates unchecked) or "http" (the controller the order would go to).
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("sent");
    QTest::newRow("card, certificates unchecked") << 1 << "-Y" << false;
    QTest::newRow("debit, certificates unchecked") << 2 << "-Y" << false;
    QTest::newRow("external debit, certificates unchecked") << 12 << "-Y" << false;
    QTest::newRow("card over http") << 1 << "http" << false;
    QTest::newRow("bill, certificates unchecked") << 3 << "-Y" << true;
}

// Card and bank data would be left out of a declaration to a server that does not protect
// them: such an order is not sent at all, and the customer is told.
void TestSendViaNet::paymentDataGoOnlyWhereProtected()
{
    QFETCH(int, deliveryType);
    QFETCH(QString, connection);
    QFETCH(bool, sent);
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setDeliveryType(deliveryType);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString controller = network->serverUrl;
    const auto restore = qScopeGuard([network, controller] {
        network->serverUrl = controller;
        ETApplicationConfig::instance()->validateServerCertificate = true;
    });
    if (connection == QLatin1String("http"))
        network->serverUrl = QString(controller).replace(QStringLiteral("https://"), QStringLiteral("http://"));
    else
        ETApplicationConfig::instance()->validateServerCertificate = false;
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("paid by card or debit is not sent")));
    runWizard();

    qsizetype declared = 0;
    for (const QByteArray &request : m_server->requests())
        declared += request.contains("<orderdeclaration_request") ? 1 : 0;
    QCOMPARE(declared, sent ? 1 : 0);
    QCOMPARE(m_server->received().isEmpty(), !sent);
    if (sent) {
        QCOMPARE(m_wizard->currentScreen(), finalScreen());
        QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
        return;
    }
    // Nothing went out: the wizard closed, the order stays, one box says why.
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
    // (Over http the end of the session fails too, and says so in a box of its own.)
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY(!boxes.isEmpty());
    QVERIFY2(boxes.first().text.contains(QStringLiteral("Zahlungsdaten")), qPrintable(boxes.value(0).text));
    QCOMPARE(std::count_if(boxes.cbegin(), boxes.cend(),
                           [](const ETRequesterController::Box &box) { return box.text.contains(QStringLiteral("Zahlungsdaten")); }),
             1);
    QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QStringLiteral("/1")));
}

void TestSendViaNet::cancelInTheSecondOfThree()
{
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBookKeyAccount, sendBudgetKeyAccount}));
    // Each order asks the upload control twice; the second order's first question hangs.
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:delay=0*2\n"
                                             "inject uploadctrl_request:delay=3600000*1")));
    int picturesTexts = 0;
    m_watch.onEvent = [this, &picturesTexts](const QString &entry) {
        if (entry == QStringLiteral("T:Bilder übertragen") && ++picturesTexts == 2)
            QMetaObject::invokeMethod(m_wizard->cancelButton(), &QPushButton::click, Qt::QueuedConnection);
    };
    const QHash<QString, QString> before = m_server->received();
    runWizard();

    // The first order went out before the cancel: the wizard confirms it instead of closing.
    QVERIFY(m_wizard->isVisible());
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    // The hanging request, answered only after an hour, was given up, not waited for.
    QVERIFY(sendScreen()->isCancelled());
    // The third order was not prepared after the cancel.
    const qsizetype cancelledAt = m_watch.seen.lastIndexOf(QStringLiteral("T:Bilder übertragen"));
    QVERIFY(!m_watch.seen.mid(cancelledAt).contains(QStringLiteral("P")));
    QCOMPARE(m_watch.seen.count(QStringLiteral("T:Auftragsdaten übertragen")), 2);
    QCOMPARE(m_server->received().size() - before.size(), 2);
    QVERIFY(m_wizard->failedOrders().isEmpty());
    QCOMPARE(m_wizard->cancelledOrders(), (QList<int>{sendBookKeyAccount, sendBudgetKeyAccount}));

    // The sent order's number is shown and can be printed; the cancelled ones are named.
    const QString printNumber = ETKeyAccountManager::instance()->orderIdText(sendPrintKeyAccount);
    QVERIFY(printNumber.toInt() > 0);
    const QString confirmation = finalScreen()->browser()->toPlainText();
    QVERIFY2(confirmation.contains(printNumber.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    QVERIFY2(confirmation.contains(QStringLiteral("Die Übertragung wurde abgebrochen. Folgende Aufträge wurden nicht "
                                                  "übertragen und bleiben im Warenkorb:")),
             qPrintable(confirmation));
    QVERIFY(!confirmation.contains(QStringLiteral("konnten nicht übertragen werden")));
    auto *print = finalScreen()->page()->findChild<QPushButton *>(QStringLiteral("printBon"));
    QVERIFY(print && print->isVisible() && print->isEnabled());
    QVERIFY(m_wizard->finishButton()->isVisible());
    QVERIFY(!m_wizard->cancelButton()->isVisible());

    // Finishing takes out the sent order only; the cancelled ones stay, nothing of them sent.
    ETOrderGroup *basket = ETOrderGroup::instance();
    QVERIFY(basket->isOrderSelected(sendPrintKeyAccount));
    QVERIFY(!basket->isOrderSelected(sendBookKeyAccount));
    QVERIFY(!basket->isOrderSelected(sendBudgetKeyAccount));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const QString bookSession = manager->sessionId(sendBookKeyAccount);
    const QString budgetSession = manager->sessionId(sendBudgetKeyAccount);
    QVERIFY(!bookSession.isEmpty() && !budgetSession.isEmpty());
    const QStringList endsBefore = m_server->sessionEnds();
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    basket->removeAllOfSelection(true);
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 0);
    QCOMPARE(basket->orderForKeyAccount(sendBookKeyAccount)->count(), 1);
    QCOMPARE(basket->orderForKeyAccount(sendBudgetKeyAccount)->count(), 1);
    // Closing ended the sessions that were still open: those of the orders that did not go
    // out as aborted, the declared one with its picture in flight as well as the other.
    QVERIFY(!manager->hasLiveSession());
    QCOMPARE(m_server->sessionEnds().mid(endsBefore.size()),
             (QStringList{QStringLiteral("abort ") + bookSession, QStringLiteral("abort ") + budgetSession}));
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);
}

void TestSendViaNet::cancelBeforeAnyOrderWentOut()
{
    QVERIFY(fillBasket({sendPrintKeyAccount, sendBudgetKeyAccount}));
    // The first order's first upload question hangs; the customer cancels meanwhile.
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:delay=60000*1")));
    m_watch.onEvent = [this](const QString &entry) {
        if (entry == QStringLiteral("T:Bilder übertragen"))
            QMetaObject::invokeMethod(m_wizard->cancelButton(), &QPushButton::click, Qt::QueuedConnection);
    };
    runWizard();

    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(m_wizard->cancelledOrders(), (QList<int>{sendPrintKeyAccount, sendBudgetKeyAccount}));
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
    QCOMPARE(basket->orderForKeyAccount(sendBudgetKeyAccount)->count(), 1);
    QVERIFY(m_server->received().isEmpty());
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);
}

void TestSendViaNet::droppedConnectionMidUpload()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    // Every upload loses its connection halfway; the customer does not try again.
    QVERIFY(m_server->control(QStringLiteral("inject upload:cut")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    runWizard();

    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(m_wizard->failedOrders(), QList<int>{sendPrintKeyAccount});
    // The order stays, with its lines, and nothing counts as sent.
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
    QVERIFY(!basket->isOrderSelected(sendPrintKeyAccount));
    QVERIFY(m_server->received().isEmpty());
    QVERIFY(m_watch.seen.contains(QStringLiteral("I")));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
}

void TestSendViaNet::retrySendsNoSecondDeclaration()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    // The server is not reached for the order's finish once; the customer tries again.
    QVERIFY(m_server->control(QStringLiteral("inject orderfinish_request:code=5000*1")));
    ETRequesterController::queueAnswer(ETRequesterController::No);
    const int declarations = sendOrderLogFiles();
    runWizard();

    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(sendOrderLogFiles(), declarations + 1);
    QCOMPARE(m_watch.seen.count(QStringLiteral("T:Auftragsdaten übertragen")), 1);
    QCOMPARE(m_watch.seen.count(QStringLiteral("T:Bilder übertragen")), 2);
    QVERIFY(ETKeyAccountManager::instance()->orderIdText(sendPrintKeyAccount).toInt() > 0);
    QCOMPARE(m_server->received().size(), 2);
}

void TestSendViaNet::sameOrderSentTwice()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    // The prepared files as the upload finds them, after the upload's record was kept.
    const QString pool = ETImageDiskHandlingPool::instance()->workDir().absolutePath();
    QMap<QString, uint> modes;
    m_watch.onEvent = [&modes, &pool](const QString &entry) {
        if (entry == QStringLiteral("I") && modes.isEmpty())
            modes = FileTree::fileModes(pool);
    };
    runWizard();
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(!modes.isEmpty());
    // The record held links to the prepared files; removing it with the finished order
    // leaves them as they were.
    QCOMPARE(FileTree::fileModes(pool), modes);
    m_wizard->finishButton()->click();
    m_wizard.reset();
    m_watch.onEvent = nullptr;
    m_watch.seen.clear();
    const qsizetype firstOrder = m_server->received().size();
    QVERIFY(firstOrder > 0);

    // The customer sends the same order once more in this session.
    QVERIFY(signOn(sendPrintKeyAccount));
    runWizard();
    QCOMPARE(m_wizard->currentScreen(), finalScreen());
    QVERIFY(m_wizard->failedOrders().isEmpty());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    QCOMPARE(m_server->received().size(), 2 * firstOrder);
    const QMap<QString, uint> after = FileTree::fileModes(pool);
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        QCOMPARE(after.value(it.key()), it.value());
        QVERIFY2(it.value() & 0400, qPrintable(it.key()));
    }
}

void TestSendViaNet::eventsAfterAFailedWizardReachNothing()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    QVERIFY(m_server->control(QStringLiteral("inject orderdeclaration_request:code=1002")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    runWizard();
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);

    // Events still on their way to the screen when the wizard goes, and events a late
    // upload would post, reach nothing.
    QPointer<QObject> screen = sendScreen();
    ETEvent::post<ETUploadProgressTotalEvent>(screen, 1000);
    ETEvent::post<ETUploadProgressEvent>(screen, 500);
    ETEvent::post<ETUploadImageEvent>(screen, QStringLiteral("/nowhere.jpg"));
    ETEvent::post<ETSetTextEvent>(screen, QStringLiteral("Bilder übertragen"));
    m_wizard.reset();
    QVERIFY(!screen);
    QCoreApplication::processEvents();
    const LogCapture log;
    ETNetworking late(ETNetworkingSettings::current(), ETNetworking::instance()->eventReceiver());
    QCOMPARE(late.eventReceiver(), nullptr);
    ETEvent::post<ETUploadProgressEvent>(ETNetworking::instance()->eventReceiver(), 700);
    QCoreApplication::processEvents();
    QVERIFY(LogCapture::text().contains(QLatin1String("no receiver for event 1003")));
}

void TestSendViaNet::bookUploadShowsOnlyPictures()
{
    // The screen's thumbnails are read as always, only the files asked for are noted.
    std::mutex mutex;
    QStringList asked;
    ETThumbnailReader::setReaderForTests([&mutex, &asked](const QString &path, const QSize &size) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            asked.append(QFileInfo(path).fileName());
        }
        return ETImageLoader::loadThumbnail(QFileInfo(path), size);
    });
    const auto restoreReader = qScopeGuard([] { ETThumbnailReader::setReaderForTests({}); });
    QVERIFY(fillBasket({sendBookKeyAccount}, true));
    const LogCapture log;
    runWizard();
    QCOMPARE(m_wizard->currentScreen(), finalScreen());

    // The book's pages and its project file went out with its picture.
    QStringList sent;
    for (const QString &path : m_server->received())
        sent.append(QFileInfo(path).suffix().toLower());
    QVERIFY2(sent.contains(QStringLiteral("pdf")) && sent.contains(QStringLiteral("qpb"))
                 && sent.contains(QStringLiteral("jpg")),
             qPrintable(sent.join(QLatin1Char(' '))));
    QCOMPARE(m_watch.seen.count(QStringLiteral("I")), sent.size());
    // Only the picture was read for the screen; nothing else was taken for a broken picture.
    // The screen's reader runs on its own thread: it may not have come to the picture yet.
    const auto readOne = [&mutex, &asked] {
        const std::lock_guard<std::mutex> lock(mutex);
        return !asked.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(readOne(), LumoTest::busyMachineWaitMs);
    m_wizard.reset();
    const std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(!asked.isEmpty());
    for (const QString &name : asked)
        QVERIFY2(name.endsWith(QLatin1String(".jpg")), qPrintable(name));
    QVERIFY2(!LogCapture::text().contains(QLatin1String("broken")), qPrintable(LogCapture::text()));
}

void TestSendViaNet::heldPictureIsNamedAndCancelled()
{
    QVERIFY(fillBasket({sendPrintKeyAccount}));
    const PreparationFixture::WithWindow window;
    ETWindowPictureWait::setPatienceForTests(50);
    const auto patience = qScopeGuard([] { ETWindowPictureWait::setPatienceForTests(0); });
    HeldPictureFiles held(m_fixture->photoFolder());
    // The screen names the picture whose file does not answer; the customer cancels.
    QString named;
    {
        const HeldPictureFiles::Watch watch(held, [&] {
            if (!m_wizard || !named.isEmpty() || !held.isHolding())
                return;
            const auto *status = sendScreen()->page()->findChild<QLabel *>(QStringLiteral("status"));
            if (status && status->text().contains(QStringLiteral("antwortet nicht"))) {
                named = status->text();
                m_wizard->cancelButton()->click();
            }
        });
        runWizard();
    }

    QCOMPARE(named, ETWindowPictureWait::noAnswerText(QStringLiteral("a.jpg")));
    QCOMPARE(held.openedOnWindow(), QStringList());
    // Cancelled, not failed: the wizard closes without a word and nothing went out.
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(m_wizard->cancelledOrders(), QList<int>{sendPrintKeyAccount});
    QVERIFY(m_wizard->failedOrders().isEmpty());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(m_server->received().isEmpty());
    QCOMPARE(ETOrderGroup::instance()->orderForKeyAccount(sendPrintKeyAccount)->count(), 2);
}

LUMO_TEST(TestSendViaNet)
#include "tst_sendvianet.moc"
