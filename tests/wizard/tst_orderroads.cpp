#include "lumotest.h"
#include "lumotestutil.h"
#include "orderroadhelpers.h"

#include "../order/preparationfixture.h"
#include "../common/memorykeyring.h"
#include "../transfer/keptorderrecords.h"
#include "waitingdialogshown.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "items/etimage.h"
#include "items/etitemfotobook.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "platform/keyring/etkeyring.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreenaddress.h"
#include "wizard/etwizardscreenagb.h"
#include "wizard/etwizardscreenchangepassword.h"
#include "wizard/etwizardscreenlogin.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreenpayment.h"
#include "wizard/etwizardscreensecurityquestion.h"
#include "wizard/etwizardscreensecurityquestioninfo.h"
#include "wizard/etwizardscreenshippingaddress.h"
#include "wizard/etwizardscreenstoreselection.h"

#include <QApplication>
#include <QDate>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTextBrowser>

#include <memory>

namespace {

constexpr int roadPrintKeyAccount = 1;
constexpr int roadBookKeyAccount = 2;

// The card the local server accepts, with a code that appears nowhere else.
const QString roadCardNumber = QStringLiteral("378282246310005");
const QString roadCardCode = QStringLiteral("8093");

QString roadExpiry()
{
    return QStringLiteral("11/%1").arg(QDate::currentDate().year() + 2);
}

} // namespace

// The online order wizard walked screen by screen, as a customer walks it, against a local
// order server of the test's own that keeps the requests it received: a new customer with
// a credit card, a registered one who changes his login and pays by direct debit, one who
// picks the order up at a store, and one who forgot his password. After each road the
// secrets he typed are searched for in the settings, the per-user data ("network.log", the
// order log decompressed), the temporary folders and the log output.
class TestOrderRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newCustomerPaysByCard();
    void registeredCustomerChangesLoginAndPaysByDebit();
    void pickUpAtAStore();
    void forgottenPassword();
    void cancelledWaitStaysOnThePage();
    void sessionForgottenAtEachRequest_data();
    void sessionForgottenAtEachRequest();
    void signOnAgain_data();
    void signOnAgain();
    void sessionThatCannotBeRenewed();
    void textsOfThePages();
    void serverGoneWhileSending();
    // Runs right after serverGoneWhileSending.
    void nothingLeftByTheFunctionBefore();

public:
    // The whole orders walked by sessionForgottenAtEachRequest: by card with prints, the
    // same with a book of a second key account, or picked up at a store with a coupon.
    enum class Road { Card, CardWithBook, Store };

private:
    bool fillBasket(bool withBook);
    // The online wizard, shown on its login page.
    void startWizard();
    void logInAsDemoCustomer(const QString &coupon = QString());
    // The orders confirmed and the terms accepted: the send begins.
    void acceptTerms();
    // The send ends on the confirmation page.
    void waitForTheConfirmation();
    void acceptTermsAndSend();
    // From the address page on: the payment of the road, its own pages and the terms.
    void payAndAcceptTerms(Road road);
    void payAndSend(Road road);
    // The orders the server finished, by their declarations.
    QList<QByteArray> declarations() const { return OrderRoad::requestsNamed(m_server->requests(), "orderdeclaration_request"); }

    std::unique_ptr<PreparationFixture> m_fixture;
    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<ETOrderWizard> m_wizard;
    std::unique_ptr<LogCapture> m_log;
    QHash<QString, QString> m_keyring;
};

Q_DECLARE_METATYPE(TestOrderRoads::Road)

void TestOrderRoads::initTestCase()
{
    ETNetworkingCurl::setTraceKeptWholeForTests(true);
    // As the program's start does: an accepted coupon goes to the basket.
    ETNetworkingActionCouponCheck::setBasketHook(
        [](const ETCoupon &coupon) { ETOrderGroup::instance()->applyCoupon(coupon); });
}

void TestOrderRoads::init()
{
    KeptOrderRecords::removeAll();
    m_keyring.clear();
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    CatalogResources &resources = m_fixture->orders().resources();
    for (const char *name : {"paymentinfo.xml", "customer.xml", "countrylist.xml", "creditcards.xml"})
        QVERIFY(resources.copyShipped(QLatin1String(name)));
    QVERIFY(resources.write(QStringLiteral("keyaccount/agb.txt"), "<h2>Bedingungen</h2><p>Es gilt das Gesetz.</p>"));
    QVERIFY(m_fixture->prepareDocuments());
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
    ETCustomer::resetForTests();
    // Nobody signed on from this computer before.
    ETCustomer::instance()->writeSettings();

    // The server answers the lists of the fixture and keeps what it receives.
    m_server = std::make_unique<OrderServerProcess>(
        QStringList{QStringLiteral("--keep-requests"), QStringLiteral("--lists"), resources.path()});
    QVERIFY(m_server->isListening());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    ETNetworking::setUploadPauses(0, 0, 0);
    QVERIFY(OrderServerProcess::installCaBundle());
    ETProgramUpdateController::instance()->setOutcomeForTests(true, false);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(3);
    m_log = std::make_unique<LogCapture>();
    LogCapture::clear();
}

void TestOrderRoads::cleanup()
{
    m_wizard.reset();
    m_log.reset();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    manager->clearSignOns();
    m_server.reset();
    KeptOrderRecords::removeAll();
    m_fixture.reset();
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
    ETCustomer::resetForTests();
    ETProgramUpdateController::instance()->resetForTests();
    ETRequesterController::clearAnswers();
    ETKeyring::resetForTests();
    QFile::remove(ETNetworking::networkLogPath());
    QDir(ETNetworking::orderLogDirectory()).removeRecursively();
}

void TestOrderRoads::cleanupTestCase()
{
    ETNetworkingActionCouponCheck::setBasketHook({});
    ETNetworkingCurl::setTraceKeptWholeForTests(false);
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

bool TestOrderRoads::fillBasket(bool withBook)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETImage *a = m_fixture->photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    if (!a || !basket->addItem(a, m_fixture->product(QStringLiteral("10x15")), 3, -1))
        return false;
    if (withBook) {
        ETPhotoFunModelFotoBook *model = PreparationFixture::newBook(2);
        ETPhotoFunPage *page = model->pages().at(3);
        auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 800, 600), 0, true);
        page->addArea(frame, true);
        ETImage *d = m_fixture->photo(QStringLiteral("d.jpg"), PreparationFixture::cornerPicture(QSize(1200, 900)));
        if (!d)
            return false;
        frame->setContent(d, 0, 0, 1.0, false);
        auto *book = new ETItemFotoBook(model);
        if (!basket->addItem(book, book->product(), 1, -1))
            return false;
    }
    return true;
}

void TestOrderRoads::startWizard()
{
    ETWizardFactoryApplication factory;
    m_wizard.reset(factory.createOnlineWizard());
    m_wizard->show();
    // The first page appears through the wizard's queued call, as exec() would run it.
    QCoreApplication::sendPostedEvents(m_wizard.get(), QEvent::MetaCall);
    QCOMPARE(OrderRoad::currentName(m_wizard.get()), QStringLiteral("NetworkLoginScreen"));
}

void TestOrderRoads::logInAsDemoCustomer(const QString &coupon)
{
    ETOrderWizard *wizard = m_wizard.get();
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->currentScreen());
    QVERIFY(login->newUserChosen());
    // Typing the address chooses the registered customer.
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("email"), QStringLiteral("kunde@lumo.example")));
    QVERIFY(login->registeredChosen());
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    login->passwordEdit()->setText(QStringLiteral("lumo"));
    login->couponEdit()->setText(coupon);
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("addressScreen"));
    QCOMPARE(OrderRoad::fieldText(wizard, QStringLiteral("lastname")), QStringLiteral("Muster"));
    QCOMPARE(OrderRoad::fieldText(wizard, QStringLiteral("zip")), QStringLiteral("50667"));
}

void TestOrderRoads::acceptTerms()
{
    ETOrderWizard *wizard = m_wizard.get();
    // Two key accounts: the customer sees an order for each and sends what stays checked.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("selectkeyaccountscreen"));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("agb"));
    auto *terms = static_cast<ETWizardScreenAGB *>(wizard->currentScreen());
    QVERIFY(terms->termsView()->toPlainText().contains(QStringLiteral("Es gilt das Gesetz.")));
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    terms->acceptBox()->click();
    QVERIFY(OrderRoad::next(wizard));
}

void TestOrderRoads::waitForTheConfirmation()
{
    ETOrderWizard *wizard = m_wizard.get();
    // A server that went away fails the road at once, not at the end of the wait.
    QTRY_VERIFY_WITH_TIMEOUT(OrderRoad::currentName(wizard) == QStringLiteral("finalNetScreen") || !m_server->isRunning(),
                             LumoTest::busyMachineWaitMs);
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("finalNetScreen"));
    QVERIFY(wizard->failedOrders().isEmpty());
    QVERIFY(wizard->finishButton()->isVisible());
}

void TestOrderRoads::acceptTermsAndSend()
{
    acceptTerms();
    if (!QTest::currentTestFailed())
        waitForTheConfirmation();
}

void TestOrderRoads::payAndAcceptTerms(Road road)
{
    ETOrderWizard *wizard = m_wizard.get();
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("addressScreen"));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
    auto *payment = static_cast<ETWizardScreenPayment *>(wizard->currentScreen());
    if (road == Road::Store) {
        payment->button(0)->click();
        QVERIFY(OrderRoad::next(wizard));
        QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("storeSelect"));
        auto *stores = static_cast<ETWizardScreenStoreSelection *>(wizard->currentScreen());
        QCOMPARE(stores->storeList()->count(), 2);
        stores->storeList()->setCurrentRow(1);
        QVERIFY(OrderRoad::next(wizard));
    } else {
        payment->button(1)->click();
        QVERIFY(OrderRoad::next(wizard));
        QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("creditCardScreenFrame"));
        for (const auto &[key, value] : QList<QPair<QString, QString>>{{"cardowner", "Erika Muster"},
                                                                       {"cardnumber", roadCardNumber},
                                                                       {"validuntil", roadExpiry()},
                                                                       {"cardvalidationcode", roadCardCode},
                                                                       {"cardtype", "American Express"}})
            QVERIFY2(OrderRoad::enter(wizard, key, value), qPrintable(key));
        QVERIFY(OrderRoad::next(wizard));
        QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("Shippingaddress"));
        QVERIFY(OrderRoad::next(wizard));
    }
    acceptTerms();
}

void TestOrderRoads::payAndSend(Road road)
{
    payAndAcceptTerms(road);
    if (!QTest::currentTestFailed())
        waitForTheConfirmation();
}

void TestOrderRoads::newCustomerPaysByCard()
{
    QVERIFY(fillBasket(true));
    const QString password = QStringLiteral("Kanarien-Passwort-5813");
    const QString answer = QStringLiteral("Kanarien-Antwort-2741");
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();

    // A new customer; a coupon field of blanks checks no coupon.
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->currentScreen());
    QVERIFY(login->newUserChosen());
    QVERIFY(OrderRoad::nextEnabled(wizard));
    login->couponEdit()->setText(QStringLiteral("   "));
    QVERIFY(OrderRoad::next(wizard));
    QVERIFY(wizard->isNewUser());
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("registration"));

    QVERIFY(!OrderRoad::nextEnabled(wizard));
    const QList<QPair<QString, QString>> form{
        {"email", "kim.kanarie@lumo.example"}, {"password", password}, {"passwordCheck", password},
        {"securityQ", "Lieblingsfarbe?"}, {"securityA", answer}, {"salutation", "Frau"}, {"firstname", "Kim"},
        {"lastname", "Kanarie"}, {"street", "Vogelsang 7"}, {"zip", "50667"}, {"city", "Köln"},
        {"country", "Deutschland"}};
    for (const auto &[key, value] : form)
        QVERIFY2(OrderRoad::enter(wizard, key, value), qPrintable(key));
    QVERIFY(OrderRoad::nextEnabled(wizard));
    QVERIFY(OrderRoad::next(wizard));
    QVERIFY(!wizard->isNewUser());

    // The address as the server keeps it; left unchanged, it sends nothing.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("addressScreen"));
    QCOMPARE(OrderRoad::fieldText(wizard, QStringLiteral("street")), QStringLiteral("Vogelsang 7"));
    QVERIFY(OrderRoad::next(wizard));

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
    auto *payment = static_cast<ETWizardScreenPayment *>(wizard->currentScreen());
    payment->button(1)->click();
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETOrderGroup::instance()->deliveryType(), 1);

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("creditCardScreenFrame"));
    // No brand is taken for the customer.
    QCOMPARE(OrderRoad::fieldText(wizard, QStringLiteral("cardtype")), QString());
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("cardowner"), QStringLiteral("Kim Kanarie")));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("cardnumber"), roadCardNumber));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("validuntil"), roadExpiry()));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("cardvalidationcode"), roadCardCode));
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("cardtype"), QStringLiteral("American Express")));
    QVERIFY(OrderRoad::next(wizard));

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("Shippingaddress"));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETCustomer::instance()->shippingAddressMode(), 0);
    acceptTermsAndSend();

    // Both orders went out; the book's key account signed on with the new login.
    const QList<QByteArray> sent = declarations();
    QCOMPARE(sent.size(), 2);
    for (const QByteArray &declaration : sent) {
        QCOMPARE(OrderRoad::elementText(declaration, "payment_id"), QStringLiteral("1"));
        QCOMPARE(OrderRoad::elementText(declaration, "cc_brand"), QStringLiteral("AMEX"));
        QCOMPARE(OrderRoad::elementText(declaration, "cc_number"), roadCardNumber);
        QVERIFY(!declaration.contains("<shipping_address"));
        QVERIFY(!declaration.contains("use_existing_shipping_address"));
    }
    const QStringList names = OrderRoad::requestNames(m_server->requests());
    QVERIFY(!names.contains(QStringLiteral("couponcheck_request")));
    QVERIFY(!names.contains(QStringLiteral("userchange_request")));
    QCOMPARE(names.count(QStringLiteral("useradd_request")), 1);
    const QString confirmation =
        static_cast<ETWizardScreenNetFinal *>(wizard->currentScreen())->browser()->toPlainText();
    for (int keyAccount : {roadPrintKeyAccount, roadBookKeyAccount}) {
        const QString number = ETKeyAccountManager::instance()->orderIdText(keyAccount);
        QVERIFY2(confirmation.contains(number.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    }
    wizard->finishButton()->click();
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    ETOrderGroup::instance()->removeAllOfSelection(true);
    QVERIFY(ETOrderGroup::instance()->isEmpty());

    const QString leaks = OrderRoad::findLeaks({{"password", password}, {"security answer", answer},
                                                {"card number", roadCardNumber, true}, {"card code", roadCardCode}},
                                               LogCapture::text(), m_server->requests());
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
}

void TestOrderRoads::registeredCustomerChangesLoginAndPaysByDebit()
{
    QVERIFY(fillBasket(false));
    const QString password = QStringLiteral("Neues-Kanarien-Passwort-9620");
    const QString answer = QStringLiteral("Neue-Kanarien-Antwort-3307");
    const QString account = QStringLiteral("8765432109");
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    logInAsDemoCustomer();

    // The login change leads to the password screen.
    auto *address = static_cast<ETWizardScreenAddress *>(wizard->currentScreen());
    address->loginChangeBox()->setChecked(true);
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("changepassword"));
    auto *change = static_cast<ETWizardScreenChangePassword *>(wizard->currentScreen());
    change->passwordBox()->setChecked(true);
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("password"), password));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("passwordCheck"), password.left(10)));
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("passwordCheck"), password));
    change->securityBox()->setChecked(true);
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("securityQ"), QStringLiteral("Erstes Auto?")));
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("securityA"), answer));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("password")), password);

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
    static_cast<ETWizardScreenPayment *>(wizard->currentScreen())->button(2)->click();
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("bankAccountScreenFrame"));
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    for (const auto &[key, value] : QList<QPair<QString, QString>>{
             {"accountowner", "Erika Muster"}, {"account", account}, {"bankleitzahl", "37040044"}, {"bankname", "Lumo Bank"}})
        QVERIFY2(OrderRoad::enter(wizard, key, value), qPrintable(key));
    QVERIFY(OrderRoad::next(wizard));

    // Another address for the parcel, sent with the order.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("Shippingaddress"));
    auto *shipping = static_cast<ETWizardScreenShippingAddress *>(wizard->currentScreen());
    QVERIFY(!OrderRoad::currentChild<QWidget>(wizard, QStringLiteral("shipstreetEdit"))->isEnabled());
    shipping->billingAddressBox()->click();
    QVERIFY(OrderRoad::currentChild<QWidget>(wizard, QStringLiteral("shipstreetEdit"))->isEnabled());
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("shipstreet"), QStringLiteral("Am Hafen 3")));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETCustomer::instance()->shippingAddressMode(), 1);
    acceptTermsAndSend();

    const QList<QByteArray> requests = m_server->requests();
    const QList<QByteArray> changes = OrderRoad::requestsNamed(requests, "userchange_request");
    QCOMPARE(changes.size(), 1);
    QCOMPARE(OrderRoad::elementText(changes.first(), "pwd"), password);
    QCOMPARE(OrderRoad::elementText(changes.first(), "sec_answer"), answer);
    QVERIFY(!changes.first().contains("<email>"));
    const QList<QByteArray> sent = declarations();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(OrderRoad::elementText(sent.first(), "payment_id"), QStringLiteral("2"));
    QCOMPARE(OrderRoad::elementText(sent.first(), "debit_account_number"), account);
    QVERIFY(sent.first().contains("street=\"Am Hafen 3\""));
    wizard->finishButton()->click();
    QCOMPARE(wizard->result(), int(QDialog::Accepted));

    // The new password is the customer's now.
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(0, QStringLiteral("kunde@lumo.example"),
                                                                          password, ETCoupon()));
    QVERIFY(signOn.run());
    const QString leaks = OrderRoad::findLeaks({{"new password", password}, {"new security answer", answer},
                                                {"account number", account, true}},
                                               LogCapture::text(), m_server->requests());
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
    // Bank data at rest would be the keyring's alone; nothing was stored here.
    for (const QString &secret : std::as_const(m_keyring))
        QVERIFY(!secret.contains(password) && !secret.contains(answer));
}

void TestOrderRoads::pickUpAtAStore()
{
    QVERIFY(fillBasket(false));
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    logInAsDemoCustomer(QStringLiteral(" lumo10 "));
    QVERIFY(OrderRoad::next(wizard));

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
    static_cast<ETWizardScreenPayment *>(wizard->currentScreen())->button(0)->click();
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETOrderGroup::instance()->deliveryType(), 0);

    // Many stores: those at the customer's postcode come first; a city search finds others.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("storeSelect"));
    auto *stores = static_cast<ETWizardScreenStoreSelection *>(wizard->currentScreen());
    QVERIFY(stores->isSearchMode());
    QCOMPARE(stores->zipEdit()->text(), QStringLiteral("50667"));
    QCOMPARE(stores->storeList()->count(), 2);
    stores->cityEdit()->setText(QStringLiteral("Atlantis"));
    OrderRoad::currentChild<QPushButton>(wizard, QStringLiteral("searchButton"))->click();
    QCOMPARE(stores->storeList()->item(0)->text(), stores->noStoreText());
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    stores->zipEdit()->setText(QStringLiteral("50667"));
    OrderRoad::currentChild<QPushButton>(wizard, QStringLiteral("searchButton"))->click();
    QCOMPARE(stores->storeList()->count(), 2);
    stores->storeList()->setCurrentRow(1);
    const QString chosen = stores->storeList()->currentItem()->text();
    QVERIFY(chosen.contains(QStringLiteral("Bildwerk Ehrenfeld")));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(ETStore::selectedStoreName(), chosen);
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("favorite_loc_id")), QStringLiteral("18"));
    // A parcel is not sent: no shipping address.
    acceptTermsAndSend();

    const QList<QByteArray> requests = m_server->requests();
    const QList<QByteArray> coupons = OrderRoad::requestsNamed(requests, "couponcheck_request");
    QCOMPARE(coupons.size(), 1);
    QCOMPARE(OrderRoad::elementText(coupons.first(), "couponid"), QStringLiteral("lumo10"));
    const QList<QByteArray> changes = OrderRoad::requestsNamed(requests, "userchange_request");
    QCOMPARE(changes.size(), 1);
    QCOMPARE(OrderRoad::elementText(changes.first(), "favorite_loc_id"), QStringLiteral("18"));
    const QList<QByteArray> sent = declarations();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(OrderRoad::elementText(sent.first(), "delivery_type"), QStringLiteral("0"));
    QCOMPARE(OrderRoad::elementText(sent.first(), "loc_id"), QStringLiteral("18"));
    QCOMPARE(OrderRoad::elementText(sent.first(), "payment_id"), QStringLiteral("0"));
    QCOMPARE(OrderRoad::elementText(sent.first(), "couponid"), QStringLiteral("lumo10"));
    QVERIFY(!sent.first().contains("cc_info") && !sent.first().contains("debit_info"));
    wizard->finishButton()->click();
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
}

void TestOrderRoads::forgottenPassword()
{
    QVERIFY(fillBasket(false));
    const QString wrongAnswer = QStringLiteral("Kanarien-Fehlantwort-4471");
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->currentScreen());
    QVERIFY(OrderRoad::enter(wizard, QStringLiteral("email"), QStringLiteral("kunde@lumo.example")));
    login->passwordForgottenBox()->click();
    QVERIFY(login->passwordForgottenChosen());
    QVERIFY(OrderRoad::next(wizard));
    QVERIFY(wizard->isSecurityBranch());
    QVERIFY(!wizard->isOrderBranch());

    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("securityQuestion"));
    auto *question = static_cast<ETWizardScreenSecurityQuestion *>(wizard->currentScreen());
    QCOMPARE(question->questionLabel()->text(), QStringLiteral("Name des ersten Haustiers?"));
    QVERIFY(!OrderRoad::nextEnabled(wizard));
    question->answerEdit()->setText(wrongAnswer);
    // A wrong answer keeps the customer on the page, told why.
    ETRequesterController::clearRecordedBoxes();
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("securityQuestion"));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    question->answerEdit()->setText(QStringLiteral("Bello"));
    QVERIFY(OrderRoad::next(wizard));

    // The end of the road: the new password went out by mail; only Finish is left.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("securityInformation"));
    auto *info = static_cast<ETWizardScreenSecurityQuestionInfo *>(wizard->currentScreen());
    QCOMPARE(info->addressLabel()->text(), QStringLiteral("kunde@lumo.example"));
    QCOMPARE(wizard->pageStack()->currentIndex(), wizard->pageStack()->count() - 1);
    QVERIFY(wizard->finishButton()->isVisible());
    QVERIFY(!wizard->nextButton()->isVisible());
    QVERIFY(!wizard->cancelButton()->isVisible());
    wizard->finishButton()->click();
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    QVERIFY(declarations().isEmpty());

    const QString leaks = OrderRoad::findLeaks({{"security answer", wrongAnswer}}, LogCapture::text(), m_server->requests());
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));

    // The search itself finds what it looks for.
    QTemporaryFile planted(QDir::tempPath() + QStringLiteral("/planted-XXXXXX"));
    QVERIFY(planted.open());
    // Asking for the name gives the file one in its folder.
    const QString plantedName = planted.fileName();
    planted.write("answer=" + wrongAnswer.toUtf8() + "\n");
    planted.flush();
    const QString found = OrderRoad::findLeaks({{"security answer", wrongAnswer}}, QString(), m_server->requests());
    QVERIFY2(found.contains(plantedName), qPrintable(found));
    QVERIFY(OrderRoad::findLeaks({{"code", QStringLiteral("4471")}}, QStringLiteral("x 4471 y"), {})
                .contains(QStringLiteral("code in log output")));
    QVERIFY(OrderRoad::findLeaks({{"card", QStringLiteral("4012888888881881"), true}}, QStringLiteral("401288888888"), {})
                .contains(QStringLiteral("all but its last four digits")));
}

void TestOrderRoads::sessionForgottenAtEachRequest_data()
{
    // The server forgets every session (it restarts, or the customer sat on a page past the
    // time-out) before it answers the request of that name, after `skip` of them.
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("skip");

    QTest::newRow("login") << Road::Card << "login_request" << 0;
    QTest::newRow("product list") << Road::Card << "articlelist_request" << 0;
    QTest::newRow("processing fees") << Road::Card << "transferlist_request" << 0;
    QTest::newRow("user data") << Road::Card << "userinfo_request" << 0;
    QTest::newRow("payment types") << Road::Card << "paymentinfo_request" << 0;
    QTest::newRow("card types") << Road::Card << "creditcards_request" << 0;
    QTest::newRow("shipping address") << Road::Card << "addressinfo_request" << 0;
    QTest::newRow("product list on the key-account page") << Road::Card << "articlelist_request" << 1;
    QTest::newRow("declaration") << Road::Card << "orderdeclaration_request" << 0;
    QTest::newRow("upload control") << Road::Card << "uploadctrl_request" << 0;
    QTest::newRow("upload control once every file arrived") << Road::Card << "uploadctrl_request" << 1;
    QTest::newRow("order finish") << Road::Card << "orderfinish_request" << 0;
    QTest::newRow("end of the session") << Road::CardWithBook << "endsession_request" << 0;
    QTest::newRow("second key account's login") << Road::CardWithBook << "login_request" << 1;
    QTest::newRow("second key account's declaration") << Road::CardWithBook << "orderdeclaration_request" << 1;
    QTest::newRow("coupon") << Road::Store << "couponcheck_request" << 0;
    QTest::newRow("stores") << Road::Store << "locationlist_request" << 0;
    QTest::newRow("favourite store") << Road::Store << "userchange_request" << 0;
}

void TestOrderRoads::sessionForgottenAtEachRequest()
{
    QFETCH(Road, road);
    QFETCH(QString, request);
    QFETCH(int, skip);
    QVERIFY(fillBasket(road == Road::CardWithBook));
    QVERIFY(m_server->control(QStringLiteral("inject %1:forgetsessions*1+%2").arg(request).arg(skip)));
    startWizard();
    logInAsDemoCustomer(road == Road::Store ? QStringLiteral("lumo10") : QString());
    payAndSend(road);

    // No box: a new session was opened, signed on, and what was refused asked again.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    const QList<QByteArray> requests = m_server->requests();
    const qsizetype forgottenAt = OrderServerProcess::requestIndex(requests, request, skip);
    QVERIFY(forgottenAt >= 0);
    const QString again = OrderServerProcess::refusedSessionsSentAgain(requests, forgottenAt);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    // Every order went out whole: the server finishes one only when each file arrived.
    const QList<ETOrder *> sent = ETOrderGroup::instance()->selectedOrders();
    QCOMPARE(sent.size(), road == Road::CardWithBook ? 2 : 1);
    for (const ETOrder *order : sent)
        QVERIFY(ETKeyAccountManager::instance()->orderIdText(order->keyAccountId()).toInt() > 0);
    if (road == Road::Store)
        QVERIFY(OrderRoad::elementText(declarations().last(), QStringLiteral("couponid")) == QStringLiteral("lumo10"));
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestOrderRoads::signOnAgain_data()
{
    // Why the program cannot sign the customer on again by itself.
    QTest::addColumn<bool>("passwordRefused");
    QTest::addColumn<QString>("why");
    QTest::newRow("no password held") << false << "zum Beispiel nach einer längeren Pause";
    // The password was changed elsewhere.
    QTest::newRow("password refused") << true << "nicht angenommen";
}

void TestOrderRoads::signOnAgain()
{
    QFETCH(bool, passwordRefused);
    QFETCH(QString, why);
    QVERIFY(fillBasket(false));
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    logInAsDemoCustomer();
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->screenByName(ETWizardFactory::loginScreenName));
    QVERIFY(!login->signOnAgainNotice()->isVisibleTo(login->page()));
    // The server forgets the session; the program holds no password, or the server refuses it.
    if (passwordRefused)
        QVERIFY(m_server->control(QStringLiteral("inject login_request:code=2*1")));
    else
        ETCustomer::instance()->setValue(QStringLiteral("password"), QString());
    QVERIFY(m_server->control(QStringLiteral("inject paymentinfo_request:forgetsessions*1")));
    QVERIFY(OrderRoad::next(wizard));

    // The login page again, with a line that says why, and no box; a refused password is not
    // tried again at the next step.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("NetworkLoginScreen"));
    QVERIFY(login->signOnAgainNotice()->isVisible());
    QVERIFY2(login->signOnAgainNotice()->text().contains(why), qPrintable(login->signOnAgainNotice()->text()));
    QVERIFY(ETCustomer::instance()->value(QStringLiteral("password")).isEmpty());
    QCOMPARE(OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("login_request")).size(),
             passwordRefused ? 2 : 1);
    QVERIFY(login->registeredChosen());
    QCOMPARE(login->emailEdit()->text(), QStringLiteral("kunde@lumo.example"));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // Nor is the refused password left in its field for "Weiter" to send again.
    if (passwordRefused) {
        QVERIFY(login->passwordEdit()->text().isEmpty());
        QVERIFY(!wizard->nextButton()->isEnabled());
    }
    login->passwordEdit()->setText(QStringLiteral("lumo"));
    QVERIFY(OrderRoad::next(wizard));
    QVERIFY(!login->signOnAgainNotice()->isVisibleTo(login->page()));
    payAndSend(Road::Store);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(declarations().size(), 1);
    const QString again = OrderServerProcess::refusedSessionsSentAgain(
        m_server->requests(), OrderServerProcess::requestIndex(m_server->requests(), QStringLiteral("paymentinfo_request")));
    QVERIFY2(again.isEmpty(), qPrintable(again));
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
}

// The server forgets the session again as soon as the request is asked in the new one: one
// box says so in the customer's words, and no request goes out without a session afterwards.
void TestOrderRoads::sessionThatCannotBeRenewed()
{
    QVERIFY(fillBasket(false));
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    logInAsDemoCustomer();
    QVERIFY(m_server->control(QStringLiteral("inject paymentinfo_request:forgetsessions*2")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(OrderRoad::next(wizard));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("<qt>Der Server kennt Ihre Sitzung nicht mehr")),
             qPrintable(boxes.first().text));
    // The payment page comes without the server's payment types; the customer goes back to
    // the address page, whose user data are asked in a new session, and on from there.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
    wizard->backButton()->click();
    payAndSend(Road::Store);
    for (const QByteArray &request : m_server->requests()) {
        const QString session = OrderRoad::elementText(request, QStringLiteral("ocsid"));
        QVERIFY2(session.isNull() || !session.isEmpty(), request.constData());
        QVERIFY2(!request.contains("<ocsid/>"), request.constData());
    }
    QCOMPARE(declarations().size(), 1);
    m_wizard->finishButton()->click();
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
}

// The texts a customer reads on the security-question and shipping pages.
void TestOrderRoads::textsOfThePages()
{
    ETWizardFactoryApplication factory;
    m_wizard.reset(factory.createOnlineWizard());
    QStringList texts;
    for (const QString &name : {QStringLiteral("securityQuestion"), QStringLiteral("Shippingaddress")}) {
        ETWizardScreen *screen = m_wizard->screenByName(name);
        QVERIFY2(screen, qPrintable(name));
        for (const QLabel *label : screen->page()->findChildren<QLabel *>())
            texts.append(label->text());
        for (const QAbstractButton *button : screen->page()->findChildren<QAbstractButton *>())
            texts.append(button->text());
    }
    QVERIFY(texts.contains(QStringLiteral("<qt>Antwort:</qt>")));
    QVERIFY(texts.contains(QStringLiteral("Bitte an meine Rechnungsadresse schicken")));
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!text.contains(QStringLiteral("Anwort")) && !text.contains(QStringLiteral("addresse")), qPrintable(text));
}

void TestOrderRoads::cancelledWaitStaysOnThePage()
{
    QVERIFY(fillBasket(false));
    startWizard();
    ETOrderWizard *wizard = m_wizard.get();
    logInAsDemoCustomer();
    // The payment types come only after an hour; the customer cancels the wait, and the page
    // is back only because the cancel ended it.
    QVERIFY(m_server->control(QStringLiteral("inject paymentinfo_request:delay=3600000*1")));
    int minimum = -1;
    int maximum = -1;
    QString percent;
    bool pressed = false;
    // Pressed as the wait begins, before the request has gone out.
    const WaitingDialogShown cancelOnShow([&](QProgressDialog *dialog) {
        auto *bar = dialog->findChild<QProgressBar *>();
        if (!bar)
            return;
        minimum = dialog->minimum();
        maximum = dialog->maximum();
        percent = bar->text();
        pressed = true;
        WaitingDialogShown::pressCancel(dialog);
    });
    const auto paymentRequests = [this] {
        return OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("paymentinfo_request")).size();
    };
    const qsizetype paymentRequestsBefore = paymentRequests();
    // As the program runs, with the waiting dialog shown; a box would be answered at once.
    ETRequesterController::setBatchMode(false);
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    const bool pressedNext = OrderRoad::next(wizard);
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearAnswers();
    QVERIFY(pressedNext);
    QVERIFY2(pressed, qPrintable(OrderRoad::currentName(wizard)));
    // A busy bar: nothing tells how far a single request has got.
    QCOMPARE(minimum, 0);
    QCOMPARE(maximum, 0);
    QCOMPARE(percent, QString());
    // The customer is where he was, and may go on.
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("addressScreen"));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    // Cancelled before it went out, the request was never sent; the slow answer meant for it
    // goes, so that the next try is answered at once.
    QCOMPARE(paymentRequests(), paymentRequestsBefore);
    QVERIFY(m_server->control(QStringLiteral("reset")));
    QVERIFY(OrderRoad::nextEnabled(wizard));
    QVERIFY(OrderRoad::next(wizard));
    QCOMPARE(OrderRoad::currentName(wizard), QStringLiteral("paymentScreenFrame"));
}

// The order server goes away while the first picture is sent. The customer gives the send up;
// the program keeps the upload for its next start, and the session that could not be ended.
void TestOrderRoads::serverGoneWhileSending()
{
    QVERIFY(fillBasket(false));
    startWizard();
    logInAsDemoCustomer();
    OrderRoad::PictureWatch watch;
    watch.onPicture = [this, &watch] {
        watch.onPicture = nullptr;
        m_server->stop();
    };
    m_wizard->screenByName(ETWizardFactory::sendScreenName)->installEventFilter(&watch);
    // Neither the send nor the end of the session is tried again.
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    payAndAcceptTerms(Road::Store);
    QTRY_VERIFY_WITH_TIMEOUT(!m_wizard->isVisible(), LumoTest::busyMachineWaitMs);
    QVERIFY(!m_server->isRunning());
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QCOMPARE(KeptOrderRecords::present(), QStringList{QStringLiteral("upload %1").arg(roadPrintKeyAccount)});
    QVERIFY(ETKeyAccountManager::instance()->hasSession(roadPrintKeyAccount));
}

// What the function before left when it ended while sending is gone: the next order of the
// key account is not asked about as though an earlier one were still kept.
void TestOrderRoads::nothingLeftByTheFunctionBefore()
{
    QCOMPARE(KeptOrderRecords::present(), QStringList());
    QCOMPARE(ETKeyAccountManager::instance()->keyAccountsWithSession(), QList<int>());
}

LUMO_TEST(TestOrderRoads)
#include "tst_orderroads.moc"
