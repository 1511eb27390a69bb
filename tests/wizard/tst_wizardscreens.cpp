/*
 * Builds wizard screens directly on a fresh order wizard, calls their methods or sends them events
 * as the wizard and the upload would, and compares labels, progress bars and return values with
 * fixed expectations. A screen has to be shown with atShow() before its labels, bar or step list
 * are looked at, so nearly all the tests start there. Some state outlives a single test: the
 * resource directory, the print dialog hook and the event receiver of the networking singleton.
 * The hook is therefore reset after each test, and the send screen tests check that the receiver
 * is given up again. Picture reading happens on other threads, so those tests wait with a timeout
 * or hold the reader at a gate.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "applicationlocale.h"

#include "../items/thumbnailreadergate.h"
#include "../transfer/orderserverprocess.h"

#include "core/etplatformindependent.h"
#include "order/etprogressevent.h"
#include "transfer/etnetworking.h"
#include "transfer/etuploadevents.h"
#include "ui/etinfocheckbox.h"
#include "ui/etinfocheckboxstack.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreencdbranch.h"
#include "wizard/etwizardscreencollectdata.h"
#include "wizard/etwizardscreennetbranch.h"
#include "wizard/etwizardscreennetorderbranch.h"
#include "wizard/etwizardscreenordersummary.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <memory>

namespace {

// A summary screen with a fixed text and, when asked, a browser.
class ScreensTestSummary : public ETWizardScreenOrderSummary
{
public:
    // The page is made here and handed over with setPage(), and the browser becomes its child, so
    // the page deletes it. Without a browser the screen still has a page, which lets
    // summaryPrint() test that case alone.
    ScreensTestSummary(ETOrderWizard *wizard, bool withBrowser)
        : ETWizardScreenOrderSummary(QStringLiteral("summary"), wizard)
    {
        auto *page = new QWidget;
        setPage(page);
        if (withBrowser)
            setBrowser(new QTextBrowser(page));
    }

    // Called by the base class while the screen is being shown. The fixed order number in the text
    // is what summaryPrint() looks for in the browser.
    QString summaryText() override
    {
        ++made;
        return QStringLiteral("<qt><b>Auftragsnummer:</b> 001001</qt>");
    }

    // Counts the calls of summaryText(), so a test can tell a text made anew from one kept from
    // the last showing.
    int made = 0;
};

} // namespace

// The screen bases: which screens take part on which road, the burn screen's phases, the
// summary's print button and the send screen's rate and time left.
class TestWizardScreens : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the first test and cleanup() after each test, which for a
    // test with a table means after each row. The pairing of a test with its table goes by name:
    // foo_data() fills the rows for foo(), so both have to be renamed together.
    void initTestCase();
    void cleanup();

    void appropriateByRoad_data();
    void appropriateByRoad();
    void burnPhases_data();
    void burnPhases();
    void burnStepsAreNewOnEveryVisit();
    void summaryPrint_data();
    void summaryPrint();
    void rateText_data();
    void rateText();
    void sendScreenEvents();
    void sendScreenShowsTheUploadedPrint();
    void sendScreenClosedWhileReadingAPicture();
};

void TestWizardScreens::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
}

// The hook set by summaryPrint() captures local variables by reference. Left in place, it would
// refer to dead variables as soon as that test returned, also when a failed check ends it early.
void TestWizardScreens::cleanup()
{
    ETRequesterController::setPrintDialogHookForTests({});
}

// The expected answer is a string with one fixed place for each kind of screen and a dash where
// the screen is skipped. One comparison thus covers them all, and a failure shows which kind went
// wrong.
void TestWizardScreens::appropriateByRoad_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("order");
    QTest::addColumn<bool>("cdForStore");
    QTest::addColumn<QString>("appropriate");

    // Plain screens, the CD branch, the network branch, its order road.
    QTest::newRow("online, before the login") << true << false << false << "P-N-";
    QTest::newRow("online, ordering") << true << true << false << "P-NO";
    // The order flag alone opens neither network place: the order road needs both flags, as the
    // row above shows.
    QTest::newRow("order flag without the network") << false << true << false << "P---";
    QTest::newRow("order CD for a store") << false << false << true << "PC--";
}

void TestWizardScreens::appropriateByRoad()
{
    QFETCH(bool, network);
    QFETCH(bool, order);
    QFETCH(bool, cdForStore);
    QFETCH(QString, appropriate);

    ETOrderWizard wizard;
    wizard.setNetworkBranch(network);
    wizard.setOrderBranch(order);
    wizard.setCDForStore(cdForStore);
    ETWizardScreen plain(QStringLiteral("plain"), &wizard);
    ETWizardScreenOrder orderScreen(QStringLiteral("order"), &wizard);
    ETWizardScreenCDBranch cd(QStringLiteral("cd"), &wizard);
    ETWizardScreenNetBranch net(QStringLiteral("net"), &wizard);
    ETWizardScreenNetOrderBranch netOrder(QStringLiteral("netorder"), &wizard);
    QString answers;
    // The letter P stands for two screens and appears when both take part. && binds tighter than
    // ?:, and the += comes last, so the whole condition picks one character.
    answers += plain.appropriate() && orderScreen.appropriate() ? u'P' : u'-';
    answers += cd.appropriate() ? u'C' : u'-';
    answers += net.appropriate() ? u'N' : u'-';
    answers += netOrder.appropriate() ? u'O' : u'-';
    QCOMPARE(answers, appropriate);

    // A screen that overrides nothing lets the customer through at once and waits.
    QVERIFY(plain.isComplete());
    QVERIFY(plain.leaveForward());
    QVERIFY(plain.leaveBackward());
    QVERIFY(plain.atShow());
    QVERIFY(!plain.doWork());
}

// The first column is a small script for burnPhases(): words separated by blanks, with the number
// joined to the word, so "begin16 step30 end16" starts action 16, adds 30 to the bar and ends
// action 16. An expected progress of -1 means the bar was reset, since QProgressBar::reset() puts
// the value one below the minimum, here 0.
void TestWizardScreens::burnPhases_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("warning");

    QTest::newRow("ISO image written") << "begin2 end2" << "ISO-Image geschrieben" << 100 << "";
    // The bar stands at 100 after end2, so the -1 proves that begin16 resets it rather than
    // finding it untouched.
    QTest::newRow("writing resets the bar") << "begin2 end2 begin16" << "Schreibe Daten auf CD" << -1 << "";
    // Ending the action fills the bar from 30 to 100 but leaves the status text of its beginning.
    QTest::newRow("data written") << "begin16 step30 end16" << "Schreibe Daten auf CD" << 100 << "";
    QTest::newRow("calibration keeps the bar") << "step30 begin4" << "Kalibrierung des Lasers" << 30 << "";
    QTest::newRow("closing the session")
        << "step10 begin32" << "Schliesse Session. Dieser Vorgang kann einige Minuten dauern." << 10 << "";
    QTest::newRow("checking resets the bar")
        << "step10 begin64" << "Die CD wird geprüft. Dieser Vorgang kann einige Minuten dauern." << -1 << "";
    QTest::newRow("finalising")
        << "begin128 end128" << "Finalisiere CD. Dieser Vorgang kann einige Minuten dauern." << -1 << "";
    QTest::newRow("code 0 changes nothing") << "step5 begin0 end0" << "" << 5 << "";
    // Collecting the files has no status text; the step's line shows it.
    QTest::newRow("collecting the files") << "step5 begin1 end1" << "" << 5 << "";
    // A code the screen doesn't know leaves text and bar as they were and is reported in the log,
    // with the number in decimal.
    QTest::newRow("unknown code") << "step5 begin256" << "" << 5 << "unknown action 256";
    QTest::newRow("burn begins") << "step5 burn" << "Starte Brennvorgang..." << -1 << "";
    QTest::newRow("burn ends") << "burn burnt" << "CD-Brennen beendet." << -1 << "";
    // The second cancel must leave the text and the reset bar exactly as the first one did.
    QTest::newRow("cancel twice") << "begin16 cancel cancel" << "Abbrechen..." << -1 << "";
}

void TestWizardScreens::burnPhases()
{
    QFETCH(QString, calls);
    QFETCH(QString, status);
    QFETCH(int, progress);
    QFETCH(QString, warning);

    ETOrderWizard wizard;
    ETWizardScreenCollectData screen(QStringLiteral("burnCDScreen"), &wizard);
    QVERIFY(screen.atShow());
    // The steps are given as a sum of the action codes, here 246. This has to follow atShow(),
    // which puts a new, empty step list in place. Code 1 is not among them, so the row that
    // collects files runs without a line for its step.
    screen.stepStack()->setSteps(2 | 4 | 16 | 32 | 64 | 128);
    // Clearing the log after the screen has been shown leaves just the messages of the scripted
    // calls for the checks below.
    const LogCapture log;
    LogCapture::clear();
    // The number is what follows the prefix: mid(5) of "begin64" gives "64". The words "burn" and
    // "burnt" are compared whole, because one begins with the other. Whatever matches nothing
    // counts as a cancel, so a misspelt word in the table would cancel the burn instead of
    // failing.
    for (const QString &call : calls.split(QLatin1Char(' '))) {
        if (call.startsWith(QLatin1String("begin")))
            screen.beginAction(call.mid(5).toUInt());
        else if (call.startsWith(QLatin1String("end")))
            screen.endAction(call.mid(3).toUInt());
        else if (call.startsWith(QLatin1String("step")))
            screen.increaseProgress(call.mid(4).toInt());
        else if (call == QLatin1String("burn"))
            screen.beginBurn();
        else if (call == QLatin1String("burnt"))
            screen.endBurn();
        else
            screen.cancel();
    }
    QCOMPARE(screen.statusLabel()->text(), status);
    QCOMPARE(screen.progressBar()->value(), progress);
    QCOMPARE(screen.isCancelled(), calls.contains(QLatin1String("cancel")));
    // Rows without a warning also check that no unknown action was logged, so a known code that
    // loses its case is noticed even if text and bar happen to fit.
    if (!warning.isEmpty())
        QVERIFY2(LogCapture::text().contains(warning), qPrintable(LogCapture::text()));
    else
        QVERIFY(!LogCapture::text().contains(QLatin1String("unknown action")));
}

// The first visit is left with one step done, one working and a cancel, so the second atShow() has
// something of each kind to clear away.
void TestWizardScreens::burnStepsAreNewOnEveryVisit()
{
    ETOrderWizard wizard;
    ETWizardScreenCollectData screen(QStringLiteral("burnCDScreen"), &wizard);
    QVERIFY(screen.atShow());
    screen.stepStack()->setSteps(2 | 16);
    screen.beginAction(2);
    screen.endAction(2);
    screen.beginAction(16);
    QCOMPARE(screen.stepStack()->line(2)->state(), ETInfoCheckBox::Done);
    QCOMPARE(screen.stepStack()->line(16)->state(), ETInfoCheckBox::Working);
    screen.cancel();

    QVERIFY(screen.atShow());
    QVERIFY(!screen.isCancelled());
    QCOMPARE(screen.statusLabel()->text(), QString());
    // Exactly one step list may hang below the page. An old one merely marked with deleteLater()
    // would still be found here, as no event loop runs between the two visits.
    QCOMPARE(screen.page()->findChildren<ETInfoCheckBoxStack *>().size(), 1);
    // The new list has no lines until setSteps() is called again, so asking for step 16 gives
    // null.
    QVERIFY(!screen.stepStack()->line(16));
}

void TestWizardScreens::summaryPrint_data()
{
    QTest::addColumn<bool>("withBrowser");
    QTest::addColumn<bool>("printAccepted");
    QTest::addColumn<bool>("printed");

    QTest::newRow("printed") << true << true << true;
    QTest::newRow("print dialog cancelled") << true << false << false;
    // The dialog would be accepted here, so the missing browser is the one reason why nothing gets
    // printed.
    QTest::newRow("no browser") << false << true << false;
}

void TestWizardScreens::summaryPrint()
{
    QFETCH(bool, withBrowser);
    QFETCH(bool, printAccepted);
    QFETCH(bool, printed);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("bon.pdf"));
    int dialogs = 0;
    // Stands in for the print dialog. The printer is directed to a PDF file before the answer is
    // given, so no real printer is used, and the existence of the file tells whether printing took
    // place. A false answer acts as a cancelled dialog.
    ETRequesterController::setPrintDialogHookForTests([&](QPrinter *printer) {
        ++dialogs;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printAccepted;
    });
    ETOrderWizard wizard;
    ScreensTestSummary screen(&wizard, withBrowser);
    // Every showing makes the text anew.
    QVERIFY(screen.atShow());
    QVERIFY(screen.atShow());
    // Without a browser the text isn't even made, hence 0 calls after two showings.
    QCOMPARE(screen.made, withBrowser ? 2 : 0);
    if (withBrowser)
        QVERIFY(screen.browser()->toPlainText().contains(QLatin1String("001001")));
    screen.printBon();
    // With no browser to print from, printBon() has to stop before it asks for a printer.
    QCOMPARE(dialogs, withBrowser ? 1 : 0);
    // QFileInfo reports size 0 for a file that doesn't exist, so one comparison covers both
    // outcomes.
    QCOMPARE(QFileInfo(pdf).size() > 0, printed);
}

// The time left follows from the average rate so far: (total - sent) * elapsed / sent. The casts
// to qint64 matter, because QtTest insists that each value has exactly the type of its column.
void TestWizardScreens::rateText_data()
{
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");

    constexpr qint64 kb = 1024;
    QTest::newRow("nothing sent yet") << qint64(0) << 100 * kb << qint64(5000) << "";
    // No time has passed, so there is nothing to divide by; the text stays empty up to 999 ms, as
    // the next row shows.
    QTest::newRow("at 0 ms") << 10 * kb << 100 * kb << qint64(0) << "";
    QTest::newRow("before a second has passed") << 10 * kb << 100 * kb << qint64(999) << "";
    // 10 KB in 10 s make 1 KB/s, and 69 - 10 = 59 KB are left, which takes 59 s. Minutes don't
    // appear while they are zero.
    QTest::newRow("59 seconds left") << 10 * kb << 69 * kb << qint64(10000)
                                     << "(1,00 KB/s, Geschätzte Dauer: 59 Sek.)";
    QTest::newRow("minutes left") << 10 * kb << 100 * kb << qint64(10000)
                                  << "(1,00 KB/s, Geschätzte Dauer: 1 Min. 30 Sek.)";
    // 3720 - 20 = 3700 KB at 1 KB/s are 3600 + 60 + 40 seconds.
    QTest::newRow("3700 seconds left") << 20 * kb << 3720 * kb << qint64(20000)
                                       << "(1,00 KB/s, Geschätzte Dauer: 1 Std. 1 Min. 40 Sek.)";
    // 90061 s are 25 * 3600 + 60 + 1. Hours go on counting past 24 instead of starting again at 1.
    QTest::newRow("over a day left, no wrap") << 10 * kb << (10 + 90061) * kb << qint64(10000)
                                              << "(1,00 KB/s, Geschätzte Dauer: 25 Std. 1 Min. 1 Sek.)";
    QTest::newRow("all sent") << 2048 * kb << 2048 * kb << qint64(2000)
                              << "(1.024,00 KB/s, Geschätzte Dauer: 0 Sek.)";
    // One byte in an hour against 2^50 bytes would give an absurd time. The expected text is 277 *
    // 3600 + 46 * 60 + 40 = 1000000 seconds, so the estimate is held at that limit, and the rate
    // rounds to 0,00.
    QTest::newRow("a slow start of a huge order")
        << qint64(1) << (qint64(1) << 50) << qint64(3600000)
        << "(0,00 KB/s, Geschätzte Dauer: 277 Std. 46 Min. 40 Sek.)";
}

void TestWizardScreens::rateText()
{
    QFETCH(qint64, sent);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);
    // Numbers in the program's language, whatever the system's.
    const LumoTest::ApplicationLocale german(QStringLiteral("de_DE"));
    QCOMPARE(ETWizardScreenSendViaNet::rateText(sent, total, elapsedMs), text);
}

void TestWizardScreens::sendScreenEvents()
{
    ETOrderWizard wizard;
    ETWizardScreenSendViaNet screen(QStringLiteral("sendViaNet"), &wizard);
    QVERIFY(screen.atShow());
    // Showing the screen registers it with the networking singleton as the receiver of upload
    // events.
    QCOMPARE(ETNetworking::instance()->eventReceiver(), &screen);
    QProgressBar *bar = screen.progressBar();
    // sendEvent() delivers at once and doesn't take ownership, so a temporary event is enough: it
    // lives until the call returns. The result tells whether the screen handled the event.
    const auto send = [&screen](ETEvent &&event) { return QCoreApplication::sendEvent(&screen, &event); };

    QVERIFY(send(ETUploadProgressTotalEvent(4096)));
    QCOMPARE(bar->maximum(), 4096);
    QCOMPARE(bar->value(), 0);
    // Without a transfer clock there is no rate to tell.
    QVERIFY(send(ETUploadProgressEvent(1000)));
    QCOMPARE(bar->value(), 1000);
    QCOMPARE(screen.statusLabel()->text(), QStringLiteral("Senden der Bilder via Netz"));
    // A smaller count than the last must not move the bar back.
    QVERIFY(send(ETUploadProgressEvent(500)));
    QCOMPARE(bar->value(), 1000);
    // A new total begins a new count, so here the bar does return to 0.
    QVERIFY(send(ETUploadProgressTotalEvent(8192)));
    QCOMPARE(bar->value(), 0);
    // This event carries no amount and moves the bar on by one.
    QVERIFY(send(ETProgressEvent()));
    QCOMPARE(bar->value(), 1);
    // An order beyond what an int counts still fills the bar in proportion.
    const qint64 huge = qint64(5) << 30;
    // 5 * 2^30 is 5368709120, more than twice the largest int, while QProgressBar counts in int.
    // The screen must scale both total and progress, so the check compares the proportion and
    // allows for rounding.
    QVERIFY(send(ETUploadProgressTotalEvent(huge)));
    QVERIFY(send(ETUploadProgressEvent(huge / 2)));
    QVERIFY(qAbs(double(bar->value()) / bar->maximum() - 0.5) < 0.001);

    QVERIFY(send(ETSetTextEvent(QStringLiteral("Bilder übertragen"))));
    QCOMPARE(screen.statusLabel()->text(), QStringLiteral("Bilder übertragen"));
    QVERIFY(send(ETUploadOrderDataEvent()));
    QCOMPARE(screen.pictureLabel()->text(), QStringLiteral("<qt>Übertragung der Bestelldaten</qt>"));
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("print.jpg"));
    QVERIFY(QImage(QSize(400, 300), QImage::Format_RGB32).save(picture, "JPEG"));
    QVERIFY(send(ETUploadImageEvent(picture)));
    // The picture is read in the background, so the label gets its pixmap some time after the
    // event was handled.
    QTRY_VERIFY_WITH_TIMEOUT(!screen.pictureLabel()->pixmap().isNull(), LumoTest::busyMachineWaitMs);
    QVERIFY(screen.pictureLabel()->pixmap().width() <= 200);

    // After a cancel neither the order data nor a picture changes the picture label.
    screen.cancel();
    // The events still count as handled after a cancel; they just have no effect on the label.
    QVERIFY(send(ETUploadOrderDataEvent()));
    QVERIFY(send(ETUploadImageEvent(picture)));
    QCOMPARE(screen.pictureLabel()->text(), QString());
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);

    // Leaving forward gives the events up as well.
    QVERIFY(screen.atShow());
    QVERIFY(screen.leaveForward());
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);
}

void TestWizardScreens::sendScreenShowsTheUploadedPrint()
{
    // A print as large as those the upload sends, red on the left and blue on the right: read
    // at full size it would hold the screen's thread for a good while.
    QTemporaryDir folder;
    // JPEG keeps the two halves apart well enough for the colour checks at the end, which leave
    // room for its losses.
    const QString print = folder.filePath(QStringLiteral("I_0.jpg"));
    QImage large(QSize(3600, 2400), QImage::Format_RGB32);
    large.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved in the next one.
    QPainter(&large).fillRect(0, 0, 1800, 2400, Qt::red);
    QVERIFY(large.save(print, "JPEG", 90));

    // The image loaders read the picture, and the gate notes where.
    ThumbnailReaderGate gate(true);
    ETOrderWizard wizard;
    ETWizardScreenSendViaNet screen(QStringLiteral("sendViaNet"), &wizard);
    QVERIFY(screen.atShow());
    const QString upload = screen.pictureLabel()->text();
    // The unique_ptr lives until the end of the full expression, so the event outlasts its
    // delivery and is freed right after it.
    QVERIFY(QCoreApplication::sendEvent(&screen, std::make_unique<ETUploadImageEvent>(print).get()));
    // Handling the event read nothing: the label changes once the picture has been read
    // elsewhere.
    QCOMPARE(screen.pictureLabel()->text(), upload);
    QTRY_VERIFY_WITH_TIMEOUT(!screen.pictureLabel()->pixmap().isNull(), LumoTest::busyMachineWaitMs);
    QVERIFY(gate.readElsewhere());
    // The reader is asked for a box of 200 by 150, and the picture keeps its shape within it: 3600
    // by 2400 is 3:2, so 200 wide gives a height of 133.
    QCOMPARE(gate.requested(), QSize(200, 150));
    const QImage shown = screen.pictureLabel()->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(200, 133));
    // Both points lie at middle height and 60 pixels from the colour border at x = 100, where
    // scaling blends red and blue.
    const QColor left = shown.pixelColor(40, 66);
    const QColor right = shown.pixelColor(160, 66);
    QVERIFY2(left.red() > 240 && left.blue() < 16, qPrintable(left.name()));
    QVERIFY2(right.blue() > 240 && right.red() < 16, qPrintable(right.name()));
}

// Checks the order of events when a screen dies with one picture being read and another event
// still queued.
void TestWizardScreens::sendScreenClosedWhileReadingAPicture()
{
    ThumbnailReaderGate gate(false, Qt::green);
    ETOrderWizard wizard;
    // Held by pointer so the screen can be destroyed in the middle of the test, while the wizard
    // it belongs to still exists.
    auto screen = std::make_unique<ETWizardScreenSendViaNet>(QStringLiteral("sendViaNet"), &wizard);
    // A failed check returns from the test early. The guard then still opens the gate, so a reader
    // waiting there can go on. It is declared after the screen and thus runs before the screen is
    // destroyed.
    const auto openAtEnd = qScopeGuard([&gate] { gate.open(); });
    QVERIFY(screen->atShow());
    ETEvent::post<ETUploadImageEvent>(screen.get(), QStringLiteral("/pool/I_0.jpg"));
    // Waiting runs the event loop, which delivers the posted event; the path at the gate proves
    // that the first picture is now being read.
    QTRY_COMPARE_WITH_TIMEOUT(gate.paths(), QStringList({QStringLiteral("/pool/I_0.jpg")}), LumoTest::busyMachineWaitMs);
    // Stays in the queue, because no event loop runs between here and the end of the screen. Qt
    // drops the events queued for an object when that object is destroyed.
    ETEvent::post<ETUploadImageEvent>(screen.get(), QStringLiteral("/pool/I_1.jpg"));

    // The wizard closes the screen while the picture is being read; what the reading brings
    // and the events still on their way reach nothing.
    gate.openOnClosing();
    gate.closing();
    screen.reset();
    // Gives anything still queued its chance to arrive, so a late delivery to the dead screen
    // would show up inside this test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Neither cancel() nor leaveForward() was called, so it is the end of the screen that must
    // give up the receiver.
    QCOMPARE(ETNetworking::instance()->eventReceiver(), nullptr);
}

LUMO_TEST(TestWizardScreens)
#include "tst_wizardscreens.moc"
