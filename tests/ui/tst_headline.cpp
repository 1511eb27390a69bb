#include "lumotest.h"
#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"

#include <QMainWindow>
#include <QTcpServer>
#include <QVBoxLayout>

namespace {

// The order matters: buttonsInOrder demands a larger x position for each name than for the one
// before it.
const QStringList buttonNames = {"home", "open", "cart", "pricelist", "options", "update", "help"};

} // namespace

class TestHeadline : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, once per row where a
    // function with the suffix _data supplies rows.
    void init();
    void cleanup();
    void backgroundRepeatsLastColumn_data();
    void backgroundRepeatsLastColumn();
    void buttonsInOrder();
    void checkedButtonFollowsMode_data();
    void checkedButtonFollowsMode();
    void cartThenHomeLeavesHomeChecked();
    void f1OpensHelpPage();
    void helpFiles_data();
    void helpFiles();
    void updateEverything_data();
    void updateEverything();

private:
    // Deleted in cleanup unless a test has handed the bar to a window and set this to null.
    QWidget *m_bar = nullptr;
    // Addresses passed to the opener in order of arrival, whether the opener reported success or
    // failure.
    QList<QUrl> m_opened;
};

void TestHeadline::init()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    // Returning true reports the page as opened; helpFiles swaps in an opener that returns false.
    ETPlatformIndependent::setUrlOpenerForTests([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    ETApplicationController::resetForTests();
    // The same test object serves all functions, so addresses left from an earlier run would spoil
    // the size checks.
    m_opened.clear();
    m_bar = ETHeadlineController::instance()->createHeadBar();
}

void TestHeadline::cleanup()
{
    // Does nothing when m_bar is null, as after f1OpensHelpPage, where the window has already
    // deleted the bar.
    delete m_bar;
    ETProgramUpdateController::instance()->resetForTests();
    ETApplicationController::resetForTests();
    ETPlatformIndependent::resetForTests();
    LumoTest::hideBrowserWaitBox();
}

void TestHeadline::backgroundRepeatsLastColumn_data()
{
    QTest::addColumn<int>("gradientWidth");
    QTest::addColumn<int>("screenWidth");
    // The rows cover a gradient that must be extended (400 of 1280 columns), one that fits
    // exactly, and one that is cut off at column 1280.
    QTest::newRow("narrow gradient") << 400 << 1280;
    QTest::newRow("gradient as wide as the screen") << 1280 << 1280;
    QTest::newRow("gradient wider than the screen") << 1500 << 1280;
}

void TestHeadline::backgroundRepeatsLastColumn()
{
    QFETCH(int, gradientWidth);
    QFETCH(int, screenWidth);
    QImage gradient(gradientWidth, 70, QImage::Format_ARGB32);
    // Neighbouring columns differ in red and blue and rows differ in green, so a shifted picture
    // is noticed. Column 300, for example, has red 300 % 256 = 44 and blue 2100 % 256 = 52.
    for (int x = 0; x < gradientWidth; ++x)
        for (int y = 0; y < 70; ++y)
            gradient.setPixelColor(x, y, QColor(x % 256, y, (x * 7) % 256));
    const QColor fill(0xf6, 0xf7, 0xf9);
    const QImage background = ETHeadlineController::backgroundPixmap(gradient, screenWidth, fill).toImage();
    // The background is 100 high while the gradient has only 70 rows, which leaves the rows below
    // for the fill colour; row 80 is sampled for it at the end.
    QCOMPARE(background.size(), QSize(screenWidth, 100));
    // First, middle and last column that both pictures share: 0, 200 and 399 for the narrow
    // gradient, 0, 750 and 1279 for the widest.
    for (int x : {0, gradientWidth / 2, qMin(gradientWidth, screenWidth) - 1})
        QCOMPARE(background.pixelColor(x, 10), gradient.pixelColor(x, 10));
    // Runs only for the narrow gradient: columns 400, 497 and so on up to 1273 must all repeat
    // column 399.
    for (int x = gradientWidth; x < screenWidth; x += 97)
        QCOMPARE(background.pixelColor(x, 33), gradient.pixelColor(gradientWidth - 1, 33));
    QCOMPARE(background.pixelColor(screenWidth - 1, 80), fill);
}

void TestHeadline::buttonsInOrder()
{
    ETHeadlineController *head = ETHeadlineController::instance();
    QCOMPARE(m_bar->height(), 68);
    QCOMPARE(m_bar->minimumHeight(), 68);
    // Starting at -1 lets the first button stand at x = 0.
    int lastX = -1;
    m_bar->resize(1280, 68);
    // The bar is not shown here, so the layout is run by hand before the button positions are
    // read.
    m_bar->layout()->activate();
    for (const QString &name : buttonNames) {
        ETPushButton *button = head->button(name);
        // A missing button ends the test here with its name, before the pointer is used.
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->hasImages() && !button->images().normal.isNull(), qPrintable(name));
        QCOMPARE(button->isCheckable(), name == QLatin1String("home") || name == QLatin1String("cart"));
        QVERIFY(button->x() > lastX);
        lastX = button->x();
    }
    QCOMPARE(head->homeButton(), head->button(QStringLiteral("home")));
    QCOMPARE(head->cartButton(), head->button(QStringLiteral("cart")));
    QVERIFY(head->homeButton()->isChecked());
    for (const QString &name : buttonNames)
        QVERIFY2(head->button(name)->isEnabled(), qPrintable(name));
}

// Modes are entered from left to right and the button named last must be the only one checked.
// Mode 5 gets no button in this test, so after {15, 5} the cart button set by 15 stays checked.
void TestHeadline::checkedButtonFollowsMode_data()
{
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QString>("checked");
    QTest::newRow("editor after basket") << QList<int>{15, 12} << "home";
    QTest::newRow("basket after editor") << QList<int>{12, 15} << "cart";
    QTest::newRow("mode without button keeps the last") << QList<int>{15, 5} << "cart";
}

void TestHeadline::checkedButtonFollowsMode()
{
    QFETCH(QList<int>, modes);
    QFETCH(QString, checked);
    ETHeadlineController *head = ETHeadlineController::instance();
    ETApplicationController *application = ETApplicationController::instance();
    // Pairs the modes with their buttons explicitly, because the expected names in the rows rest
    // on 12 meaning home and 15 meaning cart.
    application->mode(12)->setModeButton(head->homeButton());
    application->mode(15)->setModeButton(head->cartButton());
    for (int id : modes)
        QVERIFY(application->changeTo(id));
    for (const QString &name : buttonNames)
        QCOMPARE(head->button(name)->isChecked(), name == checked);
}

void TestHeadline::cartThenHomeLeavesHomeChecked()
{
    ETHeadlineController *head = ETHeadlineController::instance();
    // Connected before the first click, so that both mode changes are counted, one for each click.
    QSignalSpy modes(ETApplicationController::instance(), &ETApplicationController::programModeChanged);
    head->cartButton()->click();
    QCOMPARE(ETApplicationController::instance()->currentModeId(), 15);
    head->homeButton()->click();
    // The home button leads to mode 2, although mode 12 can check the same button.
    QCOMPARE(ETApplicationController::instance()->currentModeId(), 2);
    QCOMPARE(modes.size(), 2);
    for (const QString &name : buttonNames)
        QCOMPARE(head->button(name)->isChecked(), name == QLatin1String("home"));
}

void TestHeadline::f1OpensHelpPage()
{
    QMainWindow window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(m_bar);
    // The focus goes to this widget and not to the bar, so F1 has to work from elsewhere in the
    // window.
    auto *body = new QWidget;
    body->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(body, 1);
    window.setCentralWidget(central);
    // The layout made the bar a child of central, which the window owns and deletes when this
    // function ends. Without the null, cleanup would delete the bar a second time.
    m_bar = nullptr;
    window.show();
    // The key press needs an active window with the focus set, so the test waits for activation
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    body->setFocus();
    QTest::keyClick(body, Qt::Key_F1);
    QTRY_COMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().isLocalFile());
    // Canonical paths are compared so that symbolic links or a different spelling of the same path
    // do not matter.
    QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).canonicalFilePath(),
             QFileInfo(LumoTest::shippedResource(QStringLiteral("help/hilfe_und_tour/index.html")))
                 .canonicalFilePath());
}

void TestHeadline::helpFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("opensIndex");
    QTest::addColumn<bool>("browserOpens");
    QTest::newRow("tour index") << QStringList{"index.html"} << true << true;
    // Compiled help has no viewer here and is never started.
    QTest::newRow("compiled help beside the index") << QStringList{"hilfe.chm", "index.html"} << true << true;
    QTest::newRow("no help at all") << QStringList() << false << true;
    QTest::newRow("no browser") << QStringList{"index.html"} << true << false;
}

void TestHeadline::helpFiles()
{
    QFETCH(QStringList, files);
    QFETCH(bool, opensIndex);
    QFETCH(bool, browserOpens);
    QTemporaryDir resources;
    const QString tour = resources.filePath(QStringLiteral("help/hilfe_und_tour"));
    QVERIFY(QDir().mkpath(tour));
    for (const QString &name : files)
        QVERIFY(LumoTest::writeFile(tour + QLatin1Char('/') + name, "<html></html>"));
    // Replaces the shipped resources from init, so that the files written for this row decide what
    // is found.
    ETPlatformIndependent::setResourceDirectory(resources.path());
    ETPlatformIndependent::setResourceDirectoryCopy(resources.path());
    // Must be announced before showHelp. Qt Test also fails the test if an announced message does
    // not arrive, so this checks the warning as well.
    if (!opensIndex)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to open")));
    if (!browserOpens) {
        ETPlatformIndependent::setUrlOpenerForTests([this](const QUrl &url) {
            m_opened << url;
            return false;
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not open")));
        // Answers the box about the missing browser in advance, as no user is there to close it.
        ETRequesterController::queueAnswer(ETUserQuestions::Ok);
    }
    ETRequesterController::clearRecordedBoxes();

    ETHeadlineController::instance()->showHelp();
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    // Without an index page nothing reaches the opener and no box appears; the warning is the only
    // trace.
    if (!opensIndex) {
        QVERIFY(m_opened.isEmpty());
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    const QString index = QFileInfo(tour + QStringLiteral("/index.html")).canonicalFilePath();
    QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).canonicalFilePath(), index);
    // Where no browser opens, a box says so and where the page lies.
    QCOMPARE(boxes.size(), browserOpens ? 0 : 1);
    if (!browserOpens)
        QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(index)), qPrintable(boxes.first().text));
}

// The product update is expected only when the program update succeeded and no installation is
// pending; the first two rows each break one of these conditions.
void TestHeadline::updateEverything_data()
{
    QTest::addColumn<bool>("programResult");
    QTest::addColumn<bool>("installPending");
    QTest::addColumn<bool>("productUpdate");
    QTest::newRow("program update failed") << false << false << false;
    QTest::newRow("new program version handed to the updater") << true << true << false;
    QTest::newRow("program is current") << true << false << true;
}

void TestHeadline::updateEverything()
{
    QFETCH(bool, programResult);
    QFETCH(bool, installPending);
    QFETCH(bool, productUpdate);
    ETConfigGeneral::resetForTests();
    // An old date is saved first, so that finding today's date at the end proves that the click
    // stored it.
    ETConfigGeneral::instance()->dateOfLastUpdate = QDate(2001, 2, 3);
    ETConfigGeneral::instance()->save();
    ETProgramUpdateController::instance()->setOutcomeForTests(programResult, installPending);
    // The product update asks an order server on a port where nobody listens; its failure
    // message shows that it ran.
    QTcpServer closed;
    // Listening without a port number lets the system pick a free port, which is closed again
    // before the click.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Only %1 is replaced by the port; %p is no numbered place marker for arg and stays in the
    // text.
    const QString server = QStringLiteral("https://127.0.0.1:%1/zaro%p/controller").arg(closed.serverPort());
    closed.close();
    ETApplicationConfig::instance()->setServer(server);
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);

    ETHeadlineController::instance()->button(QStringLiteral("update"))->click();
    // Two rows show no box and leave the queued answer unused. It is dropped, and the server
    // cleared, before the checks, since a failing check leaves the function at once.
    ETRequesterController::clearAnswers();
    ETApplicationConfig::instance()->setServer(QString());

    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), productUpdate ? 1 : 0);
    if (productUpdate)
        QCOMPARE(boxes.first().text, QStringLiteral("Das Programm konnte die Preisliste nicht updaten."));

    // The date is stored whatever the updates did.
    ETConfigGeneral::resetForTests();
    // The settings object was reset just before, so this date comes from what was stored and not
    // from the object used during the click.
    QCOMPARE(ETConfigGeneral::instance()->dateOfLastUpdate, QDate::currentDate());
}

LUMO_TEST(TestHeadline)
#include "tst_headline.moc"
