/*
 * Stands between the pages view and the editor controller and passes calls on to whichever
 * controller is set. The controller is held in a QPointer that turns null when it is destroyed, so
 * each call tests it afresh. setController is where state changes: it winds up the old controller
 * and relays the new one's highlight signals as this object's own, so listeners stay connected
 * across a change. A few methods add something of their own, such as a lower limit, a check before
 * a drop or a fixed order of steps.
 */
#include "editor/etphotofuncanvasservices.h"

#include "document/etphotofunarea.h"
#include "document/etphotofunpage.h"
#include "editor/etphotofuncontroller.h"

// Goes through setController so the first controller is wired like any later one; null is
// accepted.
ETPhotoFunCanvasServices::ETPhotoFunCanvasServices(ETPhotoFunController *controller)
{
    setController(controller);
}

// The controller is not owned and lives on; Qt drops the relayed connections, as this object is
// their receiver.
ETPhotoFunCanvasServices::~ETPhotoFunCanvasServices() = default;

// Swaps the controller, with null to detach. The order matters: the old one is wound up while
// still connected, and the new one is reset once connected.
void ETPhotoFunCanvasServices::setController(ETPhotoFunController *controller)
{
    if (m_controller) {
        // Records a pending run of arrow moves now, since later finishKeyMoves calls go to the new
        // controller.
        m_controller->finishKeyMoves();
        // Done before disconnecting, so listeners still hear that the old highlight has gone.
        m_controller->setHighlightedPageAndArea(nullptr, nullptr);
    }
    // Harmless on the first call, when the handles are still empty. Setting the same controller
    // again does not double the signals, because the old connections end here.
    disconnect(m_highlightedPageConnection);
    disconnect(m_highlightedAreaConnection);
    m_controller = controller;
    if (!controller)
        return;
    m_highlightedPageConnection = connect(controller, &ETPhotoFunController::highlightedPageChanged, this,
                                          &ETPhotoFunCanvasServices::highlightedPageChanged);
    m_highlightedAreaConnection = connect(controller, &ETPhotoFunController::highlightedAreaChanged, this,
                                          &ETPhotoFunCanvasServices::highlightedAreaChanged);
    // Comes after connecting, so that a highlight the new controller already had is seen to be
    // cleared.
    controller->setHighlightedPageAndArea(nullptr, nullptr);
}

ETPhotoFunController *ETPhotoFunCanvasServices::controller() const
{
    return m_controller;
}

ETPhotoFunArea *ETPhotoFunCanvasServices::activeArea() const
{
    return m_controller ? m_controller->activeArea() : nullptr;
}

ETPhotoFunPage *ETPhotoFunCanvasServices::activePage() const
{
    return m_controller ? m_controller->activePage() : nullptr;
}

void ETPhotoFunCanvasServices::setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify)
{
    if (m_controller)
        m_controller->setActivePageAndArea(page, area, notify);
}

ETPhotoFunArea *ETPhotoFunCanvasServices::highlightedArea() const
{
    return m_controller ? m_controller->highlightedArea() : nullptr;
}

ETPhotoFunPage *ETPhotoFunCanvasServices::highlightedPage() const
{
    return m_controller ? m_controller->highlightedPage() : nullptr;
}

// The event is passed on as a bare pointer, so receivers of the signal must use it during the call
// and not keep it.
void ETPhotoFunCanvasServices::showContextMenu(QContextMenuEvent *event, QWidget *view)
{
    // Ends the run of arrow moves first, so its undo step lies before that of any command chosen
    // in the menu.
    finishKeyMoves();
    emit contextMenuRequested(event, view);
    // Tested after the signal, as a slot may have replaced or removed the controller.
    if (m_controller)
        m_controller->showContextMenu(event, view);
}

void ETPhotoFunCanvasServices::setHighlightedPageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area)
{
    if (m_controller)
        m_controller->setHighlightedPageAndArea(page, area);
}

// The controller's selection serves as the hints for painting; without one they are
// default-constructed.
ETPhotoFunRenderHints ETPhotoFunCanvasServices::renderHints() const
{
    return m_controller ? m_controller->selection() : ETPhotoFunRenderHints();
}

bool ETPhotoFunCanvasServices::isGridEnabled() const
{
    return m_controller && m_controller->isGridEnabled();
}

void ETPhotoFunCanvasServices::setGridEnabled(bool enabled)
{
    if (m_controller)
        m_controller->setGridEnabled(enabled);
}

// At least 1, with or without a controller, so callers can divide by it or step with it: a spacing
// of 0 gives 1, 25 stays 25.
int ETPhotoFunCanvasServices::gridSpacing() const
{
    return m_controller ? std::max(1, m_controller->gridSpacing()) : 1;
}

ETPhotoFunAreaGeometry ETPhotoFunCanvasServices::activeGeometry() const
{
    return m_controller ? m_controller->activeGeometry() : ETPhotoFunAreaGeometry();
}

// The controller takes these arguments in the opposite order, as it does in the drop methods
// below.
ETPhotoFunArea *ETPhotoFunCanvasServices::addAreaFromGeometry(int kind, const ETPhotoFunAreaGeometry &geometry)
{
    return m_controller ? m_controller->addAreaFromGeometry(geometry, kind) : nullptr;
}

void ETPhotoFunCanvasServices::moveActiveAreaBy(const QPoint &offset)
{
    if (m_controller)
        m_controller->moveActiveAreaBy(offset);
}

void ETPhotoFunCanvasServices::moveActiveAreaContentBy(const QPoint &offset)
{
    if (m_controller)
        m_controller->moveActiveAreaContentBy(offset);
}

// Also called by setController and showContextMenu, so a run may end without the view asking for
// it.
void ETPhotoFunCanvasServices::finishKeyMoves()
{
    if (m_controller)
        m_controller->finishKeyMoves();
}

void ETPhotoFunCanvasServices::rotateCW()
{
    if (m_controller)
        m_controller->rotateCW();
}

void ETPhotoFunCanvasServices::rotateCCW()
{
    if (m_controller)
        m_controller->rotateCCW();
}

void ETPhotoFunCanvasServices::hardRotateCW()
{
    if (m_controller)
        m_controller->hardRotateCW();
}

void ETPhotoFunCanvasServices::hardRotateCCW()
{
    if (m_controller)
        m_controller->hardRotateCCW();
}

void ETPhotoFunCanvasServices::editContent()
{
    if (m_controller)
        m_controller->editContent();
}

void ETPhotoFunCanvasServices::zoomIn()
{
    if (m_controller)
        m_controller->zoomIn();
}

void ETPhotoFunCanvasServices::zoomOut()
{
    if (m_controller)
        m_controller->zoomOut();
}

void ETPhotoFunCanvasServices::clearOrDeleteArea(ETPhotoFunArea *area)
{
    if (m_controller)
        m_controller->clearOrDeleteArea(area);
}

// Names no area, unlike clearOrDeleteArea: the controller determines what is deleted.
void ETPhotoFunCanvasServices::deleteArea()
{
    if (m_controller)
        m_controller->deleteArea();
}

void ETPhotoFunCanvasServices::checkAreaNearBorder(ETPhotoFunArea *area)
{
    if (m_controller)
        m_controller->checkAreaNearBorder(area);
}

bool ETPhotoFunCanvasServices::canDropOnModel(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry) const
{
    return m_controller && m_controller->canDropOnModel(geometry, data);
}

// An empty text is not permission to drop: without a controller this is empty while canDropOnModel
// is false.
QString ETPhotoFunCanvasServices::dropRefusal(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry) const
{
    return m_controller ? m_controller->dropRefusalOnModel(geometry, data) : QString();
}

// Asks canDropOnModel again, so callers need not have done so. If that check fails the result is
// false and `refused` is not called from here; the reason comes from dropRefusal.
bool ETPhotoFunCanvasServices::dropWithUndo(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry,
                                            const std::function<void(const QString &why)> &refused)
{
    return m_controller && canDropOnModel(data, geometry) && m_controller->dropWithUndo(geometry, data, refused);
}
