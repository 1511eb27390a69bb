#pragma once

#include "document/etmemento.h"
#include "document/etphotofunarea.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class ETPhotoFunCanvasServices;
class ETPhotoFunController;
class ETPhotoFunPagesView;
class QEvent;
class QMouseEvent;
class QWheelEvent;

// Turns the pointer events of the pages view into edits of the areas on the shown pages:
// highlight under the pointer, activation on a press, and while the button is held resizing,
// moving or rotating the active area, shifting its picture, swapping the pictures of two
// picture frames or dragging a picture out. Every finished edit is one undo step; the
// pointer shape follows what a press would do.
class ETPhotoFunPagesViewMouseController : public QObject
{
    Q_OBJECT

public:
    enum Action {
        Idle = 0,
        NewImageArea = 1,
        NewTextArea = 2,
        Resizing = 6,
        OverResizeHandle = 9,
        OverFrame = 11,
        Moving = 12,
        OverActiveArea = 13,
        MovingContent = 14,
        OverRotationHandle = 15,
        Rotating = 16,
        OverOtherArea = 17,
    };

    explicit ETPhotoFunPagesViewMouseController(ETPhotoFunPagesView *view);
    ~ETPhotoFunPagesViewMouseController() override;

    virtual void mousePressEvent(QMouseEvent *event);
    virtual void mouseMoveEvent(QMouseEvent *event);
    virtual void mouseReleaseEvent(QMouseEvent *event);
    virtual void mouseDoubleClickEvent(QMouseEvent *event);
    virtual void leaveEvent(QEvent *event);
    virtual void wheelEvent(QWheelEvent *event);
    virtual ETPhotoFunPagesView *view() const { return m_view; }

    ETPhotoFunController *controller() const;
    ETPhotoFunCanvasServices *services() const;
    int action() const { return m_action; }
    void setAction(int code);
    int overrideCursorCount() const { return m_overrideCursorCount; }

    // The angle of a point relative to the top-left of an unrotated area of the size: 0
    // straight up from the centre, growing clockwise, whole degrees.
    static int angleAt(const QPoint &point, const QSize &size);
    // The snapped angle: near 0, 90, 180 and 270 it jumps onto them.
    static int snapAngle(int angle);
    // The grid step's multiple nearest to each coordinate (towards zero for negatives).
    static QPoint snapToGrid(const QPoint &point, int spacing);

public slots:
    void startActionNewImageArea(bool on);
    void startActionNewTextArea(bool on);
    void startActionDeleteArea();

signals:
    void mouseActionFinished();

private:
    ETPhotoFunAreaGeometry pointerGeometry() const;
    ETPhotoFunAreaHandle handleTest() const;
    bool resizeHandleTest();
    bool frameTest() const;
    bool rotationHandleTest() const;
    bool isOverActiveArea() const;
    bool isOverOtherArea() const;
    ETPhotoFunArea *topmostArea(int mask) const;
    void highlightTopmost(int mask);
    int hover();
    void restoreCursors();
    void pushCursor(const QCursor &cursor);
    QPoint snapped(const QPoint &point) const;
    QRect snapRotatedRect(const QRect &rect, int rotation) const;
    QPoint scaledDelta() const;
    void resizeStep();
    void moveStep();
    void contentStep();
    void rotationStep();
    bool dragOut();
    void swapImages();
    void recordArea(const QString &text);

    ETPhotoFunPagesView *m_view;
    int m_action = Idle;
    int m_overrideCursorCount = 0;
    ETPhotoFunAreaHandle m_resizeHit;
    QSize m_startSize;
    QRect m_resizeRect;
    QRect m_moveRect;
    QPoint m_currentPoint;
    QPoint m_lastPoint;
    Qt::MouseButton m_button = Qt::NoButton;
    ETMementoPtr m_startMemento;
    // The picture moved in its frame since the press.
    bool m_contentMoved = false;
};
