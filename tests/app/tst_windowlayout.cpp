/*
 * Holds the main window at its minimum size and searches the listed screens for widgets that
 * overlap or are too small for their text. collectLayoutFaults walks down the widget tree and
 * notes each fault as a line of text, so a failing row shows them together. initTestCase builds
 * the screens and shrinks the window once, and the rows rely on that size. Qt Test runs the slots
 * in the order they are declared, so the test that changes the stored geometry and resizes the
 * window comes after them.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "qtsettingsfile.h"
#include "shippedmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etprogrammode.h"
#include "ui/etstartscreenactioncreate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

namespace {

// Whether the layout (or one nested in it) places the widget.
bool layoutPlaces(QLayout *layout, QWidget *widget)
{
    // An item that is a spacer or a nested layout has no widget, so it fails the first comparison.
    // Nested layouts are then searched in the same way.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && layoutPlaces(item->layout(), widget))
            return true;
    }
    return false;
}

// Gives class, name and geometry, such as: QLabel "title" 10,5 80x20. A widget without an object
// name is shown with the first 40 characters of its text. The position is relative to the parent,
// so two siblings can be compared directly.
QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" %3").arg(QString::fromLatin1(widget->metaObject()->className()),
                                             widget->objectName().isEmpty() ? text.left(40) : widget->objectName())
        .arg(QStringLiteral("%1,%2 %3x%4")
                 .arg(widget->x())
                 .arg(widget->y())
                 .arg(widget->width())
                 .arg(widget->height()));
}

// The faults of the shown widgets below the root that layouts place: two that overlap, or
// a text that does not fit its label or button.
void collectLayoutFaults(QWidget *root, QStringList &faults)
{
    // Only direct children are compared with each other, as their geometries share the parent's
    // coordinates. The recursion at the end reaches the deeper ones.
    const QList<QWidget *> children = root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QList<QWidget *> placed;
    if (QLayout *layout = root->layout()) {
        for (QWidget *child : children) {
            // A child that is a window of its own has a geometry in screen coordinates and can't
            // be compared. Children that no layout places are left out here too, but still
            // searched below.
            if (child->isVisible() && !child->isWindow() && layoutPlaces(layout, child))
                placed.append(child);
        }
    }
    for (qsizetype i = 0; i < placed.size(); ++i) {
        // Starting after i reports each pair once and never compares a widget with itself.
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            // Widgets that merely touch don't count: one at x 0 and 10 wide ends at pixel 9, so a
            // neighbour starting at 10 doesn't intersect it.
            if (placed.at(i)->geometry().intersects(placed.at(j)->geometry()))
                faults << describe(placed.at(i)) + QStringLiteral(" overlaps ") + describe(placed.at(j));
        }
        QWidget *widget = placed.at(i);
        bool fits = true;
        // A label that shows a picture or has no text has nothing to cut off and counts as
        // fitting.
        if (const auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()
                                                                && label->pixmap().isNull()) {
            // The height a wrapped text needs depends on the width the label really got: if it
            // needs 48 pixels at that width, a height of 40 is a fault. An unwrapped text must fit
            // in both directions.
            fits = label->wordWrap() ? widget->height() >= widget->heightForWidth(widget->width())
                                     : widget->width() >= widget->minimumSizeHint().width()
                                           && widget->height() >= widget->minimumSizeHint().height();
        } else if (const auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            // Measures the text alone, without frame or icon. The flag leaves out the ampersand of
            // a shortcut, which is not drawn: "&Open" is measured as "Open".
            const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
            fits = widget->width() >= text.width() && widget->height() >= text.height();
        }
        if (!fits)
            faults << describe(widget) + QStringLiteral(" is too small for its text");
    }
    // Goes into each visible child, placed by a layout or not. Hidden pages are skipped with
    // everything in them.
    for (QWidget *child : children) {
        if (child->isVisible() && !child->isWindow())
            collectLayoutFaults(child, faults);
    }
}

QStringList layoutFaults(QWidget *root)
{
    QStringList faults;
    collectLayoutFaults(root, faults);
    return faults;
}

} // namespace

// The main window at its smallest size: the start page shows whole, and every screen lays
// out its widgets without one covering another or cutting a text.
class TestWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void smallestSizeFitsTheScreen();
    void everyScreenAtTheSmallestSize_data();
    void everyScreenAtTheSmallestSize();
    void restoredWindowIsOfASensibleSize();
};

void TestWindowLayout::initTestCase()
{
    // The shipped catalogue and templates, whatever tests before left behind.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ShippedMainWindow::resetCatalogue();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    // Removes any stored geometry before the window starts, so that a size left in the store can't
    // take part.
    QVERIFY(LumoTest::qtChangeStore([](QSettings &settings) { settings.remove(QStringLiteral("mainwindow")); }));
    QVERIFY(ShippedMainWindow::start());
    // The smallest size of the window with every screen in it, not only the start page.
    ETApplicationController::instance()->buildHomeArea();
    QMainWindow *window = ETRoot::mainWindow();
    // A maximized window would not keep the size set next.
    window->showNormal();
    window->resize(window->minimumSize());
    // The window system may carry out the resize later, so the comparison is repeated until it
    // holds or times out.
    QTRY_COMPARE(window->size(), window->minimumSize());
}

void TestWindowLayout::cleanupTestCase()
{
    // The window is stopped before the catalogue is reset, so its screens are not left with
    // products that are gone.
    ShippedMainWindow::stop();
    ShippedMainWindow::resetCatalogue();
}

void TestWindowLayout::smallestSizeFitsTheScreen()
{
    QMainWindow *window = ETRoot::mainWindow();
    const QSize smallest = window->minimumSize();
    // Room for a title bar on a screen of 1280 x 800.
    QVERIFY2(smallest.width() <= 1280 && smallest.height() <= 770,
             qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    // expandedTo takes the larger value in each direction, so the result equals smallest only if
    // the layout's hint exceeds it in neither. With 1200x700 and a hint of 1210x600 it would be
    // 1210x700, and the check fails.
    QVERIFY(smallest.expandedTo(window->minimumSizeHint()) == smallest);

    // The start page needs no scroll bar.
    ETApplicationController *controller = ETApplicationController::instance();
    QVERIFY(controller->raiseHomePage());
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("startPageScrollArea"));
    QVERIFY(scroll);
    // Scroll bars of a hidden area are not visible either, so without this wait the two checks
    // below could pass without proving anything.
    QTRY_VERIFY(scroll->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
}

void TestWindowLayout::everyScreenAtTheSmallestSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("product"); // the product the start page opens the editor with
    QTest::newRow("start page") << int(ModeHomePage) << QString();
    QTest::newRow("photo prints") << int(ModeOrder) << QString();
    QTest::newRow("basket") << int(ModeOrderFinish) << QString();
    QTest::newRow("photo book") << int(ModeFotoBookEditor) << QStringLiteral("ALB6_26");
    QTest::newRow("calendar") << int(ModeCalendarEditor) << QStringLiteral("CAL7");
    QTest::newRow("card") << int(ModeCardEditor) << QStringLiteral("PCR1");
    QTest::newRow("gift") << int(ModeGiftEditor) << QStringLiteral("MEM1");
}

void TestWindowLayout::everyScreenAtTheSmallestSize()
{
    QFETCH(int, mode);
    QFETCH(QString, product);
    ETApplicationController *controller = ETApplicationController::instance();
    // Each row starts from the home page, whichever screen the row before it left open.
    QVERIFY(controller->raiseHomePage());
    // Rows without a product switch to the mode directly. The editors need a product to open with.
    if (product.isEmpty())
        QVERIFY(controller->changeTo(mode));
    else
        ETStartScreenActionCreate::startProduct(product, QString(), "TestWindowLayout");
    QCOMPARE(controller->currentModeId(), mode);
    QMainWindow *window = ETRoot::mainWindow();
    // Opening a screen must not have made the window grow, or the faults would be looked for at a
    // roomier size.
    QCOMPARE(window->size(), window->minimumSize());
    // Lets pending layout and resize events run, so that the geometries read next are the final
    // ones.
    QCoreApplication::processEvents();
    const QStringList faults = layoutFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestWindowLayout::restoredWindowIsOfASensibleSize()
{
    QMainWindow *window = ETRoot::mainWindow();
    const QSize smallest = window->minimumSize();
    // A size stored by an older version, smaller than the window needs.
    QVERIFY(LumoTest::qtChangeStore([](QSettings &store) {
        store.setValue(QStringLiteral("mainwindow/size"), QSize(771, 549));
        // Far outside a screen that starts at 0: even a window 1280 wide would end at x = -1720.
        // The restore has to bring it back, which the intersection with the screen checks below.
        store.setValue(QStringLiteral("mainwindow/pos"), QPoint(-3000, -3000));
        store.setValue(QStringLiteral("mainwindow/maximized"), false);
    }));
    // The configuration is reset after the store was changed, so that the restore uses the new
    // values and not ones read before.
    ETConfigGeneral::resetForTests();
    ETRoot::restoreMainWindowGeometry();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->size(), smallest);
    QVERIFY(window->screen()->availableGeometry().intersects(window->frameGeometry()));

    // Nothing stored: most of the screen, at least what the window needs.
    QVERIFY(LumoTest::qtChangeStore([](QSettings &store) {
        store.remove(QStringLiteral("mainwindow"));
        // Set again after the whole group was removed, so that the window is not maximized and its
        // own size can be compared.
        store.setValue(QStringLiteral("mainwindow/maximized"), false);
    }));
    ETConfigGeneral::resetForTests();
    ETRoot::restoreMainWindowGeometry();
    const QSize available = window->screen()->availableGeometry().size();
    // Nine tenths of the screen, raised to the smallest size and capped at the screen unless the
    // window needs more. A screen of 1920x1080 gives 1728x972. With 1280x720 available and a
    // smallest size of 1200x760, 1152x648 is raised to 1200x760, and the cap of 1280x760 leaves it
    // so.
    QTRY_COMPARE(window->size(), (available * 9 / 10).expandedTo(smallest).boundedTo(available.expandedTo(smallest)));
    // Leaves no geometry in the store for whatever runs next.
    QVERIFY(LumoTest::qtChangeStore([](QSettings &store) { store.remove(QStringLiteral("mainwindow")); }));
}

LUMO_TEST(TestWindowLayout)
#include "tst_windowlayout.moc"
