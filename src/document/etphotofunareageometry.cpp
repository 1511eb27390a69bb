/*
 * Works out placements on pages: it turns points between page and area-local coordinates, carries
 * a rectangle from one page of a bundle to another and grades how far two placements overlap.
 * mapToPage is the base step, shifting the rectangle by the offset between two pages. overlap
 * brings both sides onto the first page of their bundles and compares them there as regions, so
 * turned rectangles are judged by their turned outline. The searches for areas and pages loop over
 * the bundle's pages and filter by the class that overlap returns.
 */
#include "document/etphotofunareageometry.h"

#include "core/etmath.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"

#include <QPolygon>

#include <cstdlib>

ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry() = default;

// A null page gives the rectangle the size QSize(), which is -1 x -1 and so invalid; a real page
// gives the reference rectangle that overlapWithPage and coveredPages compare against.
ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry(ETPhotoFunPage *page)
    : m_page(page)
    , m_rect(QPoint(0, 0), page ? page->size() : QSize())
{
}

ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry(ETPhotoFunPage *page, const QRect &rect, int rotation)
    : m_page(page)
    , m_rotation(rotation)
    , m_rect(rect)
{
}

ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry(ETPhotoFunPage *page, const QPoint &point, int rotation)
    : m_page(page)
    , m_rotation(rotation)
    , m_rect(point, QSize(1, 1))
{
}

ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry(const ETPhotoFunArea *area, const QPoint &localPoint)
{
    const ETPhotoFunAreaGeometry placement = area->position();
    m_page = placement.page();
    m_rect = QRect(placement.pagePoint(localPoint), QSize(1, 1));
}

ETPhotoFunAreaGeometry::ETPhotoFunAreaGeometry(const ETPhotoFunArea *area, const QRect &localRect)
{
    const ETPhotoFunAreaGeometry placement = area->position();
    // Only the centre is carried through the rotation; the rectangle is then laid out unrotated
    // around it and keeps the area's angle beside it. The halves are truncated: width 5 around
    // centre 20 takes int(2.5) = 2 and runs from 18 to 22.
    const QPoint c = placement.pagePoint(localRect.center());
    m_page = placement.page();
    m_rotation = placement.rotation();
    m_rect = QRect(c.x() - int(localRect.width() * 0.5), c.y() - int(localRect.height() * 0.5), localRect.width(),
                   localRect.height());
}

void ETPhotoFunAreaGeometry::addRotation(int degrees)
{
    // 350 + 20 gives 10, while 10 - 30 stays -20. operator== compares the stored degrees, so -20
    // and 340 count as different although they describe the same turn.
    m_rotation = (m_rotation + degrees) % 360;
}

bool ETPhotoFunAreaGeometry::isWholePage() const
{
    // Size alone decides; position and rotation are not looked at.
    return m_page && m_rect.size() == m_page->size();
}

void ETPhotoFunAreaGeometry::scaleRect(const QPointF &factors)
{
    // Position and size are truncated separately, and the right edge follows from both: left 15
    // and width 25 at factor 0.5 become 7 and 12, so the right edge is 18. Rotation and z stay.
    m_rect = QRect(int(m_rect.left() * factors.x()), int(m_rect.top() * factors.y()),
                   int(m_rect.width() * factors.x()), int(m_rect.height() * factors.y()));
}

QPoint ETPhotoFunAreaGeometry::pagePoint(const QPoint &localPoint) const
{
    // The point is first placed as if the rectangle were unrotated and then turned about the
    // centre. With a 41 x 21 rectangle at (100, 50) the centre is (120, 60), so after a half turn
    // local (0, 0) lies at (140, 70).
    return ETMath::rotatePoint(m_rect.topLeft() + localPoint, m_rotation, m_rect.center());
}

QPoint ETPhotoFunAreaGeometry::localPoint(const QPoint &pagePoint) const
{
    // Undoes pagePoint in reverse order: the turn has to go first, because the top-left corner is
    // that of the unrotated rectangle.
    return ETMath::rotatePoint(pagePoint, -m_rotation, m_rect.center()) - m_rect.topLeft();
}

QPoint ETPhotoFunAreaGeometry::scaledOffsetPoint(const QPoint &point) const
{
    const QPoint c = m_rect.center();
    // The result lies on the far side of the centre at twice the distance: centre (10, 10) and
    // point (7, 10) give (16, 10).
    return c + 2 * (c - point);
}

QList<QPoint> ETPhotoFunAreaGeometry::corners() const
{
    return {m_rect.topLeft(), m_rect.bottomLeft(), m_rect.topRight(), m_rect.bottomRight()};
}

QRegion ETPhotoFunAreaGeometry::region() const
{
    // For a 1 x 1 rectangle all corners are the same point, and a polygon through them encloses
    // nothing. Without this branch a pointer position would never overlap anything.
    if (m_rect.width() == 1 && m_rect.height() == 1)
        return QRegion(m_rect);
    QPolygon polygon{m_rect.topLeft(), m_rect.bottomLeft(), m_rect.bottomRight(), m_rect.topRight(),
                     m_rect.topLeft()};
    if (m_rotation != 0)
        polygon = ETMath::rotatePolygon(polygon, m_rotation, m_rect.center());
    return QRegion(polygon, Qt::OddEvenFill);
}

ETPhotoFunAreaGeometry ETPhotoFunAreaGeometry::mapToPage(ETPhotoFunPage *other) const
{
    const ETPhotoFunPageBundle bundle = m_page ? m_page->pageBundle() : ETPhotoFunPageBundle();
    return ETPhotoFunAreaGeometry(other, m_rect.translated(bundle.offsetBetween(m_page, other)), m_rotation);
}

ETPhotoFunAreaGeometry ETPhotoFunAreaGeometry::onFirstPage() const
{
    if (!m_page)
        return *this;
    ETPhotoFunPage *first = m_page->pageBundle().firstPage();
    return first ? mapToPage(first) : *this;
}

ETPhotoFunAreaGeometry ETPhotoFunAreaGeometry::toCentrePage() const
{
    // The centre is tested along the bundle's direction only. When no page holds it, the distance
    // counts from each page's origin: with two pages 2000 wide side by side, a centre at 4100 on
    // the first is at 2100 on the second, so the second wins. A tie keeps the earlier page, and -1
    // means that no candidate has been seen yet.
    const ETPhotoFunPageBundle bundle = m_page ? m_page->pageBundle() : ETPhotoFunPageBundle();
    ETPhotoFunAreaGeometry nearest;
    int nearestDistance = -1;
    for (ETPhotoFunPage *page : bundle.pages()) {
        const ETPhotoFunAreaGeometry mapped = mapToPage(page);
        const QPoint c = mapped.center();
        const int coordinate = bundle.isHorizontal() ? c.x() : c.y();
        const int extent = bundle.isHorizontal() ? page->size().width() : page->size().height();
        if (coordinate > 0 && coordinate < extent)
            return mapped;
        const int distance = std::abs(coordinate);
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = mapped;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int ETPhotoFunAreaGeometry::overlap(const ETPhotoFunAreaGeometry &other) const
{
    // Rectangles on different pages can be compared only after both are expressed on one page;
    // differing first pages mean different bundles.
    const ETPhotoFunAreaGeometry a = onFirstPage();
    const ETPhotoFunAreaGeometry b = other.onFirstPage();
    if (a.page() != b.page())
        return 0;
    const QRegion regionA = a.region();
    const QRegion regionB = b.region();
    if (!regionA.intersects(regionB))
        return 0;
    // The classes are single bits so that a mask can combine them, but one call returns just one.
    // The result depends on the side asked: a 10 x 10 area inside a 100 x 100 one, away from its
    // centre, gives 4, the reverse call 1.
    if (!regionB.contains(a.center()))
        return 1;
    if (regionA.united(regionB) == regionB)
        return 4;
    return 2;
}

int ETPhotoFunAreaGeometry::overlapWithPage(ETPhotoFunPage *page) const
{
    return overlap(ETPhotoFunAreaGeometry(page));
}

ETPhotoFunAreaList ETPhotoFunAreaGeometry::overlappingAreas(int typeMask, int overlapMask) const
{
    ETPhotoFunAreaList found;
    if (!m_page)
        return found;
    for (ETPhotoFunPage *page : m_page->pageBundle().pages()) {
        const ETPhotoFunAreaGeometry mapped = mapToPage(page);
        for (ETPhotoFunArea *area : page->areasOfType(typeMask)) {
            // The area is the side being graded: 2 means its centre lies in this geometry, 4 that
            // it lies wholly inside. Mask 6 therefore leaves out areas that are merely touched.
            if (overlapMask & area->position().overlap(mapped))
                found.append(area);
        }
    }
    return found;
}

ETPhotoFunAreaList ETPhotoFunAreaGeometry::overlappingImageAreas() const
{
    return overlappingAreas(ETPhotoFunArea::ImageType, 7).sortedByZPosition();
}

ETPhotoFunArea *ETPhotoFunAreaGeometry::topmostArea(int typeMask) const
{
    const ETPhotoFunAreaList areas = overlappingAreas(typeMask, 7).sortedByZPosition();
    // The sort is ascending and stable, so among areas of equal z the one found later wins.
    return areas.size() > 0 ? areas.last() : nullptr;
}

QList<ETPhotoFunPage *> ETPhotoFunAreaGeometry::coveredPages() const
{
    QList<ETPhotoFunPage *> covered;
    if (!m_page)
        return covered;
    for (ETPhotoFunPage *page : m_page->pageBundle().pages()) {
        if (ETPhotoFunAreaGeometry(page).overlap(*this) != 0)
            covered.append(page);
    }
    return covered;
}

QList<ETPhotoFunPage *> ETPhotoFunAreaGeometry::pages() const
{
    if (!m_page)
        return {};
    // A page of class 1 answers with the first page without any overlap test; a class not named
    // here gives an empty list.
    switch (m_page->pageClass()) {
    case 0:
    case 2:
        return coveredPages();
    case 1:
        if (ETPhotoFunPage *first = m_page->pageBundle().firstPage())
            return {first};
        return {};
    default:
        return {};
    }
}

bool ETPhotoFunAreaGeometry::operator==(const ETPhotoFunAreaGeometry &other) const
{
    // Pages are compared by pointer, so the same place expressed on two pages of a bundle is not
    // equal. mapToPage resets z to 1.0, so even mapping to the own page can give an unequal
    // geometry.
    return m_page == other.m_page && m_rotation == other.m_rotation && m_rect == other.m_rect
        && m_zPosition == other.m_zPosition;
}
