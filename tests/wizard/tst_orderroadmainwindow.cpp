/*
 * Takes a customer through one complete order in the real main window, talking to a server process
 * the test starts itself. initTestCase resets the program's shared singletons, starts the window
 * and only then points it at that server; cleanupTestCase undoes this in turn. The test slot
 * clicks its way from the start page to the basket's Start button, whose click returns only when
 * the modal wizard closes. A zero timer queued beforehand therefore runs walkWizard inside the
 * wizard's event loop. What happened there comes back through a captured string and the members
 * for the confirmation text and the print count.
 */
#include "folderlists.h"
#include "leftsidestart.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderroadhelpers.h"

#include "../app/shippedmainwindow.h"
#include "../common/memorykeyring.h"
#include "../transfer/keptorderrecords.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etordergroup.h"
#include "platform/keyring/etkeyring.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etwizardscreenagb.h"
#include "wizard/etwizardscreenlogin.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreenpayment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QMainWindow>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

// Looks for a visible button because isVisible() is false when a parent is hidden, so a button of
// the same name on a page not shown is passed over. Gives null when no button matches, which
// callers must check before clicking.
QPushButton *mainWindowRoadButton(const QWidget *root, const QString &name)
{
    for (QPushButton *button : root->findChildren<QPushButton *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

// The customer's whole road in the real main window against a local order server: prints
// chosen on the start page, the basket's online way by mail and its Start, the wizard from
// the login to the sent order, the confirmation with its print, and back on the start page
// with an empty basket.
class TestOrderRoadMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void printsFromTheStartPageToTheConfirmation();

private:
    // Walks the wizard the basket's Start opened; empty when it reached the confirmation and
    // was finished there, otherwise what went wrong (the wizard is then cancelled).
    QString walkWizard(ETOrderWizard *wizard);

    std::unique_ptr<OrderServerProcess> m_server;
    // Holds the two JPEGs and later bon.pdf; the PDF is written only after the folder's count of
    // two has been checked.
    QTemporaryDir m_pictures;
    // The in-memory keyring is given this hash's address, so cleanupTestCase replaces the keyring
    // while the hash still exists.
    QHash<QString, QString> m_keyring;
    QString m_confirmation;
    // Goes up once for each call of the print hook, not for each sheet printed.
    int m_printedPages = 0;
};

void TestOrderRoadMainWindow::initTestCase()
{
    KeptOrderRecords::removeAll();
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    m_server = std::make_unique<OrderServerProcess>();
    QVERIFY(m_server->isListening());
    // Whatever earlier tests read goes; the program reads its shipped resources afresh.
    ETApplicationConfig::resetForTests();
    ETTransferConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETOrderGroup::resetForTests();
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
    ETCustomer::resetForTests();
    QVERIFY(ShippedMainWindow::start());
    // Comes after the configuration's reset above, which would otherwise discard it, and before
    // the first order request.
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    ETNetworking::resetForTests();
    // Without pauses the upload does not slow the test; cleanupTestCase sets 1000, 2000 and 10000
    // again.
    ETNetworking::setUploadPauses(0, 0, 0);
    QVERIFY(OrderServerProcess::installCaBundle());
    ETProgramUpdateController::instance()->setOutcomeForTests(true, false);
}

void TestOrderRoadMainWindow::cleanup()
{
    // Needs the server object, which lives until cleanupTestCase, so the output can still be shown
    // after a failed function.
    m_server->showOutputIfFailed();
    KeptOrderRecords::removeAll();
}

void TestOrderRoadMainWindow::cleanupTestCase()
{
    // The hook captures this test object, so it must not outlast it.
    ETRequesterController::setPrintDialogHookForTests({});
    // A run that failed before the order was sent can leave pictures in the basket.
    ETOrderGroup::instance()->removeAll();
    ShippedMainWindow::stop();
    ETProgramUpdateController::instance()->resetForTests();
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    // The server goes only after the main window has stopped, so the running program does not lose
    // it.
    m_server.reset();
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETCustomer::resetForTests();
    ETKeyring::resetForTests();
}

// Reports by return value because it runs in a timer callback: a QVERIFY here would only leave
// this function, and the caller needs the text to know that it must close the wizard.
QString TestOrderRoadMainWindow::walkWizard(ETOrderWizard *wizard)
{
    using namespace OrderRoad;
    // Reads the current screen at each call, so it can be asked again after every next(). The
    // unchecked casts below rely on this name check having passed.
    const auto at = [wizard](const QString &name) { return currentName(wizard) == name; };
    if (!at(QStringLiteral("NetworkLoginScreen")))
        return QStringLiteral("the wizard began with ") + currentName(wizard);
    auto *login = static_cast<ETWizardScreenLogin *>(wizard->currentScreen());
    enter(wizard, QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    login->passwordEdit()->setText(QStringLiteral("lumo"));
    if (!login->registeredChosen() || !next(wizard) || !at(QStringLiteral("addressScreen")))
        return QStringLiteral("the login did not lead to the address but to ") + currentName(wizard);
    // The surname was never typed in this test, so finding it shows that the login brought in the
    // customer's data.
    if (fieldText(wizard, QStringLiteral("lastname")) != QLatin1String("Muster") || !next(wizard))
        return QStringLiteral("the address was not the demo customer's");
    if (!at(QStringLiteral("paymentScreenFrame")))
        return QStringLiteral("no payment page but ") + currentName(wizard);
    auto *payment = static_cast<ETWizardScreenPayment *>(wizard->currentScreen());
    // Button 1 is the card choice; the page that follows confirms it.
    payment->button(1)->click();
    if (!next(wizard) || !at(QStringLiteral("creditCardScreenFrame")))
        return QStringLiteral("no card page but %1 (card offered: %2, chosen: %3)")
            .arg(currentName(wizard))
            .arg(payment->button(1)->isEnabled())
            .arg(payment->chosenType());
    // The expiry is September of next year, so it lies ahead on whatever day the test runs: in
    // 2030 it reads 09/2031.
    const QStringList card{QStringLiteral("cardowner=Erika Muster"), QStringLiteral("cardnumber=4111111111111111"),
                           QStringLiteral("validuntil=09/%1").arg(QDate::currentDate().year() + 1),
                           QStringLiteral("cardtype=Visa"), QStringLiteral("cardvalidationcode=123")};
    // Splits at the first equals sign: "cardowner=Erika Muster" gives the field "cardowner" and
    // the value "Erika Muster". An equals sign within a value would stay in it.
    for (const QString &entry : card) {
        if (!enter(wizard, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1)))
            return QStringLiteral("no card field ") + entry;
    }
    if (!next(wizard) || !at(QStringLiteral("Shippingaddress")) || !next(wizard))
        return QStringLiteral("not on from the shipping address but at ") + currentName(wizard);
    // The shipped catalogue has more than one key account: the customer confirms the orders.
    if (!at(QStringLiteral("selectkeyaccountscreen")) || !next(wizard) || !at(QStringLiteral("agb")))
        return QStringLiteral("not on to the terms but to ") + currentName(wizard);
    static_cast<ETWizardScreenAGB *>(wizard->currentScreen())->acceptBox()->click();
    if (!next(wizard))
        return QStringLiteral("the terms could not be accepted");
    if (!at(QStringLiteral("finalNetScreen")))
        return QStringLiteral("the order was not sent; the wizard shows ") + currentName(wizard);
    auto *final = static_cast<ETWizardScreenNetFinal *>(wizard->currentScreen());
    // The text is copied before Finish is clicked, as the test slot reads it after the wizard has
    // closed.
    m_confirmation = final->browser()->toPlainText();
    QPushButton *print = currentChild<QPushButton>(wizard, QStringLiteral("printBon"));
    if (!print || !print->isVisible())
        return QStringLiteral("no \"Bon Drucken\"");
    // Printing has to come before Finish and reaches the hook the test slot installed, which
    // counts it.
    print->click();
    // Closes the wizard, which lets the slot's click on Start return.
    wizard->finishButton()->click();
    return QString();
}

void TestOrderRoadMainWindow::printsFromTheStartPageToTheConfirmation()
{
    // The whole road leaves the terminal quiet.
    const LumoTest::WarningWatch warnings;
    for (const char *name : {"strand.jpg", "wald.jpg"}) {
        QImage pixels(1800, 1200, QImage::Format_RGB32);
        pixels.fill(QColor(200, 150, 90));
        QVERIFY(pixels.save(m_pictures.filePath(QLatin1String(name)), "JPEG"));
    }
    ETApplicationController *application = ETApplicationController::instance();

    // The start page's photo button, two pictures of the folder, on to the basket.
    QVERIFY(application->raiseHomePage());
    ETPushButton *photos = ShippedMainWindow::startPageButton(QStringLiteral("Fotos bestellen"));
    QVERIFY(photos);
    photos->click();
    QCOMPARE(application->currentModeId(), int(ModeOrder));
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    // The start folder is waited for first, so that its loading is over before the test's own
    // folder is asked for.
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    leftSide->loadDirectory(m_pictures.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QAbstractItemView *thumbnails = leftSide->thumbnailView();
    // The view's rows may follow the folder's loading with a delay. Selecting before both are
    // there would put fewer than two pictures in the basket.
    QTRY_COMPARE_WITH_TIMEOUT(thumbnails->model()->rowCount(), 2, LumoTest::busyMachineWaitMs);
    thumbnails->selectAll();
    QPushButton *add = mainWindowRoadButton(ETRoot::mainWindow(), QStringLiteral("addButton"));
    QVERIFY(add && add->isEnabled());
    add->click();
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->count(), 2);
    QPushButton *toOrder = mainWindowRoadButton(application->mode(ModeOrder)->rightPage(), QStringLiteral("toOrderButton"));
    QVERIFY(toOrder);
    toOrder->click();
    QCOMPARE(application->currentModeId(), int(ModeOrderFinish));

    // Online, by post; Start opens the wizard, which the customer walks to the confirmation.
    auto *byPost = ETRoot::mainWindow()->findChild<QRadioButton *>(QStringLiteral("orderWay2"));
    QVERIFY(byPost && byPost->isEnabled());
    byPost->click();
    QCOMPARE(basket->inputSource(), 0);
    QPushButton *start = mainWindowRoadButton(ETRoot::mainWindow(), QStringLiteral("startOrderButton"));
    QVERIFY(start && start->isEnabled());
    // Must be in place before Start is clicked, since the printing happens during that click. It
    // sends the output to a PDF file, so the test needs no printer and can check the result.
    ETRequesterController::setPrintDialogHookForTests([this](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pictures.filePath(QStringLiteral("bon.pdf")));
        ++m_printedPages;
        return true;
    });
    // Starts as a failure text, so the check after the click also fails when the timer finds no
    // wizard.
    QString walked = QStringLiteral("the wizard never opened");
    // Queued before the click because nothing after the click runs until the wizard has closed.
    // The walk's result is written to the local string by reference.
    QTimer::singleShot(0, this, [this, &walked] {
        // Gives null when no modal window is open or it is of another type; the failure text then
        // stays as it was.
        auto *wizard = qobject_cast<ETOrderWizard *>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        // Its first page appears as the customer sees it.
        QCoreApplication::sendPostedEvents(wizard, QEvent::MetaCall);
        walked = walkWizard(wizard);
        // A failed walk leaves the wizard open, and without the reject the click on Start would
        // never return. After a full walk Finish has closed it already.
        if (!walked.isEmpty())
            wizard->reject();
    });
    start->click();
    QVERIFY2(walked.isEmpty(), qPrintable(walked));

    // The confirmation named the order's number; the basket is empty and the start page shows.
    QVERIFY(m_server->received().size() >= 2);
    QVERIFY2(m_confirmation.contains(QStringLiteral("Auftragsnummer")), qPrintable(m_confirmation));
    QCOMPARE(m_printedPages, 1);
    // The size is also 0 for a missing file, so this covers both no PDF and an empty one.
    QVERIFY(QFileInfo(m_pictures.filePath(QStringLiteral("bon.pdf"))).size() > 0);
    QVERIFY(basket->isEmpty());
    QCOMPARE(application->currentModeId(), int(ModeHomePage));
    // Checked last, so that warnings from every step since the watch began count; the lines
    // themselves become the failure message.
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
}

LUMO_TEST(TestOrderRoadMainWindow)
#include "tst_orderroadmainwindow.moc"
