#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

class ETPhotoFunArea;
class ETPhotoFunAreaList;
class ETPhotoFunPage;

// Where something lies on a page of a photo product: the page, a rectangle in that page's
// coordinates (tenths of a millimetre, inclusive corners), a rotation in whole degrees
// clockwise about the rectangle's centre, and a z position. Areas keep their placement in
// one; the editor turns pointer positions into 1 x 1 geometries. Because the pages of a
// spread form a page bundle, a geometry can be expressed on any page of its bundle.
class ETPhotoFunAreaGeometry
{
public:
    // No page, rotation 0, null rectangle, z 1.0.
    ETPhotoFunAreaGeometry();
    // The whole page: its inner size from (0, 0).
    explicit ETPhotoFunAreaGeometry(ETPhotoFunPage *page);
    ETPhotoFunAreaGeometry(ETPhotoFunPage *page, const QRect &rect, int rotation);
    // A 1 x 1 rectangle at the point.
    ETPhotoFunAreaGeometry(ETPhotoFunPage *page, const QPoint &point, int rotation);
    // A 1 x 1 rectangle at the page point of a point local to the area, rotation 0.
    ETPhotoFunAreaGeometry(const ETPhotoFunArea *area, const QPoint &localPoint);
    // A rectangle local to the area (a handle), carried onto the page through the area's
    // rotation: same size, centred on the page point of its centre, the area's rotation.
    ETPhotoFunAreaGeometry(const ETPhotoFunArea *area, const QRect &localRect);

    ETPhotoFunPage *page() const { return m_page; }
    void setPage(ETPhotoFunPage *page) { m_page = page; }
    int rotation() const { return m_rotation; }
    void setRotation(int degrees) { m_rotation = degrees; }
    // (rotation + degrees) mod 360, the remainder taking the sign of the sum.
    void addRotation(int degrees);
    QRect rect() const { return m_rect; }
    void setRectangle(const QRect &rect) { m_rect = rect; }
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    void setSize(const QSize &size) { m_rect.setSize(size); }
    void translate(const QPoint &offset) { m_rect.translate(offset); }

    QPoint center() const { return m_rect.center(); }
    bool isWholePage() const;
    // Left, top, width and height multiplied by the factors, each truncated.
    void scaleRect(const QPointF &factors);
    // A point relative to the unrotated top-left corner, in page coordinates.
    QPoint pagePoint(const QPoint &localPoint) const;
    // The inverse of pagePoint.
    QPoint localPoint(const QPoint &pagePoint) const;
    // c + 2 (c - point), c the rectangle's centre.
    QPoint scaledOffsetPoint(const QPoint &point) const;
    // Unrotated corners: top-left, bottom-left, top-right, bottom-right.
    QList<QPoint> corners() const;
    // What the geometry covers on its page: the rectangle turned by the rotation.
    QRegion region() const;

    // The same placement on another page of the same bundle (z 1.0).
    ETPhotoFunAreaGeometry mapToPage(ETPhotoFunPage *other) const;
    // On the bundle's first page; a copy when the bundle has no pages.
    ETPhotoFunAreaGeometry onFirstPage() const;
    // On the bundle page that holds the rectangle's centre, else on the nearest one.
    ETPhotoFunAreaGeometry toCentrePage() const;

    // 0 no overlap (or another bundle), 1 touching, 2 holding this one's centre, 4 this one
    // lies wholly inside the other. Callers mask the classes (7: any overlap).
    int overlap(const ETPhotoFunAreaGeometry &other) const;
    int overlapWithPage(ETPhotoFunPage *page) const;
    // Areas of the bundle whose overlap class with this geometry meets the mask.
    ETPhotoFunAreaList overlappingAreas(int typeMask, int overlapMask) const;
    // Overlapping image areas, ascending z.
    ETPhotoFunAreaList overlappingImageAreas() const;
    // The highest overlapping area of the types; null when none.
    ETPhotoFunArea *topmostArea(int typeMask) const;
    // Pages of the bundle that this geometry touches, in bundle order.
    QList<ETPhotoFunPage *> coveredPages() const;
    // By the page class of this geometry's page: covered pages for inner and special pages,
    // the bundle's first page for cover parts.
    QList<ETPhotoFunPage *> pages() const;

    bool operator==(const ETPhotoFunAreaGeometry &other) const;
    bool operator!=(const ETPhotoFunAreaGeometry &other) const { return !(*this == other); }

private:
    ETPhotoFunPage *m_page = nullptr;
    int m_rotation = 0;
    QRect m_rect;
    double m_zPosition = 1.0;
};
