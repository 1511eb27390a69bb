/*
 * Drives the order wizard's frame with scripted screens and checks the page reached, the state of
 * the buttons and the effects of closing. A line of text describes the screens; each screen writes
 * what it is asked to do into one shared journal, which the tests then compare with the expected
 * sequence. The journal outlives a single test, so it is emptied before each test and each data
 * row. Showing the wizard brings up its first page only once events are processed, so the tests
 * wait for a first journal entry before they act, except the one that moves on early on purpose.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "../order/orderfixture.h"
#include "../transfer/orderserverprocess.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreenorder.h"

#include <QPushButton>
#include <QStackedWidget>

#include <memory>

namespace {

// What the frame test's screens did, in order: "<name>:<operation>".
QStringList &frameJournal()
{
    // A function-local static, so every screen and every test works on the same list; callers
    // change it through the returned reference.
    static QStringList journal;
    return journal;
}

// A screen whose answers come from its description: "name[:flag]...", flags "hidden" (not
// appropriate), "incomplete", "refuse" (atShow says no), "final", "stay" (may not be left
// forward), "work" (its work succeeds) and "work=<screen>" (it names the next screen).
class FrameTestScreen : public ETWizardScreenOrder
{
public:
    FrameTestScreen(const QString &layout, ETOrderWizard *wizard)
        : ETWizardScreenOrder(layout.section(QLatin1Char(':'), 0, 0), wizard)
    {
        auto *page = new QWidget;
        // The page carries the screen's name so that a test can tell from currentPage() alone
        // which screen is up.
        page->setObjectName(name());
        setPage(page);
        // mid(1) drops the name, leaving only flags; a bare "a" gives an empty list and a
        // complete, appropriate screen that may be left.
        const QStringList flags = layout.split(QLatin1Char(':')).mid(1);
        m_appropriate = !flags.contains(QStringLiteral("hidden"));
        m_complete = !flags.contains(QStringLiteral("incomplete"));
        m_shows = !flags.contains(QStringLiteral("refuse"));
        m_leaves = !flags.contains(QStringLiteral("stay"));
        setFinal(flags.contains(QStringLiteral("final")));
        for (const QString &flag : flags) {
            if (flag == QLatin1String("work") || flag.startsWith(QLatin1String("work="))) {
                m_works = true;
                // For "work=c" the part after the equals sign is "c". A plain "work" has no such
                // part, so m_next stays empty and the screen succeeds without naming a successor.
                m_next = flag.section(QLatin1Char('='), 1);
            }
        }
    }

    void setComplete(bool complete) { m_complete = complete; }

    bool isComplete() override { return m_complete; }
    bool leaveForward() override { return m_leaves; }
    bool appropriate() override { return m_appropriate; }
    bool atShow() override
    {
        // Recorded before the answer is returned, so a refused showing leaves its entry too.
        frameJournal().append(name() + QStringLiteral(":show"));
        return m_shows;
    }
    bool doWork() override
    {
        frameJournal().append(name() + QStringLiteral(":work"));
        // The name is set before doWork returns, so it is already known to the wizard when it
        // learns that the work succeeded.
        if (!m_next.isEmpty())
            wizard()->setNextScreenName(m_next);
        return m_works;
    }
    void cancel() override
    {
        // Whether the sessions were still live when the screen was told to stop.
        frameJournal().append(name() + (ETKeyAccountManager::instance()->hasLiveSession() ? QStringLiteral(":cancel-live")
                                                                                          : QStringLiteral(":cancel")));
    }

private:
    bool m_appropriate = true;
    bool m_complete = true;
    bool m_shows = true;
    bool m_leaves = true;
    bool m_works = false;
    QString m_next;
};

// "N" enabled, "n" shown but disabled, "-" hidden; the same for Back, finish and Cancel
// (the finish button is shown exactly when it is usable).
QString frameButtons(const ETWizardAbstract &wizard)
{
    // Maps one button to one character; a missing button reads the same as a hidden one.
    // isHidden() looks at the button's own state, so the result does not depend on whether the
    // dialog itself is on screen.
    const auto state = [](const QPushButton *button, QChar on) {
        if (!button || button->isHidden())
            return QChar(u'-');
        return button->isEnabled() ? on : on.toLower();
    };
    // The order is fixed as Next, Back, finish, Cancel. "nBFC" thus means Next disabled, Back
    // usable, finish shown, Cancel usable.
    return QString(state(wizard.nextButton(), u'N')) + state(wizard.backButton(), u'B')
        + state(wizard.finishButton(), u'F') + state(wizard.cancelButton(), u'C');
}

// Builds a wizard from space-separated screen descriptions, added in the order written. The wizard
// has to exist first because each screen takes a pointer to it.
std::unique_ptr<ETOrderWizard> frameWizard(const QString &screens)
{
    auto wizard = std::make_unique<ETOrderWizard>();
    for (const QString &layout : screens.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        wizard->addScreen(new FrameTestScreen(layout, wizard.get()), true);
    return wizard;
}

} // namespace

// The order wizard's frame: which page the navigation reaches and which buttons it
// offers, and what closing the wizard does with the sessions and the update check.
class TestWizardFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void navigation_data();
    void navigation();
    void completeAgainEnablesNext();
    void pageShownBeforeTheFirstIsNotShownTwice();
    void finalScreenIsOneWay();
    void closing_data();
    void closing();

private:
    // Lives from init() to cleanup(), so each test and each data row gets a fixture of its own.
    std::unique_ptr<OrderFixture> m_orders;
};

void TestWizardFrame::init()
{
    // The fixture comes first, before anything else in the test touches the order data or the
    // settings.
    m_orders = std::make_unique<OrderFixture>();
    QVERIFY(m_orders->isValid());
    frameJournal().clear();
    ETRequesterController::setBatchMode(true);
}

void TestWizardFrame::cleanup()
{
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
    m_orders.reset();
}

void TestWizardFrame::navigation_data()
{
    QTest::addColumn<QString>("screens");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("current");
    // Written as frameButtons() returns it.
    QTest::addColumn<QString>("buttons");
    // Pages left in the stack at the end, including those of screens that are not appropriate.
    QTest::addColumn<int>("pages");
    // Names of the screens whose work ran, in order, with repeats: going back to a page runs its
    // work again, hence "a b c b".
    QTest::addColumn<QString>("worked");

    QTest::newRow("first of complete pages") << "a b c" << "" << "a" << "Nb-C" << 3 << "a";
    QTest::newRow("middle page") << "a b c" << "next" << "b" << "NB-C" << 3 << "a b";
    QTest::newRow("last page offers finish") << "a b c" << "next next" << "c" << "nBFC" << 3 << "a b c";
    QTest::newRow("back again") << "a b c" << "next next back" << "b" << "NB-C" << 3 << "a b c b";
    // An incomplete page still runs its work on arrival; only Next is withheld.
    QTest::newRow("incomplete page") << "a b:incomplete c" << "next" << "b" << "nB-C" << 3 << "a b";
    QTest::newRow("later pages not appropriate") << "a b:hidden c:hidden" << "" << "a" << "nb-C" << 3 << "a";
    QTest::newRow("Next skips a hidden page") << "a b:hidden c" << "next" << "c" << "nBFC" << 3 << "a c";
    QTest::newRow("Back skips a hidden page") << "a b:hidden c" << "next back" << "a" << "Nb-C" << 3 << "a c a";
    QTest::newRow("first page shown though not appropriate") << "a:hidden b" << "" << "a" << "Nb-C" << 2 << "a";
    // Reaching the final page b removes c and d, so four screens leave two pages, and only the
    // finish button remains.
    QTest::newRow("final page cuts the stack") << "a b:final c d" << "next" << "b" << "--F-" << 2 << "a b";
    // The wizard asks b, is refused and stays on a. The work of b has run by then, while that of a
    // is not repeated.
    QTest::newRow("refused page stays hidden, its work runs") << "a b:refuse c" << "next" << "a" << "Nb-C" << 3 << "a b";
    QTest::newRow("work moves on") << "a b:work c" << "next" << "c" << "nBFC" << 3 << "a b c";
    // The work of a runs on the first showing and names c, so b is skipped without any action from
    // the test.
    QTest::newRow("work names the next screen") << "a:work=c b c" << "" << "c" << "nBFC" << 3 << "a c";
    // No screen is called x, so the wizard stays on a, with Next disabled although b follows.
    QTest::newRow("work names no screen") << "a:work=x b" << "" << "a" << "nb-C" << 2 << "a";
    // The second "next" is turned down by leaveForward(), so b stays current and its work is not
    // run again.
    QTest::newRow("page that may not be left") << "a b:stay c" << "next next" << "b" << "NB-C" << 3 << "a b";
}

void TestWizardFrame::navigation()
{
    QFETCH(QString, screens);
    QFETCH(QString, actions);
    QFETCH(QString, current);
    QFETCH(QString, buttons);
    QFETCH(int, pages);
    QFETCH(QString, worked);

    std::unique_ptr<ETOrderWizard> wizard = frameWizard(screens);
    wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!frameJournal().isEmpty(), LumoTest::busyMachineWaitMs);
    for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (action == QLatin1String("next"))
            wizard->next();
        else
            wizard->back();
    }
    QCOMPARE(wizard->currentPage()->objectName(), current);
    QCOMPARE(frameButtons(*wizard), buttons);
    QCOMPARE(wizard->pageStack()->count(), pages);
    QStringList works;
    // Showings are recorded as well; only entries ending in ":work" count here, and "b:work" is
    // cut down to "b".
    for (const QString &entry : std::as_const(frameJournal())) {
        if (entry.endsWith(QLatin1String(":work")))
            works.append(entry.section(QLatin1Char(':'), 0, 0));
    }
    QCOMPARE(works.join(QLatin1Char(' ')), worked);
}

void TestWizardFrame::completeAgainEnablesNext()
{
    std::unique_ptr<ETOrderWizard> wizard = frameWizard(QStringLiteral("a:incomplete b"));
    wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!frameJournal().isEmpty(), LumoTest::busyMachineWaitMs);
    QCOMPARE(frameButtons(*wizard), QStringLiteral("nb-C"));
    // The cast holds because frameWizard() adds no other kind of screen. The setter changes just
    // the flag; the buttons follow when checkIntegrity() is called.
    static_cast<FrameTestScreen *>(wizard->screenByName(QStringLiteral("a")))->setComplete(true);
    wizard->checkIntegrity(QStringLiteral("typed"));
    QCOMPARE(frameButtons(*wizard), QStringLiteral("Nb-C"));
}

void TestWizardFrame::pageShownBeforeTheFirstIsNotShownTwice()
{
    // Whoever moves on before the dialog's own showing of its first page ran (a script, a
    // quick customer) does not get the page he reached shown, and worked, a second time.
    std::unique_ptr<ETOrderWizard> wizard = frameWizard(QStringLiteral("a b c"));
    wizard->show();
    // No events are processed between show() and this call, so a is passed over without a journal
    // entry.
    wizard->next();
    QCOMPARE(frameJournal(), QStringList{QStringLiteral("b:show")} << QStringLiteral("b:work"));
    // Delivers the calls still queued for the wizard, among them the pending first showing; the
    // journal must stay at two entries.
    QCoreApplication::sendPostedEvents(wizard.get(), QEvent::MetaCall);
    QCOMPARE(frameJournal().size(), 2);
    // Shown again later, the dialog shows its current page again.
    wizard->hide();
    // Emptied so that the entry awaited below can only come from the second showing.
    frameJournal().clear();
    wizard->show();
    QTRY_COMPARE_WITH_TIMEOUT(frameJournal().value(0), QStringLiteral("b:show"), LumoTest::busyMachineWaitMs);
}

void TestWizardFrame::finalScreenIsOneWay()
{
    std::unique_ptr<ETOrderWizard> wizard = frameWizard(QStringLiteral("a b:final c"));
    wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!frameJournal().isEmpty(), LumoTest::busyMachineWaitMs);
    wizard->next();
    QCOMPARE(wizard->currentPage()->objectName(), QStringLiteral("b"));
    // Neither Escape nor the window's close button leaves it: only the finish button does.
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    QVERIFY(wizard->isVisible());
    wizard->close();
    QVERIFY(wizard->isVisible());
    // A refused close must not leave the wizard marked as closing, or the finish button below
    // might no longer work.
    QVERIFY(!wizard->isClosing());
    wizard->finishButton()->click();
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
}

void TestWizardFrame::closing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("updateCheck");
    QTest::addColumn<QString>("mode");

    QTest::newRow("finish with the update check") << true << true << "normal";
    QTest::newRow("finish without it") << true << false << "normal";
    // The update check is switched on here as well, to show that a cancel does not run it.
    QTest::newRow("cancel") << false << true << "abort";
}

void TestWizardFrame::closing()
{
    QFETCH(bool, accept);
    QFETCH(bool, updateCheck);
    QFETCH(QString, mode);

    OrderServerProcess server({QStringLiteral("--keep-requests")});
    QVERIFY(server.isListening());
    // The settings are reset and pointed at the test server before the sign-on, which needs them
    // to open its session.
    ETApplicationConfig::resetForTests();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(server.controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    QVERIFY(OrderServerProcess::installCaBundle());
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int keyAccount = manager->defaultKeyAccount();
    ETNetworkingController signOn(ETNetworkingFactory::createSessionActions(keyAccount, ETCoupon()));
    QVERIFY(signOn.run());
    QVERIFY(manager->hasLiveSession());
    // A number other than zero, so that the "0" expected after closing proves a reset.
    manager->setOrderId(keyAccount, 4711);

    std::unique_ptr<ETOrderWizard> wizard = frameWizard(QStringLiteral("a b"));
    wizard->setUpdateCheck(updateCheck);
    wizard->show();
    QTRY_VERIFY_WITH_TIMEOUT(!frameJournal().isEmpty(), LumoTest::busyMachineWaitMs);
    const LogCapture log;
    // Drops what was logged up to here, so the later search sees only messages from the closing.
    LogCapture::clear();
    if (accept)
        wizard->accept();
    else
        wizard->cancelButton()->click();
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));

    // A cancel first stops the current screen, while the session still lives.
    QCOMPARE(frameJournal().contains(QStringLiteral("a:cancel-live")), !accept);
    // The list is searched for whole entries, so "a:cancel-live" does not match; this entry would
    // mean the session had ended before the screen was stopped.
    QVERIFY(!frameJournal().contains(QStringLiteral("a:cancel")));
    QVERIFY(!manager->hasLiveSession());
    // The last request the server received ends the session.
    const QList<QByteArray> requests = server.requests();
    // Guards the call to last() below, which must not be made on an empty list.
    QVERIFY(!requests.isEmpty());
    const QString sent = QString::fromUtf8(requests.last());
    QVERIFY2(sent.contains(QStringLiteral("endsession_request")), qPrintable(sent));
    QVERIFY2(sent.contains(QStringLiteral("mode=\"%1\"").arg(mode)), qPrintable(sent));
    QCOMPARE(manager->orderIdText(keyAccount), QStringLiteral("0"));
    // Without a screen to ask on, the update check says so in the log.
    QCOMPARE(LogCapture::text().contains(QLatin1String("Program update:")), accept && updateCheck);

    // Closing again changes nothing.
    wizard->reject();
    QCOMPARE(wizard->result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));

    // These objects are shared by the whole process, so session ids, certificate file and settings
    // are cleared away for whatever runs next.
    for (int id : manager->keyAccountIds())
        manager->clearSessionId(id);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
}

LUMO_TEST(TestWizardFrame)
#include "tst_wizardframe.moc"
