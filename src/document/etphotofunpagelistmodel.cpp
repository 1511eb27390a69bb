/*
 * Keeps a document's pages in order as a flat Qt list model, and is where pages are inserted,
 * removed, moved and renumbered, templates are laid over ranges of them, and dropped pictures find
 * their frames. A page is addressed by its row in m_pages, and a page outside the list has row -1,
 * which pageAt turns into null. Picture placement first makes room through ensureFreeImageAreas,
 * which may add pages, and then walks the rows with a shrinking list of pictures. Undoable steps
 * take a memento before and after the change and push both; insertPage, movePage and swapPages
 * push nothing themselves.
 */
#include "document/etphotofunpagelistmodel.h"

#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etuserprogress.h"
#include "core/etuserquestions.h"
#include "document/etcommandarea.h"
#include "document/etcommandmodel.h"
#include "document/etcommandpage.h"
#include "document/etmementopage.h"
#include "document/etpageeditor.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagemodification.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "items/etdroppedpictures.h"
#include "items/etimage.h"
#include "items/etimagefoldercopy.h"
#include "items/etitemregistry.h"
#include "items/etimagelist.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QPixmap>
#include <QSet>

#include <algorithm>

namespace {

// One side of a new area's rectangle: a side longer than the page takes the page's whole
// extent; otherwise it is moved onto the page.
void pageListFitSpan(int *start, int *length, int extent)
{
    // With an extent of 100, a length of 150 becomes start 0 and length 100. Past this branch the
    // length fits the page, which the shift at the end relies on.
    if (*length > extent) {
        *start = 0;
        *length = extent;
        return;
    }
    if (*start < 0)
        *start = 0;
    // start + length - 1 is the last covered unit. With extent 100, start 80 and length 30 the
    // last unit is 109, so start becomes 70. It cannot turn negative, as the length is at most the
    // extent here.
    if (*start + *length - 1 >= extent)
        *start = extent - *length;
}

// The rectangle of the size centred on the point, kept inside the page.
QRect pageListFitRectIntoPage(const ETPhotoFunPage *page, const QPoint &point, const QSize &size)
{
    // The page must not be null. On a large page, 200 x 150 around the point (50, 40) first gives
    // left -50 and top -35; both are then moved to 0 and the size stays.
    int left = point.x() - size.width() / 2;
    int top = point.y() - size.height() / 2;
    int width = size.width();
    int height = size.height();
    const QSize pageSize = page->size();
    pageListFitSpan(&left, &width, pageSize.width());
    pageListFitSpan(&top, &height, pageSize.height());
    return QRect(left, top, width, height);
}

// A rectangle of exactly 1 x 1 counts as a mere point: it becomes the centre of an area of
// clickSize that is fitted onto the page. Any other rectangle is taken as it is, without fitting.
// The geometry must have a page, which the callers check first.
QRect pageListNewAreaRect(const ETPhotoFunAreaGeometry &geometry, const QSize &clickSize)
{
    const QRect rect = geometry.rect();
    return rect.size() == QSize(1, 1) ? pageListFitRectIntoPage(geometry.page(), rect.topLeft(), clickSize) : rect;
}

} // namespace

// The document may be null. The uses of m_document in this class test it and fall back to a
// default value or do nothing.
ETPhotoFunPageListModel::ETPhotoFunPageListModel(ETPhotoFunModel *document)
    : m_document(document)
{
}

ETPhotoFunPageListModel::~ETPhotoFunPageListModel()
{
    // The list owns its pages. Each one is taken off before it is deleted, so m_pages holds no
    // dangling pointer while a page's destructor runs.
    while (!m_pages.isEmpty())
        delete m_pages.takeLast();
}

int ETPhotoFunPageListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant ETPhotoFunPageListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which pageAt gives null, so asking for the page before
    // testing the index does no harm.
    ETPhotoFunPage *page = pageAt(index.row());
    if (!index.isValid() || !page)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr("Seite %1").arg(page->pageNumber());
    if (role == Qt::DecorationRole) {
        // The thumbnail is painted anew at each request and not cached here, so a view that asks
        // often pays for the rendering each time.
        QPixmap pixmap(60, 60);
        ETPhotoFunPageRenderer::paintToPixmap(m_renderOptions, &pixmap, page, ETPhotoFunRenderHints(), 0);
        return pixmap;
    }
    return QVariant();
}

// Accepts any row and answers null outside the list. Other methods count on this and pass the
// result of indexOf, possibly -1, straight in.
ETPhotoFunPage *ETPhotoFunPageListModel::pageAt(int row) const
{
    return row >= 0 && row < m_pages.size() ? m_pages.at(row) : nullptr;
}

ETPhotoFunPage *ETPhotoFunPageListModel::lastPage() const
{
    // The last row whatever its type, so this may be a cover or an empty page. lastNonEmptyIndex
    // is the one to ask when empty pages at the end must not count.
    return m_pages.isEmpty() ? nullptr : m_pages.last();
}

// The first normal page, not row 0: pages of another type in front of it are skipped. Null if the
// list has no normal page.
ETPhotoFunPage *ETPhotoFunPageListModel::firstPage() const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [](const ETPhotoFunPage *page) { return page->isNormalPage(); });
    return found == m_pages.cend() ? nullptr : *found;
}

ETPhotoFunPage *ETPhotoFunPageListModel::spine() const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [](const ETPhotoFunPage *page) { return page->isSpine(); });
    return found == m_pages.cend() ? nullptr : *found;
}

bool ETPhotoFunPageListModel::hasCover() const
{
    return std::any_of(m_pages.cbegin(), m_pages.cend(), [](const ETPhotoFunPage *page) { return page->isCover(); });
}

bool ETPhotoFunPageListModel::isCoverAt(int row) const
{
    // A row outside the list is answered with false, here and in the two methods that follow.
    const ETPhotoFunPage *page = pageAt(row);
    return page && page->isCover();
}

bool ETPhotoFunPageListModel::isFrontCoverAt(int row) const
{
    const ETPhotoFunPage *page = pageAt(row);
    return page && page->isFrontCover();
}

bool ETPhotoFunPageListModel::isBackCoverAt(int row) const
{
    const ETPhotoFunPage *page = pageAt(row);
    return page && page->isBackCover();
}

// Returns the pointers in list order. The pages still belong to the model, so the result is stale
// once one of them is removed.
QList<ETPhotoFunPage *> ETPhotoFunPageListModel::normalPages() const
{
    QList<ETPhotoFunPage *> pages;
    std::copy_if(m_pages.cbegin(), m_pages.cend(), std::back_inserter(pages),
                 [](const ETPhotoFunPage *page) { return page->isNormalPage(); });
    return pages;
}

QList<ETPhotoFunPage *> ETPhotoFunPageListModel::nonEmptyPages() const
{
    QList<ETPhotoFunPage *> pages;
    std::copy_if(m_pages.cbegin(), m_pages.cend(), std::back_inserter(pages), [](const ETPhotoFunPage *page) {
        return page->pageType() != ETPhotoFunPageProperties::EmptyPage;
    });
    return pages;
}

ETPhotoFunPage *ETPhotoFunPageListModel::nextPage(const ETPhotoFunPage *page) const
{
    const int row = indexOf(page);
    // Without this test, the -1 of a page outside the list would become row 0 and the first page
    // would pass for its successor.
    return row < 0 ? nullptr : pageAt(row + 1);
}

ETPhotoFunPage *ETPhotoFunPageListModel::previousPage(const ETPhotoFunPage *page) const
{
    const int row = indexOf(page);
    // Row 0 has no predecessor and -1 means the page is not listed; both give null.
    return row <= 0 ? nullptr : pageAt(row - 1);
}

ETPhotoFunPage *ETPhotoFunPageListModel::pageAtOffset(const ETPhotoFunPage *page, int offset) const
{
    // The last non-empty row is the upper end of the walk, so empty pages after it are not reached
    // by an offset.
    const int last = lastNonEmptyIndex();
    const int row = indexOf(page);
    // The sum is made in 64 bits so that a very large offset cannot overflow. With the last
    // non-empty row 9 and the page at row 4, an offset of 3 leads to row 7, 5 leads to row 9, and
    // -6 gives -2, which is raised to row 0 below.
    if (row <= 0 || qint64(row) + offset >= last)
        return pageAt(last);
    return pageAt(std::max(row + offset, 0));
}

// The name depends on the product's category. Without a document the category is that of a default
// ETProductType.
QString ETPhotoFunPageListModel::pageName(const ETPhotoFunPage *page) const
{
    if (!page)
        return tr("unbekannt");
    switch (productType().category()) {
    case ETProductType::FotoBookCategory:
        return page->isCover() ? tr("Einband") : tr("Seite %1").arg(page->pageNumber());
    case ETProductType::CalendarCategory:
        // In a calendar, rows 0 and 1 are named as the title sheet. From row 2 on the name is the
        // month of the page's date, in the form the configured language uses for a month standing
        // alone.
        if (indexOf(page) >= 2) {
            const QDate date = page->calendarDate();
            return date.isValid() ? ETApplicationConfig::instance()->locale().standaloneMonthName(date.month()) : tr("unbekannt");
        }
        return tr("Titelblatt");
    case ETProductType::GiftCategory:
        return tr("Geschenk");
    default:
        return tr("unbekannt");
    }
}

// Numbers are not unique: renumberPages gives a page that is not normal the number of normal pages
// before it. The first match wins, so from 1 upwards the normal page is found before an empty page
// or cover that shares its number.
ETPhotoFunPage *ETPhotoFunPageListModel::pageByNumber(int number) const
{
    const auto found = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                    [number](const ETPhotoFunPage *page) { return page->pageNumber() == number; });
    return found == m_pages.cend() ? nullptr : *found;
}

// Counts up to the last page with content, with gaps included, rather than the filled pages alone.
// In a book of ten normal pages with content on the third and seventh, the search from the back
// stops at i = 6 and returns 7.
int ETPhotoFunPageListModel::numberOfUsedPages() const
{
    const QList<ETPhotoFunPage *> pages = normalPages();
    if (pages.isEmpty())
        return 0;
    // The usual end of a full book, settled without a search.
    if (pages.last()->hasContent())
        return int(pages.size());
    for (qsizetype i = pages.size() - 2; i >= 1; --i) {
        if (pages.at(i)->hasContent())
            return int(i + 1);
    }
    return 0;
}

QList<ETPhotoFunPage *> ETPhotoFunPageListModel::pagesWithArea(const ETPhotoFunArea *area) const
{
    QList<ETPhotoFunPage *> pages;
    std::copy_if(m_pages.cbegin(), m_pages.cend(), std::back_inserter(pages),
                 [area](const ETPhotoFunPage *page) { return page->containsArea(area); });
    return pages;
}

// Lists the templates page by page without removing repeats, so one used on two pages appears
// twice.
QList<ETPhotoFunTemplate *> ETPhotoFunPageListModel::usedTemplates() const
{
    QList<ETPhotoFunTemplate *> templates;
    for (const ETPhotoFunPage *page : m_pages)
        templates.append(page->backgroundTemplates());
    return templates;
}

// Looks for the next image area on the area's own page first and then on the pages after it,
// without wrapping round to the front. Null means there is none, or the area is on no page of this
// list.
ETPhotoFunArea *ETPhotoFunPageListModel::nextImageArea(const ETPhotoFunArea *area) const
{
    if (!area)
        return nullptr;
    const QList<ETPhotoFunPage *> holders = pagesWithArea(area);
    if (holders.isEmpty())
        return nullptr;
    const ETPhotoFunAreaList images = holders.first()->areasOfType(ETPhotoFunArea::ImageType);
    const qsizetype at = images.indexOf(area);
    // With frames A, B and C on the page, B leads to C, while C goes on to the later rows. An area
    // that is no image area has index -1 and also goes on to the later rows.
    if (at >= 0 && at + 1 < images.size())
        return images.at(at + 1);
    for (int row = indexOf(holders.first()) + 1; row < m_pages.size(); ++row) {
        const ETPhotoFunAreaList next = m_pages.at(row)->areasOfType(ETPhotoFunArea::ImageType);
        if (next.size() > 0)
            return next.at(0);
    }
    return nullptr;
}

int ETPhotoFunPageListModel::indexOf(const ETPhotoFunPage *page) const
{
    // The cast is needed because the list holds non-const pointers. The page is only compared by
    // address and not touched, so null or a pointer that is no longer listed simply gives -1.
    return int(m_pages.indexOf(const_cast<ETPhotoFunPage *>(page)));
}

// Normal pages count in any case; the flags add covers and empty pages. With 24 normal pages, 2
// empty ones and covers, (false, true) gives 26, the figure that is held against the product's
// maxPages.
int ETPhotoFunPageListModel::pageCount(bool withCovers, bool withEmpty) const
{
    // With both flags set each row counts, including a page that is neither normal, cover nor
    // empty.
    if (withCovers && withEmpty)
        return int(m_pages.size());
    return int(std::count_if(m_pages.cbegin(), m_pages.cend(), [&](const ETPhotoFunPage *page) {
        return page->isNormalPage() || (withCovers && page->isCover())
            || (withEmpty && page->pageType() == ETPhotoFunPageProperties::EmptyPage);
    }));
}

int ETPhotoFunPageListModel::pagePosition(const ETPhotoFunPage *page) const
{
    // The spine is recognised by its type before the row is looked at. The page must not be null.
    if (page->isSpine())
        return isHorizontal() ? SpinePage : StackedSpinePage;
    return positionForIndex(indexOf(page));
}

// Derives the side from the row's parity, so inserting or removing one page swaps the side of
// those behind it. Horizontal products use left and right, others top and bottom. A negative row
// has no position.
int ETPhotoFunPageListModel::positionForIndex(int row) const
{
    if (row < 0)
        return NoPosition;
    const int first = isHorizontal() ? LeftPage : TopPage;
    const int second = isHorizontal() ? RightPage : BottomPage;
    const bool hasSpine = std::any_of(m_pages.cbegin(), m_pages.cend(),
                                      [](const ETPhotoFunPage *page) { return page->isSpine(); });
    // The spine is expected at row 1 and takes a row without taking a side, so the parity turns
    // behind it. Rows 0 to 5 are then left, spine, right, left, right, left. Without a spine, rows
    // 0 to 3 are left, right, left, right.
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

// Areas come page by page in list order, as each page returns them for the mask.
ETPhotoFunAreaList ETPhotoFunPageListModel::areas(int typeMask) const
{
    ETPhotoFunAreaList areas;
    for (const ETPhotoFunPage *page : m_pages)
        areas.append(page->areasOfType(typeMask));
    return areas;
}

// Returns the new area, or null if the geometry has no page. No undo step is pushed here, so a
// caller that wants one has to record the area itself.
ETPhotoFunArea *ETPhotoFunPageListModel::appendImageArea(const ETPhotoFunAreaGeometry &geometry)
{
    ETPhotoFunPage *page = geometry.page();
    if (!page) {
        qWarning() << "ETPhotoFunPageListModel::appendImageArea: page==NULL";
        return nullptr;
    }
    // A mere click gives a frame of 200 x 150 around the point; a drawn rectangle keeps its own
    // size.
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
    // As for images, but a click gives 250 x 100, a flatter box.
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

bool ETPhotoFunPageListModel::isHorizontal() const
{
    // Without a document the pages count as horizontal, so positions are left and right.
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

QDate ETPhotoFunPageListModel::startDate() const
{
    return m_document ? m_document->startDate() : QDate();
}

QDate ETPhotoFunPageListModel::secondDate() const
{
    return m_document ? m_document->secondDate() : QDate();
}

// Also sets the second date, so a second date chosen earlier is overwritten.
void ETPhotoFunPageListModel::setStartDate(const QDate &date)
{
    if (!m_document)
        return;
    m_document->setStartDate(date);
    // One year less a day, both ends included: a start on 1 March 2024 gives 28 February 2025.
    m_document->setSecondDate(date.addYears(1).addDays(-1));
}

// Tests the same bound as addMissingPages, so ensureFreeImageAreas does not ask the customer about
// more pages once the product is full.
bool ETPhotoFunPageListModel::canAddPages() const
{
    // Counted as the page steps count: normal and empty pages.
    return pageCount(false, true) < productType().maxPages();
}

// Gives -1 if the list is empty or holds nothing but empty pages; pageAt then answers null.
int ETPhotoFunPageListModel::lastNonEmptyIndex() const
{
    for (int row = int(m_pages.size()) - 1; row >= 0; --row) {
        if (m_pages.at(row)->pageType() != ETPhotoFunPageProperties::EmptyPage)
            return row;
    }
    return -1;
}

// The result runs from the back of the book to the front. An n larger than the number of normal
// pages gives them all, and zero or less gives an empty list.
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

// Adds one page step of the product, for example 24 to 28 pages with a step of 4. False means that
// nothing more can be added, and setNormalPageCount and ensureFreeImageAreas repeat the call until
// they have enough or get that answer.
bool ETPhotoFunPageListModel::addMissingPages()
{
    if (!m_document)
        return false;
    const ETProductType type = productType();
    const int step = type.pageStep();
    // A step of zero would add nothing and still report success, and the callers that loop on the
    // result would not come to an end.
    if (step <= 0)
        return false;
    if (pageCount(false, true) >= type.maxPages())
        return false;
    for (int i = 0; i < step; ++i) {
        // New pages follow the last inner page: a back cover that closes the list stays last.
        int after = lastNonEmptyIndex();
        // Sought again for each page of the step, so that the second new page follows the first.
        // If there is no normal page yet, the last non-empty row from above stays in use.
        for (int row = int(m_pages.size()) - 1; row >= 0; --row) {
            if (m_pages.at(row)->isNormalPage()) {
                after = row;
                break;
            }
        }
        ETPhotoFunPage *added =
            m_document->insertPage(after, ETPhotoFunPageProperties::NormalPage, m_document->theme());
        // The document may have given no page or one of another type; such a page gets no
        // remembered template.
        if (!added || !added->isNormalPage())
            continue;
        // The position follows from the row, so it can be asked only after the insertion. The two
        // remembered templates were noted by setPageTemplate when a template was laid on all
        // normal pages or on one side, so pages added later take on the same look.
        const int position = pagePosition(added);
        if (position == LeftPage && m_leftPageTemplate)
            setPageTemplate(m_leftPageTemplate, added, OnlyThisPage, 0);
        else if (position == RightPage && m_rightPageTemplate)
            setPageTemplate(m_rightPageTemplate, added, OnlyThisPage, 0);
    }
    return true;
}

// Returns the change as a signed number: positive for added pages, negative for removed ones, 0 if
// nothing changed or the customer declined. Growth goes in whole steps, so asking for 26 from 24
// with a step of 4 ends at 28 and returns 4. With force, pages with content go without a question.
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
    // The surplus is taken from the back of the book, so the front pages keep their rows and
    // numbers.
    const QList<ETPhotoFunPage *> surplus = lastNormalPages(before - count);
    // A full-page content template counts as content even if the page itself reports none.
    const bool withContent = std::any_of(surplus.cbegin(), surplus.cend(), [](const ETPhotoFunPage *page) {
        return page->hasContent() || page->hasTemplateOfType(ETPhotoFunBackground::ContentFullPage);
    });
    // The order of the tests matters: the question appears only if there is content to lose and
    // force is not set.
    if (withContent && !force && !ETUserQuestions::instance()->askDeletePagesWithContent())
        return 0;
    // Removed by pointer, since rows shift with each removal.
    for (ETPhotoFunPage *page : surplus)
        removePage(page);
    return normalPageCount() - before;
}

// Turns the two strategies that depend on the template or the page into one that names a range.
// The other strategies are returned unchanged.
int ETPhotoFunPageListModel::resolveInsertionStrategy(int strategy, const ETPhotoFunPage *page,
                                                      const ETPhotoFunTemplate *photoFunTemplate)
{
    if (strategy == TemplateOwnStrategy) {
        strategy = photoFunTemplate ? photoFunTemplate->repeat() : TemplateOwnStrategy;
        // A template that again points to its own strategy, or no template at all, ends as
        // OnlyThisPage. A repeat of OnAllSameAlignedNormalPages is returned as it is and not
        // turned into a side; dropTemplates does that beforehand for normal pages.
        return strategy == TemplateOwnStrategy ? int(OnlyThisPage) : strategy;
    }
    // The side the page is on picks the side for the whole book: a right page gives
    // OnAllNormalRightPages. A page in another position, such as a spine, leaves the strategy as
    // it was.
    if (strategy == OnAllSameAlignedNormalPages && page) {
        switch (page->pagePosition()) {
        case LeftPage:
            return OnAllNormalLeftPages;
        case RightPage:
            return OnAllNormalRightPages;
        case TopPage:
            return OnAllNormalUpperPages;
        case BottomPage:
            return OnAllNormalLowerPages;
        default:
            break;
        }
    }
    return strategy;
}

// Sets the first and last page of the range a strategy covers, both included; no page is asked
// whether it would take a template. Either end can be null if the list has no fitting page.
void ETPhotoFunPageListModel::canAcceptPageTemplate(int strategy, ETPhotoFunPage *page, ETPhotoFunPage **first,
                                                    ETPhotoFunPage **last) const
{
    switch (strategy) {
    case OnlyThisPage:
        *first = page;
        *last = page;
        break;
    case OnAllPages:
        *first = m_pages.isEmpty() ? nullptr : m_pages.first();
        *last = lastPage();
        break;
    // The one-sided strategies get the same range as OnAllNormalPages and are thinned out later by
    // passesPositionFilter. Empty pages at the end are left out.
    case OnAllNormalPages:
    case OnAllNormalLeftPages:
    case OnAllNormalRightPages:
    case OnAllNormalUpperPages:
    case OnAllNormalLowerPages:
        *first = firstPage();
        *last = pageAt(lastNonEmptyIndex());
        break;
    case HereAndTheFollowing:
        *first = page;
        *last = lastPage();
        break;
    // A strategy without a case of its own is logged and treated like OnlyThisPage, so the caller
    // still gets a usable range.
    default:
        qCDebug(lumoDocument) << "ETPhotoFunPageListModel::canAcceptPageTemplate hat nicht implementierete InsertionStrategy "
                                 "entdeckt, benutze 'nur auf dieser Seite'!";
        *first = page;
        *last = page;
        break;
    }
}

// Translates the range into rows for the loops of setPageTemplate and canSetPageTemplate. With 30
// rows and the page at row 5, HereAndTheFollowing gives 5 to 29. A page outside the list gives 0
// to -1 for OnlyThisPage, an empty range, so the loops do nothing.
void ETPhotoFunPageListModel::strategyRows(int strategy, ETPhotoFunPage *page, int *firstRow, int *lastRow) const
{
    ETPhotoFunPage *first = nullptr;
    ETPhotoFunPage *last = nullptr;
    canAcceptPageTemplate(strategy, page, &first, &last);
    *firstRow = std::max(indexOf(first), 0);
    *lastRow = indexOf(last);
}

// Strategies that name no side let any position pass, so this can be asked for each row whatever
// the strategy.
bool ETPhotoFunPageListModel::passesPositionFilter(int strategy, int position)
{
    switch (strategy) {
    case OnAllNormalLeftPages:
        return position == LeftPage;
    case OnAllNormalRightPages:
        return position == RightPage;
    case OnAllNormalUpperPages:
        return position == TopPage;
    case OnAllNormalLowerPages:
        return position == BottomPage;
    default:
        return true;
    }
}

// Lays a template, and the templates linked to it, over the rows of the strategy. The strategy is
// resolved anew for each link, because with TemplateOwnStrategy each template brings its own
// repeat. The result is false as soon as one page refuses; the remaining rows of that link are
// still tried, but no further link is. Bit 8 of the flags asks for undo steps.
bool ETPhotoFunPageListModel::setPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page,
                                              int strategy, int flags)
{
    // A chain of linked templates is walked page by page; a chain that led back to one of
    // its templates ends at the repeat.
    QSet<const ETPhotoFunTemplate *> visited;
    bool result = true;
    while (photoFunTemplate && page && !visited.contains(photoFunTemplate)) {
        visited.insert(photoFunTemplate);
        const int resolved = resolveInsertionStrategy(strategy, page, photoFunTemplate);
        // This only logs; canAcceptPageTemplate falls back to the single page for a strategy it
        // does not know.
        if (resolved < OnlyThisPage || resolved > HereAndTheFollowing)
            qCDebug(lumoDocument) << "ETPhotoFunPageListModel::setPageTemplate hat nicht implementierete InsertionStrategy entdeckt!";
        // Remembers the template for pages that addMissingPages creates later. Upper pages share
        // the field of the left ones and lower pages that of the right ones. A template laid on a
        // single page is not remembered.
        if (resolved == OnAllNormalPages)
            m_leftPageTemplate = m_rightPageTemplate = photoFunTemplate;
        else if (resolved == OnAllNormalLeftPages || resolved == OnAllNormalUpperPages)
            m_leftPageTemplate = photoFunTemplate;
        else if (resolved == OnAllNormalRightPages || resolved == OnAllNormalLowerPages)
            m_rightPageTemplate = photoFunTemplate;

        int firstRow = 0;
        int lastRow = -1;
        strategyRows(resolved, page, &firstRow, &lastRow);
        const ETPhotoFunTemplateList list(photoFunTemplate);
        for (int row = firstRow; row <= lastRow && row < m_pages.size(); ++row) {
            ETPhotoFunPage *target = m_pages.at(row);
            const ETPhotoFunPageBundle bundle = target->pageBundle();
            // The first state has to be taken before setTemplates changes the page. Without bit 8
            // no memento is made and nothing is pushed.
            ETMementoPtr before = (flags & 8) ? bundle.createMemento() : ETMementoPtr();
            if (passesPositionFilter(resolved, pagePosition(target)) && !target->setTemplates(list, flags))
                result = false;
            if (flags & 8)
                undoManager()->push(new ETCommandModifyPageBundle(tr("setPageTemplate"), before,
                                                                  bundle.createMemento()));
        }

        // A template without a successor ends the walk, which is the case for one that covers a
        // single page.
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        if (!next)
            return result;
        // A link that stays on the page puts its successor on the same page; otherwise the
        // successor goes to the next row. A chain of two that starts at row 4 thus fills rows 4
        // and 5.
        if (!photoFunTemplate->stayOnPage()) {
            ETPhotoFunPage *following = nextPage(page);
            // The book ends before the chain does: what has been laid stays, and the result so far
            // is returned. canSetPageTemplate answers false in this case.
            if (!following)
                return result;
            page = following;
        }
        if (!result)
            return false;
        photoFunTemplate = next;
    }
    return result;
}

// Takes the same walk as setPageTemplate but only asks the pages, so no template is laid,
// remembered or recorded. Keep the two in step: a range or filter changed in one alone would make
// the answer differ from what is then done.
bool ETPhotoFunPageListModel::canSetPageTemplate(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page,
                                                 int strategy, int flags) const
{
    QSet<const ETPhotoFunTemplate *> visited;
    while (photoFunTemplate && page && !visited.contains(photoFunTemplate)) {
        visited.insert(photoFunTemplate);
        const int resolved = resolveInsertionStrategy(strategy, page, photoFunTemplate);
        int firstRow = 0;
        int lastRow = -1;
        strategyRows(resolved, page, &firstRow, &lastRow);
        const ETPhotoFunTemplateList list(photoFunTemplate);
        for (int row = firstRow; row <= lastRow && row < m_pages.size(); ++row) {
            const ETPhotoFunPage *target = m_pages.at(row);
            if (passesPositionFilter(resolved, pagePosition(target)) && !target->canApplyTemplates(list, flags))
                return false;
        }
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        if (!next)
            return true;
        if (!photoFunTemplate->stayOnPage()) {
            page = nextPage(page);
            // Stricter than setPageTemplate: a chain that does not fit before the end of the book
            // is refused as a whole.
            if (!page)
                return false;
        }
        photoFunTemplate = next;
    }
    return true;
}

// The templates go one after another onto the same starting page. A refusal stops the rest, but
// what was laid before it is not taken back; canSetPageTemplates can be asked beforehand.
bool ETPhotoFunPageListModel::setPageTemplates(const ETPhotoFunTemplateList &templates, ETPhotoFunPage *page,
                                               int strategy, int flags)
{
    for (qsizetype i = 0; i < templates.size(); ++i) {
        if (!setPageTemplate(templates.at(i), page, strategy, flags))
            return false;
    }
    return true;
}

// Each template is tested against the pages as they are now, not as they would be after the
// templates before it.
bool ETPhotoFunPageListModel::canSetPageTemplates(const ETPhotoFunTemplateList &templates, ETPhotoFunPage *page,
                                                  int strategy, int flags) const
{
    for (qsizetype i = 0; i < templates.size(); ++i) {
        if (!canSetPageTemplate(templates.at(i), page, strategy, flags))
            return false;
    }
    return true;
}

// Passes force as false, so locked pages keep their template. The pages go through setTemplate one
// by one, and each changed page gets an undo step of its own rather than one for the whole run.
void ETPhotoFunPageListModel::setTemplateFromPage(ETPhotoFunTemplate *photoFunTemplate, ETPhotoFunPage *page,
                                                  bool withFollowing)
{
    const int row = indexOf(page);
    if (row < 0)
        return;
    setTemplate(photoFunTemplate, false, page);
    if (!withFollowing)
        return;
    // Runs to the end of the list whatever the type of the pages.
    for (int next = row + 1; next < m_pages.size(); ++next)
        setTemplate(photoFunTemplate, false, m_pages.at(next));
}

void ETPhotoFunPageListModel::setFixedTemplate(int row, ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunPage *page = pageAt(row);
    if (!page)
        return;
    // The lock is lifted for the change and set afterwards even if the page was not locked before.
    // From then on setTemplateOnPage leaves this page alone unless it is forced. No undo step is
    // pushed here.
    page->setTemplateLocked(false);
    page->setTemplate(photoFunTemplate, 0);
    page->setTemplateLocked(true);
    emitRowsChanged(row, row);
}

void ETPhotoFunPageListModel::setFixedTemplate(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate)
{
    // A page outside the list becomes row -1, and nothing happens.
    setFixedTemplate(indexOf(page), photoFunTemplate);
}

void ETPhotoFunPageListModel::removeImageBackground(ETPhotoFunPage *page)
{
    if (!page)
        return;
    const ETPhotoFunPageBundle bundle = page->pageBundle();
    // The state is taken from the page's bundle rather than from the page alone, and before the
    // change, since the command needs both sides to go back and forth.
    ETMementoPtr before = bundle.createMemento();
    page->removeImageBackgrounds();
    undoManager()->push(new ETCommandModifyPageBundle(tr("ETPhotoFunPageListModel::removeImageBackground"), before,
                                                      bundle.createMemento()));
}

// Makes a page with up to two templates, either of which may be null. rowCount() is the row just
// behind the last one. This method does not call insertPage itself.
ETPhotoFunPage *ETPhotoFunPageListModel::createPageWithTemplates(int pageType, ETPhotoFunTemplate *first,
                                                                 ETPhotoFunTemplate *second, const ETTheme &theme)
{
    if (!m_document)
        return nullptr;
    ETPhotoFunPage *page = m_document->createPage(rowCount(), pageType, theme);
    if (first)
        page->setTemplate(first, 0);
    if (second)
        page->setTemplate(second, 0);
    return page;
}

// Sorts templates by what they belong to. Preview and gift kinds go to the document and leave the
// page argument unused, a card goes to the document and its first page, and the rest go to the
// given page. Only that last way pushes an undo step from here.
void ETPhotoFunPageListModel::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool force, ETPhotoFunPage *page)
{
    if (!photoFunTemplate)
        return;
    const int kind = photoFunTemplate->type();
    // type() is tested as a set of bits, so one matching bit is enough.
    if (kind & (ETPhotoFunTemplate::FotoBookPreviewKind | ETPhotoFunTemplate::CalendarPreviewKind
                | ETPhotoFunTemplate::GiftKind)) {
        if (m_document)
            m_document->setTemplate(photoFunTemplate);
        return;
    }
    if (kind & ETPhotoFunTemplate::CardKind) {
        if (m_document)
            m_document->setTemplate(photoFunTemplate);
        // The card's design goes onto row 0 with Force, whichever page was given. With an empty
        // list only the document learns of it.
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
    // force overrides the page's template lock. The test comes before the memento, so a refused
    // change leaves no empty undo step.
    if (!page || !photoFunTemplate || (page->isTemplateLocked() && !force))
        return;
    const ETPhotoFunPageBundle bundle = page->pageBundle();
    ETMementoPtr before = bundle.createMemento();
    page->setTemplate(photoFunTemplate, flags);
    undoManager()->push(new ETCommandModifyPageBundle(QStringLiteral("ETPhotoFunPageListModel::setPageTemplate"),
                                                      before, bundle.createMemento()));
}

// Puts a page into the list, which owns it from then on: the destructor deletes what is listed. A
// row outside the range is moved to the nearest end, so -1 inserts at the front. Null is ignored.
void ETPhotoFunPageListModel::insertPage(int row, ETPhotoFunPage *page)
{
    if (!page)
        return;
    row = std::clamp(row, 0, int(m_pages.size()));
    // Qt requires the list to change between the begin and end calls. The page is also linked and
    // numbered in between, so a view that reacts to the new row already reads right numbers.
    beginInsertRows(QModelIndex(), row, row);
    m_pages.insert(row, page);
    page->m_model = this;
    page->setDetached(false);
    renumberPages();
    endInsertRows();
    emit numOfPagesChanged(uint(m_pages.size()));
    // The rows behind the new page have moved, and with them their numbers and sides, so they are
    // reported up to the end.
    emitRowsChanged(row, int(m_pages.size()) - 1);
}

// Takes the page out and deletes it unless a memento still needs it. A pointer to the page must
// therefore not be used after this call. A row outside the list does nothing.
void ETPhotoFunPageListModel::removePage(int row)
{
    ETPhotoFunPage *page = pageAt(row);
    if (!page)
        return;
    page->clear();
    // Clearing may have recorded undo steps but never changes the list.
    beginRemoveRows(QModelIndex(), row, row);
    m_pages.removeAt(row);
    page->setDetached(true);
    // Done before endRemoveRows, so that views told of the removal find the remaining pages
    // already renumbered.
    renumberPages();
    endRemoveRows();
    // The document rebuilds its bundles first, so that none names a deleted page.
    emit numOfPagesChanged(uint(m_pages.size()));
    // A memento that still names the page could put it back through applyMemento, so such a page
    // is only detached and stays alive.
    if (!page->isKeptByMementos())
        delete page;
    // If the last row was removed, the first row lies behind the last here and emitRowsChanged
    // sends nothing.
    emitRowsChanged(row, int(m_pages.size()) - 1);
}

void ETPhotoFunPageListModel::removePage(ETPhotoFunPage *page)
{
    removePage(indexOf(page));
}

void ETPhotoFunPageListModel::removePages(const QList<ETPhotoFunPage *> &pages)
{
    // Going by pointer keeps this right while the rows shift. A page named twice is no longer
    // found the second time and is passed over.
    for (ETPhotoFunPage *page : pages)
        removePage(page);
}

// The row is meant in the list before the move: the page lands in front of the one that stands
// there now. In A B C D, moving A to row 3 gives B C A D, and moving D to row 1 gives A D B C. A
// page that is not listed yet is simply inserted.
void ETPhotoFunPageListModel::movePage(int row, ETPhotoFunPage *page)
{
    if (!page)
        return;
    const int from = indexOf(page);
    if (from == row)
        return;
    // The move is a removal followed by an insertion, so listeners of numOfPagesChanged hear
    // twice, first with one page fewer. Unlike removePage this neither clears nor deletes the
    // page.
    if (from >= 0) {
        beginRemoveRows(QModelIndex(), from, from);
        m_pages.removeAt(from);
        renumberPages();
        endRemoveRows();
        emit numOfPagesChanged(uint(m_pages.size()));
        emitRowsChanged(from, int(m_pages.size()) - 1);
        // Taking the page out has moved the target up by one row. In the example above, row 3
        // becomes 2.
        if (row > from)
            --row;
    }
    insertPage(row, page);
}

void ETPhotoFunPageListModel::swapPages(int first, int second)
{
    // Two equal rows, or one outside the list, change nothing; swapItemsAt needs valid rows.
    if (!pageAt(first) || !pageAt(second) || first == second)
        return;
    // The number of rows stays the same, so there is no begin and end pair and no
    // numOfPagesChanged.
    m_pages.swapItemsAt(first, second);
    renumberPages();
    emitRowsChanged(first, first);
    emitRowsChanged(second, second);
}

void ETPhotoFunPageListModel::swapPages(ETPhotoFunPage *first, ETPhotoFunPage *second)
{
    swapPages(indexOf(first), indexOf(second));
}

void ETPhotoFunPageListModel::everythingChanged()
{
    // The list itself is untouched. A reset makes attached views drop what they hold and read the
    // rows again.
    beginResetModel();
    endResetModel();
}

void ETPhotoFunPageListModel::removeAllPages()
{
    // Working from the back means that no remaining page moves, so no rows have to be reported as
    // changed after each removal.
    while (!m_pages.isEmpty())
        removePage(int(m_pages.size()) - 1);
}

// Gives normal pages 1, 2, 3 and so on; another page gets the number of normal pages before it.
// Three cover parts, two normal pages and an empty one come to 0, 0, 0, 1, 2, 2. It has to run
// after each change of the order.
void ETPhotoFunPageListModel::renumberPages()
{
    int normalPages = 0;
    for (ETPhotoFunPage *page : m_pages) {
        if (page->isNormalPage())
            ++normalPages;
        page->setPageNumber(normalPages);
    }
}

// A page that is not listed, for example one kept only by a memento, causes no signal.
void ETPhotoFunPageListModel::pageChanged(ETPhotoFunPage *page)
{
    const int row = indexOf(page);
    if (row >= 0)
        emitRowsChanged(row, row);
}

// Removes the content of the chosen types from the page, together with the parts of the same
// template chain on neighbouring pages. A page outside the list is left alone.
void ETPhotoFunPageListModel::removeLinkedTemplates(ETPhotoFunPage *page, int contentTypeMask)
{
    if (!containsPage(page))
        return;
    // Takes the mask bit by bit: a mask of 5 handles bits 1 and 4. The test for bit > 0 ends the
    // loop when the shift runs out of positive values.
    for (int bit = 1; bit > 0 && bit <= contentTypeMask; bit <<= 1) {
        if (!(contentTypeMask & bit))
            continue;
        ETPhotoFunTemplate *photoFunTemplate = page->background()->templateForType(bit);
        // Each bit is settled on its own, so a type without a template moves on to the next bit
        // instead of ending the method.
        if (!photoFunTemplate) {
            // A template that is not installed links to no other page.
            if (page->background()->hasMissingTemplate(bit)) {
                const ETPhotoFunPageBundle bundle = page->pageBundle();
                ETMementoPtr before = bundle.createMemento();
                page->removeMissingTemplates(bit);
                undoManager()->push(new ETCommandModifyPageBundle(tr("ETPhotoFunPageListModel::removeContent"),
                                                                  before, bundle.createMemento()));
            }
            continue;
        }
        // Back to the start of a multi-page content, page by page.
        ETPhotoFunPage *first = page;
        // Page and template step back together. If row 7 holds the third part of a chain, this
        // arrives at row 5 and the first part, from where removeContent goes forward again over
        // rows 5 to 7. Each step goes up one row, so the walk ends at row 0 at the latest.
        while (photoFunTemplate->previousTemplate() && indexOf(first) > 0) {
            photoFunTemplate = photoFunTemplate->previousTemplate();
            first = pageAt(indexOf(first) - 1);
        }
        removeContent(first, photoFunTemplate);
    }
}

void ETPhotoFunPageListModel::removeContent(ETPhotoFunPage *page, ETPhotoFunTemplate *photoFunTemplate)
{
    // A chain that led back to one of its templates would never end.
    QSet<const ETPhotoFunTemplate *> visited;
    // pageAt gives null behind the last row, so a chain longer than the book ends there.
    while (page && photoFunTemplate && containsPage(page) && !visited.contains(photoFunTemplate)) {
        visited.insert(photoFunTemplate);
        // Each link gets an undo step of its own, with the bundle of the page it was on.
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        ETMementoPtr before = bundle.createMemento();
        page->removeTemplate(photoFunTemplate);
        undoManager()->push(new ETCommandModifyPageBundle(tr("ETPhotoFunPageListModel::removeContent"), before,
                                                          bundle.createMemento()));
        ETPhotoFunTemplate *next = photoFunTemplate->nextTemplate();
        // The same rule as in setPageTemplate: a template that stays on the page has its successor
        // on that page too, so the row moves on only otherwise.
        if (next && !photoFunTemplate->stayOnPage())
            page = pageAt(indexOf(page) + 1);
        photoFunTemplate = next;
    }
}

bool ETPhotoFunPageListModel::convertForTemplate(const ETPhotoFunTemplate *photoFunTemplate)
{
    // The result is false without a document or if the document refuses; views are then not reset.
    if (!m_document || !m_document->convert(photoFunTemplate))
        return false;
    // The conversion inserted and removed pages through the model; views start afresh.
    beginResetModel();
    endResetModel();
    return true;
}

QSize ETPhotoFunPageListModel::halfPageSize(const ETPhotoFunPage *page, const QSize &size)
{
    // A size without width or height would divide by zero below, so it is returned unchanged.
    if (!page || size.width() <= 0 || size.height() <= 0)
        return size;
    const QSize pageSize = page->size();
    // Finds the largest scale at which the picture fits the page and halves it, keeping the
    // proportions. On a page of 2000 x 1000 a picture of 4000 x 3000 has the factor 0.5 x 0.333
    // and becomes 667 x 500. A small picture is enlarged in the same way.
    const double factor = 0.5 * std::min(double(pageSize.width()) / size.width(),
                                         double(pageSize.height()) / size.height());
    return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

QRect ETPhotoFunPageListModel::fitRectIntoPage(const ETPhotoFunPage *page, const QPoint &point, const QSize &size)
{
    return pageListFitRectIntoPage(page, point, size);
}

// Like appendImageArea, but the frame takes its shape from the picture. It pushes no undo step;
// dropImagesAt does so once the area is complete.
ETPhotoFunArea *ETPhotoFunPageListModel::addImageAreaForImage(const ETPhotoFunAreaGeometry &geometry,
                                                             ETImage *picture)
{
    ETPhotoFunPage *page = geometry.page();
    if (!page || !picture)
        return nullptr;
    QRect rect = geometry.rect();
    // A mere point gets a frame of about half the page in the picture's proportions; a drawn
    // rectangle is kept.
    if (rect.size() == QSize(1, 1))
        rect = fitRectIntoPage(page, rect.topLeft(), halfPageSize(page, picture->imageSize()));
    auto *area = new ETPhotoFunImage(page, rect, geometry.rotation(), true);
    page->addArea(area, true);
    area->setETImage(picture, false, false);
    return area;
}

// Counts the image areas from the given one to the end of the book. Without an area, or with one
// whose page is not listed, the count starts at row 0.
int ETPhotoFunPageListModel::countImageAreasFrom(const ETPhotoFunArea *area, bool onlyEmpty) const
{
    int row = area ? indexOf(area->parentPage()) : -1;
    if (row < 0) {
        row = 0;
        area = nullptr;
    }
    int found = 0;
    for (; row < m_pages.size(); ++row) {
        const ETPhotoFunPage *page = m_pages.at(row);
        // The starting area is handed only to the page it lies on. It is cleared afterwards, so
        // later pages are counted from their beginning.
        found += page->countImageAreas(area && page->containsArea(area) ? area : nullptr, onlyEmpty);
        area = nullptr;
    }
    return found;
}

// The first memento has to be taken before the first page is added; the second is taken here, so
// call this after the last one.
void ETPhotoFunPageListModel::pushPageGrowth(const ETMementoPtr &before)
{
    // The pages belong to the undo step of what needed them: undone, the book has its old
    // size (and price) again.
    undoManager()->push(new ETCommandModifyPageListModel(tr("Seiten hinzufügen"), before, createMemento()));
}

// Tries to provide count frames from the area on, with one question to the customer however many
// page steps it takes. With 10 pictures, 4 frames and 4 more frames per step, two steps lead to
// 12. The frames may still fall short, so the callers must cope with leftover pictures.
void ETPhotoFunPageListModel::ensureFreeImageAreas(const ETPhotoFunArea *area, int count, bool onlyEmpty)
{
    int found = countImageAreasFrom(area, onlyEmpty);
    // The order of the tests keeps the question away if the frames suffice or the product is
    // already full.
    if (found < count && canAddPages() && ETUserQuestions::instance()->askAddPagesForImages()) {
        const ETMementoPtr before = createMemento();
        const int rows = rowCount();
        bool added = true;
        // New pages bring frames only if their templates have some, so the frames are counted
        // again after each step. The walk also ends when addMissingPages can add no more.
        while (found < count && added) {
            added = addMissingPages();
            found = countImageAreasFrom(area, onlyEmpty);
        }
        // Compared by rows, so that a round that added nothing leaves no undo step.
        if (rowCount() != rows)
            pushPageGrowth(before);
    }
    // Reached with a shortage if the customer declined or the product is full: 10 wanted and 7
    // found reports 3.
    if (found < count)
        ETUserQuestions::instance()->warnImagesSkipped(count - found);
}

namespace {

// One picture into one frame as an undo step.
void pageListPutPicture(ETUndoManager *undo, ETPhotoFunArea *area, ETImage *picture, bool mayAdjust,
                        const QString &text)
{
    // The cast gives null for a null area as well as for one that is no image frame; both are
    // passed over without an undo step.
    auto *frame = dynamic_cast<ETPhotoFunImage *>(area);
    if (!frame)
        return;
    const ETMementoPtr before = frame->createMemento();
    frame->setETImage(picture, mayAdjust, false);
    undo->pushModifyArea(text, before, frame->createMemento(), false);
}

} // namespace

// Puts the pictures into the frames one by one, whether these are filled or not. The start area
// decides only which page comes first, since filling starts at that page's first frame. The list
// is taken by value because it is used up on the way.
void ETPhotoFunPageListModel::overwriteImageAreas(int startRow, ETPhotoFunArea *startArea, QList<ETImage *> pictures)
{
    ETPhotoFunPage *startPage = pageAt(startRow);
    if (!startPage) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::overwriteImageAreas(%1) hat keine gültige "
                                                          "Seitenposition.").arg(startRow);
        return;
    }
    // A start area from another page is given up in favour of the start page's own first frame, so
    // the given row wins.
    if (startArea && !startPage->containsArea(startArea)) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::overwriteImageAreas(%1) Angegebene StartArea "
                                                          "liegt nicht auf der angegebenen Startseite.").arg(startRow);
        startArea = nullptr;
    }
    if (!startArea)
        startArea = startPage->areas().nextImageArea(nullptr);
    if (!startArea) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::overwriteImageAreas(%1). Es konnte keine "
                                                          "freie ImageArea gefunden werden.").arg(startRow);
        return;
    }
    int row = indexOf(startArea->parentPage());
    if (row < 0) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::overwriteImageAreas(%1) ungültige Startseite.")
                                               .arg(startRow);
        return;
    }
    // Overwriting begins with the page's first frame, so the frames are counted from there.
    ensureFreeImageAreas(startArea->parentPage()->areas().nextImageArea(nullptr), int(pictures.size()), false);
    for (; row < m_pages.size() && !pictures.isEmpty(); ++row) {
        ETPhotoFunPage *page = m_pages.at(row);
        // Updates are held back while the page's frames change and are switched on again below.
        page->setUpdatesEnabled(false);
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
            // Leaves only the inner loop, so the page's updates are still switched on again.
            if (pictures.isEmpty())
                break;
            pageListPutPicture(undoManager(), area, pictures.takeFirst(), false, tr("Bild austauschen"));
        }
        page->setUpdatesEnabled(true);
    }
}

// Fills only empty frames, from the start area to the end of the book, and keeps filled ones.
// Pictures left over when the rows run out are not placed. Unlike overwriteImageAreas, the start
// area's own page decides the first row, even if startRow names another.
void ETPhotoFunPageListModel::fillEmptyImageAreas(int startRow, ETPhotoFunArea *startArea, QList<ETImage *> pictures)
{
    ETPhotoFunPage *startPage = pageAt(startRow);
    if (!startPage) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::fillEmptyImageAreas(%1) hat keine gültige "
                                                          "Seitenposition.").arg(startRow);
        return;
    }
    if (!startArea)
        startArea = startPage->areas().nextImageArea(nullptr);
    if (!startArea) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::fillEmptyImageAreas(%1). Es konnte keine "
                                                          "freie ImageArea gefunden werden.").arg(startRow);
        return;
    }
    int row = indexOf(startArea->parentPage());
    if (row < 0) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::fillEmptyImageAreas(%1) ungültige Startseite.")
                                               .arg(startRow);
        return;
    }
    // Counts empty frames from the start area on, the same stretch that is filled below.
    ensureFreeImageAreas(startArea, int(pictures.size()), true);
    const ETPhotoFunPage *firstPage = startArea->parentPage();
    for (; row < m_pages.size() && !pictures.isEmpty(); ++row) {
        ETPhotoFunPage *page = m_pages.at(row);
        const ETPhotoFunAreaList images = page->areasOfType(ETPhotoFunArea::ImageType);
        // On the first page the frames before the start area are skipped. A start area that is not
        // among the image areas has index -1, and the page is then filled from its first frame.
        // Later pages start at 0.
        qsizetype from = page == firstPage ? std::max<qsizetype>(images.indexOf(startArea), 0) : 0;
        page->setUpdatesEnabled(false);
        for (qsizetype i = from; i < images.size() && !pictures.isEmpty(); ++i) {
            if (images.at(i)->isEmpty())
                pageListPutPicture(undoManager(), images.at(i), pictures.takeFirst(), true,
                                   QStringLiteral("ETPhotoFunPageListModel::fillEmptyImageAreas setETImage"));
        }
        page->setUpdatesEnabled(true);
    }
}

// Empties the start area and then lets fillEmptyImageAreas do the work: the first picture lands in
// the area just emptied and the others in empty frames after it.
void ETPhotoFunPageListModel::overwriteFirstImageAreaAndFillEmpty(int startRow, ETPhotoFunArea *startArea,
                                                                  QList<ETImage *> pictures)
{
    // Without a start area, or with an image frame that is already empty, there is nothing to
    // clear; after the log entry the filling goes ahead as usual.
    if (!startArea || (startArea->isOfType(ETPhotoFunArea::ImageType) && startArea->isEmpty())) {
        qCDebug(lumoDocument) << "void ETPhotoFunPageListModel::overwriteFirstImageAreaAndFillEmpty. Angegebene StartArea ist "
                                 "ungültig.";
    } else {
        // The start area is still filled and so is not counted as empty, yet it will take one
        // picture. Five pictures therefore need four more empty frames.
        ensureFreeImageAreas(startArea, int(pictures.size()) - 1, true);
        // Clearing is an undo step of its own, separate from the one that puts the new picture in.
        const ETMementoPtr before = startArea->createMemento();
        startArea->clearContent();
        undoManager()->pushModifyArea(
            QStringLiteral("ETPhotoFunPageListModel::overwriteFirstImageAreaAndFillEmpty clearContent"), before,
            startArea->createMemento(), false);
    }
    fillEmptyImageAreas(startRow, startArea, pictures);
}

// Stays within the bundle of the start page: missing frames are created there instead of adding
// pages to the book.
void ETPhotoFunPageListModel::fillEmptyImageAreasOrCreateNew(int startRow, QList<ETImage *> pictures)
{
    ETPhotoFunPage *startPage = pageAt(startRow);
    if (!startPage) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::fillEmptyImageAreasOrCreateNew(%1) hat keine "
                                                          "gültige Seitenposition.").arg(startRow);
        return;
    }
    const ETPhotoFunPageBundle bundle = startPage->pageBundle();
    if (bundle.pages().isEmpty() || !containsPage(bundle.pages().first())) {
        qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::fillEmptyImageAreasOrCreateNew(%1) ungültige "
                                                          "Startseite.").arg(startRow);
        return;
    }
    // The result is not looked at. If no page of the bundle can take new frames, the pictures go
    // into the empty frames there are and the rest is left out.
    assureThatEnoughImageAreasAreFreeOnThisBundle(bundle, int(pictures.size()));
    for (ETPhotoFunPage *page : bundle.pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
            if (pictures.isEmpty())
                return;
            if (area->isEmpty())
                pageListPutPicture(undoManager(), area, pictures.takeFirst(), false,
                                   QStringLiteral("ETPhotoFunPageListModel::fillEmptyImageAreasOrCreateNew setETImage"));
        }
    }
}

// Makes sure the bundle has count empty frames and creates the missing ones on a single page.
// False means that frames are missing and no page may take them.
bool ETPhotoFunPageListModel::assureThatEnoughImageAreasAreFreeOnThisBundle(const ETPhotoFunPageBundle &bundle,
                                                                            int count)
{
    int found = 0;
    for (const ETPhotoFunPage *page : bundle.pages())
        found += page->countImageAreas(nullptr, true);
    if (found >= count)
        return true;
    ETPhotoFunPage *target = nullptr;
    for (ETPhotoFunPage *page : bundle.pages()) {
        // The first page that is normal or a full cover and not locked takes all the new frames.
        if ((page->isNormalPage() || page->pageType() == ETPhotoFunPageProperties::FullCover) && !page->isLocked()) {
            target = page;
            break;
        }
    }
    if (!target) {
        qCDebug(lumoDocument) << "ETPhotoFunPageListModel::assureThatEnoughImageAreasAreFreeOnThisBundle konnte keine Seite finden "
                                 "die Bilder zulässt!";
        return false;
    }
    const ETMementoPtr before = bundle.createMemento();
    // 800 x 600 serves only as a 4 to 3 shape, scaled to half the page: on a page of 2000 x 1000
    // the frames are 667 x 500.
    const QSize size = halfPageSize(target, QSize(800, 600));
    // With 5 wanted and 2 found, three frames are made, at (200, 300), (260, 360) and (320, 420).
    // The offset keeps one from hiding the other completely. They share the one undo step pushed
    // below.
    for (int k = 0; k < count - found; ++k) {
        auto *area = new ETPhotoFunImage(target, QRect(QPoint(200 + 60 * k, 300 + 60 * k), size), 0, true);
        target->addArea(area, true);
    }
    undoManager()->push(new ETCommandModifyPageBundle(
        QStringLiteral("ETPhotoFunPageListModel::assureThatEnoughImageAreasAreFreeOnThisBundle"), before,
        bundle.createMemento()));
    return true;
}

namespace {

// The dropped or added pictures a frame can show. A damaged one would empty the frame it
// replaces, so it is left out and the customer told which.
QList<ETImage *> pageListShowablePictures(const QList<ETImage *> &pictures)
{
    QList<ETImage *> showable;
    QList<ETImage *> damaged;
    for (ETImage *picture : pictures) {
        // Null entries are dropped without a word, as there is no file to name.
        if (!picture)
            continue;
        if (ETPhotoFunPictureLayout::canShow(picture))
            showable.append(picture);
        else
            damaged.append(picture);
    }
    QStringList files;
    for (ETImage *picture : damaged)
        files.append(picture->originalFileInfo().absoluteFilePath());
    // One message names all the damaged files together instead of one message per picture.
    if (!files.isEmpty())
        ETUserQuestions::instance()->warnImagesUnreadable(files);
    return showable;
}

} // namespace

// Spreads pictures over the pages from the start area on and returns how many were placed. Each
// page decides through insertImages how many it takes.
int ETPhotoFunPageListModel::placeItems(ETPageEditor *controller, QList<ETImage *> pictures,
                                        ETPhotoFunArea *startArea, bool withTexts, bool onlyEmpty)
{
    pictures = pageListShowablePictures(pictures);
    if (pictures.isEmpty())
        return 0;
    ensureFreeImageAreas(startArea, int(pictures.size()), onlyEmpty);
    int row = startArea ? indexOf(startArea->parentPage()) : 0;
    // A start area whose page is not listed is given up, and the placing begins at row 0.
    if (row < 0) {
        row = 0;
        startArea = nullptr;
    }
    int placed = 0;
    for (; row < m_pages.size() && !pictures.isEmpty(); ++row) {
        ETPhotoFunPage *page = m_pages.at(row);
        // The start area is passed on for the first page visited and then cleared, so the later
        // pages are used from their beginning.
        ETPhotoFunArea *from = startArea && page->containsArea(startArea) ? startArea : nullptr;
        startArea = nullptr;
        const int taken = page->insertImages(controller, pictures, from, withTexts, 0, onlyEmpty);
        // With 7 pictures and 3 taken, 4 remain for the next row. The minimum keeps the removal
        // within the list if a page reports more than it was given.
        pictures.remove(0, std::min<qsizetype>(taken, pictures.size()));
        placed += taken;
        emitRowsChanged(row, row);
    }
    return placed;
}

// Applies the modifications to consecutive rows: three of them from row 4 go to rows 4, 5 and 6. A
// row that does not exist is logged and skipped, and the rest still get their turn.
void ETPhotoFunPageListModel::doModification(int startRow, const QList<ETPhotoFunPageModification> &modifications,
                                             int flags)
{
    int row = startRow;
    for (const ETPhotoFunPageModification &modification : modifications) {
        const ETPhotoFunPage *page = pageAt(row);
        // With bit 1 of the flags, a missing row or one of another page type leads to one more
        // step of pages, which becomes an undo step of its own.
        if ((flags & 1) && (!page || page->pageType() != modification.pageType())) {
            const ETMementoPtr before = createMemento();
            if (addMissingPages())
                pushPageGrowth(before);
        }
        // The row is asked for again because the step above may just have created it.
        if (!pageAt(row))
            qCDebug(lumoDocument).noquote() << QStringLiteral("void ETPhotoFunPageListModel::doModification(int %1) nicht im gültigen "
                                                              "Breich.").arg(row);
        else
            doModification(row, modification, nullptr, flags, nullptr);
        ++row;
    }
}

void ETPhotoFunPageListModel::doModification(ETPhotoFunPage *page, const QList<ETPhotoFunPageModification> &modifications,
                                             int flags)
{
    const int row = indexOf(page);
    if (row < 0) {
        qCDebug(lumoDocument) << "ETPhotoFunPageListModel::doModification(int -1) nicht im gültigen Breich.";
        return;
    }
    doModification(row, modifications, flags);
}

// Carries out one modification in a fixed order: templates, pictures, background, then the
// editor's selection. Templates come first so that the pictures meet the frames of the new design.
// A refused template does not stop the pictures.
void ETPhotoFunPageListModel::doModification(int row, const ETPhotoFunPageModification &modification,
                                             ETPhotoFunArea *startArea, int templateFlags,
                                             ETPageEditor *controller)
{
    ETPhotoFunPage *page = pageAt(row);
    if (!page)
        return;
    if (!modification.templates().isEmpty())
        setPageTemplates(modification.templates(), page, modification.insertionStrategy(), templateFlags);
    const QList<ETImage *> pictures = modification.images();
    if (!pictures.isEmpty()) {
        // The fill mode chooses the method. FillEmptyOrCreateOnSpread takes no start area, and an
        // unknown mode places nothing.
        switch (modification.fillMode()) {
        case ETPhotoFunPageModification::OverwriteImageAreas:
            overwriteImageAreas(row, startArea, pictures);
            break;
        case ETPhotoFunPageModification::OverwriteStartAreaAndFillEmpty:
            overwriteFirstImageAreaAndFillEmpty(row, startArea, pictures);
            break;
        case ETPhotoFunPageModification::FillEmptyImageAreas:
            fillEmptyImageAreas(row, startArea, pictures);
            break;
        case ETPhotoFunPageModification::FillEmptyOrCreateOnSpread:
            fillEmptyImageAreasOrCreateNew(row, pictures);
            break;
        default:
            break;
        }
    }
    if (ETImage *background = modification.imageBackground()) {
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        const ETMementoPtr before = bundle.createMemento();
        page->setImageBackground(background, modification.imageBackgroundOnSpread(), true);
        undoManager()->push(new ETCommandModifyPageBundle(tr("ETPhotoFunPageListModel::doModification setImageBackground"),
                                                          before, bundle.createMemento()));
    }
    if (controller) {
        // The selection is cleared first, so that the second call sets something new even if the
        // same page and area were active before.
        controller->setActivePageAndArea(nullptr, nullptr, false);
        controller->setActivePageAndArea(startArea ? startArea->parentPage() : page, startArea, true);
    }
}

void ETPhotoFunPageListModel::applyModification(ETPhotoFunPage *page, const ETPhotoFunPageModification &modification,
                                                ETPhotoFunArea *startArea, int templateFlags,
                                                ETPageEditor *controller)
{
    doModification(indexOf(page), modification, startArea, templateFlags, controller);
}

// Tells whether a drop on this row would be accepted, without changing anything. Data that names
// pictures is judged as pictures even if it also holds templates.
bool ETPhotoFunPageListModel::canDropOnPage(int row, const QMimeData *data, const ETPhotoFunAreaList &areas) const
{
    ETPhotoFunPage *page = pageAt(row);
    if (!page || !data)
        return false;
    if (const ETDroppedPictures::Names names = ETDroppedPictures::names(data); !names.isEmpty())
        return page->canAcceptDroppedPictures(names, areas);
    if (ETPhotoFunTemplateList::canDecode(data))
        return canSetPageTemplates(ETPhotoFunTemplateList::fromMimeData(data), page, TemplateOwnStrategy, 0);
    return false;
}

bool ETPhotoFunPageListModel::canDrop(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const
{
    if (!geometry.page())
        return false;
    // The first covered page decides, and dropOnPage and dropImagesAt go by the same one. The area
    // query is also the same as in dropImagesAt, so that the check and the drop look at the same
    // areas.
    const QList<ETPhotoFunPage *> covered = geometry.coveredPages();
    if (covered.isEmpty())
        return false;
    return canDropOnPage(indexOf(covered.first()), data, geometry.overlappingAreas(ETPhotoFunArea::AllTypes, 7));
}

// Finds the words for a drop that canDrop refuses. An empty result means there is nothing to tell:
// the drop is possible, there is no page or data, or the data is of an unknown kind.
QString ETPhotoFunPageListModel::dropRefusal(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const
{
    if (!data || !geometry.page() || canDrop(geometry, data))
        return QString();
    const QList<ETPhotoFunPage *> covered = geometry.coveredPages();
    if (covered.isEmpty())
        return QString();
    // The same order of questions as canDropOnPage. A folder may hold pictures: whether it
    // holds none is told by the drop, which reads it.
    const ETPhotoFunPage *page = covered.first();
    if (!ETDroppedPictures::names(data).isEmpty())
        return pageRefusesPictures(page);
    if (ETPhotoFunTemplateList::canDecode(data))
        return tr("Diese Vorlage passt nicht auf diese Seite.");
    return QString();
}

// The counterpart of dropRefusal for files that have already been read: found is the number of
// pictures that came out.
QString ETPhotoFunPageListModel::droppedPicturesRefusal(const ETPhotoFunAreaGeometry &geometry, qsizetype found) const
{
    if (found == 0)
        return ETDroppedPictures::noPictureText();
    const QList<ETPhotoFunPage *> covered = geometry.page() ? geometry.coveredPages() : QList<ETPhotoFunPage *>();
    if (covered.isEmpty())
        return QString();
    // Pictures the page would take were refused for themselves (damaged), which is told
    // where that is found out.
    ETDroppedPictures::Names names;
    // Only the number is known here, so the names are made up of it alone to put the question to
    // the page.
    names.pictures = found;
    const ETPhotoFunPage *page = covered.first();
    if (page->canAcceptDroppedPictures(names, geometry.overlappingAreas(ETPhotoFunArea::AllTypes, 7)))
        return QString();
    return pageRefusesPictures(page);
}

// The reasons are tried from the most general to the most particular and the first that fits is
// told, so a locked page that takes no pictures at all is reported as the latter.
QString ETPhotoFunPageListModel::pageRefusesPictures(const ETPhotoFunPage *page)
{
    if (!(page->areaTypeMask() & ETPhotoFunArea::ImageType))
        return tr("Auf diese Seite können keine Bilder gelegt werden.");
    if (page->isLocked())
        return tr("Diese Seite ist fest gestaltet: Ziehen Sie jedes Bild einzeln in einen ihrer Bildrahmen.");
    return tr("Auf dieser Seite kann ein Bild nur in einen Bildrahmen gelegt werden.");
}

bool ETPhotoFunPageListModel::dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                                         ETPageEditor *controller)
{
    if (!canDrop(geometry, data))
        return false;
    // Only photos the registry holds are dropped at once: any other name is looked at away
    // from the window's thread first (ETDroppedPictures::read, dropImagesAt once it answers).
    if (!ETDroppedPictures::names(data).isEmpty())
        return dropImagesAt(geometry, ETDroppedPictures::registered(data).value_or(ETImageList()), controller);
    // first() needs no test of its own, since canDrop has answered true only with at least one
    // covered page. The result below is true even if the customer declines the overwriting in
    // dropTemplates.
    dropTemplates(geometry.coveredPages().first(), ETPhotoFunTemplateList::fromMimeData(data));
    return true;
}

bool ETPhotoFunPageListModel::dropImagesAt(const ETPhotoFunAreaGeometry &geometry, const QList<ETImage *> &dropped,
                                           ETPageEditor *controller)
{
    // The page under the drop point decides, as for canDrop: on a spread the geometry counts
    // from its first page, which on the covers is the back cover, not the front under the point.
    const QList<ETPhotoFunPage *> covered = geometry.coveredPages();
    ETPhotoFunPage *page = covered.isEmpty() ? nullptr : covered.first();
    // Without a page the pictures are not sorted, so no message about damaged files appears for a
    // drop that fails anyway.
    const QList<ETImage *> pictures = page ? pageListShowablePictures(dropped) : dropped;
    if (!page || pictures.isEmpty()
        || !page->canAcceptImages(pictures, geometry.overlappingAreas(ETPhotoFunArea::AllTypes, 7)))
        return false;
    const ETPhotoFunAreaList frames = geometry.overlappingImageAreas();
    // On a free spot only the first picture is used, in a new frame at the point. The undo step is
    // recorded after the picture is in, so the memento includes it.
    if (frames.size() == 0) {
        ETPhotoFunArea *area = addImageAreaForImage(geometry, pictures.first());
        if (area)
            undoManager()->push(new ETCommandNewArea(tr("Neues Bild"), area->createMemento()));
        return area != nullptr;
    }
    ETPhotoFunPageModification modification(OnlyThisPage, ETPhotoFunPageModification::OverwriteStartAreaAndFillEmpty,
                                            false, false, false, ETPhotoFunPageProperties::NormalPage);
    modification.setImages(pictures);
    // The last of the overlapping frames is the start area: its picture is replaced by the first
    // one, and the others go into empty frames from there on.
    applyModification(page, modification, frames.at(frames.size() - 1), 0, controller);
    return true;
}

// Drops on a page as a whole, without a point. False means there is no page, no picture that can
// be shown, or that the page refuses them.
bool ETPhotoFunPageListModel::dropImagesOnPage(ETPhotoFunPage *page, const QList<ETImage *> &dropped,
                                               const ETPhotoFunAreaList &areas)
{
    const QList<ETImage *> pictures = page ? pageListShowablePictures(dropped) : dropped;
    if (!page || pictures.isEmpty() || !page->canAcceptImages(pictures, areas))
        return false;
    const ETPhotoFunAreaList frames = areas.areasOfType(ETPhotoFunArea::ImageType);
    int mode = ETPhotoFunPageModification::FillEmptyImageAreas;
    ETPhotoFunArea *start = nullptr;
    // A single picture goes into an empty frame of the bundle or into a new one, and the given
    // areas do not matter. Several pictures replace the first given frame and fill empty ones
    // after it; without a frame they only fill empty ones.
    if (pictures.size() == 1) {
        mode = ETPhotoFunPageModification::FillEmptyOrCreateOnSpread;
    } else if (frames.size() > 0) {
        mode = ETPhotoFunPageModification::OverwriteStartAreaAndFillEmpty;
        start = frames.at(0);
    }
    ETPhotoFunPageModification modification(OnlyThisPage, mode, false, false, false, ETPhotoFunPageProperties::NormalPage);
    modification.setImages(pictures);
    applyModification(page, modification, start, 0, nullptr);
    return true;
}

// Lays dropped templates on the page, after a question if content would be overwritten. The first
// template decides both the question and the strategy for the whole list.
void ETPhotoFunPageListModel::dropTemplates(ETPhotoFunPage *page, const ETPhotoFunTemplateList &templates)
{
    if (!page || templates.isEmpty() || !templates.at(0))
        return;
    const ETPhotoFunTemplate *first = templates.at(0);
    if ((first->backgroundType() & ETPhotoFunBackground::ThemeContentMask) && !page->isCover()) {
        // A template that reports no pages still covers one. With three pages from row 4, rows 4
        // to 6 are looked at, cut off at the end of the list.
        const int covered = std::max(first->numberOfPages(), 1);
        const int row = indexOf(page);
        bool filled = false;
        // The test for i >= 0 ends the loop at once for a page that is not listed.
        for (int i = row; i >= 0 && i < row + covered && i < m_pages.size(); ++i) {
            const ETPhotoFunPage *target = m_pages.at(i);
            if (!target->areas().hasNoContent() || target->hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask))
                filled = true;
        }
        if (filled && !ETUserQuestions::instance()->askOverwriteFollowingPages(covered))
            return;
    }
    int strategy = TemplateOwnStrategy;
    // Has to be resolved here: resolveInsertionStrategy returns a template's own repeat without
    // turning it into a side. A right page thus sends the template to all normal right pages.
    if (first->repeat() == OnAllSameAlignedNormalPages && page->isNormalPage())
        strategy = resolveInsertionStrategy(OnAllSameAlignedNormalPages, page, first);
    // Bit 8 makes setPageTemplate record undo steps.
    setPageTemplates(templates, page, strategy, 8);
}

// Lists each picture once, in the order of its first appearance. The set is there for the quick
// test and the list for the order.
QList<ETImage *> ETPhotoFunPageListModel::shownPictures() const
{
    QList<ETImage *> pictures;
    QSet<const ETImage *> seen;
    for (const ETPhotoFunPage *page : m_pages) {
        for (const ETPhotoFunArea *area : page->areas()) {
            ETImage *picture = area->image();
            if (picture && !seen.contains(picture)) {
                seen.insert(picture);
                pictures.append(picture);
            }
        }
    }
    return pictures;
}

// Replaces the pictures shown in the document by copies in the folder. The copies are made first
// and the areas are switched afterwards, so a failed or cancelled copying leaves the areas as they
// were. pictures, copies and shown run in parallel: the same index means the same picture. No undo
// steps are pushed; swaps receives what each changed area showed before.
bool ETPhotoFunPageListModel::prepareImages(const QDir &directory, QStringList *missing,
                                            QList<ETPreparedSwap> *swaps, ETWriteFailure *failure, bool *cancelled)
{
    const QList<ETImage *> pictures = shownPictures();
    QList<ETImageFolderCopy> copies;
    copies.reserve(pictures.size());
    for (ETImage *picture : pictures)
        copies.append(picture->folderCopy(directory));
    // The files are asked away from the window's thread.
    const QString label = tr("Bilder vorbereiten...");
    const std::unique_ptr<ETUserProgress> progress = ETUserProgress::create();
    progress->open(label, int(copies.size()), 0);
    const QSet<QString> taken = ETItemRegistry::instance()->imagePathsIn(QFileInfo(directory.absolutePath()).absoluteFilePath());
    const bool made = ETImageFolderCopy::makeAll(copies, taken, progress.get(), label, failure, cancelled);
    // Closed before the result is tested, so the progress display also goes away after a failure
    // or a cancel.
    progress->close(0);
    if (!made)
        return false;
    // The photos the copies came to; a copy no photo could be made for goes again.
    QHash<const ETImage *, qsizetype> places;
    QList<ETImage *> shown;
    bool prepared = true;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        places.insert(pictures.at(i), i);
        ETImage *copy = pictures.at(i)->takeFolderCopy(copies.at(i));
        // The walk goes on after a failed picture, and the result is false at the end. The file is
        // removed only if this run made it, so one that was already there stays.
        if (!copy) {
            prepared = false;
            if (copies.at(i).outcome() == ETImageFolderCopy::Made)
                QFile::remove(copies.at(i).shownPath());
        }
        // A null is appended too: leaving it out would shift the indexes of the pictures behind
        // it.
        shown.append(copy);
    }
    for (const ETPhotoFunPage *page : m_pages) {
        for (ETPhotoFunArea *area : page->areas()) {
            ETImage *before = area->image();
            if (!before)
                continue;
            const qsizetype place = places.value(before);
            ETImage *copy = shown.at(place);
            if (!copy)
                continue;
            // The copy can be the very photo already shown; then the area is not touched and no
            // swap is noted.
            if (copy != before) {
                area->showSamePicture(copy);
                if (swaps)
                    swaps->append({area, before});
            }
            const QString path = copy->pictureFile();
            // Collects each path once, however many areas show the picture. A missing file does
            // not make the result false.
            if (missing && !copies.at(place).shownExists() && !missing->contains(path))
                missing->append(path);
        }
    }
    return prepared;
}

// Unlike prepareImages this leaves the areas as they are and only notes in copies which file
// belongs to which picture. copies must not be null, while missing may be.
bool ETPhotoFunPageListModel::copyImages(const QDir &directory, QHash<const ETImage *, QString> *copies,
                                         QStringList *missing, ETWriteFailure *failure, bool *cancelled)
{
    QList<const ETImage *> pictures;
    QList<ETImageFolderCopy> plain;
    for (const ETImage *picture : shownPictures()) {
        // Pictures already in the map are skipped, so a map can be carried through several calls
        // without copying a picture twice.
        if (copies->contains(picture))
            continue;
        pictures.append(picture);
        plain.append(ETImageFolderCopy::ofFile(picture->pictureFile(), picture->customerFileName(),
                                               directory.absolutePath()));
    }
    // The files are asked away from the window's thread.
    const QString label = tr("Bilder vorbereiten...");
    const std::unique_ptr<ETUserProgress> progress = ETUserProgress::create();
    progress->open(label, int(plain.size()), 0);
    const bool made = ETImageFolderCopy::makeAll(plain, {}, progress.get(), label, failure, cancelled);
    progress->close(0);
    if (!made)
        return false;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const ETImageFolderCopy &copy = plain.at(i);
        // A copy that was not made is listed as missing, and the result stays true; false is kept
        // for a copying that failed or was cancelled as a whole.
        if (copy.outcome() == ETImageFolderCopy::Made)
            copies->insert(pictures.at(i), copy.shownPath());
        else if (missing && !missing->contains(copy.shownPath()))
            missing->append(copy.shownPath());
    }
    return true;
}

// Adds one use per frame, so a picture in three frames gets three. Nothing is reset here, and a
// second call counts again.
void ETPhotoFunPageListModel::countImageUses()
{
    for (ETPhotoFunArea *area : areas(ETPhotoFunArea::ImageType)) {
        if (ETImage *picture = area->image())
            picture->addUsage(1);
    }
}

// Records the pages in their present order, one memento per page; applyMemento restores that
// order.
ETMementoPtr ETPhotoFunPageListModel::createMemento()
{
    ETMementoList pages;
    pages.reserve(m_pages.size());
    for (ETPhotoFunPage *page : m_pages)
        pages.append(page->createMemento());
    return std::make_shared<ETMementoPageListModel>(this, pages);
}

// Brings back the list of pages and their order. From each entry only the page itself is taken;
// its stored content is not applied here. This relies on removePage not deleting a page that
// mementos still hold. A memento of another kind is ignored.
void ETPhotoFunPageListModel::applyMemento(const ETMemento *memento)
{
    const auto *pageList = dynamic_cast<const ETMementoPageListModel *>(memento);
    if (!pageList)
        return;
    const QList<ETPhotoFunPage *> previous = m_pages;
    // Qt expects the last row not to lie before the first, so an empty list must not reach
    // beginRemoveRows; the insertion below is guarded for the same reason.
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
    // Pages that are not part of the restored state are detached but not deleted: going from A B C
    // back to A B leaves C alive outside the list.
    for (ETPhotoFunPage *page : previous)
        page->setDetached(!restored.contains(page));
    if (!restored.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(restored.size()) - 1);
        m_pages = restored;
        // Pages that were outside the list until now need their link to the model again; for the
        // others this changes nothing.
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

// Cuts the range to the existing rows and sends nothing if none is left. Callers can therefore
// pass size - 1 of an empty list, or a first row just behind the end, without a test.
void ETPhotoFunPageListModel::emitRowsChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, int(m_pages.size()) - 1);
    if (first > last)
        return;
    emit dataChanged(index(first), index(last));
}
