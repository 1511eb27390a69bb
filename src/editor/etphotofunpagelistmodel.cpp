/*
 * Keeps the ordered pages of a document as a flat Qt list model and owns the pages in it. A page's
 * side and number are not chosen freely but follow from its row, so inserting or removing a page
 * renumbers the list and reports the later rows as changed too. Templates are laid on in two
 * stages: a strategy is resolved to a range of rows and a side filter, then the template's linked
 * parts are followed from page to page. Undo rests on mementos: changes to pages are recorded as
 * snapshots of their bundle before and after, and a memento of the whole list brings back its
 * pages and their order.
 */
#include "editor/etphotofunpagelistmodel.h"

#include "document/etcommandpage.h"
#include "document/etmementopage.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "editor/etphotofunareageometry.h"
#include "templates/etphotofuntemplatelist.h"
#include "ui/etrequestercontroller.h"
#include "templates/etphotofuntemplate.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {

// One side of a new area's rectangle: a side longer than the page takes the page's whole
// extent; otherwise it is moved onto the page.
void pageListFitSpan(int *start, int *length, int extent)
{
    // With an extent of 100, a start of 90 and a length of 30 the last unit would lie at 119, so
    // the start moves back to 70. A start of -10 becomes 0, and a length of 130 gives start 0 and
    // length 100.
    if (*length > extent) {
        *start = 0;
        *length = extent;
        return;
    }
    if (*start < 0)
        *start = 0;
    // Cannot push the start below 0 again, because a length above the extent has already been
    // dealt with.
    if (*start + *length - 1 >= extent)
        *start = extent - *length;
}

// The rectangle of the size centred on the point, kept inside the page.
QRect pageListFitRectIntoPage(const ETPhotoFunPage *page, const QPoint &point, const QSize &size)
{
    // For a click at (10, 10) and a size of 200 x 150 the corner comes out at (-90, -65); on a
    // page large enough the fitting then moves it to (0, 0) and leaves the size as it is.
    int left = point.x() - size.width() / 2;
    int top = point.y() - size.height() / 2;
    int width = size.width();
    int height = size.height();
    const QSize pageSize = page->size();
    pageListFitSpan(&left, &width, pageSize.width());
    pageListFitSpan(&top, &height, pageSize.height());
    return QRect(left, top, width, height);
}

// A rectangle of exactly 1 x 1 stands for a click: its corner becomes the centre of an area of the
// given size, fitted into the page. A rectangle of another size is used as it was drawn, without
// fitting.
QRect pageListNewAreaRect(const ETPhotoFunAreaGeometry &geometry, const QSize &clickSize)
{
    const QRect rect = geometry.rect();
    return rect.size() == QSize(1, 1) ? pageListFitRectIntoPage(geometry.page(), rect.topLeft(), clickSize) : rect;
}

} // namespace

ETPhotoFunPageListModel::ETPhotoFunPageListModel(ETPhotoFunModel *document)
    : m_document(document)
{
}

// Each page leaves the list before it is deleted, so the list does not hold a pointer to a page
// that is just being destroyed. Pages taken out earlier and kept for mementos are not in the list
// and so are not deleted here.
ETPhotoFunPageListModel::~ETPhotoFunPageListModel()
{
    while (!m_pages.isEmpty())
        delete m_pages.takeLast();
}

int ETPhotoFunPageListModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist only below the invisible root; a page has no children, as Qt expects of a list
    // model.
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant ETPhotoFunPageListModel::data(const QModelIndex &index, int role) const
{
    const ETPhotoFunPage *page = pageAt(index.row());
    if (!index.isValid() || !page || role != Qt::DisplayRole)
        return QVariant();
    return tr("Seite %1").arg(page->pageNumber());
}

ETPhotoFunPage *ETPhotoFunPageListModel::pageAt(int row) const
{
    return row >= 0 && row < m_pages.size() ? m_pages.at(row) : nullptr;
}

// Gives -1 for null and for a page of another list; callers use this to ignore foreign pages. The
// cast only serves the pointer comparison.
int ETPhotoFunPageListModel::indexOf(const ETPhotoFunPage *page) const
{
    return int(m_pages.indexOf(const_cast<ETPhotoFunPage *>(page)));
}

int ETPhotoFunPageListModel::pageCount(bool withCovers, bool withEmpty) const
{
    // With both flags set the whole list counts, whatever the types of its pages. Otherwise normal
    // pages are the base and covers or empty pages are added on request.
    if (withCovers && withEmpty)
        return int(m_pages.size());
    return int(std::count_if(m_pages.cbegin(), m_pages.cend(), [&](const ETPhotoFunPage *page) {
        return page->isNormalPage() || (withCovers && page->isCover())
            || (withEmpty && page->pageType() == ETPhotoFunPageProperties::EmptyPage);
    }));
}

int ETPhotoFunPageListModel::pagePosition(const ETPhotoFunPage *page) const
{
    if (page->isSpine())
        return isHorizontal() ? SpinePage : StackedSpinePage;
    return positionForIndex(indexOf(page));
}

// Works out the side from the row alone. In a horizontal document without a spine row 0 is left,
// row 1 right, row 2 left again. With a spine, rows 0, 1 and 2 are left, spine and right, and from
// there the odd rows are left: row 3 left, row 4 right. In a stacked document top and bottom take
// the places of left and right. The spine is thus expected in row 1, and moving a page by one row
// turns its side.
int ETPhotoFunPageListModel::positionForIndex(int row) const
{
    if (row < 0)
        return NoPosition;
    const int first = isHorizontal() ? LeftPage : TopPage;
    const int second = isHorizontal() ? RightPage : BottomPage;
    const bool hasSpine = std::any_of(m_pages.cbegin(), m_pages.cend(),
                                      [](const ETPhotoFunPage *page) { return page->isSpine(); });
    if (hasSpine) {
        if (row == 0)
            return first;
        if (row == 1)
            return isHorizontal() ? SpinePage : StackedSpinePage;
        if (row == 2)
            return second;
        return row % 2 == 1 ? first : second;
    }
    return row % 2 == 0 ? first : second;
}

ETPhotoFunPageGeometry ETPhotoFunPageListModel::pageGeometry(const ETPhotoFunPage *page) const
{
    if (!m_document)
        return ETPhotoFunPageGeometry();
    return m_document->pageGeometry(page->pageType(), pagePosition(page));
}

ETPhotoFunAreaList ETPhotoFunPageListModel::areas(int typeMask) const
{
    ETPhotoFunAreaList areas;
    for (const ETPhotoFunPage *page : m_pages)
        areas.append(page->areasOfType(typeMask));
    return areas;
}

// The area is built for the page first and then added to it; a click gives it 200 x 150. A
// geometry without a page only logs a warning and returns null, so callers must be ready for that.
ETPhotoFunArea *ETPhotoFunPageListModel::appendImageArea(const ETPhotoFunAreaGeometry &geometry)
{
    ETPhotoFunPage *page = geometry.page();
    if (!page) {
        qWarning() << "ETPhotoFunPageListModel::appendImageArea: page==NULL";
        return nullptr;
    }
    auto *area = new ETPhotoFunImage(page, pageListNewAreaRect(geometry, QSize(200, 150)), geometry.rotation(), true);
    page->addArea(area, true);
    return area;
}

ETPhotoFunArea *ETPhotoFunPageListModel::appendTextArea(const ETPhotoFunAreaGeometry &geometry)
{
    ETPhotoFunPage *page = geometry.page();
    if (!page) {
        qWarning() << "ETPhotoFunPageListModel::appendTextArea: page==NULL";
        return nullptr;
    }
    auto *area = new ETPhotoFunText(page, pageListNewAreaRect(geometry, QSize(250, 100)), geometry.rotation(), false);
    page->addArea(area, true);
    return area;
}

ETProductType ETPhotoFunPageListModel::productType() const
{
    return m_document ? m_document->productType() : ETProductType();
}

int ETPhotoFunPageListModel::orientation() const
{
    return productType().orientation();
}

// Without a document the pages count as lying side by side, so positions can still be worked out.
bool ETPhotoFunPageListModel::isHorizontal() const
{
    return !m_document || m_document->isHorizontal();
}

bool ETPhotoFunPageListModel::pageNumbersVisible() const
{
    return m_document && m_document->pageNumbersVisible();
}

void ETPhotoFunPageListModel::setPageNumbersVisible(bool visible)
{
    if (m_document)
        m_document->setPageNumbersVisible(visible);
}

// Trailing empty pages are skipped, which makes this the row of the last page in use; -1 if there
// is none.
int ETPhotoFunPageListModel::lastNonEmptyIndex() const
{
    for (int row = int(m_pages.size()) - 1; row >= 0; --row) {
        if (m_pages.at(row)->pageType() != ETPhotoFunPageProperties::EmptyPage)
            return row;
    }
    return -1;
}

// The list runs from the back to the front and is shorter than n when there are too few normal
// pages. setNormalPageCount relies on this order to take pages off the end.
QList<ETPhotoFunPage *> ETPhotoFunPageListModel::lastNormalPages(int n) const
{
    QList<ETPhotoFunPage *> pages;
    for (qsizetype row = m_pages.size() - 1; row >= 0 && pages.size() < n; --row) {
        if (m_pages.at(row)->isNormalPage())
            pages.append(m_pages.at(row));
    }
    return pages;
}

ETPhotoFunPage *ETPhotoFunPageListModel::frontCover() const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [](const ETPhotoFunPage *page) { return page->isFrontCover(); });
    return found == m_pages.cend() ? nullptr : *found;
}

ETPhotoFunPage *ETPhotoFunPageListModel::backCover() const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [](const ETPhotoFunPage *page) { return page->isBackCover(); });
    return found == m_pages.cend() ? nullptr : *found;
}

// Adds one page step of the product. The answer is false, with nothing added, if there is no
// document, the product has no page step, or normal and empty pages together have already reached
// its maximum. setNormalPageCount uses that answer to end its loop.
bool ETPhotoFunPageListModel::addMissingPages()
{
    if (!m_document)
        return false;
    const ETProductType type = productType();
    const int step = type.pageStep();
    if (step <= 0)
        return false;
    if (pageCount(false, true) >= type.maxPages())
        return false;
    for (int i = 0; i < step; ++i) {
        m_document->insertPage(lastNonEmptyIndex(), ETPhotoFunPageProperties::NormalPage, m_document->theme());
        // A new page takes the layout last given to all pages of its side.
        ETPhotoFunPage *added = pageAt(lastNonEmptyIndex());
        // The page is looked up again after the insertion, because the row of the last page in use
        // has changed by then. If a page of another kind stands there, no remembered layout is
        // applied.
        if (!added || !added->isNormalPage())
            continue;
        // Once limits the template to the new page as a starting point and leaves the remembered
        // left and right templates untouched; AllNormalPages would lay it over the existing pages
        // again.
        const int position = pagePosition(added);
        if (position == LeftPage && m_leftPageTemplate)
            setPageTemplate(m_leftPageTemplate, added, Once, 0);
        else if (position == RightPage && m_rightPageTemplate)
            setPageTemplate(m_rightPageTemplate, added, Once, 0);
    }
    return true;
}

ETPhotoFunPage *ETPhotoFunPageListModel::firstPage() const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [](const ETPhotoFunPage *page) { return page->isNormalPage(); });
    return found == m_pages.cend() ? nullptr : *found;
}

// Turns the two indirect strategies into concrete ones. TemplateStrategy takes the template's own
// repeat value, with 0 meaning Once; SameAlignedNormalPages becomes the strategy for the side the
// page lies on, so a left page gives AllNormalLeftPages. A page without such a side, like the
// spine, keeps the strategy, and pageRange then limits it to that page.
int ETPhotoFunPageListModel::resolveInsertionStrategy(int strategy, const ETPhotoFunPage *page,
                                                      const ETPhotoFunTemplate *photoFunTemplate) const
{
    if (strategy == TemplateStrategy) {
        const int own = photoFunTemplate ? photoFunTemplate->repeat() : 0;
        return own == 0 ? Once : own;
    }
    if (strategy == SameAlignedNormalPages && page) {
        switch (pagePosition(page)) {
        case LeftPage:
            return AllNormalLeftPages;
        case RightPage:
            return AllNormalRightPages;
        case TopPage:
            return AllNormalTopPages;
        case BottomPage:
            return AllNormalBottomPages;
        default:
            break;
        }
    }
    return strategy;
}

// Both ends belong to the range. The strategies for one side get the full span of the normal
// pages, so the caller must also ask passesPositionFilter for each row. An unknown strategy falls
// back to the given page alone.
std::pair<ETPhotoFunPage *, ETPhotoFunPage *> ETPhotoFunPageListModel::pageRange(int strategy,
                                                                                ETPhotoFunPage *page) const
{
    switch (strategy) {
    case Once:
        return {page, page};
    case Everywhere:
        return {pageAt(0), lastPage()};
    case AllNormalPages:
    case AllNormalLeftPages:
    case AllNormalRightPages:
    case AllNormalTopPages:
    case AllNormalBottomPages:
        return {firstPage(), pageAt(lastNonEmptyIndex())};
    case HereAndFollowing:
        return {page, lastPage()};
    default:
        qDebug() << "ETPhotoFunPageListModel::canAcceptPageTemplate hat nicht implementierete InsertionStrategy "
                    "entdeckt, benutze 'nur auf dieser Seite'!";
        return {page, page};
    }
}

bool ETPhotoFunPageListModel::passesPositionFilter(int strategy, const ETPhotoFunPage *page) const
{
    switch (strategy) {
    case AllNormalLeftPages:
        return pagePosition(page) == LeftPage;
    case AllNormalRightPages:
        return pagePosition(page) == RightPage;
    case AllNormalTopPages:
        return pagePosition(page) == TopPage;
    case AllNormalBottomPages:
        return pagePosition(page) == BottomPage;
    default:
        return true;
    }
}

// Lays a template and the parts linked to it onto the pages. With parts A, B and C that move on,
// starting at row 3, A goes to row 3, B to row 4 and C to row 5; a part that stays on the page
// shares its row with the next one. Each part resolves the strategy anew, so under
// TemplateStrategy its own repeat value counts. A missing template or page gives true with nothing
// done.
bool ETPhotoFunPageListModel::setPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page,
                                              int strategy, int flags)
{
    // A multi-page layout whose links lead back to one of its parts would never end.
    QSet<const ETPhotoFunTemplate *> applied;
    bool result = true;
    while (photoFunTemplate && page && !applied.contains(photoFunTemplate)) {
        applied.insert(photoFunTemplate);
        const int resolved = resolveInsertionStrategy(strategy, page, photoFunTemplate);
        if (resolved < Once || resolved > HereAndFollowing)
            qDebug() << "ETPhotoFunPageListModel::setPageTemplate hat nicht implementierete InsertionStrategy "
                        "entdeckt!";
        // Remembered for addMissingPages, which gives later pages the layout of their side. Left
        // and top share one field, right and bottom the other; Once, Everywhere and
        // HereAndFollowing leave both as they are.
        if (resolved == AllNormalPages) {
            m_leftPageTemplate = photoFunTemplate;
            m_rightPageTemplate = photoFunTemplate;
        } else if (resolved == AllNormalLeftPages || resolved == AllNormalTopPages) {
            m_leftPageTemplate = photoFunTemplate;
        } else if (resolved == AllNormalRightPages || resolved == AllNormalBottomPages) {
            m_rightPageTemplate = photoFunTemplate;
        }
        const auto [first, last] = pageRange(resolved, page);
        const int firstRow = std::max(0, indexOf(first));
        const int lastRow = indexOf(last);
        ETPhotoFunTemplateList list;
        list.append(photoFunTemplate);
        // A page that refuses the template makes the result false but does not end the loop, so
        // the remaining rows still get it. With RecordPerPage a record is pushed for each row of
        // the range, also for those the side filter skips.
        for (int row = firstRow; row <= lastRow; ++row) {
            ETPhotoFunPage *target = pageAt(row);
            const ETPhotoFunPageBundle bundle = target->pageBundle();
            ETMementoPtr before = (flags & RecordPerPage) ? bundle.createMemento() : ETMementoPtr();
            if (passesPositionFilter(resolved, target) && !target->setTemplates(list, flags))
                result = false;
            if (flags & RecordPerPage)
                undoManager()->push(new ETCommandModifyPageBundle(tr("setPageTemplate"), before,
                                                                  bundle.createMemento()));
        }
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        if (!next)
            break;
        // At the last page the chain ends and the parts laid so far stay. After a failure the
        // following parts are not tried, but what has been applied is not taken back here; a
        // caller wanting all or nothing asks canSetPageTemplate first.
        if (!photoFunTemplate->stayOnPage()) {
            if (page == lastPage())
                break;
            if (!result)
                return false;
            page = pageAt(indexOf(page) + 1);
        } else if (!result) {
            return false;
        }
        photoFunTemplate = next;
    }
    return result;
}

// Follows the same chain as setPageTemplate without changing anything, and stops at the first page
// that refuses. It is stricter at the end of the list: if a further part needs a page after the
// last one, the answer is false, whereas setPageTemplate would end there and keep the parts that
// fit.
bool ETPhotoFunPageListModel::canSetPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page,
                                                 int strategy, int flags) const
{
    QSet<const ETPhotoFunTemplate *> asked;
    while (photoFunTemplate && page && !asked.contains(photoFunTemplate)) {
        asked.insert(photoFunTemplate);
        const int resolved = resolveInsertionStrategy(strategy, page, photoFunTemplate);
        const auto [first, last] = pageRange(resolved, page);
        ETPhotoFunTemplateList list;
        list.append(photoFunTemplate);
        for (int row = std::max(0, indexOf(first)); row <= indexOf(last); ++row) {
            const ETPhotoFunPage *target = pageAt(row);
            if (passesPositionFilter(resolved, target) && !target->canApplyTemplates(list, flags))
                return false;
        }
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        if (!next)
            return true;
        if (!photoFunTemplate->stayOnPage()) {
            page = pageAt(indexOf(page) + 1);
            if (!page)
                return false;
        }
        photoFunTemplate = next;
    }
    return true;
}

// Returns the change in normal pages, negative when pages were removed. Growth goes in whole
// product steps: from 24 to 30 with steps of 8 normal pages ends at 32 and returns 8, if the
// maximum allows it. Shrinking from 24 to 16 returns -8.
int ETPhotoFunPageListModel::setNormalPageCount(int count, bool force)
{
    const int before = normalPageCount();
    count = std::max(count, 0);
    if (count == before)
        return 0;
    if (count > before) {
        // Every step adds pages, and the product's largest count ends the walk.
        while (normalPageCount() < count && addMissingPages()) {
        }
        return normalPageCount() - before;
    }
    const QList<ETPhotoFunPage *> surplus = lastNormalPages(before - count);
    const bool withContent = std::any_of(surplus.cbegin(), surplus.cend(),
                                         [](const ETPhotoFunPage *page) { return page->hasContent(); });
    // One page with content among those to be removed is enough for the question; declining it
    // keeps all of them. With force set the user is not asked.
    if (withContent && !force && !ETRequesterController::instance()->askDeletePagesWithContent())
        return 0;
    for (ETPhotoFunPage *page : surplus)
        removePage(page);
    return normalPageCount() - before;
}

// The template's kind decides where it goes. Preview and gift kinds go to the document alone; a
// card goes to the document and, with Force, onto the first page. The force and page arguments
// matter only for the remaining kinds, which go to the given page with an undo record.
void ETPhotoFunPageListModel::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page)
{
    if (!photoFunTemplate)
        return;
    const int kind = photoFunTemplate->type();
    if (kind & (ETPhotoFunTemplate::FotoBookPreviewKind | ETPhotoFunTemplate::CalendarPreviewKind
                | ETPhotoFunTemplate::GiftKind)) {
        if (m_document)
            m_document->setTemplate(photoFunTemplate);
        return;
    }
    if (kind & ETPhotoFunTemplate::CardKind) {
        if (m_document)
            m_document->setTemplate(photoFunTemplate);
        if (ETPhotoFunPage *first = pageAt(0)) {
            ETPhotoFunTemplateList list;
            list.append(photoFunTemplate);
            first->setTemplates(list, ETPhotoFunPage::Force);
        }
        return;
    }
    setTemplateOnPage(photoFunTemplate, force, page, 0);
}

void ETPhotoFunPageListModel::setTemplateOnPage(ETPhotoFunTemplate *photoFunTemplate, bool force,
                                                ETPhotoFunPage *page, int flags)
{
    // A locked page takes a template only with force; otherwise the call leaves neither a change
    // nor an undo record.
    if (!page || !photoFunTemplate || (page->isTemplateLocked() && !force))
        return;
    const ETPhotoFunPageBundle bundle = page->pageBundle();
    ETMementoPtr before = bundle.createMemento();
    page->setTemplate(photoFunTemplate, flags);
    undoManager()->push(new ETCommandModifyPageBundle(QStringLiteral("ETPhotoFunPageListModel::setPageTemplate"),
                                                      before, bundle.createMemento()));
}

// The list takes over the page and deletes it in the end. A row outside the list is moved to its
// nearest end: with 10 pages, -1 becomes 0 and 99 becomes 10.
void ETPhotoFunPageListModel::insertPage(int row, ETPhotoFunPage *page)
{
    if (!page)
        return;
    row = std::clamp(row, 0, int(m_pages.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_pages.insert(row, page);
    page->m_model = this;
    page->setDetached(false);
    // Must come before endInsertRows, since views may read the page numbers as soon as the
    // insertion is announced.
    renumberPages();
    endInsertRows();
    emit numOfPagesChanged(uint(m_pages.size()));
    // The pages behind the new one have moved by a row, so their sides and perhaps their numbers
    // differ although they were not touched themselves.
    emitRowsChanged(row, int(m_pages.size()) - 1);
}

void ETPhotoFunPageListModel::removePage(int row)
{
    ETPhotoFunPage *page = pageAt(row);
    if (!page)
        return;
    // Done while the page still belongs to the list and can be found in it.
    page->clear();
    // Clearing may have recorded undo steps but never changes the list.
    beginRemoveRows(QModelIndex(), row, row);
    m_pages.removeAt(row);
    page->setDetached(true);
    renumberPages();
    endRemoveRows();
    // The document rebuilds its bundles first, so that none names a deleted page.
    emit numOfPagesChanged(uint(m_pages.size()));
    // A page that mementos still refer to stays alive as a detached page, so that applyMemento can
    // put it back; otherwise nothing needs it any more.
    if (!page->isKeptByMementos())
        delete page;
    emitRowsChanged(row, int(m_pages.size()) - 1);
}

void ETPhotoFunPageListModel::removePage(ETPhotoFunPage *page)
{
    // A page that is not in the list gives row -1, which the other overload ignores.
    removePage(indexOf(page));
}

void ETPhotoFunPageListModel::removeAllPages()
{
    // Taking pages from the end means that no remaining page moves to another row meanwhile.
    while (!m_pages.isEmpty())
        removePage(int(m_pages.size()) - 1);
}

// Only normal pages advance the number, and other pages repeat the last one. A cover, a spine and
// a back cover ahead of two normal pages give 0, 0, 0, 1, 2.
void ETPhotoFunPageListModel::renumberPages()
{
    int normalPages = 0;
    for (ETPhotoFunPage *page : m_pages) {
        if (page->isNormalPage())
            ++normalPages;
        page->setPageNumber(normalPages);
    }
}

void ETPhotoFunPageListModel::pageChanged(ETPhotoFunPage *page)
{
    const int row = indexOf(page);
    if (row >= 0)
        emitRowsChanged(row, row);
}

void ETPhotoFunPageListModel::removeLinkedTemplates(ETPhotoFunPage *page, int contentTypeMask)
{
    if (!containsPage(page))
        return;
    // Goes through the mask bit by bit: for a mask of 6, bit 1 is skipped, 2 and 4 are handled,
    // and 8 ends the loop. The test for a positive bit stops it when the shift leaves the positive
    // range of int.
    for (int bit = 1; bit > 0 && bit <= contentTypeMask; bit <<= 1) {
        if (!(contentTypeMask & bit))
            continue;
        ETPhotoFunTemplate *photoFunTemplate = page->background()->templateForType(bit);
        if (!photoFunTemplate)
            continue;
        // Back to the start of a multi-page content, page by page.
        ETPhotoFunPage *first = page;
        // If the page in row 5 holds the third part of a content, this goes back to the second
        // part in row 4 and the first in row 3. Removal then starts there, so the whole content
        // disappears and not just its tail.
        while (photoFunTemplate->previousTemplate() && indexOf(first) > 0) {
            photoFunTemplate = photoFunTemplate->previousTemplate();
            first = pageAt(indexOf(first) - 1);
        }
        removeContent(first, photoFunTemplate);
    }
}

// Removes the parts in the direction in which setPageTemplate lays them, moving to the next page
// unless a part stays on its page. Each part gets an undo record of its own. Past the last page
// pageAt gives null, which ends the loop.
void ETPhotoFunPageListModel::removeContent(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate)
{
    // A chain that led back to one of its templates would never end.
    QSet<const ETPhotoFunTemplate *> visited;
    while (page && photoFunTemplate && containsPage(page) && !visited.contains(photoFunTemplate)) {
        visited.insert(photoFunTemplate);
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        ETMementoPtr before = bundle.createMemento();
        page->removeTemplate(photoFunTemplate);
        undoManager()->push(new ETCommandModifyPageBundle(tr("ETPhotoFunPageListModel::removeContent"), before,
                                                          bundle.createMemento()));
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        if (next && !photoFunTemplate->stayOnPage())
            page = pageAt(indexOf(page) + 1);
        photoFunTemplate = next;
    }
}

bool ETPhotoFunPageListModel::convertForTemplate(const ETPhotoFunTemplate *photoFunTemplate)
{
    // A refused conversion leaves the views as they are, without a reset.
    if (!m_document || !m_document->convert(photoFunTemplate))
        return false;
    // The conversion inserted and removed pages through the model; views start afresh.
    beginResetModel();
    endResetModel();
    return true;
}

// Takes one memento per page in list order; applyMemento reads the order of the pages back from
// it.
ETMementoPtr ETPhotoFunPageListModel::createMemento()
{
    ETMementoList pages;
    pages.reserve(m_pages.size());
    for (ETPhotoFunPage *page : m_pages)
        pages.append(page->createMemento());
    return std::make_shared<ETMementoPageListModel>(this, pages);
}

void ETPhotoFunPageListModel::applyMemento(const ETMemento *memento)
{
    const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(memento);
    if (!pageList)
        return;
    // The old list is copied because m_pages is emptied before it is known which of its pages
    // return.
    const QList<ETPhotoFunPage *> previous = m_pages;
    if (!m_pages.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_pages.size()) - 1);
        m_pages.clear();
        endRemoveRows();
    }
    QList<ETPhotoFunPage *> restored;
    for (const ETMementoPtr &entry : pageList->pages()) {
        const auto *pageMemento = dynamic_cast<const ETMementoPage *>(entry.get());
        ETPhotoFunPage *page = pageMemento ? pageMemento->page() : nullptr;
        if (page)
            restored.append(page);
    }
    // Pages missing from the restored list are only marked as detached and not deleted, since
    // another memento may bring them back.
    for (ETPhotoFunPage *page : previous)
        page->setDetached(!restored.contains(page));
    // An empty list must not reach beginInsertRows, whose last row would then be -1; the count
    // signal below still reports 0 pages.
    if (!restored.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(restored.size()) - 1);
        m_pages = restored;
        for (ETPhotoFunPage *page : restored) {
            page->m_model = this;
            page->setDetached(false);
        }
        // The numbers follow the restored order.
        renumberPages();
        endInsertRows();
    }
    emit numOfPagesChanged(uint(m_pages.size()));
    emitRowsChanged(0, int(m_pages.size()) - 1);
}

ETUndoManager *ETPhotoFunPageListModel::undoManager() const
{
    return ETUndoManager::instance();
}

void ETPhotoFunPageListModel::emitRowsChanged(int first, int last)
{
    // Callers may pass rows that have just gone. After the last page is removed, the first row
    // lies behind the end and no signal is sent; the same holds for an empty list, where the last
    // row becomes -1.
    first = std::max(first, 0);
    last = std::min(last, int(m_pages.size()) - 1);
    if (first > last)
        return;
    emit dataChanged(index(first), index(last));
}
