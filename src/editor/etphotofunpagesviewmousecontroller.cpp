/*
 * Runs the pointer events of one view through a state machine kept in m_action. Moves without a
 * running edit work out which Over state applies, a press turns that state into an edit, further
 * moves apply steps to the active area, and a release records the result and returns to Idle. The
 * steps build on shared start values: a memento for undo, the start size and rectangles, and the
 * last pointer position, which may be updated only after a step has used it. Selection, highlight
 * and grid settings come from the canvas services, coordinates and scale from the view.
 */
#include "editor/etphotofunpagesviewmousecontroller.h"

#include "core/etmath.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofunpagesview.h"
#include "items/etimagelist.h"
#include "ui/etcursorregistry.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

// The point of a rectangle that a resize with the handle keeps in place.
QPoint mouseResizeReference(const QRect &rect, int handle)
{
    const QPoint centre = rect.center();
    // A corner handle holds the diagonally opposite corner, a side handle the middle of the
    // opposite side. resizeStep() compares this point before and after a resize to see how far the
    // rectangle has drifted.
    switch (handle) {
    case ETPhotoFunAreaHandle::TopLeft: return rect.bottomRight();
    case ETPhotoFunAreaHandle::Top: return QPoint(centre.x(), rect.bottom());
    case ETPhotoFunAreaHandle::TopRight: return rect.bottomLeft();
    case ETPhotoFunAreaHandle::Left: return QPoint(rect.right(), centre.y());
    case ETPhotoFunAreaHandle::Right: return QPoint(rect.left(), centre.y());
    case ETPhotoFunAreaHandle::BottomLeft: return rect.topRight();
    case ETPhotoFunAreaHandle::Bottom: return QPoint(centre.x(), rect.top());
    case ETPhotoFunAreaHandle::BottomRight: return rect.topLeft();
    default: return rect.topLeft();
    }
}

// Halves go up for either sign: 1.5 becomes 2 and -1.5 becomes -1, where std::round would give -2.
int mouseRoundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

ETPhotoFunPagesViewMouseController::ETPhotoFunPagesViewMouseController(ETPhotoFunPagesView *view)
    : m_view(view)
{
}

ETPhotoFunPagesViewMouseController::~ETPhotoFunPagesViewMouseController()
{
    // Override cursors belong to the application, so one still pushed here would outlive the
    // controller.
    restoreCursors();
}

ETPhotoFunController *ETPhotoFunPagesViewMouseController::controller() const
{
    return m_view->controller();
}

ETPhotoFunCanvasServices *ETPhotoFunPagesViewMouseController::services() const
{
    return m_view->services();
}

// Qt keeps override cursors on a stack. Counting our own pushes lets this pop exactly those and
// leave cursors set by other code in place.
void ETPhotoFunPagesViewMouseController::restoreCursors()
{
    for (; m_overrideCursorCount > 0; --m_overrideCursorCount)
        QApplication::restoreOverrideCursor();
}

void ETPhotoFunPagesViewMouseController::pushCursor(const QCursor &cursor)
{
    QApplication::setOverrideCursor(cursor);
    ++m_overrideCursorCount;
}

// Changes state together with the cursor and the start values that belong to it. The press handler
// writes m_action directly instead and takes its own start values, so a new state that can be
// entered both ways needs its setup in both places.
void ETPhotoFunPagesViewMouseController::setAction(int code)
{
    // A move that finds the same state again ends here, so no second cursor is pushed and the
    // start values stay those of the first entry.
    if (code == m_action)
        return;
    restoreCursors();
    ETPhotoFunArea *active = services()->activeArea();
    const double angle = active ? active->rotation() : 0.0;
    switch (code) {
    case Idle:
        break;
    case NewImageArea:
    case NewTextArea:
    case Resizing:
    case OverResizeHandle:
        // Without an active area there is no cursor and no start value to take, but the action
        // still changes below.
        if (active == nullptr)
            break;
        pushCursor(ETCursorRegistry::instance()->resizeCursor(m_resizeHit.kind(), angle));
        m_startSize = active->size();
        m_resizeRect = active->positionRect();
        break;
    case OverFrame:
        pushCursor(QCursor(Qt::SizeAllCursor));
        break;
    case Moving:
        pushCursor(QCursor(Qt::SizeAllCursor));
        if (active)
            m_moveRect = active->positionRect();
        break;
    case OverActiveArea:
    case MovingContent:
    case OverOtherArea:
        pushCursor(QCursor(Qt::PointingHandCursor));
        break;
    case OverRotationHandle:
    case Rotating:
        pushCursor(ETCursorRegistry::instance()->cursor(ETCursorRegistry::Rotate, 0.0));
        // The press on the rotation handle does not take the size again, so rotationStep()
        // measures angles with the size stored here.
        if (active && code == OverRotationHandle)
            m_startSize = active->size();
        if (active && code == Rotating)
            m_moveRect = active->positionRect();
        break;
    default:
        break;
    }
    // The action is stored before the signal goes out, so a receiver that asks action() already
    // sees Idle.
    m_action = code;
    if (code == Idle)
        emit mouseActionFinished();
}

// Press, move and release leave this mode unchanged. It ends through a call with false, another
// setAction() or the pointer leaving the view; a call with false while already Idle emits no
// signal.
void ETPhotoFunPagesViewMouseController::startActionNewImageArea(bool on)
{
    if (on)
        setAction(NewImageArea);
    else
        setAction(Idle);
}

void ETPhotoFunPagesViewMouseController::startActionNewTextArea(bool on)
{
    if (on)
        setAction(NewTextArea);
    else
        setAction(Idle);
}

void ETPhotoFunPagesViewMouseController::startActionDeleteArea()
{
    services()->deleteArea();
}

ETPhotoFunAreaGeometry ETPhotoFunPagesViewMouseController::pointerGeometry() const
{
    return m_view->geometryAt(m_currentPoint);
}

// Gives the part of the active area under the pointer, or a default handle when there is no active
// area, no page for it or no page under the probe.
ETPhotoFunAreaHandle ETPhotoFunPagesViewMouseController::handleTest() const
{
    ETPhotoFunArea *active = services()->activeArea();
    if (active == nullptr || active->parentPage() == nullptr)
        return ETPhotoFunAreaHandle();
    const ETPhotoFunAreaGeometry probe = pointerGeometry();
    if (probe.page() == nullptr)
        return ETPhotoFunAreaHandle();
    // The probe is expressed on a page chosen by the view, so it has to be mapped to the page of
    // the active area before the two can be compared.
    return active->handleAt(m_view->scale(), probe.mapToPage(active->parentPage()));
}

// Besides answering, this stores the handle in m_resizeHit, from which setAction() picks the
// cursor and resizeStep() the side to move. A failed test leaves the earlier handle in place.
bool ETPhotoFunPagesViewMouseController::resizeHandleTest()
{
    const ETPhotoFunAreaHandle hit = handleTest();
    // The range check relies on the eight resize handles lying between TopLeft and BottomRight in
    // the enum.
    if (hit.kind() < ETPhotoFunAreaHandle::TopLeft || hit.kind() > ETPhotoFunAreaHandle::BottomRight
        || hit.area() != services()->activeArea())
        return false;
    // Permission is asked of the page that toCentrePage() gives for the pointer, not of the parent
    // page of the area.
    ETPhotoFunPage *page = pointerGeometry().toCentrePage().page();
    if (page == nullptr || !page->canResizeAreas())
        return false;
    m_resizeHit = hit;
    return true;
}

bool ETPhotoFunPagesViewMouseController::frameTest() const
{
    const ETPhotoFunAreaHandle hit = handleTest();
    if (hit.kind() != ETPhotoFunAreaHandle::MoveStrip || hit.area() != services()->activeArea())
        return false;
    ETPhotoFunPage *page = pointerGeometry().toCentrePage().page();
    return page != nullptr && page->canMoveAreas();
}

// Turning an area needs the same page permission as resizing it.
bool ETPhotoFunPagesViewMouseController::rotationHandleTest() const
{
    const ETPhotoFunAreaHandle hit = handleTest();
    if (hit.kind() != ETPhotoFunAreaHandle::Rotation || hit.area() != services()->activeArea())
        return false;
    ETPhotoFunPage *page = pointerGeometry().toCentrePage().page();
    return page != nullptr && page->canResizeAreas();
}

// Compares with the highlight rather than the pointer, so the answer is as recent as the last
// highlightTopmost(). With nothing highlighted both this and isOverOtherArea() are false.
bool ETPhotoFunPagesViewMouseController::isOverActiveArea() const
{
    ETPhotoFunArea *highlighted = services()->highlightedArea();
    return highlighted != nullptr && highlighted == services()->activeArea();
}

bool ETPhotoFunPagesViewMouseController::isOverOtherArea() const
{
    ETPhotoFunArea *highlighted = services()->highlightedArea();
    return highlighted != nullptr && highlighted != services()->activeArea();
}

ETPhotoFunArea *ETPhotoFunPagesViewMouseController::topmostArea(int mask) const
{
    const ETPhotoFunAreaGeometry probe = pointerGeometry();
    if (probe.page() == nullptr)
        return nullptr;
    return probe.topmostArea(mask);
}

void ETPhotoFunPagesViewMouseController::highlightTopmost(int mask)
{
    services()->setHighlightedPageAndArea(nullptr, topmostArea(mask));
}

int ETPhotoFunPagesViewMouseController::hover()
{
    // The highlight has to be set first, because the two area tests below read it.
    highlightTopmost(46);
    // Later tests overrule earlier ones, so the rotation handle wins over the move strip, that
    // over a resize handle, and each of them over the plain area beneath.
    int next = Idle;
    if (isOverOtherArea())
        next = OverOtherArea;
    if (isOverActiveArea())
        next = OverActiveArea;
    if (resizeHandleTest())
        next = OverResizeHandle;
    if (frameTest())
        next = OverFrame;
    if (rotationHandleTest())
        next = OverRotationHandle;
    return next;
}

void ETPhotoFunPagesViewMouseController::mousePressEvent(QMouseEvent *event)
{
    m_currentPoint = event->position().toPoint();
    m_button = event->button();
    ETPhotoFunArea *active = services()->activeArea();
    switch (m_action) {
    case Idle:
        // After a release the action stays Idle until the next move, so a second press on the same
        // spot looks up the area itself. It activates the area but starts no edit.
        if (ETPhotoFunArea *area = topmostArea(46))
            services()->setActivePageAndArea(nullptr, area, true);
        break;
    case OverResizeHandle:
        // Testing again at the press position also refreshes m_resizeHit. The pointer may have
        // gone from one handle to another without a change of state, so the cursor is rebuilt as
        // well.
        if (resizeHandleTest() && active) {
            restoreCursors();
            pushCursor(ETCursorRegistry::instance()->resizeCursor(m_resizeHit.kind(), active->rotation()));
            m_startSize = active->size();
            m_resizeRect = active->positionRect();
            m_action = Resizing;
        }
        break;
    case OverFrame:
        if (frameTest() && active) {
            restoreCursors();
            pushCursor(QCursor(Qt::SizeAllCursor));
            m_moveRect = active->positionRect();
            m_action = Moving;
        }
        break;
    case OverActiveArea:
        if (isOverActiveArea()) {
            restoreCursors();
            pushCursor(QCursor(Qt::PointingHandCursor));
            m_action = MovingContent;
        }
        break;
    case OverRotationHandle:
        if (rotationHandleTest() && active) {
            restoreCursors();
            pushCursor(ETCursorRegistry::instance()->cursor(ETCursorRegistry::Rotate, 0.0));
            m_moveRect = active->positionRect();
            m_action = Rotating;
        }
        break;
    case OverOtherArea:
        if (isOverOtherArea()) {
            if (ETPhotoFunArea *area = topmostArea(46))
                services()->setActivePageAndArea(nullptr, area, true);
            // If the activation took effect, the same press goes on as a content drag, so a
            // picture can be picked up without selecting its frame first.
            if (isOverActiveArea()) {
                restoreCursors();
                pushCursor(QCursor(Qt::PointingHandCursor));
                m_action = MovingContent;
            }
        }
        break;
    default:
        break;
    }
    // Read again because the press may have activated another area. The memento must show the area
    // that the coming edit changes, as it was before the first step.
    active = services()->activeArea();
    m_startMemento = active ? active->createMemento() : ETMementoPtr();
    m_contentMoved = false;
    m_lastPoint = m_currentPoint;
    event->accept();
}

void ETPhotoFunPagesViewMouseController::mouseMoveEvent(QMouseEvent *event)
{
    m_currentPoint = event->position().toPoint();
    m_button = event->button();
    int next = m_action;
    switch (m_action) {
    case Idle:
    case OverResizeHandle:
    case OverFrame:
    case OverActiveArea:
    case OverRotationHandle:
    case OverOtherArea:
        next = hover();
        break;
    case Resizing:
        highlightTopmost(14);
        resizeStep();
        break;
    case Moving:
        moveStep();
        break;
    case MovingContent: {
        highlightTopmost(46);
        ETPhotoFunArea *active = services()->activeArea();
        // Qt keeps sending moves to the widget while a button is held, with negative coordinates
        // to the left of it or above it. Only these two sides turn a content drag into a drag out;
        // past the right or bottom edge the picture goes on shifting.
        if ((m_currentPoint.x() < 0 || m_currentPoint.y() < 0) && active && active->isImage() && active->image()) {
            if (dragOut())
                next = Idle;
        } else {
            contentStep();
        }
        break;
    }
    case Rotating:
        highlightTopmost(14);
        rotationStep();
        break;
    default:
        break;
    }
    // During an edit next is still the current action, so this does nothing unless a hover found
    // another state or a picture was dragged out.
    setAction(next);
    m_lastPoint = m_currentPoint;
    event->accept();
}

// Uses up the memento, so a release followed by a leave cannot record the same edit twice. Without
// a start memento nothing is recorded.
void ETPhotoFunPagesViewMouseController::recordArea(const QString &text)
{
    ETPhotoFunArea *active = services()->activeArea();
    if (active == nullptr || !m_startMemento)
        return;
    ETUndoManager::instance()->pushModifyArea(text, m_startMemento, active->createMemento(), true);
    m_startMemento.reset();
}

void ETPhotoFunPagesViewMouseController::mouseReleaseEvent(QMouseEvent *event)
{
    m_currentPoint = event->position().toPoint();
    m_button = event->button();
    ETPhotoFunArea *active = services()->activeArea();
    bool handled = true;
    switch (m_action) {
    case Resizing:
        // One more step at the release position takes in the distance since the last move event.
        // It has to come before recordArea(), which captures the final state.
        resizeStep();
        if (active)
            active->setInfoTextVisible(false);
        recordArea(tr("Größe ändern"));
        services()->checkAreaNearBorder(active);
        break;
    case Moving:
        moveStep();
        if (active)
            active->setInfoTextVisible(false);
        recordArea(tr("Bereich verschieben"));
        services()->checkAreaNearBorder(active);
        break;
    case Rotating:
        rotationStep();
        if (active)
            active->setInfoTextVisible(false);
        recordArea(tr("Bereich drehen"));
        break;
    case MovingContent: {
        // The drop target is the area highlighted by the last move; the release does not look it
        // up again.
        ETPhotoFunArea *highlighted = services()->highlightedArea();
        if (highlighted && active && highlighted->isImage() && active->isImage()) {
            if (highlighted != active) {
                swapImages();
                services()->setActivePageAndArea(highlighted->parentPage(), highlighted, true);
            } else if (m_contentMoved) {
                // The picture was shifted inside its own frame: that is an edit to undo too.
                contentStep();
                recordArea(tr("Inhalt verschieben"));
            }
        } else {
            contentStep();
            recordArea(tr("Inhalt verschieben"));
        }
        break;
    }
    default:
        handled = false;
        break;
    }
    // Without a running edit the state is kept, so a hover state or a new area mode survives the
    // release.
    if (handled)
        setAction(Idle);
    if (active)
        active->notifyChange();

    // After a swap the target frame is the active area, so the hints below have to be about that
    // one.
    active = services()->activeArea();
    if (active && !active->isQualityOk()) {
        QToolTip::showText(event->globalPosition().toPoint(),
                           active->isText() ? tr("Der Text paßt nicht in das Textfeld!")
                                            : tr("Die Auflösung des Bildes ist zu niedrig um eine gute Qualität zu "
                                                 "erreichen!"));
    }
    auto *text = qobject_cast<ETPhotoFunAbstractTextArea *>(active);
    if (text && text->isSpineText())
        QToolTip::showText(event->globalPosition().toPoint(),
                           tr("Tragen Sie hier ihre Beschriftung für den Buchrücken ein."));
    event->accept();
}

void ETPhotoFunPagesViewMouseController::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_currentPoint = event->position().toPoint();
    const ETPhotoFunAreaGeometry probe = pointerGeometry();
    // Any area counts, an empty one too.
    if (probe.page() != nullptr && !probe.overlappingAreas(63, 7).isEmpty()) {
        services()->editContent();
        event->accept();
    } else {
        // An ignored event is offered by Qt to the parent widget.
        event->ignore();
    }
}

void ETPhotoFunPagesViewMouseController::leaveEvent(QEvent *)
{
    // Hover states get past this check too: they record nothing, but their cursor has to go.
    if (m_action == Idle)
        return;
    // An edit the pointer takes out of the view ends where it is, as one undo step.
    ETPhotoFunArea *active = services()->activeArea();
    switch (m_action) {
    case Resizing: recordArea(tr("Größe ändern")); break;
    case Moving: recordArea(tr("Bereich verschieben")); break;
    case Rotating: recordArea(tr("Bereich drehen")); break;
    case MovingContent:
        if (m_contentMoved)
            recordArea(tr("Inhalt verschieben"));
        break;
    default: break;
    }
    if (active) {
        active->setInfoTextVisible(false);
        active->notifyChange();
    }
    // Ends as setAction(Idle) does. Without the restore the override cursor would stay visible
    // over the rest of the application.
    restoreCursors();
    m_action = Idle;
    emit mouseActionFinished();
}

void ETPhotoFunPagesViewMouseController::wheelEvent(QWheelEvent *event)
{
    // Zooming needs an active area; without one the event is left to the parent widget.
    if (services()->activeArea() == nullptr) {
        event->ignore();
        return;
    }
    if (event->angleDelta().y() < 0)
        services()->zoomOut();
    else
        services()->zoomIn();
    event->accept();
}

QPoint ETPhotoFunPagesViewMouseController::snapToGrid(const QPoint &point, int spacing)
{
    // Also keeps the divisions below from dividing by zero.
    if (spacing <= 0)
        return point;
    // With a spacing of 50, 74 leaves a remainder of 24 and gives 50, while 75 leaves 25 and gives
    // 100. Division and remainder truncate towards zero in C++, so -80 has the quotient -1 and a
    // negative remainder and gives -50.
    auto snap = [spacing](int v) { return spacing * (v / spacing + ((v % spacing) >= spacing / 2 ? 1 : 0)); };
    return QPoint(snap(point.x()), snap(point.y()));
}

QPoint ETPhotoFunPagesViewMouseController::snapped(const QPoint &point) const
{
    if (!services()->isGridEnabled())
        return point;
    return snapToGrid(point, services()->gridSpacing());
}

// Puts one corner of the area, as it lies on the page after turning, onto the grid. The result is
// the unrotated rectangle that belongs to it, in its old size.
QRect ETPhotoFunPagesViewMouseController::snapRotatedRect(const QRect &rect, int rotation) const
{
    if (!services()->isGridEnabled())
        return rect;
    // Brings negative and large angles into 0 to 359: -30 becomes 330, which is quadrant 3 and
    // selects the top right corner.
    const int angle = ((rotation % 360) + 360) % 360;
    const int quadrant = angle / 90;
    QPoint corner;
    switch (quadrant) {
    case 0: corner = rect.topLeft(); break;
    case 1: corner = rect.bottomLeft(); break;
    case 2: corner = rect.bottomRight(); break;
    default: corner = rect.topRight(); break;
    }
    const QPoint turned = ETMath::rotatePoint(corner, angle, rect.center());
    const QPoint grid = snapped(turned);
    const QRect shifted = rect.translated(grid - turned);
    // The shift moves the centre too, so turning back has to use the shifted centre; the old one
    // would give a corner that does not fit the rectangle.
    const QPoint target = ETMath::rotatePoint(grid, -angle, shifted.center());
    QRect result = rect;
    switch (quadrant) {
    case 0: result.moveTopLeft(target); break;
    case 1: result.moveBottomLeft(target); break;
    case 2: result.moveBottomRight(target); break;
    default: result.moveTopRight(target); break;
    }
    return result;
}

QPoint ETPhotoFunPagesViewMouseController::scaledDelta() const
{
    const double factor = m_view->scale();
    // The view reports 0 or less when it is too small to show anything, which would make the
    // divisions below meaningless.
    if (factor <= 0.0)
        return QPoint();
    const QPoint delta = m_currentPoint - m_lastPoint;
    // Converts widget pixels to page units: 3 pixels at scale 0.5 are 6 units.
    return QPoint(mouseRoundHalfUp(delta.x() / factor), mouseRoundHalfUp(delta.y() / factor));
}

void ETPhotoFunPagesViewMouseController::resizeStep()
{
    ETPhotoFunArea *area = services()->activeArea();
    const ETPhotoFunAreaGeometry probe = pointerGeometry();
    if (area == nullptr || area->parentPage() == nullptr || probe.page() == nullptr)
        return;
    const int rotation = area->rotation();
    // The pointer is snapped while still in page coordinates, where the grid lies, and then turned
    // back around the centre of the area. From here on the handles can be treated as if the area
    // were not rotated.
    const QPoint p = ETMath::rotatePoint(snapped(probe.mapToPage(area->parentPage()).rect().topLeft()), -rotation,
                                         area->positionRect().center());
    const QSize min = area->defaultSize();
    const QRect r = m_resizeRect;
    QRect n = r;
    const QSize s0 = m_startSize;
    // Corner handles keep the proportions of the start size: 400 x 300 pulled to 600 x 600 becomes
    // 600 x 450. Using the size from the press rather than the last step keeps rounding from
    // adding up.
    auto fitted = [&s0](const QSize &size) { return s0.scaled(size, Qt::KeepAspectRatio); };
    const int handle = m_resizeHit.kind();
    switch (handle) {
    case ETPhotoFunAreaHandle::TopLeft: {
        QRect t = r;
        t.setTopLeft(p);
        const QSize s = fitted(t.size());
        n.setTopLeft(QPoint(n.right() - s.width(), n.bottom() - s.height()));
        break;
    }
    case ETPhotoFunAreaHandle::Top: n.setTopLeft(QPoint(r.left(), p.y())); break;
    case ETPhotoFunAreaHandle::TopRight: {
        QRect t = r;
        t.setTopRight(p);
        const QSize s = fitted(t.size());
        n.setTopRight(QPoint(n.left() + s.width(), n.bottom() - s.height()));
        break;
    }
    case ETPhotoFunAreaHandle::Left: n.setBottomLeft(QPoint(p.x(), r.bottom())); break;
    case ETPhotoFunAreaHandle::Right: n.setBottomRight(QPoint(p.x(), r.bottom())); break;
    case ETPhotoFunAreaHandle::BottomLeft: {
        QRect t = r;
        t.setBottomLeft(p);
        const QSize s = fitted(t.size());
        n.setBottomLeft(QPoint(n.right() - s.width(), n.top() + s.height()));
        break;
    }
    case ETPhotoFunAreaHandle::Bottom: n.setBottomLeft(QPoint(r.left(), p.y())); break;
    case ETPhotoFunAreaHandle::BottomRight: {
        QRect t = r;
        t.setBottomRight(p);
        const QSize s = fitted(t.size());
        n.setBottomRight(QPoint(n.left() + s.width(), n.top() + s.height()));
        break;
    }
    default:
        return;
    }

    // On a turned area the side opposite the handle stays where it is on the page.
    const QPoint a = ETMath::rotatePoint(mouseResizeReference(r, handle), rotation, r.center());
    // Changing the size moves the centre of rotation. If an area turned by 180 degrees grows on
    // its right side from 100 to 200, its left side would land 100 further right on the page, so
    // the rectangle is moved back by 100.
    const QPoint b = ETMath::rotatePoint(mouseResizeReference(n, handle), rotation, n.center());
    n.translate(a - b);

    // These flags compare bare handle numbers and so depend on the values in the handle enum;
    // renumbering it would change which edges are held.
    const bool keepsRight = handle == 1 || handle == 4 || handle == 6;
    const bool keepsBottom = handle == 1 || handle == 2 || handle == 3;
    const bool changesWidth = handle != 2 && handle != 7;
    const bool changesHeight = handle != 4;
    // Also catches a handle dragged past the opposite side, where the width is negative. The
    // dragged edge is the one put back, so the held edge does not move.
    if (changesWidth && n.width() < min.width()) {
        if (keepsRight)
            n.setLeft(n.right() - min.width());
        else
            n.setWidth(min.width());
    }
    if (changesHeight && n.height() < min.height()) {
        if (keepsBottom)
            n.setTop(n.bottom() - min.height());
        else
            n.setHeight(min.height());
    }

    area->setUpdatesEnabled(false);
    area->setPosition(n.normalized());
    // The next step starts from this rectangle, not from the one at the press.
    m_resizeRect = n;
    area->assureContentFills();
    // One hundred page units are shown as one centimetre, so a width of 1234 reads 12.3.
    area->setInfoText(tr("[ Größe: %1 x %2 cm ]")
                          .arg(n.width() / 100.0, 0, 'f', 1, QLatin1Char(' '))
                          .arg(n.height() / 100.0, 0, 'f', 1, QLatin1Char(' ')));
    area->setInfoTextVisible(true);
    area->notifyChange();
    area->setUpdatesEnabled(true);
}

void ETPhotoFunPagesViewMouseController::moveStep()
{
    ETPhotoFunArea *area = services()->activeArea();
    if (area == nullptr)
        return;
    // m_moveRect follows the pointer without snapping, and only the copy given to the area is
    // snapped. With a grid of 50, steps of 10 add up until the area jumps; snapping the stored
    // rectangle would throw each of them away.
    m_moveRect.translate(scaledDelta());
    area->setPosition(snapRotatedRect(m_moveRect, area->rotation()));
}

void ETPhotoFunPagesViewMouseController::contentStep()
{
    ETPhotoFunArea *area = services()->activeArea();
    if (area == nullptr)
        return;
    // The pointer moves along the axes of the page, the picture along those of its frame, so the
    // delta is turned back by the rotation of the area.
    const QPoint delta = ETMath::rotatePoint(scaledDelta(), -area->rotation(), QPoint(0, 0));
    // A zero delta does not count as a change, which lets a click on a picture end without an undo
    // step.
    if (!delta.isNull()) {
        area->moveContent(delta);
        m_contentMoved = true;
    }
}

int ETPhotoFunPagesViewMouseController::angleAt(const QPoint &point, const QSize &size)
{
    // For a size of 200 x 100 the centre is (100, 50). The point (150, 0) lies 50 right and 50
    // above it and gives 45; (150, 100) lies 50 below and gives 45 + 90 = 135.
    const int dx = point.x() - size.width() / 2;
    const int dy = point.y() - size.height() / 2;
    auto deg = [](double t) { return std::atan(t) * 180.0 / 3.1415926535; };
    double angle = 0.0;
    // Each quadrant uses a quotient that is positive there and adds its own offset. Points on an
    // axis are handled apart, which avoids a division by zero; the centre itself gives 0.
    if (dx > 0 && dy < 0)
        angle = deg(-double(dx) / dy);
    else if (dx > 0 && dy > 0)
        angle = deg(double(dy) / dx) + 90.0;
    else if (dx < 0 && dy > 0)
        angle = deg(-double(dx) / dy) + 180.0;
    else if (dx < 0 && dy < 0)
        angle = deg(double(dy) / dx) + 270.0;
    else if (dx > 0)
        angle = 90.0;
    else if (dy > 0)
        angle = dx == 0 ? 180.0 : 0.0;
    else if (dx < 0)
        angle = 270.0;
    return int(angle);
}

// Works on whole degrees, so an angle snaps when it is at most one degree off: 89 and 91 become
// 90, 359 becomes 0, and 92 stays.
int ETPhotoFunPagesViewMouseController::snapAngle(int angle)
{
    if ((angle > -2 && angle < 2) || (angle > 358 && angle < 360))
        return 0;
    if (angle > 88 && angle < 92)
        return 90;
    if (angle > 178 && angle < 182)
        return 180;
    if (angle > 268 && angle < 272)
        return 270;
    return angle;
}

void ETPhotoFunPagesViewMouseController::rotationStep()
{
    ETPhotoFunArea *area = services()->activeArea();
    const ETPhotoFunAreaGeometry probe = pointerGeometry();
    if (area == nullptr || area->parentPage() == nullptr || probe.page() == nullptr)
        return;
    const QPoint pointer = probe.mapToPage(area->parentPage()).rect().topLeft();
    area->setUpdatesEnabled(false);
    ETPhotoFunAreaGeometry geometry = area->position();
    // The angle is measured against the area at rotation 0, so the rotation is cleared before
    // positionRect() is read. Updates are off meanwhile, and the new angle is set before they are
    // switched on again.
    geometry.setRotation(0);
    area->setGeometry(geometry);
    area->notifyChange();
    const int angle = snapAngle(angleAt(pointer - area->positionRect().topLeft(), m_startSize));
    geometry.setRotation(angle);
    area->setGeometry(geometry);
    area->setInfoText(tr("[ Drehwinkel: %1° ]").arg(double(angle), 5, 'g', -1, QLatin1Char(' ')));
    area->setInfoTextVisible(true);
    area->notifyChange();
    area->setUpdatesEnabled(true);
}

bool ETPhotoFunPagesViewMouseController::dragOut()
{
    ETPhotoFunArea *area = services()->activeArea();
    if (area == nullptr || area->image() == nullptr)
        return false;
    auto *drag = new QDrag(m_view);
    QMimeData *data = ETImageList{area->image()}.toMimeData();
    data->setText(QStringLiteral("Hallo DragAndDrop"));
    drag->setMimeData(data);
    // exec() returns only when the drag has ended. Any result but a copy leaves the area as it is
    // and the content drag running; after a copy the picture is taken out of its frame.
    if (drag->exec(Qt::CopyAction) != Qt::CopyAction)
        return false;
    services()->clearOrDeleteArea(area);
    return true;
}

// Exchanges the pictures of the dragged and the highlighted frame as one undo step. If either is
// not a picture frame or the start memento is missing, nothing changes.
void ETPhotoFunPagesViewMouseController::swapImages()
{
    auto *target = qobject_cast<ETPhotoFunImage *>(services()->highlightedArea());
    auto *dragged = qobject_cast<ETPhotoFunImage *>(services()->activeArea());
    if (target == nullptr || dragged == nullptr || !m_startMemento)
        return;
    const ETMementoPtr before = target->createMemento();
    // Kept aside because the next line overwrites the picture of the dragged frame.
    ETImage *picture = dragged->image();
    dragged->setETImage(target->image(), false, false);
    dragged->setAutoCorrection(false);
    target->setETImage(picture, false, false);
    target->setAutoCorrection(false);
    const ETMementoPtr after = target->createMemento();
    const QString text = tr("Bilder tauschen");
    ETUndoManager *undo = ETUndoManager::instance();
    // The macro joins both changes, so one undo restores both frames. The dragged frame goes back
    // to the memento from the press, which also takes back any shift of its picture on the way to
    // the target.
    undo->beginMacro(text);
    undo->pushModifyArea(QString(), before, after, false);
    undo->pushModifyArea(QString(), m_startMemento, dragged->createMemento(), false);
    undo->endMacro(text);
    m_startMemento.reset();
}
