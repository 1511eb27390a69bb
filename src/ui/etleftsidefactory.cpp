/*
 * Builds the left panel's widgets, hands them to the shared left-side controller and connects
 * their signals to it. createImageTabs() registers the tab widget, adds the picture page, then
 * creates the template pages and lets the controller arrange them. In the picture page a folder
 * chosen in the tree goes to the controller, which shows its pictures in the thumbnail list, and
 * the selection there decides about the add button. Start folder, last folder and icon size are
 * kept in ETConfigGeneral. The widgets belong to their Qt parents; the controller holds QPointers,
 * which turn null when a widget is deleted.
 */
#include "ui/etleftsidefactory.h"

#include "browse/etfolderview.h"
#include "browse/eticonsizeslider.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etappearanceconfig.h"
#include "core/etconfiggeneral.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactorytemplatetab.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Control groups of the picture tab's buttons.
constexpr int kSelectAllGroup = 36;
constexpr int kAddGroup = 39;

} // namespace

ETLeftSideFactory::ETLeftSideFactory()
    : ETFactory("leftside", ETLeftSideController::instance())
{
}

QTabWidget *ETLeftSideFactory::createImageTabs(QWidget *parent)
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("leftSideTabs"));
    applyAppearanceColor(tabs, ETAppearanceConfig::MainBackgroundColor);
    // Registered before the setup calls below, since the controller's tab operations do nothing
    // while it has no tab widget.
    controller->setTabWidget(tabs);

    ETLeftSideFactoryImageTab imageTab;
    // Added before the template pages connect to currentChanged, so the signal for this first tab
    // does not reach their selection controllers.
    tabs->addTab(imageTab.createPicturePage(tabs), tr("Bilder"));

    createTemplatePages(tabs);
    // The arrangements need the pages stored by createTemplatePages(). They run once here, and
    // removeTemplateTabs() comes last so that the panel starts without an editor's tabs.
    controller->setupPhotoBookTabs();
    controller->showProductTab();
    controller->setupCalendarTabs();
    controller->removeTemplateTabs();
    return tabs;
}

// createPage() only returns the finished page; storing it in the left-side controller happens
// here, so a new kind of page needs its own setter call.
void ETLeftSideFactory::createTemplatePages(QTabWidget *tabs)
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    ETPhotoFunTemplateSelectionControllerBackgrounds::instance()->setTabWidget(tabs);
    // Each tab factory is a temporary that is gone at the end of its statement. That works because
    // the page belongs to the tab widget and its connections lead to the selection controller, not
    // to the factory.
    controller->setLayoutPage(ETLeftSideFactoryLayoutTemplateTab().createPage(tabs));
    controller->setBackgroundPage(ETLeftSideFactoryBackgroundTemplateTab().createPage(tabs));
    controller->setProductPage(ETLeftSideFactoryProductTemplateTab().createPage(tabs));
    controller->setCalendariumPage(ETLeftSideFactoryCalendariumTab().createPage(tabs));
    controller->setContentsPage(ETLeftSideFactoryThemeTemplateTab().createPage(tabs));
}

ETLeftSideFactoryImageTab::ETLeftSideFactoryImageTab()
    : ETFactory("", ETLeftSideController::instance())
{
}

QWidget *ETLeftSideFactoryImageTab::createPicturePage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("picturePage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    ETLeftSideController::instance()->setPicturePage(page);
    setGradientBackground(page, QPointF(0, 50), QPointF(0, 0));
    // The stretch of 1 against 0 gives spare height to the tree and list; the bottom part keeps
    // its preferred height.
    layout->addWidget(createUpperPart(page), 1);
    layout->addWidget(createBottomPart(page), 0);
    return page;
}

QWidget *ETLeftSideFactoryImageTab::createUpperPart(QWidget *parent)
{
    auto *upper = new QWidget(parent);
    auto *layout = new QVBoxLayout(upper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto *splitter = new QSplitter(Qt::Vertical, upper);
    splitter->setObjectName(QStringLiteral("pictureSplitter"));
    splitter->setAutoFillBackground(true);
    setGradientBackground(splitter, QPointF(0, 50), QPointF(0, 0));
    splitter->addWidget(createFolderTree(splitter));
    splitter->addWidget(createListPart(splitter));
    // Equal factors share added height evenly between tree and list; the user can still move the
    // handle.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    return upper;
}

QWidget *ETLeftSideFactoryImageTab::createFolderTree(QWidget *parent)
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *tree = new ETFolderView(parent);
    tree->setObjectName(QStringLiteral("folderView"));
    // The tree reports the start folder once it has answered; its pictures are shown then.
    tree->selectFirstFolder(ETConfigGeneral::instance()->pictureStartFolders(), true);
    // Connected after the request above, so this relies on the tree answering later: a report sent
    // from within selectFirstFolder() would reach neither slot.
    connect(tree, &ETFolderView::nodeSelected, controller, &ETLeftSideController::showDirectory);
    // A folder that cannot be shown leaves no other folder's pictures in the list, which says
    // why.
    connect(tree, &ETFolderView::nodeUnavailable, controller, [controller](const QString &, const QString &notice) {
        controller->currentDirectoryList()->showUnavailable(notice);
        // Switches the view to the folder's list too, so the notice is seen even if the clipboard
        // or search results were showing.
        controller->showCurrentDirectory();
    });
    // The start itself is not written back: a last folder on a share that is away at this
    // start stays the first to try at the next.
    connect(tree, &ETFolderView::nodeSelected, tree, [tree](const QString &path) {
        if (!tree->isReportingStart())
            ETConfigGeneral::instance()->setLastPictureFolder(path);
    });
    controller->setFolderView(tree);
    return tree;
}

QWidget *ETLeftSideFactoryImageTab::createListPart(QWidget *parent)
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *part = new QWidget(parent);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto *selector = new QComboBox(part);
    selector->setObjectName(QStringLiteral("listSelector"));
    selector->addItems(controller->listNames());
    // textActivated comes only from a choice of the user, so setting the selector from code does
    // not switch the list again.
    connect(selector, &QComboBox::textActivated, controller, &ETLeftSideController::setImageListModel);
    layout->addWidget(selector, 0);

    auto *view = new ETImageListView(part, 0);
    view->setObjectName(QStringLiteral("thumbnailView"));
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(view, &QAbstractItemView::activated, controller, &ETLeftSideController::addSelectedItems);
    connect(view, &ETImageListView::colourSorterRequested, controller, &ETLeftSideController::invokeSorter);
    layout->addWidget(view, 1);

    controller->setListSelector(selector);
    controller->setThumbnailView(view);
    // Needs the view stored above. Showing a list gives the view its model, and only with a model
    // does it have the selection model used next.
    controller->showCurrentDirectory();
    // UniqueConnection keeps checkAddButton() from running twice per change if the controller has
    // already made the same connection.
    if (view->selectionModel())
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, controller,
                &ETLeftSideController::checkAddButton, Qt::UniqueConnection);
    return part;
}

QWidget *ETLeftSideFactoryImageTab::createBottomPart(QWidget *parent)
{
    ETLeftSideController *controller = ETLeftSideController::instance();
    auto *bottom = new QWidget(parent);
    setGradientBackground(bottom, QPointF(50, 0), QPointF(0, 0));
    auto *grid = new QGridLayout(bottom);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);

    auto *slider = new ETIconSizeSlider(bottom);
    slider->setObjectName(QStringLiteral("iconSizeSlider"));
    connect(slider, &QSlider::valueChanged, controller, &ETLeftSideController::resizeIcons);
    connect(slider, &QSlider::valueChanged, ETConfigGeneral::instance(), &ETConfigGeneral::setDefaultIconSizeLeft);
    // Set after the connections, so a changed value reaches both receivers. QSlider limits a
    // stored size to its range, and if that changes the slider's value the limited size is written
    // back to the configuration.
    slider->setValue(ETConfigGeneral::instance()->iconSizeLeft);
    // The stored size reaches the list even when it equals the slider's start value.
    emit controller->resizeIcons(slider->value());
    grid->addWidget(slider, 0, 0, 1, 2);

    // SLOT() is a string matched at run time: renaming the controller's slot would still compile
    // but leave the button without effect.
    QPushButton *selectAll = createControllerButton(tr("Alles auswählen"), bottom, SLOT(selectAll()));
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    controller->addWidget(kSelectAllGroup, selectAll);
    grid->addWidget(selectAll, 1, 0);

    // Key_Enter is the keypad's key; the main Return key is Key_Return in Qt and is not covered by
    // this shortcut.
    QPushButton *add =
        createControllerButton(tr("Hinzufügen"), bottom, SLOT(addSelectedItems()), QKeySequence(Qt::Key_Enter));
    add->setObjectName(QStringLiteral("addButton"));
    controller->addWidget(kAddGroup, add);
    // Nothing is selected at the start; later selection changes run the controller's
    // checkAddButton().
    add->setEnabled(false);
    grid->addWidget(add, 1, 1);
    return bottom;
}
