/*
 * Treats a list of pages as one horizontal strip and runs editor queries and edits over it. Points
 * arrive in strip coordinates and are shifted into a page's own coordinates before the page is
 * asked, while content queries simply combine the answers of the pages. Searches go in list order
 * and stop at the first hit, so earlier pages win. The list holds plain pointers, so its pages
 * must outlive it unless it deletes them itself.
 */
#include "document/etphotofunpagelist.h"

#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunpage.h"
#include "templates/etphotofuntemplate.h"

#include <QDebug>

#include <algorithm>

ETPhotoFunPageList::ETPhotoFunPageList(const QList<ETPhotoFunPage *> &pages)
    : m_pages(pages)
{
}

bool ETPhotoFunPageList::contains(const ETPhotoFunPage *page) const
{
    // The cast only satisfies the list's element type; the pointer is compared and the page is not
    // changed.
    return m_pages.contains(const_cast<ETPhotoFunPage *>(page));
}

// With pages 2100, 300 and 2100 wide, the third page is at (2400, 0).
QPoint ETPhotoFunPageList::getPagePosition(const ETPhotoFunPage *page) const
{
    int x = 0;
    for (const ETPhotoFunPage *candidate : m_pages) {
        if (candidate == page)
            return QPoint(x, 0);
        x += candidate->size().width();
    }
    qWarning() << "Fehler bei QPoint ETPhotoFunPageList::getPagePosition!";
    return QPoint(0, 0);
}

// For a page not in the list the point comes back unchanged, since the position is then the
// origin.
QPoint ETPhotoFunPageList::mapToPage(const QPoint &point, const ETPhotoFunPage *page) const
{
    return point - getPagePosition(page);
}

QSize ETPhotoFunPageList::size() const
{
    if (m_pages.isEmpty())
        return QSize();
    // Starting from 0 makes the summed width exact; the empty list has returned before, so it does
    // not come out as a valid-looking 0 by 0.
    int width = 0;
    int height = 0;
    for (const ETPhotoFunPage *page : m_pages) {
        width += page->size().width();
        height = std::max(height, page->size().height());
    }
    return QSize(width, height);
}

ETPhotoFunPage *ETPhotoFunPageList::pageAt(const QPoint &point) const
{
    for (ETPhotoFunPage *page : m_pages) {
        if (page->contains(mapToPage(point, page)))
            return page;
    }
    return nullptr;
}

ETPhotoFunArea *ETPhotoFunPageList::areaAt(const QPoint &point) const
{
    // Each page is asked in turn instead of only the one pageAt() would find, so the hit does not
    // depend on which page contains the point.
    for (const ETPhotoFunPage *page : m_pages) {
        if (ETPhotoFunArea *area = page->areaAt(mapToPage(point, page)))
            return area;
    }
    return nullptr;
}

// The rectangle is passed on unshifted, in page coordinates, unlike the points in areaAt(). If two
// pages have an area with the same rectangle, the earlier page's is returned.
ETPhotoFunArea *ETPhotoFunPageList::areaWithRect(const QRect &rect) const
{
    for (const ETPhotoFunPage *page : m_pages) {
        if (ETPhotoFunArea *area = page->areas().findArea(rect, ETPhotoFunArea::AllTypes))
            return area;
    }
    return nullptr;
}

ETPhotoFunArea *ETPhotoFunPageList::nextImageArea(const ETPhotoFunArea *area) const
{
    const ETPhotoFunPage *page = area ? area->parentPage() : nullptr;
    if (!page)
        return nullptr;
    // This comes before the index lookup, so a next area on the same page is found even if that
    // page is not in the list.
    if (ETPhotoFunArea *next = page->areas().nextImageArea(area))
        return next;
    const qsizetype index = m_pages.indexOf(const_cast<ETPhotoFunPage *>(page));
    if (index < 0 || index + 1 >= m_pages.size())
        return nullptr;
    // Passing null asks the following page for its first image area.
    return m_pages.at(index + 1)->areas().nextImageArea(nullptr);
}

// Every page gets the same start area, whereas insertImages() gives it only to the page it lies
// on.
int ETPhotoFunPageList::countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const
{
    int count = 0;
    for (const ETPhotoFunPage *page : m_pages)
        count += page->countImageAreas(from, onlyEmpty);
    return count;
}

int ETPhotoFunPageList::insertImages(ETPageEditor *controller, const QList<ETImage *> &images,
                                     ETPhotoFunArea *startArea, bool withTexts, bool onlyEmpty)
{
    qsizetype first = 0;
    if (startArea) {
        first = m_pages.indexOf(startArea->parentPage());
        if (first < 0)
            return 0;
    }
    int placed = 0;
    // The running total doubles as the index of the next picture. With 5 pictures and a first page
    // that takes 3, the second page is called with 3 and the loop ends once it has taken the other
    // 2.
    for (qsizetype i = first; i < m_pages.size() && placed < images.size(); ++i)
        placed += m_pages.at(i)->insertImages(controller, images, i == first ? startArea : nullptr, withTexts, placed,
                                              onlyEmpty);
    return placed;
}

void ETPhotoFunPageList::clearContent()
{
    for (ETPhotoFunPage *page : m_pages)
        page->clearContent();
}

void ETPhotoFunPageList::deletePages()
{
    // Copies of this list share the same pointers, so after this call they must not be used to
    // reach the pages.
    qDeleteAll(m_pages);
    m_pages.clear();
}

bool ETPhotoFunPageList::hasNoContent() const
{
    return std::all_of(m_pages.cbegin(), m_pages.cend(), [](const ETPhotoFunPage *page) {
        return page->areas().hasNoContent() && !page->hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask);
    });
}

bool ETPhotoFunPageList::anyPageHasTemplateOfType(int mask) const
{
    return std::any_of(m_pages.cbegin(), m_pages.cend(),
                       [mask](const ETPhotoFunPage *page) { return page->hasTemplateOfType(mask); });
}

bool ETPhotoFunPageList::anyPageHasImageBackground() const
{
    return std::any_of(m_pages.cbegin(), m_pages.cend(),
                       [](const ETPhotoFunPage *page) { return page->hasImageBackground(); });
}

bool ETPhotoFunPageList::anyPageIsCover() const
{
    return std::any_of(m_pages.cbegin(), m_pages.cend(), [](const ETPhotoFunPage *page) { return page->isCover(); });
}

// A page without a content background counts as white, and so does an empty list. The test goes by
// the template's name, so renaming that template would change the result.
bool ETPhotoFunPageList::allBackgroundsWhite() const
{
    return std::none_of(m_pages.cbegin(), m_pages.cend(), [](const ETPhotoFunPage *page) {
        const ETPhotoFunTemplate *background =
            page->background()->templateForType(ETPhotoFunBackground::ContentBackground);
        return background && background->name() != QStringLiteral("Weiß");
    });
}
