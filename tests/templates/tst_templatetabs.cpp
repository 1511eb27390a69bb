/*
 * Drives five template selection controllers through real widgets: each gets a page with a combo
 * box, a list view and page buttons, and mouse events there must come out as model contents,
 * button states and entries in a fake editor. A choice in the box narrows the controller's model,
 * a click makes a row current, and a double click, a menu choice or a page button applies the
 * template. The controllers, registries and theme list are shared instances, so they are reset
 * around the test, and themes and templates are loaded before it.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "fakeeditortarget.h"
#include "photofunfixture.h"

#include "app/etapplicationcontroller.h"
#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etphotofuntemplatelistview.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etphotofuntemplateselectioncontrollerproduct.h"
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// One tab as the editor's left side lays it out: the combo box, the grid, the colour bar or
// schema box where the tab has one, and the page buttons, all wired to the tab's controller.
struct TemplateTab
{
    // The page has no parent until addTab() takes it, and its layout makes the box, the view and
    // the buttons its children. These pointers therefore own nothing, and copies of the struct may
    // share them.
    QWidget *page = nullptr;
    QComboBox *box = nullptr;
    ETPhotoFunTemplateListView *view = nullptr;
    QMap<QString, QPushButton *> buttons;
};

TemplateTab buildTab(ETPhotoFunTemplateSelectionController *controller, QWidget *extra)
{
    TemplateTab tab;
    tab.page = new QWidget;
    auto *layout = new QVBoxLayout(tab.page);
    tab.box = new QComboBox;
    layout->addWidget(tab.box);
    controller->setSubCategoryBox(tab.box);
    if (extra)
        layout->addWidget(extra);
    tab.view = new ETPhotoFunTemplateListView;
    tab.view->setModel(controller->model());
    layout->addWidget(tab.view, 1);
    QObject::connect(tab.view, &QListView::doubleClicked, controller, &ETPhotoFunTemplateSelectionController::activated);
    // The lambda copies the struct before any button is in it, which is enough since it uses only
    // the view. The view is the context object, so the connection ends with it even if the
    // controller lives on.
    QObject::connect(controller->model(), &QAbstractItemModel::modelReset, tab.view, [tab, controller]() {
        tab.view->resizeIcons();
        // Qt::UniqueConnection refuses a second identical connection, so repeated resets don't
        // make the controller hear of one row change several times. It works only with a member
        // function as slot, not with a lambda.
        QObject::connect(tab.view->selectionModel(), &QItemSelectionModel::currentChanged, controller,
                         &ETPhotoFunTemplateSelectionController::currentChanged, Qt::UniqueConnection);
    });
    // Covers row changes before the first reset. This has to follow setModel(), which gives the
    // view a new selection model.
    QObject::connect(tab.view->selectionModel(), &QItemSelectionModel::currentChanged, controller,
                     &ETPhotoFunTemplateSelectionController::currentChanged, Qt::UniqueConnection);

    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    using Slot = void (ETPhotoFunTemplateSelectionController::*)();
    using Signal = void (ETPhotoFunTemplateSelectionController::*)(bool);
    const struct
    {
        const char *text;
        Slot slot;
        Signal visible;
    } buttons[] = {
        {"Links", &ETPhotoFunTemplateSelectionController::setTemplateOnLeftPages,
         &ETPhotoFunTemplateSelectionController::templatesForLeftPages},
        {"Rechts", &ETPhotoFunTemplateSelectionController::setTemplateOnRightPages,
         &ETPhotoFunTemplateSelectionController::templatesForRightPages},
        {"Oben", &ETPhotoFunTemplateSelectionController::setTemplateOnTopPages,
         &ETPhotoFunTemplateSelectionController::templatesForTopPages},
        {"Unten", &ETPhotoFunTemplateSelectionController::setTemplateOnBottomPages,
         &ETPhotoFunTemplateSelectionController::templatesForBottomPages},
        {"Alle", &ETPhotoFunTemplateSelectionController::setTemplateOnAllPages,
         &ETPhotoFunTemplateSelectionController::templatesForAllPages},
    };
    for (const auto &entry : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(entry.text));
        button->setEnabled(false);
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, controller, entry.slot);
        QObject::connect(controller, entry.visible, button, &QWidget::setVisible);
        // The signal's bool goes unchanged into setEnabled(), so true enables the buttons,
        // whatever the signal's name suggests. Until it arrives they stay disabled.
        QObject::connect(controller, &ETPhotoFunTemplateSelectionController::templatesForPagesDisabled, button,
                         &QWidget::setEnabled);
        tab.buttons.insert(QString::fromUtf8(entry.text), button);
    }
    return tab;
}

// With LUMO_SCREENSHOT_DIR set, the window as shown is kept there for a look.
void keepTabScreenshot(QWidget *window, const QString &name)
{
    const QString directory = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    window->grab().save(QDir(directory).filePath(name));
}

} // namespace

// The five template tabs in a window of their own over the shipped templates, bound to an
// editor of an A4 photo book with clamp binding: narrowing layouts, applying them by double
// click and to all inner pages, a multicolor background coloured from the bar.
class TestTemplateTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void photoBookEditorTabs();

private:
    // The test hands the controllers its combo boxes, colour bar and tab widget, which are
    // destroyed with its window. The instances are therefore reset both before and after each
    // test.
    static void resetControllers();
};

LUMO_TEST(TestTemplateTabs)

void TestTemplateTabs::resetControllers()
{
    ETPhotoFunTemplateSelectionControllerLayouts::resetForTests();
    ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests();
    ETPhotoFunTemplateSelectionControllerThemeContents::resetForTests();
    ETPhotoFunTemplateSelectionControllerCalendariums::resetForTests();
    ETPhotoFunTemplateSelectionControllerProduct::resetForTests();
}

// The order counts: the resource directory is set after the platform reset, and themes and
// template packages are loaded last, when the resets are done.
void TestTemplateTabs::init()
{
    QDir(PhotoFunFixture::userPath(QString())).removeRecursively();
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    PhotoFunFixture::resetSingletons();
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETApplicationController::resetForTests();
    resetControllers();
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
}

// Qt Test calls this after a failed check too, so the shared instances are reset even when the
// test returns early.
void TestTemplateTabs::cleanup()
{
    resetControllers();
    ETApplicationController::resetForTests();
    ETProductRegistry::discardForTests();
    ETPlatformIndependent::resetForTests();
    PhotoFunFixture::resetSingletons();
}

void TestTemplateTabs::photoBookEditorTabs()
{
    FakeEditorTarget editor;
    editor.editorProductType = ETProductType(6);
    QStringList doubleClicked;

    QWidget window;
    window.resize(520, 760);
    auto *tabs = new QTabWidget;
    (new QVBoxLayout(&window))->addWidget(tabs);

    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    auto *calendars = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    auto *contents = ETPhotoFunTemplateSelectionControllerThemeContents::instance();
    auto *products = ETPhotoFunTemplateSelectionControllerProduct::instance();
    auto *bar = new ETColorSelectionWidget;
    auto *schemaBox = new QComboBox;
    schemaBox->setModel(ETCalendariumColorSchemaListModel::instance());
    backgrounds->setConfigSource(bar);
    calendars->setColorSchemaBox(schemaBox);
    QObject::connect(schemaBox, &QComboBox::activated, calendars,
                     &ETPhotoFunTemplateSelectionControllerCalendariums::activeSchemaChanged);
    const TemplateTab layoutTab = buildTab(layouts, nullptr);
    const TemplateTab productTab = buildTab(products, nullptr);
    const TemplateTab backgroundTab = buildTab(backgrounds, bar);
    const TemplateTab calendarTab = buildTab(calendars, schemaBox);
    const TemplateTab contentTab = buildTab(contents, nullptr);
    QObject::connect(productTab.box, &QComboBox::textActivated, products,
                     &ETPhotoFunTemplateSelectionControllerProduct::selectCategory);
    // The test switches tabs by number, so this order must stay: 1 is products, 2 backgrounds, 3
    // calendars, 4 theme contents.
    tabs->addTab(layoutTab.page, QStringLiteral("Layouts"));
    tabs->addTab(productTab.page, QStringLiteral("Produkte"));
    tabs->addTab(backgroundTab.page, QStringLiteral("Hintergrund"));
    tabs->addTab(calendarTab.page, QStringLiteral("Kalender"));
    tabs->addTab(contentTab.page, QStringLiteral("Themeninhalt"));
    backgrounds->setTabWidget(tabs);
    // Connected after the last addTab(), because the first tab added becomes current and sends
    // currentChanged at once. From here on a change to any tab calls aboutToShow on both
    // controllers, not just a change to their own.
    QObject::connect(tabs, &QTabWidget::currentChanged, products, &ETPhotoFunTemplateSelectionController::aboutToShow);
    QObject::connect(tabs, &QTabWidget::currentChanged, calendars, &ETPhotoFunTemplateSelectionController::aboutToShow);

    // The photo-book editor becomes current and binds the tabs.
    editor.makeCurrent();
    for (ETPhotoFunTemplateSelectionController *controller :
         std::initializer_list<ETPhotoFunTemplateSelectionController *>{layouts, backgrounds, contents}) {
        controller->setTemplateType(4);
        controller->setProductType(editor.productType());
        controller->setPageType(16);
        // A null template is noted as an empty name. With the editor as context object, the
        // connection and its reference to doubleClicked end with this function, though the
        // controllers outlive it.
        QObject::connect(controller, &ETPhotoFunTemplateSelectionController::templateSelected, &editor,
                         [&doubleClicked](ETPhotoFunTemplate *t) { doubleClicked << (t ? t->name() : QString()); });
    }
    window.show();
    // isVisible() can be true only once the window is shown. Checked earlier, the hidden button
    // below would pass for the wrong reason, and the clicks need a laid-out view.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Layouts: narrowed to three pictures, one applied by double click.
    QCOMPARE(layoutTab.box->itemText(3), QStringLiteral("3 Bilder pro Seite"));
    QVERIFY(!layoutTab.buttons.value(QStringLiteral("Alle"))->isVisible());
    QVERIFY(layoutTab.buttons.value(QStringLiteral("Links"))->isVisible());
    // setCurrentIndex() doesn't send textActivated, which Qt keeps for a user's choice, so the
    // test emits it to let the choice reach the controller.
    layoutTab.box->setCurrentIndex(3);
    emit layoutTab.box->textActivated(layoutTab.box->currentText());
    ETPhotoFunTemplateListModel *layoutModel = layouts->model();
    // Without this, an empty model would pass the loop below unchecked.
    QVERIFY(layoutModel->rowCount() > 0);
    for (const ETPhotoFunTemplate *t : layoutModel->templates())
        QCOMPARE(t->imageAreaCount(), 3);
    QTRY_VERIFY(layoutTab.view->visualRect(layoutModel->index(0)).isValid());
    const QPoint first = layoutTab.view->visualRect(layoutModel->index(0)).center();
    // The click makes row 0 current, which reaches the controller through currentChanged and must
    // enable the button. The list compared below holds one name, so click and double click
    // together may send templateSelected just once.
    QTest::mouseClick(layoutTab.view->viewport(), Qt::LeftButton, {}, first);
    QVERIFY(layoutTab.buttons.value(QStringLiteral("Links"))->isEnabled());
    QTest::mouseDClick(layoutTab.view->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(doubleClicked, QStringList{layoutModel->templates().at(0)->name()});
    keepTabScreenshot(&window, QStringLiteral("template-tab-layouts.png"));

    // "Auf alle Innenseiten" from the context menu and the left pages from the button.
    const std::unique_ptr<QMenu> menu(layoutTab.view->createContextMenu(layoutModel->templates().at(0)));
    QVERIFY(menu);
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("Auf alle Innenseiten"));
    ETPhotoFunTemplateListView::applyMenuChoice(layoutModel->templates().at(0), menu->actions().last());
    QTest::mouseClick(layoutTab.buttons.value(QStringLiteral("Links")), Qt::LeftButton);
    const QString name = layoutModel->templates().at(0)->name();
    // Both choices log the same call and differ in the last number: 3 for the menu's inner pages,
    // then 4 for the left pages. The lists must match in full, so the earlier double click may add
    // no entry.
    QCOMPARE(editor.log, QStringList({QStringLiteral("setTemplateOnAllPages %1 0 3").arg(name),
                                      QStringLiteral("setTemplateOnAllPages %1 0 4").arg(name)}));

    // Backgrounds: Multicolor is chosen at once; the bar's colour picks the variants.
    tabs->setCurrentIndex(2);
    QCOMPARE(tabs->tabText(2), QStringLiteral("Hintergrund"));
    QCOMPARE(backgroundTab.box->currentText(), QStringLiteral("Multicolor"));
    QTRY_COMPARE(bar->height(), 50);
    QSignalSpy colour(backgrounds, &ETPhotoFunTemplateSelectionController::configSelected);
    // Clicks 3 pixels right of a third of the bar. Multiplying first keeps the rounding below one
    // pixel: a width of 500 gives 2000 / 12 = 166 and x = 169, while 500 / 12 * 4 would start from
    // 164.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 4 / 12 + 3, bar->height() / 2));
    QCOMPARE(colour.size(), 1);
    // The expected hue and fading come from the signal itself, so the check doesn't depend on
    // which colours the bar offers.
    const auto chosen = colour.at(0).at(0).value<ETPhotoFunTemplateConfig>();
    QVERIFY(chosen.isValid());
    QVERIFY(backgrounds->model()->rowCount() > 0);
    for (const ETPhotoFunTemplate *t : backgrounds->model()->templates()) {
        QCOMPARE(t->backgroundHue(), chosen.hue());
        QCOMPARE(t->backgroundFading(), chosen.fading());
    }
    keepTabScreenshot(&window, QStringLiteral("template-tab-backgrounds.png"));

    // The switch calls aboutToShow on the product controller before its box is counted. The two
    // tabs after it are opened and grabbed only.
    tabs->setCurrentIndex(1);
    QVERIFY(productTab.box->count() >= 1);
    keepTabScreenshot(&window, QStringLiteral("template-tab-products.png"));
    tabs->setCurrentIndex(3);
    keepTabScreenshot(&window, QStringLiteral("template-tab-calendar-grids.png"));
    tabs->setCurrentIndex(4);
    keepTabScreenshot(&window, QStringLiteral("template-tab-theme-contents.png"));
}

#include "tst_templatetabs.moc"
