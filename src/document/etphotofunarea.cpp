/*
 * Holds the state common to everything placed on a page and passes its changes on to the pages.
 * Position, rotation and geometry changes end in notifyChange(), which calls areaChanged() on the
 * pages of the bundle or keeps the change pending while updates are off. The setters for border
 * and effects, and scaleBy(), only store, so their caller has to notify. Editing permissions go
 * back to isResizable(), and pointer hits are searched in the list from handles(). For undo,
 * applyMemento() writes a whole snapshot back and notifies once.
 */
#include "document/etphotofunarea.h"

#include "core/etconfigeditor.h"
#include "document/etcommandarea.h"
#include "document/etdocumentdialogs.h"
#include "document/etmementoarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etundomanager.h"


namespace {

// Built on first use and shared by the constructor and resetBorder(), so both start from the same
// colour.
const QColor &areaDefaultBorderColor()
{
    static const QColor color(QStringLiteral("#808080"));
    return color;
}

} // namespace

ETPhotoFunAreaHandle::ETPhotoFunAreaHandle(int kind, const QRect &rect, ETPhotoFunArea *area)
    : m_kind(kind)
    , m_rect(rect)
    , m_area(area)
{
}

ETPhotoFunArea::ETPhotoFunArea(ETPhotoFunPage *page, const QRect &rect, int rotation, bool editable)
    : ETPhotoFunArea(ETPhotoFunAreaGeometry(page, rect, rotation), editable)
{
}

ETPhotoFunArea::ETPhotoFunArea(const ETPhotoFunAreaGeometry &geometry, bool editable)
    : m_geometry(geometry)
    , m_editable(editable)
    , m_borderColor(areaDefaultBorderColor())
{
}

ETPhotoFunArea::~ETPhotoFunArea()
{
    m_geometry = ETPhotoFunAreaGeometry();
}

// Does not notify, and afterwards bundlePages() is empty: a caller that needs the old pages must
// fetch them first.
void ETPhotoFunArea::detachFromPage()
{
    m_geometry = ETPhotoFunAreaGeometry();
    m_detached = true;
}

void ETPhotoFunArea::contentChanged()
{
}

// Checks no permission; moveBy() does that before calling it.
void ETPhotoFunArea::setPosition(const QRect &rect)
{
    m_geometry.setRectangle(rect);
    notifyChange();
}

ETPhotoFunPage *ETPhotoFunArea::parentPage() const
{
    return m_geometry.page();
}

bool ETPhotoFunArea::startEditing()
{
    return false;
}

void ETPhotoFunArea::moveContent(const QPoint &)
{
}

void ETPhotoFunArea::moveBy(const QPoint &offset)
{
    if (isMovable())
        setPosition(m_geometry.rect().translated(offset));
}

void ETPhotoFunArea::zoomIn()
{
}

void ETPhotoFunArea::zoomOut()
{
}

bool ETPhotoFunArea::canZoomIn() const
{
    return false;
}

bool ETPhotoFunArea::canZoomOut() const
{
    return false;
}

bool ETPhotoFunArea::canRotateContent() const
{
    return false;
}

bool ETPhotoFunArea::canEditContent() const
{
    return false;
}

void ETPhotoFunArea::centerContent()
{
}

void ETPhotoFunArea::optiFillContent()
{
}

void ETPhotoFunArea::clearContent()
{
}

void ETPhotoFunArea::editContent()
{
}

// Negative on purpose: qualityLevel() turns it into -1, not applicable.
double ETPhotoFunArea::effectiveResolution() const
{
    return -0.1;
}

bool ETPhotoFunArea::isQualityOk() const
{
    // As unsigned, -1 becomes the largest value and passes, so areas without a resolution count as
    // good; 0 and 1 fail.
    return unsigned(qualityLevel()) > 1;
}

ETPhotoFunAreaHandle ETPhotoFunArea::handleAt(double scale, const ETPhotoFunAreaGeometry &probe) const
{
    // Any other probe size finds no handle.
    if (probe.rect().size() != QSize(1, 1))
        return {};
    for (const ETPhotoFunAreaHandle &handle : handles(scale)) {
        // Handle rectangles are area-local and the probe is in page coordinates, so each rectangle
        // is tied to this area before the overlap is measured.
        if (ETPhotoFunAreaGeometry(this, handle.rect()).overlap(probe) != 0)
            return handle;
    }
    return {};
}

// The first hit wins, which matters where handles overlap. At scale 1, the point (-6, -6) lies in
// both the top left handle (-12 to -5) and the left move strip (-8 to -1); the corner handle comes
// first in the list and is returned.
ETPhotoFunAreaHandle ETPhotoFunArea::handleAtLocal(double scale, const QPoint &localPoint) const
{
    for (const ETPhotoFunAreaHandle &handle : handles(scale)) {
        if (handle.rect().contains(localPoint))
            return handle;
    }
    return {};
}

QList<ETPhotoFunAreaHandle> ETPhotoFunArea::handles(double scale) const
{
    // A view too small for a positive scale shows no handles.
    if (!isResizable() || scale <= 0)
        return {};
    // The member sizes are screen pixels; dividing by the scale gives page units, so handles look
    // equally large at every zoom. At scale 0.5, 8 pixels become 16 units.
    const double g = m_handleGap / scale;
    const double h = m_handleSize / scale;
    const double b = m_moveStripWidth / scale;
    const QRect rect = m_geometry.rect();
    const double w = rect.width();
    const double hh = rect.height();
    // The query is const, but a handle carries a changeable pointer to its area.
    auto *self = const_cast<ETPhotoFunArea *>(this);
    auto handle = [self](int kind, double x, double y, double width, double height) {
        return ETPhotoFunAreaHandle(kind, QRect(int(x), int(y), int(width), int(height)), self);
    };
    // The centres of the resize handles lie one gap outside the edges. At scale 1 and width 100,
    // left is -8 - 4 = -12 and right is 100 + 8 - 4 = 104.
    const double left = -g - h / 2;
    const double right = w + g - h / 2;
    const double top = -g - h / 2;
    const double bottom = hh + g - h / 2;
    const double middleX = w / 2 - h / 2;
    const double middleY = hh / 2 - h / 2;
    // The order is the search order of handleAt() and handleAtLocal(): moving the strips to the
    // front would let them cover parts of the corner handles. The two side strips reach one strip
    // width past the top and bottom, so the corners of the frame are covered too.
    return {
        handle(ETPhotoFunAreaHandle::TopLeft, left, top, h, h),
        handle(ETPhotoFunAreaHandle::Top, middleX, top, h, h),
        handle(ETPhotoFunAreaHandle::TopRight, right, top, h, h),
        handle(ETPhotoFunAreaHandle::Left, left, middleY, h, h),
        handle(ETPhotoFunAreaHandle::Right, right, middleY, h, h),
        handle(ETPhotoFunAreaHandle::BottomLeft, left, bottom, h, h),
        handle(ETPhotoFunAreaHandle::Bottom, middleX, bottom, h, h),
        handle(ETPhotoFunAreaHandle::BottomRight, right, bottom, h, h),
        // Inside the area, below the top edge, at the end of the stem drawn from it.
        handle(ETPhotoFunAreaHandle::Rotation, middleX, 3 * g - h / 2, h, h),
        handle(ETPhotoFunAreaHandle::MoveStrip, 0, -b, w, b),
        handle(ETPhotoFunAreaHandle::MoveStrip, 0, hh, w, b),
        handle(ETPhotoFunAreaHandle::MoveStrip, -b, -b, b, hh + 2 * b),
        handle(ETPhotoFunAreaHandle::MoveStrip, w, -b, b, hh + 2 * b),
    };
}

bool ETPhotoFunArea::isEmptyImageFrame() const
{
    return false;
}

bool ETPhotoFunArea::isEmptyImageBackground() const
{
    return false;
}

bool ETPhotoFunArea::hidesDecoration() const
{
    return false;
}

bool ETPhotoFunArea::isText() const
{
    return false;
}

bool ETPhotoFunArea::isCalendarium() const
{
    return false;
}

bool ETPhotoFunArea::isImage() const
{
    return false;
}

bool ETPhotoFunArea::isImageBackground() const
{
    return false;
}

bool ETPhotoFunArea::isOfType(int mask) const
{
    // With the mask ImageType | TextType = 6, a text area (4) matches and a calendar grid (8) does
    // not.
    return (mask & areaType()) > 0;
}

void ETPhotoFunArea::applyMemento(const ETMemento *memento)
{
    // A null memento or one of another kind leaves the area unchanged.
    const auto *area = dynamic_cast<const ETMementoArea *>(memento);
    if (!area)
        return;
    m_geometry = area->position();
    // With a saved z of 3 the area gets 2.9, which sorts above 2 and below whatever holds 3 now.
    m_geometry.setZPosition(m_geometry.zPosition() - 0.1);
    // A snapshot with a page puts the area back in the document; one without leaves the detached
    // flag as it is.
    if (m_geometry.page())
        m_detached = false;
    m_editable = area->isEditable();
    m_effects = area->effects();
    m_borderWidth = area->borderWidth();
    m_borderColor = area->borderColor();
    // Runs before the pages are told, so that a derived kind can adapt to the restored state
    // before they react.
    contentChanged();
    notifyChange();
}

void ETPhotoFunArea::rotateContentCounterClockwise()
{
}

void ETPhotoFunArea::rotateContentClockwise()
{
}

ETImage *ETPhotoFunArea::image() const
{
    return nullptr;
}

// A derived kind that does not override this counts as background, and canPullUp() and
// canPushDown() then refuse it.
int ETPhotoFunArea::areaType() const
{
    return BackgroundType;
}

void ETPhotoFunArea::showSamePicture(ETImage *)
{
}

// Stores without notifying, unlike setPosition().
void ETPhotoFunArea::scaleBy(const QPointF &factors)
{
    m_geometry.scaleRect(factors);
}

ETPhotoFunAreaGeometry ETPhotoFunArea::position() const
{
    return m_geometry;
}

bool ETPhotoFunArea::canPullUp() const
{
    // Backgrounds and placeholders keep their place in the stack, whatever the page would allow.
    // An area without a page cannot be moved in it either.
    if (isOfType(BackgroundType | DummyType))
        return false;
    ETPhotoFunPage *page = parentPage();
    return page && page->canBringForward(this);
}

bool ETPhotoFunArea::canPushDown() const
{
    if (isOfType(BackgroundType | DummyType))
        return false;
    ETPhotoFunPage *page = parentPage();
    return page && page->canSendBackward(this);
}

void ETPhotoFunArea::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    notifyChange();
}

// The permissions to move, rotate and delete call this, so overriding it changes them as well
// unless they are overridden too.
bool ETPhotoFunArea::isResizable() const
{
    ETPhotoFunPage *page = parentPage();
    if (page && page->isLocked())
        return false;
    return m_editable;
}

bool ETPhotoFunArea::isMovable() const
{
    return isResizable();
}

bool ETPhotoFunArea::isRotatable() const
{
    return isResizable();
}

bool ETPhotoFunArea::isDeletable() const
{
    return isResizable();
}

QSize ETPhotoFunArea::defaultSize() const
{
    return QSize(100, 100);
}

void ETPhotoFunArea::assureContentFills()
{
    optiFillContent();
}

ETImageFXs ETPhotoFunArea::effects() const
{
    return m_effects;
}

void ETPhotoFunArea::setEffects(ETImageFXs effects)
{
    m_effects = effects;
}

void ETPhotoFunArea::notifyChange()
{
    // Set before the check, so that a change made while updates are off is remembered. However
    // many there are, setUpdatesEnabled(true) sends one notification for them.
    m_changePending = true;
    if (!m_updatesEnabled)
        return;
    for (ETPhotoFunPage *page : bundlePages())
        page->areaChanged(this);
    m_changePending = false;
}

void ETPhotoFunArea::setUpdatesEnabled(bool enabled)
{
    m_updatesEnabled = enabled;
    if (enabled && m_changePending)
        notifyChange();
}

// With notify false the pages hear nothing, and telling them is left to the caller.
void ETPhotoFunArea::setZPosition(double z, bool notify)
{
    if (z == m_geometry.zPosition())
        return;
    m_geometry.setZPosition(z);
    if (notify)
        notifyChange();
}

void ETPhotoFunArea::setGeometry(const ETPhotoFunAreaGeometry &geometry)
{
    m_geometry = geometry;
    // A geometry with a page ends the detached state; one without does not begin it, since only
    // detachFromPage() sets the flag.
    if (m_geometry.page())
        m_detached = false;
    notifyChange();
}

// Turns the area even when it is not rotatable; the two quarter turns below check that first.
void ETPhotoFunArea::rotateBy(int degrees)
{
    m_geometry.addRotation(degrees);
    notifyChange();
}

void ETPhotoFunArea::rotateClockwise()
{
    if (!isRotatable())
        return;
    m_geometry.addRotation(90);
    notifyChange();
}

void ETPhotoFunArea::rotateCounterClockwise()
{
    if (!isRotatable())
        return;
    // A quarter turn back is written as three quarters forward, so the angle added stays positive.
    m_geometry.addRotation(270);
    notifyChange();
}

int ETPhotoFunArea::qualityLevel() const
{
    const double resolution = effectiveResolution();
    if (resolution < 0)
        return -1;
    ETPhotoFunPage *page = parentPage();
    const double factor = page ? page->background()->initialQualityFactor() : 1.0;
    const double degression = page ? page->background()->qualityDegression() : 2.0;
    // Level 4 needs the full factor, and each level below needs less by the degression. Without a
    // page (factor 1, degression 2), a resolution of 0.3 goes to 0.6 at level 3 and 1.2 at level
    // 2, so the result is 2. The test for level > 0 ends the loop for a resolution of 0, which no
    // multiplication raises.
    double h = resolution / factor;
    int level = 4;
    while (h < 1 && level > 0) {
        h *= degression;
        --level;
    }
    return level;
}

void ETPhotoFunArea::setBorderWidth(int width)
{
    if (width >= 0)
        m_borderWidth = width;
}

void ETPhotoFunArea::setBorderColor(const QColor &color)
{
    if (color.isValid())
        m_borderColor = color;
}

void ETPhotoFunArea::resetBorder()
{
    m_borderWidth = 0;
    m_borderColor = areaDefaultBorderColor();
}

void ETPhotoFunArea::applyDefaultBorder()
{
    // Both permissions are needed; a fixed area loses the border it had instead of keeping it.
    if (!isMovable() || !isRotatable()) {
        resetBorder();
        return;
    }
    const ETConfigEditor *settings = ETConfigEditor::instance();
    m_borderWidth = settings->defaultBorderWidth;
    m_borderColor = settings->defaultBorderColor;
}

void ETPhotoFunArea::editBorder()
{
    int width = m_borderWidth;
    QColor color = m_borderColor;
    int scope = 0;
    // Cancelling returns before the undo macro is opened, so it leaves no undo step.
    if (!ETDocumentDialogs::instance()->borderSettings(&width, &color, &scope))
        return;

    ETPhotoFunAreaList areas;
    ETPhotoFunPage *page = parentPage();
    // Scope 0 is this area, 1 its page and 2 the whole model. Without a page, scopes 1 and 2 leave
    // the list empty and nothing changes.
    if (scope == 0)
        areas.append(this);
    else if (scope == 1 && page)
        areas = page->areasOfType(AllTypes);
    else if (scope == 2 && page && page->model())
        areas = page->model()->areas(AllTypes);

    ETUndoManager *undo = ETUndoManager::instance();
    const QString macro = QStringLiteral("Rahmen austauschen");
    undo->beginMacro(macro);
    for (ETPhotoFunArea *area : areas) {
        // Page and document scope can bring in areas that are not editable; they keep their
        // border.
        if (!area->isEditable())
            continue;
        // The snapshots must enclose both setters: taken later, the first would already hold the
        // new border and undo would change nothing. The setters do not notify, so each area does
        // so once, after its second snapshot.
        ETMementoPtr before = area->createMemento();
        area->setBorderWidth(width);
        area->setBorderColor(color);
        undo->push(new ETCommandModifyArea(tr("Inhalt verschieben"), before, area->createMemento()));
        area->notifyChange();
    }
    undo->endMacro(macro);
}

bool ETPhotoFunArea::hasUnitSize() const
{
    return positionRect().size() == QSize(1, 1);
}

bool ETPhotoFunArea::hasValidSize() const
{
    const QRect rect = positionRect();
    return rect.width() > 0 && rect.height() > 0;
}

bool ETPhotoFunArea::contains(const QPoint &point) const
{
    return m_geometry.rect().contains(point);
}

// Goes through the virtual position(), so a derived kind that overrides it is respected, while
// contains() reads the stored rectangle directly.
QRegion ETPhotoFunArea::region() const
{
    return position().region();
}

// The empty list without a page makes notifyChange() harmless for an area that is not placed.
QList<ETPhotoFunPage *> ETPhotoFunArea::bundlePages() const
{
    ETPhotoFunPage *page = parentPage();
    return page ? page->pageBundle().pages() : QList<ETPhotoFunPage *>();
}

bool ETPhotoFunArea::isDetachedFromDocument() const
{
    // Both conditions count: a new area that was never on a page has no page either, but its flag
    // is false, so it is not treated as detached.
    return m_detached && !m_geometry.page();
}
