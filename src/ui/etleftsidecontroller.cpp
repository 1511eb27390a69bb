/*
 * Decides which picture list the thumbnail view shows and which template tabs stand beside it. The
 * lists live in one map under their translated names, and switching between them goes through
 * showList(), which moves the signal connections from the old list to the new one and refreshes
 * the add button. Folder loads report back through directoryLoaded, which completes a pending
 * request to select one picture. The setup methods for card, photo book and calendar rearrange the
 * tabs and then call connectEditor(), so that a selection controller talks to the editor of the
 * current kind.
 */
#include "ui/etleftsidecontroller.h"

#include "browse/etfolderview.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "browse/etsortwidget.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etthemelist.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTabWidget>

#include <utility>

namespace {

// A plain pointer, so that resetForTests() can delete the controller and the next instance() call
// makes a new one.
ETLeftSideController *s_leftSide = nullptr;

// Control group of the button "Hinzufügen".
constexpr int kAddButtonGroup = 39;

QString currentDirectoryName()
{
    return ETLeftSideController::tr("Aktuelles Verzeichnis");
}

QString clipboardName()
{
    return ETLeftSideController::tr("Zwischenablage");
}

QString searchResultsName()
{
    return ETLeftSideController::tr("Suchergebnisse");
}

bool hasDownloadLink(const QUrl &url)
{
    // A link of a single character, such as "/", counts as no link.
    return url.toString().size() > 1;
}

// Template kinds of the editors whose tabs the left side arranges.
constexpr int kCardTemplates = 1;
constexpr int kFotoBookTemplates = 4;
constexpr int kCalendarTemplates = 256;

// The editor of a template kind: the one registered for the kind, else the kind's editor
// controller.
QObject *leftSideEditorForKind(int templateKind)
{
    // This casts across from the target interface to QObject. It gives null both when no editor is
    // registered and when the registered one is no QObject; then the switch below decides.
    if (auto *registered = dynamic_cast<QObject *>(ETPhotoFunEditorTarget::forKind(templateKind)))
        return registered;
    switch (templateKind) {
    case kCardTemplates:
        return ETPhotoFunControllerCard::instance();
    case kFotoBookTemplates:
        return ETPhotoFunControllerFotoBook::instance();
    case kCalendarTemplates:
        return ETPhotoFunControllerCalendar::instance();
    default:
        // connectEditor() takes null as "nothing to connect" and leaves the selection untouched.
        return nullptr;
    }
}

} // namespace

ETLeftSideController *ETLeftSideController::instance()
{
    if (!s_leftSide)
        s_leftSide = new ETLeftSideController;
    return s_leftSide;
}

void ETLeftSideController::resetForTests()
{
    delete s_leftSide;
    s_leftSide = nullptr;
}

ETLeftSideController::ETLeftSideController()
    : ETController(0, nullptr, QStringLiteral("theLeftSideController"))
{
    setObjectName(QStringLiteral("theLeftSideController"));
    // The keys are translated texts and are also looked up in the list selector. The accessors
    // translate again on each call, so they find their list only while the language is the one
    // used here.
    m_lists.insert(currentDirectoryName(), new ETImageListModel(10));
    // Has to follow the insert above, because currentDirectoryList() takes the list from the map.
    connect(currentDirectoryList(), &ETImageListModel::directoryLoaded, this, &ETLeftSideController::selectItemToShow);
    m_lists.insert(clipboardName(), new ETImageListModel(7));
    m_lists.insert(searchResultsName(), new ETImageListModel(6));
}

ETLeftSideController::~ETLeftSideController()
{
    // The colour sorter shows one of the lists: it goes before them.
    delete m_sortWidget;
    // A view still showing a list lets go of it first.
    if (m_thumbnailView)
        m_thumbnailView->setModel(nullptr);
    qDeleteAll(m_lists);
}

ETImageListModel *ETLeftSideController::currentDirectoryList() const
{
    return m_lists.value(currentDirectoryName());
}

ETImageListModel *ETLeftSideController::clipboardList() const
{
    return m_lists.value(clipboardName());
}

ETImageListModel *ETLeftSideController::searchResultList() const
{
    return m_lists.value(searchResultsName());
}

// The view's model is the only record of what is shown. A result other than null therefore also
// means that m_thumbnailView exists, which selectedItems() and selectAll() rely on.
ETImageListModel *ETLeftSideController::shownList() const
{
    return m_thumbnailView ? qobject_cast<ETImageListModel *>(m_thumbnailView->model()) : nullptr;
}

void ETLeftSideController::selectDirectoryInTree(const QString &path)
{
    if (m_folderView)
        m_folderView->selectPath(QDir::toNativeSeparators(path), true);
}

void ETLeftSideController::loadDirectory(const QString &path)
{
    ETImageListModel *folder = currentDirectoryList();
    folder->loadDirectory(path);
    showList(folder, false);
}

void ETLeftSideController::showDirectory(const QString &path)
{
    ETImageListModel *folder = currentDirectoryList();
    // The tree's reader found the folder's pictures with its folders: they are not read again.
    ETFolderEntries::Pictures pictures;
    // Asked before the test for the loaded folder, so the tree's pictures are requested even when
    // the list turns out to hold that folder already.
    const bool read = m_folderView && m_folderView->takePictures(path, &pictures);
    // Three ways lead on from here: a folder that is already loaded is just shown, one without
    // pictures from the tree is read by loadDirectory(), and otherwise the tree's pictures fill
    // the list directly.
    if (folder->lastLoadedDirectory() == path) {
        showList(folder, false);
        return;
    }
    if (!read) {
        loadDirectory(path);
        return;
    }
    folder->showFolder(pictures);
    showList(folder, false);
}

ETOrderableItemList ETLeftSideController::currentDirectoryItems() const
{
    return currentDirectoryList()->images().toOrderableItemList();
}

ETOrderableItemList ETLeftSideController::selectedItems() const
{
    ETImageListModel *shown = shownList();
    if (!shown || !m_thumbnailView->selectionModel())
        return ETOrderableItemList();
    return shown->imagesAt(m_thumbnailView->selectionModel()->selectedIndexes()).toOrderableItemList();
}

void ETLeftSideController::addSelectedItems()
{
    // Items are added in modes 5 to 8, 10, 12 and 14 only; in mode 9, for example, the method
    // returns before it looks at the selection.
    switch (ETModeSwitchboard::instance()->currentModeId()) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 12:
    case 14:
        break;
    default:
        return;
    }
    const ETOrderableItemList items = selectedItems();
    if (!items.isEmpty())
        ETModeSwitchboard::instance()->addList(items);
}

void ETLeftSideController::checkAddButton()
{
    // Runs after selection changes, after a reset of the shown list and at the end of showList(),
    // so the button follows the selection in these cases.
    setEnabled(kAddButtonGroup, !selectedItems().isEmpty());
}

void ETLeftSideController::selectAll()
{
    ETImageListModel *shown = shownList();
    if (!shown)
        return;
    QItemSelectionModel *selection = m_thumbnailView->selectionModel();
    selection->select(shown->selectAll(), QItemSelectionModel::ClearAndSelect);
    // The view forgets its editors and current item; the selection stays for "Hinzufügen".
    m_thumbnailView->reset();
    // Qt's reset() also empties the selection model, and does so without selectionChanged, so the
    // whole list is selected a second time.
    selection->select(shown->selectAll(), QItemSelectionModel::ClearAndSelect);
}

void ETLeftSideController::setImageListModel(const QString &name)
{
    // An unknown name leaves the view as it is.
    if (ETImageListModel *list = m_lists.value(name))
        showList(list, false);
}

void ETLeftSideController::showCurrentDirectory()
{
    showList(currentDirectoryList(), false);
}

void ETLeftSideController::showSearchResults(const ETOrderableItemList &items)
{
    ETImageListModel *results = searchResultList();
    results->setImages(ETImageList::copyItems(items));
    showList(results, false);
}

void ETLeftSideController::showItemInDirectory(ETImage *photo)
{
    ETImageListModel *folder = currentDirectoryList();
    if (!m_thumbnailView || !photo)
        return;
    // The current directory must be in the view first, because selectItemToShow() gives up when
    // another list is shown.
    showCurrentDirectory();
    // Noted before the load starts, so that the picture is already known when directoryLoaded
    // arrives.
    m_itemToShow = photo;
    if (folder->indexOf(photo).isValid()) {
        selectItemToShow();
        return;
    }
    // Its folder is read away from the window's thread; the picture is selected once the
    // list holds it.
    const QString directory = photo->customerFolder();
    loadDirectory(directory);
    selectDirectoryInTree(directory);
}

void ETLeftSideController::selectItemToShow()
{
    // The request is taken and cleared in one step, so it counts for one attempt: if the picture
    // is not in the list, a later folder load does not try again. Ordinary folder loads also end
    // up here, find no request and return below with an invalid index.
    ETImage *photo = std::exchange(m_itemToShow, nullptr);
    const QModelIndex index = photo ? currentDirectoryList()->indexOf(photo) : QModelIndex();
    if (!index.isValid() || !m_thumbnailView || shownList() != currentDirectoryList())
        return;
    m_thumbnailView->scrollTo(index);
    m_thumbnailView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_thumbnailView->setCurrentIndex(index);
}

ETSortWidget *ETLeftSideController::sortWidget() const
{
    return m_sortWidget;
}

void ETLeftSideController::invokeSorter()
{
    // An existing sorter is brought back with the list it has; the model is set here only when the
    // widget is new. Its list can therefore differ from the one in the view, which
    // addSelectedItemsSorter() takes into account.
    if (m_sortWidget) {
        if (m_sortWidget->isHidden())
            m_sortWidget->show();
        return;
    }
    m_sortWidget = new ETSortWidget;
    connect(m_sortWidget, &ETSortWidget::selectionChanged, this, &ETLeftSideController::addSelectedItemsSorter);
    m_sortWidget->setModel(shownList());
    m_sortWidget->show();
    m_sortWidget->preloadImages();
}

void ETLeftSideController::addSelectedItemsSorter()
{
    ETImageListModel *list = m_sortWidget ? m_sortWidget->model() : nullptr;
    if (!list || !m_thumbnailView)
        return;
    QItemSelection chosen;
    for (const QModelIndex &index : m_sortWidget->selection()) {
        // A selection must not mix models, so indexes that do not belong to the sorter's list are
        // dropped. Each remaining one is added as a range of a single item.
        if (index.isValid() && index.model() == list)
            chosen.select(index, index);
    }
    if (chosen.isEmpty())
        return;
    // Comes before selecting: the indexes belong to the sorter's list, and changing the model also
    // replaces the selection model.
    showList(list, false);
    const QModelIndex first = chosen.indexes().constFirst();
    m_thumbnailView->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current item only. The view's own setCurrentIndex() could reduce the
    // selection to this one item.
    m_thumbnailView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    m_thumbnailView->scrollTo(first);
}

void ETLeftSideController::addToClipboard(ETImage *photo)
{
    clipboardList()->addImage(photo);
}

void ETLeftSideController::removeFromClipboard(const ETOrderableItemList &items)
{
    clipboardList()->removeImages(ETImageList::copyItems(items));
}

void ETLeftSideController::setPhotoBookContents(const ETOrderableItemList &items)
{
    if (ETImageListModel *contents = m_lists.value(tr("Inhalt des Fotobuchs")))
        contents->setImages(ETImageList::copyItems(items));
}

QStringList ETLeftSideController::listNames() const
{
    return m_lists.keys();
}

QString ETLeftSideController::listName(ETImageListModel *list) const
{
    // A reverse search through the map; a model that is not in it gives an empty name.
    return list ? m_lists.key(list) : QString();
}

// Returns the list shown before the call, so a caller can put it back later. Without a view,
// without a list or with the list already shown, nothing changes and the result is simply what is
// shown now.
ETImageListModel *ETLeftSideController::showList(ETImageListModel *list, bool acceptDrops)
{
    ETImageListModel *previous = shownList();
    if (!m_thumbnailView || !list || list == previous)
        return previous;
    auto *view = qobject_cast<ETImageListView *>(m_thumbnailView);
    if (previous) {
        // The list stays alive after it leaves the view. Its connections are cut so that later
        // icon sizes no longer reach it and its resets no longer touch the add button.
        disconnect(this, &ETLeftSideController::resizeIcons, previous, &ETImageListModel::resizeIcons);
        disconnect(previous, &QAbstractItemModel::modelReset, this, &ETLeftSideController::checkAddButton);
        if (view)
            disconnect(previous, &ETImageListModel::iconsResized, view, &ETImageListView::iconsResized);
        // Carries the icon size over: if the old list had icons 120 wide, the new one is set to
        // 120 before the view gets it.
        list->resizeIcons(previous->iconSize().width());
    }
    // A new selection model comes with the model; whoever follows the selection is told
    // again.
    QItemSelectionModel *oldSelection = m_thumbnailView->selectionModel();
    m_thumbnailView->setModel(list);
    if (view)
        view->setDropsAllowed(acceptDrops);
    if (oldSelection && oldSelection != m_thumbnailView->selectionModel()) {
        connect(m_thumbnailView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ETLeftSideController::checkAddButton);
        // Qt does not delete a selection model that setModel() replaces. Deferring the deletion
        // keeps it valid if one of its own signals is still being handled.
        oldSelection->deleteLater();
    }
    connect(this, &ETLeftSideController::resizeIcons, list, &ETImageListModel::resizeIcons);
    // A list filled anew (another folder loaded into the same list) drops the selection
    // without selectionChanged.
    connect(list, &QAbstractItemModel::modelReset, this, &ETLeftSideController::checkAddButton);
    if (view) {
        connect(list, &ETImageListModel::iconsResized, view, &ETImageListView::iconsResized);
        // The size was set before this connection existed, so the view is told once directly.
        view->iconsResized(list->iconSize());
    }
    const QString name = listName(list);
    // The view already has the new list here. If changing the selector leads to another request
    // for the same list, that request ends at the early return above.
    if (m_listSelector && m_listSelector->currentText() != name) {
        const int index = m_listSelector->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_listSelector->setCurrentIndex(index);
    }
    // The fresh selection model starts empty and sends no signal about it, so the button is
    // updated by hand.
    checkAddButton();
    return previous;
}

void ETLeftSideController::addPage(QWidget *page, const QString &title)
{
    if (!m_tabWidget || !page)
        return;
    const int index = m_tabWidget->indexOf(page);
    // A new page goes to the end, so the order of the addPage() calls sets the order of the tabs.
    // A page already present keeps its place and only takes the new title, as when the background
    // page changes from "Vorlagen" to "Hintergrund".
    if (index < 0)
        m_tabWidget->addTab(page, title);
    else
        m_tabWidget->setTabText(index, title);
}

void ETLeftSideController::removePage(QWidget *page)
{
    if (!m_tabWidget || !page)
        return;
    const int index = m_tabWidget->indexOf(page);
    // removeTab() does not delete the page, which is why the same pages can be added again for
    // another kind.
    if (index >= 0)
        m_tabWidget->removeTab(index);
}

void ETLeftSideController::setupCardTabs()
{
    removePage(m_calendariumPage);
    removePage(m_contentsPage);
    removePage(m_layoutPage);
    removePage(m_productPage);
    addPage(m_backgroundPage, tr("Vorlagen"));
    emit enableBackgroundDownload(
        ETThemeList::instance()->theme(QStringLiteral("normal")).cardBackgroundDownloadUrl().isValid());
    connectEditor(kCardTemplates, ETPhotoFunTemplateSelectionControllerBackgrounds::instance());
}

void ETLeftSideController::setupPhotoBookTabs()
{
    removePage(m_calendariumPage);
    removePage(m_productPage);
    addPage(m_layoutPage, tr("Layout"));
    addPage(m_backgroundPage, tr("Hintergrund"));
    // Runs on each entry into the photo book; the unique connection keeps changeTheme() from being
    // called several times for one change.
    connect(ETPhotoFunControllerFotoBook::instance(), &ETPhotoFunController::themeChanged, this,
            &ETLeftSideController::changeTheme, Qt::UniqueConnection);
    // Added whatever the theme is; changeTheme() takes it away again when a normal theme is
    // reported.
    addPage(m_contentsPage, tr("Inhalte"));
    emit enableBackgroundDownload(
        ETThemeList::instance()->theme(QStringLiteral("normal")).backgroundDownloadUrl().isValid());
    connectEditor(kFotoBookTemplates, ETPhotoFunTemplateSelectionControllerLayouts::instance());
    connectEditor(kFotoBookTemplates, ETPhotoFunTemplateSelectionControllerBackgrounds::instance());
    connectEditor(kFotoBookTemplates, ETPhotoFunTemplateSelectionControllerThemeContents::instance());
}

void ETLeftSideController::setupCalendarTabs()
{
    removePage(m_productPage);
    removePage(m_contentsPage);
    addPage(m_layoutPage, tr("Layout"));
    addPage(m_backgroundPage, tr("Hintergrund"));
    addPage(m_calendariumPage, tr("Kalendarium"));
    emit enableBackgroundDownload(
        ETThemeList::instance()->theme(QStringLiteral("normal")).backgroundDownloadUrl().isValid());
    connectEditor(kCalendarTemplates, ETPhotoFunTemplateSelectionControllerLayouts::instance());
    connectEditor(kCalendarTemplates, ETPhotoFunTemplateSelectionControllerBackgrounds::instance());
    connectEditor(kCalendarTemplates, ETPhotoFunTemplateSelectionControllerCalendariums::instance());
    removePage(m_calendariumPage);
    // The current page can only be one that is in the tab widget, so this is checked first.
    if (m_tabWidget && m_layoutPage && m_tabWidget->indexOf(m_layoutPage) >= 0)
        m_tabWidget->setCurrentWidget(m_layoutPage);
}

// Rewires one selection controller to the editor of a kind. Going from card to photo book with the
// backgrounds controller, for example, first drops its templateSelected receivers, then cuts the
// signals of the card and calendar editors to it, and finally connects the photo book editor in
// both directions.
void ETLeftSideController::connectEditor(int templateKind, ETPhotoFunTemplateSelectionController *selection)
{
    QObject *editor = leftSideEditorForKind(templateKind);
    if (!editor)
        return;
    // Only the editor of the kind entered last takes the chosen templates and tells the tab
    // its product and the page type of its spread.
    disconnect(selection, &ETPhotoFunTemplateSelectionController::templateSelected, nullptr, nullptr);
    for (int kind : {kCardTemplates, kFotoBookTemplates, kCalendarTemplates}) {
        QObject *other = leftSideEditorForKind(kind);
        // One object may be registered for several kinds, so the editor itself is compared and not
        // only its kind.
        if (!other || other == editor)
            continue;
        disconnect(other, nullptr, selection, nullptr);
    }
    // The editor is known only as a QObject here, so the signal is looked up by name before the
    // string-based connect, which would fail with a warning if it were absent.
    if (editor->metaObject()->indexOfSignal("productTypeChanged(ETProductType)") >= 0)
        connect(editor, SIGNAL(productTypeChanged(ETProductType)), selection, SLOT(setProductType(ETProductType)),
                Qt::UniqueConnection);
    auto *photoFunEditor = qobject_cast<ETPhotoFunController *>(editor);
    if (photoFunEditor) {
        // A lambda cannot be connected with Qt::UniqueConnection. Without this disconnect, a
        // second entry would call setPageType() twice for one signal.
        disconnect(photoFunEditor, &ETPhotoFunController::layoutAndBackgroundPageTypeChanged, selection, nullptr);
        connect(photoFunEditor, &ETPhotoFunController::layoutAndBackgroundPageTypeChanged, selection,
                [selection](ETPhotoFunPageType pageType) { selection->setPageType(pageType); });
    }
    // The editor is the context object of the connection, and the captured target is the same
    // object. The connection ends with the editor, so the pointer is not used after its deletion.
    if (ETPhotoFunEditorTarget *target = dynamic_cast<ETPhotoFunEditorTarget *>(editor))
        connect(selection, &ETPhotoFunTemplateSelectionController::templateSelected, editor,
                [target](ETPhotoFunTemplate *photoFunTemplate) { target->changeTemplateByDoubleClick(photoFunTemplate); });
    selection->setTemplateType(templateKind);
    // The tab starts with the editor's product; the page type follows with its next spread.
    if (photoFunEditor && photoFunEditor->model())
        selection->setProductType(photoFunEditor->productType());
}

void ETLeftSideController::showProductTab()
{
    removePage(m_calendariumPage);
    removePage(m_contentsPage);
    removePage(m_layoutPage);
    removePage(m_backgroundPage);
    addPage(m_productPage, tr("Produkte"));
}

// Works from any arrangement of tabs, since removePage() skips pages that are not there.
void ETLeftSideController::removeTemplateTabs()
{
    removePage(m_layoutPage);
    removePage(m_backgroundPage);
    removePage(m_productPage);
    removePage(m_calendariumPage);
    removePage(m_contentsPage);
}

void ETLeftSideController::changeTheme(const ETTheme &theme)
{
    if (theme.isNormal()) {
        removePage(m_contentsPage);
        emit enableContentDownload(false);
    } else {
        // Going from one special theme to another adds no second tab; the page is found and only
        // gets its title again.
        addPage(m_contentsPage, tr("Inhalte"));
        emit enableContentDownload(hasDownloadLink(theme.contentDownloadUrl()));
    }
    emit enableBackgroundDownload(hasDownloadLink(theme.backgroundDownloadUrl()));
}
