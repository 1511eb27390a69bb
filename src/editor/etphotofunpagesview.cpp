#include "editor/etphotofunpagesview.h"

#include "core/etmath.h"
#include "document/etphotofunarea.h"
#include "document/etphotofundoublepage.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofunpagesublistmodel.h"

#include <QAbstractProxyModel>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QToolTip>

#include <cmath>

namespace {

// The gap after every right (side by side) or bottom (stacked) page, in page units.
constexpr int PagesViewGap = 100;

// The page list model behind a row of a model that may be a chain of proxies.
ETPhotoFunPage *pagesViewPageOf(const QAbstractItemModel *model, int row)
{
    if (model == nullptr || row < 0 || row >= model->rowCount())
        return nullptr;
    QModelIndex index = model->index(row, 0);
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model())) {
        index = proxy->mapToSource(index);
        if (!index.isValid())
            return nullptr;
    }
    if (auto *window = qobject_cast<const ETPhotoFunPageSubListModel *>(index.model()))
        return window->pageAt(index.row());
    auto *pages = qobject_cast<const ETPhotoFunPageListModel *>(index.model());
    return pages ? pages->pageAt(index.row()) : nullptr;
}

} // namespace

ETPhotoFunPagesView::ETPhotoFunPagesView(QWidget *parent, const QString &name, ETPhotoFunController *controller)
    : QWidget(parent)
    , m_services(std::make_unique<ETPhotoFunCanvasServices>(controller))
    , m_mouseController(this)
{
    setObjectName(name);
    connect(m_services.get(), &ETPhotoFunCanvasServices::highlightedPageChanged, this,
            &ETPhotoFunPagesView::highlightedPageChanged);
    connect(m_services.get(), &ETPhotoFunCanvasServices::highlightedAreaChanged, this,
            &ETPhotoFunPagesView::highlightedAreaChanged);
    setController(controller);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ETPhotoFunPagesView::~ETPhotoFunPagesView() = default;

void ETPhotoFunPagesView::setController(ETPhotoFunController *controller)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_controllerConnections.clear();
    m_services->setController(controller);
    if (controller == nullptr)
        return;
    m_controllerConnections << connect(controller, &ETPhotoFunController::activePageChanged, this,
                                       &ETPhotoFunPagesView::activePageChanged)
                            << connect(controller, &ETPhotoFunController::activeAreaChanged, this,
                                       &ETPhotoFunPagesView::activeAreaChanged)
                            << connect(controller, &ETPhotoFunController::productTypeChanged, this,
                                       qOverload<>(&QWidget::update));
}

ETPhotoFunController *ETPhotoFunPagesView::controller() const
{
    return m_services->controller();
}

void ETPhotoFunPagesView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model != nullptr) {
        m_modelConnections
            << connect(model, &QAbstractItemModel::dataChanged, this,
                       qOverload<const QModelIndex &, const QModelIndex &>(&ETPhotoFunPagesView::pageDataChanged))
            << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       &ETPhotoFunPagesView::pagesAboutToBeInserted)
            << connect(model, &QAbstractItemModel::rowsInserted, this, &ETPhotoFunPagesView::pagesInserted)
            << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       &ETPhotoFunPagesView::pagesAboutToBeRemoved)
            << connect(model, &QAbstractItemModel::rowsRemoved, this, &ETPhotoFunPagesView::pagesRemoved)
            << connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update))
            << connect(model, &QAbstractItemModel::layoutChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

QAbstractItemModel *ETPhotoFunPagesView::model() const
{
    return m_model;
}

int ETPhotoFunPagesView::pageCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

ETPhotoFunPage *ETPhotoFunPagesView::pageAt(int row) const
{
    return pagesViewPageOf(m_model, row);
}

int ETPhotoFunPagesView::rowOf(const ETPhotoFunPage *page) const
{
    if (page == nullptr)
        return -1;
    const int count = pageCount();
    for (int row = 0; row < count; ++row) {
        if (pageAt(row) == page)
            return row;
    }
    return -1;
}

bool ETPhotoFunPagesView::isHorizontal() const
{
    for (int row = 0; row < pageCount(); ++row) {
        if (ETPhotoFunPage *page = pageAt(row))
            return page->model() == nullptr || page->model()->isHorizontal();
    }
    return true;
}

QSize ETPhotoFunPagesView::shownSize(int row) const
{
    ETPhotoFunPage *page = pageAt(row);
    if (page == nullptr)
        return QSize();
    if (!page->isSpine())
        return page->size();
    // A spine is shown as far as the covers beside it reach.
    const bool horizontal = isHorizontal();
    int covers = 0;
    for (int other = 0; other < pageCount(); ++other) {
        ETPhotoFunPage *cover = pageAt(other);
        if (cover == nullptr || cover->isSpine())
            continue;
        covers = qMax(covers, horizontal ? cover->size().height() : cover->size().width());
    }
    return ETPhotoFunDoublePage::shownSpineSize(page->size(), covers, horizontal);
}

QRect ETPhotoFunPagesView::viewRect(int row) const
{
    const int count = pageCount();
    if (row < 0 || row >= count || pageAt(row) == nullptr)
        return QRect();
    const bool horizontal = isHorizontal();
    int position = 0;
    for (int i = 0; i < row; ++i) {
        ETPhotoFunPage *page = pageAt(i);
        if (page == nullptr)
            continue;
        const int where = page->model() ? page->model()->pagePosition(page) : 0;
        if (horizontal)
            position += shownSize(i).width() + (where == ETPhotoFunPageListModel::RightPage ? PagesViewGap : 0);
        else
            position += shownSize(i).height() + (where == ETPhotoFunPageListModel::BottomPage ? PagesViewGap : 0);
    }
    const QSize size = shownSize(row);
    return horizontal ? QRect(QPoint(position, 0), size) : QRect(QPoint(0, position), size);
}

QSize ETPhotoFunPagesView::contentSize() const
{
    const bool horizontal = isHorizontal();
    int length = 0;
    int breadth = 0;
    for (int row = 0; row < pageCount(); ++row) {
        ETPhotoFunPage *page = pageAt(row);
        if (page == nullptr)
            continue;
        const int where = page->model() ? page->model()->pagePosition(page) : 0;
        const QSize size = shownSize(row);
        if (horizontal) {
            length += size.width() + (where == ETPhotoFunPageListModel::RightPage ? PagesViewGap : 0);
            breadth = qMax(breadth, size.height());
        } else {
            length += size.height() + (where == ETPhotoFunPageListModel::BottomPage ? PagesViewGap : 0);
            breadth = qMax(breadth, size.width());
        }
    }
    return horizontal ? QSize(length, breadth) : QSize(breadth, length);
}

double ETPhotoFunPagesView::scale() const
{
    const QSize content = contentSize();
    if (content.width() <= 0 || content.height() <= 0)
        return 0.0;
    return ETMath::fitScale(content, QSize(width(), height() - 10));
}

QPoint ETPhotoFunPagesView::offset() const
{
    const double factor = scale();
    if (factor <= 0.0)
        return QPoint();
    const QSize content = contentSize();
    const QSize shown(qRound(content.width() * factor), qRound(content.height() * factor));
    return ETMath::centerInRect(rect(), shown);
}

QRect ETPhotoFunPagesView::mapToWidget(const QRect &viewRect) const
{
    const double factor = scale();
    if (factor <= 0.0 || viewRect.isNull())
        return QRect();
    const QPoint origin = offset();
    return QRect(int(origin.x() + viewRect.x() * factor), int(origin.y() + viewRect.y() * factor),
                 int(viewRect.width() * factor), int(viewRect.height() * factor));
}

QPoint ETPhotoFunPagesView::mapToView(const QPoint &widgetPoint) const
{
    const double factor = scale();
    if (factor <= 0.0)
        return QPoint(-1, -1);
    const QPoint origin = offset();
    return QPoint(int((widgetPoint.x() - origin.x()) / factor), int((widgetPoint.y() - origin.y()) / factor));
}

QRect ETPhotoFunPagesView::widgetRect(int row) const
{
    return mapToWidget(viewRect(row));
}

ETPhotoFunAreaGeometry ETPhotoFunPagesView::geometryAt(const QPoint &widgetPoint) const
{
    ETPhotoFunPage *first = pageAt(0);
    if (first == nullptr || scale() <= 0.0)
        return ETPhotoFunAreaGeometry();
    return ETPhotoFunAreaGeometry(first, convertWidgetPoint2PageTemplatePoint(widgetPoint, first), 0);
}

QPoint ETPhotoFunPagesView::convertWidgetPoint2PageTemplatePoint(const QPoint &widgetPoint, ETPhotoFunPage *page) const
{
    const int row = rowOf(page);
    if (row < 0 || scale() <= 0.0) {
        qWarning() << "Fehler: QPoint ETPhotoFunPagesView::convertWidgetPoint2PageTemplatePoint(const QPoint & "
                      "widgetPoint, ETPhotoFunPage * page)";
        return QPoint(-1, -1);
    }
    return mapToView(widgetPoint) - viewRect(row).topLeft();
}

ETPhotoFunArea *ETPhotoFunPagesView::areaAt(const QPoint &widgetPoint) const
{
    const QRect probe(widgetPoint, QSize(1, 1));
    for (int row = 0; row < pageCount(); ++row) {
        const QRect rect = widgetRect(row);
        if (!rect.isNull() && rect.intersects(probe)) {
            ETPhotoFunPage *page = pageAt(row);
            return page->areaAt(mapToView(widgetPoint) - viewRect(row).topLeft());
        }
    }
    return nullptr;
}

QPair<int, int> ETPhotoFunPagesView::rowsInWidgetRect(const QRect &rect) const
{
    int first = -1;
    int last = -1;
    for (int row = 0; row < pageCount(); ++row) {
        const QRect page = widgetRect(row);
        if (!page.isNull() && page.intersects(rect)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    return {first, last};
}

QPair<int, int> ETPhotoFunPagesView::rowsInViewRect(const QRect &rect) const
{
    int first = -1;
    int last = -1;
    for (int row = 0; row < pageCount(); ++row) {
        const QRect page = viewRect(row);
        if (!page.isNull() && page.intersects(rect)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    return {first, last};
}

void ETPhotoFunPagesView::updateRow(int row)
{
    const QRect rect = widgetRect(row);
    if (!rect.isNull())
        update(rect.adjusted(0, 0, 1, 1));
}

void ETPhotoFunPagesView::activePageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous)
{
    pageDataChanged(previous);
    pageDataChanged(page);
}

void ETPhotoFunPagesView::highlightedPageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous)
{
    pageDataChanged(previous);
    pageDataChanged(page);
}

void ETPhotoFunPagesView::activeAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous)
{
    areaDataChanged(previous);
    areaDataChanged(area);
}

void ETPhotoFunPagesView::highlightedAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous)
{
    areaDataChanged(previous);
    areaDataChanged(area);
}

void ETPhotoFunPagesView::pageDataChanged(const QModelIndex &first, const QModelIndex &last)
{
    pageDataChanged(first.row(), last.row());
}

void ETPhotoFunPagesView::pageDataChanged(int first, int last)
{
    for (int row = qMax(0, first); row <= last && row < pageCount(); ++row)
        updateRow(row);
}

void ETPhotoFunPagesView::pageDataChanged(ETPhotoFunPage *page)
{
    if (page != nullptr)
        updateRow(rowOf(page));
}

void ETPhotoFunPagesView::areaDataChanged(ETPhotoFunArea *area)
{
    if (area == nullptr || area->parentPage() == nullptr)
        return;
    for (ETPhotoFunPage *page : area->bundlePages())
        pageDataChanged(page);
}

void ETPhotoFunPagesView::pagesAboutToBeInserted(const QModelIndex &, int, int)
{
}

void ETPhotoFunPagesView::pagesInserted(const QModelIndex &, int, int)
{
    update();
}

void ETPhotoFunPagesView::pagesAboutToBeRemoved(const QModelIndex &, int, int)
{
}

void ETPhotoFunPagesView::pagesRemoved(const QModelIndex &, int, int)
{
    update();
}

void ETPhotoFunPagesView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (scale() > 0.0) {
        const QPair<int, int> rows = rowsInWidgetRect(event->rect());
        for (int row = rows.first; row >= 0 && row <= rows.second; ++row)
            paintRow(&painter, row);
    }
    painter.end();
    event->accept();
}

void ETPhotoFunPagesView::paintRow(QPainter *painter, int row)
{
    ETPhotoFunPage *page = pageAt(row);
    if (page == nullptr)
        return;
    const QRect rect = widgetRect(row);
    painter->save();
    painter->translate(rect.topLeft());
    // The page is drawn whole at the view's scale; a spine only as far as it is shown.
    const QSize pageSize = mapToWidget(QRect(viewRect(row).topLeft(), page->size())).size();
    if (pageSize != rect.size())
        painter->setClipRect(QRect(QPoint(0, 0), rect.size() + QSize(1, 1)));
    int flags = ETPhotoFunPageRenderer::ScreenPainting;
    if (controller() != nullptr && controller() == ETPhotoFunControllerGift::instance()
        && page->areasOfType(ETPhotoFunArea::ImageType).size() < 3)
        flags = ETPhotoFunPageRenderer::ScreenPainting | 32;
    if (m_services->isGridEnabled())
        flags |= ETPhotoFunPageRenderer::PaintGrid;
    ETPhotoFunArea *active = m_services->activeArea();
    if (active != nullptr && active->isOfType(ETPhotoFunArea::TextType | ETPhotoFunArea::CalendariumType))
        flags |= ETPhotoFunPageRenderer::PaintSafetyMargins;
    if (!m_services->renderNiceSurrounding())
        flags |= ETPhotoFunPageRenderer::WithoutDecoration;
    ETPhotoFunPageRenderer::paintFitted(m_renderOptions, painter, page, pageSize + QSize(1, 1),
                                        m_services->renderHints(), flags);
    painter->restore();
    // The size or angle of an area being edited, at its top-left corner.
    if (active != nullptr && active->isInfoTextVisible() && active->parentPage() == page) {
        const QRect areaRect = mapToWidget(active->positionRect().translated(viewRect(row).topLeft()));
        painter->save();
        const QRect box = painter->fontMetrics().boundingRect(active->infoText()).adjusted(-4, -2, 4, 2);
        const QRect placed = box.translated(areaRect.topLeft() - box.topLeft() + QPoint(4, 4));
        painter->fillRect(placed, QColor(255, 255, 225));
        painter->setPen(Qt::black);
        painter->drawText(placed, Qt::AlignCenter, active->infoText());
        painter->restore();
    }
}

void ETPhotoFunPagesView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left: step = QPoint(-10, 0); break;
    case Qt::Key_Up: step = QPoint(0, -10); break;
    case Qt::Key_Right: step = QPoint(10, 0); break;
    case Qt::Key_Down: step = QPoint(0, 10); break;
    default: break;
    }
    if (!step.isNull()) {
        if (control)
            m_services->moveActiveAreaContentBy(step);
        else
            m_services->moveActiveAreaBy(step);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_C:
        if (!control)
            break;
        m_services->clipboardCopy();
        event->accept();
        return;
    case Qt::Key_X:
        if (!control)
            break;
        m_services->clipboardCut();
        event->accept();
        return;
    case Qt::Key_V:
        if (!control)
            break;
        m_services->clipboardPaste();
        event->accept();
        return;
    case Qt::Key_L:
        control ? m_services->hardRotateCCW() : m_services->rotateCCW();
        event->accept();
        return;
    case Qt::Key_R:
        control ? m_services->hardRotateCW() : m_services->rotateCW();
        event->accept();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ETPhotoFunPagesView::keyReleaseEvent(QKeyEvent *event)
{
    // A held arrow key repeats press and release; its run ends with the last real release.
    if (!event->isAutoRepeat())
        m_services->finishKeyMoves();
    QWidget::keyReleaseEvent(event);
}

void ETPhotoFunPagesView::focusOutEvent(QFocusEvent *event)
{
    m_services->finishKeyMoves();
    QWidget::focusOutEvent(event);
}

void ETPhotoFunPagesView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    m_services->finishKeyMoves();
    m_mouseController.mousePressEvent(event);
}

void ETPhotoFunPagesView::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseController.mouseMoveEvent(event);
}

void ETPhotoFunPagesView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseController.mouseReleaseEvent(event);
}

void ETPhotoFunPagesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_mouseController.mouseDoubleClickEvent(event);
}

void ETPhotoFunPagesView::leaveEvent(QEvent *event)
{
    m_mouseController.leaveEvent(event);
}

void ETPhotoFunPagesView::wheelEvent(QWheelEvent *event)
{
    m_mouseController.wheelEvent(event);
}

void ETPhotoFunPagesView::contextMenuEvent(QContextMenuEvent *event)
{
    m_services->showContextMenu(event, this);
}

void ETPhotoFunPagesView::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void ETPhotoFunPagesView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint at = event->position().toPoint();
    const ETPhotoFunAreaGeometry geometry = geometryAt(at);
    if (m_services->canDropOnModel(event->mimeData(), geometry)) {
        QToolTip::hideText();
        event->accept();
        return;
    }
    // The cursor only shows that the drop is refused; the note beside it says why. Its
    // rectangle of the one point lets the note follow the pointer.
    const QString why = m_services->dropRefusal(event->mimeData(), geometry);
    if (why.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(at), why, this, QRect(at, QSize(1, 1)));
    event->ignore();
}

void ETPhotoFunPagesView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QToolTip::hideText();
    QWidget::dragLeaveEvent(event);
}

void ETPhotoFunPagesView::dropEvent(QDropEvent *event)
{
    QToolTip::hideText();
    setFocus();
    const ETPhotoFunAreaGeometry geometry = geometryAt(event->position().toPoint());
    if (event->dropAction() == Qt::IgnoreAction || !m_services->canDropOnModel(event->mimeData(), geometry))
        return;
    // A drop that placed nothing (its pictures damaged, say) is not taken: the list the
    // pictures came from keeps them. Dropped folders are read first; why their pictures were
    // not taken is told where the drop was, as while dragging.
    const QPoint at = event->position().toPoint();
    const QPointer<ETPhotoFunPagesView> view(this);
    const auto refused = [view, at](const QString &why) {
        if (view)
            QToolTip::showText(view->mapToGlobal(at), why, view, QRect(at, QSize(1, 1)));
    };
    if (!m_services->dropWithUndo(event->mimeData(), geometry, refused))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

ETPhotoFunAreaGeometry ETPhotoFunPagesView::newAreaGeometry() const
{
    ETPhotoFunAreaGeometry geometry = m_services->activeGeometry();
    auto isBlank = [](const ETPhotoFunPage *page) { return page->pageType() == 32 || page->pageType() == 512; };
    if ((geometry.page() == nullptr || isBlank(geometry.page())) && pageAt(0) != nullptr) {
        ETPhotoFunPage *page = pageAt(0);
        if (isBlank(page) && pageAt(1) != nullptr)
            page = pageAt(1);
        geometry = ETPhotoFunAreaGeometry(page);
    }
    if (geometry.page() == nullptr)
        return geometry;
    const QSize pageSize = geometry.page()->size();
    const QSize half(qRound(pageSize.width() / 2.0), qRound(pageSize.height() / 2.0));
    QRect rect = geometry.rect();
    if (rect.width() > half.width() || rect.height() > half.height()) {
        const double factor = std::min(double(half.width()) / rect.width(), double(half.height()) / rect.height());
        rect.setSize(QSize(qRound(rect.width() * factor), qRound(rect.height() * factor)));
    }
    rect.translate(100, 100);
    if (rect.width() < 200)
        rect.setWidth(200);
    if (rect.height() < 200)
        rect.setHeight(200);
    geometry.setRectangle(rect);
    return geometry;
}

void ETPhotoFunPagesView::newImageArea()
{
    newArea(0);
}

void ETPhotoFunPagesView::newTextArea()
{
    newArea(1);
}

void ETPhotoFunPagesView::newArea(int kind)
{
    const ETPhotoFunAreaGeometry geometry = newAreaGeometry();
    if (geometry.page() == nullptr)
        return;
    if (ETPhotoFunArea *area = m_services->addAreaFromGeometry(kind, geometry))
        m_services->setActivePageAndArea(nullptr, area, true);
}
