/*
 * Checks which tabs the left panel offers for each kind of product, and that choices made in those
 * tabs arrive at the editor. Before each test init() rebuilds the shared singletons over the
 * shipped resources and links the numbered program modes to their editor controllers. A test then
 * builds the panel, enters an editor, either with a document through openInEditor() or by
 * resetting the photo-book controller's selection, and compares tab titles, pages and selection
 * controllers with the expected ones. The panel has to exist before an editor is entered, because
 * the tests watch its tabs change. cleanup() takes the shared state down again.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "../templates/fakeeditortarget.h"

#include "app/etapplicationcontroller.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etphotofuntemplatelistview.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etphotofuntemplateselectioncontrollerproduct.h"
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Collects the titles from left to right, so a comparison with the result checks the order of the
// tabs as well as their presence.
QStringList leftSideTabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// The mode numbers are the ones init() gives controllers to. Whatever is not 12, 10 or 14 falls to
// the gift document, which is how mode 8 gets its model. The caller receives a plain new object
// and has to hand it on.
ETPhotoFunModel *newDocumentOfMode(int mode)
{
    switch (mode) {
    case 12:
        return new ETPhotoFunModelFotoBook;
    case 10:
        return new ETPhotoFunModelCalendar;
    case 14:
        return new ETPhotoFunModelCard;
    default:
        return new ETPhotoFunModelGift;
    }
}

// With LUMO_SCREENSHOT_DIR set, the panel as shown is kept there for a look.
void keepLeftSideScreenshot(QWidget *panel, const QString &name)
{
    // An unset variable yields an empty string, so normal runs write no image. The directory has
    // to exist already, since nothing here creates it.
    const QString directory = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        panel->grab().save(QDir(directory).filePath(name));
}

} // namespace

// The template tabs of the real left panel over the shipped templates: which tabs each
// editor shows when it is entered through the application controller, and the way from a
// double click in a tab to the editor.
class TestLeftSideTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of
    // tabsPerEditor() too, so no row sees the tabs or the documents of the row before.
    void init();
    void cleanup();

    void tabsPerEditor_data();
    void tabsPerEditor();
    void fromEditorToEditor();
    void pagesWiredToSelectionControllers();
    void doubleClickReachesEditor();

private:
    static void resetSelectionControllers();
    QTabWidget *buildPanel();
    // Without a product code the document gets the type made from UnknownCode. Tests that follow
    // the product into the selection controllers pass a code of their own, such as 6 or 7.
    void openInEditor(int mode, int productCode = ETProductType::UnknownCode);

    // Removes its directory from disk when it is replaced by the next init() or destroyed along
    // with the test object.
    std::unique_ptr<QTemporaryDir> m_home;
    // Owns the panel, which is built with a null parent. Tests use only the plain pointer from
    // buildPanel(), which is valid until cleanup() or another buildPanel().
    std::unique_ptr<QTabWidget> m_panel;
};

LUMO_TEST(TestLeftSideTemplates)

void TestLeftSideTemplates::resetSelectionControllers()
{
    // These controllers are shared instances tied to the pages of one panel, so they are reset
    // both before a test and after its panel is gone.
    ETPhotoFunTemplateSelectionControllerLayouts::resetForTests();
    ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests();
    ETPhotoFunTemplateSelectionControllerThemeContents::resetForTests();
    ETPhotoFunTemplateSelectionControllerCalendariums::resetForTests();
    ETPhotoFunTemplateSelectionControllerProduct::resetForTests();
}

void TestLeftSideTemplates::init()
{
    // The reset must come before the resource directory is set, since it would undo that setting.
    // The themes and template packages are loaded further down, once the directory is known and
    // the old instances are dropped.
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETKeyAccountManager::resetForTests();
    ETProductRegistry::discardForTests();
    ETThemeList::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETApplicationController::resetForTests();
    ETLeftSideController::resetForTests();
    ETConfigGeneral::resetForTests();
    resetSelectionControllers();
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Points the pictures directory at a fresh, empty place, so the tests don't depend on the
    // pictures of whoever runs them. It has to follow the reset of ETConfigGeneral above, or it
    // would be set on the discarded settings.
    ETConfigGeneral::instance()->picturesHomeDirectory = m_home->path();

    // The editor modes know their controllers, as the editor factories arrange it.
    ETApplicationController *application = ETApplicationController::instance();
    // openInEditor() relies on these links: it looks at the controller of the current mode to
    // decide whether leaving it will raise a question.
    application->mode(12)->setController(ETPhotoFunControllerFotoBook::instance());
    application->mode(10)->setController(ETPhotoFunControllerCalendar::instance());
    application->mode(14)->setController(ETPhotoFunControllerCard::instance());
    application->mode(8)->setController(ETPhotoFunControllerGift::instance());
}

void TestLeftSideTemplates::cleanup()
{
    // Qt Test calls cleanup() after a failed check as well, so shared state is taken down here and
    // not at the end of the single tests. The panel is deleted before the left side controller and
    // the selection controllers that served it are reset.
    ETApplicationController::resetForTests();
    m_panel.reset();
    // An answer that was queued but not asked for would otherwise be given to the first question
    // of a later test.
    ETRequesterController::clearAnswers();
    ETLeftSideController::resetForTests();
    resetSelectionControllers();
    ETApplicationController::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETThemeList::resetForTests();
    ETProductRegistry::discardForTests();
    ETConfigGeneral::resetForTests();
    ETPlatformIndependent::resetForTests();
}

QTabWidget *TestLeftSideTemplates::buildPanel()
{
    ETLeftSideFactory factory;
    // Building a second panel within one test deletes the first, and with it the pages and views a
    // test may still point to.
    m_panel.reset(factory.createImageTabs(nullptr));
    m_panel->resize(320, 760);
    // The panel must really be shown: children of a hidden window report themselves as not
    // visible, and the checks on pages and buttons depend on isVisible().
    m_panel->show();
    return m_panel.get();
}

// Opens a new document of the mode's kind the way a customer does: through the application
// controller, which prepares the editor and then changes to its mode.
void TestLeftSideTemplates::openInEditor(int mode, int productCode)
{
    ETApplicationController *application = ETApplicationController::instance();
    ETPhotoFunModel *document = newDocumentOfMode(mode);
    // The product type is set before the document is opened, because entering the editor passes it
    // on to the selection controllers. fromEditorToEditor() sees code 6 arrive there for the
    // calendar.
    document->setProductType(ETProductType(productCode));
    // Leaving an editor asks whether the product goes into the basket: no.
    const ETProgramMode *current = application->currentMode();
    // The question is expected only when an editor is being left. On the first call of a test none
    // is open, and an answer queued then would stay behind for a later question. The cast also
    // gives null for a mode without a controller.
    if (current && qobject_cast<ETPhotoFunController *>(current->controller()))
        ETRequesterController::queueAnswer(ETRequesterController::No);
    // The editor takes the document over.
    application->openModelInEditor(document);
    QCOMPARE(application->currentModeId(), mode);
}

void TestLeftSideTemplates::tabsPerEditor_data()
{
    // Each row gives the mode to enter, the tab titles in their order and the title of the tab in
    // front. The calendar is the one that comes up on its layouts instead of the pictures.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("current");

    // A book of the normal theme has no theme contents.
    QTest::newRow("photo book") << 12 << QStringList({"Bilder", "Layout", "Hintergrund"}) << "Bilder";
    QTest::newRow("calendar") << 10 << QStringList({"Bilder", "Layout", "Hintergrund"}) << "Layout";
    QTest::newRow("card") << 14 << QStringList({"Bilder", "Vorlagen"}) << "Bilder";
    QTest::newRow("gift") << 8 << QStringList({"Bilder"}) << "Bilder";
}

void TestLeftSideTemplates::tabsPerEditor()
{
    QFETCH(int, mode);
    QFETCH(QStringList, titles);
    QFETCH(QString, current);
    QTabWidget *panel = buildPanel();
    // The starting point before an editor is entered. The last check of this test expects the same
    // single tab after the editor has been left.
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder"}));

    openInEditor(mode);
    QCOMPARE(leftSideTabTitles(panel), titles);
    // Page widgets can be children of the panel without being one of its tabs, so the loop below
    // finds them by object name and expects just the page in front to be visible.
    QCOMPARE(panel->tabText(panel->currentIndex()), current);
    // Only pages in the tab widget are shown.
    for (QWidget *page : panel->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^\\w+Page$"))))
        QCOMPARE(page->isVisible(), page == panel->currentWidget());

    // Back on the start screen only the pictures remain; the product does not go into the
    // basket.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    // The question comes up during changeTo(), so the answer has to be queued before the call.
    QVERIFY(ETApplicationController::instance()->changeTo(2));
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder"}));
}

// Runs through five editor changes on one panel, so tabs left over from the previous editor would
// show up in the next comparison.
void TestLeftSideTemplates::fromEditorToEditor()
{
    QTabWidget *panel = buildPanel();
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    openInEditor(12);
    // A book of another theme offers its contents.
    ETPhotoFunControllerFotoBook::instance()->setTheme(ETTheme(QStringLiteral("winter")));
    // Changing the theme of the open book is enough to add the fourth tab; the editor is not
    // entered again.
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund", "Inhalte"}));
    QCOMPARE(panel->widget(3), leftSide->contentsPage());

    // Straight from the book into a calendar, a card and a gift: each shows its own tabs.
    // The tabs follow the kind and the product of the editor entered.
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    openInEditor(10, 6);
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund"}));
    QCOMPARE(panel->currentWidget(), leftSide->layoutPage());
    // The calendar brings template type 256, while photo books use 4, as
    // doubleClickReachesEditor() checks. A stale type would fill the layout tab with templates of
    // the previous product.
    QCOMPARE(layouts->templateType(), 256);
    QCOMPARE(layouts->productType().code(), 6);
    openInEditor(14, 7);
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder", "Vorlagen"}));
    // Cards have no page of their own: the tab titled "Vorlagen" is the background page under
    // another title, served by the same background controller.
    QCOMPARE(panel->widget(1), leftSide->backgroundPage());
    QCOMPARE(backgrounds->templateType(), 1);
    QCOMPARE(backgrounds->productType().code(), 7);
    openInEditor(8);
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder"}));
    openInEditor(12);
    // The new book has the normal theme again, so "Inhalte" is gone although the first book of
    // this test ended with the theme "winter".
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund"}));
}

void TestLeftSideTemplates::pagesWiredToSelectionControllers()
{
    QTabWidget *panel = buildPanel();
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    auto *calendariums = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();

    // Each page's combo box, list and colour widgets belong to its controller.
    const struct
    {
        // One row per template page: the page, the controller that must serve it and the captions
        // of its buttons. The captions are compared in the order findChildren() returns them, so
        // inserting or moving a button changes the expected list.
        QWidget *page;
        ETPhotoFunTemplateSelectionController *controller;
        QStringList buttons;
    } pages[] = {
        {leftSide->layoutPage(), layouts,
         {"auf alle oberen Innenseiten...", "auf alle unteren Innenseiten...", "auf alle linken Innenseiten...",
          "auf alle rechten Innenseiten...", "auf alle Innenseiten..."}},
        {leftSide->backgroundPage(), backgrounds,
         {"mehr herunterladen...", "auf alle oberen Innenseiten...", "auf alle unteren Innenseiten...",
          "auf alle linken Innenseiten...", "auf alle rechten Innenseiten...", "auf alle Innenseiten..."}},
        {leftSide->productPage(), ETPhotoFunTemplateSelectionControllerProduct::instance(), {}},
        {leftSide->calendariumPage(), calendariums,
         {"auf alle oberen Innenseiten...", "auf alle unteren Innenseiten...", "auf alle Innenseiten..."}},
        {leftSide->contentsPage(), ETPhotoFunTemplateSelectionControllerThemeContents::instance(),
         {"mehr herunterladen..."}},
    };
    for (const auto &entry : pages) {
        QVERIFY(entry.page);
        // No editor has been entered yet and the only tab is "Bilder", but the template pages must
        // already belong to the panel.
        QVERIFY(panel->isAncestorOf(entry.page));
        // Each page names its list "templateList", so the search has to start at the page; from
        // the panel it could find the list of another one.
        auto *view = entry.page->findChild<ETPhotoFunTemplateListView *>(QStringLiteral("templateList"));
        QVERIFY(view);
        QCOMPARE(view->model(), entry.controller->model());
        // The calendarium page is left out because its combo box chooses a colour schema. That box
        // is checked after the loop.
        if (entry.controller != calendariums)
            QCOMPARE(entry.controller->subCategoryBox(), entry.page->findChild<QComboBox *>(QStringLiteral("subCategoryBox")));
        QStringList texts;
        for (const QPushButton *button : entry.page->findChildren<QPushButton *>())
            texts << button->text();
        QCOMPARE(texts, entry.buttons);
    }
    QCOMPARE(calendariums->colorSchemaBox(),
             leftSide->calendariumPage()->findChild<QComboBox *>(QStringLiteral("colorSchemaBox")));
    QCOMPARE(backgrounds->configSource(),
             leftSide->backgroundPage()->findChild<ETColorSelectionWidget *>(QStringLiteral("colorSelection")));

    // The background controller titles its tab in the panel.
    openInEditor(12);
    // Once the page type is set, the controller's own title and the tab must agree. Index 2 is the
    // third tab of a book, after "Bilder" and "Layout".
    backgrounds->setPageType(16);
    QCOMPARE(backgrounds->tabTitle(), QStringLiteral("Hintergrund"));
    QCOMPARE(panel->tabText(2), QStringLiteral("Hintergrund"));

    // The contents' download button follows the theme of the book.
    auto *download = leftSide->contentsPage()->findChild<QPushButton *>(QStringLiteral("mehrHerunterladenPushButton"));
    ETPhotoFunControllerFotoBook::instance()->setTheme(ETTheme(QStringLiteral("winter")));
    // The page has to be in front first. On a page in the background the button would count as
    // invisible for that reason alone, and the check would say nothing about the theme.
    panel->setCurrentWidget(leftSide->contentsPage());
    QVERIFY(!download->isVisible());
}

void TestLeftSideTemplates::doubleClickReachesEditor()
{
    QTabWidget *panel = buildPanel();
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    // Takes the place of the photo-book editor and notes the calls it receives in its log, so the
    // test can compare what arrived, arguments included.
    FakeEditorTarget editor;
    ETPhotoFunEditorTarget::setForKind(4, &editor);
    editor.makeCurrent();
    // Entering the photo-book editor binds the tabs to the editor of photo books.
    ETPhotoFunControllerFotoBook::instance()->resetSelection();
    QCOMPARE(leftSideTabTitles(panel), QStringList({"Bilder", "Layout", "Hintergrund", "Inhalte"}));
    auto *layouts = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    QCOMPARE(layouts->templateType(), 4);
    // No document is opened here, so the product and page type that decide which layouts are
    // listed are set by hand.
    layouts->setProductType(editor.productType());
    layouts->setPageType(16);

    panel->setCurrentWidget(leftSide->layoutPage());
    auto *view = leftSide->layoutPage()->findChild<ETPhotoFunTemplateListView *>(QStringLiteral("templateList"));
    ETPhotoFunTemplateListModel *model = layouts->model();
    QVERIFY(model->rowCount() > 0);
    // Item views lay out their rows later, from the event loop. The macro keeps processing events
    // until the first row has a place, which the clicks below need.
    QTRY_VERIFY(view->visualRect(model->index(0)).isValid());
    // A book's pages lie side by side: only the left and right page buttons, usable once a
    // layout is chosen.
    QStringList shown;
    // findChildren() also returns hidden buttons. All of the page's buttons must be disabled while
    // no layout is chosen, but only the visible ones are collected.
    for (const QPushButton *button : leftSide->layoutPage()->findChildren<QPushButton *>()) {
        if (button->isVisible())
            shown << button->text();
        QVERIFY(!button->isEnabled());
    }
    QCOMPARE(shown, QStringList({"auf alle linken Innenseiten...", "auf alle rechten Innenseiten..."}));
    const QPoint first = view->visualRect(model->index(0)).center();
    // An item view takes mouse events on its viewport, and visualRect() is given in the same
    // coordinates. A single click only chooses the layout.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(layouts->currentTemplate(), model->templates().at(0));
    for (QPushButton *button : leftSide->layoutPage()->findChildren<QPushButton *>())
        QVERIFY(button->isEnabled());
    const QString name = model->templates().at(0)->name();
    for (QPushButton *button : leftSide->layoutPage()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("auf alle linken Innenseiten..."))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // The whole log is compared, so this also shows that choosing the layout by a single click
    // sent nothing to the editor. For a layout named X the one entry reads "setTemplateOnAllPages
    // X 0 4".
    QCOMPARE(editor.log, QStringList{QStringLiteral("setTemplateOnAllPages %1 0 4").arg(name)});
    editor.log.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(editor.log, QStringList{QStringLiteral("changeTemplateByDoubleClick %1").arg(name)});

    // Entering it again binds the double click once, not twice.
    ETPhotoFunControllerFotoBook::instance()->resetSelection();
    // Drops whatever entering the editor may have noted, so the size below counts only the
    // activation. A second connection would make it 2.
    editor.log.clear();
    emit view->activated(model->index(0));
    QCOMPARE(editor.log.size(), 1);
    if (!qEnvironmentVariableIsEmpty("LUMO_SCREENSHOT_DIR")) {
        // The layout controller got its product and page type above; these two need the same
        // before their tabs are captured. The casts give the braced list one common element type,
        // without which the loop would not compile.
        for (ETPhotoFunTemplateSelectionController *controller :
             {static_cast<ETPhotoFunTemplateSelectionController *>(ETPhotoFunTemplateSelectionControllerBackgrounds::instance()),
              static_cast<ETPhotoFunTemplateSelectionController *>(ETPhotoFunTemplateSelectionControllerThemeContents::instance())}) {
            controller->setProductType(editor.productType());
            controller->setPageType(16);
        }
        for (int i = 0; i < panel->count(); ++i) {
            panel->setCurrentIndex(i);
            keepLeftSideScreenshot(panel, QStringLiteral("leftside-photobook-%1.png").arg(i));
        }
    }

    ETApplicationController::instance()->mode(12)->setController(ETPhotoFunControllerFotoBook::instance());
    // The fake is a local object, so its registration for kind 4 is withdrawn before it goes out
    // of scope.
    ETPhotoFunEditorTarget::setForKind(4, nullptr);
}

#include "tst_leftsidetemplates.moc"
