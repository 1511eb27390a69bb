/*
 * Exercises a controller that shows a modal progress dialog and remembers its text, range and
 * value so that the dialog can be closed, for instance for a message box, and opened again. The
 * tests drive the controller through open, setters, close and reopen, and look at the real
 * QProgressDialog in between. Cancelling is tested both as a flag to poll and as a handler called
 * at the press. One test feeds the controller with signals from a worker thread, and others cover
 * its parent window and batch mode, where no dialog appears.
 */
#include "lumotest.h"

#include "app/etapplicationfactory.h"
#include "app/etmainwindow.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace {

// The progress signals of a worker thread.
class ProgressSource : public QObject
{
    Q_OBJECT
signals:
    // The first two signals are connected to the two overloads of increaseProgress, the third to
    // setProgress.
    void stepped();
    void steppedBy(int step);
    void reached(int value);
};

} // namespace

// Every test creates its own controller, so the remembered dialog state does not pass from one to
// the next. Batch mode is the exception, as it is set on a class and not on an object.
class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void opensWithItsLook();
    void aLongLabelFitsTheDialog();
    void increaseProgressReachesMaximum();
    void closeAndReopenKeepState();
    void reopenWhileShownChangesNothing();
    void cancelIsForgottenAfterClose();
    void cancelHandlerCalledAtThePress();
    void callsWithoutDialogAreIgnored();
    void progressSignalsDriveTheDialog();
    void sitsOnTheMainWindow();
    void batchModeShowsNothing();
};

// Batch mode is switched off here and not at the end of the one test that turns it on, because Qt
// Test runs cleanup after a failed test too.
void TestProgressDialog::cleanup()
{
    ETRequesterController::setBatchMode(false);
}

// The arguments of open are the label, the maximum and the starting value; the minimum is expected
// to be 0.
void TestProgressDialog::opensWithItsLook()
{
    ETProgressDialogController controller;
    controller.open(QStringLiteral("Bilder werden kopiert"), 10, 4);
    QProgressDialog *dialog = controller.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bitte warten"));
    QCOMPARE(dialog->labelText(), QStringLiteral("Bilder werden kopiert"));
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 10);
    QCOMPARE(dialog->value(), 4);
    // The size is fixed regardless of the label, which is why aLongLabelFitsTheDialog has to check
    // shortening.
    QCOMPARE(dialog->size(), QSize(300, 100));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const auto *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    controller.close(0);
}

// A folder's path in the label is shortened in its middle to fit the dialog's fixed width, the
// whole label is its tip, and a reopened dialog shortens the whole label again.
void TestProgressDialog::aLongLabelFitsTheDialog()
{
    const QString path = QStringLiteral("/home/kunde/Bilder/Urlaub in Italien/2024 Sommer/Netzlaufwerk/Sizilien");
    const QString label = QStringLiteral("Der Ordner %1 wird gelesen...").arg(path);
    // Puts a short line in front, to show that shortening works line by line and keeps the line
    // break.
    const QString second = QStringLiteral("Kurz\n") + label;
    ETProgressDialogController controller;
    controller.open(label, 0, 0);
    for (const QString &whole : {label, second}) {
        controller.setLabelText(whole);
        // Round 0 sees the label as just set, round 1 the same label after close and reopen.
        // Shortening an already shortened text, or losing the whole one, would show in the second
        // round.
        for (int round = 0; round < 2; ++round) {
            // Fetched anew in each round, because the dialog was closed and reopened at the end of
            // the previous one.
            QProgressDialog *dialog = controller.dialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->size(), QSize(300, 100));
            const auto *shown = dialog->findChild<QLabel *>();
            QVERIFY(shown);
            const QStringList lines = shown->text().split(QLatin1Char('\n'));
            // One line more than there are breaks: one for the first text, two for the second.
            QCOMPARE(lines.size(), int(whole.count(QLatin1Char('\n'))) + 1);
            for (const QString &line : lines) {
                // Leaves 20 pixels for margins, so a line may take up at most 280 of the 300.
                QVERIFY2(shown->fontMetrics().horizontalAdvance(line) <= dialog->width() - 20, qPrintable(line));
            }
            // The last line holds the path in both texts. Checking its beginning and its end
            // together proves that the cut lies in the middle.
            QVERIFY2(lines.constLast().startsWith(QStringLiteral("Der Ordner /home/")), qPrintable(lines.constLast()));
            QVERIFY2(lines.constLast().endsWith(QStringLiteral("wird gelesen...")), qPrintable(lines.constLast()));
            QCOMPARE(dialog->toolTip(), whole);
            // Closing and reopening after both rounds also leaves a dialog open for the next text,
            // and the one left after the loop is closed below.
            controller.close(0);
            controller.reopen();
        }
    }
    controller.close(0);
}

// Counts up to the maximum and back again; a negative step is allowed.
void TestProgressDialog::increaseProgressReachesMaximum()
{
    ETProgressDialogController controller;
    controller.open(QStringLiteral("x"), 3, 0);
    controller.increaseProgress();
    controller.increaseProgress();
    controller.increaseProgress();
    // Reaching the maximum neither resets nor hides the dialog: the task closes it.
    QCOMPARE(controller.dialog()->value(), 3);
    QVERIFY(controller.dialog()->isVisible());
    // From 3 a step of -2 leads to 1, so the dialog can still be moved after it was full.
    controller.increaseProgress(-2);
    QCOMPARE(controller.dialog()->value(), 1);
    controller.close(0);
}

// What comes back after a reopen is the latest state, label "Seite 7" and value 7, not the "Seite
// 1" and 2 passed to open. The maximum of 20 was never changed and stays.
void TestProgressDialog::closeAndReopenKeepState()
{
    ETProgressDialogController controller;
    controller.open(QStringLiteral("Seite 1"), 20, 2);
    controller.setProgress(7);
    controller.setLabelText(QStringLiteral("Seite 7"));
    controller.close(0);
    QVERIFY(!controller.isOpen());

    controller.reopen();
    QProgressDialog *dialog = controller.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), QStringLiteral("Seite 7"));
    QCOMPARE(dialog->maximum(), 20);
    QCOMPARE(dialog->value(), 7);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bitte warten"));
    controller.close(0);
}

// Closing the first dialog leaves a remembered state behind. Calling reopen while the second is
// shown must neither bring that state back nor replace the dialog, hence the comparison of the
// pointers.
void TestProgressDialog::reopenWhileShownChangesNothing()
{
    ETProgressDialogController controller;
    controller.open(QStringLiteral("a"), 5, 1);
    controller.close(0);
    controller.open(QStringLiteral("b"), 9, 3);
    QProgressDialog *shown = controller.dialog();
    controller.reopen();
    QCOMPARE(controller.dialog(), shown);
    QCOMPARE(shown->labelText(), QStringLiteral("b"));
    QCOMPARE(shown->value(), 3);
    controller.close(0);
}

// A press counts for the dialog it was made in. The flag goes with close, and reopening does not
// restore it.
void TestProgressDialog::cancelIsForgottenAfterClose()
{
    ETProgressDialogController controller;
    controller.open(QStringLiteral("x"), 5, 0);
    QVERIFY(!controller.wasCanceled());
    auto *cancel = controller.dialog()->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(controller.wasCanceled());
    controller.close(0);
    QVERIFY(!controller.wasCanceled());
    controller.reopen();
    QVERIFY(!controller.wasCanceled());
    controller.close(0);
}

void TestProgressDialog::cancelHandlerCalledAtThePress()
{
    // A task waiting for a transfer learns of the press at once, without polling; the
    // handler stays for a dialog reopened after a message box.
    ETProgressDialogController controller;
    int calls = 0;
    // Set before open on purpose: the handler belongs to the controller and not to one dialog, so
    // it has to survive the close and reopen below.
    controller.setCancelHandler([&] { ++calls; });
    controller.open(QStringLiteral("x"), 5, 0);
    controller.close(0);
    controller.reopen();
    auto *cancel = controller.dialog()->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QCOMPARE(calls, 1);
    QVERIFY(controller.wasCanceled());

    controller.close(0);
    // An empty function removes the handler. The next press must leave the counter at 1.
    controller.setCancelHandler({});
    controller.reopen();
    controller.dialog()->findChild<QPushButton *>()->click();
    QCOMPARE(calls, 1);
    controller.close(0);
}

// Setters called before any dialog exists must neither fail nor leave traces that a later reopen
// would show.
void TestProgressDialog::callsWithoutDialogAreIgnored()
{
    ETProgressDialogController controller;
    controller.setProgress(3);
    controller.increaseProgress(2);
    controller.setMaximum(8);
    controller.setLabelText(QStringLiteral("ignored"));
    controller.setCancelButtonText(QStringLiteral("ignored"));
    controller.close(0);
    QVERIFY(!controller.wasCanceled());
    // Nothing of the above was remembered: a reopen shows the state of construction.
    controller.reopen();
    QCOMPARE(controller.dialog()->maximum(), 0);
    QCOMPARE(controller.dialog()->labelText(), QString());
    controller.close(0);
}

// Checks the order and the count of the steps: a signal handled twice or not at all would change
// the recorded values.
void TestProgressDialog::progressSignalsDriveTheDialog()
{
    // A worker reports its steps through signals; each one moves the bar exactly once.
    ProgressSource source;
    ETProgressDialogController controller;
    controller.open(QStringLiteral("x"), 100, 0);
    QList<int> values;
    // Notes the value after each signal, so that the whole course is compared and not just the
    // final 100.
    const auto record = [&]() { values.append(controller.dialog()->value()); };
    using Controller = ETProgressDialogController;
    // increaseProgress is overloaded, so qOverload has to pick the version that fits the arguments
    // of the signal.
    connect(&source, &ProgressSource::stepped, &controller, qOverload<>(&Controller::increaseProgress));
    connect(&source, &ProgressSource::steppedBy, &controller, qOverload<int>(&Controller::increaseProgress));
    connect(&source, &ProgressSource::reached, &controller, &ETProgressDialogController::setProgress);
    // Connected after the controller, so they see the value the signal left.
    connect(&source, &ProgressSource::stepped, &controller, record);
    connect(&source, &ProgressSource::steppedBy, &controller, record);
    connect(&source, &ProgressSource::reached, &controller, record);

    // The signals are emitted in the worker thread while the controller lives in the test's
    // thread, so Qt queues the calls and runs them there, in the order of emission. The dialog is
    // therefore touched only in its own thread.
    std::unique_ptr<QThread> worker(QThread::create([&source]() {
        emit source.stepped();
        emit source.stepped();
        emit source.steppedBy(5);
        emit source.reached(40);
        emit source.stepped();
        emit source.steppedBy(-3);
        emit source.reached(100);
    }));
    worker->start();
    // wait blocks the test's thread without handling events, so the queued calls are still pending
    // when it returns.
    QVERIFY(worker->wait(10000));
    // Runs the event loop until the list matches. From 0 the steps give 1 and 2, then 5 more make
    // 7, the value is set to 40, one step gives 41, -3 gives 38, and the last is set to 100.
    QTRY_COMPARE(values, (QList<int>{1, 2, 7, 40, 41, 38, 100}));
    controller.close(0);
}

// The parent is looked up when the dialog opens: none without a main window, otherwise the
// existing one.
void TestProgressDialog::sitsOnTheMainWindow()
{
    // A main window left over from elsewhere would give the first dialog a parent, so it is
    // removed first.
    ETApplicationFactory::deleteMainWindowForTests();
    {
        ETProgressDialogController controller;
        controller.open(QStringLiteral("x"), 1, 0);
        QVERIFY(!controller.dialog()->parentWidget());
    }
    ETMainWindow mainWindow;
    // Created after the main window and so destroyed before it, which keeps the parent alive as
    // long as the controller.
    ETProgressDialogController controller;
    controller.open(QStringLiteral("x"), 1, 0);
    QCOMPARE(controller.dialog()->parentWidget(), &mainWindow);
    controller.close(0);
}

// In batch mode open shows nothing, and the calls a task makes afterwards have to remain harmless.
// wasCanceled stays false, so a task that polls it carries on.
void TestProgressDialog::batchModeShowsNothing()
{
    ETRequesterController::setBatchMode(true);
    ETProgressDialogController controller;
    controller.open(QStringLiteral("x"), 3, 0);
    QVERIFY(!controller.isOpen());
    controller.increaseProgress();
    QVERIFY(!controller.wasCanceled());
}

LUMO_TEST(TestProgressDialog)
#include "tst_progressdialog.moc"
