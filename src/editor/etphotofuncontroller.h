#pragma once

#include "core/etquithandler.h"
#include "document/etpageeditor.h"
#include "document/etphotofunpageproperties.h"
#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplatelist.h"
#include "ui/etcontroller.h"

#include "document/etmemento.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunrenderhints.h"

#include <QModelIndex>
#include <QPointer>

#include <functional>
#include <memory>

class ETAbstractItem;
class ETPhotoFunArea;
class ETPhotoFunDoublePage;
class ETPhotoFunDoublePageListModel;
class ETPhotoFunImage;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;
class ETPhotoFunPageSubListModel;
class ETPhotoFunPagesView;
class ETPhotoFunTemplate;
class ETProductAbstract;
class QAction;
class QContextMenuEvent;
class QItemSelectionModel;
class QMenu;
class QMimeData;
class QWidget;

// The screen controller of the editor of one product kind: it holds the document being
// designed, the editing selection (active and highlighted page and area) and the current
// spread, moves the pages view's window to the spread's pages, turns every command of the
// editor into an undo step and switches the editor's controls.
class ETPhotoFunController : public ETController,
                             public ETQuitHandler,
                             public ETPhotoFunEditorTarget,
                             public ETPageEditor
{
    Q_OBJECT

public:
    ETPhotoFunController(int capabilityWord, int templateKindMask, ETPhotoFunModel *document);
    ~ETPhotoFunController() override;

    ETPhotoFunModel *model() const { return m_model; }
    ETPhotoFunPageListModel *pageListModel() const;
    int templateKindMask() const { return m_templateKindMask; }
    // The row of the current spread; -1 when there is none.
    int currentDoublePage() const;

    // The spreads of the document and their selection, whose current index is the current
    // spread; the spread strip shows them.
    ETPhotoFunDoublePageListModel *doublePageModel() const { return m_doublePageModel.get(); }
    QItemSelectionModel *doublePageSelectionModel() const { return m_doublePageSelection.get(); }
    // The window of pages the pages view shows: the pages of the current spread.
    ETPhotoFunPageSubListModel *subListModel() const { return m_subListModel.get(); }
    // Gives the pages view the window of pages and wires its requests to this controller.
    void attachPagesView(ETPhotoFunPagesView *view);
    // The pages shown, in order.
    QList<ETPhotoFunPage *> visiblePages() const;
    QList<ETPhotoFunPage *> pages() const override;
    // Active and highlighted page and area, for painting.
    ETPhotoFunRenderHints selection() const;

    ETPhotoFunPage *highlightedPage() const { return m_highlightedPage; }
    ETPhotoFunArea *highlightedArea() const;
    // Stores each that differs and announces it; without a page the area's page.
    void setHighlightedPageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area);
    // Takes the first page of the window that holds an area (else its last page) with its
    // first picture, text or grid.
    void guessActivePageAndArea();
    // The active area's place, else the whole active page, else an empty geometry.
    ETPhotoFunAreaGeometry activeGeometry() const;
    // A new picture frame (kind 0) or text box (1) there, one undo step; null when none was
    // made.
    ETPhotoFunArea *addAreaFromGeometry(const ETPhotoFunAreaGeometry &geometry, int kind);
    bool canDropOnModel(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const;
    // Why the document refuses the data there; empty when it takes them or has nothing to say.
    QString dropRefusalOnModel(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const;
    // The drop as one undo step "Drag'n'Drop"; whether it is taken. Data that names files or
    // folders other than the registry's photos is taken at once and dropped when its
    // pictures have been read, where the page is then (nothing when it has left the
    // document); photos of the registry whose sizes are not known yet are dropped so once
    // they are read, without the drop being taken. When such a drop takes nothing for a
    // reason the customer can act on, `refused` hears it in his words.
    bool dropWithUndo(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                      const std::function<void(const QString &why)> &refused = {});
    // Arrow keys: the active area (or its picture) moves; a run of moves of one kind on one
    // area is one undo step, recorded when another command comes or the run is finished.
    void moveActiveAreaBy(const QPoint &offset);
    void moveActiveAreaContentBy(const QPoint &offset);
    void finishKeyMoves();
    // A new page of the type after the row, in the plain design.
    ETPhotoFunPage *insertPage(int afterIndex, int pageType);
    // Warns once the area lies closer than 4 mm to the edge of its spread.
    virtual void checkAreaNearBorder(ETPhotoFunArea *area);
    // Whether the help grid is shown; the kinds may keep their own switch.
    virtual bool isGridEnabled() const { return m_gridEnabled; }
    // The help grid's step in page units.
    int gridSpacing() const;
    bool imageBackgroundsOffered() const { return features() & 256; }
    // The picture placement from the start area on; the number of pictures placed.
    virtual int placeItems(const ETOrderableItemList &items, ETPhotoFunArea *startArea, bool withTexts,
                           bool onlyEmpty);
    // The same placement once more.
    virtual int placeItemsAgain(const ETOrderableItemList &items, ETPhotoFunArea *startArea, bool withTexts,
                                bool onlyEmpty);
    // The registry's templates of the category for this editor's template kinds and the
    // theme; the kinds filter them further.
    virtual ETPhotoFunTemplateList templates(const QString &category, const ETTheme &theme) const;
    // Pictures into the page's image areas from the start area on.
    virtual void addImages(ETPhotoFunPage *page, ETPhotoFunArea *startArea, const ETOrderableItemList &items);
    // The catalogue product of the active page's content background template.
    virtual ETProductAbstract *currentProduct() const;
    // Fresh editing: the tools follow the selection and the undo history is emptied.
    virtual void restartEditing(bool ignored = false);
    virtual void clearUndoHistory(bool ignored = false);
    // The controls follow the selection, the quality of its picture and the history.
    virtual void updateControls();
    void updateAreaTools();
    bool hasNoCoverSelected() const;
    // The editor's clipboard: a text as plain text, a picture as a picture list.
    void clipboardCut() override;
    void clipboardCopy() override;
    void clipboardPaste() override;
    void undo() override;
    void redo() override;
    void save() override;
    void load() override;
    void showFirstPage() override;
    void setImageBackground(ETPhotoFunPage *page, ETPhotoFunImage *image, bool wholeSpread) override;
    void setImageBackground(ETPhotoFunPage *page, ETImage *image, bool wholeSpread, bool autoCorrection) override;

    // Clears the editing selection before a new start.
    virtual void resetSelection();
    // Whether the active page is an inner page; never in the base.
    virtual bool isInnerPageActive() const;
    // Makes a new empty document of the controller's kind the current one.
    virtual void createModel() = 0;
    // The template tabs' view of the editor.
    bool isOnePage() const override;
    bool isSimplex() const override;
    bool isHorizontal() const override;
    // The template spread by the insertion strategy from the first page shown on, as one
    // undo step.
    void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force, int strategy) override;
    // The same through the screen controller base.
    void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force,
                               ETTemplateInsertionStrategy strategy) override;
    // Only web addresses are opened.
    void downloadMoreBackgrounds() override;
    void downloadMoreContent() override;

    // Makes the document the edited one: the previous one is disconnected and handed to
    // releaseModel, the spreads and the pages view's window follow, picture uses are counted
    // anew, the product type is announced and the editor goes to the first spread. Kinds add
    // their own steps in modelSet.
    virtual void setModel(ETPhotoFunModel *document);
    virtual void setTheme(const ETTheme &theme);
    ETTheme theme() const override;
    // A preview template lays the whole product out; any other goes onto the page (the
    // active one when none is given) as one undo step, onto a locked page only when forced.
    virtual void setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page);
    // Goes to the spread of the first page and selects its first shown page.
    virtual void activateFirstPage();
    // Makes the spread current; a row outside the spreads is ignored.
    virtual void gotoDoublePage(int index);
    ETProductType productType() const override;
    // The active area while it lies on a page.
    ETPhotoFunArea *activeArea() const override;
    ETPhotoFunPage *activePage() const override;

    // Selects a page and an area of it. Only pictures, texts, calendar grids and image
    // backgrounds are selected; without an area the first picture, text or grid of the
    // page's bundle is, and without a page the area's page.
    void setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify) override;

    void aboutToQuit() override;
    // The left side's template tabs go with the editor.
    bool mayLeaveTo(ETProgramMode *target) override;

    // The product kind's bit of the key accounts, which picks the basket's order controller.
    virtual int keyAccountTypeBit() const = 0;
    // Reopens a product item of the kind from the basket; other items are ignored.
    virtual void openItem(ETAbstractItem *item);
    // The kind's entries of the editor's options menu, and whether a triggered action was one.
    virtual void fillOptionsMenu(QMenu *menu);
    virtual bool optionsMenuTriggered(QAction *action);
    // Whether the pages view draws the surroundings of the pages.
    virtual bool renderNiceSurrounding() const;
    // Enables the new-area and area-removal controls for the active page.
    virtual void updatePageControls();

    // --- leaving the editor and the basket
    // Saves the document into the run directory's pool and hands it to the basket.
    virtual void addToCart();
    // Called by setModel with the document it replaced: the undo history recorded on it is
    // cleared, and the document is freed later unless a product item of the basket holds it.
    void releaseModel(ETPhotoFunModel *previous);
    // The hand-over of addToCart; true when the product went into the basket. An expired
    // theme, a copy that cannot be written or a refusing basket leave the document as it was.
    bool putIntoBasket();
    // Whether a product item of the basket owns the document.
    static bool isHeldByBasket(const ETPhotoFunModel *document);
    // The questions and the save, basket or reset of the document when the editor is left;
    // false keeps the user in the editor with the work untouched.
    bool leaveProduct(ETProgramMode *target);

    // --- the area context menu
    // Builds the menu of the active area and page, runs it at the pointer and carries out
    // the chosen entry; the event is accepted.
    virtual void showContextMenu(QContextMenuEvent *event, QWidget *widget);
    // The entries that are carried out once the menu has closed; null when not in the menu.
    struct ContextMenuEntries
    {
        QAction *correction = nullptr;
        QAction *pageBackground = nullptr;
        QAction *spreadBackground = nullptr;
        QAction *find = nullptr;
        QAction *similar = nullptr;
    };
    // Fills the menu with the entries for the active area and page, then the kind's own;
    // the other entries are connected to the editor's slots.
    ContextMenuEntries buildContextMenu(QMenu *menu);
    // Carries out one of the entries handled after the menu; other actions are ignored.
    void contextMenuChosen(QAction *action, const ContextMenuEntries &entries);
    // Runs the menu modally and answers the chosen action; tests put their own in place
    // of QMenu::exec (null restores it).
    using ContextMenuRunner = QAction *(*)(QMenu *menu);
    static void setContextMenuRunner(ContextMenuRunner runner);
    // The full-screen preview of this editor, made on first use and deleted with it.
    class ETPhotoFunControllerPreview *previewController();

public slots:
    // Opens the full-screen preview at the spread that holds the active page.
    void showPreview() override;

private:
    class ETPhotoFunControllerPreview *m_previewController = nullptr;

public:

public slots:
    virtual void modeActivated(bool active);
    virtual void setGridEnabled(bool enabled);
    virtual void pageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // The selection leaves pages about to go.
    virtual void pagesAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void pushDown();
    void pullUp();
    virtual void rotateCCW();
    virtual void rotateCW();
    virtual void hardRotateCCW();
    virtual void hardRotateCW();
    void zoomIn();
    void zoomOut();
    virtual void centerContent();
    virtual void optiFillContent();
    void editBorder();
    void editContent();
    void clearArea();
    void clearArea(ETPhotoFunArea *area);
    // Without an area the theme contents of the shown pages go; an empty area or an image
    // background is deleted, another area emptied.
    void clearOrDeleteArea();
    void clearOrDeleteArea(ETPhotoFunArea *area);
    void deleteArea();
    void deleteArea(ETPhotoFunArea *area);
    void clearContentOnThisPage();
    virtual void polish();
    // Tells the template lists the page type of the current spread.
    void emitLayoutAndBackgroundPageTypeChanged();
    virtual bool savePhotoFunProduct();
    virtual bool savePhotoFunProductAs();
    virtual void saveAs();
    virtual void checkUndoRedo();
    void setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force);
    void setTemplate(ETPhotoFunTemplate *photoFunTemplate);
    void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force);
    void addSelectedItems(const ETOrderableItemList &items);
    void removeThemeFullPageContentOnVisiblePages();
    void removeImageBackgroundOnVisiblePages();
    void removeImageBackgroundOnPage(ETPhotoFunPage *page);
    virtual void gotoPage(int row = 0);
    virtual void gotoPage(ETPhotoFunPage *page);
    virtual void currentDoublePageChanged(const QModelIndex &current, const QModelIndex &previous);
    void gotoDoublePage(const ETPhotoFunDoublePage &doublePage);
    void gotoNextDoublePage();
    void gotoPreviousDoublePage();
    // A free spread in place of the current one (the book grows when it must and may);
    // one undo step.
    void moveEmptyDoublePagesToFront();
    // The current spread emptied and moved behind the filled ones; one undo step.
    void clearDoublePageAndMoveToEnd();
    void initDisplay();
    // Places the photos among the items into the image areas, from the active area on (the
    // active page's first image area when the active area holds no picture, the first page's
    // without an active page), the pictures running on from page to page; one undo step.
    // Photos whose sizes are not known yet are placed once they were read away from the
    // window's thread (ETPhotoLooks), at once otherwise.
    void addList(const ETOrderableItemList &items) override;

public:
    // Makes the next page after the active one that shows the photo (else the first such
    // page) active, with the photo's area; repeated calls step through its uses.
    void findImageUse(ETImage *photo) override;

signals:
    // The page type that the layout and background lists of the left side offer for the
    // current spread.
    void layoutAndBackgroundPageTypeChanged(ETPhotoFunPageType type);
    void modelChanged();
    void activePageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void activeAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);
    void productTypeChanged(const ETProductType &type);
    void themeChanged(const ETTheme &theme);
    void highlightedPageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void highlightedAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);

protected:
    // True when the active page is not a cover, also without an active page.
    bool activePageIsInner() const;
    // The kind's own steps once setModel has made the document the edited one, just before
    // the editor goes to the first spread; nothing in the base.
    virtual void modelSet(ETPhotoFunModel *document);
    // Connects the document's change signals to the controller.
    virtual void connectModel();
    // Runs the area command on the active area.
    void runAreaAction(int kind);
    // Runs the command of the area's bundle (pull up 0, push down 1) for the active area.
    void runBundleOrder(int kind);

private:
    void moveByKey(int kind, const QPoint &offset);
    // The frame addList places from (null: the first one); false without an active page.
    bool addTarget(ETPhotoFunArea **start);
    // The spreads started afresh: the current one is kept, or the last one when it is gone.
    void restoreCurrentDoublePage();
    // The pages view's window on the pages of the spread.
    // The page of the spread that the window starts with and that becomes active.
    ETPhotoFunPage *firstShownPageAt(int row) const;
    void showDoublePageWindow(int row);

    bool m_gridEnabled = true;
    std::unique_ptr<ETPhotoFunPageSubListModel> m_subListModel;
    ETPhotoFunPage *m_activePage = nullptr;
    QPointer<ETPhotoFunArea> m_activeArea;
    ETPhotoFunPage *m_highlightedPage = nullptr;
    QPointer<ETPhotoFunArea> m_highlightedArea;
    int m_templateKindMask;
    ETPhotoFunModel *m_model = nullptr;
    std::unique_ptr<ETPhotoFunDoublePageListModel> m_doublePageModel;
    std::unique_ptr<QItemSelectionModel> m_doublePageSelection;
    ETTheme m_theme;
    // The spread row before the spreads started afresh; -1 when none was current.
    int m_rowBeforeReset = -1;
    // setModel is handing the spreads the new document: no spread to keep.
    bool m_switchingModel = false;
    // The pending run of arrow moves: 1 area, 2 picture.
    int m_keyMoveKind = 0;
    QPointer<ETPhotoFunArea> m_keyMoveArea;
    ETMementoPtr m_keyMoveBefore;
};
