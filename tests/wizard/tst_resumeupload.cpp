#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "signedonwizardfactory.h"
#include "windowfilelooks.h"

#include "../order/preparationfixture.h"
#include "../transfer/keptorderrecords.h"
#include "../transfer/orderserverprocess.h"
#include "orderroadhelpers.h"
#include "../transfer/orderlogreader.h"

#include "app/etprogramstarthandler.h"
#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etsafefile.h"
#include "items/etimage.h"
#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "order/etorderrichtextbuilder.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdkeptorders.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etuploadcontrollist.h"
#include "transfer/etuploadevents.h"
#include "transfer/etuploadresume.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etkeptorders.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etresendorderdialog.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreenresume.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr int resumeKeyAccount = 1;
// A test card the local server accepts, with a check code found nowhere else.
const QString resumeCardNumber = QStringLiteral("378282246310005");
const QString resumeCardCode = QStringLiteral("5291");

QSet<QString> resumeReceivedPaths(const OrderServerProcess &server)
{
    const QHash<QString, QString> received = server.received();
    return QSet<QString>(received.cbegin(), received.cend());
}

// What a record may have been turned into while the program was not running.
enum ResumeHostility {
    ResumeDeepNesting,
    ResumeAttributeDefaults,
    ResumeManyAttributes,
    ResumeTooManyFiles,
    ResumeRecordFolderLink,
    ResumeAllRecordsLink,
    ResumeFilesFolderLink,
    ResumeFileLinkOut,
    ResumeHttpController,
    ResumeOtherHost,
    ResumeOtherPort,
    ResumeCutShort,
    ResumeRecordLink,
    ResumeForeignFile,
    ResumeDeepDeclaration,
    ResumeEarlierCutShort,
};

// A plain listener on loopback that takes whatever comes and hangs up: where a request would
// go that must not be sent.
class ResumePlainListener : public QTcpServer
{
public:
    ResumePlainListener()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    socket->close();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    int connections = 0;
    QByteArray received;
};

// Copies a folder tree of plain files and folders.
bool resumeCopyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !resumeCopyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A record as earlier versions wrote it: without a declaration, and without the word on its
// root that the finish is marked beside it.
QByteArray resumeAsEarlierVersion(const QByteArray &record)
{
    QString text = QString::fromUtf8(record);
    text.remove(QRegularExpression(QStringLiteral("<declaration>[^<]*</declaration>")));
    text.remove(QRegularExpression(QStringLiteral(" finishmark=\"[^\"]*\"")));
    return text.toUtf8();
}

// The relative paths of the files below a folder.
QStringList resumeFilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

} // namespace

// An online order whose upload is cut off after three of its five files, and the next start
// of the program, which offers the upload again and finishes it from what the first run kept
// (the prepared files of that run are gone with its run directory by then). A local order
// server stands for the service; the customer is signed on in code, as the login page would.
class TestResumeUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void resumeAfterThreeOfFive();
    void resumeDeclinedGivesTheUploadUp_data();
    void resumeDeclinedGivesTheUploadUp();
    void serverThatForgotTheUpload_data();
    void serverThatForgotTheUpload();
    void recordOfAnEarlierVersion_data();
    void recordOfAnEarlierVersion();
    void finishWentOutBeforeTheEnd_data();
    void finishWentOutBeforeTheEnd();
    void keptOrderTextsSayWhatIsKnown_data();
    void keptOrderTextsSayWhatIsKnown();
    void oneOrderLogAfterAnEndDuringTheUpload();
    void unwrittenOrderLogGoesWithItsRecord_data();
    void unwrittenOrderLogGoesWithItsRecord();
    void newOrderAsksBeforeAKeptOneGoes();
    void keptUploadAnswersForItsFilesOnly();
    void expiredSessionIsOffered();
    void fullDiskKeepsNoEmptyRecord_data();
    void fullDiskKeepsNoEmptyRecord();
    void keptFileThatCannotBeCopiedTellsWhy();
    void recordLeavesThePreparedFilesAsTheyWere_data();
    void recordLeavesThePreparedFilesAsTheyWere();
    void hostileRecordIsRefused_data();
    void hostileRecordIsRefused();
    void controllerOfTheConfiguration_data();
    void controllerOfTheConfiguration();
    void resumedUploadFollowsNoLink_data();
    void resumedUploadFollowsNoLink();
    void keptOrdersAreShownAsText();
    void refusalsCutLongNames_data();
    void refusalsCutLongNames();

private:
    // The order of five prints, signed on and selected, sent until the connection drops
    // after the third file; the customer neither retries the upload nor the end of the
    // session, which the server no longer answers. Fills the server's paths of the three.
    // With a card the order is paid by it.
    void cutOffUpload(QSet<QString> *arrived, bool card = false);
    // The same order sent whole, whose finish the server carries out but whose answer is lost,
    // and the server is out of reach for the question whether it arrived.
    void finishUnconfirmed();
    // The basket of five prints, signed on and selected.
    void fillBasket();
    // An order of the key account declaring the one file "I.jpg" it writes into the pool, for
    // the order server, with that session.
    ETUploadOrder orderOfOneFile(const QTemporaryDir &pool, int keyAccount, const QString &session);
    // Answers the dialog that asks for the password and payment data with the demo customer's
    // and the test card's; notes what it was asked.
    void answerResendDialog(bool answer = true);
    // What the next start finds: no session in memory, no basket, no run directory with the
    // prepared files; the server has its faults mended.
    void restart();
    // Runs the program's start check for a cut-off upload, answering the resume wizard with
    // `drive` while it is open; true when a wizard ran.
    bool startProgram(const std::function<void(ETOrderWizard *)> &drive);
    // The same, going on from the resume page and finishing on the final page, whose
    // confirmation goes to *confirmation when given.
    bool resumeToTheEnd(QString *confirmation = nullptr);

    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<PreparationFixture> m_fixture;
    std::unique_ptr<ETOrderWizard> m_wizard;
    OrderRoad::PictureWatch m_watch;
    // Called by cutOffUpload as the third picture goes out.
    std::function<void()> m_atThirdPicture;
    QList<ETResendOrderDialog::Request> m_resendAsked;
};

void TestResumeUpload::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
}

void TestResumeUpload::init()
{
    KeptOrderRecords::removeAll();
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    ETNetworking::setUploadPauses(0, 0, 0);
    QVERIFY(OrderServerProcess::installCaBundle());
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETProgramUpdateController::instance()->setOutcomeForTests(true, false);
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    m_watch.onPicture = nullptr;
    m_atThirdPicture = nullptr;
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Erika"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Muster"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Domplatz 1"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("50667"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    ETOrderGroup::instance()->setInputSource(0);
    ETOrderGroup::instance()->setDeliveryType(3);
}

void TestResumeUpload::cleanup()
{
    ETResendOrderDialog::setHookForTests({});
    m_resendAsked.clear();
    m_wizard.reset();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    manager->clearOrderIds();
    KeptOrderRecords::removeAll();
    m_server->showOutputIfFailed();
    m_fixture.reset();
    ETProgramUpdateController::instance()->resetForTests();
    ETRequesterController::clearAnswers();
}

void TestResumeUpload::cleanupTestCase()
{
    m_server.reset();
    ETNetworking::setUploadPauses(1000, 2000, 10000);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    ETKeyAccountManager::resetForTests();
}

void TestResumeUpload::fillBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (int i = 0; i < 5; ++i) {
        ETImage *photo = m_fixture->photo(QStringLiteral("p%1.jpg").arg(i),
                                          PreparationFixture::cornerPicture(QSize(600 + 40 * i, 900)));
        QVERIFY(photo);
        QVERIFY(basket->addItem(photo, m_fixture->product(QStringLiteral("10x15")), 1, -1));
    }
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
        resumeKeyAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    QVERIFY(signOn.run());
    basket->setOrderSelected(resumeKeyAccount, true);
}

ETUploadOrder TestResumeUpload::orderOfOneFile(const QTemporaryDir &pool, int keyAccount, const QString &session)
{
    ETUploadOrder order;
    if (!LumoTest::writeFile(pool.filePath(QStringLiteral("I.jpg")), "first"))
        return order;
    order.keyAccount = keyAccount;
    order.sessionId = session;
    order.poolDirectory = pool.path();
    order.controllerUrl = m_server->controller();
    order.declaration = QStringLiteral("<orderdeclaration_request><part filename=\"%1\"/></orderdeclaration_request>")
                            .arg(pool.filePath(QStringLiteral("I.jpg")));
    return order;
}

void TestResumeUpload::answerResendDialog(bool answer)
{
    ETResendOrderDialog::setHookForTests(
        [this, answer](const ETResendOrderDialog::Request &request, ETResendOrderDialog::Answers *answers) {
            m_resendAsked.append(request);
            answers->email = request.email.isEmpty() ? QStringLiteral("kunde@lumo.example") : request.email;
            answers->password = QStringLiteral("lumo");
            answers->cardNumber = resumeCardNumber;
            answers->checkCode = resumeCardCode;
            return answer;
        });
}

void TestResumeUpload::finishUnconfirmed()
{
    fillBasket();
    // The finish is carried out and its answer lost; the question whether it arrived (the
    // third upload control) does not get through; the customer does not ask again.
    QVERIFY(m_server->control(QStringLiteral("inject orderfinish_request:drop=reset*1\n"
                                             "inject uploadctrl_request:status=503*3+2")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    SignedOnWizardFactory factory(false);
    m_wizard.reset(factory.createOnlineWizard());
    m_wizard->setOrderBranch(true);
    m_wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_wizard->isVisible(), LumoTest::busyMachineWaitMs);
    QCOMPARE(m_wizard->uncertainOrders(), QList<int>{resumeKeyAccount});
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("möglicherweise angekommen")), qPrintable(boxes.first().text));
    QCOMPARE(resumeReceivedPaths(*m_server).size(), 5);
    const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(resumeKeyAccount);
    QVERIFY(kept && kept->finishMayHaveGoneOut);
    m_wizard.reset();
}

void TestResumeUpload::cutOffUpload(QSet<QString> *arrived, bool card)
{
    if (card) {
        ETCustomer *customer = ETCustomer::instance();
        customer->setValue(QStringLiteral("cardtype"), QStringLiteral("AMEX"));
        customer->setValue(QStringLiteral("cardowner"), QStringLiteral("Erika Muster"));
        customer->setValue(QStringLiteral("cardnumber"), resumeCardNumber);
        customer->setValue(QStringLiteral("validuntil"),
                           QStringLiteral("12/%1").arg((QDate::currentDate().year() + 2) % 100));
        customer->setValue(QStringLiteral("cardvalidationcode"), resumeCardCode);
        ETOrderGroup::instance()->setDeliveryType(1);
    }
    fillBasket();
    if (QTest::currentTestFailed())
        return;

    // After the third file nothing of the order reaches the server any more.
    QVERIFY(m_server->control(QStringLiteral("inject upload:status=503+3\n"
                                             "inject uploadctrl_request:status=503+1\n"
                                             "inject endsession_request:status=503")));
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);

    // What a killed program leaves behind is there while the files go out.
    int pictures = 0;
    bool keptWhileSending = false;
    m_watch.onPicture = [&] {
        if (++pictures != 3)
            return;
        const std::optional<ETUploadResume::Record> kept = ETUploadResume::record(resumeKeyAccount);
        keptWhileSending = kept && kept->files.size() == 5
            && kept->sessionId == ETKeyAccountManager::instance()->sessionId(resumeKeyAccount);
        if (m_atThirdPicture)
            m_atThirdPicture();
    };
    // Only the chosen order goes out: straight to the send screen.
    SignedOnWizardFactory factory(false);
    m_wizard.reset(factory.createOnlineWizard());
    m_wizard->setOrderBranch(true);
    m_wizard->screenByName(ETWizardFactory::sendScreenName)->installEventFilter(&m_watch);
    m_wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_wizard->isVisible(), LumoTest::busyMachineWaitMs);
    QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
    QVERIFY(keptWhileSending);
    m_watch.onPicture = nullptr;

    // The upload stopped after three files; the session could not be ended.
    *arrived = resumeReceivedPaths(*m_server);
    QCOMPARE(arrived->size(), 3);
    QVERIFY(ETKeyAccountManager::instance()->hasSession(resumeKeyAccount));
    QVERIFY(ETUploadResume::has(resumeKeyAccount));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 2);
    m_wizard.reset();
}

void TestResumeUpload::restart()
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    manager->clearOrderIds();
    ETOrderGroup::instance()->removeAll();
    const QDir pool = m_fixture->pool();
    for (const QString &name : pool.entryList(QDir::Files))
        QVERIFY(QFile::remove(pool.filePath(name)));
    ETNetworking::resetForTests();
    QVERIFY(m_server->control(QStringLiteral("reset")));
    ETRequesterController::clearRecordedBoxes();
}

bool TestResumeUpload::startProgram(const std::function<void(ETOrderWizard *)> &drive)
{
    QTimer driver;
    bool busy = false;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *wizard = qobject_cast<ETOrderWizard *>(QApplication::activeModalWidget());
        if (busy || !wizard || !wizard->isVisible() || !wizard->currentScreen())
            return;
        busy = true;
        drive(wizard);
        busy = false;
    });
    driver.start(10);
    return ETProgramStartHandler::instance()->resumeInterruptedUpload();
}

bool TestResumeUpload::resumeToTheEnd(QString *confirmation)
{
    return startProgram([confirmation](ETOrderWizard *wizard) {
        const QString name = wizard->currentScreen()->name();
        if (name == ETWizardFactory::resumeScreenName && wizard->nextButton()->isEnabled()) {
            wizard->nextButton()->click();
        } else if (name == ETWizardFactory::finalNetScreenName) {
            if (confirmation)
                *confirmation = static_cast<ETWizardScreenNetFinal *>(wizard->currentScreen())->browser()->toPlainText();
            wizard->finishButton()->click();
        }
    });
}

void TestResumeUpload::resumeAfterThreeOfFive()
{
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    const QStringList declared = ETUploadResume::record(resumeKeyAccount)->files;
    QCOMPARE(declared.size(), 5);
    restart();

    QString confirmation;
    QString number;
    QStringList seen;
    const bool offered = startProgram([&](ETOrderWizard *wizard) {
        const QString name = wizard->currentScreen()->name();
        if (seen.isEmpty() || seen.last() != name)
            seen << name;
        if (name == ETWizardFactory::resumeScreenName && wizard->nextButton()->isEnabled()) {
            QVERIFY(wizard->isResume());
            wizard->nextButton()->click();
        } else if (name == ETWizardFactory::finalNetScreenName) {
            confirmation = static_cast<ETWizardScreenNetFinal *>(wizard->currentScreen())->browser()->toPlainText();
            // Closing the wizard forgets the number.
            number = ETKeyAccountManager::instance()->orderIdText(resumeKeyAccount);
            wizard->finishButton()->click();
        }
    });
    QVERIFY(offered);
    QCOMPARE(seen, (QStringList{ETWizardFactory::resumeScreenName, ETWizardFactory::finalNetScreenName}));

    // Exactly the two files the server lacked went out; it holds all five now, or it would
    // not have finished the order.
    const QSet<QString> second = resumeReceivedPaths(*m_server);
    QCOMPARE(second.size(), 2);
    QVERIFY(!second.intersects(arrived));
    QCOMPARE(second + arrived, QSet<QString>(declared.cbegin(), declared.cend()));
    QVERIFY(number.toInt() > 0);
    QVERIFY2(confirmation.contains(number.rightJustified(6, QLatin1Char('0'))), qPrintable(confirmation));
    QVERIFY2(confirmation.contains(QStringLiteral("5 x 10x15")), qPrintable(confirmation));
    QVERIFY(!confirmation.contains(QStringLiteral("nicht übertragen")));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);

    // Finished once: nothing is left to offer at the start after.
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QStringLiteral("/1")));
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
}

void TestResumeUpload::resumeDeclinedGivesTheUploadUp_data()
{
    // "configured": the settings name the controller of the last server choice; "fresh": they
    // name none (a new configuration beside the kept record); "out of reach": the controller
    // does not answer the end of the session.
    QTest::addColumn<QString>("situation");
    QTest::newRow("configured") << "configured";
    QTest::newRow("fresh configuration") << "fresh";
    QTest::newRow("controller out of reach") << "out of reach";
    // The customer keeps it when asked: nothing ends, it is offered at the next start.
    QTest::newRow("kept for the next start") << "kept";
}

void TestResumeUpload::resumeDeclinedGivesTheUploadUp()
{
    QFETCH(QString, situation);
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    const QString session = ETUploadResume::record(resumeKeyAccount)->sessionId;
    restart();
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString configured = network->serverUrl;
    const auto restore = qScopeGuard([network, configured] { network->serverUrl = configured; });
    if (situation == QLatin1String("fresh"))
        network->serverUrl.clear();
    if (situation == QLatin1String("out of reach")) {
        QVERIFY(m_server->control(QStringLiteral("inject endsession_request:status=503")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "interrupted upload of key account 1 is given up; its session could not "
                                               "be ended at https://127\\.0\\.0\\.1:\\d+/zaro2\\.0/controller \\(code 3503\\)$")));
    }
    const bool kept = situation == QLatin1String("kept");
    ETRequesterController::queueAnswer(kept ? ETRequesterController::No : ETRequesterController::Yes);
    QStringList seen;
    QString shown;
    QVERIFY(startProgram([&](ETOrderWizard *wizard) {
        seen << wizard->currentScreen()->name();
        shown = static_cast<ETWizardScreenResume *>(wizard->currentScreen())->label()->text();
        wizard->cancelButton()->click();
    }));
    QCOMPARE(seen, QStringList{ETWizardFactory::resumeScreenName});
    // The page named the order; the customer was asked, with the order's data, before it went.
    QVERIFY2(shown.contains(QStringLiteral("5 x 10x15")), qPrintable(shown));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("noch nicht aufgegeben"))
                 && boxes.first().text.contains(QStringLiteral("5 x 10x15")),
             qPrintable(boxes.first().text));
    if (kept) {
        QVERIFY(m_server->sessionEnds().isEmpty());
        QVERIFY(ETUploadResume::has(resumeKeyAccount));
        QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
        QVERIFY(startProgram([](ETOrderWizard *wizard) {
            ETRequesterController::queueAnswer(ETRequesterController::No);
            wizard->reject();
        }));
        QVERIFY(ETUploadResume::has(resumeKeyAccount));
        return;
    }
    // The session ended, as aborted, at the controller it lives on, unless that could not be
    // reached; the customer sees no error either way.
    QCOMPARE(m_server->sessionEnds(),
             situation == QLatin1String("out of reach") ? QStringList() : QStringList{QStringLiteral("abort ") + session});
    // Nothing was sent, nothing is kept, nothing offered again.
    QVERIFY(resumeReceivedPaths(*m_server).isEmpty());
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(ETUploadResume::keyAccounts().isEmpty());
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
}

void TestResumeUpload::serverThatForgotTheUpload_data()
{
    QTest::addColumn<bool>("card");
    // Whether the customer gives what the dialog asks for.
    QTest::addColumn<bool>("given");
    QTest::newRow("paid by bill") << false << true;
    QTest::newRow("paid by card") << true << true;
    QTest::newRow("the customer cancels") << false << false;
}

// The server forgot the interrupted upload's session (it restarted; the session timed out):
// the order is declared anew in a new session from what the first run kept and sent whole,
// with the password and the card data the customer gives once more. Neither was ever written
// to the disk.
void TestResumeUpload::serverThatForgotTheUpload()
{
    QFETCH(bool, card);
    QFETCH(bool, given);
    const LogCapture log;
    QSet<QString> arrived;
    cutOffUpload(&arrived, card);
    if (QTest::currentTestFailed())
        return;
    const std::optional<ETUploadResume::Record> first = ETUploadResume::record(resumeKeyAccount);
    QVERIFY(first && !first->declaration.isEmpty());
    restart();
    // The program of the next start holds no password, nor card data; the login page kept
    // the address in the settings.
    ETCustomer::instance()->writeSettings();
    const auto forget = qScopeGuard([] {
        ETCustomer::instance()->clear();
        ETCustomer::instance()->writeSettings();
    });
    ETCustomer::instance()->clear();
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:forgetsessions*1")));
    answerResendDialog(given);
    QString confirmation;
    QVERIFY(resumeToTheEnd(&confirmation));
    // Asked once, for the password and, paid by card, for its number and check code.
    QCOMPARE(m_resendAsked.size(), 1);
    QVERIFY(m_resendAsked.first().password);
    QCOMPARE(m_resendAsked.first().email, QStringLiteral("kunde@lumo.example"));
    QCOMPARE(m_resendAsked.first().cardNumber, card);
    QCOMPARE(m_resendAsked.first().checkCode, card);
    QVERIFY(m_resendAsked.first().orderRows.contains(QStringLiteral("5 x 10x15")));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    const QList<QByteArray> requests = m_server->requests();
    const QList<QByteArray> declarations = OrderRoad::requestsNamed(requests, QStringLiteral("orderdeclaration_request"));
    if (!given) {
        // Not placed, and still offered at the next start.
        QVERIFY(declarations.isEmpty());
        QVERIFY(resumeReceivedPaths(*m_server).isEmpty());
        QVERIFY(ETUploadResume::has(resumeKeyAccount));
        QVERIFY(startProgram([](ETOrderWizard *wizard) {
            ETRequesterController::queueAnswer(ETRequesterController::No);
            wizard->reject();
        }));
        return;
    }
    // Declared anew in a new session, paid as before, and sent whole.
    QCOMPARE(declarations.size(), 1);
    QVERIFY(OrderRoad::elementText(declarations.first(), QStringLiteral("ocsid")) != first->sessionId);
    QCOMPARE(OrderRoad::elementText(declarations.first(), QStringLiteral("cc_number")),
             card ? resumeCardNumber : QString());
    QCOMPARE(resumeReceivedPaths(*m_server), QSet<QString>(first->files.cbegin(), first->files.cend()));
    QVERIFY2(confirmation.contains(QStringLiteral("5 x 10x15")), qPrintable(confirmation));
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
    if (card) {
        const QString leaks = OrderRoad::findLeaks({{"card number", resumeCardNumber, true}, {"check code", resumeCardCode}},
                                                   LogCapture::text(), requests);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
    }
}

void TestResumeUpload::recordOfAnEarlierVersion_data()
{
    // The customer's word on the box that tells the order cannot be placed.
    QTest::addColumn<bool>("discard");
    QTest::newRow("kept") << false;
    QTest::newRow("discarded") << true;
}

// A record of an earlier version holds no declaration: once the server no longer holds its
// session, the order cannot be declared anew. The customer is told so, with the order's
// data; as that version noted no finish, it is not called unplaced. The record goes only on
// his word.
void TestResumeUpload::recordOfAnEarlierVersion()
{
    QFETCH(bool, discard);
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    restart();
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    QVERIFY(LumoTest::writeFile(recordPath, resumeAsEarlierVersion(FileTree::read(recordPath))));
    QVERIFY(ETUploadResume::record(resumeKeyAccount)->declaration.isEmpty());
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:forgetsessions*1")));
    answerResendDialog();
    ETRequesterController::queueAnswer(discard ? ETRequesterController::Yes : ETRequesterController::No);
    QVERIFY(resumeToTheEnd());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    const QString told = boxes.first().text;
    QVERIFY2(told.contains(QStringLiteral("nicht neu anmelden")) && told.contains(QStringLiteral("5 x 10x15"))
                 && told.contains(QStringLiteral("möglicherweise")) && !told.contains(QStringLiteral("nicht aufgegeben")),
             qPrintable(told));
    QVERIFY(m_resendAsked.isEmpty());
    QVERIFY(resumeReceivedPaths(*m_server).isEmpty());
    QVERIFY(OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("orderdeclaration_request")).isEmpty());
    QCOMPARE(ETUploadResume::has(resumeKeyAccount), !discard);
    if (!discard) {
        // Offered again at the next start.
        QVERIFY(startProgram([](ETOrderWizard *wizard) {
            ETRequesterController::queueAnswer(ETRequesterController::No);
            wizard->reject();
        }));
        QVERIFY(ETUploadResume::has(resumeKeyAccount));
        return;
    }
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
}

void TestResumeUpload::finishWentOutBeforeTheEnd_data()
{
    // Whether the server still knows the session at the next start, and the customer's word
    // when it cannot tell whether the order arrived.
    QTest::addColumn<bool>("forgotten");
    QTest::addColumn<int>("word");
    QTest::newRow("the server tells that it arrived") << false << 0;
    QTest::newRow("no telling, not sent again") << true << int(ETRequesterController::No);
    QTest::newRow("no telling, sent again on his word") << true << int(ETRequesterController::Yes);
}

// An order whose finish went out but whose answer was lost, and the program ended before it
// learnt whether it arrived: the next start asks the server, and declares nothing anew
// without the customer's word.
void TestResumeUpload::finishWentOutBeforeTheEnd()
{
    QFETCH(bool, forgotten);
    QFETCH(int, word);
    finishUnconfirmed();
    if (QTest::currentTestFailed())
        return;
    restart();
    if (forgotten)
        QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:forgetsessions*1")));
    if (word != 0)
        ETRequesterController::queueAnswer(word);
    answerResendDialog();
    QString confirmation;
    QVERIFY(resumeToTheEnd(&confirmation));
    const QList<QByteArray> declarations =
        OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("orderdeclaration_request"));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    if (!forgotten) {
        // The session holds no open order: the finish arrived. Its number comes by e-mail.
        QVERIFY(boxes.isEmpty());
        QVERIFY(declarations.isEmpty());
        QVERIFY2(confirmation.contains(QStringLiteral("kommt mit der Auftragsbestätigung per E-Mail"))
                     && confirmation.contains(QStringLiteral("5 x 10x15")),
                 qPrintable(confirmation));
        QVERIFY(!ETUploadResume::has(resumeKeyAccount));
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("zweimal")) && boxes.first().text.contains(QStringLiteral("5 x 10x15")),
             qPrintable(boxes.first().text));
    if (word == ETRequesterController::No) {
        QVERIFY(declarations.isEmpty());
        QVERIFY(m_resendAsked.isEmpty());
        QVERIFY(ETUploadResume::has(resumeKeyAccount));
        ETUploadResume::remove(resumeKeyAccount);
        return;
    }
    // On his word: a second order, declared anew and sent whole.
    QCOMPARE(declarations.size(), 1);
    QCOMPARE(m_resendAsked.size(), 1);
    QCOMPARE(resumeReceivedPaths(*m_server).size(), 5);
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
}

void TestResumeUpload::keptOrderTextsSayWhatIsKnown_data()
{
    // How the kept order came about.
    QTest::addColumn<QString>("road");
    // What the resume page and the discard box say of its finish; empty: nothing, it never
    // went out.
    QTest::addColumn<QString>("finish");
    QTest::newRow("upload cut off") << "cut off" << QString();
    QTest::newRow("finish unconfirmed") << "finish" << "gesendet, aber nicht bestätigt";
    // Earlier versions noted no finish.
    QTest::newRow("record of an earlier version") << "earlier" << "nicht bekannt, ob er gesendet wurde";
}

// Every text about a kept order says what is known of it: an order whose finish went out
// unconfirmed, or of which that is not known, may have arrived and is never called unplaced,
// also in the box before the program ends; an order whose finish never went out was not
// placed. Discarded, an order that may be placed is left alone at the server.
void TestResumeUpload::keptOrderTextsSayWhatIsKnown()
{
    QFETCH(QString, road);
    QFETCH(QString, finish);
    QSet<QString> arrived;
    if (road == QLatin1String("finish"))
        finishUnconfirmed();
    else
        cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    // The mark of the finish is the customer's as the record is: his alone.
    if (road == QLatin1String("finish")) {
        struct stat mark = {};
        QCOMPARE(::stat(QFile::encodeName(ETUploadResume::directory() + QStringLiteral("/1/finish")).constData(), &mark),
                 0);
        QCOMPARE(mark.st_mode & 07777, mode_t(0600));
    }
    if (road == QLatin1String("earlier"))
        QVERIFY(LumoTest::writeFile(recordPath, resumeAsEarlierVersion(FileTree::read(recordPath))));
    const bool mayHaveArrived = !finish.isEmpty();

    // Before this run ends, with products in the basket: told from the record, the window's
    // thread looks at none of the kept files.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    {
        const WindowFileLooks looks(ETUploadResume::recordFolder(resumeKeyAccount) + QStringLiteral("/files"));
        QVERIFY(!ETRequesterController::instance()->askQuitWithFilledBasket(ETKeptOrders::mayHaveArrived()));
        QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    }
    const QString quit = ETRequesterController::recordedBoxes().value(0).text;
    // Only this version's mark says that the finish went out.
    const bool quitTells = road == QLatin1String("finish");
    QCOMPARE(quit.contains(QStringLiteral("möglicherweise beim Server angekommen")), quitTells);
    QCOMPARE(quit.contains(QStringLiteral("5 x 10x15")), quitTells);
    QCOMPARE(quit.contains(QStringLiteral("nicht bestellt sind")), !quitTells);

    // The next start: the resume page, then Cancel and "Verwerfen".
    restart();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QString page;
    QVERIFY(startProgram([&page](ETOrderWizard *wizard) {
        page = static_cast<ETWizardScreenResume *>(wizard->currentScreen())->label()->text();
        wizard->cancelButton()->click();
    }));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    const QString discard = boxes.first().text;
    for (const QString &text : {page, discard}) {
        QVERIFY2(text.contains(QStringLiteral("5 x 10x15")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("möglicherweise schon beim Server angekommen")), mayHaveArrived);
        if (mayHaveArrived)
            QVERIFY2(text.contains(finish), qPrintable(text));
    }
    QCOMPARE(page.contains(QStringLiteral("Ihre letzte Session wurde unterbrochen")), !mayHaveArrived);
    QCOMPARE(discard.contains(QStringLiteral("noch nicht aufgegeben")), !mayHaveArrived);
    QCOMPARE(m_server->sessionEnds().size(), mayHaveArrived ? 0 : 1);
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(resumeReceivedPaths(*m_server).isEmpty());
}

// One order, one log, also when the program is ended during the upload: the record names the
// log before the declaration goes out, and the next start, which declares the order anew in
// a new session, writes into that log.
void TestResumeUpload::oneOrderLogAfterAnEndDuringTheUpload()
{
    const QDir logs(ETNetworking::orderLogDirectory());
    const QStringList before = logs.entryList(QDir::Files);
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    // The record as a program killed during the upload leaves it.
    QByteArray killed;
    m_atThirdPicture = [&killed, &recordPath] { killed = FileTree::read(recordPath); };
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!killed.isEmpty());
    QVERIFY(LumoTest::writeFile(recordPath, killed));
    QStringList made = logs.entryList(QDir::Files);
    for (const QString &name : before)
        made.removeAll(name);
    QCOMPARE(made.size(), 1);
    QCOMPARE(ETUploadResume::record(resumeKeyAccount)->orderLog, logs.filePath(made.first()));

    restart();
    QVERIFY(m_server->control(QStringLiteral("inject uploadctrl_request:forgetsessions*1")));
    answerResendDialog();
    QVERIFY(resumeToTheEnd());
    QCOMPARE(OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("orderdeclaration_request")).size(), 1);
    QStringList after = logs.entryList(QDir::Files);
    for (const QString &name : before)
        after.removeAll(name);
    QCOMPARE(after, made);
    const OrderLogRecord log = readOrderLog(logs.filePath(made.first()));
    QVERIFY2(log.valid, qPrintable(log.failure));
}

void TestResumeUpload::unwrittenOrderLogGoesWithItsRecord_data()
{
    QTest::addColumn<bool>("declared");
    QTest::newRow("declaration written") << true;
    QTest::newRow("reserved only") << false;
}

// The log a record names goes with the record only while it is the empty file reserved for a
// declaration that never went out; a written log is the customer's and stays.
void TestResumeUpload::unwrittenOrderLogGoesWithItsRecord()
{
    QFETCH(bool, declared);
    QTemporaryDir pool;
    ETUploadOrder order = orderOfOneFile(pool, resumeKeyAccount, QStringLiteral("s-log"));
    QVERIFY(!order.declaration.isEmpty());
    order.orderLog = ETNetworking::reserveOrderLog();
    QVERIFY(QFileInfo(order.orderLog).isFile());
    if (declared) {
        ETNetworking client(ETNetworkingSettings::current(), nullptr);
        QString written;
        QVERIFY(client.writeOrderDeclaration(order.declaration, nullptr, order.orderLog, &written));
        QCOMPARE(written, order.orderLog);
    }
    QVERIFY(ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QString()));
    ETUploadResume::remove(resumeKeyAccount);
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QCOMPARE(QFileInfo::exists(order.orderLog), declared);
    QFile::remove(order.orderLog);
}

// A kept order this run cannot resume (here: of the same server named another way) does not
// give way to a new order of its key account unasked; "Nicht senden" keeps it and sends
// nothing.
void TestResumeUpload::newOrderAsksBeforeAKeptOneGoes()
{
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    restart();
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    const QByteArray record = FileTree::read(recordPath).replace("127.0.0.1", "localhost");
    QVERIFY(LumoTest::writeFile(recordPath, record));
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));

    ETRequesterController::clearRecordedBoxes();
    fillBasket();
    ETRequesterController::queueAnswer(ETRequesterController::No);
    SignedOnWizardFactory factory(false);
    m_wizard.reset(factory.createOnlineWizard());
    m_wizard->setOrderBranch(true);
    m_wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_wizard->isVisible(), LumoTest::busyMachineWaitMs);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QVERIFY(!boxes.isEmpty());
    QVERIFY2(boxes.first().text.contains(QStringLiteral("kann ihn jetzt nicht fortsetzen"))
                 && boxes.first().text.contains(QStringLiteral("5 x 10x15")),
             qPrintable(boxes.first().text));
    QVERIFY(OrderRoad::requestsNamed(m_server->requests(), QStringLiteral("orderdeclaration_request")).isEmpty());
    QCOMPARE(FileTree::read(recordPath), record);
}

void TestResumeUpload::keptUploadAnswersForItsFilesOnly()
{
    QTemporaryDir pool;
    QTemporaryDir outside;
    QVERIFY(LumoTest::writeFile(pool.filePath(QStringLiteral("I.jpg")), "first"));
    QVERIFY(LumoTest::writeFile(pool.filePath(QStringLiteral("book/page1.pdf")), "page"));
    QVERIFY(LumoTest::writeFile(outside.filePath(QStringLiteral("secret.txt")), "not ours"));
    ETUploadOrder order;
    order.keyAccount = 2;
    order.sessionId = QStringLiteral("s-1");
    order.poolDirectory = pool.path();
    order.controllerUrl = m_server->controller();
    order.declaration = QStringLiteral("<orderdeclaration_request><part filename=\"%1\"/><part filename=\"%2\"/>"
                                       "</orderdeclaration_request>")
                            .arg(pool.filePath(QStringLiteral("I.jpg")), pool.filePath(QStringLiteral("book/page1.pdf")));
    // Paid by card: the declaration holds its number and check code, and a debit's account.
    order.declaration.replace(QStringLiteral("</orderdeclaration_request>"),
                              QStringLiteral("<ocsid>s-1</ocsid><cc_info><cc_number>4111111111111111</cc_number>"
                                             "<cc_validation_code>987</cc_validation_code></cc_info>"
                                             "<debit_account_number>76543210</debit_account_number>"
                                             "</orderdeclaration_request>"));
    QVERIFY(ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QStringLiteral("<tr></tr>")));
    // The pool goes with its run; the kept files stay, and the declaration without its secrets.
    QVERIFY(QDir(pool.path()).removeRecursively());
    const QString recordText = QString::fromUtf8(
        FileTree::read(ETUploadResume::directory() + QStringLiteral("/2/upload.xml")));
    // The check code is as short as a time's milliseconds: looked for as an element's text.
    for (const char *secret : {"4111111111111111", ">987<", "76543210"})
        QVERIFY2(!recordText.contains(QLatin1String(secret)), secret);
    const QString kept = ETUploadResume::record(2)->declaration;
    // Nor the session: the record holds it once, where a new one replaces it.
    QVERIFY(!kept.contains(QStringLiteral("s-1")));
    QCOMPARE(ETUploadResume::secretsToAsk(kept),
             (QStringList{QStringLiteral("cc_number"), QStringLiteral("cc_validation_code"),
                          QStringLiteral("debit_account_number")}));
    const QString whole = ETUploadResume::withSession(
        kept, QStringLiteral("s-2"), {{QStringLiteral("cc_number"), QStringLiteral("4012888888881881")},
                                      {QStringLiteral("cc_validation_code"), QStringLiteral("123")}});
    QVERIFY(whole.contains(QStringLiteral("<ocsid>s-2</ocsid>")));
    QVERIFY(whole.contains(QStringLiteral("<cc_number>4012888888881881</cc_number>")));
    QVERIFY(whole.contains(QStringLiteral("<cc_validation_code>123</cc_validation_code>")));
    QCOMPARE(QFile::permissions(ETUploadResume::directory() + QStringLiteral("/2/upload.xml"))
                 & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    const ETUploadOrder resumed = ETUploadResume::uploadOrder(2);
    QVERIFY(resumed.declaration.isEmpty());
    QCOMPARE(resumed.sessionId, QStringLiteral("s-1"));
    QCOMPARE(resumed.controllerUrl, m_server->controller());
    const auto entry = [&](const QString &path) {
        return ETUploadControlEntry{QUrl(m_server->url(QStringLiteral("/zaro2.0/upload"))), QFileInfo(path),
                                    QStringLiteral("u1"), 0};
    };
    QString reason;
    QVERIFY2(ETNetworking::isAcceptableUpload(resumed, entry(pool.filePath(QStringLiteral("I.jpg"))), &reason),
             qPrintable(reason));
    QVERIFY2(ETNetworking::isAcceptableUpload(resumed, entry(pool.filePath(QStringLiteral("book/page1.pdf"))), &reason),
             qPrintable(reason));
    QCOMPARE(FileTree::read(ETNetworking::localFile(resumed, pool.filePath(QStringLiteral("book/page1.pdf")))),
             QByteArray("page"));
    // A file the declaration did not name is refused, whether outside the pool or in it.
    QVERIFY(!ETNetworking::isAcceptableUpload(resumed, entry(outside.filePath(QStringLiteral("secret.txt"))), &reason));
    QVERIFY(!ETNetworking::isAcceptableUpload(resumed, entry(pool.filePath(QStringLiteral("other.jpg"))), &reason));
    QVERIFY(!ETNetworking::isAcceptableUpload(resumed, entry(pool.filePath(QStringLiteral("../x/I.jpg"))), &reason));

    // Without a record there is nothing to upload.
    ETUploadResume::remove(2);
    QVERIFY(!ETNetworking::isAcceptableUpload(ETUploadResume::uploadOrder(2),
                                              entry(pool.filePath(QStringLiteral("I.jpg"))), &reason));
}

// A record whose session expired (the customer resumes the next day) is offered: the order
// is declared anew in a new session, and no request carries the expired id. Records of key
// accounts the program no longer has, and unreadable ones, are told first and kept.
void TestResumeUpload::expiredSessionIsOffered()
{
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    const QString expired = ETUploadResume::record(resumeKeyAccount)->sessionId;
    restart();
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    QString record = QString::fromUtf8(FileTree::read(recordPath));
    record.replace(QRegularExpression(QStringLiteral("valid_until=\"[^\"]*\"")),
                   QStringLiteral("valid_until=\"%1\"")
                       .arg(QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate)));
    QVERIFY(LumoTest::writeFile(recordPath, record.toUtf8()));
    // A record of a key account the program no longer has, and one that is no record.
    QTemporaryDir pool;
    const ETUploadOrder order = orderOfOneFile(pool, 77, QStringLiteral("s-77"));
    QVERIFY(ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QString()));
    QVERIFY(LumoTest::writeFile(ETUploadResume::directory() + QStringLiteral("/2/upload.xml"), "<broken"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key account 2 cannot be resumed")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key account 77 cannot be resumed")));
    answerResendDialog();

    QVERIFY(resumeToTheEnd());
    QCOMPARE(ETUploadResume::keyAccounts(), (QList<int>{2, 77}));
    QCOMPARE(m_resendAsked.size(), 1);
    QCOMPARE(resumeReceivedPaths(*m_server).size(), 5);
    for (const QByteArray &request : m_server->requests())
        QVERIFY2(!request.contains(expired.toUtf8()), request.constData());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).text.contains(QStringLiteral("beschädigt")), qPrintable(boxes.at(0).text));
    QVERIFY2(boxes.at(1).text.contains(QStringLiteral("Warengruppe, die das Programm nicht mehr führt")),
             qPrintable(boxes.at(1).text));
}

void TestResumeUpload::fullDiskKeepsNoEmptyRecord_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestResumeUpload::fullDiskKeepsNoEmptyRecord()
{
    // The record was committed empty and answered as kept; the next start found nothing to
    // resume.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    LumoTest::FullDisk disk(kind, ETUploadResume::directory());
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    QTemporaryDir pool;
    ETUploadOrder order;
    order.keyAccount = resumeKeyAccount;
    order.sessionId = QStringLiteral("s-full");
    order.poolDirectory = pool.path();
    order.controllerUrl = m_server->controller();
    order.declaration = QStringLiteral("<orderdeclaration_request/>");
    QVERIFY(disk.makeFull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ETUploadResume: cannot write")));
    ETWriteFailure failure;
    QVERIFY(!ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QString(), &failure));
    QVERIFY(failure.diskFull);
    QVERIFY(failure.path.endsWith(QStringLiteral("/upload.xml")));
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QLatin1Char('/') + QString::number(resumeKeyAccount)));
}

// Where no second name of a prepared file can be made in the record, it is copied; a copy the
// disk has no room for is told with the file and why, as the record's own failure is.
void TestResumeUpload::keptFileThatCannotBeCopiedTellsWhy()
{
    QTemporaryDir pool;
    const QString print = pool.filePath(QStringLiteral("I.jpg"));
    QVERIFY(LumoTest::writeFile(print, QByteArray(20000, 'j')));
    ETUploadOrder order;
    order.keyAccount = resumeKeyAccount;
    order.sessionId = QStringLiteral("s-copy");
    order.poolDirectory = pool.path();
    order.controllerUrl = m_server->controller();
    order.declaration =
        QStringLiteral("<orderdeclaration_request><part filename=\"%1\"/></orderdeclaration_request>").arg(print);
    ETSafeFile::Fault full{ETUploadResume::directory() + QLatin1Char('/'), 0, ENOSPC};
    full.copiesToo = true;
    full.withoutHardLinks = true;
    ETSafeFile::setFaultForTests(full);
    const auto faultGone = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("ETUploadResume: cannot keep .*I.jpg.*: the disk is full$")));
    ETWriteFailure failure;
    QVERIFY(!ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QString(), &failure));
    QVERIFY(failure.diskFull);
    QVERIFY2(failure.path.endsWith(QStringLiteral("/I.jpg")), qPrintable(failure.path));
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QCOMPARE(FileTree::read(print), QByteArray(20000, 'j'));
}

void TestResumeUpload::recordLeavesThePreparedFilesAsTheyWere_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("order finished") << "remove";
    QTest::newRow("kept anew") << "keep";
    QTest::newRow("session ended") << "dropEnded";
    QTest::newRow("given up") << "giveUp";
}

void TestResumeUpload::recordLeavesThePreparedFilesAsTheyWere()
{
    QFETCH(QString, road);
    // The prepared files of an order, each with a mode of its own; the record keeps hard
    // links to them.
    QTemporaryDir pool;
    const QMap<QString, uint> prepared{{QStringLiteral("I.jpg"), 0644u},
                                       {QStringLiteral("I_1.jpg"), 0444u},
                                       {QStringLiteral("page.pdf"), 0600u}};
    QString parts;
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it) {
        const QString file = pool.filePath(it.key());
        QVERIFY(LumoTest::writeFile(file, it.key().toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), it.value()) == 0);
        parts += QStringLiteral("<part filename=\"%1\"/>").arg(file);
    }
    ETUploadOrder order;
    order.keyAccount = resumeKeyAccount;
    order.sessionId = QStringLiteral("s-1");
    order.poolDirectory = pool.path();
    order.controllerUrl = m_server->controller();
    order.declaration = QStringLiteral("<orderdeclaration_request>%1</orderdeclaration_request>").arg(parts);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime validUntil = now.addSecs(600);
    QVERIFY(ETUploadResume::keep(order, validUntil, QString()));
    QCOMPARE(FileTree::fileModes(pool.path()), prepared);

    if (road == QLatin1String("keep")) {
        // A second attempt at the same order replaces the record.
        QVERIFY(ETUploadResume::keep(order, validUntil, QString()));
        QCOMPARE(FileTree::fileModes(pool.path()), prepared);
        ETUploadResume::remove(resumeKeyAccount);
    } else if (road == QLatin1String("remove")) {
        ETUploadResume::remove(resumeKeyAccount);
    } else if (road == QLatin1String("dropEnded")) {
        QVERIFY(!ETKeyAccountManager::instance()->hasSession(resumeKeyAccount));
        ETUploadResume::dropEnded({resumeKeyAccount});
    } else {
        // Given up on the customer's word.
        ETUploadResume::remove(resumeKeyAccount);
    }
    QVERIFY(!ETUploadResume::has(resumeKeyAccount));
    QVERIFY(!QFileInfo::exists(ETUploadResume::directory() + QStringLiteral("/1")));
    QCOMPARE(FileTree::fileModes(pool.path()), prepared);
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it)
        QCOMPARE(FileTree::read(pool.filePath(it.key())), it.key().toUtf8());
}

void TestResumeUpload::hostileRecordIsRefused_data()
{
    QTest::addColumn<int>("hostility");
    // What the customer is told of why the order cannot be resumed.
    QTest::addColumn<QString>("why");
    // Whether the record can be read as far as the order's products.
    QTest::addColumn<bool>("readable");
    // Whether it tells that the order's finish never went out: a record of this version that
    // can be read as far as its root; of others that cannot be told.
    QTest::addColumn<bool>("finishKnown");
    const QString damaged = QStringLiteral("beschädigt");
    const QString otherServer = QStringLiteral("mit dem das Programm jetzt nicht arbeitet");
    QTest::newRow("deep nesting") << int(ResumeDeepNesting) << damaged << true << true;
    QTest::newRow("attribute defaults") << int(ResumeAttributeDefaults) << damaged << false << false;
    QTest::newRow("attributes of one element") << int(ResumeManyAttributes) << damaged << true << true;
    QTest::newRow("more files than a record holds") << int(ResumeTooManyFiles) << damaged << true << true;
    QTest::newRow("cut short") << int(ResumeCutShort) << damaged << true << true;
    QTest::newRow("record is a link") << int(ResumeRecordLink) << damaged << false << false;
    QTest::newRow("record folder is a link") << int(ResumeRecordFolderLink) << damaged << false << false;
    QTest::newRow("folder of all records is a link") << int(ResumeAllRecordsLink) << damaged << false << false;
    QTest::newRow("files folder is a link") << int(ResumeFilesFolderLink) << damaged << true << true;
    QTest::newRow("kept files link out") << int(ResumeFileLinkOut) << damaged << true << true;
    QTest::newRow("http controller") << int(ResumeHttpController) << otherServer << true << true;
    QTest::newRow("https controller on another host") << int(ResumeOtherHost) << otherServer << true << true;
    QTest::newRow("https controller on another port") << int(ResumeOtherPort) << otherServer << true << true;
    QTest::newRow("declaration names a foreign file")
        << int(ResumeForeignFile) << QStringLiteral("die nicht zum Auftrag gehört") << true << true;
    QTest::newRow("declaration nested deep") << int(ResumeDeepDeclaration) << damaged << true << true;
    // Earlier versions noted no finish: nothing tells whether it went out.
    QTest::newRow("earlier version cut short") << int(ResumeEarlierCutShort) << damaged << true << false;
}

// A real cut-off upload whose record is then turned into something this run cannot use: the
// next start says so, with the order's data where the record can be read that far, and that
// the order was not placed; nothing of it is used or asked, nothing reaches the order server
// or any other listener. The record stays unless the customer discards it; then it goes (a
// link as a link) and what a link led to stays as it was.
void TestResumeUpload::hostileRecordIsRefused()
{
    QFETCH(int, hostility);
    QFETCH(QString, why);
    QFETCH(bool, readable);
    QFETCH(bool, finishKnown);
    ResumePlainListener plain;
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    const QString plainController = QStringLiteral("://127.0.0.1:%1/zaro2.0/controller").arg(plain.serverPort());

    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    restart();

    const QString folder = ETUploadResume::directory() + QStringLiteral("/1");
    const QString files = folder + QStringLiteral("/files");
    const QString recordPath = folder + QStringLiteral("/upload.xml");
    const QStringList kept = resumeFilesBelow(files);
    QVERIFY(!kept.isEmpty());
    QByteArray record = FileTree::read(recordPath);
    QVERIFY(record.contains("</upload_resume>"));
    const QByteArray original = record;
    // Where a link leads.
    QTemporaryDir outside;
    const QByteArray secret = "not for the server";
    const QString secretFile = outside.filePath(QStringLiteral("secret"));
    QVERIFY(LumoTest::writeFile(secretFile, secret));
    QStringList untouched{secretFile};

    const auto setController = [&record](const QString &url) {
        const QString text = QString::fromUtf8(record).replace(
            QRegularExpression(QStringLiteral("<controller>[^<]*</controller>")),
            QStringLiteral("<controller>%1</controller>").arg(url));
        record = text.toUtf8();
    };
    switch (hostility) {
    case ResumeDeepNesting:
        record.replace("</upload_resume>",
                       QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000) + "</upload_resume>");
        break;
    case ResumeAttributeDefaults:
        // Every "file" element would carry the declared attribute.
        record.prepend("<!DOCTYPE upload_resume [<!ATTLIST file size CDATA \"0\">]>\n");
        break;
    case ResumeManyAttributes: {
        QByteArray attributes;
        for (int i = 0; i <= 1000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        record.replace("<upload_resume ", "<upload_resume" + attributes + ' ');
        break;
    }
    case ResumeTooManyFiles: {
        const qsizetype at = record.indexOf("<file>");
        QVERIFY(at > 0);
        const QByteArray entry = record.mid(at, record.indexOf("</file>", at) + 7 - at);
        record.insert(at, entry.repeated(ETUploadResume::maxFiles));
        break;
    }
    case ResumeRecordFolderLink: {
        // A whole valid record somewhere else.
        const QString elsewhere = outside.filePath(QStringLiteral("record"));
        QVERIFY(resumeCopyTree(folder, elsewhere));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(elsewhere, folder));
        untouched << elsewhere + QStringLiteral("/upload.xml");
        break;
    }
    case ResumeAllRecordsLink: {
        const QString elsewhere = outside.filePath(QStringLiteral("resume"));
        QVERIFY(resumeCopyTree(ETUploadResume::directory(), elsewhere));
        QVERIFY(QDir(ETUploadResume::directory()).removeRecursively());
        QVERIFY(QFile::link(elsewhere, ETUploadResume::directory()));
        untouched << elsewhere + QStringLiteral("/1/upload.xml");
        break;
    }
    case ResumeFilesFolderLink: {
        // The same pictures somewhere else, so that the server would take them.
        const QString elsewhere = outside.filePath(QStringLiteral("files"));
        QVERIFY(resumeCopyTree(files, elsewhere));
        for (const QString &name : kept)
            untouched << elsewhere + QLatin1Char('/') + name;
        QVERIFY(QDir(files).removeRecursively());
        QVERIFY(QFile::link(elsewhere, files));
        break;
    }
    case ResumeFileLinkOut:
        for (const QString &name : kept) {
            QVERIFY(QFile::remove(files + QLatin1Char('/') + name));
            QVERIFY(QFile::link(secretFile, files + QLatin1Char('/') + name));
        }
        break;
    case ResumeHttpController:
        setController(QStringLiteral("http") + plainController);
        break;
    case ResumeOtherHost:
        // The same server under another name: not the one the configuration talks to.
        setController(m_server->controller().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")));
        break;
    case ResumeOtherPort:
        setController(QStringLiteral("https") + plainController);
        break;
    case ResumeCutShort:
        record.truncate(record.indexOf("<declaration>") + 40);
        break;
    case ResumeRecordLink: {
        const QString elsewhere = outside.filePath(QStringLiteral("upload.xml"));
        QVERIFY(QFile::rename(recordPath, elsewhere));
        QVERIFY(QFile::link(elsewhere, recordPath));
        untouched << elsewhere;
        break;
    }
    case ResumeDeepDeclaration: {
        // A declaration of the known server nested 100 000 levels deep, well inside the
        // record's own bounds: read within the bounds of every document, it is no declaration.
        const QByteArray deep = QByteArray("&lt;a&gt;").repeated(100000) + QByteArray("&lt;/a&gt;").repeated(100000);
        const qsizetype from = record.indexOf("<declaration>") + 13;
        QVERIFY(from > 13);
        record.replace(from, record.indexOf("</declaration>") - from, deep);
        break;
    }
    case ResumeEarlierCutShort:
        record = resumeAsEarlierVersion(record);
        record.truncate(record.indexOf("</confirmation>") + 20);
        break;
    case ResumeForeignFile: {
        // The declaration names a file of the customer's home beside the pool's.
        const QString declared = QString::fromUtf8(record).section(QStringLiteral("<file>"), 1, 1).section(
            QStringLiteral("</file>"), 0, 0);
        QVERIFY(!declared.isEmpty());
        record.replace(declared.toUtf8(), secretFile.toUtf8());
        break;
    }
    }
    if (record != original)
        QVERIFY(LumoTest::writeFile(recordPath, record));

    // The safe answer keeps it.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key account 1 cannot be resumed")));
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    const QString told = boxes.first().text;
    QVERIFY2(told.contains(why), qPrintable(told));
    QCOMPARE(told.contains(QStringLiteral("5 x 10x15")), readable);
    QVERIFY2(readable || told.contains(QStringLiteral("lässt sich nicht mehr lesen")), qPrintable(told));
    // What is known of the finish: none went out, unless that cannot be told.
    QCOMPARE(told.contains(QStringLiteral("nicht aufgegeben")), finishKnown);
    QCOMPARE(told.contains(QStringLiteral("möglicherweise")), !finishKnown);
    QCOMPARE(told.contains(QStringLiteral("lässt sich nicht feststellen")), !finishKnown);
    QCOMPARE(ETUploadResume::keyAccounts(), QList<int>{resumeKeyAccount});
    QVERIFY(QFileInfo::exists(recordPath));
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());

    // Told again at the next start; discarded on the customer's word.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key account 1 cannot be resumed")));
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(!ETKeyAccountManager::instance()->hasLiveSession());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo(folder).isSymLink());
    QVERIFY(!QFileInfo(ETUploadResume::directory()).isSymLink());
    QVERIFY(ETUploadResume::keyAccounts().isEmpty());
    QVERIFY(resumeReceivedPaths(*m_server).isEmpty());
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(plain.connections, 0);
    QVERIFY(!plain.hasPendingConnections());
    for (const QString &path : std::as_const(untouched))
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    QCOMPARE(FileTree::read(secretFile), secret);
}

// What a record holds is data: rows turned into markup that loads a file (an image of any
// path) are shown as their text, escaped, on every road that shows them: the resume page and
// its Cancel box, the box before the program ends, the start's box of an order that cannot be
// resumed, and the boxes of a kept CD order; nothing a record names is asked for.
void TestResumeUpload::keptOrdersAreShownAsText()
{
    QSet<QString> arrived;
    cutOffUpload(&arrived);
    if (QTest::currentTestFailed())
        return;
    restart();
    QTemporaryDir outside;
    const QString picture = outside.filePath(QStringLiteral("fremd.png"));
    // Markup where the products stand, and markup the customer typed, which is text.
    const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td><img src=\"%1\">5 x 10x15<br>"
                                        "<style>@import url(%1);</style></td></tr><tr><td>Rechnungsadresse:</td>"
                                        "<td>Erika &lt;img src=&quot;%1&quot;&gt;</td></tr>")
                             .arg(picture);
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    QString record = QString::fromUtf8(FileTree::read(recordPath));
    record.replace(QRegularExpression(QStringLiteral("<confirmation>[^<]*</confirmation>")),
                   QStringLiteral("<confirmation>%1</confirmation>").arg(rows.toHtmlEscaped()));
    QVERIFY(LumoTest::writeFile(recordPath, record.toUtf8()));
    ETUploadResume::noteFinishGoingOut(ETUploadResume::recordFolder(resumeKeyAccount));
    QStringList texts;

    // The resume page and its Cancel box, kept.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(startProgram([&texts](ETOrderWizard *wizard) {
        texts << static_cast<ETWizardScreenResume *>(wizard->currentScreen())->label()->text();
        wizard->cancelButton()->click();
    }));
    // The box before the program ends.
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!ETRequesterController::instance()->askQuitWithFilledBasket(ETKeptOrders::mayHaveArrived()));
    // The start's box of an order of another server.
    ETConfigNetwork::instance()->serverUrl = QStringLiteral("https://127.0.0.2:1/zaro2.0/controller");
    ETApplicationConfig::instance()->setServer(QStringLiteral("https://127.0.0.2:1/zaro2.0/controller"));
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key account 1 cannot be resumed")));
    QVERIFY(!startProgram([](ETOrderWizard *wizard) { wizard->reject(); }));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETConfigNetwork::instance()->serverUrl = m_server->controller();
    ETUploadResume::remove(resumeKeyAccount);
    // A kept CD order: at the start, before the program ends, and before an order is
    // registered.
    ETCDDeclarationRecord::noteGoingOut(resumeKeyAccount, QString(), rows);
    const auto dropCdRecords = qScopeGuard([] {
        for (const ETCDDeclarationRecord::Record &kept : ETCDDeclarationRecord::all())
            ETCDDeclarationRecord::remove(kept.name);
    });
    ETRequesterController::queueAnswer(ETRequesterController::No);
    ETCDKeptOrders::offerAtStart();
    fillBasket();
    ETRequesterController::queueAnswer(ETRequesterController::Cancel);
    QVERIFY(!ETKeptOrders::askQuit());
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QStringList replaced;
    QCOMPARE(ETCDKeptOrders::beforeRegistering(resumeKeyAccount, QString(), rows, &replaced).kind,
             ETCDOrderContent::Plan::Stop);

    for (const ETRequesterController::Box &box : ETRequesterController::recordedBoxes())
        texts << box.text;
    // And the confirmation of a resumed upload, which a browser shows.
    texts << ETOrderRichTextBuilder().buildResumed({{resumeKeyAccount, rows}});
    QCOMPARE(texts.size(), 8);
    for (const QString &text : std::as_const(texts)) {
        QVERIFY2(text.contains(QStringLiteral("5 x 10x15")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Erika &lt;img src=&quot;%1&quot;&gt;").arg(picture)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("<img")) && !text.contains(QStringLiteral("<style")), qPrintable(text));
        QCOMPARE(OrderRoad::resourcesAsked(text), QStringList());
    }
}

void TestResumeUpload::refusalsCutLongNames_data()
{
    // What in the record carries the long name.
    QTest::addColumn<QString>("where");
    QTest::newRow("kept file") << "file";
    QTest::newRow("controller") << "controller";
}

// A record may name anything of any length; the line that refuses it stays short.
void TestResumeUpload::refusalsCutLongNames()
{
    QFETCH(QString, where);
    QTemporaryDir pool;
    const ETUploadOrder order = orderOfOneFile(pool, resumeKeyAccount, QStringLiteral("s-long"));
    QVERIFY(ETUploadResume::keep(order, QDateTime::currentDateTimeUtc().addSecs(600), QString()));
    const QString recordPath = ETUploadResume::directory() + QStringLiteral("/1/upload.xml");
    QString record = QString::fromUtf8(FileTree::read(recordPath));
    const QString longName = QString(1000000, QLatin1Char('n'));
    if (where == QLatin1String("file"))
        record.replace(QStringLiteral("I.jpg</file>"), QStringLiteral("I.jpg</file><file>%1/%2</file>").arg(pool.path(), longName));
    else
        record.replace(m_server->controller(), QStringLiteral("https://127.0.0.2/") + longName);
    QVERIFY(LumoTest::writeFile(recordPath, record.toUtf8()));

    QStringList refusals;
    {
        const LogCapture log;
        LogCapture::clear();
        QVERIFY(!ETUploadResume::record(resumeKeyAccount));
        // Asked again in the same run (as the offer, the texts and a new order ask): told once.
        QVERIFY(!ETUploadResume::record(resumeKeyAccount));
        refusals = LogCapture::text().split(QLatin1Char('\n')).filter(QStringLiteral("is refused"));
    }
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().size() < 1000, qPrintable(refusals.first().left(2000)));
    QVERIFY2(refusals.first().contains(QStringLiteral("characters left out")), qPrintable(refusals.first()));
}

void TestResumeUpload::controllerOfTheConfiguration_data()
{
    QTest::addColumn<QString>("server");     // -S
    QTest::addColumn<QString>("configured"); // the controller of the last server choice
    QTest::addColumn<QByteArray>("list");    // the saved server list, none when empty
    QTest::addColumn<QString>("controller");
    QTest::addColumn<bool>("known");

    const QString local = QStringLiteral("https://127.0.0.1:4431/zaro2.0/controller");
    const QString balanced = QStringLiteral("https://c2.lumo.example/zaro2.0/controller");
    const QByteArray list = "<zaro_servers><s><url>https://lb1.lumo.example/zaro/controller</url>"
                            "<dtd_url>https://lb1.lumo.example/dtd</dtd_url></s>"
                            "<s><url>http://lb2.lumo.example:8080/zaro/controller</url><dtd_url/></s></zaro_servers>";
    QTest::newRow("the -S server") << local << local << QByteArray() << local << true;
    QTest::newRow("the -S host, another path")
        << local << QString() << QByteArray() << "https://127.0.0.1:4431/other/controller" << true;
    QTest::newRow("a bare -S host name") << "order" << QString() << QByteArray()
                                         << "https://order.lumo-color.example/zaro2.0/controller" << true;
    QTest::newRow("http on the -S server")
        << local << local << QByteArray() << "http://127.0.0.1:4431/zaro2.0/controller" << false;
    QTest::newRow("another port of the -S host")
        << local << local << QByteArray() << "https://127.0.0.1:4432/zaro2.0/controller" << false;
    QTest::newRow("another host") << local << local << QByteArray() << balanced << false;
    QTest::newRow("the controller the probe chose") << QString() << balanced << QByteArray() << balanced << true;
    QTest::newRow("its default port spelled out")
        << QString() << balanced << QByteArray() << "https://c2.lumo.example:443/zaro2.0/controller" << true;
    QTest::newRow("a server of the saved list")
        << QString() << balanced << list << "https://lb1.lumo.example/zaro2.0/controller" << true;
    QTest::newRow("an http server of the saved list, asked over https")
        << QString() << balanced << list << "https://lb2.lumo.example:8080/zaro/controller" << true;
    QTest::newRow("http to an http server of the saved list")
        << QString() << balanced << list << "http://lb2.lumo.example:8080/zaro/controller" << false;
    QTest::newRow("the saved list is not asked with -S")
        << local << local << list << "https://lb1.lumo.example/zaro2.0/controller" << false;
    QTest::newRow("a host neither configured nor listed") << QString() << QString() << list << balanced << false;
    QTest::newRow("no address") << local << local << QByteArray() << QString() << false;
    QTest::newRow("no scheme") << local << local << QByteArray() << "127.0.0.1:4431/zaro2.0/controller" << false;
}

void TestResumeUpload::controllerOfTheConfiguration()
{
    QFETCH(QString, server);
    QFETCH(QString, configured);
    QFETCH(QByteArray, list);
    QFETCH(QString, controller);
    QFETCH(bool, known);

    // Where the server choice keeps the list it received.
    const QString listFile = ETPlatformIndependent::resourceDirectoryCopy() + QStringLiteral("/zaro_servers.xml");
    QFile::remove(listFile);
    if (!list.isEmpty())
        QVERIFY(LumoTest::writeFile(listFile, list));
    ETApplicationConfig::instance()->setServer(server);
    ETConfigNetwork::instance()->serverUrl = configured;
    const QString dtd = ETConfigNetwork::instance()->serverDtd;
    const bool answer = ETUploadResume::isKnownController(controller);
    QFile::remove(listFile);
    QCOMPARE(answer, known);
    // Looking at the server list chooses nothing.
    QCOMPARE(ETConfigNetwork::instance()->serverDtd, dtd);
}

void TestResumeUpload::resumedUploadFollowsNoLink_data()
{
    QTest::addColumn<QString>("link");   // a name below the kept folder made a link
    QTest::addColumn<QString>("target"); // what it leads to, below the outside folder
    QTest::addColumn<bool>("accepted");

    QTest::newRow("no link") << QString() << QString() << true;
    QTest::newRow("kept folder is a link") << "." << "files" << false;
    QTest::newRow("subfolder is a link") << "book" << "files/book" << false;
    QTest::newRow("file is a link") << "book/page1.pdf" << "files/book/page1.pdf" << false;
    QTest::newRow("another file is a link") << "I.jpg" << "files/I.jpg" << true;
}

// The last gate before a byte goes out: a resumed upload sends only plain files reached from
// its kept folder without a link, even where the link leads to a copy of the same files.
void TestResumeUpload::resumedUploadFollowsNoLink()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, accepted);

    QTemporaryDir root;
    const QString kept = root.filePath(QStringLiteral("kept"));
    QVERIFY(LumoTest::writeFile(kept + QStringLiteral("/I.jpg"), "first"));
    QVERIFY(LumoTest::writeFile(kept + QStringLiteral("/book/page1.pdf"), "page"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(resumeCopyTree(kept, outside + QStringLiteral("/files")));
    if (!link.isEmpty()) {
        const QString name = QDir::cleanPath(kept + QLatin1Char('/') + link);
        QVERIFY(QFileInfo(name).isDir() ? QDir(name).removeRecursively() : QFile::remove(name));
        QVERIFY(QFile::link(outside + QLatin1Char('/') + target, name));
    }

    ETUploadOrder order;
    order.keyAccount = 2;
    order.sessionId = QStringLiteral("s-1");
    order.poolDirectory = kept;
    order.controllerUrl = m_server->controller();
    order.declaredPool = QStringLiteral("/run/lumo-x/image");
    order.declaredFileList = QStringList{QStringLiteral("/run/lumo-x/image/I.jpg"),
                                         QStringLiteral("/run/lumo-x/image/book/page1.pdf")};
    const ETUploadControlEntry entry{QUrl(m_server->url(QStringLiteral("/zaro2.0/upload"))),
                                     QFileInfo(QStringLiteral("/run/lumo-x/image/book/page1.pdf")),
                                     QStringLiteral("u1"), 0};
    QString reason;
    QCOMPARE(ETNetworking::isAcceptableUpload(order, entry, &reason), accepted);
}

LUMO_TEST(TestResumeUpload)
#include "tst_resumeupload.moc"
