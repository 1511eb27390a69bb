#include "ui/etleftsidefactorytemplatetab.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplatelistview.h"
#include "templates/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "templates/etphotofuntemplateselectioncontrollercalendariums.h"
#include "templates/etphotofuntemplateselectioncontrollerlayouts.h"
#include "templates/etphotofuntemplateselectioncontrollerproduct.h"
#include "templates/etphotofuntemplateselectioncontrollerthemecontents.h"
#include "templates/etthemelist.h"
#include "ui/etcolorselectionwidget.h"
#include "ui/etleftsidecontroller.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

void addToTemplatePage(QWidget *page, QWidget *widget)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(page->layout()))
        layout->addWidget(widget, 0);
}

} // namespace

ETLeftSideFactoryTemplateTab::ETLeftSideFactoryTemplateTab()
    : ETFactory("", ETLeftSideController::instance())
{
}

QWidget *ETLeftSideFactoryTemplateTab::createPage(QTabWidget *tabs)
{
    auto *page = new QWidget(tabs);
    setGradientBackground(page, QPointF(0, 0), QPointF(0, 300));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    ETPhotoFunTemplateSelectionController *selection = selectionController();
    connect(tabs, &QTabWidget::currentChanged, selection, &ETPhotoFunTemplateSelectionController::aboutToShow);
    fillPage(page);
    // Built as a child of the tab widget, the page is shown only as a tab.
    page->hide();
    return page;
}

QComboBox *ETLeftSideFactoryTemplateTab::createSubCategoryBox(QWidget *page)
{
    auto *box = new QComboBox(page);
    box->setObjectName(QStringLiteral("subCategoryBox"));
    selectionController()->setSubCategoryBox(box);
    addToTemplatePage(page, box);
    return box;
}

QWidget *ETLeftSideFactoryTemplateTab::createTemplateList(QWidget *page)
{
    ETPhotoFunTemplateSelectionController *selection = selectionController();
    ETPhotoFunTemplateListModel *model = selection->model();
    auto *view = new ETPhotoFunTemplateListView(page);
    view->setObjectName(QStringLiteral("templateList"));
    view->setModel(model);
    connect(view, &QAbstractItemView::activated, selection, &ETPhotoFunTemplateSelectionController::activated);
    connect(model, &QAbstractItemModel::modelReset, view, &ETPhotoFunTemplateListView::resizeIcons);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, selection,
            &ETPhotoFunTemplateSelectionController::currentChanged);
    connect(model, &QAbstractItemModel::modelReset, view->selectionModel(), &QItemSelectionModel::clear);
    addToTemplatePage(page, view);
    return view;
}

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
    connect(selection, &ETPhotoFunTemplateSelectionController::templatesForPagesDisabled, button, &QWidget::setEnabled);
    addToTemplatePage(page, button);
    return button;
}

QPushButton *ETLeftSideFactoryTemplateTab::createTopPagesButton(QWidget *page)
{
    return createPageButton(page, ETLeftSideFactoryTemplateTab::tr("auf alle oberen Innenseiten..."),
                            &ETPhotoFunTemplateSelectionController::templatesForTopPages,
                            &ETPhotoFunTemplateSelectionController::setTemplateOnTopPages);
}

QPushButton *ETLeftSideFactoryTemplateTab::createBottomPagesButton(QWidget *page)
{
    return createPageButton(page, ETLeftSideFactoryTemplateTab::tr("auf alle unteren Innenseiten..."),
                            &ETPhotoFunTemplateSelectionController::templatesForBottomPages,
                            &ETPhotoFunTemplateSelectionController::setTemplateOnBottomPages);
}

QPushButton *ETLeftSideFactoryTemplateTab::createLeftPagesButton(QWidget *page)
{
    return createPageButton(page, ETLeftSideFactoryTemplateTab::tr("auf alle linken Innenseiten..."),
                            &ETPhotoFunTemplateSelectionController::templatesForLeftPages,
                            &ETPhotoFunTemplateSelectionController::setTemplateOnLeftPages);
}

QPushButton *ETLeftSideFactoryTemplateTab::createRightPagesButton(QWidget *page)
{
    return createPageButton(page, ETLeftSideFactoryTemplateTab::tr("auf alle rechten Innenseiten..."),
                            &ETPhotoFunTemplateSelectionController::templatesForRightPages,
                            &ETPhotoFunTemplateSelectionController::setTemplateOnRightPages);
}

QPushButton *ETLeftSideFactoryTemplateTab::createAllPagesButton(QWidget *page)
{
    return createPageButton(page, ETLeftSideFactoryTemplateTab::tr("auf alle Innenseiten..."),
                            &ETPhotoFunTemplateSelectionController::templatesForAllPages,
                            &ETPhotoFunTemplateSelectionController::setTemplateOnAllPages);
}

QPushButton *ETLeftSideFactoryTemplateTab::createDownloadButton(QWidget *page)
{
    auto *button = new QPushButton(ETLeftSideFactoryTemplateTab::tr("mehr herunterladen..."), page);
    button->setObjectName(QStringLiteral("mehrHerunterladenPushButton"));
    button->setVisible(ETThemeList::instance()->theme(QStringLiteral("normal")).backgroundDownloadUrl().isValid());
    addToTemplatePage(page, button);
    return button;
}

ETPhotoFunTemplateSelectionController *ETLeftSideFactoryLayoutTemplateTab::selectionController() const
{
    return ETPhotoFunTemplateSelectionControllerLayouts::instance();
}

void ETLeftSideFactoryLayoutTemplateTab::fillPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("layoutPage"));
    createSubCategoryBox(page);
    createTemplateList(page);
    createTopPagesButton(page);
    createBottomPagesButton(page);
    createLeftPagesButton(page);
    createRightPagesButton(page);
    createAllPagesButton(page);
}

ETPhotoFunTemplateSelectionController *ETLeftSideFactoryBackgroundTemplateTab::selectionController() const
{
    return ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
}

void ETLeftSideFactoryBackgroundTemplateTab::fillPage(QWidget *page)
{
    auto *backgrounds = ETPhotoFunTemplateSelectionControllerBackgrounds::instance();
    page->setObjectName(QStringLiteral("backgroundPage"));
    createSubCategoryBox(page);
    QPushButton *download = createDownloadButton(page);
    connect(download, &QPushButton::clicked, backgrounds,
            &ETPhotoFunTemplateSelectionControllerBackgrounds::downloadMoreBackgrounds);
    connect(ETLeftSideController::instance(), &ETLeftSideController::enableBackgroundDownload, download,
            &QWidget::setVisible);
    auto *colours = new ETColorSelectionWidget(page);
    colours->setObjectName(QStringLiteral("colorSelection"));
    backgrounds->setConfigSource(colours);
    addToTemplatePage(page, colours);
    createTemplateList(page);
    createTopPagesButton(page);
    createBottomPagesButton(page);
    createLeftPagesButton(page);
    createRightPagesButton(page);
    createAllPagesButton(page);
}

ETPhotoFunTemplateSelectionController *ETLeftSideFactoryProductTemplateTab::selectionController() const
{
    return ETPhotoFunTemplateSelectionControllerProduct::instance();
}

void ETLeftSideFactoryProductTemplateTab::fillPage(QWidget *page)
{
    page->setObjectName(QStringLiteral("productPage"));
    QComboBox *box = createSubCategoryBox(page);
    connect(box, &QComboBox::textActivated, ETPhotoFunTemplateSelectionControllerProduct::instance(),
            &ETPhotoFunTemplateSelectionControllerProduct::selectCategory);
    createTemplateList(page);
}

ETPhotoFunTemplateSelectionController *ETLeftSideFactoryCalendariumTab::selectionController() const
{
    return ETPhotoFunTemplateSelectionControllerCalendariums::instance();
}

void ETLeftSideFactoryCalendariumTab::fillPage(QWidget *page)
{
    auto *calendariums = ETPhotoFunTemplateSelectionControllerCalendariums::instance();
    page->setObjectName(QStringLiteral("calendariumPage"));
    auto *schemas = new QComboBox(page);
    schemas->setObjectName(QStringLiteral("colorSchemaBox"));
    schemas->setModel(ETCalendariumColorSchemaListModel::instance());
    calendariums->setColorSchemaBox(schemas);
    connect(schemas, &QComboBox::activated, calendariums,
            &ETPhotoFunTemplateSelectionControllerCalendariums::activeSchemaChanged);
    addToTemplatePage(page, schemas);
    createTemplateList(page);
    createTopPagesButton(page);
    createBottomPagesButton(page);
    createAllPagesButton(page);
}

ETPhotoFunTemplateSelectionController *ETLeftSideFactoryThemeTemplateTab::selectionController() const
{
    return ETPhotoFunTemplateSelectionControllerThemeContents::instance();
}

void ETLeftSideFactoryThemeTemplateTab::fillPage(QWidget *page)
{
    auto *contents = ETPhotoFunTemplateSelectionControllerThemeContents::instance();
    page->setObjectName(QStringLiteral("contentsPage"));
    createSubCategoryBox(page);
    QPushButton *download = createDownloadButton(page);
    connect(download, &QPushButton::clicked, contents,
            &ETPhotoFunTemplateSelectionControllerThemeContents::downloadMoreContent);
    connect(ETLeftSideController::instance(), &ETLeftSideController::enableContentDownload, download,
            &QWidget::setVisible);
    createTemplateList(page);
}
