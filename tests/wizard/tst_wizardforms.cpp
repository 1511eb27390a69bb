/*
 * Drives the data-entry screens of the order wizard and compares their widgets, completeness and
 * effects with expected values. For each row init() builds a fresh fixture, configuration and
 * wizard; configure() rewrites the XML files and resets the shared objects that were built from
 * them. A test then constructs a screen, usually through addScreen(), shows it with atShow(),
 * fills it and leaves it with leaveForward(). Tests that need the order server call signOn() first
 * and can make single requests fail through control(). Basket, customer and settings are shared
 * objects, so a test that changes them affects what its later screens see.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderroadhelpers.h"

#include "../common/memorykeyring.h"
#include "../order/preparationfixture.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etordergroup.h"
#include "platform/keyring/etkeyring.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreenaddress.h"
#include "wizard/etwizardscreenagb.h"
#include "wizard/etwizardscreenbankaccount.h"
#include "wizard/etwizardscreenbankaccountexternal.h"
#include "wizard/etwizardscreenchangepassword.h"
#include "wizard/etwizardscreencreditcard.h"
#include "wizard/etwizardscreenlogin.h"
#include "wizard/etwizardscreenpayment.h"
#include "wizard/etwizardscreenregistration.h"
#include "wizard/etwizardscreenshippingaddress.h"
#include "wizard/etwizardscreenstoreselection.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QUrl>

#include <memory>

namespace {

// Row and column of the widget in the screen's grid; (-1, -1) when it is not there.
QPoint formsGridCell(ETWizardScreen *screen, const QString &name)
{
    QWidget *widget = screen->page()->findChild<QWidget *>(name);
    // A widget that exists on the page but does not sit directly in this grid gives -1 here as
    // well, so the answer (-1, -1) covers both a missing widget and one placed elsewhere.
    const int index = widget ? screen->grid()->indexOf(widget) : -1;
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    screen->grid()->getItemPosition(index, &row, &column, &rows, &columns);
    // The column is x and the row is y, so an expected QPoint(2, 5) in the tests means column 2,
    // row 5.
    return QPoint(column, row);
}

// The sign-on element is pasted in as it stands and replaces the empty one entirely. A caller
// therefore has to hand over a whole element whose attribute values are already escaped for XML.
QByteArray formsCustomerXml(bool modify, const QByteArray &signOn = QByteArray())
{
    return "<customerconfig><customer><mustfield>email</mustfield><mustfield>password</mustfield>"
           "<mustfield>lastname</mustfield><mustfield>street</mustfield><mustfield>zip</mustfield>"
           "<mustfield>account</mustfield><mustfield>bankleitzahl</mustfield><mustfield>accountowner</mustfield>"
           "<mustfield>cardtype</mustfield><mustfield>cardnumber</mustfield><mustfield>cardvalidationcode</mustfield>"
           "<mustfield>shiplastname</mustfield><mustfield>shipstreet</mustfield></customer>"
           "<countries primaryCountry=\"DE\"/><modify enabled=\""
        + QByteArray(modify ? "yes" : "no") + "\"/>"
        + (signOn.isEmpty() ? QByteArray("<sign_on_options/>") : signOn) + "</customerconfig>";
}

// The list {3, 12} becomes two payment entries with the ids 3 and 12 and the names "Art 3" and
// "Art 12", in that order. An empty list leaves an empty paymentlist.
QByteArray formsPaymentXml(const QList<int> &types)
{
    QByteArray list;
    for (int type : types)
        list += "<payment><id>" + QByteArray::number(type) + "</id><name>Art " + QByteArray::number(type) + "</name></payment>";
    return "<paymentinfo><paymentlist>" + list + "</paymentlist></paymentinfo>";
}

} // namespace

// The data-entry screens of the order wizard one by one: the factory's sequences, the
// login's choices and sign-on targets, the grids of country 7, the terms, payment, card,
// store, shipping, bank and password screens, against a local order server where they ask it.
class TestWizardForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sequences_data();
    void sequences();
    void loginChoices_data();
    void loginChoices();
    void signOnTargets_data();
    void signOnTargets();
    void englishGrids();
    void terms();
    void paymentChoice();
    void paymentWithoutProtection();
    void onlyCardWithoutProtection();
    void detailScreensFollowTheChosenServer_data();
    void detailScreensFollowTheChosenServer();
    void creditCardBrands();
    void storeSearch();
    void storeList();
    void shippingModes_data();
    void shippingModes();
    void changePasswordCompleteness_data();
    void changePasswordCompleteness();
    void bankScreens();

private:
    // The customer configuration and payment list of the test, read anew.
    void configure(const QByteArray &customerXml, const QList<int> &payments);
    // The wizard on the order road with the screen added; the test keeps the screen's type.
    template <typename T>
    T *addScreen(T *screen)
    {
        // Tests keep working through the returned pointer and not through a lookup by name,
        // because one test may add several screens under the same name, as terms() does with
        // "agb".
        m_wizard->addScreen(screen, true);
        return screen;
    }
    bool signOn();
    // Requests of that name the server received since the last count.
    int requestsNamed(const QString &name) const
    {
        // Callers take a count beforehand and compare later counts with it. storeSearch() expects
        // before + 1 twice in a row, which only works while earlier requests stay in the server's
        // list.
        return int(OrderRoad::requestsNamed(m_server->requests(), name).size());
    }

    // One process serves all tests of the class. It is started in initTestCase(), sent a reset
    // before each row and ended in cleanupTestCase(), while fixture and wizard are replaced for
    // each row.
    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<PreparationFixture> m_fixture;
    std::unique_ptr<ETOrderWizard> m_wizard;
    // The memory keyring gets a pointer to this map, so the map has to live longer than the
    // keyring. It belongs to the test object, and cleanup() takes the keyring away again after
    // each row.
    QHash<QString, QString> m_keyring;
};

void TestWizardForms::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
}

void TestWizardForms::init()
{
    // The replacement keyring comes before the fixture and before any sign-on, so that whatever
    // they store goes into the map of this test object.
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    configure(formsCustomerXml(true), {0, 1, 2});
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    // Without a proxy the requests go straight to the local server, whatever the machine running
    // the tests has set up.
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    ETOrderGroup::instance()->setInputSource(0);
    ETOrderGroup::instance()->setDeliveryType(3);
    m_wizard = std::make_unique<ETOrderWizard>();
    // Both branches are switched on so that appropriate() depends on the condition a test is
    // about, such as the delivery type. With the order branch off a screen can drop out for that
    // reason alone, as terms() shows.
    m_wizard->setNetworkBranch(true);
    m_wizard->setOrderBranch(true);
}

void TestWizardForms::cleanup()
{
    m_server->showOutputIfFailed();
    // The wizard goes first, while the fixture, the customer and the configuration its screens
    // were built on are still there.
    m_wizard.reset();
    // A sign-on leaves a session id with the manager. Clearing the ids makes the next row start
    // signed out, so a test that needs a session has to call signOn() itself.
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    m_fixture.reset();
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
    ETCustomer::resetForTests();
    // The hooks set by the tests capture local variables by reference, such as the file name in
    // terms() or the list of addresses in signOnTargets(). Those variables are gone once the test
    // returns, so the hooks must be removed before another test can run into them.
    ETRequesterController::setPrintDialogHookForTests({});
    ETRequesterController::setFileDialogHookForTests({});
    ETPlatformIndependent::setUrlOpenerForTests({});
    ETRequesterController::clearAnswers();
    ETKeyring::resetForTests();
}

void TestWizardForms::cleanupTestCase()
{
    m_server.reset();
    // The certificate bundle lies in the user data directory, outside the fixture's own folder, so
    // destroying the fixture does not remove it.
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

// The files are written first and the shared objects reset afterwards, so that the next instance()
// starts from the new contents. A failing QVERIFY in here marks the test as failed but returns
// only from this method, not from the test that called it.
void TestWizardForms::configure(const QByteArray &customerXml, const QList<int> &payments)
{
    CatalogResources &resources = m_fixture->orders().resources();
    QVERIFY(resources.write(QStringLiteral("customer.xml"), customerXml));
    QVERIFY(resources.write(QStringLiteral("paymentinfo.xml"), formsPaymentXml(payments)));
    // Tests that call configure() again after init() already have these two files in the folder.
    // They are removed so that the shipped ones are copied into a clean place each time.
    QFile::remove(resources.path() + QStringLiteral("/countrylist.xml"));
    QFile::remove(resources.path() + QStringLiteral("/creditcards.xml"));
    QVERIFY(resources.copyShipped(QStringLiteral("countrylist.xml")));
    QVERIFY(resources.copyShipped(QStringLiteral("creditcards.xml")));
    // The payment list is read with the prices.
    m_fixture->orders().reload();
    ETImageDiskHandlingPool::instance()->setWorkDir(m_fixture->pool());
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
    ETCustomer::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
}

// Runs the login actions to their end and returns whether they succeeded, so a test can continue
// directly with screens that ask the server. The tests wrap the call in QVERIFY, as nothing after
// a failed login would say anything useful.
bool TestWizardForms::signOn()
{
    ETNetworkingController controller(ETNetworkingFactory::createLoginActions(
        0, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    // A failed login has to come back as false. With the retry question left on, the run could
    // wait for an answer that no test gives.
    controller.setAskRetry(false);
    return controller.run();
}

void TestWizardForms::sequences_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QList<int>>("payments");
    // "https", "no address" (before the server choice), "-Y" (certificates unchecked) or "http".
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("screens");
    QTest::addColumn<int>("deliveryType");

    // Both strings are shared pieces of the expected sequence: the start for customers who may
    // change their data, and the end that all rows have. The test joins the screen names with one
    // space each, so every piece except the last has to end in a space.
    const QString user = QStringLiteral("NetworkLoginScreen registration securityQuestion securityInformation "
                                        "addressScreen changepassword ");
    const QString end = QStringLiteral("Shippingaddress selectkeyaccountscreen agb sendViaNet finalNetScreen");
    // The basket holds 3 when the wizard is built. It still does afterwards, although 3 is not in
    // the list {0, 1, 2}: as long as there is a choice to make, the factory leaves the basket
    // alone.
    QTest::newRow("own data, three types")
        << true << QList<int>{0, 1, 2} << "https"
        << user + "paymentScreenFrame creditCardScreenFrame bankAccountScreenFrame storeSelect " + end << 3;
    // With changes switched off, registration, the two security screens and the password screen
    // fall away. The payment and detail screens stay the same as in the row before.
    QTest::newRow("data kept centrally")
        << false << QList<int>{0, 1, 2} << "https"
        << "NetworkLoginScreen addressScreen paymentScreenFrame creditCardScreenFrame bankAccountScreenFrame "
           "storeSelect " + end
        << 3;
    // Without a choice the basket takes the one type at once; a bill has no detail screen.
    QTest::newRow("card only") << true << QList<int>{1} << "https" << user + "creditCardScreenFrame " + end << 1;
    QTest::newRow("card only, server not chosen yet")
        << true << QList<int>{1} << "no address" << user + "creditCardScreenFrame " + end << 1;
    // Card data may not go out: the payment page shows the one type unavailable and says why.
    QTest::newRow("card only, certificates unchecked")
        << true << QList<int>{1} << "-Y" << user + "paymentScreenFrame " + end << 1;
    QTest::newRow("card only over http") << true << QList<int>{1} << "http" << user + "paymentScreenFrame " + end << 1;
    QTest::newRow("bill only") << true << QList<int>{3} << "https" << user + end << 3;
    QTest::newRow("store only") << true << QList<int>{0} << "https" << user + "storeSelect " + end << 0;
    // The unchecked certificate makes no difference here. Type 0 has no card or bank screen, so
    // the sequence is the same as in the row above.
    QTest::newRow("store only, certificates unchecked")
        << true << QList<int>{0} << "-Y" << user + "storeSelect " + end << 0;
    // Type 12 brings in the external bank screen, while type 3 adds none. The basket already holds
    // 3 and keeps it.
    QTest::newRow("external debit and bill")
        << true << QList<int>{3, 12} << "https" << user + "paymentScreenFrame bankAccountScreenFrameExternal " + end << 3;
    // Of the three types only 0 keeps its detail screen. The screens for 1 and 2 are left out, but
    // the payment page stays.
    QTest::newRow("three types, certificates unchecked")
        << true << QList<int>{0, 1, 2} << "-Y" << user + "paymentScreenFrame storeSelect " + end << 3;
    // Plain http has the same effect as an unchecked certificate: the bank screen for type 12 is
    // missing and only the payment page remains between the two shared pieces.
    QTest::newRow("external debit and bill over http")
        << true << QList<int>{3, 12} << "http" << user + "paymentScreenFrame " + end << 3;
}

void TestWizardForms::sequences()
{
    QFETCH(bool, modify);
    QFETCH(QList<int>, payments);
    QFETCH(QString, connection);
    QFETCH(QString, screens);
    QFETCH(int, deliveryType);
    configure(formsCustomerXml(modify), payments);
    ETOrderGroup::instance()->setInputSource(0);
    ETOrderGroup::instance()->setDeliveryType(3);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString server = network->serverUrl;
    // A failing QCOMPARE returns from the test at once. The guard still puts the address and the
    // certificate check back, so the next row does not inherit them.
    const auto restore = qScopeGuard([network, server] {
        network->serverUrl = server;
        ETApplicationConfig::instance()->validateServerCertificate = true;
    });
    // The "-Y" row keeps an https address and switches off only the certificate check in the
    // statement below. That way each row has a single reason for holding card data back: the
    // scheme or the check, not both.
    network->serverUrl = connection == QLatin1String("no address") ? QString()
        : connection == QLatin1String("http")                      ? QStringLiteral("http://127.0.0.1:9/zaro/")
                                                                   : QStringLiteral("https://127.0.0.1:9/zaro/");
    ETApplicationConfig::instance()->validateServerCertificate = connection != QLatin1String("-Y");

    ETWizardFactoryApplication factory;
    std::unique_ptr<ETOrderWizard> wizard(factory.createOnlineWizard());
    QStringList names;
    for (ETWizardScreen *screen : wizard->screens())
        names.append(screen->name());
    QCOMPARE(names.join(QLatin1Char(' ')), screens);
    QCOMPARE(ETOrderGroup::instance()->deliveryType(), deliveryType);

    // screenByName() hands out the base type. The casts rely on the factory building exactly these
    // classes under these names, and on the comparison of the sequence above having found both of
    // them.
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->screenByName(QStringLiteral("NetworkLoginScreen")));
    auto *address = static_cast<ETWizardScreenAddress *>(wizard->screenByName(QStringLiteral("addressScreen")));
    // Central data: only the login, and the address to look at.
    QCOMPARE(login->newUserButton() != nullptr, modify);
    QCOMPARE(address->loginChangeBox() != nullptr, modify);
    QCOMPARE(address->page()->findChild<QWidget *>(QStringLiteral("streetEdit"))->isEnabled(), modify);
    if (modify) {
        // The login-change tick brings in the password screen.
        ETWizardScreen *password = wizard->screenByName(QStringLiteral("changepassword"));
        // This wizard comes from the factory and not from init(), so its order branch has to be
        // switched on here. Otherwise the password screen could be inappropriate for that reason
        // and the first check would prove nothing about the tick.
        wizard->setOrderBranch(true);
        QVERIFY(!password->appropriate());
        address->loginChangeBox()->setChecked(true);
        QVERIFY(password->appropriate());
    }
}

void TestWizardForms::loginChoices_data()
{
    QTest::addColumn<bool>("newUser");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("forgotten");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("forgottenChosen");

    // A new user needs nothing filled in. A registered one needs address and password, and with
    // the forgotten box ticked the address alone is enough.
    QTest::newRow("new user, nothing typed") << true << "" << "" << false << true << false;
    QTest::newRow("registered without address") << false << "" << "geheim" << false << false << false;
    QTest::newRow("registered without password") << false << "a@b.de" << "" << false << false << false;
    QTest::newRow("registered with both") << false << "a@b.de" << "geheim" << false << true << false;
    QTest::newRow("forgotten, address given") << false << "a@b.de" << "" << true << true << true;
    // The last two columns are independent of each other: the forgotten box counts as chosen even
    // though the form cannot be left without an address.
    QTest::newRow("forgotten without address") << false << "" << "" << true << false << true;
    // A new user with the forgotten box ticked still registers.
    QTest::newRow("forgotten while new") << true << "" << "" << true << true << false;
}

void TestWizardForms::loginChoices()
{
    QFETCH(bool, newUser);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, forgotten);
    QFETCH(bool, complete);
    QFETCH(bool, forgottenChosen);

    auto *login = addScreen(new ETWizardScreenLogin(QStringLiteral("NetworkLoginScreen"), m_wizard.get(), false));
    // Checked before anything is touched: a new screen starts with the new user chosen.
    QVERIFY(login->newUserChosen());
    login->emailEdit()->setText(email);
    login->passwordEdit()->setText(password);
    (newUser ? login->newUserButton() : login->registeredButton())->setChecked(true);
    login->passwordForgottenBox()->setChecked(forgotten);
    QCOMPARE(login->isComplete(), complete);
    QCOMPARE(login->passwordForgottenChosen(), forgottenChosen);
}

void TestWizardForms::signOnTargets_data()
{
    QTest::addColumn<QByteArray>("strategy");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened");

    QTest::newRow("https page") << QByteArray("goto_url") << "https://lumo.example/neu" << "https://lumo.example/neu";
    QTest::newRow("http page") << QByteArray("goto_url") << "http://lumo.example/neu" << "http://lumo.example/neu";
    QTest::newRow("local file") << QByteArray("goto_url") << "file:///etc/passwd" << "";
    QTest::newRow("script") << QByteArray("goto_url") << "javascript:alert(1)" << "";
    QTest::newRow("program") << QByteArray("goto_url") << "/usr/bin/xterm" << "";
    // The scheme would be accepted here, but there is no host, so the expected result is the same
    // as for the file, script and program targets: nothing is opened.
    QTest::newRow("page without host") << QByteArray("goto_url") << "https:///neu" << "";
}

void TestWizardForms::signOnTargets()
{
    QFETCH(QByteArray, strategy);
    QFETCH(QString, target);
    QFETCH(QString, opened);
    // The strategy for new users is fixed in all rows, and only the password strategy and its
    // target vary. The test can therefore check the text for new users and the password button on
    // the same screen.
    configure(formsCustomerXml(true, "<sign_on_options useradd_strategy=\"send_email\" useradd_target=\"&lt;b&gt;neu@lumo.example\" "
                                     "password_strategy=\"" + strategy + "\" password_target=\"" + target.toUtf8() + "\"/>"),
              {0, 1, 2});
    QStringList urls;
    // The addresses are collected instead of being passed to a browser. Returning true reports
    // them as opened.
    ETPlatformIndependent::setUrlOpenerForTests([&urls](const QUrl &url) {
        urls.append(url.toString());
        return true;
    });
    auto *login = addScreen(new ETWizardScreenLogin(QStringLiteral("NetworkLoginScreen"), m_wizard.get(), false));
    // With a strategy for new users there is no choice of radio buttons; the address is text.
    QVERIFY(!login->newUserButton());
    QVERIFY(login->registeredChosen());
    bool escaped = false;
    for (QLabel *label : login->page()->findChildren<QLabel *>())
        escaped = escaped || label->text().contains(QStringLiteral("<em>&lt;b&gt;neu@lumo.example</em>"));
    QVERIFY(escaped);

    auto *button = login->page()->findChild<QPushButton *>(QStringLiteral("newPasswordButton"));
    QVERIFY(button);
    // For the four refused targets the click must leave the list empty. A target that is accepted
    // has to arrive exactly once and unchanged.
    button->click();
    LumoTest::hideBrowserWaitBox();
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
}

void TestWizardForms::englishGrids()
{
    CatalogResources &resources = m_fixture->orders().resources();
    QFile defaults(resources.path() + QStringLiteral("/default.xml"));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    QByteArray xml = defaults.readAll();
    defaults.close();
    for (int country : {1, 7}) {
        // replace() changes the array it is called on, so each round works on a copy of the
        // original text. Otherwise the second file would hold the country elements of both rounds.
        QVERIFY(resources.write(QStringLiteral("default.xml"),
                                QByteArray(xml).replace("<config>", "<config><country>" + QByteArray::number(country) + "</country>")));
        // Drops the configuration read from the previous default.xml. The reset has to come before
        // the screens are constructed, because their grids are examined right after the
        // constructor.
        ETApplicationConfig::resetForTests();
        const bool english = country == 7;
        auto *address = addScreen(new ETWizardScreenAddress(QStringLiteral("addressScreen"), m_wizard.get(), false, true, true));
        QCOMPARE(formsGridCell(address, QStringLiteral("streetEdit")), QPoint(2, 5));
        QCOMPARE(formsGridCell(address, QStringLiteral("city_partEdit")), english ? QPoint(5, 5) : QPoint(-1, -1));
        // Postcode and town trade places in row 6. For country 1 the postcode is in column 2 and
        // the town in column 5, for country 7 it is the other way round.
        QCOMPARE(formsGridCell(address, QStringLiteral("zipEdit")), english ? QPoint(5, 6) : QPoint(2, 6));
        QCOMPARE(formsGridCell(address, QStringLiteral("cityEdit")), english ? QPoint(2, 6) : QPoint(5, 6));
        QCOMPARE(formsGridCell(address, QStringLiteral("state_provinceEdit")), english ? QPoint(2, 7) : QPoint(-1, -1));
        QCOMPARE(formsGridCell(address, QStringLiteral("countryEdit")), english ? QPoint(5, 7) : QPoint(2, 7));
        auto *registration = addScreen(new ETWizardScreenRegistration(QStringLiteral("registration"), m_wizard.get()));
        // The registration form follows the same pattern three rows further down: province and
        // country are in row 7 on the address screen and in row 10 here.
        QCOMPARE(formsGridCell(registration, QStringLiteral("state_provinceEdit")), english ? QPoint(2, 10) : QPoint(-1, -1));
        QCOMPARE(formsGridCell(registration, QStringLiteral("countryEdit")), english ? QPoint(5, 10) : QPoint(2, 10));
        auto *card = addScreen(new ETWizardScreenCreditCard(QStringLiteral("creditCardScreenFrame"), m_wizard.get()));
        // The issuer number is not merely placed elsewhere: for country 1 the field does not exist
        // at all, so code using it has to expect a null pointer.
        QCOMPARE(card->page()->findChild<QWidget *>(QStringLiteral("cardissuernumberEdit")) != nullptr, english);
        auto *shipping = addScreen(new ETWizardScreenShippingAddress(QStringLiteral("Shippingaddress"), m_wizard.get()));
        QCOMPARE(formsGridCell(shipping, QStringLiteral("shipzipEdit")), english ? QPoint(5, 7) : QPoint(2, 7));
        // The salutations follow the country.
        auto *salutation = address->page()->findChild<QComboBox *>(QStringLiteral("salutationEdit"));
        QCOMPARE(salutation->itemText(0), english ? QStringLiteral("Mr") : QStringLiteral("Herr"));
    }
    // Drops the configuration with country 7 that the last round left behind. The changed
    // default.xml itself goes with the fixture.
    ETApplicationConfig::resetForTests();
}

void TestWizardForms::terms()
{
    // Without the file the screen says so and can still be accepted.
    auto *missing = addScreen(new ETWizardScreenAGB(QStringLiteral("agb"), m_wizard.get()));
    QCOMPARE(missing->termsView()->toPlainText(), QStringLiteral("Keine Allgemeinen Geschäftsbedingungen gefunden."));

    QVERIFY(m_fixture->orders().resources().write(QStringLiteral("keyaccount/agb.txt"),
                                                  QStringLiteral("<h1>Größe & Gewähr</h1><p>Überall gültig.</p>").toUtf8()));
    auto *terms = addScreen(new ETWizardScreenAGB(QStringLiteral("agb"), m_wizard.get()));
    // A new screen is needed to see the file, since the text is compared without a call to
    // atShow(). Heading and paragraph become two lines, and the umlauts show that the file is read
    // as UTF-8.
    QCOMPARE(terms->termsView()->toPlainText(), QStringLiteral("Größe & Gewähr\nÜberall gültig."));
    QVERIFY(terms->appropriate());
    m_wizard->setOrderBranch(false);
    QVERIFY(!terms->appropriate());

    // Every visit asks anew.
    terms->acceptBox()->setChecked(true);
    QVERIFY(terms->isComplete());
    // The box is still ticked from the lines above. Showing the screen clears it, so isComplete()
    // turns from true to false without the customer doing anything.
    QVERIFY(terms->atShow());
    QVERIFY(!terms->acceptBox()->isChecked());
    QVERIFY(!terms->isComplete());

    // Saved as HTML in UTF-8 under the chosen name; a cancelled dialog writes nothing.
    QTemporaryDir folder;
    QString answer = folder.filePath(QStringLiteral("bedingungen.html"));
    // The hook holds answer by reference, so changing the variable steers later dialogs as well.
    // An empty name stands for a cancelled dialog, which is also the reply to a request other than
    // saving.
    ETRequesterController::setFileDialogHookForTests([&answer](const ETRequesterController::FileDialogRequest &request) {
        return request.kind == ETRequesterController::FileDialogRequest::Save ? answer : QString();
    });
    terms->saveAGB();
    QFile saved(answer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(saved.readAll());
    QVERIFY(html.contains(QStringLiteral("Überall gültig.")));
    // From here on the dialog counts as cancelled. The folder must still hold just the one file
    // from the first call.
    answer.clear();
    terms->saveAGB();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);

    // The dialog itself, as the customer sees it: its caption and its filters in German.
    ETRequesterController::setFileDialogHookForTests({});
    ETConfigGeneral::instance()->lastDataDirectory = folder.path();
    QString title;
    QStringList filters;
    // saveAGB() does not return while its dialog is open, so the dialog has to be examined from a
    // timer that fires in the dialog's own event loop. The reject() at the end closes it; without
    // that the test would hang.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        // If the box with the file types cannot be found, the list stays empty and the comparison
        // after the dialog fails, so a missing box does not go unnoticed.
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i)
                filters.append(types->itemText(i));
        }
        dialog->reject();
    });
    ETRequesterController::setBatchMode(false);
    terms->saveAGB();
    // Batch mode is off only for this one call, so that a real dialog comes up. It goes back on
    // before the comparisons, because a failing one leaves the test at once.
    ETRequesterController::setBatchMode(true);
    QCOMPARE(title, QStringLiteral("Speichern unter"));
    QCOMPARE(filters, QStringList({QStringLiteral("HTML-Dateien (*.htm *.html)"), QStringLiteral("Alle Dateien (*)")}));

    // Printed only when the dialog is accepted.
    int printed = 0;
    const QString pdf = folder.filePath(QStringLiteral("agb.pdf"));
    bool accept = false;
    // The printer is directed to a PDF file before the hook answers. The first call can therefore
    // prove that a refused dialog prints nothing, although an output file was already set.
    ETRequesterController::setPrintDialogHookForTests([&](QPrinter *printer) {
        ++printed;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return accept;
    });
    terms->printAGB();
    QVERIFY(!QFile::exists(pdf));
    accept = true;
    terms->printAGB();
    // This counts dialogs and not printouts: both calls asked, but only the second was accepted
    // and wrote the file.
    QCOMPARE(printed, 2);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestWizardForms::paymentChoice()
{
    // A print that cannot be fetched at a store: it has a price by post only.
    CatalogResources &resources = m_fixture->orders().resources();
    // The only price belongs to delivery type 1. For type 0 there is none, which is what later
    // makes the store unavailable once such an item is in the basket.
    QVERIFY(resources.write(QStringLiteral("productlist.5.xml"),
                            "<productlist><product format_id=\"50\" visible_name=\"Post\"><size width=\"1063\" "
                            "height=\"1535\" dots_per_mm=\"0\" left=\"0\" top=\"0\"/><prices><price delivery_type=\"1\" "
                            "price=\"50\" art_id=\"1050\"/></prices><order_txt_lines head=\"[PHOTOPRODUCT]\">"
                            "<line>TYPE=PRINT</line></order_txt_lines></product></productlist>"));
    configure(formsCustomerXml(true), {0, 1, 2});
    QVERIFY(signOn());
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(1);
    auto *payment = addScreen(new ETWizardScreenPayment(QStringLiteral("paymentScreenFrame"), m_wizard.get()));
    // The page has a button for each configured type and none for others. button() gives null for
    // a type that is not in the list, so callers have to check before using it.
    for (int type : {0, 1, 2})
        QVERIFY(payment->button(type));
    QVERIFY(!payment->button(3));

    // The server takes all three; the basket's own type is chosen again.
    QVERIFY(payment->atShow());
    QCOMPARE(payment->chosenType(), 1);
    payment->button(2)->click();
    // A store name is set on purpose, so that its removal can be seen. Leaving with type 2 has to
    // write the type to the basket, empty the store name and remember 2 as the last payment.
    ETStore::setSelectedStoreName(QStringLiteral("Foto am Dom"));
    QVERIFY(payment->leaveForward());
    QCOMPARE(basket->deliveryType(), 2);
    QCOMPARE(ETStore::selectedStoreName(), QString());
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    settings->openSettings();
    QCOMPARE(settings->intValue(QStringLiteral("lastPayment"), -1), 2);
    settings->closeSettings();

    // An item that cannot be fetched at a store takes the store away.
    ETImage *photo = m_fixture->photo(QStringLiteral("p.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(basket->addItem(photo, m_fixture->product(QStringLiteral("Post")), 1, -1));
    QVERIFY(basket->hasUnpricedItems());
    // The store is chosen by hand before the page is shown again. The page must not only disable
    // this button but also move the choice away from it, here back to 2.
    payment->button(0)->setChecked(true);
    QVERIFY(payment->atShow());
    QVERIFY(!payment->button(0)->isEnabled());
    QCOMPARE(payment->chosenType(), 2);

    // When the server cannot be asked, the buttons stay as they were.
    QVERIFY(m_server->control(QStringLiteral("inject paymentinfo_request:code=5*1")));
    // A failed request does not keep this page away: atShow() still returns true. The card page
    // behaves differently, as creditCardBrands() shows at its end.
    QVERIFY(payment->atShow());
    QVERIFY(payment->button(1)->isEnabled());
    QCOMPARE(payment->chosenType(), 2);

    // A later session: the basket starts with a default of its own, and the way the
    // customer paid last time is chosen again.
    settings->setLastPayment(1);
    // The two sources differ on purpose, with 1 as the last payment and 2 in the basket. The
    // result 1 shows that the last payment goes before the basket's type.
    basket->setDeliveryType(2);
    QVERIFY(payment->atShow());
    QCOMPARE(payment->chosenType(), 1);
    // A last way the server no longer takes leaves the basket's.
    settings->setLastPayment(12);
    // There is no button for 12, so the remembered way cannot be used and the basket's 2 is chosen
    // instead.
    QVERIFY(payment->atShow());
    QCOMPARE(payment->chosenType(), 2);
}

void TestWizardForms::paymentWithoutProtection()
{
    QVERIFY(signOn());
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETImage *photo = m_fixture->photo(QStringLiteral("p.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(basket->addItem(photo, m_fixture->product(QStringLiteral("10x15")), 1, -1));
    auto *payment = addScreen(new ETWizardScreenPayment(QStringLiteral("paymentScreenFrame"), m_wizard.get()));
    // Confirms the starting point: the connection is good enough for card data at first. What
    // changes further down then comes from the certificate switch alone.
    QVERIFY(ETNetworkingSettings::current().protectsPaymentData());
    auto *note = payment->page()->findChild<QLabel *>(QStringLiteral("protectionNote"));
    QVERIFY(note);
    QVERIFY(payment->atShow());
    // isHidden() asks for the label's own state. The page is not on the screen in this test, so
    // isVisible() would be false whether the note was hidden or not.
    QVERIFY(note->isHidden());

    // Certificates unchecked (-Y): no card or debit, said on the page and once in the log.
    ETApplicationConfig::instance()->validateServerCertificate = false;
    const LogCapture log;
    QVERIFY(payment->atShow());
    // The check goes back on as soon as the page has been shown. The buttons, the note and the log
    // entry examined below are results of that showing and do not need the switch any more.
    ETApplicationConfig::instance()->validateServerCertificate = true;
    QVERIFY(!payment->button(1)->isEnabled());
    QVERIFY(!payment->button(2)->isEnabled());
    QCOMPARE(payment->chosenType(), 0);
    QVERIFY(!note->isHidden());
    QCOMPARE(LogCapture::text().count(QStringLiteral("card and debit payments are not offered")), 1);
    LogCapture::clear();

    // Nothing left to choose: the page cannot be left.
    ETApplicationConfig::instance()->validateServerCertificate = false;
    // Type 0 is disabled by hand, and the failed request prepared next keeps the page from
    // enabling it again. Types 1 and 2 drop out because of the certificates, so no type remains
    // and the choice becomes -1.
    payment->button(0)->setEnabled(false);
    QVERIFY(m_server->control(QStringLiteral("inject paymentinfo_request:code=5*1")));
    QVERIFY(payment->atShow());
    ETApplicationConfig::instance()->validateServerCertificate = true;
    QCOMPARE(payment->chosenType(), -1);
    QVERIFY(!payment->isComplete());
    QVERIFY(!payment->leaveForward());
}

void TestWizardForms::detailScreensFollowTheChosenServer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("screen");
    QTest::newRow("card") << 1 << "creditCardScreenFrame";
    QTest::newRow("debit") << 2 << "bankAccountScreenFrame";
    QTest::newRow("external debit") << 12 << "bankAccountScreenFrameExternal";
}

// The wizard is built before the login chooses the order server; the card and bank screens
// ask again when they come up, so that no card or account number is typed for a server
// that would not get it.
void TestWizardForms::detailScreensFollowTheChosenServer()
{
    QFETCH(int, type);
    QFETCH(QString, screen);
    // The second type keeps the payment a real choice. Type 3 has no detail screen of its own, so
    // the one looked up below belongs to the type of the row.
    configure(formsCustomerXml(true), {3, type});
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString server = network->serverUrl;
    const auto restore = qScopeGuard([network, server] {
        network->serverUrl = server;
        ETApplicationConfig::instance()->validateServerCertificate = true;
    });
    // An empty address stands for a server that has not been chosen yet. The detail screen has to
    // be built all the same, since the real address may turn out to be suitable.
    network->serverUrl.clear();
    ETWizardFactoryApplication factory;
    std::unique_ptr<ETOrderWizard> wizard(factory.createOnlineWizard());
    ETWizardScreen *details = wizard->screenByName(screen);
    QVERIFY(details);
    wizard->setOrderBranch(true);
    // A detail screen is appropriate only for its own payment type, so the basket has to hold that
    // type before the address can decide anything.
    basket->setDeliveryType(type);
    QVERIFY(details->appropriate());

    // The same screen object is asked each time and the wizard is not rebuilt. Its answer follows
    // the current address in both directions: away with http, back again with https.
    network->serverUrl = QStringLiteral("http://127.0.0.1:9/zaro/");
    QVERIFY(!details->appropriate());
    network->serverUrl = QStringLiteral("https://127.0.0.1:9/zaro/");
    QVERIFY(details->appropriate());
    // The address is https at this point, so the last answer shows that the scheme alone is not
    // enough.
    ETApplicationConfig::instance()->validateServerCertificate = false;
    QVERIFY(!details->appropriate());
}

void TestWizardForms::onlyCardWithoutProtection()
{
    configure(formsCustomerXml(true), {1});
    QVERIFY(signOn());
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETImage *photo = m_fixture->photo(QStringLiteral("p.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(basket->addItem(photo, m_fixture->product(QStringLiteral("10x15")), 1, -1));
    // Unlike in the test before, the switch is already off when the factory runs. The card screen
    // is therefore not built at all, instead of being built and found inappropriate later.
    ETApplicationConfig::instance()->validateServerCertificate = false;
    const auto restore = qScopeGuard([] { ETApplicationConfig::instance()->validateServerCertificate = true; });
    ETWizardFactoryApplication factory;
    std::unique_ptr<ETOrderWizard> wizard(factory.createOnlineWizard());
    wizard->setOrderBranch(true);
    QVERIFY(!wizard->screenByName(QStringLiteral("creditCardScreenFrame")));
    auto *payment = static_cast<ETWizardScreenPayment *>(wizard->screenByName(QStringLiteral("paymentScreenFrame")));
    QVERIFY(payment && payment->appropriate());

    // The card is there but cannot be chosen, the page says why, and the order goes no further.
    const LogCapture log;
    // Empties the log after the wizard has been built, so that the single entry expected at the
    // end comes from the page itself.
    LogCapture::clear();
    QVERIFY(payment->atShow());
    QVERIFY(payment->button(1) && !payment->button(1)->isEnabled());
    QVERIFY(!payment->page()->findChild<QLabel *>(QStringLiteral("protectionNote"))->isHidden());
    QCOMPARE(payment->chosenType(), -1);
    QVERIFY(!payment->isComplete());
    QVERIFY(!payment->leaveForward());
    QCOMPARE(LogCapture::text().count(QStringLiteral("card and debit payments are not offered")), 1);
}

void TestWizardForms::creditCardBrands()
{
    QVERIFY(signOn());
    ETOrderGroup::instance()->setDeliveryType(1);
    auto *card = addScreen(new ETWizardScreenCreditCard(QStringLiteral("creditCardScreenFrame"), m_wizard.get()));
    QVERIFY(card->appropriate());
    // The record holds the code in capitals, while the box shows the brand's name. MAESTRO in the
    // record has to select the entry "Maestro".
    ETCustomer::instance()->setValue(QStringLiteral("cardtype"), QStringLiteral("MAESTRO"));
    // Filled anew on each showing: every brand once.
    for (int showing = 0; showing < 2; ++showing) {
        // A box that was only added to would hold 8 entries after the second showing instead of 4.
        QVERIFY(card->atShow());
        QCOMPARE(card->cardTypeBox()->count(), 4);
        QCOMPARE(card->cardTypeBox()->currentText(), QStringLiteral("Maestro"));
    }
    // Without a brand in the record none is chosen, and the form is not complete.
    ETCustomer::instance()->setValue(QStringLiteral("cardtype"), QString());
    QVERIFY(card->atShow());
    QCOMPARE(card->cardTypeBox()->currentIndex(), -1);
    QWidget *page = card->page();
    for (const auto &[key, value] : QList<QPair<QString, QString>>{
             {"cardowner", "Erika Muster"}, {"cardnumber", "4111111111111111"}, {"cardvalidationcode", "123"}})
        page->findChild<QLineEdit *>(key + QStringLiteral("Edit"))->setText(value);
    // The three text fields are filled by now, so the missing brand is the only thing that keeps
    // the form incomplete. Choosing an entry completes it.
    QVERIFY(!card->isComplete());
    card->cardTypeBox()->setCurrentIndex(1);
    QVERIFY(card->isComplete());
    QVERIFY(card->leaveForward());
    // The way back works like the way in: the record receives the code of the chosen entry and not
    // the text shown in the box.
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("cardtype")), QStringLiteral("MASTERCARD"));

    // A failed list keeps the page away.
    QVERIFY(m_server->control(QStringLiteral("inject creditcards_request:code=5*1")));
    // This page cannot do without the brands, so atShow() returns false when the request fails.
    QVERIFY(!card->atShow());
}

void TestWizardForms::storeSearch()
{
    QVERIFY(signOn());
    ETStore::clearStores();
    ETCustomer::instance()->setValue(QStringLiteral("zip"), QStringLiteral("10117"));
    auto *stores = addScreen(new ETWizardScreenStoreSelection(QStringLiteral("storeSelect"), m_wizard.get()));
    QVERIFY(stores->isSearchMode());
    // The single row is the entry saying that there is no store. It does not count as a choice, so
    // the form is incomplete although the list is not empty.
    QCOMPARE(stores->storeList()->count(), 1);
    QVERIFY(!stores->isComplete());
    // The stores at the customer's postcode come at once.
    QVERIFY(stores->atShow());
    QCOMPARE(stores->zipEdit()->text(), QStringLiteral("10117"));
    QCOMPARE(stores->storeList()->count(), 1);
    // The count is 1 both before and after the search. Only the text shows that the row is now a
    // real store and no longer the no-store entry.
    QVERIFY(stores->storeList()->currentItem()->text().contains(QStringLiteral("Lumo Laden Mitte")));
    ETStore::clearStores();

    // One field empties the other.
    stores->cityEdit()->setText(QStringLiteral("Köln"));
    // QLineEdit also announces a change made by setText(), so the fields react here as they do to
    // typing. At most one of the two can hold a search term.
    QCOMPARE(stores->zipEdit()->text(), QString());
    stores->zipEdit()->setText(QStringLiteral("50"));
    QCOMPARE(stores->cityEdit()->text(), QString());
    // Both empty: the stores known, or the no-store entry.
    stores->zipEdit()->clear();
    stores->updateStoreList();
    QCOMPARE(stores->storeList()->item(0)->text(), stores->noStoreText());
    stores->cityEdit()->setText(QStringLiteral("Köln"));
    stores->updateStoreList();
    // The search for the town finds two stores. When the field is emptied afterwards, the update
    // lists the same two again, because they are known by then.
    QCOMPARE(stores->storeList()->count(), 2);
    stores->cityEdit()->clear();
    stores->updateStoreList();
    QCOMPARE(stores->storeList()->count(), 2);
    QVERIFY(stores->isComplete());

    // Remembered once; the same store again sends nothing.
    const int before = requestsNamed(QStringLiteral("userchange_request"));
    QVERIFY(stores->leaveForward());
    // Leaving with the box ticked writes the store's id to the customer record. When the same
    // store is left a second time, the id is already there, and the number of change requests
    // stays at before + 1.
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("favorite_loc_id")), QStringLiteral("17"));
    QVERIFY(stores->leaveForward());
    QCOMPARE(requestsNamed(QStringLiteral("userchange_request")), before + 1);
    // With the box unticked another store becomes the selected one for this order, but the
    // favourite stays as it was and no request is sent.
    stores->rememberBox()->setChecked(false);
    stores->storeList()->setCurrentRow(1);
    QVERIFY(stores->leaveForward());
    QCOMPARE(requestsNamed(QStringLiteral("userchange_request")), before + 1);
    QVERIFY(ETStore::selectedStoreName().contains(QStringLiteral("Bildwerk")));

    // With a favourite the next showing lists it.
    ETStore::clearStores();
    QVERIFY(stores->atShow());
    // The favourite is the store that was left with the box ticked. Bildwerk was chosen last but
    // without the box, so it does not appear.
    QCOMPARE(stores->storeList()->count(), 1);
    QVERIFY(stores->storeList()->currentItem()->text().contains(QStringLiteral("Foto am Dom")));
}

void TestWizardForms::storeList()
{
    CatalogResources &resources = m_fixture->orders().resources();
    QFile defaults(resources.path() + QStringLiteral("/default.xml"));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    const QByteArray xml = defaults.readAll();
    defaults.close();
    // This setting turns the search into a plain list: isSearchMode() is false and the postcode
    // field does not exist.
    QVERIFY(resources.write(QStringLiteral("default.xml"), QByteArray(xml).replace("<config>", "<config><outlets>few</outlets>")));
    ETApplicationConfig::resetForTests();
    // The reset has dropped the protocol and the server set in init(). Both have to be set again
    // before signOn() can reach the local server.
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    QVERIFY(signOn());
    ETCustomer::instance()->setValue(QStringLiteral("favorite_loc_id"), QStringLiteral("42"));
    auto *stores = addScreen(new ETWizardScreenStoreSelection(QStringLiteral("storeSelect"), m_wizard.get()));
    QVERIFY(!stores->isSearchMode());
    QVERIFY(!stores->zipEdit());
    QVERIFY(stores->atShow());
    QCOMPARE(stores->storeList()->count(), 3);
    // All three stores are listed, and the favourite 42 set above is the current row without
    // anyone selecting it.
    QVERIFY(stores->storeList()->currentItem()->text().contains(QStringLiteral("Lumo Laden Mitte")));
    // The favourite again: no change to send.
    const int before = requestsNamed(QStringLiteral("userchange_request"));
    QVERIFY(stores->leaveForward());
    QCOMPARE(requestsNamed(QStringLiteral("userchange_request")), before);
    ETApplicationConfig::resetForTests();
}

void TestWizardForms::shippingModes_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("billingAddress");
    QTest::addColumn<QString>("street");
    QTest::addColumn<int>("mode");

    // The last column is the mode expected after leaving: 0 for the billing address, 1 for a newly
    // typed one and 2 for the known address left unchanged. The 7 is the value the test sets
    // itself before the screen is used.
    QTest::newRow("to the billing address") << true << true << "" << 0;
    QTest::newRow("a new address") << true << false << "Am Hafen 3" << 1;
    QTest::newRow("the address the service knows") << true << false << "" << 2;
    QTest::newRow("data kept centrally") << false << false << "Am Hafen 3" << 7;
}

void TestWizardForms::shippingModes()
{
    QFETCH(bool, modify);
    QFETCH(bool, billingAddress);
    QFETCH(QString, street);
    QFETCH(int, mode);
    configure(formsCustomerXml(modify), {0, 1, 2});
    QVERIFY(signOn());
    ETOrderGroup::instance()->setDeliveryType(2);
    // The 7 serves as a marker. In the row with centrally kept data it must still be there at the
    // end, which shows that leaving the screen did not touch the mode.
    ETCustomer::instance()->setShippingAddressMode(7);
    auto *shipping = addScreen(new ETWizardScreenShippingAddress(QStringLiteral("Shippingaddress"), m_wizard.get()));
    QVERIFY(shipping->appropriate());
    QVERIFY(shipping->atShow());
    // The test never writes this street itself. It is in the record once the sign-on and the
    // showing are done, and the form displays it.
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("shipstreet")), QStringLiteral("Domplatz 1"));
    auto *streetEdit = shipping->page()->findChild<QLineEdit *>(QStringLiteral("shipstreetEdit"));
    QCOMPARE(streetEdit->text(), QStringLiteral("Domplatz 1"));
    QVERIFY(!streetEdit->isEnabled());
    shipping->billingAddressBox()->setChecked(billingAddress);
    QCOMPARE(streetEdit->isEnabled(), !billingAddress);
    // An empty column means that nothing is typed. The field then keeps "Domplatz 1", and with the
    // billing box unticked this leads to mode 2 instead of 1.
    if (!street.isEmpty())
        streetEdit->setText(street);
    QVERIFY(shipping->leaveForward());
    QCOMPARE(ETCustomer::instance()->shippingAddressMode(), mode);
    // Only mode 1 takes the typed street over. In the row with centrally kept data "Am Hafen 3" is
    // typed as well, but the record keeps "Domplatz 1".
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("shipstreet")),
             mode == 1 ? street : QStringLiteral("Domplatz 1"));
    // Picked up at a store, nothing is shipped.
    ETOrderGroup::instance()->setDeliveryType(0);
    QVERIFY(!shipping->appropriate());
}

void TestWizardForms::changePasswordCompleteness_data()
{
    // The letters L, P and S tick the boxes for login, password and security question. Each entry
    // has the form field=value, and the field name with "Edit" added is the name of the input
    // widget.
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("complete");

    QTest::newRow("nothing ticked") << "" << QStringList() << true;
    QTest::newRow("login without address") << "L" << QStringList() << false;
    QTest::newRow("login with address") << "L" << QStringList{"email=neu@lumo.example"} << true;
    QTest::newRow("passwords differ") << "P" << QStringList{"password=eins", "passwordCheck=zwei"} << false;
    QTest::newRow("passwords equal") << "P" << QStringList{"password=eins", "passwordCheck=eins"} << true;
    // Two empty passwords are equal to each other and still do not count as complete.
    QTest::newRow("empty passwords") << "P" << QStringList() << false;
    QTest::newRow("question without answer") << "S" << QStringList{"securityQ=Wer?"} << false;
    QTest::newRow("question and answer") << "S" << QStringList{"securityQ=Wer?", "securityA=Ich"} << true;
    // Each ticked part has to be complete on its own. Address and passwords are fine here, and the
    // missing security answer alone spoils the result.
    QTest::newRow("all, one missing") << "LPS"
                                      << QStringList{"email=neu@lumo.example", "password=eins", "passwordCheck=eins",
                                                     "securityQ=Wer?"}
                                      << false;
}

void TestWizardForms::changePasswordCompleteness()
{
    QFETCH(QString, ticked);
    QFETCH(QStringList, entries);
    QFETCH(bool, complete);
    auto *change = addScreen(new ETWizardScreenChangePassword(QStringLiteral("changepassword"), m_wizard.get()));
    QVERIFY(!change->appropriate());
    // Does by hand what the login-change tick on the address screen does in sequences(). Until
    // then the screen is not part of the order road.
    change->activateThisScreen(true);
    QVERIFY(change->appropriate());
    QVERIFY(change->atShow());
    QWidget *page = change->page();
    QVERIFY(!page->findChild<QWidget *>(QStringLiteral("passwordEdit"))->isEnabled());
    change->loginBox()->setChecked(ticked.contains(QLatin1Char('L')));
    change->passwordBox()->setChecked(ticked.contains(QLatin1Char('P')));
    change->securityBox()->setChecked(ticked.contains(QLatin1Char('S')));
    // A field can be used only while its box is ticked, so the password field has to follow the
    // letter P in both directions.
    QCOMPARE(page->findChild<QWidget *>(QStringLiteral("passwordEdit"))->isEnabled(), ticked.contains(QLatin1Char('P')));
    // The text is split at the first equals sign: "securityQ=Wer?" puts "Wer?" into securityQEdit.
    // setText() also works on disabled fields.
    for (const QString &entry : entries)
        page->findChild<QLineEdit *>(entry.section(QLatin1Char('='), 0, 0) + QStringLiteral("Edit"))
            ->setText(entry.section(QLatin1Char('='), 1));
    QCOMPARE(change->isComplete(), complete);
    // Nothing ticked sends nothing.
    if (ticked.isEmpty())
        QVERIFY(change->leaveForward());
}

void TestWizardForms::bankScreens()
{
    // Each bank screen answers to its own type, 2 for the direct debit and 12 for the external
    // one, so at most one of them is appropriate at a time.
    ETOrderGroup::instance()->setDeliveryType(2);
    auto *bank = addScreen(new ETWizardScreenBankAccount(QStringLiteral("bankAccountScreenFrame"), m_wizard.get()));
    auto *external = addScreen(new ETWizardScreenBankAccountExternal(QStringLiteral("bankAccountScreenFrameExternal"), m_wizard.get()));
    QVERIFY(bank->appropriate());
    QVERIFY(!external->appropriate());
    QVERIFY(!bank->page()->findChild<QLabel *>(QStringLiteral("ownerNote")));
    // A new form left as it is leaves the record alone.
    QVERIFY(bank->leaveForward());
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("account")), QString());
    // An untouched form may be left although it is not complete. Once the account number alone is
    // typed it is still incomplete, and only the three fields together change that.
    QVERIFY(!bank->isComplete());
    bank->page()->findChild<QLineEdit *>(QStringLiteral("accountEdit"))->setText(QStringLiteral("1234"));
    QVERIFY(!bank->isComplete());
    for (const auto &[key, value] : QList<QPair<QString, QString>>{
             {"accountowner", "Erika Muster"}, {"account", "12345"}, {"bankleitzahl", "37040044"}})
        bank->page()->findChild<QLineEdit *>(key + QStringLiteral("Edit"))->setText(value);
    QVERIFY(bank->isComplete());
    QVERIFY(bank->leaveForward());
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("account")), QStringLiteral("12345"));

    // The external debit shows the customer's address, as text.
    ETOrderGroup::instance()->setDeliveryType(12);
    QVERIFY(external->appropriate());
    // The street contains markup on purpose. The label is rich text, so its tags have to arrive
    // escaped, while the b and br elements around the address stay real.
    ETCustomer::instance()->setValue(QStringLiteral("street"), QStringLiteral("<i>Weg</i> 1"));
    ETCustomer::instance()->setValue(QStringLiteral("zip"), QStringLiteral("50667"));
    ETCustomer::instance()->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    QVERIFY(external->atShow());
    QCOMPARE(external->addressLabel()->text(),
             QStringLiteral("<qt><b>Ihre Adresse lautet:</b><br>&lt;i&gt;Weg&lt;/i&gt; 1<br>50667 Köln</qt>"));
    // The external form has no field for the bank code, so code shared by the two screens must not
    // count on finding one.
    QVERIFY(!external->page()->findChild<QWidget *>(QStringLiteral("bankleitzahlEdit")));

    // With the owner rule both screens say it.
    CatalogResources &resources = m_fixture->orders().resources();
    QFile defaults(resources.path() + QStringLiteral("/default.xml"));
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    const QByteArray xml = defaults.readAll();
    defaults.close();
    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            QByteArray(xml).replace("<config>", "<config><bankaccountOwnerHasToBeCustomer enabled=\"yes\"/>")));
    ETApplicationConfig::resetForTests();
    // The screens built earlier do not know the new rule. The configuration is reset first and a
    // new screen constructed afterwards, as the note is looked for without a call to atShow().
    auto *owned = addScreen(new ETWizardScreenBankAccountExternal(QStringLiteral("bankAccountScreenFrameExternal"), m_wizard.get()));
    QVERIFY(owned->page()->findChild<QLabel *>(QStringLiteral("ownerNote")));
    ETApplicationConfig::resetForTests();
}

LUMO_TEST(TestWizardForms)
#include "tst_wizardforms.moc"
