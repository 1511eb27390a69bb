/*
 * Drives the editing of a photo product: it holds the active page and area, decides which spread
 * is shown, and turns commands into undoable changes of the document. A change of spread runs from
 * gotoDoublePage through the selection model to currentDoublePageChanged, which sets the window of
 * shown pages, then the active page and area, and through them the enabled controls. Moves by key
 * stay pending and become a single undo step in finishKeyMoves, so commands such as rotating,
 * dropping, saving or undoing call it before their own work. Pictures whose facts must be read
 * first are placed in a later callback, which first checks that the target is still as it was.
 */
#include "editor/etphotofuncontroller.h"

#include "catalog/etproductabstract.h"
#include "core/etconfigeditor.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etshutdown.h"
#include "document/etcommandmodel.h"
#include "document/etcommandpage.h"
#include "document/eteditoraction.h"
#include "document/etmementosubject.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelist.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagemodification.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etlateplacement.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofundialogfactory.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpagesublistmodel.h"
#include "editor/etphotofunpagesview.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>

namespace {

// Pictures, texts, calendar grids and image backgrounds can be active.
constexpr int controllerSelectableTypes = 46;
// A page's first area of these is selected with it.
constexpr int controllerFirstAreaTypes = 14;
// Every kind of area.
constexpr int controllerAnyAreaType = 63;
// Templates that lay content over whole pages.
constexpr int controllerThemeContentTypes = 500;
// Bindings whose covers take no new areas: clamp, cromolinen and leather.
constexpr int controllerFixedCoverBindings = 0x601;
// The safe distance of an area from the edge of its spread, in page units.
constexpr int controllerBorderMargin = 40;

// Control groups of the editor.
constexpr int controllerContentTools = 13;
constexpr int controllerPictureTools = 14;
constexpr int controllerZoomIn = 15;
constexpr int controllerZoomOut = 16;
constexpr int controllerNewAreas = 19;
constexpr int controllerAreaRemoval = 20;
constexpr int controllerEditorTabs = 22;
constexpr int controllerSaveButtons = 31;
constexpr int controllerUndo = 34;
constexpr int controllerRedo = 35;

// Accepts null and answers false, so updateAreaTools can pass the result of activeArea() straight
// in.
bool controllerHasPicture(const ETPhotoFunArea *area)
{
    return area && area->image() != nullptr;
}

// Text areas always, pictures and image backgrounds while they hold a picture.
bool controllerHasEditableContent(const ETPhotoFunArea *area)
{
    if (!area)
        return false;
    if (area->isText())
        return true;
    return (area->isImage() || area->isImageBackground()) && area->image() != nullptr;
}

// The page types a spread announces to the template lists instead of normal pages.
bool controllerIsAnnouncedPageType(int type)
{
    // The type is compared as a whole value, not bit by bit: 8 is announced, while 10 (8 + 2)
    // falls to the default.
    switch (type) {
    case 2:
    case 8:
    case 64:
    case 256:
    case 512:
    case 1024:
    case 2048:
        return true;
    default:
        return false;
    }
}

} // namespace

// Builds both page models over the document's page list and wires their signals. The document may
// be null: the models then start without a page list and setModel supplies one later. The two
// lowest capability bits are set whatever the caller passes.
ETPhotoFunController::ETPhotoFunController(int capabilityWord, int templateKindMask, ETPhotoFunModel *document)
    : ETController(capabilityWord | 3)
    , m_templateKindMask(templateKindMask)
    , m_model(document)
{
    ETPhotoFunPageListModel *pages = document ? document->pageListModel() : nullptr;
    // The window hears of page changes before the spreads do: a spread that starts afresh
    // moves the window, which must have finished following the change by then.
    m_subListModel = std::make_unique<ETPhotoFunPageSubListModel>(pages);
    m_doublePageModel = std::make_unique<ETPhotoFunDoublePageListModel>(pages);
    m_doublePageSelection = std::make_unique<QItemSelectionModel>(m_doublePageModel.get());
    m_doublePageModel->setSelectionModel(m_doublePageSelection.get());
    // This connection is the way a new current spread reaches the window and the active page;
    // gotoDoublePage itself only sets the index.
    connect(m_doublePageSelection.get(), &QItemSelectionModel::currentChanged, this,
            &ETPhotoFunController::currentDoublePageChanged);
    // Spreads that start afresh lose the current one; the editor stays where it was.
    connect(m_doublePageModel.get(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_rowBeforeReset = currentDoublePage(); });
    // The selection model connected itself to modelReset when it was built, so by the time this
    // slot runs it has already dropped its current index without a signal. Connected before it,
    // the slot would have its restored row wiped again.
    connect(m_doublePageModel.get(), &QAbstractItemModel::modelReset, this,
            &ETPhotoFunController::restoreCurrentDoublePage);
    if (m_model)
        connectModel();
    connect(ETUndoManager::instance(), &ETUndoManager::queueChanged, this, &ETPhotoFunController::checkUndoRedo);
    // Read once here, because the signal connected below only tells of later changes.
    m_gridEnabled = ETConfigEditor::instance()->helpLines;
    connect(ETConfigEditor::instance(), &ETConfigEditor::helpLinesChanged, this,
            &ETPhotoFunController::setGridEnabled);
    ETShutdown::addQuitHandler(this);
    // The document's productTypeChanged is passed on as this controller's own signal, and setModel
    // emits the same one, so a single connection renames the tab in both cases.
    connect(this, &ETPhotoFunController::productTypeChanged, this, &ETPhotoFunController::initDisplay);
    // Each of these bits found in the mask makes this controller the editor for that kind: a mask
    // of 5 registers it for 1 and 4, but not for 8 and 256.
    for (int kind : {1, 4, 8, 256}) {
        if (templateKindMask & kind)
            ETPhotoFunEditorTarget::setForKind(kind, this);
    }
}

ETPhotoFunController::~ETPhotoFunController()
{
    // The selection goes before the spreads it selects.
    m_doublePageSelection.reset();
    m_doublePageModel.reset();
}

// Null while there is no document, which callers use as their test for having something to work
// on.
ETPhotoFunPageListModel *ETPhotoFunController::pageListModel() const
{
    return m_model ? m_model->pageListModel() : nullptr;
}

// Gives -1 when no spread is current. The goto methods and restoreCurrentDoublePage rely on that
// value being below every real row.
int ETPhotoFunController::currentDoublePage() const
{
    const QModelIndex current = m_doublePageSelection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Nothing here prevents a second connection to the same document. setModel therefore disconnects
// the previous one first, even when it is set again; otherwise each slot would run twice per
// signal.
void ETPhotoFunController::connectModel()
{
    if (!m_model)
        return;
    connect(m_model, &ETPhotoFunModel::dataChanged, this, &ETPhotoFunController::pageDataChanged);
    connect(m_model, &ETPhotoFunModel::pagesAboutToBeRemoved, this, &ETPhotoFunController::pagesAboutToBeRemoved);
    connect(m_model, &ETPhotoFunModel::productTypeChanged, this, &ETPhotoFunController::productTypeChanged);
    // The tab names the product, which for a book is that of its page count.
    connect(m_model, &ETPhotoFunModel::numOfPagesChanged, this, &ETPhotoFunController::initDisplay);
}

bool ETPhotoFunController::isOnePage() const
{
    return productType().isOnePage();
}

bool ETPhotoFunController::isSimplex() const
{
    return productType().isSimplex();
}

// Without a document the answer is true.
bool ETPhotoFunController::isHorizontal() const
{
    return m_model ? m_model->isHorizontal() : true;
}

namespace {

// Lets only valid http and https addresses through; another scheme, such as file, ends at the
// warning. An empty QUrl counts as invalid, so a theme without an address opens nothing.
void controllerOpenWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "ETPhotoFunController: keine Web-Adresse, nicht geöffnet:" << url.toDisplayString();
        return;
    }
    ETPlatformIndependent::instance()->openUrl(url);
}

} // namespace

void ETPhotoFunController::downloadMoreBackgrounds()
{
    controllerOpenWebAddress(theme().backgroundDownloadUrl());
}

void ETPhotoFunController::downloadMoreContent()
{
    controllerOpenWebAddress(theme().contentDownloadUrl());
}

// --- selection

void ETPhotoFunController::resetSelection()
{
    // A pending key move is put on the undo stack before the selection goes. No change signals are
    // emitted here, so listeners to activePageChanged and activeAreaChanged do not hear of it.
    finishKeyMoves();
    m_activePage = nullptr;
    m_activeArea = nullptr;
    m_highlightedPage = nullptr;
    m_highlightedArea = nullptr;
}

bool ETPhotoFunController::isInnerPageActive() const
{
    return false;
}

// An area that no longer has a parent page is reported as none, although m_activeArea may still
// point to it. Code that wants to act on the area should ask here and not read the member.
ETPhotoFunArea *ETPhotoFunController::activeArea() const
{
    return m_activeArea && m_activeArea->parentPage() ? m_activeArea.data() : nullptr;
}

ETPhotoFunPage *ETPhotoFunController::activePage() const
{
    return m_activePage;
}

// Having no active page counts as being on an inner page.
bool ETPhotoFunController::activePageIsInner() const
{
    const ETPhotoFunPage *page = activePage();
    return !page || !page->isCover();
}

bool ETPhotoFunController::hasNoCoverSelected() const
{
    return activePageIsInner();
}

// The selection is changed here. A page alone brings the first suitable area of its bundle, an
// area alone brings its page, and an area that cannot be active is replaced by the page's first
// one. Two nulls leave the selection as it is, so it cannot be cleared this way. Passing false for
// notify only saves the control update when nothing but the page changed; a change of area updates
// them regardless.
void ETPhotoFunController::setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify)
{
    if (!page && !area)
        return;
    if (area && !area->isOfType(controllerSelectableTypes))
        area = nullptr;
    // Reached when an area came without a page and its type was turned down above, which leaves
    // nothing to derive a page from.
    if (!page && !area) {
        qCDebug(lumoEditor) << "ETPhotoFunController::setActivePageAndArea Area und page sind NULL.";
        return;
    }
    // The parent page can be null for an area that has been taken off its page, which is why the
    // next step tests the page again.
    if (!page)
        page = area->parentPage();
    if (!area && page) {
        // The whole bundle is searched, not just this page, so the area found may lie on the
        // neighbouring page while the given page becomes the active one.
        const ETPhotoFunAreaList candidates = page->pageBundle().areasOfType(controllerFirstAreaTypes);
        area = candidates.size() > 0 ? candidates.first() : nullptr;
    }
    // Leaving the moved area or its page ends the run of key moves. Selecting the same pair again
    // lets it go on, so the next key press still joins the same undo step.
    if (area != m_keyMoveArea || page != m_activePage)
        finishKeyMoves();
    bool changed = false;
    if (page != m_activePage) {
        ETPhotoFunPage *previous = m_activePage;
        // The member is set before the signal, so a slot asking activePage() gets the new page.
        // The area is still the previous one at that moment, as it only changes in the next block.
        m_activePage = page;
        changed = true;
        emit activePageChanged(page, previous);
    }
    if (area != m_activeArea) {
        ETPhotoFunArea *previous = m_activeArea;
        m_activeArea = area;
        changed = true;
        emit activeAreaChanged(area, previous);
        updateControls();
    }
    if (changed && notify)
        updateControls();
}

// Picks the first shown page that has any area, or the last shown page if none has. With an empty
// left page and a right page holding one frame, the right page is taken; with both empty it is the
// right page too.
void ETPhotoFunController::guessActivePageAndArea()
{
    const QList<ETPhotoFunPage *> shown = visiblePages();
    if (shown.isEmpty()) {
        qCDebug(lumoEditor) << "ETPhotoFunController::guessActivePageAndArea(): keine Area vorhanden";
        return;
    }
    ETPhotoFunPage *target = shown.last();
    for (ETPhotoFunPage *page : shown) {
        // Any area, an empty frame too.
        if (!page->areasOfType(controllerAnyAreaType).isEmpty()) {
            target = page;
            break;
        }
    }
    setActivePageAndArea(target, nullptr, true);
}

ETPhotoFunArea *ETPhotoFunController::highlightedArea() const
{
    return m_highlightedArea;
}

// Two nulls clear the highlight. Unlike the active pair, a page alone gets no area chosen for it,
// and neither key moves nor controls are touched.
void ETPhotoFunController::setHighlightedPageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area)
{
    if (!page && area)
        page = area->parentPage();
    if (page != m_highlightedPage) {
        ETPhotoFunPage *previous = m_highlightedPage;
        m_highlightedPage = page;
        emit highlightedPageChanged(page, previous);
    }
    if (area != m_highlightedArea) {
        ETPhotoFunArea *previous = m_highlightedArea;
        m_highlightedArea = area;
        emit highlightedAreaChanged(area, previous);
    }
}

ETPhotoFunRenderHints ETPhotoFunController::selection() const
{
    ETPhotoFunRenderHints hints;
    hints.activePage = activePage();
    hints.activeArea = activeArea();
    hints.highlightedPage = m_highlightedPage;
    hints.highlightedArea = m_highlightedArea;
    return hints;
}

// Narrows down from the active area to the whole active page. With neither, the result is a
// default geometry that belongs to no selection, so callers must be ready for it.
ETPhotoFunAreaGeometry ETPhotoFunController::activeGeometry() const
{
    if (ETPhotoFunArea *area = activeArea())
        return area->position();
    if (ETPhotoFunPage *page = activePage())
        return ETPhotoFunAreaGeometry(page);
    return ETPhotoFunAreaGeometry();
}

// Runs while the rows are still in the list, since afterwards the pages could no longer be looked
// up by their index. The pointers are dropped without change signals, so they never outlast the
// removal.
void ETPhotoFunController::pagesAboutToBeRemoved(const QModelIndex &, int first, int last)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages)
        return;
    // A null page gets row -1, which lies below any valid first row and so counts as staying.
    auto goes = [pages, first, last](const ETPhotoFunPage *page) {
        const int row = page ? pages->indexOf(page) : -1;
        return row >= first && row <= last;
    };
    ETPhotoFunArea *area = activeArea();
    // Both are tested because the active area may sit on another page of the bundle than the
    // active page. Losing either one clears the pair.
    if ((area && goes(area->parentPage())) || goes(m_activePage)) {
        finishKeyMoves();
        m_activePage = nullptr;
        m_activeArea = nullptr;
    }
    if (goes(m_highlightedPage) || (m_highlightedArea && goes(m_highlightedArea->parentPage()))) {
        m_highlightedPage = nullptr;
        m_highlightedArea = nullptr;
    }
}

// The changed range is not looked at: a change on any page refreshes the controls of the active
// one.
void ETPhotoFunController::pageDataChanged(const QModelIndex &, const QModelIndex &)
{
    updateControls();
}

// --- the document

void ETPhotoFunController::setModel(ETPhotoFunModel *document)
{
    // The order of the swap matters. The pending key move is recorded while its document is still
    // set, the old connections are cut before anything moves, and both page models turn to the new
    // list before the previous document is released, because until then they still read from it.
    ETPhotoFunModel *previous = m_model;
    finishKeyMoves();
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    // The selection belongs to the pages of the previous document.
    m_activePage = nullptr;
    m_activeArea = nullptr;
    m_highlightedPage = nullptr;
    m_highlightedArea = nullptr;
    m_model = document;
    ETPhotoFunPageListModel *pages = pageListModel();
    // The window first, as in the constructor.
    m_subListModel->setSourceModel(pages);
    // While this flag is up, restoreCurrentDoublePage returns early, so the row shown in the
    // previous document is not carried over to the new one. The spread is chosen by
    // gotoDoublePage(0) at the end.
    m_switchingModel = true;
    m_doublePageModel->setPageListModel(pages);
    m_switchingModel = false;
    // Nothing of this controller looks at the previous document any more.
    if (previous && previous != document)
        releaseModel(previous);
    connectModel();
    // The use counts are emptied before the new document counts its own pictures, or those of the
    // previous document would still be included.
    ETItemRegistry::instance()->clearImageRefCountInFotoBook();
    if (m_model)
        m_model->countImageUses();
    emit modelChanged();
    if (m_model)
        emit productTypeChanged(m_model->productType());
    modelSet(document);
    // Comes last, when the models, signals and modelSet are done, because it sets off the whole
    // chain of window, active page and controls. A document without spreads makes it do nothing;
    // restoreCurrentDoublePage then shows the first spread once there is one.
    gotoDoublePage(0);
}

void ETPhotoFunController::modelSet(ETPhotoFunModel *)
{
}

void ETPhotoFunController::setTheme(const ETTheme &theme)
{
    m_theme = theme;
    if (m_model)
        m_model->initTheme(theme);
    emit themeChanged(theme);
}

// The document's theme wins when its id differs from the one kept here. With equal ids, or without
// a document, the kept copy is returned.
ETTheme ETPhotoFunController::theme() const
{
    if (m_model && m_model->themeId() != m_theme.id())
        return m_model->theme();
    return m_theme;
}

ETProductType ETPhotoFunController::productType() const
{
    return m_model ? m_model->productType() : ETController::productType();
}

// Without a document the configured spacing is multiplied by ten, so a setting of 5 gives 50.
int ETPhotoFunController::gridSpacing() const
{
    return m_model ? m_model->gridSpacing() : ETConfigEditor::instance()->gridSpacing * 10;
}

void ETPhotoFunController::setGridEnabled(bool enabled)
{
    m_gridEnabled = enabled;
}

// The new page gets the theme "normal", whatever theme() currently returns. Null comes back when
// there is no document, and no undo step is recorded here.
ETPhotoFunPage *ETPhotoFunController::insertPage(int afterIndex, int pageType)
{
    if (!m_model)
        return nullptr;
    return m_model->insertPage(afterIndex, pageType, ETThemeList::instance()->theme(QStringLiteral("normal")));
}

// The product is reached through the background template of the active page, so the result is null
// without an active page or without such a template. Each page must have a background object,
// which is used unchecked.
ETProductAbstract *ETPhotoFunController::currentProduct() const
{
    const ETPhotoFunPage *page = activePage();
    const ETPhotoFunTemplate *background = page ? page->background()->templateForType(1) : nullptr;
    return background ? background->product() : nullptr;
}

// Runs on a change of product type and of the page count, since either can change the product's
// visible name.
void ETPhotoFunController::initDisplay()
{
    if (!m_model)
        return;
    if (ETProductAbstract *product = m_model->product())
        setTabText(controllerEditorTabs, 0, tr("Editor (%1)").arg(product->visibleName()));
}

// --- spreads and the pages view

void ETPhotoFunController::attachPagesView(ETPhotoFunPagesView *view)
{
    if (!view)
        return;
    view->setModel(m_subListModel.get());
    // A first window for a view attached before any spread is current; showDoublePageWindow
    // replaces it as soon as there is one.
    m_subListModel->setRange(0, 3);
    // A spread already current keeps its pages in view.
    if (currentDoublePage() >= 0)
        showDoublePageWindow(currentDoublePage());
    ETPhotoFunCanvasServices *services = view->services();
    // Cuts an earlier connection first, so that attaching the same view twice does not copy or
    // paste twice for one request.
    disconnect(services, &ETPhotoFunCanvasServices::clipboardRequested, this, nullptr);
    // Operation 0 copies, 1 cuts, and any other value pastes.
    connect(services, &ETPhotoFunCanvasServices::clipboardRequested, this, [this](int operation) {
        if (operation == 0)
            clipboardCopy();
        else if (operation == 1)
            clipboardCut();
        else
            clipboardPaste();
    });
}

// These are the pages of the current window, which showDoublePageWindow sets, and not the whole
// document; m_model->pages() gives that.
QList<ETPhotoFunPage *> ETPhotoFunController::visiblePages() const
{
    return m_subListModel->pages();
}

QList<ETPhotoFunPage *> ETPhotoFunController::pages() const
{
    return visiblePages();
}

// The row counts single pages, not spreads; the overload below finds the spread the page belongs
// to.
void ETPhotoFunController::gotoPage(int row)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (pages)
        gotoPage(pages->pageAt(row));
}

void ETPhotoFunController::gotoPage(ETPhotoFunPage *page)
{
    if (page)
        gotoDoublePage(m_doublePageModel->doublePageIndexOfPage(page));
}

// An index out of range is ignored, so callers can hand over the result of a lookup unchecked,
// including the -1 for a page that was not found.
void ETPhotoFunController::gotoDoublePage(int index)
{
    if (index < 0 || index >= m_doublePageModel->doublePageCount(true))
        return;
    // Qt emits currentChanged only when the index really differs. Going to the spread that is
    // already current therefore leaves the window, the active page and the active area as they
    // are.
    m_doublePageSelection->setCurrentIndex(m_doublePageModel->index(index, 0), QItemSelectionModel::ClearAndSelect);
}

void ETPhotoFunController::gotoDoublePage(const ETPhotoFunDoublePage &doublePage)
{
    gotoDoublePage(m_doublePageModel->indexOfDoublePage(doublePage));
}

// With no current spread the row is -1, so this goes to the first one. On the last of five
// spreads, row 4 is not below 4 and nothing happens.
void ETPhotoFunController::gotoNextDoublePage()
{
    const int row = currentDoublePage();
    if (row < m_doublePageModel->doublePageCount(true) - 1)
        gotoDoublePage(row + 1);
}

// Does nothing on the first spread or when none is current, as both 0 and -1 fail the test.
void ETPhotoFunController::gotoPreviousDoublePage()
{
    const int row = currentDoublePage();
    if (row > 0)
        gotoDoublePage(row - 1);
}

void ETPhotoFunController::showFirstPage()
{
    gotoDoublePage(0);
}

void ETPhotoFunController::activateFirstPage()
{
    gotoPage(0);
    // The page is activated explicitly, because gotoPage changes nothing when the first spread is
    // already current with another page or area active.
    const QList<ETPhotoFunPage *> shown = visiblePages();
    if (!shown.isEmpty())
        setActivePageAndArea(shown.first(), nullptr, true);
}

void ETPhotoFunController::currentDoublePageChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current == previous)
        return;
    const int row = current.isValid() ? current.row() : -1;
    ETPhotoFunPage *left = firstShownPageAt(row);
    // The window is set before the active page, because slots of the selection signals and the
    // control update read visiblePages() and must find the new pages there.
    showDoublePageWindow(row);
    if (left) {
        setActivePageAndArea(left, nullptr, true);
    } else {
        // No spread is left to show. The pending move is recorded before its area is let go, and
        // no change signals are emitted.
        finishKeyMoves();
        m_activePage = nullptr;
        m_activeArea = nullptr;
    }
    // Set once more, so the window ends on this spread whatever the slots called by the selection
    // change did to it.
    showDoublePageWindow(row);
    emitLayoutAndBackgroundPageTypeChanged();
}

void ETPhotoFunController::restoreCurrentDoublePage()
{
    // The kept row is used once and cleared at once, so a later call cannot act on an outdated
    // value.
    const int row = m_rowBeforeReset;
    m_rowBeforeReset = -1;
    // setModel chooses the spread itself after the switch, so the old row must not be applied
    // here.
    if (m_switchingModel)
        return;
    const int count = m_doublePageModel->doublePageCount(true);
    if (count <= 0)
        return;
    // A document that had no spread shows its first one as soon as it has one.
    if (row < 0) {
        gotoDoublePage(0);
        return;
    }
    // If spreads were lost, the row is held to the last one: row 6 with only five spreads left
    // becomes 4, while row 2 stays 2.
    const int target = std::min(row, count - 1);
    if (target == row) {
        // The same spread: its pages may stand elsewhere now, the selection stays.
        {
            // With signals on, this would count as a change from no spread to this one, and
            // currentDoublePageChanged would replace the active area by the first of the spread.
            // The window and page types it would have updated are therefore done by hand below.
            const QSignalBlocker blocker(m_doublePageSelection.get());
            m_doublePageSelection->setCurrentIndex(m_doublePageModel->index(target, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        }
        showDoublePageWindow(target);
        emitLayoutAndBackgroundPageTypeChanged();
        return;
    }
    // Another spread than before: here the change is reported, so the window and the selection
    // follow in the usual way.
    gotoDoublePage(target);
}

ETPhotoFunPage *ETPhotoFunController::firstShownPageAt(int row) const
{
    // One-sided products show the right page alone, a spread of one page that page; a
    // one-page product keeps its only page, which stands on the left.
    ETPhotoFunPage *left = m_doublePageModel->leftPageAt(row);
    ETPhotoFunPage *right = m_doublePageModel->rightPageAt(row);
    return (isSimplex() || !left) && right ? right : left;
}

// Sets the window from the first to the right page of the spread. When only one page is to be
// shown, as with one-sided products, both ends are that page. A row without pages gives the empty
// range -1 to -1.
void ETPhotoFunController::showDoublePageWindow(int row)
{
    ETPhotoFunPage *left = firstShownPageAt(row);
    ETPhotoFunPage *right = m_doublePageModel->rightPageAt(row);
    if (!right)
        right = left;
    if (left)
        m_subListModel->setRangeByPages(left, right);
    else
        m_subListModel->setRange(-1, -1);
}

void ETPhotoFunController::emitLayoutAndBackgroundPageTypeChanged()
{
    const int row = currentDoublePage();
    // This value is announced unless a page of the spread has a type of its own. The right page is
    // looked at last and wins: left 2 and right 64 announce 64.
    int type = 16;
    for (ETPhotoFunPage *page : {m_doublePageModel->leftPageAt(row), m_doublePageModel->rightPageAt(row)}) {
        if (page && controllerIsAnnouncedPageType(page->pageType()))
            type = page->pageType();
    }
    emit layoutAndBackgroundPageTypeChanged(ETPhotoFunPageType(type));
}

namespace {

// A snapshot of the page list for the spread commands.
class ControllerPageListStep
{
public:
    // Must be created before the page list is touched, since the state to return to is taken right
    // here.
    explicit ControllerPageListStep(ETPhotoFunPageListModel *pages)
        : m_pages(pages)
        , m_before(pages->createMemento())
    {
    }

    // The state to redo is taken during this call, so the change must be complete by then. A step
    // that is never pushed leaves the undo history untouched.
    void push(const QString &beginText, const QString &commandText, const QString &endText)
    {
        ETUndoManager *undo = ETUndoManager::instance();
        undo->beginMacro(beginText);
        undo->push(new ETCommandModifyPageListModel(commandText, m_before, m_pages->createMemento()));
        undo->endMacro(endText);
    }

private:
    ETPhotoFunPageListModel *m_pages;
    ETMementoPtr m_before;
};

} // namespace

void ETPhotoFunController::moveEmptyDoublePagesToFront()
{
    finishKeyMoves();
    const QList<ETPhotoFunPage *> shown = visiblePages();
    if (shown.isEmpty() || !pageListModel())
        return;
    // The spread is found through the first page on show and not through the current row, so it is
    // the one the customer is looking at.
    const int index = m_doublePageModel->doublePageIndexOfPage(shown.first());
    if (index < 0)
        return;
    // Taken before the attempt. If no spread can be moved, the snapshot is dropped on return and
    // no undo step appears.
    ControllerPageListStep step(pageListModel());
    bool declined = false;
    if (!m_doublePageModel->moveEmptyDoublePageTo(index, &declined)) {
        // The customer who said no to more pages knows why there is none.
        if (!declined)
            ETRequesterController::instance()->warnMaximumPagesReached();
        return;
    }
    const QString text = tr("Leere Seite nach vorne");
    step.push(text, text, text);
    gotoDoublePage(index);
}

void ETPhotoFunController::clearDoublePageAndMoveToEnd()
{
    finishKeyMoves();
    const QList<ETPhotoFunPage *> shown = visiblePages();
    if (shown.isEmpty() || !pageListModel())
        return;
    const int index = m_doublePageModel->doublePageIndexOfPage(shown.first());
    if (index < 0)
        return;
    // The snapshot has to come before the clearing, which both empties the spread and changes the
    // page order; a single undo step brings back both.
    ControllerPageListStep step(pageListModel());
    m_doublePageModel->clearDoublePageAndMoveBack(index);
    step.push(tr("Seite löschen"), tr("Seite löschen"), tr("Seiten löschen"));
    gotoDoublePage(index);
}

// --- commands on areas and pages

void ETPhotoFunController::runAreaAction(int kind)
{
    // The shared way for commands on the active area. A pending key move is recorded first, so
    // that undo takes back this command before it takes back the move.
    finishKeyMoves();
    ETEditorActionModifyArea action(activeArea(), kind);
    action.execute();
}

void ETPhotoFunController::runBundleOrder(int kind)
{
    finishKeyMoves();
    ETPhotoFunArea *area = activeArea();
    ETEditorActionModifyPageBundle action(kind);
    // The page is taken from the area's geometry and not from activePage(), which may be another
    // page of the same bundle.
    action.setPage(area ? area->position().page() : nullptr);
    action.setMovedArea(area);
    action.execute();
}

void ETPhotoFunController::pushDown()
{
    runBundleOrder(ETEditorActionModifyPageBundle::PushDown);
}

void ETPhotoFunController::pullUp()
{
    runBundleOrder(ETEditorActionModifyPageBundle::PullUp);
}

void ETPhotoFunController::rotateCCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateCounterClockwise);
}

void ETPhotoFunController::rotateCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateClockwise);
}

// Turns the content inside the area, whereas rotateCCW turns the area itself.
void ETPhotoFunController::hardRotateCCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateContentCounterClockwise);
}

void ETPhotoFunController::hardRotateCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateContentClockwise);
}

void ETPhotoFunController::zoomIn()
{
    runAreaAction(ETEditorActionModifyArea::ZoomIn);
}

void ETPhotoFunController::zoomOut()
{
    runAreaAction(ETEditorActionModifyArea::ZoomOut);
}

void ETPhotoFunController::centerContent()
{
    runAreaAction(ETEditorActionModifyArea::CenterContent);
}

void ETPhotoFunController::optiFillContent()
{
    runAreaAction(ETEditorActionModifyArea::OptiFillContent);
}

void ETPhotoFunController::editBorder()
{
    runAreaAction(ETEditorActionModifyArea::EditBorder);
}

void ETPhotoFunController::editContent()
{
    runAreaAction(ETEditorActionModifyArea::EditContent);
}

void ETPhotoFunController::clearArea()
{
    clearArea(activeArea());
}

void ETPhotoFunController::clearArea(ETPhotoFunArea *area)
{
    finishKeyMoves();
    ETEditorActionModifyArea action(area, ETEditorActionModifyArea::ClearContent);
    action.execute();
}

void ETPhotoFunController::clearOrDeleteArea()
{
    clearOrDeleteArea(activeArea());
}

// Works in two stages: an area with content is only emptied, and a second call on the now empty
// area removes it. Image backgrounds are removed at once. Without an area, template content laid
// over the shown pages is removed, if there is any.
void ETPhotoFunController::clearOrDeleteArea(ETPhotoFunArea *area)
{
    if (!area) {
        if (ETPhotoFunPageList(visiblePages()).anyPageHasTemplateOfType(controllerThemeContentTypes))
            removeThemeFullPageContentOnVisiblePages();
        return;
    }
    if (area->isEmpty() || area->isImageBackground())
        deleteArea(area);
    else
        clearArea(area);
}

void ETPhotoFunController::deleteArea()
{
    deleteArea(activeArea());
}

void ETPhotoFunController::deleteArea(ETPhotoFunArea *area)
{
    finishKeyMoves();
    if (!area)
        return;
    // Remembered before the action runs, because an area that has been removed can no longer name
    // its page. The page is then selected again to give the selection a new area.
    ETPhotoFunPage *page = area->parentPage();
    ETEditorActionModifyPageBundle action(ETEditorActionModifyPageBundle::RemoveArea);
    action.setPage(page);
    action.setTargetArea(area);
    action.execute();
    if (page)
        setActivePageAndArea(page, nullptr, true);
}

void ETPhotoFunController::clearContentOnThisPage()
{
    finishKeyMoves();
    ETEditorActionModifyPage action(activePage(), ETEditorActionModifyPage::ClearPageContent);
    action.execute();
}

// Kind 0 creates a picture area and any other value a text area. Returns the area the action
// created, or null when the geometry has no page.
ETPhotoFunArea *ETPhotoFunController::addAreaFromGeometry(const ETPhotoFunAreaGeometry &geometry, int kind)
{
    if (!geometry.page())
        return nullptr;
    finishKeyMoves();
    ETEditorActionModifyPage action(geometry.page(), kind == 0 ? ETEditorActionModifyPage::AddImageArea
                                                                : ETEditorActionModifyPage::AddTextArea);
    action.setGeometry(geometry);
    action.execute();
    return action.createdArea();
}

bool ETPhotoFunController::canDropOnModel(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const
{
    return m_model && data && m_model->canDrop(geometry, data);
}

// An empty string means that the drop is allowed, or that there is no document or no data. It is
// therefore no proof that a drop would work.
QString ETPhotoFunController::dropRefusalOnModel(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const
{
    if (!m_model || !data || m_model->canDrop(geometry, data))
        return QString();
    return m_model->pageListModel()->dropRefusal(geometry, data);
}

// Drops at once where the facts are at hand, otherwise after reading. In the first case the result
// says whether something was dropped. In the second it only tells whether the drag counts as
// taken, since nothing has been placed yet; refused is then called later, if the pictures found no
// place and there is a reason to give.
bool ETPhotoFunController::dropWithUndo(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                                        const std::function<void(const QString &why)> &refused)
{
    if (!m_model || !data)
        return false;
    finishKeyMoves();
    const QString text = tr("Drag'n'Drop");
    ETUndoManager *undo = ETUndoManager::instance();
    // Templates, and photos of the program's own lists whose facts are known, are dropped at
    // once; any other name is looked at away from the window's thread first.
    if (ETDroppedPictures::names(data).isEmpty() || ETDroppedPictures::atHand(data)) {
        // Whatever the drop pushes in between becomes one undo step.
        undo->beginMacro(text);
        const bool dropped = m_model->dropOnPage(geometry, data, this);
        undo->endMacro(text);
        return dropped;
    }
    // The page is watched, not kept: one that leaves the document meanwhile takes nothing.
    const ETMementoRef<ETPhotoFunPage> page(geometry.page(), false);
    // Photos of the program's own lists whose sizes are still being read are placed once
    // they are known, but the drop is not taken: a list the photos are moved out of keeps
    // them, whatever becomes of them.
    const std::optional<ETImageList> registered = ETDroppedPictures::registered(data);
    const bool taken = !registered;
    // They go only where the customer has not changed the page since: the frame under the
    // drop and the empty ones after it, or the page that makes one for them.
    const QList<ETPhotoFunPage *> covered = geometry.coveredPages();
    const ETPhotoFunAreaList frames = geometry.overlappingImageAreas();
    // The number of pictures is passed as -1 when they do not come from the program's own lists,
    // because it is known only after reading.
    const auto late = std::make_shared<ETLatePlacement>(
        pageListModel(), covered.isEmpty() ? geometry.page() : covered.first(),
        frames.isEmpty() ? nullptr : frames.last(), registered ? registered->size() : -1,
        frames.isEmpty() ? ETLatePlacement::Reach::Page : ETLatePlacement::Reach::Frames);
    ETDroppedPictures::read(data, this, [this, page, geometry, refused, text, late](const ETImageList &pictures) {
        if (!late->mayPlace(pictures, pageListModel()))
            return;
        ETPhotoFunPage *target = page.get();
        // Both tests on the page are needed: it may be gone altogether, or still exist without
        // being part of the document that is now set.
        if (!m_model || !target || m_model->pageListModel()->indexOf(target) < 0)
            return;
        // The geometry was copied when the drop began; it is given the page the watched reference
        // delivers now.
        ETPhotoFunAreaGeometry at = geometry;
        at.setPage(target);
        ETUndoManager *undo = ETUndoManager::instance();
        // Opened only now and not when the drop began, so that steps the customer made during the
        // reading do not end up inside this one.
        undo->beginMacro(text);
        const bool dropped = !pictures.isEmpty() && m_model->pageListModel()->dropImagesAt(at, pictures, this);
        undo->endMacro(text);
        if (dropped || !refused)
            return;
        const QString why = m_model->pageListModel()->droppedPicturesRefusal(at, pictures.size());
        if (!why.isEmpty())
            refused(why);
    });
    return taken;
}

void ETPhotoFunController::moveActiveAreaBy(const QPoint &offset)
{
    moveByKey(1, offset);
}

void ETPhotoFunController::moveActiveAreaContentBy(const QPoint &offset)
{
    moveByKey(2, offset);
}

// Kind 1 moves the area, kind 2 its content. The first press of a run stores the state before it,
// and later presses of the same kind on the same area only move on. Three presses of (1, 0) thus
// shift by 3 and become one undo step when finishKeyMoves runs.
void ETPhotoFunController::moveByKey(int kind, const QPoint &offset)
{
    ETPhotoFunArea *area = activeArea();
    if (!area)
        return;
    // Only the area itself is held in place; the content of an area that cannot be moved may still
    // be shifted with kind 2.
    if (kind == 1 && !area->isMovable())
        return;
    // Another kind or another area starts a new run. The old one is recorded here, which sets the
    // kind back to 0, so the next block stores a fresh state.
    if (m_keyMoveKind != kind || m_keyMoveArea != area)
        finishKeyMoves();
    if (m_keyMoveKind == 0) {
        m_keyMoveKind = kind;
        m_keyMoveArea = area;
        m_keyMoveBefore = area->createMemento();
    }
    if (kind == 1)
        area->moveBy(offset);
    else
        area->moveContent(offset);
}

// Closes the run of key moves with one undo step, from the state before the first press to the
// present one. Without a pending move it does nothing, so commands can call it unconditionally.
void ETPhotoFunController::finishKeyMoves()
{
    const int kind = m_keyMoveKind;
    ETMementoPtr before = std::move(m_keyMoveBefore);
    ETPhotoFunArea *area = m_keyMoveArea;
    // The members are cleared before the step is pushed. If the push leads back into this method
    // through some slot, nothing is pending any more and the move is not recorded twice.
    m_keyMoveKind = 0;
    m_keyMoveArea = nullptr;
    m_keyMoveBefore.reset();
    if (kind == 0 || !area || !before)
        return;
    const QString text = kind == 1 ? tr("Bereich verschieben") : tr("Inhalt verschieben");
    ETUndoManager::instance()->pushModifyArea(text, before, area->createMemento(), true);
}

void ETPhotoFunController::setImageBackground(ETPhotoFunPage *page, ETPhotoFunImage *image, bool wholeSpread)
{
    finishKeyMoves();
    ETEditorActionModifyPageBundle action(ETEditorActionModifyPageBundle::SetImageBackgroundFromArea);
    action.setPage(page);
    action.setTargetArea(image);
    action.setWholeBundle(wholeSpread);
    action.execute();
}

// Takes a picture directly, where the overload above takes the area that holds it. Only this way
// offers the choice of automatic correction.
void ETPhotoFunController::setImageBackground(ETPhotoFunPage *page, ETImage *image, bool wholeSpread,
                                              bool autoCorrection)
{
    finishKeyMoves();
    ETEditorActionModifyPageBundle action(ETEditorActionModifyPageBundle::SetImageBackground);
    action.setPage(page);
    action.setImage(image);
    action.setWholeBundle(wholeSpread);
    action.setAutoCorrection(autoCorrection);
    action.execute();
}

void ETPhotoFunController::checkAreaNearBorder(ETPhotoFunArea *area)
{
    if (!area || area->isEmpty())
        return;
    // The page of the geometry comes first, as the coordinates refer to it; the parent page only
    // fills in when the geometry has none.
    ETPhotoFunPage *page = area->position().page();
    if (!page)
        page = area->parentPage();
    if (!page)
        return;
    const ETPhotoFunPageBundle bundle = page->pageBundle();
    const QList<ETPhotoFunPage *> bundlePages = bundle.pages();
    ETPhotoFunPage *first = bundlePages.isEmpty() ? page : bundlePages.first();
    // The whole bundle is measured, so the fold between two pages is no border and an area across
    // it draws no warning for that.
    const QSize size = bundlePages.isEmpty() ? page->size() : bundle.size();
    // A bundle of 4000 by 2000 units leaves a rectangle at (40, 40) of 3920 by 1920, not turned,
    // in the coordinates of the first page.
    const ETPhotoFunAreaGeometry safe(first, QRect(controllerBorderMargin, controllerBorderMargin,
                                                   size.width() - 2 * controllerBorderMargin,
                                                   size.height() - 2 * controllerBorderMargin),
                                      0);
    if (area->position().overlap(safe) == 4)
        return;
    ETConfigEditor *config = ETConfigEditor::instance();
    if (config->dontShowAreaTooCloseToBorderWarning())
        return;
    // The dialog's answer goes straight into the setting tested above, so an answer of true keeps
    // the warning from appearing again.
    config->setDontShowAreaTooCloseToBorderWarning(ETPhotoFunDialogFactory::instance()->marginWarning(area->areaType()));
}

// --- templates

void ETPhotoFunController::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page)
{
    if (!m_model || !photoFunTemplate)
        return;
    finishKeyMoves();
    if (!page)
        page = activePage();
    // A preview template lays out the whole product, and so does any template while there
    // is no page to take it (a new product being entered).
    if (!page
        || (photoFunTemplate->type() & (ETPhotoFunTemplate::FotoBookPreviewKind | ETPhotoFunTemplate::CalendarPreviewKind))) {
        // The whole document is laid out anew on this path, and no undo step is recorded here;
        // modelChanged tells listeners to start over.
        m_model->setTemplate(photoFunTemplate);
        emit modelChanged();
        return;
    }
    // A locked page keeps its template unless the caller forces the change.
    if (page->isTemplateLocked() && !force)
        return;
    ETMementoPtr before = page->createMemento();
    // A forced template goes over the page's lock.
    page->setTemplate(photoFunTemplate, force ? ETPhotoFunPage::Force : 0);
    ETUndoManager::instance()->push(new ETCommandModifyPage(tr("Template ändern"), before, page->createMemento()));
    // The template may have brought other areas, so the page is selected anew and its first
    // suitable area becomes active.
    setActivePageAndArea(page, nullptr, true);
    updateControls();
}

void ETPhotoFunController::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force)
{
    setTemplate(photoFunTemplate, force, nullptr);
}

void ETPhotoFunController::setTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    setTemplate(photoFunTemplate, false, nullptr);
}

void ETPhotoFunController::setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool, int strategy)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages || !photoFunTemplate)
        return;
    finishKeyMoves();
    const QList<ETPhotoFunPage *> shown = visiblePages();
    // Starts from the first shown page, or from the active page if none is shown. Should that page
    // not belong to the document, or not exist, the document's first page is used.
    ETPhotoFunPage *start = shown.isEmpty() ? activePage() : shown.first();
    if (!start || !pages->containsPage(start))
        start = pages->pageAt(0);
    if (!start)
        return;
    // The pages are recorded one by one; the macro joins them, so a single undo takes the template
    // off all of them.
    ETUndoManager::instance()->beginMacro(tr("Einfügen "));
    pages->setPageTemplate(photoFunTemplate, start, strategy, ETPhotoFunPageListModel::RecordPerPage);
    ETUndoManager::instance()->endMacro(tr("Einfügen"));
}

void ETPhotoFunController::setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force,
                                                 ETTemplateInsertionStrategy strategy)
{
    setTemplateOnAllPages(photoFunTemplate, force, int(strategy));
}

void ETPhotoFunController::setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force)
{
    setTemplateOnAllPages(photoFunTemplate, force, 1);
}

void ETPhotoFunController::removeThemeFullPageContentOnVisiblePages()
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages)
        return;
    finishKeyMoves();
    const QString text = tr("Inhalt entfernen");
    ETUndoManager::instance()->beginMacro(text);
    // All shown pages go into one undo step. The removal works through the page list and not on
    // the single page, as such content can be linked across pages.
    for (ETPhotoFunPage *page : visiblePages())
        pages->removeLinkedTemplates(page, controllerThemeContentTypes);
    ETUndoManager::instance()->endMacro(text);
}

void ETPhotoFunController::removeImageBackgroundOnVisiblePages()
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages)
        return;
    finishKeyMoves();
    const QString text = tr("Hintergründe entfernen");
    ETUndoManager::instance()->beginMacro(text);
    // The lookup uses the registered name, so this text must not be translated. If the template is
    // not found, the pages still lose their image backgrounds and simply get no new one.
    ETPhotoFunTemplate *white = ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Weiß"));
    for (ETPhotoFunPage *page : visiblePages()) {
        pages->removeImageBackground(page);
        if (white)
            pages->setPageTemplate(white, page, 1, ETPhotoFunPageListModel::RecordPerPage);
    }
    ETUndoManager::instance()->endMacro(text);
}

void ETPhotoFunController::removeImageBackgroundOnPage(ETPhotoFunPage *page)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages || !page)
        return;
    finishKeyMoves();
    const QString text = tr("Hintergründe entfernen");
    ETUndoManager::instance()->beginMacro(text);
    ETPhotoFunTemplate *plain = ETPhotoFunTemplateRegistry::instance()->findByMulticolorId(201);
    // The whole bundle is treated, because an image background can reach across its pages. A page
    // whose bundle is empty stands for itself.
    QList<ETPhotoFunPage *> targets = page->pageBundle().pages();
    if (targets.isEmpty())
        targets.append(page);
    for (ETPhotoFunPage *each : std::as_const(targets)) {
        pages->removeImageBackground(each);
        if (plain)
            pages->setPageTemplate(plain, each, 1, ETPhotoFunPageListModel::RecordPerPage);
    }
    ETUndoManager::instance()->endMacro(text);
}

// --- pictures

int ETPhotoFunController::placeItems(const ETOrderableItemList &items, ETPhotoFunArea *startArea, bool withTexts,
                                     bool onlyEmpty)
{
    // Opens no undo macro and does not finish key moves; addList and clipboardPaste do both before
    // they call it. Returns 0 without a document.
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages)
        return 0;
    return pages->placeItems(this, ETImageList::copyItems(items), startArea, withTexts, onlyEmpty);
}

int ETPhotoFunController::placeItemsAgain(const ETOrderableItemList &items, ETPhotoFunArea *startArea, bool withTexts,
                                          bool onlyEmpty)
{
    return placeItems(items, startArea, withTexts, onlyEmpty);
}

// The kinds given to the constructor limit what is offered here, whatever the category and theme
// contain.
ETPhotoFunTemplateList ETPhotoFunController::templates(const QString &category, const ETTheme &theme) const
{
    return ETPhotoFunTemplateRegistry::instance()->templatesFor(category, m_templateKindMask, theme);
}

void ETPhotoFunController::addImages(ETPhotoFunPage *page, ETPhotoFunArea *startArea, const ETOrderableItemList &items)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages || !page)
        return;
    ETPhotoFunPageModification modification(1, 2, false, false, false, 16);
    modification.setImages(ETImageList::copyItems(items));
    pages->applyModification(page, modification, startArea, 0, nullptr);
}

// Finds the picture area from which new pictures are placed: the active area if it is one,
// otherwise the next one after it. False means there is no document or no area to start from, and
// start stays untouched. True may still come with a null start, so the caller must handle that.
bool ETPhotoFunController::addTarget(ETPhotoFunArea **start)
{
    ETPhotoFunPageListModel *pages = pageListModel();
    if (!pages)
        return false;
    if (!activeArea())
        guessActivePageAndArea();
    ETPhotoFunArea *area = activeArea();
    if (!area)
        return false;
    *start = area->isOfType(ETPhotoFunArea::ImageType) ? area : pages->nextImageArea(area);
    return true;
}

void ETPhotoFunController::addList(const ETOrderableItemList &items)
{
    finishKeyMoves();
    ETPhotoFunArea *start = nullptr;
    if (!addTarget(&start))
        return;
    // Placing asks each picture's size: those not known yet are read away from the window's
    // thread first. The pictures then go where they would have gone now, as long as the
    // customer has not changed those pages meanwhile.
    const ETImageList photos = ETImageList::copyItems(items);
    // Pictures and the start frame can be deleted while sizes are being read, so the callback
    // holds guarded pointers. Pictures that are gone by then are left out, and the others are
    // still offered for placing.
    const QList<QPointer<ETImage>> guarded(photos.cbegin(), photos.cend());
    const QPointer<ETPhotoFunArea> frame(start);
    ETPhotoFunPageListModel *pages = pageListModel();
    // Without a start frame the pictures fill the document from its first page.
    ETPhotoFunPage *startPage = start ? start->parentPage() : pages->pageAt(0);
    const auto late = std::make_shared<ETLatePlacement>(pages, startPage, start, photos.size());
    ETPhotoLooks::instance()->whenFactsKnown(photos, this, [this, guarded, frame, late] {
        ETImageList alive;
        for (const QPointer<ETImage> &photo : guarded) {
            if (photo)
                alive.append(photo);
        }
        if (!late->mayPlace(alive, pageListModel()) || alive.isEmpty())
            return;
        ETPhotoFunArea *from = frame.data();
        const QString text = tr("Hinzufügen");
        // The macro is opened inside the callback, so steps the customer made while sizes were
        // being read stay separate undo steps.
        ETUndoManager::instance()->beginMacro(text);
        placeItems(alive.toOrderableItemList(), from, false, false);
        ETUndoManager::instance()->endMacro(text);
    });
}

void ETPhotoFunController::addSelectedItems(const ETOrderableItemList &items)
{
    addList(items);
}

// Goes to the next page that shows the picture and starts over after the last. With uses on pages
// 2, 5 and 9, repeated calls lead from 2 to 5, then to 9 and back to 2.
void ETPhotoFunController::findImageUse(ETImage *photo)
{
    if (!m_model || !photo)
        return;
    QList<ETPhotoFunPage *> uses;
    for (ETPhotoFunPage *page : m_model->pages()) {
        // A page is listed once, however many of its areas show the picture, and the list keeps
        // the order of the document.
        if (page->areas().findImageArea(photo))
            uses.append(page);
    }
    if (uses.isEmpty()) {
        qCDebug(lumoEditor) << "Bild befindet sich nicht im Buch";
        return;
    }
    const QList<ETPhotoFunPage *> pages = m_model->pages();
    // The use after the one shown: after the active page when it shows the picture,
    // otherwise after the last shown page that does.
    int shownUse = -1;
    // The active page is preferred to the shown ones, so that with the picture on both pages of a
    // spread the step from left to right is not skipped.
    if (m_activeArea && m_activeArea->image() == photo && uses.contains(m_activePage))
        shownUse = int(pages.indexOf(m_activePage));
    else {
        for (ETPhotoFunPage *page : visiblePages()) {
            if (uses.contains(page))
                shownUse = std::max(shownUse, int(pages.indexOf(page)));
        }
    }
    // Stays the target when no use comes after the one shown, which makes the search start over
    // from the front.
    ETPhotoFunPage *target = uses.first();
    if (shownUse >= 0) {
        for (ETPhotoFunPage *page : std::as_const(uses)) {
            if (pages.indexOf(page) > shownUse) {
                target = page;
                break;
            }
        }
    }
    // The spread comes first: changing it activates the first area of its first page, which would
    // undo the choice of the picture's area made on the next line.
    gotoDoublePage(m_doublePageModel->doublePageIndexOfPage(target));
    setActivePageAndArea(target, target->areas().findImageArea(photo), true);
}

// --- clipboard, undo, saving

void ETPhotoFunController::clipboardCopy()
{
    finishKeyMoves();
    ETPhotoFunArea *area = activeArea();
    // Calendar grids are not copied, and the clipboard keeps what it had.
    if (!area || area->isCalendarium())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (area->isText()) {
        // The rich text for text areas, the plain text for other programs.
        if (auto *text = qobject_cast<ETPhotoFunText *>(area)) {
            // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
            auto *data = new QMimeData;
            data->setHtml(text->text());
            data->setText(text->plainText());
            clipboard->setMimeData(data);
        }
        return;
    }
    if (area->isImage() && area->image()) {
        ETImageList one{area->image()};
        clipboard->setMimeData(one.toMimeData());
        // The picture also goes into the clipboard list of the left side; clipboardPaste takes it
        // out again after placing it.
        ETLeftSideController::instance()->addToClipboard(area->image());
    }
}

void ETPhotoFunController::clipboardCut()
{
    clipboardCopy();
    clearArea(activeArea());
}

void ETPhotoFunController::clipboardPaste()
{
    finishKeyMoves();
    ETPhotoFunArea *area = activeArea();
    if (!area)
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QString text = tr("Einfügen");
    if (area->isImage()) {
        // Copied folders are read away from the window's thread; their pictures go into the
        // frame if the customer has not changed its page (or those after it they reach) when
        // they come.
        const QPointer<ETPhotoFunArea> frame(area);
        const ETDroppedPictures::Names names = ETDroppedPictures::names(data);
        // The number of pictures is certain only without folders: three copied files are passed as
        // 3, while three files and a folder are passed as -1.
        const auto late = std::make_shared<ETLatePlacement>(pageListModel(), area->parentPage(), area,
                                                            names.folders == 0 ? names.pictures : -1);
        ETDroppedPictures::read(data, this, [this, frame, text, late](const ETImageList &pictures) {
            // Where they may go, the frame is still on its page as the customer left it.
            if (!late->mayPlace(pictures, pageListModel()) || pictures.isEmpty())
                return;
            const ETOrderableItemList items = pictures.toOrderableItemList();
            // Opened when the pictures have arrived, so nothing done in the meantime falls into
            // this undo step.
            ETUndoManager::instance()->beginMacro(text);
            placeItems(items, frame, false, false);
            ETUndoManager::instance()->endMacro(text);
            ETLeftSideController::instance()->removeFromClipboard(items);
        });
        return;
    }
    auto *textArea = qobject_cast<ETPhotoFunText *>(area);
    // By format: Qt reads the URLs of dragged pictures as text too.
    const bool rich = data->hasFormat(QStringLiteral("text/html"));
    if (!textArea || !(rich || data->hasFormat(QStringLiteral("text/plain"))))
        return;
    // Both states are taken around the change, so undo brings back the area's former text in one
    // step.
    ETMementoPtr before = textArea->createMemento();
    // Plain text is no markup: its line breaks and "<" stay what they are.
    if (rich)
        textArea->setText(data->html());
    else
        textArea->setPlainText(data->text());
    ETUndoManager::instance()->pushModifyArea(text, before, textArea->createMemento(), true);
}

void ETPhotoFunController::undo()
{
    // A pending key move becomes a step of its own first and is then the one taken back; otherwise
    // undo would reach past it to an older step.
    finishKeyMoves();
    ETUndoManager *manager = ETUndoManager::instance();
    // The page and area of the undone step are selected, so the customer sees where something
    // changed. If the manager names neither, the selection stays.
    if (manager->undo())
        setActivePageAndArea(manager->undoPage(), manager->undoArea(), true);
    checkUndoRedo();
    updateControls();
}

void ETPhotoFunController::redo()
{
    finishKeyMoves();
    ETUndoManager *manager = ETUndoManager::instance();
    if (manager->redo())
        setActivePageAndArea(manager->redoPage(), manager->redoArea(), true);
    checkUndoRedo();
    updateControls();
}

void ETPhotoFunController::save()
{
    savePhotoFunProduct();
    // Runs whether or not saving succeeded, since the result is not looked at here.
    update(controllerSaveButtons);
}

void ETPhotoFunController::load()
{
}

void ETPhotoFunController::saveAs()
{
    savePhotoFunProductAs();
    update(controllerSaveButtons);
}

// Writes to the present file only if it exists and its name is settled. A new project, or one
// whose file is not found, goes through the dialog. False means there is no document, or is what
// saving reported.
bool ETPhotoFunController::savePhotoFunProduct()
{
    if (!m_model)
        return false;
    finishKeyMoves();
    // A name that is only a suggestion may belong to another project: the dialog asks first.
    if (m_model->fileInfo().exists() && !m_model->needsFileName())
        return m_model->saveOfferingRetry();
    return savePhotoFunProductAs();
}

bool ETPhotoFunController::savePhotoFunProductAs()
{
    if (!m_model)
        return false;
    finishKeyMoves();
    return m_model->saveAs();
}

void ETPhotoFunController::restartEditing(bool)
{
    // The key move is closed before the history is cleared. Left pending, it would be recorded
    // later and put a step from before the restart into the emptied history.
    finishKeyMoves();
    setEnabled(controllerContentTools, controllerHasEditableContent(activeArea()));
    updateAreaTools();
    ETUndoManager::instance()->clear();
    checkUndoRedo();
}

void ETPhotoFunController::clearUndoHistory(bool)
{
    // As in restartEditing, the pending move must go first, or it would turn up in the cleared
    // history afterwards.
    finishKeyMoves();
    ETUndoManager::instance()->clear();
    checkUndoRedo();
}

// --- controls

void ETPhotoFunController::checkUndoRedo()
{
    ETUndoManager *manager = ETUndoManager::instance();
    setEnabled(controllerUndo, manager->canUndo());
    setEnabled(controllerRedo, manager->canRedo());
}

// Derives all control states from the present selection, document and undo history, so it can be
// called at any time and repeated without harm. Without an active area the quality light keeps its
// last value.
void ETPhotoFunController::updateControls()
{
    ETPhotoFunArea *area = activeArea();
    if (area)
        setQualityLight(area->qualityLevel());
    setEnabled(controllerContentTools, controllerHasEditableContent(area));
    updateAreaTools();
    updatePageControls();
    checkUndoRedo();
}

void ETPhotoFunController::updateAreaTools()
{
    ETPhotoFunArea *area = activeArea();
    // True only for an area that exists, so the && in the zoom lines keeps canZoomIn and
    // canZoomOut from being called on null.
    const bool hasPicture = controllerHasPicture(area);
    if (hasPicture)
        setQualityLight(area->qualityLevel());
    setEnabled(QualityLightGroup, hasPicture);
    setEnabled(controllerPictureTools, hasPicture);
    setEnabled(controllerZoomIn, hasPicture && area->canZoomIn());
    setEnabled(controllerZoomOut, hasPicture && area->canZoomOut());
}

void ETPhotoFunController::updatePageControls()
{
    ETPhotoFunPage *page = activePage();
    // One shared bit is enough: a binding of 0x200 gives 0x200 against the mask 0x601 and fixes
    // the cover, while 0x100 gives 0 and does not. Inner pages are never affected.
    const bool coverFixed = page && page->isCover() && m_model
                            && (m_model->binding() & controllerFixedCoverBindings);
    // Without an active page nothing counts as editable, which also switches off the tools for new
    // areas.
    const bool editable = page && !page->isLocked();
    ETPhotoFunArea *area = activeArea();
    setEnabled(controllerNewAreas, !coverFixed && editable);
    // Not offered while a cover is active. Without any active page the shown pages are still
    // checked.
    const bool themeContentShown =
        !(page && page->isCover())
        && ETPhotoFunPageList(visiblePages()).anyPageHasTemplateOfType(controllerThemeContentTypes);
    // Matches the two ways of clearOrDeleteArea: removing the active area, which needs an editable
    // page, or removing template content from the shown pages, which is offered even when the
    // active page is locked.
    setEnabled(controllerAreaRemoval, (!coverFixed && editable && area && area->parentPage()) || themeContentShown);
}

void ETPhotoFunController::polish()
{
    updateControls();
}

void ETPhotoFunController::aboutToQuit()
{
}

void ETPhotoFunController::modeActivated(bool)
{
}

void ETPhotoFunController::openItem(ETAbstractItem *)
{
}

void ETPhotoFunController::fillOptionsMenu(QMenu *)
{
}

bool ETPhotoFunController::optionsMenuTriggered(QAction *)
{
    return false;
}

bool ETPhotoFunController::renderNiceSurrounding() const
{
    return true;
}
