/*
 * Exercises the dialogs of ETPhotoFunDialogFactory with nobody at the screen. A test installs a
 * hook that is handed the dialog, or the font or colour request, and returns the answer a user
 * would give; the test then compares what the hook saw and what the factory reported. The hooks
 * capture locals of the test function by reference, so they may only be called while that function
 * runs. The factory is a singleton, and settings such as the point size limit, the colour target
 * and batch mode are therefore put back by the tests that change them.
 */
#include "lumotest.h"

#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "editor/etphotofundialogfactory.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etpushbutton.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>

#include <memory>

namespace {

// Copies the texts out, because the dialog is only at hand inside the hook. findChildren searches
// at any depth and ignores visibility, so hidden labels are included.
QStringList edLabelTexts(QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// The text must match exactly. Null means that no such box exists, which the callers read as "not
// offered".
QCheckBox *edCheckBox(QWidget *dialog, const QString &text)
{
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

} // namespace

class TestEditorDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The dialogs paint with the shipped appearance colours.
    void initTestCase() { ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR)); }
    void cleanupTestCase() { ETPlatformIndependent::resetForTests(); }
    // Runs after each data row, also when a failed check has left the test function early.
    void cleanup() { ETPhotoFunDialogFactory::clearAnswers(); }

    void finishEditing_data();
    void finishEditing();
    void finishEditingNamesExistingButtons();
    void marginWarning_data();
    void marginWarning();
    void fontDialogLimit_data();
    void fontDialogLimit();
    void colourDialog();
    void nothingShownInBatchMode();
};

// Each row pairs a state of the product with the offer expected for it. An incomplete product
// loses the cart box but may keep the save box; a product in the cart has no save box even when it
// is modified.
void TestEditorDialogs::finishEditing_data()
{
    QTest::addColumn<bool>("inCart");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("complete");
    // What the dialog offers: the cart box's text (empty: none), the save box (absent,
    // offered ticked or not) and a label that must be shown.
    QTest::addColumn<QString>("cartBox");
    // An int, so that the hook can compare it directly with int(isChecked()), which is 0 or 1.
    QTest::addColumn<int>("saveBox"); // -1 none, 0 unticked, 1 ticked
    // Compared with whole label texts, so the markup has to match too.
    QTest::addColumn<QString>("label");

    QTest::newRow("unchanged, saved, complete")
        << false << false << true << true << "in den Warenkorb legen" << -1
        << "<b>Das Produkt ist im aktuellen Zustand bereits gespeichert.</b>";
    QTest::newRow("unchanged, never saved, complete")
        << false << false << false << true << "in den Warenkorb legen" << -1
        << "<b>Das Produkt wurde nicht verändert, und kann deshalb nicht gespeichert werden.</b>";
    // Saving, the choice that loses nothing, is offered ticked.
    QTest::newRow("modified, complete") << false << true << false << true << "in den Warenkorb legen" << 1
                                        << "<qt>Sie können das Produkt jetzt</qt>";
    QTest::newRow("modified, incomplete")
        << false << true << false << false << "" << 1
        << "<qt><b>Das Produkt ist nicht vollständig und kann so nicht bestellt werden.</b></qt>";
    QTest::newRow("in the cart, complete")
        << true << true << true << true << "Änderungen im Warenkorb übernehmen" << -1
        << "<b>Das Produkt liegt bereits im Warenkorb und kann deshalb nicht gespeichert werden.</b>";
    QTest::newRow("in the cart, incomplete")
        << true << true << true << false << "" << -1
        << "<qt><b>Das Produkt ist nicht vollständig und kann so nicht bestellt werden.</b>Die Änderungen können "
           "nicht in den Warenkorb übernommen werden.</qt>";
}

// Shows the dialog four times per row: boxes left as offered or all ticked, each confirmed and
// cancelled.
void TestEditorDialogs::finishEditing()
{
    QFETCH(bool, inCart);
    QFETCH(bool, modified);
    QFETCH(bool, saved);
    QFETCH(bool, complete);
    QFETCH(QString, cartBox);
    QFETCH(int, saveBox);
    QFETCH(QString, label);

    for (const bool tick : {false, true}) {
        for (const bool confirm : {true, false}) {
            // Starting values for a hook that finds nothing. If the hook did not run at all, the
            // empty title would fail the first comparison.
            bool offeredCart = false;
            int offeredSave = -1;
            QStringList labels;
            QString title;
            int width = 0;
            ETPhotoFunDialogFactory::setDialogHookForTests([&](QDialog *dialog) {
                title = dialog->windowTitle();
                width = dialog->width();
                labels = edLabelTexts(dialog);
                // An empty text means no cart box is expected. Looking it up anyway could match a
                // box that has no text.
                QCheckBox *cart = cartBox.isEmpty() ? nullptr : edCheckBox(dialog, cartBox);
                QCheckBox *save = edCheckBox(dialog, QStringLiteral("speichern"));
                offeredCart = cart != nullptr;
                // Read before the loop below ticks the boxes; afterwards the state they were
                // offered in would be lost.
                offeredSave = save ? int(save->isChecked()) : -1;
                // Without tick the boxes stay as offered and are not cleared, so a save box
                // offered ticked still counts as ticked.
                if (tick) {
                    for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                        box->setChecked(true);
                }
                return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            // Both start as true, so a false afterwards proves that finishEditing() wrote it, even
            // where no box was offered.
            bool addToCart = true;
            bool save = true;
            const bool result =
                ETPhotoFunDialogFactory::instance()->finishEditing(&addToCart, &save, inCart, modified, saved, complete);
            QCOMPARE(title, QStringLiteral("Bearbeitung beenden"));
            // Room for the title in a bold font beside the window's icon and buttons.
            QFont bold = QApplication::font();
            bold.setBold(true);
            QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 120, qPrintable(QString::number(width)));
            QCOMPARE(result, confirm);
            QCOMPARE(offeredCart, !cartBox.isEmpty());
            QCOMPARE(offeredSave, saveBox);
            QVERIFY2(labels.contains(label), qPrintable(labels.join(QLatin1Char('\n'))));
            // A result is true only for a box that was offered and is ticked.
            QCOMPARE(addToCart, offeredCart && tick);
            // Confirm plays no part here: a cancelled dialog reports its boxes as well. For
            // "modified, complete" (saveBox 1) save is true with or without tick; for a row with
            // saveBox -1 it is false both times.
            QCOMPARE(save, saveBox >= 0 && (tick || saveBox == 1));
        }
    }
}

// Uses a state the table above lacks: modified, saved before, complete and not in the cart.
void TestEditorDialogs::finishEditingNamesExistingButtons()
{
    QStringList labels;
    ETPhotoFunDialogFactory::setDialogHookForTests([&](QDialog *dialog) {
        labels = edLabelTexts(dialog);
        return int(QDialog::Rejected);
    });
    bool addToCart = false;
    bool save = false;
    ETPhotoFunDialogFactory::instance()->finishEditing(&addToCart, &save, false, true, true, true);

    // Every button the texts name in quotes is one the customer finds in the head bar.
    std::unique_ptr<QWidget> bar(ETHeadlineController::instance()->createHeadBar());
    // The buttons are recognised by their tool tips, so a text in the dialog has to quote the tool
    // tip word for word.
    QStringList buttons;
    for (const ETPushButton *button : bar->findChildren<ETPushButton *>())
        buttons << button->toolTip();
    // The group captures what stands between two quotation marks, without the marks themselves.
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    int named = 0;
    for (const QString &label : std::as_const(labels)) {
        for (const QRegularExpressionMatch &match : quoted.globalMatch(label)) {
            ++named;
            QVERIFY2(buttons.contains(match.captured(1)), qPrintable(match.captured(1)));
        }
    }
    // Without this the test would pass when no label quotes anything, as the loop would then check
    // nothing.
    QVERIFY(named > 0);
}

// The expected text is only the beginning of the label. The image row warns of trimming, while the
// others ask the user to move the area away from the edge; type 32 gets the general word
// "Bereich".
void TestEditorDialogs::marginWarning_data()
{
    QTest::addColumn<int>("areaType");
    QTest::addColumn<QString>("start");
    QTest::newRow("image") << 2 << "<qt>Das Bild könnte durch die Produktion angeschnitten werden";
    QTest::newRow("text") << 4 << "<qt>Bitte schieben Sie den Text nicht so nah an den Rand.";
    QTest::newRow("calendar grid") << 8 << "<qt>Bitte schieben Sie das Kalendarium nicht so nah an den Rand.";
    QTest::newRow("image background") << 32 << "<qt>Bitte schieben Sie den Bereich nicht so nah an den Rand.";
}

// The return value is the state of the "do not show again" box, whichever way the dialog was
// closed.
void TestEditorDialogs::marginWarning()
{
    QFETCH(int, areaType);
    QFETCH(QString, start);
    for (const bool tick : {false, true}) {
        QStringList labels;
        bool offeredUnticked = false;
        ETPhotoFunDialogFactory::setDialogHookForTests([&](QDialog *dialog) {
            labels = edLabelTexts(dialog);
            QCheckBox *box = edCheckBox(dialog, QStringLiteral("Diesen Dialog nicht wieder anzeigen."));
            // Leaves offeredUnticked false, so a missing box fails the check below instead of
            // dereferencing null.
            if (!box)
                return int(QDialog::Accepted);
            // Has to come before setChecked(), which overwrites the offered state.
            offeredUnticked = box->isEnabled() && !box->isChecked();
            box->setChecked(tick);
            // Closed by the window's button: only the box counts.
            return int(QDialog::Rejected);
        });
        QCOMPARE(ETPhotoFunDialogFactory::instance()->marginWarning(areaType), tick);
        QVERIFY(offeredUnticked);
        // Also guards the next line: first() needs a list that is not empty.
        QCOMPARE(labels.size(), 1);
        QVERIFY2(labels.first().startsWith(start), qPrintable(labels.first()));
    }
}

// The hook picks 36 points in each row. A limit of 24 cuts that to 24, -1 lets the 36 through, and
// cancelling keeps the 11 points set beforehand.
void TestEditorDialogs::fontDialogLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("points");
    QTest::newRow("above the limit") << 24 << true << 24;
    QTest::newRow("no limit") << -1 << true << 36;
    QTest::newRow("cancelled") << 24 << false << 11;
}

void TestEditorDialogs::fontDialogLimit()
{
    QFETCH(int, limit);
    QFETCH(bool, confirm);
    QFETCH(int, points);
    ETPhotoFunDialogFactory *factory = ETPhotoFunDialogFactory::instance();
    // The factory keeps its font between calls, so each row sets a known one first.
    factory->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    factory->setMaxPointSize(limit);
    QFont offered;
    ETPhotoFunDialogFactory::setFontHookForTests([&](bool *ok, const QFont &initial) {
        offered = initial;
        *ok = confirm;
        // Returned even when ok is false; the "cancelled" row shows that the factory then ignores
        // it.
        return QFont(QStringLiteral("DejaVu Serif"), 36);
    });
    factory->createFontDialog();
    // Lifted before the checks, since a failing QCOMPARE leaves the function and the limit would
    // stay in the singleton.
    factory->setMaxPointSize(-1);
    QCOMPARE(offered.pointSize(), 11);
    QCOMPARE(factory->font().pointSize(), points);
    // The limit changes the size only; the chosen family is kept.
    QCOMPARE(factory->font().family(), confirm ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
}

// The factory writes the chosen colour through the pointer given to setColorTarget().
void TestEditorDialogs::colourDialog()
{
    ETPhotoFunDialogFactory *factory = ETPhotoFunDialogFactory::instance();
    // Captured by reference, so assigning to it later changes what the installed hook returns.
    QColor answer;
    int asked = 0;
    ETPhotoFunDialogFactory::setColorHookForTests([&](const QColor &) {
        ++asked;
        return answer;
    });
    // Without a target nothing is asked.
    factory->setColorTarget(nullptr);
    factory->createColorDialog();
    QCOMPARE(asked, 0);

    QColor target(Qt::red);
    factory->setColorTarget(&target);
    // An invalid colour is what QColorDialog returns on cancel; the target must stay red.
    answer = QColor();
    factory->createColorDialog();
    QCOMPARE(target, QColor(Qt::red));
    answer = QColor(Qt::green);
    factory->createColorDialog();
    QCOMPARE(target, QColor(Qt::green));
    // Two requests: the cancelled one was asked as well, so the red above was not kept merely
    // because the hook was skipped.
    QCOMPARE(asked, 2);
    // target is a local variable, so its address is withdrawn before the function ends.
    factory->setColorTarget(nullptr);
}

// In batch mode the calls must return at once with a warning and the answer "no", even for a
// modified product whose save box would otherwise be offered ticked.
void TestEditorDialogs::nothingShownInBatchMode()
{
    ETUserReport::setBatchMode(true);
    bool addToCart = true;
    bool save = true;
    // Has to be announced before the call; the test also fails if the expected warning never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunDialogFactory::finishEditing: no dialog can be shown here");
    const bool finished = ETPhotoFunDialogFactory::instance()->finishEditing(&addToCart, &save, false, true, false, true);
    QTest::ignoreMessage(QtWarningMsg, "ETPhotoFunDialogFactory::marginWarning: no dialog can be shown here");
    const bool suppressed = ETPhotoFunDialogFactory::instance()->marginWarning(2);
    // Switched off before the checks, because a failing one returns early and would leave batch
    // mode on for later tests.
    ETUserReport::setBatchMode(false);
    QVERIFY(!finished);
    QVERIFY(!addToCart && !save);
    QVERIFY(!suppressed);
}

LUMO_TEST(TestEditorDialogs)
#include "tst_editordialogs.moc"
