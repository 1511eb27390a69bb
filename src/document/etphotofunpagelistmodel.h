#pragma once

#include "catalog/etproducttype.h"
#include "document/etmemento.h"
#include "catalog/etphotofunpagegeometry.h"
#include "document/etphotofunrenderoptions.h"
#include "document/ettemplateinsertionstrategy.h"

#include <QDate>

#include <QAbstractListModel>
#include <QDir>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

struct ETWriteFailure;
class ETImage;
class ETPhotoFunArea;
class ETPhotoFunAreaGeometry;
class ETPageEditor;
class ETPhotoFunPageBundle;
class ETPhotoFunPageModification;
class QMimeData;
class ETPhotoFunAreaList;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class ETPhotoFunTemplateList;
class ETTheme;
class ETUndoManager;

// The pages of one designed product in print order, one row per page. It owns the pages
// in its list, knows where each page stands in its spread, numbers the pages and records
// snapshots of the list for undo. A page taken out of the list lives on in the undo
// mementos that refer to it; one that none refers to is deleted at once.
// An area that shows a side-folder copy since the save prepared its pictures, and the photo
// it showed before.
struct ETPreparedSwap {
    QPointer<ETPhotoFunArea> area;
    QPointer<ETImage> previous;
};

class ETPhotoFunPageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // A page's place in its spread (ETPhotoFunPagePosition): pages side by side or stacked.
    enum Position {
        LeftPage = 1,
        RightPage = 2,
        SpinePage = 4,
        NoPosition = 8,
        TopPage = 16,
        BottomPage = 32,
        StackedSpinePage = 64,
    };

    // The insertion strategies (ETTemplateInsertionStrategy) under the list's own names.
    enum InsertionStrategy {
        TemplateStrategy = TemplateOwnStrategy,
        Once = OnlyThisPage,
        Everywhere = OnAllPages,
        AllNormalPages = OnAllNormalPages,
        AllNormalLeftPages = OnAllNormalLeftPages,
        AllNormalRightPages = OnAllNormalRightPages,
        AllNormalTopPages = OnAllNormalUpperPages,
        AllNormalBottomPages = OnAllNormalLowerPages,
        HereAndFollowing = HereAndTheFollowing,
        SameAlignedNormalPages = OnAllSameAlignedNormalPages,
    };
    // Template flags the list itself reads.
    enum TemplateFlag {
        RecordPerPage = 8,
        OverLock = 16,
    };

    explicit ETPhotoFunPageListModel(ETPhotoFunModel *document);
    // Deletes the pages of the list, last first.
    ~ETPhotoFunPageListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display role is the page's name "Seite n", the decoration role a 60 x 60 picture of
    // the page.
    QVariant data(const QModelIndex &index, int role) const override;

    const ETPhotoFunRenderOptions &renderOptions() const { return m_renderOptions; }
    void setRenderOptions(const ETPhotoFunRenderOptions &options) { m_renderOptions = options; }

    ETPhotoFunModel *document() const { return m_document; }
    QList<ETPhotoFunPage *> pages() const { return m_pages; }
    // Null outside the list.
    ETPhotoFunPage *pageAt(int row) const;
    ETPhotoFunPage *lastPage() const;
    // The first normal page; null when there is none.
    ETPhotoFunPage *firstPage() const;
    ETPhotoFunPage *spine() const;
    bool hasSpine() const { return spine() != nullptr; }
    bool hasCover() const;
    bool isCoverAt(int row) const;
    bool isFrontCoverAt(int row) const;
    bool isBackCoverAt(int row) const;
    QList<ETPhotoFunPage *> normalPages() const;
    QList<ETPhotoFunPage *> nonEmptyPages() const;
    ETPhotoFunPage *nextPage(const ETPhotoFunPage *page) const;
    ETPhotoFunPage *previousPage(const ETPhotoFunPage *page) const;
    bool hasNextPage(const ETPhotoFunPage *page) const { return nextPage(page) != nullptr; }
    bool hasPreviousPage(const ETPhotoFunPage *page) const { return previousPage(page) != nullptr; }
    ETPhotoFunPage *pageAfter(const ETPhotoFunPage *page) const { return nextPage(page); }
    // The page offset rows after the page; the last page that is not empty when the target
    // lies at or beyond it, or when the page is the first one or not in the list.
    ETPhotoFunPage *pageAtOffset(const ETPhotoFunPage *page, int offset) const;
    // "Einband", "Seite n", a month, "Titelblatt", "Geschenk" by the product's category.
    QString pageName(const ETPhotoFunPage *page) const;
    // The first page with the number; null when none has it.
    ETPhotoFunPage *pageByNumber(int number) const;
    // The normal pages up to the last one with content; the first normal page alone counts 0.
    int numberOfUsedPages() const;
    QList<ETPhotoFunPage *> pagesWithArea(const ETPhotoFunArea *area) const;
    // The background templates of all pages, pages in order.
    QList<ETPhotoFunTemplate *> usedTemplates() const;
    // The next image area on the area's page, else the first of the following pages.
    ETPhotoFunArea *nextImageArea(const ETPhotoFunArea *area) const;
    int indexOf(const ETPhotoFunPage *page) const;
    bool containsPage(const ETPhotoFunPage *page) const { return indexOf(page) >= 0; }
    // Both flags: every page; otherwise the normal pages, plus the covers and the empty
    // pages as asked.
    int pageCount(bool withCovers, bool withEmpty) const;

    // A spine is 4 (side by side) or 64 (stacked) wherever it stands; other pages go by row.
    int pagePosition(const ETPhotoFunPage *page) const;
    // With a spine in the product, rows 0 to 2 are back cover, spine and front cover.
    int positionForIndex(int row) const;
    ETPhotoFunPageGeometry pageGeometry(const ETPhotoFunPage *page) const;
    // The areas of the types on every page, pages in order.
    ETPhotoFunAreaList areas(int typeMask) const;
    // A new picture frame (text box) with the geometry, added on top of its kind to the
    // geometry's page and returned; null without a page. A 1 x 1 rectangle (a click) gives
    // a frame of 200 x 150 (a box of 250 x 100) centred there and kept inside the page.
    ETPhotoFunArea *appendImageArea(const ETPhotoFunAreaGeometry &geometry);
    ETPhotoFunArea *appendTextArea(const ETPhotoFunAreaGeometry &geometry);

    ETProductType productType() const;
    int orientation() const;
    bool isHorizontal() const;
    bool pageNumbersVisible() const;
    void setPageNumbersVisible(bool visible);
    QDate startDate() const;
    QDate secondDate() const;
    // The date starts the product's year; the second date is its last day.
    void setStartDate(const QDate &date);
    // Fewer pages than the product's largest count.
    bool canAddPages() const;

    int normalPageCount() const { return pageCount(false, false); }
    // Row of the last page that is not an empty page; -1 when there is none.
    int lastNonEmptyIndex() const;
    // Up to n normal pages, walking from the end, last first.
    QList<ETPhotoFunPage *> lastNormalPages(int n) const;
    // The first page that is a front cover (back cover); null when none is.
    ETPhotoFunPage *frontCover() const;
    ETPhotoFunPage *backCover() const;

    // Adds one page step of normal pages after the last non-empty page, giving new left
    // (right) pages the remembered left (right) page template; false when the product has no
    // step or its largest page count is reached.
    bool addMissingPages();
    // Adds page steps until the count is reached or no step fits, or removes the last normal
    // pages; pages with content only when forced or the user agrees. The real change in
    // normal pages.
    int setNormalPageCount(int count, bool force);

    // Strategy 0 becomes the template's own (1 when it has none); 9 becomes 4 to 7 by the
    // page's position.
    static int resolveInsertionStrategy(int strategy, const ETPhotoFunPage *page,
                                        const ETPhotoFunTemplate *photoFunTemplate);
    // The first and the last page a resolved strategy reaches from the page.
    void canAcceptPageTemplate(int strategy, ETPhotoFunPage *page, ETPhotoFunPage **first,
                               ETPhotoFunPage **last) const;
    // Applies the template to the pages of the strategy, then its linked templates to the
    // following pages. Flag 8 records one undo step per page; false when a page refused.
    bool setPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page, int strategy, int flags);
    // The same walk as a dry run.
    bool canSetPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page, int strategy,
                            int flags) const;
    // In order; stops after the first failure.
    bool setPageTemplates(const ETPhotoFunTemplateList &templates, ETPhotoFunPage *page, int strategy, int flags);
    bool canSetPageTemplates(const ETPhotoFunTemplateList &templates, ETPhotoFunPage *page, int strategy,
                             int flags) const;
    ETPhotoFunTemplate *leftPageTemplate() const { return m_leftPageTemplate; }
    ETPhotoFunTemplate *rightPageTemplate() const { return m_rightPageTemplate; }

    // Preview templates of a whole product go to the document, a card's to its first page,
    // all others to the page (not over its template lock unless forced).
    void setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page);
    // The template on the page as one undo step; nothing on a locked page unless forced.
    void setTemplateOnPage(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page, int flags);
    // setTemplate on the page and, with following, on every page after it.
    void setTemplateFromPage(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page, bool withFollowing);
    // The template on the page at the row, which stays locked.
    void setFixedTemplate(int row, ETPhotoFunTemplate *photoFunTemplate);
    void setFixedTemplate(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate);
    // The image backgrounds reaching onto the page go, as one undo step.
    void removeImageBackground(ETPhotoFunPage *page);
    // A page of the document made for the type and theme with the two templates on it; not
    // inserted.
    ETPhotoFunPage *createPageWithTemplates(int pageType, ETPhotoFunTemplate *first, ETPhotoFunTemplate *second,
                                            const ETTheme &theme);

    // The row is clamped into the list.
    void insertPage(int row, ETPhotoFunPage *page);
    // Clears the page (its areas are detached, its background and contents removed) and
    // takes it out; a row outside the list changes nothing.
    void removePage(int row);
    void removePage(ETPhotoFunPage *page);
    void removePages(const QList<ETPhotoFunPage *> &pages);
    void removeAllPages();
    // Takes the page (when in the list) out and inserts it at the row, counted without it.
    void movePage(int row, ETPhotoFunPage *page);
    void swapPages(int first, int second);
    void swapPages(ETPhotoFunPage *first, ETPhotoFunPage *second);
    // Normal pages count 1, 2, 3 ...; every other page takes the number of normal pages
    // before it.
    void renumberPages();
    // Called by a page that changed.
    void pageChanged(ETPhotoFunPage *page);

    // Removes the templates of the content types from the page and from the pages of their
    // linked chains, and the names kept for missing ones from the page, each as an undo step.
    void removeLinkedTemplates(ETPhotoFunPage *page, int contentTypeMask);
    void removeContent(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate);
    // Lets the document convert itself for a cover layout it cannot take as it is; a
    // conversion resets the model.
    bool convertForTemplate(const ETPhotoFunTemplate *photoFunTemplate);

    // Picture placement. The pictures given are placed in order; surplus ones are left.
    // The size multiplied by half the smaller ratio of page to size, rounded.
    static QSize halfPageSize(const ETPhotoFunPage *page, const QSize &size);
    // The rectangle of the size centred on the point, kept inside the page.
    static QRect fitRectIntoPage(const ETPhotoFunPage *page, const QPoint &point, const QSize &size);
    // A new frame showing the picture; a 1 x 1 rectangle places it at that point in the
    // picture's size scaled to half the page.
    ETPhotoFunArea *addImageAreaForImage(const ETPhotoFunAreaGeometry &geometry, ETImage *picture);
    // The image areas from the area on, on its page and all following pages (from the
    // first page without an area in the list).
    int countImageAreasFrom(const ETPhotoFunArea *area, bool onlyEmpty) const;
    // Adds page steps for missing frames when the product can grow and the user agrees, as
    // an undo step; pictures that still find no frame are announced as skipped.
    void ensureFreeImageAreas(const ETPhotoFunArea *area, int count, bool onlyEmpty);
    // Every image area from the start page's first on takes the next picture.
    void overwriteImageAreas(int startRow, ETPhotoFunArea *startArea, QList<ETImage *> pictures);
    // Empty image areas from the start area on take the pictures.
    void fillEmptyImageAreas(int startRow, ETPhotoFunArea *startArea, QList<ETImage *> pictures);
    // The start area is emptied first, then filled with the others.
    void overwriteFirstImageAreaAndFillEmpty(int startRow, ETPhotoFunArea *startArea, QList<ETImage *> pictures);
    // The empty frames of the row's spread take the pictures; missing frames are created.
    void fillEmptyImageAreasOrCreateNew(int startRow, QList<ETImage *> pictures);
    // Creates frames on the spread's first page that admits pictures until count frames
    // are empty, as one undo step; false when no page admits them.
    bool assureThatEnoughImageAreasAreFreeOnThisBundle(const ETPhotoFunPageBundle &bundle, int count);
    // Places the pictures page by page from the start area's page; the number placed. The
    // pictures a frame cannot show are left out and named in one warning, as for a drop.
    virtual int placeItems(ETPageEditor *controller, QList<ETImage *> pictures, ETPhotoFunArea *startArea,
                           bool withTexts, bool onlyEmpty);
    // One record per page from the row on; flag 1 adds pages (an undo step) where the page is
    // missing or of another type.
    void doModification(int startRow, const QList<ETPhotoFunPageModification> &modifications, int flags);
    void doModification(ETPhotoFunPage *page, const QList<ETPhotoFunPageModification> &modifications, int flags);
    void doModification(int row, const ETPhotoFunPageModification &modification, ETPhotoFunArea *startArea,
                        int templateFlags, ETPageEditor *controller);
    void applyModification(ETPhotoFunPage *page, const ETPhotoFunPageModification &modification,
                           ETPhotoFunArea *startArea, int templateFlags, ETPageEditor *controller);
    // Drops: pictures or a template list.
    bool canDropOnPage(int row, const QMimeData *data, const ETPhotoFunAreaList &areas) const;
    bool canDrop(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const;
    // Why the page under the geometry refuses the drag data, in the customer's words; empty
    // when the drop is taken, beside the pages and for data no page takes.
    QString dropRefusal(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const;
    // Why the pictures found in dropped folders, `found` of them, were not taken at the
    // geometry: none at all, or the page's rule for pictures; empty when the page takes that
    // many there.
    QString droppedPicturesRefusal(const ETPhotoFunAreaGeometry &geometry, qsizetype found) const;
    // Whether the drop took anything: pictures of which none could be placed (all damaged, or
    // refused by the page) leave the drop untaken. Only photos the registry holds are dropped
    // here; data naming anything else is read through ETDroppedPictures and its pictures
    // dropped with dropImagesAt when they come.
    bool dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data, ETPageEditor *controller);
    bool dropImagesAt(const ETPhotoFunAreaGeometry &geometry, const QList<ETImage *> &pictures,
                      ETPageEditor *controller);
    bool dropImagesOnPage(ETPhotoFunPage *page, const QList<ETImage *> &pictures, const ETPhotoFunAreaList &areas);
    // A multi-page content over filled pages asks first.
    void dropTemplates(ETPhotoFunPage *page, const ETPhotoFunTemplateList &templates);

    // Copies every picture the pages show into the folder (a picture already there is only
    // write-protected) and lets its area show the copy's photo; the photos themselves keep
    // their files. Pictures whose files are gone are left as they are and listed in missing;
    // false when a copy failed, and why it could not be written in `failure` when given.
    // Each area that took a copy is listed in swaps. With a window the files are asked and
    // copied away from its thread behind the waiting box (ETImageFolderCopy::makeAll), whose
    // "Abbrechen" ends the copies: false then with `cancelled` true, and nothing copied.
    bool prepareImages(const QDir &directory, QStringList *missing = nullptr, QList<ETPreparedSwap> *swaps = nullptr,
                       ETWriteFailure *failure = nullptr, bool *cancelled = nullptr);
    // Copies every picture the pages show into the folder for a copy of the project, each
    // once under a free name, and lists the copy of each picture in copies; the pages and
    // their pictures stay as they are. Pictures whose files are gone are listed in missing;
    // false when a copy failed, and why it could not be written in `failure` when given. The
    // copies are made as prepareImages makes them, `cancelled` alike.
    bool copyImages(const QDir &directory, QHash<const ETImage *, QString> *copies, QStringList *missing,
                    ETWriteFailure *failure = nullptr, bool *cancelled = nullptr);
    // The pictures the areas show, each once, in the order of the pages and their areas.
    QList<ETImage *> shownPictures() const;
    // Every image area counts the use of its picture again.
    void countImageUses();

    ETMementoPtr createMemento();
    // Restores the set and order of pages of a page-list memento.
    virtual void applyMemento(const ETMemento *memento);
    virtual ETUndoManager *undoManager() const;

signals:
    void numOfPagesChanged(uint count);

public slots:
    // Views start afresh.
    void everythingChanged();

private:
    void emitRowsChanged(int first, int last);
    // Records the pages added since the snapshot as an undo step.
    void pushPageGrowth(const ETMementoPtr &before);
    // The rows the strategy's range covers, row 0 on when its first page is not in the list.
    void strategyRows(int strategy, ETPhotoFunPage *page, int *firstRow, int *lastRow) const;
    static bool passesPositionFilter(int strategy, int position);
    // Why the page refuses pictures that are there: by its areas, its design, its drop rule.
    static QString pageRefusesPictures(const ETPhotoFunPage *page);

    QList<ETPhotoFunPage *> m_pages;
    ETPhotoFunRenderOptions m_renderOptions;
    ETPhotoFunModel *m_document;
    ETPhotoFunTemplate *m_leftPageTemplate = nullptr;
    ETPhotoFunTemplate *m_rightPageTemplate = nullptr;
};

using ETPhotoFunPagePosition = ETPhotoFunPageListModel::Position;
