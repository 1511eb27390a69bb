#include "fulldisk.h"
#include "heldfilelooks.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "isoimagereader.h"
#include "unprivilegedcase.h"
#include "windowfilelooks.h"

#include "orderroadhelpers.h"
#include "signedonwizardfactory.h"
#include "waitingdialogshown.h"

#include "../order/preparationfixture.h"
#include "../transfer/fakerecorder.h"
#include "../transfer/keptorderrecords.h"
#include "../transfer/orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etfiledigest.h"
#include "core/etkeyaccounttexts.h"
#include "core/etsafefile.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemfotobook.h"
#include "items/etwindowpicturewait.h"
#include "order/etcustomer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "platform/recorder/etrecorder.h"
#include "transfer/etcdburner.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdkeptorders.h"
#include "transfer/etcdorderpreparation.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etinfocheckboxstack.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etkeptorders.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreenburn.h"
#include "wizard/etwizardscreenburnparameter.h"
#include "wizard/etwizardscreencdfinal.h"
#include "wizard/etwizardscreennetfinal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

constexpr int cdPrintKeyAccount = 1;
constexpr int cdBookKeyAccount = 2;

// Where the customer goes after he was told that his CD order may have arrived.
enum class LaterRoad { None, Retry, NewWizardRun, Restart };

// The pool's own files (what the preparation wrote), without the folders.
QMap<QString, QByteArray> cdWizardPoolFiles(const QDir &pool)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : pool.entryInfoList(QDir::Files | QDir::Hidden))
        files.insert(info.fileName(), FileTree::read(info.absoluteFilePath()));
    return files;
}

bool cdWizardHasXorriso()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty();
}

// Stands for an order server that fails every request: it counts the connections made to
// it and closes each at once.
class CdWizardDeadServer : public QTcpServer
{
public:
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        QTcpSocket socket;
        socket.setSocketDescriptor(descriptor);
        socket.abort();
    }
};

// What the customer does that checks the files a registered CD order kept.
enum class CdWizardKeptAct { Quit, RegisterSame, RegisterOther, MakeCd, Start };

// A CD order declaration of the prints: so many of a.jpg as 10x15.
QString cdWizardDeclaration(int quantity)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<cdorderdeclaration_request ordertxt=\"yes\"><ocsid>s-1</ocsid>"
                          "<orderposition quantity=\"%1\" art_id=\"1010\" pos=\"0\"><parts><part filename=\"I.jpg\" "
                          "text=\"a.jpg\" filesize=\"7293\"/></parts></orderposition></cdorderdeclaration_request>")
        .arg(quantity);
}

// Runs the step on the box once `ready` holds, or once a busy machine's wait has passed, asked
// while the window handles its events: the box shows before the work behind it begins.
void cdWizardOnceReady(QProgressDialog *dialog, const std::function<bool()> &ready,
                       const std::function<void(QProgressDialog *)> &step,
                       QDeadlineTimer deadline = QDeadlineTimer(LumoTest::busyMachineWaitMs))
{
    if (ready() || deadline.hasExpired()) {
        step(dialog);
        return;
    }
    QTimer::singleShot(10, dialog, [=] { cdWizardOnceReady(dialog, ready, step, deadline); });
}

} // namespace

Q_DECLARE_METATYPE(CdWizardKeptAct)

// The two wizards of the order CD with a real basket (prints and a photo book of two key
// accounts) prepared by the preparation runner: the CD sent by mail, registered with a local
// order server, and the CD for a store, both read back from their ISO images; the burn
// through the recorder layer's test double; the burner choice. The customer is signed on
// in code, as the login and form pages leave him.
class TestCDWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void wizardSequences();
    void mailOrderToIsoFile();
    void mailOrderLeavesTheUncheckedOrder();
    void lostAnswerOnEveryRoad_data();
    void lostAnswerOnEveryRoad();
    void recordIsOnTheDiskBeforeTheDeclarationLeaves();
    void keptOrderIsTheBasketsOrAnother_data();
    void keptOrderIsTheBasketsOrAnother();
    void registeredOrderIsToldAndItsCdMadeLater_data();
    void registeredOrderIsToldAndItsCdMadeLater();
    void damagedKeptFilesAreToldAndAsked_data();
    void damagedKeptFilesAreToldAndAsked();
    void quitBoxWithManyRecordsFitsTheScreen();
    void keptFilesAreReadBehindTheWindowsWait();
    void keptFilesAreLookedAtAwayFromTheWindow_data();
    void keptFilesAreLookedAtAwayFromTheWindow();
    void aCancelledCheckEndsAtOnce_data();
    void aCancelledCheckEndsAtOnce();
    void discardedKeptFilesGoAwayFromTheWindow_data();
    void discardedKeptFilesGoAwayFromTheWindow();
    void keptFileThatCannotBeCopiedIsToldWhy_data();
    void keptFileThatCannotBeCopiedIsToldWhy();
    void storeCdReachesNoServer();
    void burnFailsThenSucceedsOnRetry();
    void fullDiskIsToldOnce_data();
    void fullDiskIsToldOnce();
    void burnerChoice_data();
    void burnerChoice();
    void cancelledIsoDialogClosesTheWizard();
    void heldPictureIsNamedAndCancelled();

private:
    bool fillBasket();
    void useBackend(FakeRecorder::Backend *backend);
    // Shows the wizard and waits for its first page to have appeared.
    void start(ETOrderWizard *wizard);
    // The CD-by-mail wizard of a signed-on customer who sends the prints only, into the image
    // file, on its burner page.
    void startPrintsOnlyMailOrder(const QString &image);
    // The prints' order goes to the server from the burner page of a fresh wizard run; the
    // file dialog then answers what `answer` holds.
    void registerPrintsOnly(const QString &image, const QString *answer);
    // The prints' declaration goes out and its answer is lost; the customer does not send it
    // again and leaves the wizard: a record that it may have arrived is kept.
    void keepUnansweredDeclaration();
    // The prints get a third picture, three times 20x30.
    void addToThePrints();
    // A registered order of the prints whose CD was not made, its files (the server's order
    // text and a print) kept as the registration keeps them, as the next start finds it; its
    // record's name. The waits show their boxes from then on.
    QString keepRegisteredOrder(const QTemporaryDir &cd);
    // What the act makes of that order while the customer keeps what he is asked about, sends
    // nothing and does not end the program: the plan or CD that comes of it, else the text of
    // every box it showed.
    QString actOnKeptOrder(CdWizardKeptAct act, const QString &name);
    ETOrderWizard *wizard() const { return m_wizard.get(); }
    template<typename Screen>
    Screen *screen(const QString &name) const
    {
        return qobject_cast<Screen *>(m_wizard->screenByName(name));
    }

    std::unique_ptr<OrderServerProcess> m_server;
    QTemporaryDir m_lists;
    std::unique_ptr<PreparationFixture> m_fixture;
    std::unique_ptr<FakeRecorder::Backend> m_backend;
    std::unique_ptr<ETOrderWizard> m_wizard;
    QTemporaryDir m_out;
};

void TestCDWizard::initTestCase()
{
    // The server knows no lists: signing on changes no price.
    m_server = std::make_unique<OrderServerProcess>(
        QStringList{QStringLiteral("--lists"), m_lists.path(), QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
}

void TestCDWizard::init()
{
    KeptOrderRecords::removeAll();
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->prepareDocuments());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETProgramUpdateController::instance()->setOutcomeForTests(true, false);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();

    // The customer as the login and form pages leave the record.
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
    customer->setValue(QStringLiteral("email2"), QStringLiteral("kunde@lumo.example"));

    // Images are built by the real libraries; no recorder unless a test adds one.
    ETRecorderBackend::setInstanceForTests(nullptr);
    m_backend = std::make_unique<FakeRecorder::Backend>(ETRecorderBackend::instance());
    useBackend(m_backend.get());
    ETCDBurner::setWaitClockForTests([] { return qint64(0); }, [](int) {});
    ETRequesterController::setFileDialogHookForTests(nullptr);
    QVERIFY(fillBasket());
}

void TestCDWizard::cleanup()
{
    m_wizard.reset();
    KeptOrderRecords::removeAll();
    m_server->showOutputIfFailed();
    ETRequesterController::setFileDialogHookForTests(nullptr);
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    manager->clearOrderIds();
    ETCDBurner::resetRegistryForTests(false);
    ETCDBurner::setWaitClockForTests(nullptr, nullptr);
    ETRecorderBackend::setInstanceForTests(nullptr);
    m_backend.reset();
    m_fixture.reset();
    ETProgramUpdateController::instance()->resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::setBatchMode(true);
}

void TestCDWizard::cleanupTestCase()
{
    m_server.reset();
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETKeyAccountManager::resetForTests();
}

void TestCDWizard::useBackend(FakeRecorder::Backend *backend)
{
    ETRecorderBackend::setInstanceForTests(backend);
    ETCDBurner::resetRegistryForTests(true);
}

bool TestCDWizard::fillBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETImage *a = m_fixture->photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    ETImage *b = m_fixture->photo(QStringLiteral("b.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
    if (!a || !b || !basket->addItem(a, m_fixture->product(QStringLiteral("10x15")), 2, -1)
        || !basket->addItem(b, m_fixture->product(QStringLiteral("20x30")), 1, -1))
        return false;
    ETPhotoFunModelFotoBook *model = PreparationFixture::newBook(2);
    ETPhotoFunPage *page = model->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 800, 600), 0, true);
    page->addArea(frame, true);
    frame->setContent(b, 0, 0, 1.0, false);
    auto *book = new ETItemFotoBook(model);
    return basket->addItem(book, book->product(), 1, -1) && basket->nonEmptyOrders().size() == 2;
}

void TestCDWizard::start(ETOrderWizard *wizard)
{
    m_wizard.reset(wizard);
    m_wizard->show();
    // The first page is shown by a queued call, as inside exec().
    QCoreApplication::sendPostedEvents(m_wizard.get(), QEvent::MetaCall);
    QVERIFY(m_wizard->currentScreen() && m_wizard->currentPage()->isVisible());
}

void TestCDWizard::startPrintsOnlyMailOrder(const QString &image)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(3);
    ETRequesterController::setFileDialogHookForTests(
        [image](const ETRequesterController::FileDialogRequest &) { return image; });
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
        cdPrintKeyAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    QVERIFY(signOn.run());
    SignedOnWizardFactory factory;
    ETOrderWizard *built = factory.createOrderWizard();
    built->setOrderBranch(true);
    start(built);
    // The customer sends the prints only.
    auto *keyAccounts = wizard()->screenByName(ETWizardFactory::keyAccountScreenName);
    QCOMPARE(wizard()->currentScreen(), keyAccounts);
    keyAccounts->page()->findChild<QCheckBox *>(QStringLiteral("order%1").arg(cdBookKeyAccount))->click();
    wizard()->nextButton()->click();
}

void TestCDWizard::registerPrintsOnly(const QString &image, const QString *answer)
{
    QVERIFY(m_server->control(QStringLiteral("reset")));
    startPrintsOnlyMailOrder(image);
    if (QTest::currentTestFailed())
        return;
    ETRequesterController::setFileDialogHookForTests(
        [answer](const ETRequesterController::FileDialogRequest &) { return *answer; });
    wizard()->nextButton()->click();
}

void TestCDWizard::wizardSequences()
{
    ETWizardFactoryApplication factory;
    const auto names = [](ETOrderWizard *built) {
        QStringList list;
        for (ETWizardScreen *screen : built->screens())
            list << screen->name() + (built->backButton() && screen->isFinal() ? QStringLiteral("*") : QString());
        return list;
    };

    ETOrderGroup::instance()->setInputSource(1);
    ETOrderGroup::instance()->setDeliveryType(3);
    ETNetworking::instance()->raiseError(5000);
    const std::unique_ptr<ETOrderWizard> mail(factory.createOrderWizard());
    QVERIFY(mail);
    QCOMPARE(mail->windowTitle(), QStringLiteral("Assistent für die CD-Bestellung"));
    // The forms and the key-account choice of the online road, then the CD's own pages.
    const QStringList mailNames = names(mail.get());
    QCOMPARE(mailNames.first(), QStringLiteral("NetworkLoginScreen"));
    QCOMPARE(mailNames.mid(mailNames.indexOf(QStringLiteral("Shippingaddress"))),
             (QStringList{"Shippingaddress", "selectkeyaccountscreen", "agb", "selectBurnerScreen", "cdmailorderburn",
                          "finalCDscreen", "finalNetScreen*"}));
    QVERIFY(mail->isNetworkBranch());
    QVERIFY(mail->updateCheck());
    QVERIFY(!mail->isCDForStore());
    QCOMPARE(ETNetworking::instance()->errorCode(), 0);
    // The CD to mail leaves the burner choice and the burn once it is made.
    QVERIFY(mail->screenByName(QStringLiteral("selectBurnerScreen"))->appropriate());
    QVERIFY(mail->screenByName(QStringLiteral("cdmailorderburn"))->appropriate());
    QVERIFY(mail->screenByName(QStringLiteral("finalCDscreen"))->appropriate());
    QVERIFY(!mail->screenByName(QStringLiteral("finalNetScreen"))->appropriate());
    mail->setOrderBranch(true);
    QVERIFY(mail->screenByName(QStringLiteral("finalNetScreen"))->appropriate());

    ETOrderGroup::instance()->setDeliveryType(0);
    const std::unique_ptr<ETOrderWizard> store(factory.createOrderWizard());
    QVERIFY(store);
    QCOMPARE(store->windowTitle(), QStringLiteral("Assistent für die CD-Bestellung"));
    QCOMPARE(names(store.get()), (QStringList{"addressScreen", "selectBurnerScreen", "burnCDScreen", "finalCDscreen*"}));
    QVERIFY(store->isCDForStore());
    QVERIFY(!store->isNetworkBranch());
    QVERIFY(!store->updateCheck());
    QVERIFY(qobject_cast<ETWizardScreenCDFinal *>(store->screenByName(QStringLiteral("finalCDscreen"))));
    for (ETWizardScreen *screen : store->screens())
        QVERIFY2(screen->appropriate(), qPrintable(screen->name()));

    const std::unique_ptr<ETOrderWizard> resume(factory.createResumeWizard());
    QCOMPARE(resume->windowTitle(), QStringLiteral("Assistent für die Onlinebestellung"));
    QCOMPARE(names(resume.get()), (QStringList{"resumeScreen", "sendViaNet", "finalNetScreen*"}));
    QVERIFY(resume->isResume());
    QVERIFY(resume->isOrderBranch());
    QVERIFY(resume->updateCheck());
    for (ETWizardScreen *screen : resume->screens())
        QVERIFY2(screen->appropriate(), qPrintable(screen->name()));
}

void TestCDWizard::mailOrderToIsoFile()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(3);
    const QString image = m_out.filePath(QStringLiteral("bestellung.iso"));
    QStringList dialogs;
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &request) {
        dialogs << request.caption;
        return image;
    });
    SignedOnWizardFactory factory;
    ETOrderWizard *built = factory.createOrderWizard();
    // As the login page does for a registered customer: the server is chosen and the
    // customer signed on with the first key account; the key-account page signs on the rest.
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
        cdPrintKeyAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    QVERIFY(signOn.run());
    built->setOrderBranch(true);
    start(built);

    // Both orders are offered, both checked; the customer keeps them.
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectkeyaccountscreen"));
    QVERIFY(wizard()->nextButton()->isEnabled());
    wizard()->nextButton()->click();
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
    auto *burners = screen<ETWizardScreenBurnParameter>(QStringLiteral("selectBurnerScreen"));
    // Without a recorder the image file is the only way, and it has no speeds.
    QCOMPARE(burners->burnerBox()->count(), 1);
    QCOMPARE(burners->burnerBox()->currentText(), QStringLiteral("ISO-Datei erzeugen"));
    QVERIFY(!burners->speedBox()->isEnabled());
    QVERIFY(wizard()->nextButton()->isEnabled());
    // Next prepares, registers, writes and images the CD before it returns.
    wizard()->nextButton()->click();

    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("finalCDscreen"));
    QCOMPARE(dialogs, QStringList{QStringLiteral("Bitte Filenamen auswählen")});
    QCOMPARE(wizard()->imagePath(), image);
    QVERIFY(QFileInfo(image).isFile());
    QCOMPARE(wizard()->burnerName(), QStringLiteral("RecDevIsoOnly"));
    QCOMPARE(wizard()->burnSpeed(), 0);
    // The message about the image names no program of another system.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("Brennen Sie diese Datei mit einem Brennprogramm als Image "
                                                        "(nicht als Datei) auf eine CD.")),
             qPrintable(boxes.first().text));
    QVERIFY(!boxes.first().text.contains(QStringLiteral("Nero")));
    const QString finalText = screen<ETWizardScreenCDFinal>(QStringLiteral("finalCDscreen"))->textLabel()->text();
    QVERIFY2(finalText.contains(QDir::toNativeSeparators(image)), qPrintable(finalText));
    QVERIFY(finalText.contains(ETKeyAccountTexts::instance()->text(7)));
    QVERIFY(!finalText.contains(QStringLiteral("Menü")));
    // Once the CD exists the wizard goes only forward.
    QVERIFY(!wizard()->backButton()->isEnabled());
    QVERIFY(!wizard()->cancelButton()->isEnabled());

    // One folder per order, named after the server's numbers, each with the server's order
    // text and the files its preparation wrote; every prepared file is on the CD once.
    const QMap<QString, QByteArray> prepared = cdWizardPoolFiles(m_fixture->pool());
    QVERIFY(!prepared.isEmpty());
    const QMap<QString, qint64> listing = IsoImageReader::listing(image, false);
    QStringList folders;
    QSet<QString> onCd;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QStringList parts = it.key().mid(1).split(QLatin1Char('/'));
        if (parts.size() == 1 && it.value() < 0)
            folders << parts.first();
        if (parts.size() == 2 && parts.last() != QLatin1String("order.txt"))
            onCd.insert(parts.last());
    }
    QCOMPARE(folders.size(), 2);
    QCOMPARE(onCd, QSet<QString>(prepared.keyBegin(), prepared.keyEnd()));
    for (const QString &name : {QStringLiteral("/_debug.txt"), QStringLiteral("/Offline2.clt"), QStringLiteral("/zzz.pad")})
        QVERIFY2(listing.contains(name), qPrintable(name));
    QCOMPARE(listing.value(QStringLiteral("/zzz.pad")), qint64(1024 * 1024));

    const QString extracted = m_out.filePath(QStringLiteral("mail"));
    QVERIFY(IsoImageReader::extract(image, extracted));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QStringList orderNumbers;
    for (const QString &folder : std::as_const(folders)) {
        const QByteArray text = FileTree::read(extracted + QLatin1Char('/') + folder + QStringLiteral("/order.txt"));
        QVERIFY2(text.startsWith("[ORDER]\r\nCUSTOMERID=LU"), text.constData());
        orderNumbers << QString::fromLatin1(text).section(QStringLiteral("ORDERID="), 1).section(QLatin1Char('\r'), 0, 0);
        QVERIFY2(folder.endsWith(QLatin1Char('_') + orderNumbers.last()), qPrintable(folder));
        for (const QString &file : QDir(extracted + QLatin1Char('/') + folder).entryList(QDir::Files)) {
            if (file != QLatin1String("order.txt"))
                QCOMPARE(FileTree::read(extracted + QLatin1Char('/') + folder + QLatin1Char('/') + file),
                         prepared.value(file));
        }
    }
    QCOMPARE(QSet<QString>(orderNumbers.cbegin(), orderNumbers.cend()),
             (QSet<QString>{manager->orderIdText(cdPrintKeyAccount), manager->orderIdText(cdBookKeyAccount)}));
    // The content folder went with the burn; the image stays where the customer put it.
    QVERIFY(QDir(m_fixture->pool()).entryList({QStringLiteral("ordercd-*")}, QDir::Dirs).isEmpty());

    // The page about the CD leads to the confirmation with both order numbers.
    wizard()->nextButton()->click();
    auto *confirmation = screen<ETWizardScreenNetFinal>(QStringLiteral("finalNetScreen"));
    QCOMPARE(wizard()->currentScreen(), confirmation);
    const QString confirmationText = confirmation->browser()->toPlainText();
    for (const QString &number : std::as_const(orderNumbers))
        QVERIFY2(confirmationText.contains(number.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmationText));
    wizard()->finishButton()->click();
    QCOMPARE(wizard()->result(), int(QDialog::Accepted));
    QVERIFY(!manager->hasLiveSession());
    basket->removeAllOfSelection(true);
    QVERIFY(basket->isEmpty());
}

void TestCDWizard::mailOrderLeavesTheUncheckedOrder()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    ETOrderGroup *basket = ETOrderGroup::instance();
    const QString image = m_out.filePath(QStringLiteral("nur-fotos.iso"));
    startPrintsOnlyMailOrder(image);
    if (QTest::currentTestFailed())
        return;
    wizard()->nextButton()->click();
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("finalCDscreen"));
    QStringList folders;
    for (const QString &entry : IsoImageReader::listing(image, false).keys()) {
        if (entry.count(QLatin1Char('/')) == 2 && entry.endsWith(QStringLiteral("/order.txt")))
            folders << entry;
    }
    QCOMPARE(folders.size(), 1);
    wizard()->nextButton()->click();
    wizard()->finishButton()->click();
    QCOMPARE(wizard()->result(), int(QDialog::Accepted));
    // Only what the CD carries leaves the basket: the book was not ordered and stays.
    basket->removeAllOfSelection(true);
    QCOMPARE(basket->orderForKeyAccount(cdPrintKeyAccount)->count(), 0);
    QCOMPARE(basket->orderForKeyAccount(cdBookKeyAccount)->count(), 1);
}

void TestCDWizard::lostAnswerOnEveryRoad_data()
{
    // Where the customer goes after the box that tells that his CD order may have arrived,
    // and his word there and on that road.
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("firstWord");
    QTest::addColumn<bool>("laterWord");
    QTest::newRow("not sent again") << int(LaterRoad::None) << false << false;
    QTest::newRow("sent again in the box") << int(LaterRoad::None) << true << false;
    for (const auto &[name, road] : {std::pair{"retry", LaterRoad::Retry},
                                     std::pair{"new wizard run", LaterRoad::NewWizardRun},
                                     std::pair{"restart", LaterRoad::Restart}}) {
        QTest::addRow("%s, not sent again", name) << int(road) << false << false;
        QTest::addRow("%s, sent again on his word", name) << int(road) << false << true;
    }
}

// The server registers the CD order, and its answer is lost: the declaration is not sent a
// second time by itself, neither then nor on any later road to the same order (the burn
// retry, a new wizard run, the next start); each first tells, with what the first
// declaration carried, and sends only on the customer's word. After "Nicht senden" no box
// speaks of burning, and no CD is made.
void TestCDWizard::lostAnswerOnEveryRoad()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    QFETCH(int, road);
    QFETCH(bool, firstWord);
    QFETCH(bool, laterWord);
    const QString image = m_out.filePath(QStringLiteral("verloren.iso"));
    QFile::remove(image);
    const auto kept = [] { return ETCDDeclarationRecord::records(cdPrintKeyAccount); };
    const auto declarations = [this] {
        return OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("cdorderdeclaration_request")).size();
    };
    const auto saysBurn = [](const QList<ETRequesterController::Box> &boxes) {
        return std::any_of(boxes.cbegin(), boxes.cend(), [](const ETRequesterController::Box &box) {
            return box.title.contains(QStringLiteral("Burn")) || box.text.contains(QStringLiteral("brenn"), Qt::CaseInsensitive);
        });
    };
    // Next on the page, and the customer's word in the box that comes; that box.
    const auto nextWithWord = [this](bool word) {
        ETRequesterController::queueAnswer(word ? ETRequesterController::Yes : ETRequesterController::No);
        wizard()->nextButton()->click();
        return ETRequesterController::recordedBoxes().value(0);
    };
    // The CD was made from a second declaration, which the server answered: nothing is left
    // unknown.
    const auto madeOnTheWord = [&](int boxes) {
        QCOMPARE(declarations(), 2);
        QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("finalCDscreen"));
        QVERIFY(QFileInfo(image).isFile());
        QCOMPARE(ETRequesterController::recordedBoxes().size(), boxes);
        QVERIFY(kept().isEmpty());
        QCOMPARE(QDir(ETCDDeclarationRecord::directory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    };
    // Nothing was sent again, nothing burnt, and the customer stands on the burner page,
    // from where he may leave.
    const auto notMade = [&] {
        QCOMPARE(declarations(), 1);
        const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(!saysBurn(boxes), qPrintable(boxes.last().text));
        QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
        QVERIFY(wizard()->cancelButton()->isEnabled());
        QVERIFY(!QFileInfo::exists(image));
        QCOMPARE(kept().size(), 1);
        QCOMPARE(kept().first().state, ETCDDeclarationRecord::State::Sent);
    };

    QVERIFY(m_server->control(QStringLiteral("reset\ninject cdorderdeclaration_request:drop*1")));
    startPrintsOnlyMailOrder(image);
    if (QTest::currentTestFailed())
        return;
    const ETRequesterController::Box lost = nextWithWord(firstWord);
    QVERIFY2(lost.text.contains(QStringLiteral("CD-Bestellung")) && lost.text.contains(QStringLiteral("2 x 10x15"))
                 && lost.text.contains(QStringLiteral("zweimal")),
             qPrintable(lost.text));
    if (firstWord) {
        // The lost answer's box and the note about the image.
        madeOnTheWord(2);
        return;
    }
    notMade();
    if (QTest::currentTestFailed())
        return;
    // Kept for the customer alone, so that the next start knows it too.
    QCOMPARE(FileTree::fileModes(ETCDDeclarationRecord::directory()),
             (QMap<QString, uint>{{kept().first().name + QStringLiteral(".xml"), 0600u}}));
    struct stat folder;
    QCOMPARE(::stat(QFile::encodeName(ETCDDeclarationRecord::directory()).constData(), &folder), 0);
    QCOMPARE(uint(folder.st_mode & 07777), 0700u);
    if (LaterRoad(road) == LaterRoad::None)
        return;

    if (LaterRoad(road) != LaterRoad::Retry) {
        wizard()->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
        if (LaterRoad(road) == LaterRoad::Restart)
            ETCDDeclarationRecord::forgetForTests();
        startPrintsOnlyMailOrder(image);
        if (QTest::currentTestFailed())
            return;
    }
    ETRequesterController::clearRecordedBoxes();
    // Asked before the order is prepared, with when the first declaration went out and what
    // it carried.
    const ETRequesterController::Box asked = nextWithWord(laterWord);
    QVERIFY2(asked.text.contains(QStringLiteral("Die Bestätigung Ihrer CD-Bestellung vom "))
                 && asked.text.contains(QStringLiteral("möglicherweise")) && asked.text.contains(QStringLiteral("2 x 10x15")),
             qPrintable(asked.text));
    if (laterWord)
        madeOnTheWord(2);
    else
        notMade();
}

void TestCDWizard::recordIsOnTheDiskBeforeTheDeclarationLeaves()
{
    // A program ended while the declaration waits for its answer (killed, the machine off)
    // must still know at its next start that the order may have arrived.
    QVERIFY(m_server->control(QStringLiteral("reset\ninject cdorderdeclaration_request:drop*1")));
    startPrintsOnlyMailOrder(m_out.filePath(QStringLiteral("wartend.iso")));
    if (QTest::currentTestFailed())
        return;
    qsizetype declaredThen = -1;
    bool onDisk = false;
    // The registration's wait shows before the declaration leaves.
    const WaitingDialogShown whileWaiting([&](QProgressDialog *) {
        declaredThen =
            OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("cdorderdeclaration_request")).size();
        onDisk = !ETCDDeclarationRecord::records(cdPrintKeyAccount).isEmpty()
            && QFileInfo::exists(ETCDDeclarationRecord::path(ETCDDeclarationRecord::records(cdPrintKeyAccount).first().name));
    });
    // As the program runs, with the waiting dialog shown; the one box is answered at once.
    ETRequesterController::setBatchMode(false);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    wizard()->nextButton()->click();
    ETRequesterController::setBatchMode(true);
    QCOMPARE(declaredThen, 0);
    QVERIFY(onDisk);
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
}

void TestCDWizard::keepUnansweredDeclaration()
{
    QVERIFY(m_server->control(QStringLiteral("reset\ninject cdorderdeclaration_request:drop*1")));
    startPrintsOnlyMailOrder(m_out.filePath(QStringLiteral("verloren.iso")));
    if (QTest::currentTestFailed())
        return;
    ETRequesterController::queueAnswer(ETRequesterController::No);
    wizard()->nextButton()->click();
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
    wizard()->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
    QCOMPARE(ETCDDeclarationRecord::records(cdPrintKeyAccount).size(), 1);
    ETRequesterController::clearRecordedBoxes();
}

void TestCDWizard::addToThePrints()
{
    ETImage *c = m_fixture->photo(QStringLiteral("c.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    QVERIFY(c);
    QVERIFY(ETOrderGroup::instance()->addItem(c, m_fixture->product(QStringLiteral("20x30")), 3, -1));
}

void TestCDWizard::keptOrderIsTheBasketsOrAnother_data()
{
    // Whether the basket holds the order of the kept record, or the prints gained a picture.
    QTest::addColumn<bool>("same");
    // The program ended in between: the basket was filled anew.
    QTest::addColumn<bool>("restart");
    // The customer's word: Yes sends, No does not, Ok says the first one's confirmation came.
    QTest::addColumn<int>("word");
    for (const bool same : {true, false}) {
        for (const auto &[name, word] : {std::pair{"sent", ETRequesterController::Yes},
                                         std::pair{"not sent", ETRequesterController::No},
                                         std::pair{"confirmation received", ETRequesterController::Ok}}) {
            QTest::addRow("%s, %s", same ? "same order" : "another order", name) << same << !same << int(word);
        }
    }
}

// A kept CD record says which order it was. Before the basket's order is declared, the box
// tells of the record's own order and, where the basket's order is another, of that one too,
// and what it shows is what its button sends. Settled, the record goes; the box before the
// program ends names only what the record holds.
void TestCDWizard::keptOrderIsTheBasketsOrAnother()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    QFETCH(bool, same);
    QFETCH(bool, restart);
    QFETCH(int, word);
    keepUnansweredDeclaration();
    if (QTest::currentTestFailed())
        return;
    if (!same)
        addToThePrints();
    if (restart)
        ETCDDeclarationRecord::forgetForTests();
    const QString image = m_out.filePath(QStringLiteral("zweite.iso"));
    QFile::remove(image);
    startPrintsOnlyMailOrder(image);
    if (QTest::currentTestFailed())
        return;
    ETRequesterController::queueAnswer(word);
    wizard()->nextButton()->click();

    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY(!boxes.isEmpty());
    const QString asked = boxes.first().text;
    const QString earlier = asked.section(QStringLiteral("eine andere"), 0, 0);
    const QString now = asked.section(QStringLiteral("eine andere"), 1);
    if (same) {
        // The order the box names is the basket's, as its button sends it.
        QVERIFY2(asked.contains(QStringLiteral("Die Bestätigung Ihrer CD-Bestellung vom "))
                     && asked.contains(QStringLiteral("2 x 10x15")) && asked.contains(QStringLiteral("1 x 20x30"))
                     && !asked.contains(QStringLiteral("eine andere")),
                 qPrintable(asked));
    } else {
        // The earlier order as its record tells it, then the one the button sends.
        QVERIFY2(earlier.contains(QStringLiteral("möglicherweise")) && earlier.contains(QStringLiteral("1 x 20x30"))
                     && !earlier.contains(QStringLiteral("4 x 20x30")),
                 qPrintable(asked));
        QVERIFY2(now.contains(QStringLiteral("4 x 20x30")) && !now.contains(QStringLiteral("1 x 20x30")),
                 qPrintable(asked));
    }
    const QList<QByteArray> declarations =
        OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("cdorderdeclaration_request"));
    // Sent on his word; settled, another order goes on as any other would, the same one not.
    const bool sent = word == ETRequesterController::Yes || (!same && word == ETRequesterController::Ok);
    QCOMPARE(declarations.size(), sent ? 2 : 1);
    if (sent) {
        QCOMPARE(declarations.last().contains("text=\"c.jpg\""), !same);
        QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("finalCDscreen"));
    } else {
        QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
        QVERIFY(!QFileInfo::exists(image));
    }
    // The record goes once settled or sent again as the same order; the earlier order stays
    // kept when another one went.
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdPrintKeyAccount);
    const bool keptStill = word == ETRequesterController::No || (!same && word == ETRequesterController::Yes);
    QCOMPARE(kept.size(), keptStill ? 1 : 0);
    if (!keptStill)
        return;

    // The box before the program ends names the record's order, not the basket's.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!ETKeptOrders::askQuit());
    const QString quit = ETRequesterController::recordedBoxes().value(0).text;
    QVERIFY2(quit.contains(QStringLiteral("möglicherweise beim Server angekommen")) && quit.contains(QStringLiteral("1 x 20x30"))
                 && !quit.contains(QStringLiteral("4 x 20x30")),
             qPrintable(quit));
    // Settled there, it goes, and the box comes again without it.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!ETKeptOrders::askQuit());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 2);
    QCOMPARE(ETRequesterController::recordedBoxes().first().buttons[2], int(ETRequesterController::Yes));
    QVERIFY(!ETRequesterController::recordedBoxes().last().text.contains(QStringLiteral("CD-Bestellung")));
    QVERIFY(ETCDDeclarationRecord::records(cdPrintKeyAccount).isEmpty());
}

void TestCDWizard::registeredOrderIsToldAndItsCdMadeLater_data()
{
    // How the first CD was not made.
    QTest::addColumn<QString>("failure");
    // The program ended before the next try: the prepared files are gone.
    QTest::addColumn<bool>("restart");
    // The next try's basket is another order; the customer's word on the box.
    QTest::addColumn<bool>("other");
    QTest::addColumn<int>("word");
    QTest::newRow("dialog cancelled, tried again") << "cancelled" << false << false << 0;
    QTest::newRow("dialog cancelled, tried again after a restart") << "cancelled" << true << false << 0;
    QTest::newRow("image failed, tried again") << "image" << false << false << 0;
    QTest::newRow("dialog cancelled, another order registered")
        << "cancelled" << false << true << int(ETRequesterController::Yes);
    QTest::newRow("dialog cancelled, another order not registered")
        << "cancelled" << false << true << int(ETRequesterController::No);
}

// The server registered the CD order, and its CD was not made: the customer hears that the
// server holds it, with its number and what it holds. The next try of the same basket makes
// the CD of that very order from the files kept with it, without a second registration; a
// basket that holds another order is registered only after a box that names the registered
// one.
void TestCDWizard::registeredOrderIsToldAndItsCdMadeLater()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    QFETCH(QString, failure);
    QFETCH(bool, restart);
    QFETCH(bool, other);
    QFETCH(int, word);
    const QString image = m_out.filePath(QStringLiteral("spaeter.iso"));
    QFile::remove(image);
    // The first time the file dialog is cancelled, or names a place where no image can go.
    QString answer = failure == QLatin1String("cancelled") ? QString() : m_out.filePath(QStringLiteral("fehlt/x.iso"));
    registerPrintsOnly(image, &answer);
    if (QTest::currentTestFailed())
        return;
    if (failure == QLatin1String("cancelled")) {
        QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
        QCOMPARE(wizard()->result(), int(QDialog::Rejected));
    } else {
        QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
    }
    const auto declarations = [this] {
        return OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("cdorderdeclaration_request")).size();
    };
    QCOMPARE(declarations(), 1);
    // Told: the server holds the order, its number, what it holds.
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdPrintKeyAccount);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().state, ETCDDeclarationRecord::State::Registered);
    QCOMPARE(ETCDDeclarationRecord::keptCd(kept.first()), ETCDDeclarationRecord::KeptCd::Whole);
    const QString number = kept.first().orderNumber;
    QVERIFY(!number.isEmpty());
    const QList<ETRequesterController::Box> told = ETRequesterController::recordedBoxes();
    QVERIFY(!told.isEmpty());
    QVERIFY2(told.last().text.contains(QStringLiteral("Nr. %1").arg(number))
                 && told.last().text.contains(QStringLiteral("beim Server angemeldet"))
                 && told.last().text.contains(QStringLiteral("2 x 10x15")),
             qPrintable(told.last().text));
    QCOMPARE(FileTree::fileModes(ETCDDeclarationRecord::directory()).value(kept.first().name + QStringLiteral(".xml")),
             0600u);

    if (failure == QLatin1String("cancelled")) {
        if (restart) {
            ETCDDeclarationRecord::forgetForTests();
            // The run directory with the prepared files went with the program.
            for (const QString &name : QDir(m_fixture->pool()).entryList(QDir::Files))
                QVERIFY(QFile::remove(QDir(m_fixture->pool()).filePath(name)));
        }
        if (other)
            addToThePrints();
        startPrintsOnlyMailOrder(image);
        if (QTest::currentTestFailed())
            return;
    }
    answer = image;
    ETRequesterController::clearRecordedBoxes();
    if (word)
        ETRequesterController::queueAnswer(word);
    wizard()->nextButton()->click();

    if (other) {
        // Asked first, with the registered order named.
        const QString asked = ETRequesterController::recordedBoxes().value(0).text;
        QVERIFY2(asked.contains(QStringLiteral("Nr. %1").arg(number)) && asked.contains(QStringLiteral("eine andere"))
                     && asked.section(QStringLiteral("eine andere"), 1).contains(QStringLiteral("4 x 20x30")),
                 qPrintable(asked));
        QCOMPARE(declarations(), word == ETRequesterController::Yes ? 2 : 1);
        QCOMPARE(wizard()->currentScreen()->name(),
                 word == ETRequesterController::Yes ? QStringLiteral("finalCDscreen") : QStringLiteral("selectBurnerScreen"));
        // The registered order stays kept until its CD is made or it is given up.
        QCOMPARE(ETCDDeclarationRecord::records(cdPrintKeyAccount).size(), 1);
        QCOMPARE(ETCDDeclarationRecord::records(cdPrintKeyAccount).first().name, kept.first().name);
        return;
    }
    // One CD order at the server, and its CD: the folder the server named, with its order
    // text; the confirmation names its number. Made, the record goes with its files.
    QCOMPARE(declarations(), 1);
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("finalCDscreen"));
    QVERIFY(QFileInfo(image).isFile());
    const QString extracted = m_out.filePath(QStringLiteral("spaeter"));
    QDir(extracted).removeRecursively();
    QVERIFY(IsoImageReader::extract(image, extracted));
    const QString folder = kept.first().folderName;
    QVERIFY2(FileTree::read(extracted + QLatin1Char('/') + folder + QStringLiteral("/order.txt"))
                 .contains("ORDERID=" + number.toLatin1()),
             qPrintable(folder));
    QCOMPARE(QDir(extracted + QLatin1Char('/') + folder).entryList(QDir::Files).size(), 3);
    QVERIFY(ETCDDeclarationRecord::records(cdPrintKeyAccount).isEmpty());
    QCOMPARE(QDir(ETCDDeclarationRecord::directory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    wizard()->nextButton()->click();
    auto *confirmation = screen<ETWizardScreenNetFinal>(QStringLiteral("finalNetScreen"));
    QCOMPARE(wizard()->currentScreen(), confirmation);
    QVERIFY2(confirmation->browser()->toPlainText().contains(number.rightJustified(6, QLatin1Char('0'))),
             qPrintable(confirmation->browser()->toPlainText()));
}

void TestCDWizard::damagedKeptFilesAreToldAndAsked_data()
{
    // What became of a kept picture; the customer's word on the box.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("word");
    QTest::newRow("removed, registered anew") << "removed" << int(ETRequesterController::Yes);
    QTest::newRow("cut short, registered anew") << "truncated" << int(ETRequesterController::Yes);
    QTest::newRow("replaced by a link, registered anew") << "link" << int(ETRequesterController::Yes);
    QTest::newRow("removed, not registered") << "removed" << int(ETRequesterController::No);
    QTest::newRow("removed, settled") << "removed" << int(ETRequesterController::Ok);
    QTest::newRow("other bytes of its size, registered anew") << "other bytes" << int(ETRequesterController::Yes);
    QTest::newRow("other bytes of its size, not registered") << "other bytes" << int(ETRequesterController::No);
    QTest::newRow("unreadable, registered anew") << "unreadable" << int(ETRequesterController::Yes);
    QTest::newRow("its record without a date, removed, registered anew")
        << "removed, no date" << int(ETRequesterController::Yes);
}

// The server registered the CD order and its CD was not made; then a picture kept with it was
// damaged. The next try of the same basket cannot make that CD from the kept files: the
// customer hears which registered order it was, that its files are no longer whole, and
// decides as for another order; on "Anmelden" the order goes to the server once more.
void TestCDWizard::damagedKeptFilesAreToldAndAsked()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    QFETCH(QString, damage);
    QFETCH(int, word);
    // The administrator reads a file of mode 000.
    if (damage == QLatin1String("unreadable"))
        LUMO_RUN_UNPRIVILEGED();
    const QString image = m_out.filePath(QStringLiteral("beschaedigt.iso"));
    QFile::remove(image);
    // The file dialog is cancelled: registered, the CD not made.
    QString answer;
    registerPrintsOnly(image, &answer);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
    const auto declarations = [this] {
        return OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("cdorderdeclaration_request")).size();
    };
    QCOMPARE(declarations(), 1);
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdPrintKeyAccount);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(ETCDDeclarationRecord::keptCd(kept.first()), ETCDDeclarationRecord::KeptCd::Whole);
    const QString number = kept.first().orderNumber;

    // A kept picture is damaged.
    QString picture;
    for (const QString &file : kept.first().files) {
        if (file.endsWith(QLatin1String(".jpg")))
            picture = ETCDDeclarationRecord::keptFolder(kept.first().name) + QLatin1Char('/') + file;
    }
    QVERIFY(QFileInfo(picture).isFile());
    const QByteArray bytes = FileTree::read(picture);
    // Another picture of the same size, which the lab would print in the customer's place.
    QByteArray foreign = bytes;
    std::reverse(foreign.begin(), foreign.end());
    QVERIFY(foreign != bytes);
    if (damage == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(picture, QFile::Permissions()));
    else
        QVERIFY(QFile::remove(picture));
    if (damage == QLatin1String("other bytes")) {
        QVERIFY(LumoTest::writeFile(picture, foreign));
    } else if (damage == QLatin1String("removed, no date")) {
        // As the next start reads it.
        const QString record = ETCDDeclarationRecord::path(kept.first().name);
        QVERIFY(LumoTest::writeFile(
            record, QString::fromUtf8(FileTree::read(record)).remove(QRegularExpression(QStringLiteral(" sent=\"[^\"]*\""))).toUtf8()));
        ETCDDeclarationRecord::forgetForTests();
    } else if (damage == QLatin1String("truncated")) {
        QVERIFY(LumoTest::writeFile(picture, bytes.left(bytes.size() / 2)));
    } else if (damage == QLatin1String("link")) {
        const QString elsewhere = m_out.filePath(QStringLiteral("anderswo.jpg"));
        QFile::remove(elsewhere);
        QVERIFY(LumoTest::writeFile(elsewhere, bytes));
        QVERIFY(QFile::link(elsewhere, picture));
    }

    startPrintsOnlyMailOrder(image);
    if (QTest::currentTestFailed())
        return;
    answer = image;
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(word);
    wizard()->nextButton()->click();

    // Told which order it was and why its CD cannot be made from what was kept; asked, with
    // the number the server holds.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY(!boxes.isEmpty());
    const QString asked = boxes.first().text;
    QVERIFY2(asked.contains(QStringLiteral("Nr. %1").arg(number)) && asked.contains(QStringLiteral("2 x 10x15"))
                 && asked.contains(QStringLiteral("nicht mehr vollständig"))
                 && asked.contains(QStringLiteral("dieselbe"))
                 && asked.section(QStringLiteral("dieselbe"), 1).contains(QStringLiteral("Nr. %1").arg(number))
                 && !asked.contains(QStringLiteral("ohne die Bestellung noch einmal anzumelden"))
                 && !asked.contains(QStringLiteral("lässt sich nicht verwenden")),
             qPrintable(asked));
    // What is not known of it is said, and nothing else.
    QCOMPARE(asked.contains(QStringLiteral("Wann sie angemeldet wurde, ist nicht bekannt.")),
             damage.endsWith(QLatin1String("no date")));
    for (const ETRequesterController::Box &box : boxes)
        QVERIFY2(!box.text.contains(QStringLiteral("Schreibfehler")), qPrintable(box.text));

    const bool sent = word == ETRequesterController::Yes;
    QCOMPARE(declarations(), sent ? 2 : 1);
    QCOMPARE(wizard()->currentScreen()->name(),
             sent ? QStringLiteral("finalCDscreen") : QStringLiteral("selectBurnerScreen"));
    QCOMPARE(QFileInfo(image).isFile(), sent);
    // The registered order stays told until the customer settles it; the new one's CD is made.
    const QList<ETCDDeclarationRecord::Record> after = ETCDDeclarationRecord::records(cdPrintKeyAccount);
    QCOMPARE(after.size(), word == ETRequesterController::Ok ? 0 : 1);
    if (!after.isEmpty())
        QCOMPARE(after.first().name, kept.first().name);
    if (sent) {
        const QString extracted = m_out.filePath(QStringLiteral("beschaedigt"));
        QDir(extracted).removeRecursively();
        QVERIFY(IsoImageReader::extract(image, extracted));
        const QStringList folders = QDir(extracted).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        QVERIFY(folders.first() != kept.first().folderName);
        QVERIFY(!FileTree::read(extracted + QLatin1Char('/') + folders.first() + QStringLiteral("/order.txt"))
                     .contains("ORDERID=" + number.toLatin1()));
        // The CD carries the picture as it was prepared now, never the other bytes.
        QList<QByteArray> onCd;
        for (const QString &file : QDir(extracted + QLatin1Char('/') + folders.first()).entryList(QDir::Files))
            onCd << FileTree::read(extracted + QLatin1Char('/') + folders.first() + QLatin1Char('/') + file);
        QVERIFY(onCd.contains(bytes));
        QVERIFY(!onCd.contains(foreign));
    }
}

// The box before the program ends names each CD record of the basket's key accounts: many of
// them, some of a thousand products, leave it within the screen, its buttons on it, and each
// with its address. What does not fit waits for the next box, and "Verwerfen" settles only the
// records its box named.
void TestCDWizard::quitBoxWithManyRecordsFitsTheScreen()
{
    const QString address = QStringLiteral("<tr><td><b>Rechnungsadresse:</b></td><td>Frau Erika Muster<br>Domplatz "
                                           "1<br>50667 Köln</td></tr><tr><td colspan=\"2\"><hr></td></tr>");
    for (int i = 0; i < 12; ++i) {
        const QString products = i % 5 == 4 ? QStringLiteral("1 x 10x15<br>").repeated(1000) : QString();
        const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>%1 x 13x18<br>%2</td></tr>")
                                 .arg(100 + i)
                                 .arg(products)
            + address;
        const QString name = ETCDDeclarationRecord::noteGoingOut(cdPrintKeyAccount, QString(), rows);
        if (i % 2)
            ETCDDeclarationRecord::noteRegistered(name, QString::number(200 + i), QString(), QString());
    }
    // Which records a text names, by the count of their first product.
    static const QRegularExpression count(QStringLiteral("(1[0-9][0-9]) x 13x18"));
    const auto named = [](const QString &text) {
        QSet<QString> counts;
        for (auto it = count.globalMatch(text); it.hasNext();)
            counts.insert(it.next().captured(1));
        return counts;
    };
    const auto kept = [&named] {
        QSet<QString> counts;
        for (const ETCDDeclarationRecord::Record &record : ETCDDeclarationRecord::records(cdPrintKeyAccount))
            counts += named(record.orderRows);
        return counts;
    };
    QCOMPARE(kept().size(), 12);
    int boxes = 0;
    while (!kept().isEmpty() && boxes < 12) {
        const QSet<QString> before = kept();
        ETRequesterController::clearRecordedBoxes();
        ETRequesterController::queueAnswer(ETRequesterController::Yes);
        ETRequesterController::queueAnswer(ETRequesterController::Cancel);
        QVERIFY(!ETKeptOrders::askQuit());
        const QList<ETRequesterController::Box> asked = ETRequesterController::recordedBoxes();
        QCOMPARE(asked.size(), 2);
        for (const ETRequesterController::Box &box : asked) {
            QMessageBox shown(QMessageBox::Question, box.title, box.text,
                              QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes);
            shown.button(QMessageBox::Ok)->setText(QStringLiteral("Beenden"));
            shown.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
            shown.button(QMessageBox::Yes)->setText(QStringLiteral("Verwerfen"));
            // The box takes its size as it is shown.
            shown.show();
            QVERIFY2(shown.width() <= 1600 && shown.height() <= 1000,
                     qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
        }
        // The records the first box named went, and only they; the others were counted there.
        const QSet<QString> told = named(asked.first().text);
        QVERIFY(!told.isEmpty());
        // Each with its address, a thousand products before it or not.
        QCOMPARE(asked.first().text.count(QStringLiteral("<b>Rechnungsadresse:</b></td><td>Frau Erika Muster<br>Domplatz "
                                                         "1<br>50667 Köln</td>")),
                 told.size());
        QCOMPARE(before - kept(), told);
        if (told.size() < before.size())
            QVERIFY2(asked.first().text.contains(QStringLiteral("… und %1 weitere CD-Bestellung").arg(before.size() - told.size()))
                         || (before.size() - told.size() == 1
                             && asked.first().text.contains(QStringLiteral("… und eine weitere CD-Bestellung"))),
                     qPrintable(asked.first().text));
        ++boxes;
    }
    QVERIFY(kept().isEmpty());
    // One box could not hold them all.
    QVERIFY2(boxes > 1, qPrintable(QString::number(boxes)));
}

// The files of a registered order's CD folder are kept, and read for their check, through the
// window's one wait, which shows its box meanwhile: a whole CD of pictures never holds the
// window. A check the customer cancels tells that it is not known whether the CD can be made
// from them; one that ended holds until a kept file changes (where it came long after their
// last change, as a customer's look at his kept orders does).
void TestCDWizard::keptFilesAreReadBehindTheWindowsWait()
{
    const LumoTest::LaterLooks later;
    QTemporaryDir cd;
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\nORDERID=100002\r\n"));
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("I.jpg")), QByteArray(1024 * 1024, 'p')));
    ETRequesterController::setBatchMode(false);
    const auto batch = qScopeGuard([] { ETRequesterController::setBatchMode(true); });
    QStringList shown;
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdPrintKeyAccount, QString(), QString());
    {
        const WaitingDialogShown keeping([&](QProgressDialog *dialog) { shown << dialog->labelText(); });
        ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    }
    QCOMPARE(shown, QStringList{QStringLiteral("Die Dateien der Bestellung\nwerden aufbewahrt ...")});
    const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
    QVERIFY(record);
    QCOMPARE(record->files.size(), 2);

    const QString checking = QStringLiteral("Die aufbewahrten Dateien der Bestellung\nwerden geprüft ...");
    shown.clear();
    {
        const WaitingDialogShown cancelled([&](QProgressDialog *dialog) {
            shown << dialog->labelText();
            dialog->cancel();
        });
        const QString told = ETCDKeptOrders::describe(*record, ETCDDeclarationRecord::keptCd(*record));
        QVERIFY2(told.contains(QStringLiteral("Die Prüfung der Dateien, die das Programm für sie aufbewahrt hat, wurde "
                                              "abgebrochen")),
                 qPrintable(told));
    }
    QCOMPARE(shown, QStringList{checking});
    // Each check looks at the files behind the box; their bytes are read once while nothing
    // changed.
    int read = ETFileDigest::filesReadForTests();
    const auto checked = [&] {
        shown.clear();
        const WaitingDialogShown reading([&](QProgressDialog *dialog) { shown << dialog->labelText(); });
        return ETCDDeclarationRecord::keptCd(*record);
    };
    QCOMPARE(checked(), ETCDDeclarationRecord::KeptCd::Whole);
    QCOMPARE(shown, QStringList{checking});
    QCOMPARE(ETFileDigest::filesReadForTests() - read, 2);
    read = ETFileDigest::filesReadForTests();
    QCOMPARE(checked(), ETCDDeclarationRecord::KeptCd::Whole);
    QCOMPARE(shown, QStringList{checking});
    QCOMPARE(ETFileDigest::filesReadForTests(), read);
    // Written anew with the same bytes, the file is read again.
    const QString picture = ETCDDeclarationRecord::keptFolder(name) + QStringLiteral("/I.jpg");
    QVERIFY(QFile::remove(picture));
    QVERIFY(LumoTest::writeFile(picture, QByteArray(1024 * 1024, 'p')));
    QCOMPARE(checked(), ETCDDeclarationRecord::KeptCd::Whole);
    QCOMPARE(shown, QStringList{checking});
    QVERIFY(ETFileDigest::filesReadForTests() > read);
}

QString TestCDWizard::keepRegisteredOrder(const QTemporaryDir &cd)
{
    if (!LumoTest::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\nORDERID=100002\r\n")
        || !LumoTest::writeFile(cd.filePath(QStringLiteral("I.jpg")), QByteArray(64 * 1024, 'p')))
        return QString();
    const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>2 x 10x15<br></td></tr>"
                                        "<tr><td><b>Rechnungsadresse:</b></td><td>Frau Erika Muster</td></tr>");
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdPrintKeyAccount, cdWizardDeclaration(2), rows);
    ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    ETCDDeclarationRecord::forgetForTests();
    // The waits show their boxes from now on (cleanup() turns them off).
    ETRequesterController::setBatchMode(false);
    return name;
}

QString TestCDWizard::actOnKeptOrder(CdWizardKeptAct act, const QString &name)
{
    ETRequesterController::clearRecordedBoxes();
    // The customer keeps what he is asked about, sends nothing and does not end the program.
    ETRequesterController::queueAnswer(act == CdWizardKeptAct::MakeCd ? ETRequesterController::Ok
                                       : act == CdWizardKeptAct::Quit ? ETRequesterController::Cancel
                                                                      : ETRequesterController::No);
    QString outcome;
    switch (act) {
    case CdWizardKeptAct::Quit:
        outcome = ETKeptOrders::askQuit() ? QStringLiteral("quit") : QString();
        break;
    case CdWizardKeptAct::RegisterSame:
    case CdWizardKeptAct::RegisterOther: {
        const ETCDOrderContent::Plan plan = ETCDKeptOrders::beforeRegistering(
            cdPrintKeyAccount, cdWizardDeclaration(act == CdWizardKeptAct::RegisterSame ? 2 : 5), QString(), nullptr);
        outcome = plan.kind == ETCDOrderContent::Plan::UseKept ? QStringLiteral("kept ") + plan.keptRecord : QString();
        break;
    }
    case CdWizardKeptAct::MakeCd: {
        ETCDOrderPreparation content(nullptr);
        QTemporaryDir folder;
        QString folderName;
        outcome = content.putKeptOrder(name, folder.path(), &folderName) == ETCDOrderContent::Registration::Registered
            ? QStringLiteral("made ") + folderName
            : QString();
        break;
    }
    case CdWizardKeptAct::Start:
        ETCDKeptOrders::offerAtStart();
        break;
    }
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    // Every box the act showed, where no plan or CD came of it.
    QStringList texts;
    for (const ETRequesterController::Box &box : boxes)
        texts << box.text;
    ETRequesterController::clearAnswers();
    return outcome.isEmpty() ? texts.join(QStringLiteral("\n")) : outcome;
}

void TestCDWizard::keptFilesAreLookedAtAwayFromTheWindow_data()
{
    QTest::addColumn<CdWizardKeptAct>("act");
    QTest::addColumn<QString>("outcome");
    const QString whole = QStringLiteral("ohne die Bestellung noch einmal anzumelden");
    QTest::newRow("the box before the program ends") << CdWizardKeptAct::Quit << whole;
    QTest::newRow("registering the same order") << CdWizardKeptAct::RegisterSame << QStringLiteral("kept ");
    QTest::newRow("registering another order") << CdWizardKeptAct::RegisterOther << whole;
    // Checked once, and put on the CD behind the same box.
    QTest::newRow("making its CD") << CdWizardKeptAct::MakeCd << QStringLiteral("made LU1_100002");
    QTest::newRow("the boxes at the start") << CdWizardKeptAct::Start << whole;
}

// The look at the kept files' places goes with their reading, behind the window's one wait: a
// look held as on a data folder on a share that does not answer keeps the box up, and the
// window answers meanwhile. The window's thread looks at none of them, and the box's label
// shows whole.
void TestCDWizard::keptFilesAreLookedAtAwayFromTheWindow()
{
    QFETCH(CdWizardKeptAct, act);
    QFETCH(QString, outcome);
    QTemporaryDir cd;
    const QString name = keepRegisteredOrder(cd);
    QVERIFY(!name.isEmpty());
    bool held = false;
    QString label;
    QStringList cut;
    const QString kept = ETCDDeclarationRecord::keptFolder(name);
    const WindowFileLooks looks(kept);
    HeldFileLooks looking(kept);
    // Runs only while the window handles its events.
    const auto step = [&](QProgressDialog *dialog) {
        held = looking.held() > 0 && dialog->isVisible();
        // The label as the box shows it, not shortened, each line within its width.
        const auto *shown = dialog->findChild<QLabel *>();
        if (shown && dialog->toolTip().isEmpty()) {
            label = shown->text();
            for (const QString &line : label.split(QLatin1Char('\n'))) {
                if (shown->fontMetrics().horizontalAdvance(line) > shown->contentsRect().width())
                    cut << line;
            }
            if (shown->sizeHint().height() > shown->height())
                cut << QStringLiteral("%1 of %2 points high").arg(shown->height()).arg(shown->sizeHint().height());
        }
        looking.release();
    };
    const WaitingDialogShown box([&](QProgressDialog *dialog) {
        cdWizardOnceReady(dialog, [&] { return looking.held() > 0 || !looks.paths().isEmpty(); }, step);
    });
    const QString done = actOnKeptOrder(act, name);
    QVERIFY2(done.contains(outcome), qPrintable(done));
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QVERIFY(held);
    QCOMPARE(box.shown(), 1);
    QCOMPARE(label, QStringLiteral("Die aufbewahrten Dateien der Bestellung\nwerden geprüft ..."));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|'))));
}

void TestCDWizard::aCancelledCheckEndsAtOnce_data()
{
    QTest::addColumn<CdWizardKeptAct>("act");
    QTest::newRow("the box before the program ends") << CdWizardKeptAct::Quit;
    QTest::newRow("registering the same order") << CdWizardKeptAct::RegisterSame;
    QTest::newRow("registering another order") << CdWizardKeptAct::RegisterOther;
    QTest::newRow("making its CD") << CdWizardKeptAct::MakeCd;
    QTest::newRow("the boxes at the start") << CdWizardKeptAct::Start;
}

// One "Abbrechen" ends the check of the kept files, wherever it runs: no second box begins it
// again, and the customer is told that it is not known whether the CD can be made from them.
void TestCDWizard::aCancelledCheckEndsAtOnce()
{
    QFETCH(CdWizardKeptAct, act);
    QTemporaryDir cd;
    const QString name = keepRegisteredOrder(cd);
    QVERIFY(!name.isEmpty());
    // Held until the function ends: the check cancelled is left to itself.
    HeldFileLooks looking(ETCDDeclarationRecord::keptFolder(name));
    const WaitingDialogShown box([&](QProgressDialog *dialog) {
        cdWizardOnceReady(dialog, [&] { return looking.held() > 0; }, &WaitingDialogShown::pressCancel);
    });
    const QString told = actOnKeptOrder(act, name);
    QCOMPARE(box.shown(), 1);
    QVERIFY2(told.contains(QStringLiteral("Die Prüfung der Dateien, die das Programm für sie aufbewahrt hat, wurde "
                                          "abgebrochen")),
             qPrintable(told));
    // The record stays, to be checked again at the next act.
    QVERIFY(ETCDDeclarationRecord::record(name));
}

void TestCDWizard::discardedKeptFilesGoAwayFromTheWindow_data()
{
    QTest::addColumn<bool>("atQuit");
    // The customer does not wait for the removal either.
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("\"Verwerfen\" in the box before the program ends") << true << false;
    QTest::newRow("\"Verwerfen\" at the start") << false << false;
    QTest::newRow("\"Verwerfen\", its removal cancelled") << true << true;
}

// The kept files of an order the customer discards go behind the window's one wait: their
// removal held as on a data folder on a share that does not answer keeps its box up, and the
// window answers meanwhile; the window's thread looks at none of them. The check before is
// cancelled while its look is held, as by a customer who does not wait for it. A removal he
// does not wait for either goes on alone, and the next order of the run takes another name.
void TestCDWizard::discardedKeptFilesGoAwayFromTheWindow()
{
    QFETCH(bool, atQuit);
    QFETCH(bool, cancelled);
    QTemporaryDir cd;
    const QString name = keepRegisteredOrder(cd);
    QVERIFY(!name.isEmpty());
    const QString kept = ETCDDeclarationRecord::keptFolder(name);
    const WindowFileLooks looks(kept);
    HeldFileLooks looking(kept);
    QStringList labels;
    bool held = false;
    const WaitingDialogShown boxes(
        [&](QProgressDialog *dialog) {
            labels << dialog->labelText();
            if (labels.size() == 1) {
                cdWizardOnceReady(dialog, [&] { return looking.held() > 0; }, &WaitingDialogShown::pressCancel);
                return;
            }
            // Beside the look of the check left to itself.
            cdWizardOnceReady(dialog, [&] { return looking.held() > 1; }, [&](QProgressDialog *shown) {
                held = looking.held() > 1 && shown->isVisible();
                if (cancelled)
                    WaitingDialogShown::pressCancel(shown);
                else
                    looking.release();
            });
        },
        WaitingDialogShown::AtEach);
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    if (atQuit) {
        // The box comes again without the order, and the customer stays.
        ETRequesterController::queueAnswer(ETRequesterController::Cancel);
        QVERIFY(!ETKeptOrders::askQuit());
    } else {
        ETCDKeptOrders::offerAtStart();
    }
    QVERIFY(held);
    QCOMPARE(labels, (QStringList{QStringLiteral("Die aufbewahrten Dateien der Bestellung\nwerden geprüft ..."),
                                  QStringLiteral("Die aufbewahrten Dateien\nwerden entfernt ...")}));
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QVERIFY(!ETCDDeclarationRecord::record(name));
    if (cancelled) {
        QVERIFY(ETCDDeclarationRecord::noteGoingOut(cdPrintKeyAccount, cdWizardDeclaration(2), QString()) != name);
        looking.release();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(kept), LumoTest::busyMachineWaitMs);
    }
    QVERIFY(!QFileInfo::exists(kept));
}

void TestCDWizard::keptFileThatCannotBeCopiedIsToldWhy_data()
{
    LumoTest::FullDisk::addKindRows();
}

// A kept file whose copy onto the CD the disk has no room for is told with the file and why,
// as a prepared file is.
void TestCDWizard::keptFileThatCannotBeCopiedIsToldWhy()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QTemporaryDir cd;
    const QString name = keepRegisteredOrder(cd);
    QVERIFY(!name.isEmpty());
    QTemporaryDir base;
    const QString full = base.filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const QString folder = full + QStringLiteral("/LU1_100002");
    QVERIFY(QDir().mkpath(folder));
    if (kind == LumoTest::FullDisk::Injected) {
        // The kept files lie on the same file system: no second name of them is made there.
        ETSafeFile::Fault fault{full + QLatin1Char('/'), 0, ENOSPC};
        fault.copiesToo = true;
        fault.withoutHardLinks = true;
        ETSafeFile::setFaultForTests(fault);
    } else {
        QVERIFY(disk.makeFull());
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the disk is full$")));
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETCDOrderPreparation content(nullptr);
    QString folderName;
    QCOMPARE(content.putKeptOrder(name, folder, &folderName), ETCDOrderContent::Registration::Told);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    const QRegularExpression told(QStringLiteral("^<qt>Die Datei %1/(order\\.txt|I\\.jpg) konnte nicht geschrieben "
                                                 "werden, weil der Datenträger voll ist\\.")
                                      .arg(QRegularExpression::escape(folder)));
    QVERIFY2(told.match(boxes.first().text).hasMatch(), qPrintable(boxes.first().text));
    // Kept for the next try.
    QVERIFY(ETCDDeclarationRecord::record(name));
}

void TestCDWizard::storeCdReachesNoServer()
{
    if (!cdWizardHasXorriso())
        QSKIP("xorriso is not installed (scripts/setup installs it): the image cannot be read back");
    CdWizardDeadServer dead;
    QVERIFY(dead.listen(QHostAddress::LocalHost));
    ETApplicationConfig::instance()->setServer(QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(dead.serverPort()));
    ETNetworking::resetForTests();
    ETNetworking::instance()->raiseError(5000);
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    // The store gets the whole basket, whatever was selected before.
    basket->setOrderSelected(cdBookKeyAccount, false);
    const QString image = m_out.filePath(QStringLiteral("laden.iso"));
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &) { return image; });
    ETWizardFactoryApplication factory;
    start(factory.createOrderWizard());

    // The address for the order bag, with the e-mail address; nothing is sent anywhere.
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("addressScreen"));
    for (const auto &[key, value] : QList<QPair<QString, QString>>{
             {"salutation", "Frau"}, {"firstname", "Kim"}, {"lastname", "Kanarie"}, {"street", "Vogelsang 7"},
             {"zip", "50667"}, {"city", "Köln"}, {"email", "kim.kanarie@lumo.example"}})
        QVERIFY2(OrderRoad::enter(wizard(), key, value), qPrintable(key));
    QVERIFY(OrderRoad::next(wizard()));
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("lastname")), QStringLiteral("Kanarie"));
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));
    // The store wizard leaves the protocol client alone.
    QCOMPARE(ETNetworking::instance()->errorCode(), 5000);
    wizard()->nextButton()->click();
    auto *last = screen<ETWizardScreenCDFinal>(QStringLiteral("finalCDscreen"));
    QCOMPARE(wizard()->currentScreen(), last);
    QVERIFY(last->isFinal());
    QVERIFY(wizard()->finishButton()->isVisible());
    QVERIFY(!wizard()->cancelButton()->isVisible());
    const QString where = ETKeyAccountTexts::instance()->text(1);
    QVERIFY2(last->textLabel()->text().contains(QStringLiteral("Bitte stecken Sie Ihre gebrannte CD %1 in eine "
                                                               "Fotoauftragstasche").arg(where)),
             qPrintable(last->textLabel()->text()));
    QVERIFY(last->textLabel()->text().contains(QDir::toNativeSeparators(image)));
    // Every order counts as sent.
    QCOMPARE(basket->selectedOrders().size(), 2);

    // The CD holds every print and page file, the order text twice, the summary and the
    // checksum, which the store's check accepts on the CD as read back.
    const QMap<QString, QByteArray> prepared = cdWizardPoolFiles(m_fixture->pool());
    QStringList expected = prepared.keys();
    expected << QStringLiteral("00000000.txt") << QStringLiteral("order.txt") << QStringLiteral("order.html")
             << QStringLiteral("checksum.txt") << QStringLiteral("_debug.txt") << QStringLiteral("Offline2.clt")
             << QStringLiteral("zzz.pad");
    expected.sort();
    QStringList onCd;
    for (const QString &entry : IsoImageReader::listing(image, false).keys())
        onCd << entry.mid(1);
    onCd.sort();
    QCOMPARE(onCd, expected);
    const QString extracted = m_out.filePath(QStringLiteral("store"));
    QVERIFY(IsoImageReader::extract(image, extracted));
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it)
        QVERIFY2(FileTree::read(extracted + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    const QByteArray orderText = FileTree::read(extracted + QStringLiteral("/order.txt"));
    QCOMPARE(FileTree::read(extracted + QStringLiteral("/00000000.txt")), orderText);
    QVERIFY(orderText.contains("[FOTOBOOK]") && orderText.contains("[PHOTOPRODUCT]"));
    QProcess check;
    check.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), extracted});
    QVERIFY(check.waitForFinished(LumoTest::busyMachineWaitMs));
    QCOMPARE(check.exitCode(), 0);

    wizard()->finishButton()->click();
    QCOMPARE(wizard()->result(), int(QDialog::Accepted));
    // Not one request on the whole road, the close included.
    QCoreApplication::processEvents();
    QCOMPARE(dead.connections, 0);
}

void TestCDWizard::burnFailsThenSucceedsOnRetry()
{
    // A recorder whose first disc holds data; the second is blank.
    FakeRecorder::Backend recorder(ETRecorderBackend::instance());
    FakeRecorder::DriveSetup drive;
    drive.discStates = {ETRecorderDiscState::NotEmpty, ETRecorderDiscState::Blank};
    drive.currentKB = 16 * 176;
    drive.maximumKB = 24 * 176;
    recorder.drives.insert(QStringLiteral("/dev/sr0"), drive);
    ETRecorderBackend::setInstanceForTests(nullptr);
    useBackend(&recorder);
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    SignedOnWizardFactory factory;
    start(factory.createOrderWizard());

    auto *burners = screen<ETWizardScreenBurnParameter>(QStringLiteral("selectBurnerScreen"));
    QCOMPARE(wizard()->currentScreen(), burners);
    QCOMPARE(burners->burnerBox()->count(), 2);
    QCOMPARE(burners->burnerBox()->currentIndex(), 0);
    QCOMPARE(burners->burnerBox()->itemText(1), QStringLiteral("ISO-Datei erzeugen"));
    // 1, 2, 4, ..., 24 times; the drive's 16 is preselected.
    QCOMPARE(burners->speedBox()->currentText(), QStringLiteral("16 fach"));
    QVERIFY(burners->speedBox()->isEnabled());
    burners->speedBox()->setCurrentIndex(burners->speedBox()->findText(QStringLiteral("8 fach")));

    // The first burn finds data on the disc; the customer tries again with a blank one.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETRequesterController::queueAnswer(ETRequesterController::Retry);
    wizard()->nextButton()->click();
    QCOMPARE(wizard()->currentScreen(), burners);
    QCOMPARE(wizard()->burnerName(), QStringLiteral("/dev/sr0"));
    QCOMPARE(wizard()->burnSpeed(), 8);
    QCOMPARE(recorder.logs.value(QStringLiteral("/dev/sr0")).setSpeedKB, 8u * 177u);
    QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).title, QStringLiteral("CD einlegen"));
    QCOMPARE(boxes.at(1).title, QStringLiteral("CD Burn"));
    QVERIFY(boxes.at(1).text.contains(QStringLiteral("Auf der CD befinden sich bereits Daten.")));
    QVERIFY(!recorder.logs.value(QStringLiteral("/dev/sr0")).calls.contains(QStringLiteral("write")));
    // Back on the burner choice, the customer may still leave.
    QVERIFY(wizard()->cancelButton()->isEnabled());
    QCOMPARE(burners->burnerBox()->count(), 2);

    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    wizard()->nextButton()->click();
    auto *last = screen<ETWizardScreenCDFinal>(QStringLiteral("finalCDscreen"));
    QCOMPARE(wizard()->currentScreen(), last);
    boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("CD einlegen"));
    QCOMPARE(recorder.logs.value(QStringLiteral("/dev/sr0")).calls,
             (QStringList{"calibrate", "write", "close", "verify"}));
    // The disc is written: no image is left behind, and the last page thanks for the CD.
    auto *burn = screen<ETWizardScreenBurn>(QStringLiteral("burnCDScreen"));
    QVERIFY(!burn->imagePath().isEmpty());
    QVERIFY(!QFileInfo::exists(burn->imagePath()));
    QVERIFY(wizard()->imagePath().isEmpty());
    QVERIFY(last->textLabel()->text().contains(QStringLiteral("Vielen Dank für das Brennen der CD.")));
    // Each step of the recorder had its line, and all were done.
    const QList<ETInfoCheckBox *> steps = burn->stepStack()->lines();
    QCOMPARE(steps.size(), 7);
    wizard()->finishButton()->click();
    QCOMPARE(wizard()->result(), int(QDialog::Accepted));
}

void TestCDWizard::fullDiskIsToldOnce_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    // The ISO file goes onto the full disk, else the pool the prints are prepared in.
    QTest::addColumn<bool>("isoOnDisk");
    for (const auto &[name, kind] : {std::pair{"tmpfs", LumoTest::FullDisk::Mounted},
                                     std::pair{"injected", LumoTest::FullDisk::Injected}}) {
        QTest::addRow("%s, prints", name) << kind << false;
        QTest::addRow("%s, ISO file", name) << kind << true;
    }
}

void TestCDWizard::fullDiskIsToldOnce()
{
    // A print that did not fit was told three times: the file, a vague disk note and advice
    // to make the ISO file the customer had chosen; an ISO file that did not fit, as a failed
    // image and the same advice.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(bool, isoOnDisk);
    QTemporaryDir base;
    const QString full = base.filePath(QStringLiteral("platte"));
    LumoTest::FullDisk disk(kind, full);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    if (!isoOnDisk)
        ETImageDiskHandlingPool::instance()->setWorkDir(QDir(full));
    const QString image = isoOnDisk ? full + QStringLiteral("/voll.iso") : m_out.filePath(QStringLiteral("voll.iso"));
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &) { return image; });
    SignedOnWizardFactory factory;
    start(factory.createOrderWizard());
    auto *burners = screen<ETWizardScreenBurnParameter>(QStringLiteral("selectBurnerScreen"));
    QCOMPARE(wizard()->currentScreen(), burners);
    QVERIFY(disk.makeFull());
    wizard()->nextButton()->click();

    // One box, naming the file and the full disk.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Schreibfehler"));
    const QString file = isoOnDisk ? QRegularExpression::escape(image)
                                   : QRegularExpression::escape(full) + QStringLiteral("/I(_\\d+)?\\.jpg");
    const QRegularExpression told(QStringLiteral("^<qt>Die Datei %1 konnte nicht geschrieben werden, weil der "
                                                 "Datenträger voll ist\\.<br>Bitte schaffen Sie Platz und "
                                                 "versuchen Sie es noch einmal\\.</qt>$")
                                      .arg(file));
    QVERIFY2(told.match(boxes.first().text).hasMatch(), qPrintable(boxes.first().text));
    // Back at the burner choice, from where the customer tries again or leaves.
    QCOMPARE(wizard()->currentScreen(), burners);
    QVERIFY(wizard()->cancelButton()->isEnabled());
    QVERIFY(wizard()->imagePath().isEmpty());
    // Nor is any part of the image left.
    QVERIFY(!QFileInfo::exists(image));
    if (isoOnDisk)
        QCOMPARE(QDir(full).entryList(QDir::Files), QStringList());
}

void TestCDWizard::burnerChoice_data()
{
    QTest::addColumn<int>("currentKB");
    QTest::addColumn<int>("maximumKB");
    QTest::addColumn<QStringList>("speeds");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<int>("stored");

    QTest::newRow("current below the top") << 8 * 176 << 48 * 176
                                           << QStringList{"1 fach", "2 fach", "4 fach", "8 fach", "12 fach", "16 fach",
                                                          "20 fach", "24 fach", "28 fach", "32 fach", "36 fach", "40 fach",
                                                          "44 fach", "48 fach"}
                                           << true << 8;
    QTest::newRow("current at the lowest") << 1 * 176 << 4 * 176
                                           << QStringList{"1 fach", "2 fach", "4 fach", "keine Geschwindigkeiten verfügbar"}
                                           << false << 0;
}

void TestCDWizard::burnerChoice()
{
    QFETCH(int, currentKB);
    QFETCH(int, maximumKB);
    QFETCH(QStringList, speeds);
    QFETCH(bool, choice);
    QFETCH(int, stored);
    FakeRecorder::Backend recorder;
    FakeRecorder::DriveSetup drive;
    drive.currentKB = quint32(currentKB);
    drive.maximumKB = quint32(maximumKB);
    recorder.drives.insert(QStringLiteral("/dev/sr1"), drive);
    useBackend(&recorder);
    ETOrderGroup::instance()->setInputSource(1);
    ETOrderGroup::instance()->setDeliveryType(0);
    SignedOnWizardFactory factory;
    m_wizard.reset(factory.createOrderWizard());
    auto *burners = screen<ETWizardScreenBurnParameter>(QStringLiteral("selectBurnerScreen"));
    QVERIFY(burners->atShow());
    QStringList shown;
    for (int i = 0; i < burners->speedBox()->count(); ++i)
        shown << burners->speedBox()->itemText(i);
    QCOMPARE(shown, speeds);
    QCOMPARE(burners->speedBox()->isEnabled(), choice);
    QVERIFY(burners->isComplete());
    QVERIFY(burners->leaveForward());
    QCOMPARE(wizard()->burnerName(), QStringLiteral("/dev/sr1"));
    QCOMPARE(wizard()->burnSpeed(), stored);

    // Choosing the image file instead refills the speeds.
    burners->burnerBox()->setCurrentIndex(1);
    burners->burnerSelected(1);
    QVERIFY(!burners->speedBox()->isEnabled());
    QVERIFY(burners->leaveForward());
    QCOMPARE(wizard()->burnerName(), QStringLiteral("RecDevIsoOnly"));
    QCOMPARE(wizard()->burnSpeed(), 0);

    // Without any burner there is nothing to choose and Next stays off.
    ETCDBurner::resetRegistryForTests(false);
    QVERIFY(burners->atShow());
    QCOMPARE(burners->burnerBox()->currentText(), QStringLiteral("keine Brenner gefunden"));
    QVERIFY(!burners->burnerBox()->isEnabled());
    QCOMPARE(burners->speedBox()->currentText(), QStringLiteral("kein Brenner ausgewählt"));
    QVERIFY(!burners->isComplete());
}

void TestCDWizard::cancelledIsoDialogClosesTheWizard()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    basket->setOrderSelected(cdPrintKeyAccount, false);
    basket->setOrderSelected(cdBookKeyAccount, false);
    ETRequesterController::setFileDialogHookForTests([](const ETRequesterController::FileDialogRequest &) { return QString(); });
    SignedOnWizardFactory factory;
    start(factory.createOrderWizard());
    wizard()->nextButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
    QCOMPARE(wizard()->result(), int(QDialog::Rejected));
    // Nothing counts as sent, no message was shown, and the CD content is gone.
    QVERIFY(basket->selectedOrders().isEmpty());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    QVERIFY(QDir(m_fixture->pool()).entryList({QStringLiteral("ordercd-*")}, QDir::Dirs).isEmpty());
}

void TestCDWizard::heldPictureIsNamedAndCancelled()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    const QString image = m_out.filePath(QStringLiteral("gehalten.iso"));
    ETRequesterController::setFileDialogHookForTests([&](const ETRequesterController::FileDialogRequest &) { return image; });
    const PreparationFixture::WithWindow window;
    ETWindowPictureWait::setPatienceForTests(50);
    const auto patience = qScopeGuard([] { ETWindowPictureWait::setPatienceForTests(0); });
    ETWizardFactoryApplication factory;
    start(factory.createOrderWizard());
    for (const auto &[key, value] : QList<QPair<QString, QString>>{
             {"salutation", "Frau"}, {"firstname", "Kim"}, {"lastname", "Kanarie"}, {"street", "Vogelsang 7"},
             {"zip", "50667"}, {"city", "Köln"}, {"email", "kim.kanarie@lumo.example"}})
        QVERIFY2(OrderRoad::enter(wizard(), key, value), qPrintable(key));
    QVERIFY(OrderRoad::next(wizard()));
    QCOMPARE(wizard()->currentScreen()->name(), QStringLiteral("selectBurnerScreen"));

    // The burn screen names the picture whose file does not answer; the customer cancels.
    HeldPictureFiles held(m_fixture->photoFolder());
    QString named;
    {
        const HeldPictureFiles::Watch watch(held, [&] {
            const auto *burn = screen<ETWizardScreenBurn>(QStringLiteral("burnCDScreen"));
            if (!named.isEmpty() || !held.isHolding() || !burn
                || !burn->statusLabel()->text().contains(QStringLiteral("antwortet nicht")))
                return;
            named = burn->statusLabel()->text();
            wizard()->cancelButton()->click();
        });
        wizard()->nextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isVisible(), LumoTest::busyMachineWaitMs);
    }

    QCOMPARE(named, ETWindowPictureWait::noAnswerText(QStringLiteral("a.jpg")));
    QCOMPARE(held.openedOnWindow(), QStringList());
    // Cancelled, not failed: no word, no image, no CD content, nothing counts as sent.
    QCOMPARE(wizard()->result(), int(QDialog::Rejected));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!QFileInfo::exists(image));
    QVERIFY(QDir(m_fixture->pool()).entryList({QStringLiteral("ordercd-*")}, QDir::Dirs).isEmpty());
    QCOMPARE(basket->orderForKeyAccount(cdPrintKeyAccount)->count(), 2);
}

LUMO_TEST(TestCDWizard)
#include "tst_cdwizard.moc"
