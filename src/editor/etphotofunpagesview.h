#pragma once

#include "document/etphotofunareageometry.h"
#include "document/etphotofunrenderoptions.h"
#include "editor/etphotofunpagesviewmousecontroller.h"

#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class ETPhotoFunArea;
class ETPhotoFunCanvasServices;
class ETPhotoFunController;
class ETPhotoFunPage;
class QAbstractItemModel;

// The canvas of the photo-product editor: the pages of a model (a spread, a cover with its
// spine, a card's sides) laid out side by side or stacked with 100 units after every right
// or bottom page, scaled to fit and centred. Each page is painted by the page renderer;
// pointer events go to the mouse controller; keys, drops, new areas and the context menu
// go to the editor through its canvas services. The model is any model whose rows map,
// through proxies, onto rows of a page list model.
class ETPhotoFunPagesView : public QWidget
{
    Q_OBJECT

public:
    ETPhotoFunPagesView(QWidget *parent, const QString &name, ETPhotoFunController *controller);
    ~ETPhotoFunPagesView() override;

    void setController(ETPhotoFunController *controller);
    ETPhotoFunController *controller() const;
    ETPhotoFunCanvasServices *services() const { return m_services.get(); }
    ETPhotoFunPagesViewMouseController *mouseController() { return &m_mouseController; }
    void setModel(QAbstractItemModel *model);
    virtual QAbstractItemModel *model() const;

    int pageCount() const;
    ETPhotoFunPage *pageAt(int row) const;
    int rowOf(const ETPhotoFunPage *page) const;

    // Widget pixels per page unit; 0 or below when the widget is too small to show anything.
    double scale() const;
    QPoint offset() const;
    QSize contentSize() const;
    // A page's rectangle in view units and on the widget; null rectangles for a row
    // without page.
    QRect viewRect(int row) const;
    // A page's size as shown: its own, for a spine no more than the covers beside it.
    QSize shownSize(int row) const;
    QRect widgetRect(int row) const;
    QRect mapToWidget(const QRect &viewRect) const;
    QPoint mapToView(const QPoint &widgetPoint) const;

    // A 1 x 1 geometry at the point, on the first shown page; empty without pages or scale.
    ETPhotoFunAreaGeometry geometryAt(const QPoint &widgetPoint) const;
    ETPhotoFunArea *areaAt(const QPoint &widgetPoint) const;
    QPoint convertWidgetPoint2PageTemplatePoint(const QPoint &widgetPoint, ETPhotoFunPage *page) const;
    // First and last row meeting the rectangle; -1 for both when none.
    QPair<int, int> rowsInWidgetRect(const QRect &rect) const;
    QPair<int, int> rowsInViewRect(const QRect &rect) const;

    // Where newImageArea() and newTextArea() put the new area.
    ETPhotoFunAreaGeometry newAreaGeometry() const;

public slots:
    void activePageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void activeAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);
    void highlightedPageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void highlightedAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);
    void pageDataChanged(const QModelIndex &first, const QModelIndex &last);
    void pageDataChanged(int first, int last);
    void pageDataChanged(ETPhotoFunPage *page);
    void areaDataChanged(ETPhotoFunArea *area);
    void pagesAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void pagesInserted(const QModelIndex &parent, int first, int last);
    void pagesAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void pagesRemoved(const QModelIndex &parent, int first, int last);
    void newTextArea();
    void newImageArea();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void paintRow(QPainter *painter, int row);
    void newArea(int kind);
    void updateRow(int row);
    bool isHorizontal() const;

    std::unique_ptr<ETPhotoFunCanvasServices> m_services;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_controllerConnections;
    QList<QMetaObject::Connection> m_modelConnections;
    ETPhotoFunRenderOptions m_renderOptions;
    ETPhotoFunPagesViewMouseController m_mouseController;
};
