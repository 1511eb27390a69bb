#pragma once

#include "browse/isimageentry.h"
#include "browse/isviewparameter.h"
#include "items/ismatrix.h"
#include "items/isworker.h"
#include "items/isworkerclient.h"

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QMutex>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

class ETImage;
class ETImageListModel;

// The pictures of a list arranged by colour: the worker places every picture on a square
// grid that wraps around at its edges, pictures of a similar colour layout side by side, and
// this view draws the grid flat or as a sphere, with zoom, panning by dragging, spacing,
// tooltips, selection by click and double-click. While the worker trains, the view shows
// each arrangement it hands over.
//
// The view owns the worker and stops and joins its thread when it is destroyed, and at the
// program's shut-down at the latest.
class ISImageSorter : public QWidget, public ISWorkerClient
{
    Q_OBJECT

public:
    static constexpr int kIterationLimit = 100;
    static constexpr double kConvergenceDivisor = 50.0;
    static constexpr int kProgressInterval = 1;
    static constexpr double kGridFactor = 1.3;

    explicit ISImageSorter(QWidget *parent = nullptr);
    ~ISImageSorter() override;

    // Forgets the model and its pictures, the grid and the progress (a running sort is
    // aborted first).
    void reset();
    // The pictures of the model's rows up to the first row without one; the grid side
    // N = ceil(sqrt(1.3 × count)).
    void setModel(ETImageListModel *model);
    ETImageListModel *model() const { return m_model; }

    int entryCount() const { return int(m_entries.size()); }
    const ISImageEntry &entry(int index) const { return m_entries.at(std::size_t(index)); }
    int gridSide() const { return m_gridSide; }
    // The entry index in a grid cell, −1 for an empty one.
    int entryInCell(int gridX, int gridY) const;
    ISViewParameter viewParameters() const { return m_parameters; }
    int iterationLimit() const { return m_worker.iterationLimit(); }
    int processedIterations() const { return m_processed; }
    // Per cent of the iteration limit done (100 for a limit of 0).
    double progress() const;
    bool arrangementComplete() const { return m_complete; }
    bool isInteractive() const;
    bool toolTipsEnabled() const { return m_toolTips; }
    bool isWorkerWaiting() const { return m_worker.isWaiting(); }
    bool isWorkerPaused() const { return m_worker.isPaused(); }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &colour);
    QString message() const { return m_message; }

    // The entry drawn at the point (strictly inside), −1 for none; none before the worker
    // handed over a first arrangement.
    int itemAt(const QPoint &point) const;
    int selectedEntry() const { return m_selected; }
    QModelIndex indexOfEntry(int index) const;

    // "1000 Byte", "1.50 KB", "1.46 MB".
    static QString sizeText(qint64 bytes);
    // Name, type, size and modification time of the file, one per line.
    static QString toolTipText(const QFileInfo &file);

    // Stops and joins the worker's thread for good; the shut-down steps call it for every
    // view alive.
    void stopWorker();

    QSize minimumSizeHint() const override;

    // ISWorkerClient, called by the worker thread with the sorter's mutex held.
    QMutex *sorterMutex() override { return &m_mutex; }
    void setInteractive(bool interactive) override;
    QList<QPointer<ETImage>> sortPictures() const override;
    void setPositions(const ISArray<ISFeature> &features) override;

public slots:
    void setViewParameters(const ISViewParameter &parameters, bool repaint = true);
    // Flat (0) or sphere (1); the zoom is multiplied by 1.39 on the way to the sphere and
    // divided by it on the way back.
    void setVisualisationMode(int mode, bool repaint = true);
    // With emitSignal the worker reports the abort (pause); otherwise it keeps silent, and
    // with wait the caller blocks until the worker sleeps.
    void abortSorting(bool emitSignal = true, bool wait = false);
    void pauseSorting(bool emitSignal = true, bool wait = false);
    void startSorting();
    void zoomIn(bool repaint = true);
    void zoomOut(bool repaint = true);
    void resetZoom(bool repaint = true);
    void increaseImageSpace(bool repaint = true);
    void decreaseImageSpace(bool repaint = true);
    void moveVisualization(int dx, int dy, bool repaint = true);
    void resetVisualization(bool repaint = true);
    void redraw();
    void enableToolTips(bool enable, bool repaint = true);
    void setMessage(const QString &message);

    // The worker's signals, queued onto the GUI thread.
    void workerStarted();
    void newColorSort();
    void workerCompleted();
    void workerAborted();
    void workerPaused();

signals:
    void viewParametersChanged();
    void visualisationModeChanged();
    void sortingStarted();
    void sortingProceeded();
    void sortingFinished();
    void sortingAborted();
    void sortingPaused();
    void activated(const QModelIndex &index);
    void activated(ETImage *photo);
    void clicked(ETImage *photo);
    void clicked(const QModelIndex &index);
    void doubleClicked(ETImage *photo);
    void doubleClicked(const QModelIndex &index);
    void imageLoaded();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    // Puts every entry into its grid cell, as the worker placed it last; repaints.
    void refill();
    void select(int index);
    void repaintIf(bool repaint);
    // Follows the model: its pictures are drawn anew as they change.
    void follow(ETImageListModel *model);
    // The worker's runs are over (or were never started); the entries may change.
    void stopRunningSort();
    void paintGrid(QPainter &painter);
    void drawEntry(QPainter &painter, int index, const QRectF &box, const QPen &framePen);

    QPointer<ETImageListModel> m_model;
    // A plain vector: the worker writes cells into it, so it must never detach a shared copy.
    std::vector<ISImageEntry> m_entries;
    int m_gridSide = 0;
    // Entry index per grid cell (row = grid y), −1 for none.
    ISMatrix m_cells;
    // The lattice points of the last paint: screen position and grid cell (−1 for a point
    // hidden behind the sphere).
    ISMatrix m_screenX;
    ISMatrix m_screenY;
    ISMatrix m_latticeGridX;
    ISMatrix m_latticeGridY;
    ISViewParameter m_parameters;

    // Guards the entries' grid cells and the interaction flag against the worker.
    mutable QMutex m_mutex;
    bool m_interactive = true;
    bool m_toolTips = false;
    bool m_complete = false;
    bool m_positionsPublished = false;
    int m_processed = 0;
    int m_stepsSinceStart = 0;
    QString m_message;
    QColor m_background{64, 64, 64};

    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_lastPosition;
    int m_selected = -1;

    bool m_firstPaint = true;
    QPointF m_centre;
    QPointF m_paintedOffset;
    QSize m_paintedSize;
    int m_paintedSide = 0;

    // Declared last: destroyed first, after the destructor has stopped it.
    ISWorker m_worker;
};
