/*
 * Assembles the template pages of the left panel from shared building blocks. createPage() makes
 * the page and its vertical layout, then calls the subclass's fillPage(), which adds boxes,
 * buttons and the template list from top to bottom in call order. User actions go straight to the
 * selection controller given to the constructor, whose signals in turn show and enable the page
 * buttons. The factory object itself receives no signals, so it may be destroyed once the page is
 * built, while the selection controller has to stay alive.
 */
#include "ui/etleftsidefactorytemplatetab.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etthemelist.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etphotofuntemplatelistview.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etphotofuntemplateselectioncontrollerproduct.h"
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Appends at the bottom, so call order is the order on screen. If the page has no QVBoxLayout the
// widget stays a child of the page but is not laid out.
void addToTemplatePage(QWidget *page, QWidget *widget)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(page->layout()))
        layout->addWidget(widget, 0);
}

} // namespace

// The selection controller is kept as a plain pointer and not owned; the subclasses pass their
// singleton.
ETLeftSideFactoryTemplateTab::ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionController *selection)
    : ETFactory("", ETLeftSideController::instance())
    , m_selection(selection)
{
}

// The layout has to exist before fillPage() runs, because the building blocks look it up through
// the page.
QWidget *ETLeftSideFactoryTemplateTab::createPage(QTabWidget *tabs)
{
    auto *page = new QWidget(tabs);
    setGradientBackground(page, QPointF(0, 0), QPointF(0, 300));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    ETPhotoFunTemplateSelectionController *selection = selectionController();
    // Fires for a change to whichever tab, not only to this page, so aboutToShow() gets the index
    // of the new current tab and must tell by it whether its page is meant.
    connect(tabs, &QTabWidget::currentChanged, selection, &ETPhotoFunTemplateSelectionController::aboutToShow);
    fillPage(page);
    // Built as a child of the tab widget, the page is shown only as a tab.
    page->hide();
    return page;
}

// The box is created empty and handed to the selection controller; no entries are added here.
QComboBox *ETLeftSideFactoryTemplateTab::createSubCategoryBox(QWidget *page)
{
    auto *box = new QComboBox(page);
    box->setObjectName(QStringLiteral("subCategoryBox"));
    selectionController()->setSubCategoryBox(box);
    addToTemplatePage(page, box);
    return box;
}

// The list shows the selection controller's own model, so whatever the controller loads there
// appears without further calls. Activating an entry and moving the current entry are both
// reported back to the controller.
QWidget *ETLeftSideFactoryTemplateTab::createTemplateList(QWidget *page)
{
    ETPhotoFunTemplateSelectionController *selection = selectionController();
    ETPhotoFunTemplateListModel *model = selection->model();
    auto *view = new ETPhotoFunTemplateListView(page);
    view->setObjectName(QStringLiteral("templateList"));
    view->setModel(model);
    connect(view, &QAbstractItemView::activated, selection, &ETPhotoFunTemplateSelectionController::activated);
    connect(model, &QAbstractItemModel::modelReset, view, &ETPhotoFunTemplateListView::resizeIcons);
    // setModel() gives the view a new selection model, so this must come after it. Setting another
    // model on the view later would leave this connection and the next on the old selection model.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, selection,
            &ETPhotoFunTemplateSelectionController::currentChanged);
    // After a reset the rows stand for other templates, so the selection and the current entry are
    // dropped with the old contents.
    connect(model, &QAbstractItemModel::modelReset, view->selectionModel(), &QItemSelectionModel::clear);
    addToTemplatePage(page, view);
    return view;
}

// `visible` is the controller's signal that shows or hides the button and `apply` the slot a click
// calls. Visibility and enabling are independent: a button can be shown yet greyed out while no
// template is current.
QPushButton *ETLeftSideFactoryTemplateTab::createPageButton(QWidget *page, const QString &text,
                                                            void (ETPhotoFunTemplateSelectionController::*visible)(bool),
                                                            void (ETPhotoFunTemplateSelectionController::*apply)())
{
    ETPhotoFunTemplateSelectionController *selection = selectionController();
    auto *button = new QPushButton(text, page);
    // Shown once the controller says the editor's pages take it; usable only while a
    // template of the list is current.
    button->setVisible(false);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, selection, apply);
    connect(selection, visible, button, &QWidget::setVisible);
    // The signal's bool goes unchanged into setEnabled(), so true enables the button in spite of
    // the signal's name.
    connect(selection, &ETPhotoFunTemplateSelectionController::templatesForPagesDisabled, button, &QWidget::setEnabled);
    addToTemplatePage(page, button);
    return button;
}

// Walks the table and adds a button for each flag set in `buttons`. The calendarium page passes
// 0x01 | 0x02 | 0x10 = 0x13: the tests against 0x04 and 0x08 give zero, so the left and right
// buttons are left out and top, bottom and all remain.
void ETLeftSideFactoryTemplateTab::createPageButtons(QWidget *page, int buttons)
{
    using Selection = ETPhotoFunTemplateSelectionController;
    struct PageButtonKind
    {
        PageButton flag;
        const char *text;
        void (Selection::*visible)(bool);
        void (Selection::*apply)();
    };
    // The row order is the order on the page. The table is filled once and keeps the untranslated
    // texts; QT_TR_NOOP only marks them for translation, and tr() translates each when its button
    // is made.
    static const PageButtonKind kinds[] = {
        {TopPagesButton, QT_TR_NOOP("auf alle oberen Innenseiten..."), &Selection::templatesForTopPages,
         &Selection::setTemplateOnTopPages},
        {BottomPagesButton, QT_TR_NOOP("auf alle unteren Innenseiten..."), &Selection::templatesForBottomPages,
         &Selection::setTemplateOnBottomPages},
        {LeftPagesButton, QT_TR_NOOP("auf alle linken Innenseiten..."), &Selection::templatesForLeftPages,
         &Selection::setTemplateOnLeftPages},
        {RightPagesButton, QT_TR_NOOP("auf alle rechten Innenseiten..."), &Selection::templatesForRightPages,
         &Selection::setTemplateOnRightPages},
        {AllPagesButton, QT_TR_NOOP("auf alle Innenseiten..."), &Selection::templatesForAllPages,
         &Selection::setTemplateOnAllPages},
    };
    for (const PageButtonKind &kind : kinds) {
        if (buttons & kind.flag)
            createPageButton(page, ETLeftSideFactoryTemplateTab::tr(kind.text), kind.visible, kind.apply);
    }
}

// Defined in this source file, so it can be instantiated only by the pages here. Controller is
// deduced from both the object and the member pointer: a download function inherited from a base
// class would name that base and fail to compile.
template<class Controller>
QPushButton *ETLeftSideFactoryTemplateTab::createDownloadButton(QWidget *page, Controller *controller,
                                                                void (Controller::*download)(),
                                                                void (ETLeftSideController::*enabled)(bool))
{
    auto *button = new QPushButton(ETLeftSideFactoryTemplateTab::tr("mehr herunterladen..."), page);
    button->setObjectName(QStringLiteral("mehrHerunterladenPushButton"));
    // Only the starting state, taken from the background address of the normal theme for the
    // contents page as well. From then on the `enabled` signal alone decides.
    button->setVisible(ETThemeList::instance()->theme(QStringLiteral("normal")).backgroundDownloadUrl().isValid());
    connect(button, &QPushButton::clicked, controller, download);
    connect(ETLeftSideController::instance(), enabled, button, &QWidget::setVisible);
    addToTemplatePage(page, button);
    return button;
}

ETLeftSideFactoryLayoutTemplateTab::ETLeftSideFactoryLayoutTemplateTab()
    : ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionControllerLayouts::instance())
{
}

void ETLeftSideFactoryLayoutTemplateTab::fillPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("layoutPage"));
    createSubCategoryBox(page);
    createTemplateList(page);
    // EveryPageButton is 0x1f, the sum of the five flags, so no row of the table is skipped.
    createPageButtons(page, EveryPageButton);
}

ETLeftSideFactoryBackgroundTemplateTab::ETLeftSideFactoryBackgroundTemplateTab()
    : ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionControllerBackgrounds::instance())
{
}

// The colour widget stands between the download button and the list, and is also given to the
// selection controller as its configuration source.
void ETLeftSideFactoryBackgroundTemplateTab::fillPage(QWidget *page)
{
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    page->setObjectName(QStringLiteral("backgroundPage"));
    createSubCategoryBox(page);
    createDownloadButton(page, backgrounds, &ETPhotoFunTemplateSelectionControllerBackgrounds::downloadMoreBackgrounds,
                         &ETLeftSideController::enableBackgroundDownload);
    auto *colours = new ETColorSelectionWidget(page);
    colours->setObjectName(QStringLiteral("colorSelection"));
    backgrounds->setConfigSource(colours);
    addToTemplatePage(page, colours);
    createTemplateList(page);
    createPageButtons(page, EveryPageButton);
}

ETLeftSideFactoryProductTemplateTab::ETLeftSideFactoryProductTemplateTab()
    : ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionControllerProduct::instance())
{
}

void ETLeftSideFactoryProductTemplateTab::fillPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("productPage"));
    QComboBox *box = createSubCategoryBox(page);
    // textActivated reports only the user's choice, so entries that code puts into the box do not
    // trigger selectCategory().
    connect(box, &QComboBox::textActivated, ETPhotoFunTemplateSelectionControllerProduct::instance(),
            &ETPhotoFunTemplateSelectionControllerProduct::selectCategory);
    createTemplateList(page);
}

ETLeftSideFactoryCalendariumTab::ETLeftSideFactoryCalendariumTab()
    : ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionControllerCalendariums::instance())
{
}

// Has a colour-schema box in place of the sub-category box, so setSubCategoryBox() is not called
// for this controller here.
void ETLeftSideFactoryCalendariumTab::fillPage(QWidget *page)
{
    auto *calendariums = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    page->setObjectName(QStringLiteral("calendariumPage"));
    auto *schemas = new QComboBox(page);
    schemas->setObjectName(QStringLiteral("colorSchemaBox"));
    // The model is a shared instance, so the box does not own it. Setting it may move the current
    // row, but that emits no activated signal.
    schemas->setModel(ETCalendariumColorSchemaListModel::instance());
    calendariums->setColorSchemaBox(schemas);
    // activated passes the chosen row and is also sent when the user picks the entry that is
    // already current.
    connect(schemas, &QComboBox::activated, calendariums,
            &ETPhotoFunTemplateSelectionControllerCalendariums::activeSchemaChanged);
    addToTemplatePage(page, schemas);
    createTemplateList(page);
    createPageButtons(page, TopPagesButton | BottomPagesButton | AllPagesButton);
}

ETLeftSideFactoryThemeTemplateTab::ETLeftSideFactoryThemeTemplateTab()
    : ETLeftSideFactoryTemplateTab(ETPhotoFunTemplateSelectionControllerThemeContents::instance())
{
}

// Download button and list work as on the background page, but with the theme's contents and
// without page buttons.
void ETLeftSideFactoryThemeTemplateTab::fillPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("contentsPage"));
    createSubCategoryBox(page);
    createDownloadButton(page, ETPhotoFunTemplateSelectionControllerThemeContents::instance(),
                         &ETPhotoFunTemplateSelectionControllerThemeContents::downloadMoreContent,
                         &ETLeftSideController::enableContentDownload);
    createTemplateList(page);
}
