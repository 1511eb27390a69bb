/*
 * Drives small Qt widgets with simulated keys, clicks and setter calls, then reads back values,
 * shown text, signals, palettes and painted pixels. Where a slot has a partner ending in _data,
 * that partner fills a table first and the slot runs once per row, taking its columns by name with
 * QFETCH. Widgets are built anew inside the test functions, so no widget state passes between
 * rows. What does outlive a test is process-wide: the locale set for the slider and the resource
 * directory set for the step list, each reset afterwards by its own class.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplateconfig.h"
#include "ui/etamountlineedit.h"
#include "ui/etcoloredit.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etinfocheckbox.h"
#include "ui/etinfocheckboxstack.h"
#include "ui/etslider.h"
#include "ui/etvaliduntiledit.h"

#include <QColorDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Counts the mouse presses that reach it.
class ClickCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // QWidget's own handler would ignore the press and let it travel on to a further parent,
        // so it is not called here.
        event->accept();
    }
};

// Closes the next modal dialog: with a colour it is chosen and accepted, else rejected.
void answerColorDialog(const QColor &color)
{
    // The timer fires in the event loop that the modal dialog runs, so this has to be queued
    // before the dialog is opened. The colour is captured by value because the caller's reference
    // may be gone by then.
    QTimer::singleShot(0, [color] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // An invalid colour stands for the customer cancelling, as in the "cancelled" row, which
        // passes QColor().
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        // Accepting takes the current colour as the selected one, so it has to be set first.
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

// QTest clicks the centre for the point (0, 0), so the press is sent as it is.
void press(QWidget *widget, QPoint position)
{
    QMouseEvent event(QEvent::MouseButtonPress, position, widget->mapToGlobal(position), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and any signal of the press has been emitted when this returns.
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Checks two editors that guard a range. The amount keeps its old value when refused digits are
// typed but clamps a value set in code; the expiry date takes month and year separately, so one
// can be refused while the other is kept.
class TestValueEditors : public QObject
{
    Q_OBJECT
private slots:
    void amountRange_data();
    void amountRange();
    void amountReEmitsOnKeyRelease_data();
    void amountReEmitsOnKeyRelease();
    void expiryConstruction_data();
    void expiryConstruction();
    void expiryText_data();
    void expiryText();
};

// Each row is typed over a selected 7 in a field that allows 1 to 999, so an expected 7 means that
// nothing was taken.
void TestValueEditors::amountRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("in range") << "42" << 42;
    QTest::newRow("maximum") << "999" << 999;
    QTest::newRow("1000 refused") << "1000" << 100; // the fourth digit is not taken
    QTest::newRow("0 refused") << "0" << 7;         // stays at the value before
    QTest::newRow("letters refused") << "ab" << 7;
}

void TestValueEditors::amountRange()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    ETAmountLineEdit amount(999);
    QCOMPARE(amount.minimum(), 1);
    QCOMPARE(amount.maximum(), 999);
    QVERIFY(!amount.acceptDrops());
    amount.setValue(7);
    amount.show();
    amount.setFocus();
    // With the 7 selected, the first accepted key replaces it; otherwise the typed digits would
    // join it and "42" could become 742.
    amount.selectAll();
    QTest::keyClicks(&amount, typed);
    QTest::keyClick(&amount, Qt::Key_Enter);
    QCOMPARE(amount.value(), expected);

    // A value set in code is clamped to the nearer end, 0 to 1 and 1000 to 999, unlike typed
    // input, which is refused.
    amount.setValue(0);
    QCOMPARE(amount.value(), 1);
    amount.setValue(1000);
    QCOMPARE(amount.value(), 999);
}

// keyClick sends a press and a release. Shift changes nothing, so its single 5 comes from the
// release; Up steps from 5 to 6 on the press and the release repeats the 6.
void TestValueEditors::amountReEmitsOnKeyRelease_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("key that changes nothing") << int(Qt::Key_Shift) << QList<int>{5};
    QTest::newRow("step up") << int(Qt::Key_Up) << QList<int>{6, 6};
}

void TestValueEditors::amountReEmitsOnKeyRelease()
{
    QFETCH(int, key);
    QFETCH(QList<int>, emitted);
    ETAmountLineEdit amount(999);
    amount.setValue(5);
    amount.show();
    amount.setFocus();
    // Created after setValue(5), so that the signal of that call is not counted.
    QSignalSpy spy(&amount, &ETAmountLineEdit::amountChanged);
    QTest::keyClick(&amount, Qt::Key(key));
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(0).toInt();
    QCOMPARE(values, emitted);
}

// Year 0 asks for the middle of the range: thisYear to thisYear + 10 gives thisYear + 5, and 1900
// to 2099 gives 3999 / 2 = 1999 in whole numbers. The rows are reckoned from today's date so that
// they stay right in later years.
void TestValueEditors::expiryConstruction_data()
{
    const int thisYear = QDate::currentDate().year();
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("fromThisYear");
    QTest::addColumn<int>("expectedMonth");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<QString>("warning");
    QTest::newRow("payment form") << 1 << 0 << true << 1 << thisYear + 5 << QString();
    QTest::newRow("open range, middle") << 6 << 0 << false << 6 << 1999 << QString();
    QTest::newRow("given year") << 12 << thisYear + 10 << true << 12 << thisYear + 10 << QString();
    // A refused year leaves the lower end of the range, not its middle, and the month 3 is still
    // taken.
    QTest::newRow("past year refused")
        << 3 << 2000 << true << 3 << thisYear
        << QStringLiteral("Kann Wert nicht setzen: 2000 (Range: %1-%2)").arg(thisYear).arg(thisYear + 10);
    // The reverse case: the month falls back to 1 while the year 2010 is taken.
    QTest::newRow("month 13 refused") << 13 << 2010 << false << 1 << 2010
                                      << QStringLiteral("Kann Wert nicht setzen: 13 (Range: 1-12)");
}

void TestValueEditors::expiryConstruction()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(bool, fromThisYear);
    QFETCH(int, expectedMonth);
    QFETCH(int, expectedYear);
    QFETCH(QString, warning);
    // The constructor itself writes the warning, so it has to be announced beforehand. An
    // announced message that never comes fails the test, which makes this a check of the warning
    // too.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    ETValidUntilEdit edit(nullptr, QStringLiteral("validuntilEdit"), month, year, fromThisYear);
    QCOMPARE(edit.objectName(), QStringLiteral("validuntilEdit"));
    QCOMPARE(edit.month(), expectedMonth);
    QCOMPARE(edit.year(), expectedYear);
    QCOMPARE(edit.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Short years count from 2000: 9 becomes 2009 and 12 becomes 2012, while 2031 and 1950 are taken
// as they are. The text shown has two digits for each part whatever was entered.
void TestValueEditors::expiryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    // The editor starts at 6/1999; refused parts keep that value.
    QTest::newRow("two-digit year") << "3/9" << 3 << 2009 << "03/09" << QString();
    QTest::newRow("four-digit year") << "11/2031" << 11 << 2031 << "11/31" << QString();
    // 2000 + 100 = 2100 lies just above 2099, so the year stays 1999, yet the month 1 is taken.
    QTest::newRow("year 100 counts from 2000") << "1/100" << 1 << 1999 << "01/99"
                                               << "Kann Wert nicht setzen: 2100 (Range: 1900-2099)";
    QTest::newRow("month 13 refused") << "13/2010" << 6 << 2010 << "06/10"
                                      << "Kann Wert nicht setzen: 13 (Range: 1-12)";
    QTest::newRow("month 0 refused") << "0/12" << 6 << 2012 << "06/12" << "Kann Wert nicht setzen: 0 (Range: 1-12)";
    // The shown "50" no longer tells the century; year() still does.
    QTest::newRow("last century") << "10/1950" << 10 << 1950 << "10/50" << QString();
}

void TestValueEditors::expiryText()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    ETValidUntilEdit edit(nullptr, QStringLiteral("edit"), 6, 1999, false);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    edit.setText(text);
    QCOMPARE(edit.month(), month);
    QCOMPARE(edit.year(), year);
    QCOMPARE(edit.text(), shown);
}

// Checks the scaled label and signals of the slider, and the two backgrounds that it paints
// through the palette of its inner QSlider.
class TestSlider : public QObject
{
    Q_OBJECT
private slots:
    // The value is written in the program's language: German here.
    void init() { ETApplicationConfig::instance()->setLocale(QLocale(QLocale::German, QLocale::Germany)); }
    // Runs after each test function and data row, failed ones included, so that the German locale
    // does not reach the other tests of the process.
    void cleanup() { ETApplicationConfig::resetForTests(); }
    void scaledValue_data();
    void scaledValue();
    void hueSpectrum();
    void targetHueGradient();
};

// The slider below is built with divisor 50, offset 1 and 3 decimals, so the real value is value /
// 50 + 1: 25 gives 1.5 and -49 gives 0.02. The int signal carries that result cut to a whole
// number, hence 1 and 0.
void TestSlider::scaledValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("real");
    QTest::addColumn<int>("truncated");
    QTest::newRow("lowest") << -50 << "0,000" << 0.0 << 0;
    QTest::newRow("half way up") << 25 << "1,500" << 1.5 << 1;
    QTest::newRow("top") << 50 << "2,000" << 2.0 << 2;
    QTest::newRow("below offset") << -49 << "0,020" << 0.02 << 0;
}

void TestSlider::scaledValue()
{
    QFETCH(int, value);
    QFETCH(QString, label);
    QFETCH(double, real);
    QFETCH(int, truncated);
    ETSlider slider(-50, 50, Qt::Horizontal, nullptr, 50, 1, 3);
    // The slider starts at 0, and 0 / 50 + 1 = 1, written with the German decimal comma.
    QCOMPARE(slider.valueText(), QStringLiteral("1,000"));
    QCOMPARE(slider.slider()->pageStep(), 1);
    QCOMPARE(slider.slider()->tickPosition(), QSlider::TicksBelow);

    QSignalSpy plain(&slider, qOverload<>(&ETSlider::valueChanged));
    QSignalSpy withValue(&slider, qOverload<int>(&ETSlider::valueChanged));
    // No row uses the starting value 0, so each call is a real change and one signal of each
    // overload is expected.
    slider.setValue(value);
    QCOMPARE(slider.valueText(), label);
    // QCOMPARE compares doubles with a small tolerance, so the division need not give exactly
    // 0.02.
    QCOMPARE(slider.realValue(), real);
    QCOMPARE(plain.size(), 1);
    QCOMPARE(withValue.size(), 1);
    QCOMPARE(withValue.first().first().toInt(), truncated);
}

void TestSlider::hueSpectrum()
{
    ETSlider slider(0, 360, Qt::Horizontal, nullptr, 1, 0, 0);
    slider.setPaintMode(ETSlider::HueSpectrum);
    slider.resize(400, 40);
    slider.show();
    // The spectrum is made to the size of the inner slider, which is settled once the layout of
    // the shown window has run.
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QCOMPARE(slider.slider()->tickInterval(), 10);

    QSlider *inner = slider.slider();
    // A child widget paints the Window brush of its palette only with this set; without it the
    // spectrum would stay invisible.
    QVERIFY(inner->autoFillBackground());
    const QImage spectrum = inner->palette().brush(QPalette::Window).textureImage();
    QCOMPARE(spectrum.size(), inner->size());
    const int width = spectrum.width();
    for (int x : {0, width / 4, width / 2, width - 1}) {
        const QRgb column = spectrum.pixel(x, spectrum.height() / 2);
        // The hue grows with the column in whole numbers. The last column, width - 1, still gives
        // less than 360 and so stays within the hues that fromHsv accepts.
        QCOMPARE(column, QColor::fromHsv(x * 360 / width, 255, 255).rgb());
        // The top pixel equals the middle one: the colour depends on the column, not on the
        // height.
        QCOMPARE(spectrum.pixel(x, 0), column);
    }
}

void TestSlider::targetHueGradient()
{
    ETSlider slider(0, 100, Qt::Horizontal, nullptr, 1, 0, 0);
    slider.setPaintMode(ETSlider::Gradient);
    slider.setStartColor(Qt::white);
    slider.resize(300, 40);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Set after the window is shown, so the gradient is measured against the final width checked
    // below.
    slider.setTargetHue(120);

    // Hue 120 at full saturation and value is pure green.
    QCOMPARE(slider.endColor().rgba(), qRgba(0, 255, 0, 255));
    const QBrush brush = slider.slider()->palette().brush(QPalette::Window);
    QCOMPARE(brush.style(), Qt::LinearGradientPattern);
    // The cast holds because the brush style was checked just above; for a brush without a
    // gradient the pointer would be null.
    const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
    QCOMPARE(gradient->start(), QPointF(0, 0));
    QCOMPARE(gradient->finalStop(), QPointF(slider.slider()->width(), 0));
    QCOMPARE(gradient->stops().first().second, QColor(Qt::white));
    QCOMPARE(gradient->stops().last().second.rgba(), qRgba(0, 255, 0, 255));
}

// Checks the list of work steps: which lines a bit mask produces, how a line goes from waiting
// through working to done, and that the lines let mouse presses through.
class TestStepList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void steps_data();
    void steps();
    void stateChanges();
    void clicksReachTheParent();
};

void TestStepList::initTestCase()
{
    // The icons compared in stateChanges() come from the shipped resources. The setting is static,
    // so cleanupTestCase() takes it back for the classes that run later.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
}

void TestStepList::cleanupTestCase()
{
    ETPlatformIndependent::resetForTests();
}

// Each bit stands for one line, in ascending order: 2 is "Image erzeugen", 64 "CD prüfen", 128 "CD
// finalisieren". Bit 1 is shown even when the mask lacks it, and bit 8 gives a line with empty
// text. With 0xff the eight lines follow the bits from 1 to 128.
void TestStepList::steps_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing: the first step still") << 0u << QStringList{"Daten zusammenstellen"};
    QTest::newRow("image") << 2u << QStringList{"Daten zusammenstellen", "Image erzeugen"};
    QTest::newRow("bit without name") << 8u << QStringList{"Daten zusammenstellen", ""};
    QTest::newRow("ascending bits") << 128u + 64u
                                    << QStringList{"Daten zusammenstellen", "CD prüfen", "CD finalisieren"};
    QTest::newRow("all") << 0xffu
                         << QStringList{"Daten zusammenstellen", "Image erzeugen", "Laser kalibrieren", "",
                                        "Daten auf CD schreiben", "Session schliessen", "CD prüfen",
                                        "CD finalisieren"};
}

void TestStepList::steps()
{
    QFETCH(uint, mask);
    QFETCH(QStringList, texts);
    ETInfoCheckBoxStack stack(nullptr, QStringLiteral("checkBoxStack"));
    QCOMPARE(stack.objectName(), QStringLiteral("checkBoxStack"));
    stack.setSteps(mask);

    // The layout order is what the user sees.
    QStringList shown;
    // The cast relies on each layout item being a step line; a spacer or another widget added to
    // the layout would break this loop.
    for (int i = 0; i < stack.layout()->count(); ++i)
        shown << static_cast<ETInfoCheckBox *>(stack.layout()->itemAt(i)->widget())->text();
    QCOMPARE(shown, texts);
    for (ETInfoCheckBox *line : stack.lines())
        QCOMPARE(line->state(), ETInfoCheckBox::Waiting);
}

void TestStepList::stateChanges()
{
    QWidget window;
    auto *stack = new ETInfoCheckBoxStack(&window, QStringLiteral("checkBoxStack"));
    // Gives three lines, for the bits 1, 2 and 16, as the first step is added by itself.
    stack->setSteps(2 | 16);
    window.show();
    // A widget has the focus only while its window is active, so being exposed would not be enough
    // for the hasFocus() check.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto iconOf = [](ETInfoCheckBox *line) {
        return line->findChildren<QLabel *>().first()->pixmap().toImage();
    };
    const QImage working(LumoTest::shippedResource(QStringLiteral("icons/shared/working.png")));
    const QImage done(LumoTest::shippedResource(QStringLiteral("icons/shared/haekchen.png")));
    // Files that failed to load would be null images and compare equal to an icon that is not
    // there, so they are checked first.
    QVERIFY(!working.isNull() && !done.isNull());

    ETInfoCheckBox *image = stack->line(2);
    QVERIFY(iconOf(image).isNull());
    stack->beginAction(2);
    QCOMPARE(image->state(), ETInfoCheckBox::Working);
    QVERIFY(image->hasFocus());
    // The way through QPixmap may change the pixel format, so the icon is brought to the format of
    // the file before the comparison.
    QCOMPARE(iconOf(image).convertToFormat(working.format()), working);

    // Setting done to false does not undo the start: the line stays at Working and does not fall
    // back to Waiting.
    image->setDone(false);
    QCOMPARE(image->state(), ETInfoCheckBox::Working);
    stack->endAction(2);
    QCOMPARE(image->state(), ETInfoCheckBox::Done);
    QCOMPARE(iconOf(image).convertToFormat(done.format()), done);

    // A step that never began can still be shown as done.
    stack->endAction(16);
    QCOMPARE(stack->line(16)->state(), ETInfoCheckBox::Done);
    QCOMPARE(stack->line(1)->state(), ETInfoCheckBox::Waiting);

    // Bits without a line change nothing.
    stack->beginAction(4);
    stack->endAction(64);
    QCOMPARE(stack->lines().size(), 3);
}

void TestStepList::clicksReachTheParent()
{
    ClickCounter parent;
    auto *stack = new ETInfoCheckBoxStack(&parent, QStringLiteral("checkBoxStack"));
    stack->setSteps(2);
    parent.resize(300, 200);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ETInfoCheckBox *line = stack->line(2);
    // The point lies inside the line, which has no handler of the test. The press counts only if
    // the line and the stack both leave it unaccepted, so that Qt hands it up to the parent.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(parent.presses, 1);
}

// Checks the colour button with its dialog, and the grid whose cells each stand for a hue and a
// fading step.
class TestColorEditors : public QObject
{
    Q_OBJECT
private slots:
    void colorEditSetColor();
    void colorEditDialog_data();
    void colorEditDialog();
    void gridClicks_data();
    void gridClicks();
    void gridPainting();
    void gridTakesNoRoom();
};

void TestColorEditors::colorEditSetColor()
{
    ETColorEdit edit;
    QCOMPARE(edit.color(), QColor(Qt::white));
    QCOMPARE(edit.minimumWidth(), 45);
    QCOMPARE(edit.maximumWidth(), 45);
    // (16, 8) is the middle of the 32 by 16 icon, away from any border drawn around the colour.
    QCOMPARE(edit.icon().pixmap(32, 16).toImage().pixelColor(16, 8), QColor(Qt::white));

    QSignalSpy spy(&edit, &ETColorEdit::colorChanged);
    // An invalid colour is dropped without a signal, so a cancelled choice cannot clear the
    // colour.
    edit.setColor(QColor());
    QCOMPARE(spy.size(), 0);
    QCOMPARE(edit.color(), QColor(Qt::white));

    edit.setColor(QColor(Qt::white));
    QCOMPARE(spy.size(), 1); // the same colour is announced again

    edit.setColor(QColor(10, 20, 30));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().first().value<QColor>(), QColor(10, 20, 30));
    QCOMPARE(edit.icon().pixmap(32, 16).toImage().pixelColor(16, 8), QColor(10, 20, 30));
}

void TestColorEditors::colorEditDialog_data()
{
    QTest::addColumn<QColor>("answer");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("announced");
    QTest::newRow("cancelled") << QColor() << QColor(1, 2, 3) << 0;
    QTest::newRow("chosen") << QColor(200, 100, 50) << QColor(200, 100, 50) << 1;
}

void TestColorEditors::colorEditDialog()
{
    QFETCH(QColor, answer);
    QFETCH(QColor, expected);
    QFETCH(int, announced);
    ETColorEdit edit;
    edit.setColor(QColor(1, 2, 3));
    // Created after the starting colour is set, so only what the dialog causes is counted: 0 when
    // cancelled, 1 when chosen.
    QSignalSpy spy(&edit, &ETColorEdit::colorChanged);
    answerColorDialog(answer);
    // Does not return before the dialog is closed, which is why the answer is queued on the line
    // before.
    edit.click();
    QCOMPARE(edit.color(), expected);
    QCOMPARE(spy.size(), announced);
    QCOMPARE(edit.icon().pixmap(32, 16).toImage().pixelColor(16, 8), expected);
}

// At 240 by 60 the 12 columns and 3 rows make cells of 20 by 20. (125, 30) falls into column 125 /
// 20 = 6 and row 30 / 20 = 1, which gives hue 6 * 30 = 180 and fading 1. The last pixel, (239,
// 59), still belongs to cell (11, 2).
void TestColorEditors::gridClicks_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("fading");
    QTest::newRow("bottom right corner") << QPoint(235, 59) << QPoint(11, 2) << 330 << 2;
    QTest::newRow("top left") << QPoint(0, 0) << QPoint(0, 0) << 0 << 0;
    QTest::newRow("middle") << QPoint(125, 30) << QPoint(6, 1) << 180 << 1;
    QTest::newRow("last pixel") << QPoint(239, 59) << QPoint(11, 2) << 330 << 2;
}

void TestColorEditors::gridClicks()
{
    QFETCH(QPoint, click);
    QFETCH(QPoint, cell);
    QFETCH(int, hue);
    QFETCH(int, fading);
    ETColorSelectionWidget grid;
    // The grid claims no height of its own, as gridTakesNoRoom() shows, so it needs a size before
    // it can be clicked.
    grid.setFixedSize(240, 60);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &ETColorSelectionWidget::configSelected);
    press(&grid, click);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().value<ETPhotoFunTemplateConfig>(), ETPhotoFunTemplateConfig(hue, fading));
    QCOMPARE(grid.selectedCell(), cell);
}

void TestColorEditors::gridPainting()
{
    ETColorSelectionWidget grid;
    grid.setFixedSize(240, 60);
    press(&grid, QPoint(45, 25)); // column 2, row 1
    // grab() renders the widget into a pixmap, so it need not be shown first.
    const QImage painted = grid.grab().toImage();
    // Cells are 20 by 20: hue 30 per column, saturation 250, 200, 100 by row, value 250.
    const struct { int column, row, saturation; } cells[] = {{0, 0, 250}, {5, 1, 200}, {11, 2, 100}};
    for (const auto &c : cells) {
        // The centre is read because it lies clear of the outline: cell (5, 1) is sampled at (110,
        // 30) and expected with hue 150.
        const QColor centre = painted.pixelColor(c.column * 20 + 10, c.row * 20 + 10);
        QCOMPARE(centre.rgb(), QColor::fromHsv(30 * c.column, c.saturation, 250).rgb());
    }
    // The selected cell is outlined in black.
    QCOMPARE(painted.pixelColor(40, 20), QColor(Qt::black));
    // The selected cell covers 40 to 59 across and 20 to 39 down, so the black at both opposite
    // corners shows that the outline lies inside the cell.
    QCOMPARE(painted.pixelColor(59, 39), QColor(Qt::black));
    // Inside the outline the cell keeps its own colour, hue 2 * 30 = 60 with the saturation of row
    // 1.
    QCOMPARE(painted.pixelColor(50, 30).rgb(), QColor::fromHsv(60, 200, 250).rgb());
}

void TestColorEditors::gridTakesNoRoom()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *grid = new ETColorSelectionWidget(&page);
    layout->addWidget(grid);
    page.resize(300, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The page has 300 pixels to give, but the fixed vertical policy holds the grid to its own
    // height, which is 0. Whoever uses the grid has to give it a height.
    QCOMPARE(grid->height(), 0);
    QCOMPARE(grid->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(grid->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// The classes carry Q_OBJECT inside a source file, so the moc output included at the end has to
// come after their declarations.
LUMO_TEST(TestValueEditors)
LUMO_TEST(TestSlider)
LUMO_TEST(TestStepList)
LUMO_TEST(TestColorEditors)
#include "tst_widgets.moc"
