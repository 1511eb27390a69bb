#pragma once

#include "catalog/etproducttype.h"
#include "document/etmemento.h"
#include "editor/etphotofunpagegeometry.h"

#include <QAbstractListModel>
#include <QList>

#include <utility>

class ETPhotoFunArea;
class ETPhotoFunAreaGeometry;
class ETPhotoFunAreaList;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class ETUndoManager;

// The pages of one designed product in print order, one row per page. It owns the pages
// in its list, knows where each page stands in its spread, numbers the pages and records
// snapshots of the list for undo. A page taken out of the list lives on in the undo
// mementos that refer to it; one that none refers to is deleted at once.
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

    explicit ETPhotoFunPageListModel(ETPhotoFunModel *document);
    // Deletes the pages of the list, last first.
    ~ETPhotoFunPageListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display role is the page's name "Seite n".
    QVariant data(const QModelIndex &index, int role) const override;

    ETPhotoFunModel *document() const { return m_document; }
    QList<ETPhotoFunPage *> pages() const { return m_pages; }
    // Null outside the list.
    ETPhotoFunPage *pageAt(int row) const;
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

    int normalPageCount() const { return pageCount(false, false); }
    // Row of the last page that is not an empty page; -1 when there is none.
    int lastNonEmptyIndex() const;
    // Up to n normal pages, walking from the end, last first.
    QList<ETPhotoFunPage *> lastNormalPages(int n) const;
    // The first page that is a front cover (back cover); null when none is.
    ETPhotoFunPage *frontCover() const;
    ETPhotoFunPage *backCover() const;

    // Adds one page step of normal pages after the last non-empty page; false when the
    // product has no step or its largest page count is reached.
    bool addMissingPages();
    // Adds page steps until the count is reached or no step fits, or removes the last normal
    // pages; pages with content only when forced or the user agrees. The real change in
    // normal pages.
    int setNormalPageCount(int count, bool force);

    // Insertion strategies (ETTemplateInsertionStrategy): which pages receive a template.
    enum InsertionStrategy {
        TemplateStrategy = 0,
        Once = 1,
        Everywhere = 2,
        AllNormalPages = 3,
        AllNormalLeftPages = 4,
        AllNormalRightPages = 5,
        AllNormalTopPages = 6,
        AllNormalBottomPages = 7,
        HereAndFollowing = 8,
        SameAlignedNormalPages = 9,
    };
    // Template flags the list itself reads.
    enum TemplateFlag {
        RecordPerPage = 8,
        OverLock = 16,
    };

    // The first normal page; null when there is none.
    ETPhotoFunPage *firstPage() const;
    ETPhotoFunPage *lastPage() const { return pageAt(int(m_pages.size()) - 1); }
    // 0 becomes the template's own strategy (1 when it has none); 9 follows the page's place.
    int resolveInsertionStrategy(int strategy, const ETPhotoFunPage *page,
                                 const ETPhotoFunTemplate *photoFunTemplate) const;
    // Applies the template to the pages of the strategy (and a multi-page layout's next parts
    // to the pages after); false when a page refused it.
    bool setPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page, int strategy, int flags);
    // The same walk as a dry run: whether every page would take it.
    bool canSetPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page, int strategy, int flags) const;
    ETPhotoFunTemplate *leftPageTemplate() const { return m_leftPageTemplate; }
    ETPhotoFunTemplate *rightPageTemplate() const { return m_rightPageTemplate; }

    // Preview templates of a whole product go to the document, a card's to its first page,
    // all others to the page (not over its template lock unless forced).
    void setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page);
    // The template on the page as one undo step; nothing on a locked page unless forced.
    void setTemplateOnPage(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page, int flags);

    // The row is clamped into the list.
    void insertPage(int row, ETPhotoFunPage *page);
    // Clears the page (its areas are detached, its background and contents removed) and
    // takes it out; a row outside the list changes nothing.
    void removePage(int row);
    void removePage(ETPhotoFunPage *page);
    void removeAllPages();
    // Normal pages count 1, 2, 3 ...; every other page takes the number of normal pages
    // before it.
    void renumberPages();
    // Called by a page that changed.
    void pageChanged(ETPhotoFunPage *page);

    // Removes the templates of the content types from the page and from the pages of their
    // linked chains, each as an undo step.
    void removeLinkedTemplates(ETPhotoFunPage *page, int contentTypeMask);
    void removeContent(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate);
    // Lets the document convert itself for a cover layout it cannot take as it is; a
    // conversion resets the model.
    bool convertForTemplate(const ETPhotoFunTemplate *photoFunTemplate);

    ETMementoPtr createMemento();
    // Restores the set and order of pages of a page-list memento.
    virtual void applyMemento(const ETMemento *memento);
    virtual ETUndoManager *undoManager() const;

signals:
    void numOfPagesChanged(uint count);

private:
    void emitRowsChanged(int first, int last);
    // The first and last page a strategy reaches from the page.
    std::pair<ETPhotoFunPage *, ETPhotoFunPage *> pageRange(int strategy, ETPhotoFunPage *page) const;
    bool passesPositionFilter(int strategy, const ETPhotoFunPage *page) const;

    ETPhotoFunTemplate *m_leftPageTemplate = nullptr;
    ETPhotoFunTemplate *m_rightPageTemplate = nullptr;

    QList<ETPhotoFunPage *> m_pages;
    ETPhotoFunModel *m_document;
};

using ETPhotoFunPagePosition = ETPhotoFunPageListModel::Position;
