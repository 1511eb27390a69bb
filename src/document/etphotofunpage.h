#pragma once

#include "document/etmemento.h"
#include "document/etmementosubject.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "catalog/etphotofunpagegeometry.h"
#include "document/etphotofunpageproperties.h"
#include "items/etdroppedpictures.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class ETAbstractItem;
class ETImage;
class ETPhotoFunArea;
class ETPageEditor;
class ETPhotoFunPageBundle;
class ETPhotoFunPageListModel;
class ETPhotoFunTemplate;
class ETPhotoFunTemplateList;
class QMimeData;

// One page of a designed photo product: a book page, a cover part, a calendar month, a
// card face. It owns the areas in its list and its background, and keeps the properties of
// its page type, which decide the templates, pictures and edits it admits. Its geometry,
// its place in a spread and its bundle come from the page list model that holds it; every
// change is announced to that model. A page outside a model has position 8, an empty
// bundle and no geometry, and announces nothing.
//
// A page taken out of its page list stays alive in the undo mementos that refer to it; the
// last of them frees it.
class ETPhotoFunPage : public ETMementoSubject
{
public:
    // Flags of setTemplate and setTemplates.
    enum TemplateFlag {
        // The template's text areas are left out (theme contents keep theirs).
        WithoutTexts = 0x2,
        KeepImageBackgrounds = 0x4,
        // Applies the template over the page's template lock.
        Force = 0x10,
        // A theme content without areas of its own keeps the page's areas.
        KeepAreas = 0x20,
        WithoutAreas = 0x40,
    };

    ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType);
    // Applies the two templates (setTemplate with no flags) and stores the page number.
    ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType, ETPhotoFunTemplate *firstTemplate,
                   ETPhotoFunTemplate *secondTemplate, int pageNumber);
    // Deletes the areas still in its list.
    ~ETPhotoFunPage() override;

    // Removes the background and content templates of the page and of the pages linked to
    // them, then detaches every area (spine texts included).
    virtual void clear();
    // From the page list model by page type and position; empty without a model.
    virtual ETPhotoFunPageGeometry geometry() const;
    virtual int pageType() const;
    virtual bool isSpine() const;
    // Front cover, back cover or spine.
    virtual bool isCover() const;
    virtual bool isCalendarCover() const;
    virtual bool isPageType(int mask) const;
    // A cover type on the right or bottom.
    virtual bool isFrontCover() const;
    // A cover type on the left or top.
    virtual bool isBackCover() const;
    virtual bool isNormalPage() const;
    // A back cover of a product type that prints a barcode on it.
    virtual bool carriesBarcode() const;
    // Where the barcode is printed on such a page, in page units: 380 by 160, centred, its
    // centre 100 above the bottom edge. Empty on a page without barcode.
    QRect barcodeRect() const;
    virtual int pageClass() const;
    virtual int areaTypeMask() const;
    // Pictures go to canAcceptImages, "text/template-list" data to canAcceptTemplates;
    // anything else is refused.
    virtual bool canAcceptDrop(const QMimeData *data, const ETPhotoFunAreaList &targetAreas) const;
    virtual bool canAcceptTemplates(const ETPhotoFunTemplateList &templates) const;
    // By the template's category; `flags` 1 lets layouts ignore the cover rule.
    virtual bool canAcceptTemplate(const ETPhotoFunTemplate *photoFunTemplate, int flags) const;
    virtual bool canAcceptBackgroundTemplate(const ETPhotoFunTemplate *photoFunTemplate) const;
    virtual bool canAcceptCalendarTemplate(const ETPhotoFunTemplate *photoFunTemplate) const;
    // Pictures anywhere and no theme content on the page.
    virtual bool canTakeImageBackground() const;
    // Greeting-card and unknown content types are refused on a locked page.
    virtual bool canAcceptLayout(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const;
    // On a locked page every picture needs an image area of its own among the targets.
    virtual bool canAcceptImages(const QList<ETImage *> &images, const ETPhotoFunAreaList &targetAreas) const;
    // The same for what drag data names, without listing its folders: a folder may hold
    // pictures, and the drop decides by the pictures found in it.
    bool canAcceptDroppedPictures(const ETDroppedPictures::Names &names, const ETPhotoFunAreaList &targetAreas) const;
    virtual bool canMoveAreas() const;
    virtual bool canResizeAreas() const;
    virtual QSize outerSize() const;
    virtual QSize size() const;
    // The bleed margins: top, bottom, left, right.
    virtual ETPhotoFunPageGeometry::Margins margins() const;
    // Every area of the bundle whose overlap class with the whole page meets the flags;
    // areas of neighbouring pages reaching into this one included.
    virtual ETPhotoFunAreaList visibleAreas(int flags) const;
    // Every template fits the page's place and kind.
    virtual bool canApplyTemplates(const ETPhotoFunTemplateList &templates, int flags) const;
    // Refused over the template lock unless forced.
    virtual bool canApplyTemplate(const ETPhotoFunTemplate *photoFunTemplate, int flags) const;
    // Whether an overlapping area of the same kind on the bundle lies above (below) it.
    virtual bool canBringForward(const ETPhotoFunArea *area) const;
    virtual bool canSendBackward(const ETPhotoFunArea *area) const;
    // Image backgrounds reaching onto this page (and the bundle's, onSpread) go; a new one
    // takes the photo.
    virtual void setImageBackground(ETImage *image, bool onSpread, bool autoCorrection);
    // The frame's photo as background, turned by the frame's nearest quarter turn.
    virtual void setImageBackgroundFromArea(ETPhotoFunArea *area, bool onSpread);
    // The background holds a template with "islocked" set.
    virtual bool isLocked() const;
    // Tested bit by bit from the lowest.
    virtual bool hasTemplateOfType(int mask) const;
    virtual bool hasBackgroundMask() const;
    virtual bool hasForegroundMask() const;
    // Takes the template off the background and notifies.
    virtual void removeTemplate(ETPhotoFunTemplate *photoFunTemplate);
    // Forgets the names kept for missing templates of the content types and notifies.
    void removeMissingTemplates(int mask);
    virtual void removeBackgroundAndContent();
    virtual bool hasImageBackground() const;

    ETPhotoFunPageListModel *model() const;
    ETPhotoFunBackground *background() { return &m_background; }
    const ETPhotoFunBackground *background() const { return &m_background; }
    const ETPhotoFunAreaList &areas() const { return m_areas; }
    ETPhotoFunAreaList areasOfType(int mask) const { return m_areas.areasOfType(mask); }
    bool containsArea(const ETPhotoFunArea *area) const { return m_areas.contains(area); }
    int countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const;
    // The areas of the types on every page of the document.
    ETPhotoFunAreaList documentAreasOfType(int mask) const;
    // The background's rectangle holds the point.
    bool contains(const QPoint &point) const;
    ETPhotoFunArea *areaAt(const QPoint &point) const;

    // The stored number for photo books, calendars and gifts, 0 for other products.
    int pageNumber() const;
    void setPageNumber(int number) { m_pageNumber = number; }
    // The page's place in its spread (ETPhotoFunPagePosition); 8 without a model.
    int pagePosition() const;
    // Empty without a model.
    ETPhotoFunPageBundle pageBundle() const;
    int orientation() const;
    int productCategory() const;
    QDate startDate() const;
    QDate secondDate() const;
    // The month the page shows: the start month for a front cover, else one month per
    // two rows from row 2 (one less in a one-page calendar).
    QDate calendarDate() const;
    QDate secondCalendarDate() const;
    bool isTemplateLocked() const { return m_templateLocked; }
    void setTemplateLocked(bool locked) { m_templateLocked = locked; }

    // A filled picture or text, an image background or a theme content.
    bool hasContent() const;
    // No picture or no text on the bundle, or its first picture starts above its first text.
    bool isImageAboveText() const;
    QList<ETPhotoFunTemplate *> backgroundTemplates() const;
    QList<ETPhotoFunTemplate *> backgroundTemplates(int mask) const;
    bool backgroundPaintsToFront() const;
    // Of the content background; invalid (highlight) and yellow (frame) without one.
    QColor frameHighlightColor() const;
    QColor frameColor() const;
    // The page and the one before it carry templates of the type from one linked chain.
    bool sharesTemplateWithPreviousPage(int contentType) const;
    // A picture put in may adapt its frame: the editor's active page is no cover and the
    // page is numbered.
    bool mayAdjustFrameToImage() const;
    int zOrderOf(const ETPhotoFunArea *area) const;
    ETMementoPtr createMemento();
    // "Seite n".
    static QString numberedPageName(const ETPhotoFunPage *page);
    QString displayName() const;
    bool pageNumbersVisible() const;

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
    void removeAllAreasExceptSpineText();
    void clearContent();
    // Empties the areas, removes the image backgrounds and the theme contents.
    void clearDesign();
    // Image backgrounds reaching onto this page leave their pages.
    void removeImageBackgrounds();
    // Areas of the other pages of the bundle move here, their geometry carried over.
    void moveAreasToThisPage(const ETPhotoFunAreaList &areas);
    // Areas of the bundle lying mostly on this page move here.
    void collectOverlappingAreas();

    // Into the area, or the first image area; the photo goes into the pool. Null for an
    // item that is no photo or when there is no image area. A photo the frame refuses (a
    // damaged picture) stays out of the pool.
    ETPhotoFunArea *insertImage(ETAbstractItem *item, ETPhotoFunArea *area);
    // Fills image areas from startArea on (the first when null) with the photos from
    // startIndex on, skipping filled frames when onlyEmpty; withTexts gives the text areas
    // the photos' descriptions. With a controller the last filled frame becomes active and
    // the change is one undo step. The number of photos taken.
    int insertImages(ETPageEditor *controller, const QList<ETImage *> &images, ETPhotoFunArea *startArea,
                     bool withTexts, int startIndex, bool onlyEmpty);

    // The first area of the list afterwards; null when nothing was applied.
    ETPhotoFunArea *setTemplate(ETPhotoFunTemplate *photoFunTemplate, int flags);
    // Whether a template was applied.
    bool setTemplates(const ETPhotoFunTemplateList &templates, int flags);

    void bringForward(ETPhotoFunArea *area);
    void sendBackward(ETPhotoFunArea *area);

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
    bool isDocumentLoading() const;

private:
    friend class ETPhotoFunPageListModel;

    // The page list model takes the page out of its list (true) or back into it (false).
    void setDetached(bool detached) { m_detached = detached; }
    // Ends an area's detached state when the page takes it.
    void takeArea(ETPhotoFunArea *area);
    // A locked design takes pictures only into its frames, one frame for each.
    bool canAcceptImageCountOnLockedPage(qsizetype count, const ETPhotoFunAreaList &targetAreas) const;
    // The templates of the content type on this page and the pages linked to it; outside
    // a model only this page's.
    void removeLinkedTemplatesOfType(int contentType);
    // The pages of the bundle; the page alone outside a model.
    QList<ETPhotoFunPage *> bundlePagesOrSelf() const;
    // A moved z position: the bundle's order around it, then renumbered.
    void moveInZOrder(ETPhotoFunArea *area, bool up);

    ETPhotoFunBackground m_background;
    ETPhotoFunAreaList m_areas;
    int m_pageNumber = 0;
    bool m_templateLocked = false;
    // A page that outlives its document in the undo history has no model any more.
    QPointer<ETPhotoFunPageListModel> m_model;
    ETPhotoFunPageProperties m_properties;
    bool m_updatesEnabled = true;
    bool m_changePending = false;
    bool m_detached = false;
};
