/*
 * Checks the main window from start to quit: geometry kept between runs, closes that are refused
 * or accepted, modes built at first use, and a check box tied to an action. The tests work on
 * process-wide singletons and on the stored settings, so init() and cleanup() reset these around
 * each run. A close is judged by its traces: the recorded question box, the controller's answer,
 * the count of quit handler calls, the run directory and the stored window keys. Tests that go
 * through the full start set up product groups or handlers first, then start the application, and
 * only then look at modes and pages.
 */
#include "countingquithandler.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "qtsettingsfile.h"

#include "app/etapplicationcontroller.h"
#include "app/etmainwindow.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etquithandler.h"
#include "core/etrundirectory.h"
#include "items/etorderableitem.h"
#include "order/etordergroup.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etuploadresume.h"
#include "ui/etcheckbox.h"
#include "ui/etcontroller.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etrequestercontroller.h"
#include "ui/etsplash.h"
#include "ui/etstartscreenactioncreate.h"
#include "wizard/etorderdisplaycontroller.h"
#include "wizard/etwizardfactory.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QTextBrowser>

namespace {

// Mode controller whose answer to a leave request the test sets beforehand and which remembers
// what it was asked. It is put into mode 12, so closing the window has to get past it.
class LeaveController : public ETController
{
public:
    LeaveController()
        : ETController(0)
    {
    }
    bool mayLeaveTo(ETProgramMode *target) override
    {
        // A null target means that the program quits rather than changes mode. Each call
        // overwrites the flag, so it tells only about the latest request.
        askedForQuit = !target;
        return allowLeave;
    }
    // Leaving is allowed by default; only a test about refusal has to change this.
    bool allowLeave = true;
    bool askedForQuit = false;
};

// A print the basket takes with any product.
class MainWindowTestPrint : public ETOrderableItem
{
public:
    MainWindowTestPrint()
        : ETOrderableItem(QStringLiteral("Abzug"))
    {
    }
    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    // Only a null product is turned down, so adding to the basket cannot fail because of the
    // item's own choice of product.
    bool acceptsProduct(ETProductAbstract *product) override { return product != nullptr; }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }
    bool isImage() const override { return true; }

protected:
    void createIcon() override {}
};

// The store as a program started now reads it.
QMap<QString, QVariant> store()
{
    // Read anew at each call, so a check after a close sees what that close wrote; a map kept from
    // before would not change.
    return LumoTest::qtReadStore().values;
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated moc file included at the end, otherwise the class's
// meta-object code is missing when linking.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function, and for a function with a
    // _data partner around each of its rows, so rows do not inherit one another's singletons.
    void init();
    void cleanup();
    void geometryRoundTrip();
    void opensMaximisedWithoutStoredGeometry();
    void closeRefusedWhenModeRefuses();
    void closeAcceptedCleansUp();
    void filledBasketIsAskedAboutFirst_data();
    void filledBasketIsAskedAboutFirst();
    void modesPerKeyAccount_data();
    void modesPerKeyAccount();
    void homeAreaBuiltOnFirstUse_data();
    void homeAreaBuiltOnFirstUse();
    void programQuitsThroughClosePath();
    void checkBoxFollowsItsAction();
};

void TestMainWindow::init()
{
    // A basket left filled by another test would be asked about at every close.
    ETOrderGroup::instance()->removeAll();
    // The reset comes before the resource directory is set, so whatever it clears cannot take the
    // new directory with it.
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETConfigGeneral::resetForTests();
    // QSettings::remove() on a group name also drops the keys below it, here mainwindow/size and
    // mainwindow/maximized. Tests that expect no stored geometry rely on this. If the check fails,
    // Qt Test skips the test function.
    QVERIFY(LumoTest::qtChangeStore([](QSettings &settings) { settings.remove(QStringLiteral("mainwindow")); }));
}

void TestMainWindow::cleanup()
{
    // Qt Test calls cleanup() even when a check has made the test return early, so the resets
    // belong here and not at the end of each test.
    ETRoot::resetForTests();
    ETApplicationController::resetForTests();
    ETProductGroupBuilder::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestMainWindow::geometryRoundTrip()
{
    {
        // The inner block destroys this window before the second one is made, so the two never
        // exist together and the size has to travel through the store.
        ETMainWindow window;
        window.show();
        window.setGeometry(60, 70, 640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read only after the window is exposed, because the window system may have adjusted the
        // requested geometry by then. The stored size is compared with this actual one.
        const QRect stored = window.geometry();
        QVERIFY(window.close());
        QCOMPARE(store().value(QStringLiteral("mainwindow/maximized")).toBool(), false);
        QCOMPARE(store().value(QStringLiteral("mainwindow/size")).toSize(), stored.size());
    }
    // Resetting the configuration between saving and restoring imitates a new program run, so that
    // the size is not simply taken from the object that saved it.
    ETConfigGeneral::resetForTests();
    ETRoot::restoreMainWindowGeometry();
    QMainWindow *restored = ETRoot::mainWindow();
    QVERIFY(restored->isVisible());
    QVERIFY(!restored->isMaximized());
    // Compares with the requested 640 x 480, so the window system must have granted exactly that
    // size. The position 60, 70 is not checked.
    QCOMPARE(restored->size(), QSize(640, 480));
}

void TestMainWindow::opensMaximisedWithoutStoredGeometry()
{
    // init() has removed the whole mainwindow group, so this is the case of a first start with
    // nothing to restore.
    ETRoot::restoreMainWindowGeometry();
    QMainWindow *window = ETRoot::mainWindow();
    QVERIFY(window->isVisible());
    QVERIFY(window->isMaximized());
}

void TestMainWindow::closeRefusedWhenModeRefuses()
{
    // The message announced below is a debug line. Qt Test fails a test whose announced message
    // never appears, so debug output has to be on before the mode change.
    const LumoTest::DebugLinesOn debugLines;
    LeaveController editor;
    editor.allowLeave = false;
    CountingQuitHandler handler;
    ETApplicationController::addQuitHandler(&handler);
    ETApplicationController *controller = ETApplicationController::instance();
    controller->mode(12)->setController(&editor);
    QTest::ignoreMessage(QtDebugMsg, "Kein Widget auf dem rechten Stack");
    QVERIFY(controller->changeTo(12));
    const QString runDirectory = ETRunDirectory::path();

    ETMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QWidget::close() returns false when the close event was ignored. The checks that follow make
    // sure a refusal has no side effects: no handler ran, the run directory stands, no geometry
    // was written and the mode is unchanged.
    QVERIFY(!window.close());
    QVERIFY(editor.askedForQuit);
    QVERIFY(window.isVisible());
    QCOMPARE(handler.calls, 0);
    QVERIFY(QFileInfo(runDirectory).isDir());
    QVERIFY(!store().contains(QStringLiteral("mainwindow/maximized")));
    QCOMPARE(controller->currentModeId(), 12);

    editor.allowLeave = true;
    QVERIFY(window.close());
    // The same window is closed a second time, now with permission. A count of one shows that the
    // refused attempt added nothing and the accepted one ran the handler once.
    QCOMPARE(handler.calls, 1);
}

void TestMainWindow::closeAcceptedCleansUp()
{
    CountingQuitHandler handler;
    ETApplicationController::addQuitHandler(&handler);
    const QString runDirectory = ETRunDirectory::subDirectory(QStringLiteral("tvl"));
    ETMainWindow window;
    window.show();
    QVERIFY(window.close());
    QCOMPARE(handler.calls, 1);
    // absolutePath() gives the parent of the named entry: for a path such as /tmp/run/tvl it is
    // /tmp/run. The check is therefore about the directory above "tvl", not just "tvl" itself.
    QVERIFY(!QFileInfo::exists(QFileInfo(runDirectory).absolutePath()));
    QVERIFY(store().contains(QStringLiteral("mainwindow/maximized")));
}

void TestMainWindow::filledBasketIsAskedAboutFirst_data()
{
    QTest::addColumn<bool>("filled");
    // Zero means that no answer is queued, for the row in which no box may appear.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // What may have reached the server unconfirmed: a kept order whose finish went out, or
    // the CD declaration of the basket's order.
    QTest::addColumn<QString>("mayHaveArrived");
    QTest::newRow("empty basket: no question") << false << 0 << true << QString();
    QTest::newRow("filled, quit") << true << int(ETRequesterController::Ok) << true << QString();
    QTest::newRow("filled, cancelled") << true << int(ETRequesterController::Cancel) << false << QString();
    QTest::newRow("filled, an order may have arrived")
        << true << int(ETRequesterController::Ok) << true << QStringLiteral("Der Abschluss dieses Auftrags");
    QTest::newRow("filled, its CD declaration may have arrived")
        << true << int(ETRequesterController::Ok) << true << QStringLiteral("CD-Zeile");
}

// Quitting empties the basket: with products in it the customer is asked first, before the
// mode (which may reset its product) is asked.
void TestMainWindow::filledBasketIsAskedAboutFirst()
{
    const LumoTest::DebugLinesOn debugLines;
    QFETCH(bool, filled);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    // Serves twice: it selects which record is set up before the close, and it is the text the box
    // must then contain. Changing a row's wording therefore also means changing the comparisons
    // below.
    QFETCH(QString, mayHaveArrived);
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->removeAll();
    // A guard rather than code at the end, because a failing check returns from the function at
    // once and records left behind would change the question in later rows.
    const auto dropRecords = qScopeGuard([] {
        ETUploadResume::remove(1);
        for (const ETCDDeclarationRecord::Record &record : ETCDDeclarationRecord::all())
            ETCDDeclarationRecord::remove(record.name);
    });
    if (mayHaveArrived.startsWith(QStringLiteral("Der Abschluss"))) {
        // Number 1 must be the same as in the guard above, which removes this record again.
        QVERIFY(QDir().mkpath(ETUploadResume::recordFolder(1)));
        ETUploadResume::noteFinishGoingOut(ETUploadResume::recordFolder(1));
    }
    // Lives outside the if block because the basket is given its address and still needs it when
    // the window closes.
    MainWindowTestPrint print;
    if (filled) {
        ETProductAbstract *product = ETProductRegistry::instance()->productWithFormatId(11);
        QVERIFY(product);
        QVERIFY(basket->addItem(&print, product, 2, -1));
    }
    if (mayHaveArrived == QStringLiteral("CD-Zeile")) {
        // Has to come after the basket is filled: the key account is taken from its first order,
        // and constFirst() must not be called on an empty list. Rows with this text therefore need
        // filled to be true.
        ETCDDeclarationRecord::noteGoingOut(basket->orders().constFirst()->keyAccountId(), QString(),
                                            QStringLiteral("<tr><td>CD-Zeile</td></tr>"));
    }
    LeaveController editor;
    ETApplicationController *controller = ETApplicationController::instance();
    controller->mode(12)->setController(&editor);
    QTest::ignoreMessage(QtDebugMsg, "Kein Widget auf dem rechten Stack");
    QVERIFY(controller->changeTo(12));
    // Boxes recorded earlier are dropped, so the count after the close covers this close alone.
    ETRequesterController::clearRecordedBoxes();
    if (answer)
        ETRequesterController::queueAnswer(answer);

    ETMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.close(), closes);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), filled ? 1 : 0);
    if (filled) {
        // Products of an order that may be placed are not called unordered.
        QCOMPARE(boxes.first().text.contains(QStringLiteral("Ihr Warenkorb enthält noch Produkte, die nicht bestellt")),
                 mayHaveArrived.isEmpty());
        QCOMPARE(boxes.first().text.contains(QStringLiteral("möglicherweise beim Server angekommen")),
                 !mayHaveArrived.isEmpty());
        if (!mayHaveArrived.isEmpty())
            QVERIFY2(boxes.first().text.contains(mayHaveArrived), qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().buttons[0], int(ETRequesterController::Ok));
        QCOMPARE(boxes.first().buttons[1], int(ETRequesterController::Cancel));
    }
    // A cancelled quit leaves basket and mode untouched.
    QCOMPARE(editor.askedForQuit, closes);
    // Traced through the rows: quitting a filled basket empties it, cancelling (closes false,
    // filled true) keeps it, and the unfilled one was empty from the start.
    QCOMPARE(basket->isEmpty(), closes || !filled);
    basket->removeAll();
    // The controller is a local variable, so it is taken out of the mode before it goes out of
    // scope.
    controller->mode(12)->setController(nullptr);
}

void TestMainWindow::modesPerKeyAccount_data()
{
    QTest::addColumn<QList<int>>("groups");
    // Those of the modes 5, 6, 8, 10, 12 and 14 that must get a right page. The test also checks
    // that the ones left out have none, so a row has to be complete.
    QTest::addColumn<QList<int>>("builtModes");
    // Words expected in the splash messages while the modes are built. Any of the five known words
    // missing here must not appear.
    QTest::addColumn<QStringList>("splashWords");
    QTest::newRow("prints and books") << QList<int>{1, 8} << QList<int>{5, 12}
                                      << QStringList{"Warenkorbmodus", "Fotobuchmodus"};
    QTest::newRow("gifts bring cards") << QList<int>{2} << QList<int>{8, 14}
                                       << QStringList{"Warenkorbmodus", "Geschenkemodus", "Grußkartenmodus"};
    QTest::newRow("budget prints and calendars") << QList<int>{128, 4} << QList<int>{6, 10}
                                                 << QStringList{"Warenkorbmodus", "Kalendermodus"};
}

void TestMainWindow::modesPerKeyAccount()
{
    QFETCH(QList<int>, groups);
    QFETCH(QList<int>, builtModes);
    QFETCH(QStringList, splashWords);
    // The manager is brought up before the builder is reset, so groups it might register while
    // being created cannot mix with those of the row.
    ETKeyAccountManager::instance();
    ETProductGroupBuilder::resetForTests();
    // Adding the bit gives each group its own key account: bits 1 and 8 get 11 and 18, bits 128
    // and 4 get 138 and 14.
    for (int bit : groups)
        ETProductGroupBuilder::setGroupKeyAccount(bit, 10 + bit);

    QSplashScreen splash;
    QStringList messages;
    connect(&splash, &QSplashScreen::messageChanged, this, [&messages](const QString &text) { messages << text; });
    // Handed over before the start, so that the start's own messages are recorded too. The splash
    // need not be shown, since showMessage() emits messageChanged either way.
    ETSplash::instance()->setSplashScreen(&splash);
    ETRootApplication::instance()->start();
    // A null slot cuts every connection from this signal to the application object, so a last
    // window closing in a later test cannot make the application quit that way.
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, qApp, nullptr);

    ETApplicationController *controller = ETApplicationController::instance();
    QCOMPARE(controller->currentModeId(), 2);
    QVERIFY(ETRoot::mainWindow()->isVisible());
    QVERIFY(ETHeadlineController::instance()->headBar());
    QCOMPARE(ETHeadlineController::instance()->headBar()->window(), ETRoot::mainWindow());
    // The start builds the start page only; the home area with the basket and editor modes
    // follows when a mode is first asked for.
    QCOMPARE(messages, QStringList({QStringLiteral("Erzeuge Infoseite..."),
                                    QStringLiteral("Konfiguriere Hauptfenster..."),
                                    QStringLiteral("Lade Startkonfiguration...")}));
    QVERIFY(controller->isHomeAreaPending());
    QVERIFY(!controller->modeStack());
    // From here on the list holds only what the loop below sets off, which keeps the messages of
    // the start apart from those of the build.
    messages.clear();
    for (int id : {5, 6, 8, 10, 12, 14})
        QCOMPARE(controller->mode(id)->rightPage() != nullptr, builtModes.contains(id));
    // Let go only after the loop, as the words checked further down come from the messages sent
    // there. It must also happen before the local splash is destroyed.
    ETSplash::instance()->setSplashScreen(nullptr);
    QVERIFY(!controller->isHomeAreaPending());
    QCOMPARE(controller->mode(12)->modeButton() != nullptr, builtModes.contains(12));
    // Holds in all rows, whichever product groups are set: the mode's button is the cart button of
    // the headline.
    QCOMPARE(controller->mode(15)->modeButton(), ETHeadlineController::instance()->cartButton());

    const QStringList allWords = {"Warenkorbmodus", "Fotobuchmodus", "Kalendermodus", "Geschenkemodus",
                                  "Grußkartenmodus"};
    // Looks at each word in both directions. For the gifts row, the basket, gift and greeting card
    // words must occur, while the photo book and calendar words must not.
    for (const QString &word : allWords) {
        const bool shown = std::any_of(messages.cbegin(), messages.cend(),
                                       [&word](const QString &m) { return m.contains(word); });
        QCOMPARE(shown, splashWords.contains(word));
    }
    // Every built mode can be shown after the build; the order summary of the empty basket
    // offers nothing to order. Each editor left asks whether its product goes into the
    // basket: no.
    for (int id : builtModes) {
        ETRequesterController::queueAnswer(ETRequesterController::No);
        QVERIFY(controller->changeTo(id));
    }
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(controller->changeTo(2));
    // A mode that had nothing to ask leaves its answer in the queue, where it would be given to
    // some later, unrelated box.
    ETRequesterController::clearAnswers();
    QVERIFY(controller->changeTo(15));
    const auto *summary = ETRoot::mainWindow()->findChild<QTextBrowser *>(QStringLiteral("orderSummary"));
    QVERIFY(summary && summary->isVisible());
    QVERIFY(summary->toPlainText().trimmed().startsWith(QStringLiteral("Ihr Warenkorb ist leer.")));
    const auto *start = ETRoot::mainWindow()->findChild<QPushButton *>(QStringLiteral("startOrderButton"));
    QVERIFY(start && start->isVisible());
    // The button stays visible but disabled, so an empty basket cannot be ordered.
    QVERIFY(!start->isEnabled());
    QCOMPARE(controller->mode(15)->controller(), ETOrderDisplayController::instance());
    // Start reaches the root's wizard factory through the switchboard.
    QVERIFY(qobject_cast<ETWizardFactoryApplication *>(ETModeSwitchboard::instance()->wizardFactory()));
    QCOMPARE(ETModeSwitchboard::instance()->wizardFactory(), ETRoot::wizardFactory());
    QVERIFY(controller->changeTo(2));
}

void TestMainWindow::homeAreaBuiltOnFirstUse_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("product"); // started from the start page; none: switched to
    QTest::newRow("photo prints") << int(ModeOrder) << QString();
    QTest::newRow("basket") << int(ModeOrderFinish) << QString();
    QTest::newRow("photo book") << int(ModeFotoBookEditor) << QStringLiteral("ALB6_26");
}

void TestMainWindow::homeAreaBuiltOnFirstUse()
{
    QFETCH(int, mode);
    QFETCH(QString, product);
    // The shipped catalogue, whatever tests before left behind.
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETKeyAccountManager::instance();
    ETProductGroupBuilder::resetForTests();
    // The same two groups as in the "prints and books" row of the previous test, where they bring
    // up modes 5 and 12.
    for (int bit : {1, 8})
        ETProductGroupBuilder::setGroupKeyAccount(bit, 10 + bit);
    ETRootApplication::instance()->start();
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, qApp, nullptr);
    ETApplicationController *controller = ETApplicationController::instance();
    QVERIFY(controller->isHomeAreaPending());
    QStackedWidget *mainStack = controller->mainStack();
    QCOMPARE(mainStack->count(), 1); // the start page alone

    if (product.isEmpty())
        QVERIFY(controller->changeTo(mode));
    else
        ETStartScreenActionCreate::startProduct(product, QString(), "TestMainWindow");
    QCOMPARE(controller->currentModeId(), mode);
    QVERIFY(!controller->isHomeAreaPending());
    ETProgramMode *entered = controller->mode(mode);
    // Falls back to the left page for a mode without a right one. QPointer turns null if the page
    // is deleted, so a rebuilt page fails the later comparison even if it happens to get the old
    // address.
    QPointer<QWidget> page = entered->rightPage() ? entered->rightPage() : entered->leftPage();
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible());
    // Page counts of the three stacks after the first visit. They are compared again after the
    // second one, which would reveal pages added a second time.
    const QList<int> counts = {mainStack->count(), controller->stackedWidget()->count(),
                               controller->modeStack()->count()};

    // Home and back: the same pages, nothing built a second time. An editor left asks
    // whether its product goes into the basket: no.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(controller->raiseHomePage());
    ETRequesterController::clearAnswers();
    QVERIFY(controller->changeTo(mode));
    QCOMPARE(entered->rightPage() ? entered->rightPage() : entered->leftPage(), page.data());
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(QList<int>({mainStack->count(), controller->stackedWidget()->count(), controller->modeStack()->count()}),
             counts);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(controller->raiseHomePage());
    ETRequesterController::clearAnswers();
}

// The whole GUI start, then the event loop ends through the main window's close.
void TestMainWindow::programQuitsThroughClosePath()
{
    CountingQuitHandler handler;
    ETApplicationController::addQuitHandler(&handler);
    ETRootApplication::instance()->start();
    QMainWindow *window = ETRoot::mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Noted while the program still runs; after the loop has ended the directory must be gone.
    const QString runDirectory = ETRunDirectory::path();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The zero timer fires only once the event loop runs, so the close happens inside exec(), as
    // it does when a user closes the window.
    QTimer::singleShot(0, window, &QWidget::close);
    // Only a guard: the close must end the loop long before.
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 99 differs from the expected 0, so a close that fails to end the loop turns into a
    // failed check after 30 seconds instead of a test that hangs.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.size(), 1);
    QVERIFY(!window->isVisible());
    // Both the window's close and the application's quit have happened by now, yet the handler
    // must have been called only once.
    QCOMPARE(handler.calls, 1);
    QVERIFY(!QFileInfo::exists(runDirectory));
    QVERIFY(store().contains(QStringLiteral("mainwindow/maximized")));
    // Cut only after exec() here, unlike in the other tests, so that the loop ends with the
    // connections the program itself has.
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, qApp, nullptr);
}

void TestMainWindow::checkBoxFollowsItsAction()
{
    QWidget parent;
    QAction action(QStringLiteral("Rahmen zeigen"));
    action.setToolTip(QStringLiteral("Zeigt den Rahmen"));
    action.setCheckable(true);
    // QAction emits triggered when it is activated, not when setChecked() is called. The count
    // therefore separates clicks from changes made in code.
    QSignalSpy triggered(&action, &QAction::triggered);
    QCheckBox *box = ETRoot::createCheckBox(&parent, &action);
    QVERIFY(qobject_cast<ETCheckBox *>(box));
    QCOMPARE(box->parentWidget(), &parent);
    QCOMPARE(box->text(), QStringLiteral("Rahmen zeigen"));
    QCOMPARE(box->toolTip(), QStringLiteral("Zeigt den Rahmen"));
    QVERIFY(!box->isChecked());

    // A click toggles the action along with the box.
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(action.isChecked());
    // One click must arrive as one trigger carrying the new state; two would mean that box and
    // action set each other off.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(triggered.last().first().toBool(), true);
    box->click();
    QVERIFY(!box->isChecked());
    QVERIFY(!action.isChecked());
    QCOMPARE(triggered.count(), 2);

    // The box follows the action.
    action.setChecked(true);
    QVERIFY(box->isChecked());
    action.setText(QStringLiteral("Rand zeigen"));
    QCOMPARE(box->text(), QStringLiteral("Rand zeigen"));
    action.setEnabled(false);
    QVERIFY(!box->isEnabled());
    box->click();
    // Still two: setChecked() did not count, and click() does nothing on a disabled button. For
    // the same reason the action keeps the checked state it was given above.
    QCOMPARE(triggered.count(), 2);
    QVERIFY(action.isChecked());
}

LUMO_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
