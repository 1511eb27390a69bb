#pragma once

#include "document/etmemento.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofunrenderhints.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>

class ETPhotoFunArea;
class ETPhotoFunController;
class ETPhotoFunPage;
class QContextMenuEvent;
class QMimeData;
class QWidget;

// What the pages view and its mouse controller ask of the editor besides the selection the
// editor controller keeps: the area under the pointer, the grid, the editing commands with
// their undo steps, drops and the context menu. Each goes to the editor controller; without
// one, queries answer empty and commands do nothing.
class ETPhotoFunCanvasServices : public QObject
{
    Q_OBJECT

public:
    explicit ETPhotoFunCanvasServices(ETPhotoFunController *controller);
    ~ETPhotoFunCanvasServices() override;

    ETPhotoFunController *controller() const;
    void setController(ETPhotoFunController *controller);

    ETPhotoFunArea *activeArea() const;
    ETPhotoFunPage *activePage() const;
    void setActivePageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area, bool notify);
    ETPhotoFunArea *highlightedArea() const;
    ETPhotoFunPage *highlightedPage() const;
    // Without a page the area's page is highlighted.
    void setHighlightedPageAndArea(ETPhotoFunPage *page, ETPhotoFunArea *area);
    ETPhotoFunRenderHints renderHints() const;

    bool isGridEnabled() const;
    void setGridEnabled(bool enabled);
    // The grid step in page units: ten times the editor's grid spacing setting.
    int gridSpacing() const;
    virtual bool renderNiceSurrounding() const { return true; }

    // The active area's geometry, else the whole active page, else an empty geometry.
    ETPhotoFunAreaGeometry activeGeometry() const;
    // A new picture frame (kind 0) or text box (1) there, one undo step; null without page.
    ETPhotoFunArea *addAreaFromGeometry(int kind, const ETPhotoFunAreaGeometry &geometry);

    // Arrow keys: the active area (or its picture) moves; a run of moves of the same kind
    // on the same area is one undo step, recorded when the run ends.
    void moveActiveAreaBy(const QPoint &offset);
    void moveActiveAreaContentBy(const QPoint &offset);
    // Records the pending run of arrow moves; nothing when there is none.
    void finishKeyMoves();

    virtual void rotateCW();
    virtual void rotateCCW();
    virtual void hardRotateCW();
    virtual void hardRotateCCW();
    virtual void editContent();
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void clearOrDeleteArea(ETPhotoFunArea *area);
    virtual void deleteArea();
    virtual void checkAreaNearBorder(ETPhotoFunArea *area);
    // The clipboard belongs to the editor controller; these ask it through signals.
    virtual void clipboardCopy() { emit clipboardRequested(0); }
    virtual void clipboardCut() { emit clipboardRequested(1); }
    virtual void clipboardPaste() { emit clipboardRequested(2); }
    // The editor controller's area menu, announced first.
    virtual void showContextMenu(QContextMenuEvent *event, QWidget *view);

    bool canDropOnModel(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry) const;
    // Why the drop is refused there, for the customer; empty when there is nothing to say.
    QString dropRefusal(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry) const;
    // One undo step "Drag'n'Drop"; dropped folders are placed once they are read, and
    // `refused` hears why their pictures were not taken (see ETPhotoFunController).
    bool dropWithUndo(const QMimeData *data, const ETPhotoFunAreaGeometry &geometry,
                      const std::function<void(const QString &why)> &refused = {});

signals:
    void highlightedPageChanged(ETPhotoFunPage *page, ETPhotoFunPage *previous);
    void highlightedAreaChanged(ETPhotoFunArea *area, ETPhotoFunArea *previous);
    // 0 copy, 1 cut, 2 paste.
    void clipboardRequested(int operation);
    void contextMenuRequested(QContextMenuEvent *event, QWidget *view);

private:
    QPointer<ETPhotoFunController> m_controller;
    QMetaObject::Connection m_highlightedPageConnection;
    QMetaObject::Connection m_highlightedAreaConnection;
};
