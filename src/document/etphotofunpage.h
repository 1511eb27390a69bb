#pragma once

#include "document/etmemento.h"
#include "document/etmementosubject.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunpageproperties.h"
#include "editor/etphotofunpagegeometry.h"

#include <QPointer>
#include <QSize>

class ETPhotoFunArea;
class ETPhotoFunPageBundle;
class ETPhotoFunPageListModel;
class ETPhotoFunTemplate;

// One page of a designed photo product: a book page, a cover part, a calendar month, a
// card face. It owns the areas in its list and its background, and keeps the properties of
// its page type. Its geometry, its place in a spread and its bundle come from the page list
// model that holds it; every change is announced to that model.
//
// A page taken out of its page list stays alive in the undo mementos that refer to it; the
// last of them frees it.
class ETPhotoFunPage : public ETMementoSubject
{
public:
    ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType);
    // Deletes the areas still in its list.
    ~ETPhotoFunPage() override;

    // Removes the background and content templates of the page and of the pages linked to
    // them, then detaches every area (spine texts included).
    virtual void clear();
    // From the page list model by page type and position; empty without a model.
    virtual ETPhotoFunPageGeometry geometry() const;
    virtual int pageType() const;
    virtual bool isSpine() const;
    virtual bool isCover() const;
    virtual bool isCalendarCover() const;
    virtual bool isPageType(int mask) const;
    // A cover type on the right or bottom.
    virtual bool isFrontCover() const;
    // A cover type on the left or top.
    virtual bool isBackCover() const;
    virtual bool isNormalPage() const;
    virtual int pageClass() const;
    virtual int areaTypeMask() const;
    virtual bool canMoveAreas() const;
    virtual bool canResizeAreas() const;
    virtual QSize outerSize() const;
    virtual QSize size() const;
    // The bleed margins: top, bottom, left, right.
    virtual ETPhotoFunPageGeometry::Margins margins() const;
    // Whether an overlapping area of the same kind on the bundle lies above (below) it.
    virtual bool canBringForward(const ETPhotoFunArea *area) const;
    virtual bool canSendBackward(const ETPhotoFunArea *area) const;
    // The background holds a template with "islocked" set.
    virtual bool isLocked() const;
    // Tested bit by bit from the lowest.
    virtual bool hasTemplateOfType(int mask) const;
    // Takes the template off the background and notifies.
    virtual void removeTemplate(ETPhotoFunTemplate *photoFunTemplate);
    virtual void removeBackgroundAndContent();

    ETPhotoFunPageListModel *model() const;
    ETPhotoFunBackground *background() { return &m_background; }
    const ETPhotoFunBackground *background() const { return &m_background; }
    const ETPhotoFunAreaList &areas() const { return m_areas; }
    ETPhotoFunAreaList areasOfType(int mask) const { return m_areas.areasOfType(mask); }
    bool containsArea(const ETPhotoFunArea *area) const { return m_areas.contains(area); }

    // The stored number for photo books, calendars and gifts, 0 for other products.
    int pageNumber() const;
    void setPageNumber(int number) { m_pageNumber = number; }
    // The page's place in its spread (ETPhotoFunPagePosition); 8 without a model.
    int pagePosition() const;
    // Empty without a model.
    ETPhotoFunPageBundle pageBundle() const;
    int orientation() const;
    ETMementoPtr createMemento();

    // With onTop the area goes above the highest area of its kind on the bundle (texts at
    // least at 1000); then it is appended.
    void addArea(ETPhotoFunArea *area, bool onTop);
    // Index -1 puts the area first.
    void insertArea(ETPhotoFunArea *area, qsizetype index);
    // Takes the area out of the list; it is neither deleted nor detached.
    void removeArea(ETPhotoFunArea *area);
    // Takes an area of the list out, deletes or detaches it and renumbers the z order of
    // the bundles that showed it. A detached area that no memento keeps is deleted too.
    void deleteArea(ETPhotoFunArea *area, bool destroy);
    void removeAreasOfType(int mask, bool destroy, bool includeSpineText);
    void removeAllAreas();
    // Only the page-change command and the converter change a page's type.
    void setPageType(int pageType);
    // Gives the areas of the page the list order and the exact z positions of a page
    // memento's areas; areas the memento does not know follow in their present order.
    // Restoring area by area cannot bring back the stacking of a whole page.
    void restoreAreaOrder(const ETMementoList &areaMementos);

    // Called by an area that changed: renumbers the z positions of the bundle and announces
    // the page's change.
    void areaChanged(ETPhotoFunArea *area);
    void normalizeBundleZOrder();
    void notifyChanged();
    // Switching updates on with a change pending announces it at once.
    void setUpdatesEnabled(bool enabled);

protected:
    bool isDetachedFromDocument() const override;

private:
    friend class ETPhotoFunPageListModel;

    // The page list model takes the page out of its list (true) or back into it (false).
    void setDetached(bool detached) { m_detached = detached; }
    // Ends an area's detached state when the page takes it.
    void takeArea(ETPhotoFunArea *area);

    ETPhotoFunBackground m_background;
    ETPhotoFunAreaList m_areas;
    int m_pageNumber = 0;
    // A page that outlives its document in the undo history has no model any more.
    QPointer<ETPhotoFunPageListModel> m_model;
    ETPhotoFunPageProperties m_properties;
    bool m_updatesEnabled = true;
    bool m_changePending = false;
    bool m_detached = false;
};
