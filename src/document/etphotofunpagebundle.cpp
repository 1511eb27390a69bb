/*
 * Lays out a group of pages along one axis, side by side or stacked, and answers questions about
 * the group as a whole. Positions and sizes are worked out from the page list on each call and
 * nothing is cached, so a page that changes size needs no update here. The map ties each page to a
 * shared copy of its bundle and keeps a separate list of pages, because a hash has no stable
 * order. Hash and list must hold the same pages.
 */
#include "document/etphotofunpagebundle.h"

#include "document/etmementopage.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunpage.h"

#include <algorithm>

ETPhotoFunPageBundle::ETPhotoFunPageBundle(bool horizontal)
    : m_horizontal(horizontal)
{
}

// Adds up the extents of the pages before the wanted one along the bundle's axis; the other
// coordinate stays 0. With pages 2100, 2100 and 300 wide side by side, the third is at (4200, 0).
// An unlisted page gets the same result as the first page, so callers cannot tell the two apart.
QPoint ETPhotoFunPageBundle::positionFrom(const ETPhotoFunPage *page, bool outer) const
{
    int x = 0;
    int y = 0;
    for (const ETPhotoFunPage *candidate : m_pages) {
        if (candidate == page)
            return QPoint(x, y);
        const QSize size = outer ? candidate->outerSize() : candidate->size();
        if (m_horizontal)
            x += size.width();
        else
            y += size.height();
    }
    return QPoint(0, 0);
}

QPoint ETPhotoFunPageBundle::position(const ETPhotoFunPage *page) const
{
    return positionFrom(page, false);
}

QPoint ETPhotoFunPageBundle::outerPosition(const ETPhotoFunPage *page) const
{
    return positionFrom(page, true);
}

// Both pages should be in the bundle, since a missing one counts as lying at the origin. With a
// 2100 wide page a directly before b, side by side, the offset is (-2100, 0), so x = 2200 on a is
// x = 100 on b.
QPoint ETPhotoFunPageBundle::offsetBetween(const ETPhotoFunPage *a, const ETPhotoFunPage *b) const
{
    return position(a) - position(b);
}

QSize ETPhotoFunPageBundle::sizeFrom(bool outer) const
{
    QSize total(-1, -1);
    for (const ETPhotoFunPage *page : m_pages) {
        const QSize size = outer ? page->outerSize() : page->size();
        if (m_horizontal) {
            total.setWidth(total.width() + size.width());
            total.setHeight(std::max(total.height(), size.height()));
        } else {
            total.setHeight(total.height() + size.height());
            total.setWidth(std::max(total.width(), size.width()));
        }
    }
    return total;
}

QSize ETPhotoFunPageBundle::size() const
{
    return sizeFrom(false);
}

QSize ETPhotoFunPageBundle::outerSize() const
{
    return sizeFrom(true);
}

QSize ETPhotoFunPageBundle::sizeWithEndMargins() const
{
    QSize total(-1, -1);
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        const ETPhotoFunPage *page = m_pages.at(i);
        const ETPhotoFunPageGeometry::Margins margins = page->margins();
        // A single page is both first and last and so gets both end margins.
        const bool first = i == 0;
        const bool last = i == m_pages.size() - 1;
        if (m_horizontal) {
            int width = total.width() + page->size().width();
            if (first)
                width += margins.left;
            if (last)
                width += margins.right;
            total.setWidth(width);
            total.setHeight(std::max(total.height(), page->outerSize().height()));
        } else {
            int height = total.height() + page->size().height();
            if (first)
                height += margins.top;
            if (last)
                height += margins.bottom;
            total.setHeight(height);
            total.setWidth(std::max(total.width(), page->outerSize().width()));
        }
    }
    return total;
}

ETPhotoFunAreaList ETPhotoFunPageBundle::areasOfType(int mask) const
{
    ETPhotoFunAreaList areas;
    for (const ETPhotoFunPage *page : m_pages)
        areas.append(page->areasOfType(mask));
    return areas;
}

bool ETPhotoFunPageBundle::hasSameTemplate(int contentType) const
{
    if (m_pages.isEmpty())
        return true;
    // Templates are compared by pointer, so pages that all have none for this type also count as
    // the same.
    const ETPhotoFunTemplate *reference = m_pages.first()->background()->templateForType(contentType);
    return std::all_of(m_pages.cbegin(), m_pages.cend(), [&](const ETPhotoFunPage *page) {
        return page->background()->templateForType(contentType) == reference;
    });
}

ETPhotoFunPage *ETPhotoFunPageBundle::firstNormalPage() const
{
    for (ETPhotoFunPage *page : m_pages) {
        if ((page->isNormalPage() || page->pageType() == ETPhotoFunPageProperties::FullCover) && !page->isLocked())
            return page;
    }
    return nullptr;
}

ETMementoPtr ETPhotoFunPageBundle::createMemento() const
{
    ETMementoList pages;
    pages.reserve(m_pages.size());
    for (ETPhotoFunPage *page : m_pages)
        pages.append(page->createMemento());
    return std::make_shared<ETMementoPageBundle>(pages);
}

// Compares page pointers in order: the same pages in another order make a different bundle, and so
// does another direction.
bool ETPhotoFunPageBundle::operator==(const ETPhotoFunPageBundle &other) const
{
    return m_pages == other.m_pages && m_horizontal == other.m_horizontal;
}

void ETPhotoFunPageBundleMap::registerBundle(const ETPhotoFunPageBundle &bundle)
{
    auto shared = std::make_shared<ETPhotoFunPageBundle>(bundle);
    for (const ETPhotoFunPage *page : bundle.pages()) {
        // A page registered again keeps its old place in the order and is listed once. Pages of
        // its former bundle that are not in the new one still map to the former bundle.
        if (!m_bundles.contains(page))
            m_order.append(page);
        m_bundles.insert(page, shared);
    }
}

ETPhotoFunPageBundle ETPhotoFunPageBundleMap::bundleOf(const ETPhotoFunPage *page) const
{
    const auto found = m_bundles.constFind(page);
    return found == m_bundles.cend() ? ETPhotoFunPageBundle() : **found;
}

QList<ETPhotoFunPageBundle> ETPhotoFunPageBundleMap::bundles() const
{
    QList<ETPhotoFunPageBundle> list;
    list.reserve(m_order.size());
    // The dereference relies on each page in m_order having an entry in m_bundles, which is why
    // registerBundle() and clear() change both.
    for (const ETPhotoFunPage *page : m_order)
        list.append(*m_bundles.value(page));
    return list;
}

void ETPhotoFunPageBundleMap::clear()
{
    m_bundles.clear();
    m_order.clear();
}
