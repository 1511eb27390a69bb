#include "editor/etphotofuncanvasservices.h"

#include "core/etconfigeditor.h"
#include "document/eteditoraction.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontroller.h"

ETPhotoFunCanvasServices::ETPhotoFunCanvasServices(ETPhotoFunController *controller)
    : m_controller(controller)
{
}

ETPhotoFunCanvasServices::~ETPhotoFunCanvasServices() = default;

void ETPhotoFunCanvasServices::setController(ETPhotoFunController *controller)
{
    finishKeyMoves();
    m_controller = controller;
    setHighlightedPageAndArea(nullptr, nullptr);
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
    if (m_controller == nullptr)
        return;
    if (area != m_keyMoveArea)
        finishKeyMoves();
    m_controller->setActivePageAndArea(page, area, notify);
}

void ETPhotoFunCanvasServices::showContextMenu(QContextMenuEvent *event, QWidget *view)
{
    finishKeyMoves();
    emit contextMenuRequested(event, view);
    if (m_controller)
        m_controller->showContextMenu(event, view);
}

void ETPhotoFunCanvasServices::setHighlightedPageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area)
{
    if (page == nullptr && area != nullptr)
        page = area->parentPage();
    ETPhotoFunPage *previousPage = m_highlightedPage;
    ETPhotoFunArea *previousArea = m_highlightedArea;
    m_highlightedPage = page;
    m_highlightedArea = area;
    if (previousPage != page)
        emit highlightedPageChanged(page, previousPage);
    if (previousArea != area)
        emit highlightedAreaChanged(area, previousArea);
}

ETPhotoFunRenderHints ETPhotoFunCanvasServices::renderHints() const
{
    ETPhotoFunRenderHints hints;
    hints.activePage = activePage();
    hints.activeArea = activeArea();
    hints.highlightedPage = m_highlightedPage;
    hints.highlightedArea = m_highlightedArea;
    return hints;
}

int ETPhotoFunCanvasServices::gridSpacing() const
{
    return qMax(1, ETConfigEditor::instance()->gridSpacing * 10);
}

ETPhotoFunAreaGeometry ETPhotoFunCanvasServices::activeGeometry() const
{
    if (ETPhotoFunArea *area = activeArea())
        return area->position();
    if (ETPhotoFunPage *page = activePage())
        return ETPhotoFunAreaGeometry(page);
    return ETPhotoFunAreaGeometry();
}

ETPhotoFunArea *ETPhotoFunCanvasServices::addAreaFromGeometry(int kind, const ETPhotoFunAreaGeometry &geometry)
{
    if (geometry.page() == nullptr)
        return nullptr;
    finishKeyMoves();
    ETEditorActionModifyPage action(geometry.page(), kind == 0 ? ETEditorActionModifyPage::AddImageArea
                                                                : ETEditorActionModifyPage::AddTextArea);
    action.setGeometry(geometry);
    action.execute();
    return action.createdArea();
}

void ETPhotoFunCanvasServices::moveActiveAreaBy(const QPoint &offset)
{
    moveByKey(1, offset);
}

void ETPhotoFunCanvasServices::moveActiveAreaContentBy(const QPoint &offset)
{
    moveByKey(2, offset);
}

void ETPhotoFunCanvasServices::moveByKey(int kind, const QPoint &offset)
{
    ETPhotoFunArea *area = activeArea();
    if (area == nullptr)
        return;
    if (kind == 1 && !area->isMovable())
        return;
    if (m_keyMoveKind != kind || m_keyMoveArea != area)
        finishKeyMoves();
    if (m_keyMoveKind == 0) {
        m_keyMoveKind = kind;
        m_keyMoveArea = area;
        m_keyMoveBefore = area->createMemento();
    }
    if (kind == 1)
        area->moveBy(offset);
    else
        area->moveContent(offset);
}

void ETPhotoFunCanvasServices::finishKeyMoves()
{
    const int kind = m_keyMoveKind;
    ETMementoPtr before = std::move(m_keyMoveBefore);
    ETPhotoFunArea *area = m_keyMoveArea;
    m_keyMoveKind = 0;
    m_keyMoveArea = nullptr;
    m_keyMoveBefore.reset();
    if (kind == 0 || area == nullptr || !before)
        return;
    const QString text = kind == 1 ? QCoreApplication::translate("ETPhotoFunPagesViewMouseController", "Bereich verschieben")
                                   : QCoreApplication::translate("ETPhotoFunPagesViewMouseController", "Inhalt verschieben");
    ETUndoManager::instance()->pushModifyArea(text, before, area->createMemento(), true);
}

void ETPhotoFunCanvasServices::runAreaAction(int kind)
{
    finishKeyMoves();
    if (ETPhotoFunArea *area = activeArea()) {
        ETEditorActionModifyArea action(area, kind);
        action.execute();
    }
}

void ETPhotoFunCanvasServices::rotateCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateClockwise);
}

void ETPhotoFunCanvasServices::rotateCCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateCounterClockwise);
}

void ETPhotoFunCanvasServices::hardRotateCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateContentClockwise);
}

void ETPhotoFunCanvasServices::hardRotateCCW()
{
    runAreaAction(ETEditorActionModifyArea::RotateContentCounterClockwise);
}

void ETPhotoFunCanvasServices::editContent()
{
    runAreaAction(ETEditorActionModifyArea::EditContent);
}

void ETPhotoFunCanvasServices::zoomIn()
{
    runAreaAction(ETEditorActionModifyArea::ZoomIn);
}

void ETPhotoFunCanvasServices::zoomOut()
{
    runAreaAction(ETEditorActionModifyArea::ZoomOut);
}

void ETPhotoFunCanvasServices::clearOrDeleteArea(ETPhotoFunArea *area)
{
    finishKeyMoves();
    if (area == nullptr)
        return;
    ETEditorActionModifyArea action(area, ETEditorActionModifyArea::ClearContent);
    action.execute();
}

void ETPhotoFunCanvasServices::deleteArea()
{
    finishKeyMoves();
    ETPhotoFunArea *area = activeArea();
    if (area == nullptr || !area->isDeletable())
        return;
    ETEditorActionModifyPageBundle action(ETEditorActionModifyPageBundle::RemoveArea);
    action.setPage(area->parentPage());
    action.setTargetArea(area);
    action.execute();
}

void ETPhotoFunCanvasServices::checkAreaNearBorder(ETPhotoFunArea *)
{
}

bool ETPhotoFunCanvasServices::canDropOnModel(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry) const
{
    if (m_controller == nullptr || m_controller->model() == nullptr || data == nullptr)
        return false;
    return m_controller->model()->canDrop(geometry, data);
}

bool ETPhotoFunCanvasServices::dropWithUndo(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry)
{
    if (!canDropOnModel(data, geometry))
        return false;
    finishKeyMoves();
    const QString text = QCoreApplication::translate("ETPhotoFunPagesView", "Drag'n'Drop");
    ETUndoManager *undo = ETUndoManager::instance();
    undo->beginMacro(text);
    const bool dropped = m_controller->model()->dropOnPage(geometry, data, m_controller);
    undo->endMacro(text);
    return dropped;
}
