#pragma once

#include "document/etmemento.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunAreaGeometry;
class ETPhotoFunAreaHandle;
class ETPhotoFunPage;
class ETPhotoFunTemplate;

// An ordered list of areas with the queries and bulk operations run over the areas of a
// page, a page bundle or a whole document. The list of a page owns its areas (the page
// deletes them); other lists own nothing. Painting order is z order, obtained by sorting,
// never by reordering a page's list.
//
// After each renumbering image backgrounds have z 0, backgrounds, pictures and placeholders
// 1, 2, 3 ... and texts 1000, 1001 ... in their previous z order; calendar grids keep theirs.
class ETPhotoFunAreaList
{
public:
    ETPhotoFunAreaList() = default;
    ETPhotoFunAreaList(const QList<ETPhotoFunArea *> &areas);

    // The plain list operations.
    qsizetype size() const { return m_areas.size(); }
    // No area at all; whether the areas have content, hasNoContent() tells.
    bool isEmpty() const { return m_areas.isEmpty(); }
    ETPhotoFunArea *at(qsizetype index) const { return m_areas.at(index); }
    ETPhotoFunArea *first() const { return m_areas.first(); }
    ETPhotoFunArea *last() const { return m_areas.last(); }
    bool contains(const ETPhotoFunArea *area) const;
    qsizetype indexOf(const ETPhotoFunArea *area) const;
    void append(ETPhotoFunArea *area) { m_areas.append(area); }
    void append(const ETPhotoFunAreaList &areas) { m_areas.append(areas.m_areas); }
    void insert(qsizetype index, ETPhotoFunArea *area) { m_areas.insert(index, area); }
    qsizetype removeAll(const ETPhotoFunArea *area);
    void clear() { m_areas.clear(); }
    QList<ETPhotoFunArea *> toList() const { return m_areas; }
    QList<ETPhotoFunArea *>::const_iterator begin() const { return m_areas.cbegin(); }
    QList<ETPhotoFunArea *>::const_iterator end() const { return m_areas.cend(); }
    bool operator==(const ETPhotoFunAreaList &other) const { return m_areas == other.m_areas; }

    // Ordering. A stable sort: areas of equal z keep their list order.
    ETPhotoFunAreaList sortedByZPosition() const;
    void normalizeZPositions();
    // 0 for an empty list.
    double maxZPosition() const;
    double minZPosition() const;

    // Selection, in list order.
    ETPhotoFunAreaList areasOfType(int mask) const;
    ETPhotoFunAreaList areasOnPage(const ETPhotoFunPage *page) const;
    ETPhotoFunAreaList nonEmptyAreas(bool onlyNonEmpty) const;
    ETPhotoFunAreaList areasIntersecting(const QRect &rect, int mask) const;
    ETPhotoFunAreaList areasIntersecting(const ETPhotoFunAreaGeometry &geometry, int mask) const;
    ETPhotoFunArea *areaAt(const QPoint &point, int mask) const;
    ETPhotoFunArea *findArea(const QRect &rect, int mask) const;
    ETPhotoFunArea *findImageArea(const ETImage *image) const;
    bool containsImage(const ETImage *image) const;

    // Walking, in list order; null at the end or for an area that is not among them.
    ETPhotoFunArea *nextImageArea(const ETPhotoFunArea *area) const;
    ETPhotoFunArea *nextNonEmptyImageArea(const ETPhotoFunArea *area) const;
    ETPhotoFunArea *nextTextArea(const ETPhotoFunArea *area) const;
    ETPhotoFunArea *nextCalendarium(const ETPhotoFunArea *area) const;

    // No area of the list has content (an empty list has none).
    bool hasNoContent() const;
    // Image areas from the area on (itself included; all for null), optionally the empty ones.
    int countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const;
    int countEmptyImageAreas(int mask) const;

    // Takes the first area out and deletes it, until the list is empty.
    void deleteAll();
    // One memento per area, in list order.
    ETMementoList createMementos() const;
    // Every area of the mask leaves the list and is detached; nothing is deleted.
    void removeAreasOfType(int mask);
    void clearContents();
    void scaleAll(const QPointF &factors);
    // The calendar grids of a layout family that the template's first calendar slot's
    // layout belongs to take the slot's parameters, with a renderer of the new layout; the
    // other grids keep theirs. Nothing without a calendar slot.
    void applyCalendariumTemplate(const ETPhotoFunTemplate *photoFunTemplate);
    // Replaces the list's areas by a new layout's areas (the page as their parent): the
    // pictures of the filled frames go to the new frames in order, turned to keep their
    // look when the frames' rotations differ by a quarter or half turn; the old texts go to
    // the new text areas. A text the customer wrote that finds no new text area stays in
    // the list as it is. Then the other old areas but image backgrounds leave the list
    // detached (the caller keeps them for undo), the new ones are appended and z is
    // renumbered.
    void overwriteAreas(const ETPhotoFunAreaList &newAreas);

    // A page point in the area-local coordinates of an area of the list; (0, 0), with a log
    // line, for an area that is not in it.
    QPoint convertTemplatePoint2AreaTemplatePoint(const QPoint &point, const ETPhotoFunArea *area) const;
    // The handle under a page point. The walk goes from the last area to the first: an area
    // that holds the point covers the areas before it, whatever their z.
    ETPhotoFunAreaHandle handleAt(const QPoint &point, double scale) const;

private:
    ETPhotoFunArea *nextAreaOfType(const ETPhotoFunArea *area, int type) const;

    QList<ETPhotoFunArea *> m_areas;
};
