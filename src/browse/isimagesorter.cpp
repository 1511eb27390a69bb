/*
 * Shows the pictures of a list on a square grid that wraps around at its edges, flat or bulged
 * into a sphere, and drives the worker that arranges them. setModel() copies the list into
 * m_entries; the places the worker finds come back through setPositions(), and its queued signals
 * lead to refill(), which builds m_cells, the table from cell to entry that painting reads. Each
 * paint notes in the entries where it drew them, and itemAt() answers the mouse from those notes.
 * Whatever replaces m_entries must stop a running sort first and then take m_mutex.
 */
#include "browse/isimagesorter.h"

#include "browse/etimagelistmodel.h"
#include "core/etquithandler.h"
#include "core/etshutdown.h"
#include "items/etimage.h"
#include "items/isgridlayout.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kISImageSorterZoomStep = 1.1;
// The lattice of the sphere: distances are scaled so that 0.9 is the visible rim.
constexpr double kISImageSorterSphereScale = 2.82;
// As a distance from the centre this is 0.9 / 2.82, about 0.32 of the side drawn for: 6.4 cells on
// a side of 20, but only 1.3 on a side of 4, where a cell's far corner at 1.41 is already hidden.
constexpr double kISImageSorterSphereRim = 0.9;
constexpr double kISImageSorterSphereExponent = 1.24;
constexpr double kISImageSorterDiscFactor = 0.99;
// Below five cells a side the sphere's rim passes between the lattice points around the
// centre and hides (nearly) every cell. Such a grid is drawn on the sphere as for one four
// cells wider, whose rim holds all or most of it; its cells still wrap at its own side.
constexpr int kISImageSorterSmallestSphere = 5;
// A side of 4 is drawn as 8, which moves the rim from 1.3 to about 2.6 cells.
constexpr int kISImageSorterSmallSphereWidening = 4;
// The disc stands out from the black around it even where the background is black.
const QColor kISImageSorterDarkDisc(64, 64, 64);
// A press and release closer than this in both directions are a click, farther a pan.
constexpr int kISImageSorterClickSlack = 5;

// The views alive, whose workers the shut-down steps stop before the program goes.
QList<ISImageSorter *> &isImageSorterViews()
{
    static QList<ISImageSorter *> views;
    return views;
}

// Only stops the workers; the views themselves are left to their owners.
class ISImageSorterQuitHandler : public ETQuitHandler
{
public:
    void aboutToQuit() override
    {
        const QList<ISImageSorter *> views = isImageSorterViews();
        for (ISImageSorter *view : views)
            view->stopWorker();
    }
};

ISImageSorterQuitHandler &isImageSorterQuitHandler()
{
    static ISImageSorterQuitHandler handler;
    return handler;
}

// Brings a lattice coordinate into 0 to side - 1. The second step is for negative values, whose
// remainder is negative in C++: -1 with a side of 5 gives -1, then 4, the last cell. The side must
// not be 0.
int isImageSorterWrap(int value, int side)
{
    return ((value % side) + side) % side;
}

} // namespace

ISImageSorter::ISImageSorter(QWidget *parent)
    : QWidget(parent)
{
    qRegisterMetaType<ISViewParameter>("ISViewParameter");
    m_worker.setSorter(this);
    m_worker.setIterationLimit(kIterationLimit);
    m_worker.setConvergenceDivisor(kConvergenceDivisor);
    m_worker.setProgressInterval(kProgressInterval);
    m_worker.setGridFactor(kGridFactor);
    // Queued, so that the slots run in this widget's thread, where they may repaint and emit,
    // whichever thread the signal comes from. A signal can therefore arrive after the view has
    // moved on, for instance after a reset().
    connect(&m_worker, &ISWorker::sortStarted, this, &ISImageSorter::workerStarted, Qt::QueuedConnection);
    connect(&m_worker, &ISWorker::newSort, this, &ISImageSorter::newColorSort, Qt::QueuedConnection);
    connect(&m_worker, &ISWorker::sortCompleted, this, &ISImageSorter::workerCompleted, Qt::QueuedConnection);
    connect(&m_worker, &ISWorker::sortAborted, this, &ISImageSorter::workerAborted, Qt::QueuedConnection);
    connect(&m_worker, &ISWorker::sortPaused, this, &ISImageSorter::workerPaused, Qt::QueuedConnection);
    isImageSorterViews().append(this);
    ETShutdown::addQuitHandler(&isImageSorterQuitHandler());
}

ISImageSorter::~ISImageSorter()
{
    isImageSorterViews().removeAll(this);
    // First of all: the worker thread calls into this object.
    m_worker.stop();
}

void ISImageSorter::stopWorker()
{
    m_worker.stop();
}

// Blocks until the worker is idle; returns at once when it does not run or is already waiting.
// Never call it with m_mutex held: the worker writes the places under that mutex and could not
// come to its end.
void ISImageSorter::stopRunningSort()
{
    if (!m_worker.isRunning() || m_worker.isWaiting())
        return;
    m_worker.requestAbort(true, true);
    m_worker.waitUntilIdle();
}

// Goes back to an empty view without a list. Zoom, pan, mode and message stay;
// resetVisualization() and setMessage() are there for those.
void ISImageSorter::reset()
{
    stopRunningSort();
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }
    follow(nullptr);
    m_complete = false;
    m_positionsPublished = false;
    m_gridSide = 0;
    m_cells = ISMatrix();
    m_screenX = ISMatrix();
    m_screenY = ISMatrix();
    m_latticeGridX = ISMatrix();
    m_latticeGridY = ISMatrix();
    m_processed = 0;
    m_stepsSinceStart = 0;
    m_selected = -1;
    m_firstPaint = true;
    update();
}

// Takes over the pictures up to the first row without one; the rows after it are left out. An
// entry's index is thus its row at this moment. The completed mark stays as it was, so a new sort
// needs a reset() beforehand.
void ISImageSorter::setModel(ETImageListModel *model)
{
    stopRunningSort();
    follow(model);
    std::vector<ISImageEntry> entries;
    if (model) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant data = model->data(model->index(row, 0), ETImageListModel::ImageRole);
            auto *photo = data.value<ETImage *>();
            if (!photo)
                break;
            ISImageEntry entry;
            entry.photo = photo;
            entries.push_back(entry);
        }
    }
    {
        // The entries were gathered without the lock, so the worker is kept out only for the move.
        QMutexLocker lock(&m_mutex);
        m_entries = std::move(entries);
    }
    m_selected = -1;
    m_positionsPublished = false;
    m_gridSide = m_entries.empty() ? 0 : ISGridLayout::gridSide(quint32(m_entries.size()), kGridFactor);
    const quint32 side = quint32(m_gridSide);
    // -1 stands for a cell without a picture, here and in refill().
    m_cells = ISMatrix(side, side, -1);
    // The lattice tables also hold the points of a small grid's wider sphere.
    const quint32 lattice = side + 2 + kISImageSorterSmallSphereWidening;
    m_screenX = ISMatrix(lattice, lattice);
    m_screenY = ISMatrix(lattice, lattice);
    m_latticeGridX = ISMatrix(lattice, lattice);
    m_latticeGridY = ISMatrix(lattice, lattice);
    m_firstPaint = true;
    // Until the worker hands over a first arrangement the grid is empty.
    update();
}

void ISImageSorter::follow(ETImageListModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // A picture that came, or began or ceased to wait for its share, is drawn as it is now.
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&QWidget::update));
}

// The index of the entry in a cell, or -1 for an empty cell, a place outside the grid or no grid
// at all. The row of the table is gridY, the column gridX.
int ISImageSorter::entryInCell(int gridX, int gridY) const
{
    if (m_cells.isNull() || gridX < 0 || gridY < 0 || gridX >= m_gridSide || gridY >= m_gridSide)
        return -1;
    return m_cells.at(quint32(gridY), quint32(gridX));
}

// In percent. The count grows by whole intervals and may pass the limit, hence the minimum: 50 of
// 250 gives 20, 300 of 250 gives 100. A limit of 0 counts as done.
double ISImageSorter::progress() const
{
    const int limit = iterationLimit();
    if (limit <= 0)
        return 100.0;
    return 100.0 * std::min(m_processed, limit) / limit;
}

bool ISImageSorter::isInteractive() const
{
    QMutexLocker lock(&m_mutex);
    return m_interactive;
}

void ISImageSorter::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

QModelIndex ISImageSorter::indexOfEntry(int index) const
{
    if (!m_model || index < 0 || index >= int(m_entries.size()))
        return QModelIndex();
    // The list is asked for the photo's present row, as its rows may have changed since setModel()
    // numbered the entries.
    return m_model->indexOf(m_entries.at(std::size_t(index)).photo.data());
}

// Changes to MB at 1000 KB, not 1024, so that no more than three digits stand before the point:
// 1023 gives "1023 Byte", 2048 gives "2.00 KB" and 1024000 gives "0.98 MB".
QString ISImageSorter::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::asprintf("%.0f %s", double(bytes), "Byte");
    const double kilobytes = bytes / 1024.0;
    if (kilobytes < 1000)
        return QString::asprintf("%.2f %s", kilobytes, "KB");
    return QString::asprintf("%.2f %s", kilobytes / 1024.0, "MB");
}

// The type is everything after the first dot of the name: "a.tar.gz" gives "TAR.GZ".
QString ISImageSorter::toolTipText(const QFileInfo &file)
{
    return QStringLiteral("Name: ") + file.fileName() + QLatin1Char('\n') + QStringLiteral("Type:  ")
        + file.completeSuffix().toUpper() + QLatin1Char('\n') + QStringLiteral("Size:    ") + sizeText(file.size())
        + QLatin1Char('\n') + QStringLiteral("Date:  ")
        + file.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QSize ISImageSorter::minimumSizeHint() const
{
    return QSize(50, 50);
}

void ISImageSorter::setInteractive(bool interactive)
{
    m_interactive = interactive;
}

// Keeps the order of m_entries, and keeps photos that are gone as null pointers. setPositions()
// matches by index, so a photo left out here would shift the places of all after it.
QList<QPointer<ETImage>> ISImageSorter::sortPictures() const
{
    QList<QPointer<ETImage>> pictures;
    pictures.reserve(m_entries.size());
    for (const ISImageEntry &entry : m_entries)
        pictures.append(entry.photo);
    return pictures;
}

// Feature i belongs to entry i; if the counts differ, the surplus on either side is ignored. It
// takes no lock itself, so the caller has to hold m_mutex.
void ISImageSorter::setPositions(const ISArray<ISFeature> &features)
{
    const std::size_t count = std::min<std::size_t>(m_entries.size(), features.count());
    for (std::size_t i = 0; i < count; ++i) {
        m_entries[i].gridX = features[quint32(i)].gridX;
        m_entries[i].gridY = features[quint32(i)].gridY;
    }
}

// Takes the values as they are, without the zoom limits that zoomIn() and zoomOut() keep. Signals
// are emitted only for what differs from before, and after the new values are in place.
void ISImageSorter::setViewParameters(const ISViewParameter &parameters, bool repaint)
{
    const ISViewParameter old = m_parameters;
    m_parameters = parameters;
    repaintIf(repaint);
    if (old.visualisationMode != parameters.visualisationMode)
        emit visualisationModeChanged();
    if (old.zoom != parameters.zoom || old.imageSpace != parameters.imageSpace || old.panX != parameters.panX
        || old.panY != parameters.panY)
        emit viewParametersChanged();
}

void ISImageSorter::setVisualisationMode(int mode, bool repaint)
{
    mode = mode == ISViewParameter::Sphere ? ISViewParameter::Sphere : ISViewParameter::Flat;
    if (mode == m_parameters.visualisationMode)
        return;
    // The sphere has its own zoom factor. Multiplying on the way in and dividing on the way back
    // returns the earlier zoom, unless the limits below cut it: with a factor of 1.5, a zoom of 2
    // becomes 3 and then 2 again.
    const double zoom = mode == ISViewParameter::Sphere ? m_parameters.zoom * ISViewParameter::kSphereZoom
                                                        : m_parameters.zoom / ISViewParameter::kSphereZoom;
    m_parameters.visualisationMode = mode;
    m_parameters.zoom = std::clamp(zoom, ISViewParameter::minimumZoom(mode), ISViewParameter::kMaximumZoom);
    repaintIf(repaint);
    emit visualisationModeChanged();
}

// The wait counts only when no signal is asked for: with emitSignal the request is made and the
// call returns at once. pauseSorting() follows the same rule.
void ISImageSorter::abortSorting(bool emitSignal, bool wait)
{
    if (emitSignal) {
        m_worker.requestAbort(false, false);
        return;
    }
    m_worker.requestAbort(true, wait);
    if (wait && m_worker.isRunning() && !m_worker.isWaiting())
        m_worker.waitUntilIdle();
}

void ISImageSorter::pauseSorting(bool emitSignal, bool wait)
{
    if (emitSignal) {
        m_worker.requestPause(false, false);
        return;
    }
    m_worker.requestPause(true, wait);
    if (wait && m_worker.isRunning() && !m_worker.isWaiting())
        m_worker.waitUntilIdle();
}

void ISImageSorter::startSorting()
{
    if (m_entries.empty())
        return;
    // A completed arrangement is not sorted again until reset() clears the mark; the end is
    // reported directly, before this call returns.
    if (m_complete) {
        m_processed = iterationLimit();
        emit sortingFinished();
        return;
    }
    // A paused sort goes on with the counts it had; any other start counts from zero.
    if (!m_worker.isPaused()) {
        m_processed = 0;
        m_stepsSinceStart = 0;
    }
    m_worker.startSorting();
}

void ISImageSorter::zoomIn(bool repaint)
{
    m_parameters.zoom = std::min(m_parameters.zoom * kISImageSorterZoomStep, ISViewParameter::kMaximumZoom);
    repaintIf(repaint);
    emit viewParametersChanged();
}

void ISImageSorter::zoomOut(bool repaint)
{
    m_parameters.zoom = std::max(m_parameters.zoom / kISImageSorterZoomStep,
                                 ISViewParameter::minimumZoom(m_parameters.visualisationMode));
    repaintIf(repaint);
    emit viewParametersChanged();
}

// Goes to the smallest zoom of the present mode, the limit at which zoomOut() stops.
void ISImageSorter::resetZoom(bool repaint)
{
    m_parameters.zoom = ISViewParameter::minimumZoom(m_parameters.visualisationMode);
    repaintIf(repaint);
    emit viewParametersChanged();
}

// Lowers imageSpace, the percentage of a cell that drawEntry() leaves empty, so the pictures grow
// and move closer together. decreaseImageSpace() raises it.
void ISImageSorter::increaseImageSpace(bool repaint)
{
    if (m_parameters.imageSpace < ISViewParameter::kSmallestSpace + 1)
        return;
    m_parameters.imageSpace -= ISViewParameter::kSpaceStep;
    repaintIf(repaint);
}

void ISImageSorter::decreaseImageSpace(bool repaint)
{
    if (m_parameters.imageSpace >= ISViewParameter::kLargestSpace)
        return;
    m_parameters.imageSpace += ISViewParameter::kSpaceStep;
    repaintIf(repaint);
}

// The pan is kept in pixels at zoom 1, so that the flat grid follows the pointer at any zoom. A
// drag of 60 pixels at zoom 2 adds 30; with 10 cells on 600 pixels that is half a cell, and a cell
// is then 120 pixels wide.
void ISImageSorter::moveVisualization(int dx, int dy, bool repaint)
{
    m_parameters.panX += dx / m_parameters.zoom;
    m_parameters.panY += dy / m_parameters.zoom;
    repaintIf(repaint);
    emit viewParametersChanged();
}

void ISImageSorter::resetVisualization(bool repaint)
{
    const bool modeChanged = m_parameters.visualisationMode != ISViewParameter::Flat;
    m_parameters = ISViewParameter();
    repaintIf(repaint);
    if (modeChanged)
        emit visualisationModeChanged();
    emit viewParametersChanged();
}

void ISImageSorter::redraw()
{
    update();
}

void ISImageSorter::enableToolTips(bool enable, bool repaint)
{
    m_toolTips = enable;
    // Tracking sends mouse moves even with no button held; mouseMoveEvent() passes those on.
    setMouseTracking(enable);
    repaintIf(repaint);
}

void ISImageSorter::setMessage(const QString &message)
{
    m_message = message;
    update();
}

void ISImageSorter::workerStarted()
{
    emit sortingStarted();
}

void ISImageSorter::newColorSort()
{
    // One signal stands for a whole interval of iterations.
    m_processed += m_worker.progressInterval();
    ++m_stepsSinceStart;
    // From here on itemAt() finds pictures; before the first arrangement it finds none.
    m_positionsPublished = true;
    refill();
    emit sortingProceeded();
}

void ISImageSorter::workerCompleted()
{
    // Set to the limit whatever was counted so far, so that progress() gives 100 once the sort is
    // over.
    m_processed = iterationLimit();
    m_complete = true;
    refill();
    emit sortingFinished();
}

void ISImageSorter::workerAborted()
{
    refill();
    emit sortingAborted();
}

void ISImageSorter::workerPaused()
{
    refill();
    emit sortingPaused();
}

// Rebuilds the table from cell to entry out of the entries' places. An entry outside the grid gets
// no cell, and of two in the same cell the later one stays. Without a grid, as when a signal
// arrives after reset(), nothing happens.
void ISImageSorter::refill()
{
    if (m_cells.isNull())
        return;
    m_cells.fill(-1);
    {
        QMutexLocker lock(&m_mutex);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const ISImageEntry &entry = m_entries[i];
            if (entry.gridX >= 0 && entry.gridY >= 0 && entry.gridX < m_gridSide && entry.gridY < m_gridSide)
                m_cells(quint32(entry.gridY), quint32(entry.gridX)) = qint32(i);
        }
    }
    update();
}

void ISImageSorter::repaintIf(bool repaint)
{
    if (repaint)
        update();
}

// The first entry, in list order, whose place in the last paint holds the point, or -1. The
// rectangle's edge does not count as inside. Pictures the last paint did not draw are passed over,
// as their rectangles are left from earlier paints.
int ISImageSorter::itemAt(const QPoint &point) const
{
    if (m_entries.empty() || (!m_complete && !m_positionsPublished))
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const ISImageEntry &entry = m_entries[i];
        if (!entry.visible)
            continue;
        if ((entry.drawnTwice && entry.secondRect.contains(point, true)) || entry.rect.contains(point, true))
            return int(i);
    }
    return -1;
}

// Any index out of range, such as the -1 of a click beside the pictures, clears the selection. The
// mark is kept both in m_selected and in the entry, where drawEntry() looks for it.
void ISImageSorter::select(int index)
{
    if (m_selected >= 0 && m_selected < int(m_entries.size()))
        m_entries[std::size_t(m_selected)].selected = false;
    m_selected = index >= 0 && index < int(m_entries.size()) ? index : -1;
    if (m_selected >= 0)
        m_entries[std::size_t(m_selected)].selected = true;
    update();
}

bool ISImageSorter::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // The event counts as handled, so no tooltip is shown while they are off or the view is not
    // interactive.
    if (!m_toolTips || !isInteractive())
        return true;
    auto *help = static_cast<QHelpEvent *>(event);
    const int index = itemAt(help->pos());
    ETImage *photo = index >= 0 ? m_entries.at(std::size_t(index)).photo.data() : nullptr;
    if (!photo) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Plain text: a file name is shown as it is written, "<" and all.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(toolTipText(photo->originalFileInfo()), Qt::WhiteSpacePre),
                       this);
    return true;
}

void ISImageSorter::mousePressEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // The press position decides at the release between click and pan; the last position gives
    // each move its step.
    m_pressPosition = event->position().toPoint();
    m_lastPosition = m_pressPosition;
}

void ISImageSorter::mouseMoveEvent(QMouseEvent *event)
{
    if (!isInteractive() || !m_dragging || event->buttons() == Qt::NoButton) {
        event->ignore();
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    const QPoint position = event->position().toPoint();
    const QPoint step = position - m_lastPosition;
    m_lastPosition = position;
    moveVisualization(step.x(), step.y(), true);
}

void ISImageSorter::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    unsetCursor();
    const bool wasDragging = m_dragging;
    m_dragging = false;
    const QPoint position = event->position().toPoint();
    // Five pixels in either direction still make a click, six make a pan. A release without a
    // press seen here is neither.
    if (!wasDragging || std::abs(position.x() - m_pressPosition.x()) > kISImageSorterClickSlack
        || std::abs(position.y() - m_pressPosition.y()) > kISImageSorterClickSlack)
        return;
    const int index = itemAt(position);
    select(index);
    if (index < 0)
        return;
    emit clicked(m_entries.at(std::size_t(index)).photo.data());
    emit clicked(indexOfEntry(index));
}

void ISImageSorter::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isInteractive()) {
        event->ignore();
        return;
    }
    const int index = itemAt(event->position().toPoint());
    // Beside the pictures both signals are still emitted, with a null photo and an invalid index,
    // so that a listener can clear its choice.
    emit doubleClicked(index >= 0 ? m_entries.at(std::size_t(index)).photo.data() : nullptr);
    emit doubleClicked(indexOfEntry(index));
}

void ISImageSorter::wheelEvent(QWheelEvent *event)
{
    if (!isInteractive()) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Turning the wheel towards the user zooms in. Each event is one step of 1.1 however far it
    // turned, and a purely sideways one does nothing.
    if (delta < 0)
        zoomIn(true);
    else if (delta > 0)
        zoomOut(true);
}

void ISImageSorter::keyPressEvent(QKeyEvent *event)
{
    if (!isInteractive()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F1:
        resetZoom(true);
        break;
    case Qt::Key_F2:
        resetVisualization(true);
        break;
    case Qt::Key_F3:
        // The reset comes first because it also sets the mode back to flat; only the second call
        // repaints, so the flat view in between is not drawn.
        resetVisualization(false);
        setVisualisationMode(ISViewParameter::Sphere, true);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void ISImageSorter::enterEvent(QEnterEvent *event)
{
    // The keys F1 to F3 reach the view only with the focus, which it takes as soon as the pointer
    // enters.
    setFocus();
    QWidget::enterEvent(event);
}

void ISImageSorter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool sphere = m_parameters.visualisationMode == ISViewParameter::Sphere;
    painter.fillRect(rect(), sphere ? QColor(Qt::black) : m_background);
    if (m_entries.empty()) {
        painter.setFont(QFont(QStringLiteral("Verdana"), 16));
        painter.setPen(m_background.lightness() < 128 ? Qt::white : Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, m_message);
        return;
    }
    paintGrid(painter);
}

// Works in three passes: it computes the screen place and wrapped cell of every lattice point,
// clears the entries' notes of the last paint, and then draws a picture between each four
// neighbouring points. In the tables s is the row, growing with y, and t the column, growing with
// x.
void ISImageSorter::paintGrid(QPainter &painter)
{
    const int n = m_gridSide;
    const int w = width();
    const int h = height();
    const int side = std::min(w, h);
    if (n <= 0 || side <= 0 || m_screenX.isNull())
        return;
    const bool sphere = m_parameters.visualisationMode == ISViewParameter::Sphere;
    // The side the geometry is drawn for; the cells still wrap at the grid's own side n.
    const int drawn = sphere && n < kISImageSorterSmallestSphere ? n + kISImageSorterSmallSphereWidening : n;
    // The pixels of one cell: 600 pixels for 10 cells give 60 at zoom 1 and 120 at zoom 2.
    const double cell = double(side) / drawn * m_parameters.zoom;

    // The centre of the view in grid units. It is set on the first paint and again when the
    // size or the side drawn for changed, with the whole pan offset applied afresh, so a
    // resize keeps the pan.
    if (m_firstPaint || size() != m_paintedSize || drawn != m_paintedSide) {
        // For a view of 800 by 600 and 10 cells this gives 3.75 and 5.
        m_centre = QPointF(drawn * (side / 2.0) / w, drawn * (side / 2.0) / h);
        m_paintedOffset = QPointF(0, 0);
        m_paintedSize = size();
        m_paintedSide = drawn;
        m_firstPaint = false;
    }
    const QPointF offset(m_parameters.panX, m_parameters.panY);
    // Only the pan added since the last paint moves the centre: 60 more on 600 pixels and 10 cells
    // shift it by one cell, to the left for a pan to the right.
    m_centre += (m_paintedOffset - offset) / side * drawn;
    m_paintedOffset = offset;

    // Each channel is moved by half its range, so the frame differs from the background whatever
    // its colour: 0 becomes 128, 200 becomes 72.
    QPen framePen(QColor((m_background.red() + 128) % 256, (m_background.green() + 128) % 256,
                         (m_background.blue() + 128) % 256),
                  1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    if (sphere) {
        // Dividing by the sphere's own zoom factor takes it out again: at exactly that zoom the
        // disc is 99 percent of the shorter side, 594 of 600 pixels.
        const double diameter = side * kISImageSorterDiscFactor * m_parameters.zoom / ISViewParameter::kSphereZoom;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background == QColor(Qt::black) ? kISImageSorterDarkDisc : m_background);
        painter.drawEllipse(QPointF(w / 2.0, h / 2.0), diameter / 2, diameter / 2);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
    }

    // The lattice: a margin of m cells is left out on the sphere, where the far side of the
    // torus would crowd the rim. Small grids keep no margin.
    const int margin = sphere ? std::max(0, drawn / 4 - 1) : 0;
    // One more point than cells closes the last cell, and another covers a cell cut by the edge. A
    // flat side of 20 takes 22 points, a sphere of 20 with its margin of 4 takes 14, and a side of
    // 3 drawn as 7 takes 9, which is all the tables hold.
    const int points = std::min(drawn - 2 * margin + 2, int(m_screenX.rows()));
    const int firstX = int(std::floor(m_centre.x() - drawn / 2.0 + margin));
    const int firstY = int(std::floor(m_centre.y() - drawn / 2.0 + margin));
    for (int t = 0; t < points; ++t) {
        for (int s = 0; s < points; ++s) {
            const int x = firstX + t;
            const int y = firstY + s;
            const double dx = x - m_centre.x();
            const double dy = y - m_centre.y();
            double scale = cell;
            if (sphere) {
                const double r = std::sqrt(dx * dx + dy * dy) * kISImageSorterSphereScale / drawn;
                if (r > kISImageSorterSphereRim) {
                    // Only this table marks a hidden point; the other three keep old values there,
                    // so this one has to be tested before they are read.
                    m_latticeGridX(quint32(s), quint32(t)) = -1;
                    continue;
                }
                // Magnifies the middle and presses the rim together: the factor is 2 at the centre
                // and falls to about 1.12 at the rim.
                scale = (2 - std::pow(r, kISImageSorterSphereExponent)) * cell;
            }
            // floor() after adding a half rounds alike on both sides of zero; a bare conversion to
            // int would cut towards zero and make the cells there uneven.
            m_screenX(quint32(s), quint32(t)) = int(std::floor(scale * dx + w / 2.0 + 0.5));
            m_screenY(quint32(s), quint32(t)) = int(std::floor(scale * dy + h / 2.0 + 0.5));
            m_latticeGridX(quint32(s), quint32(t)) = isImageSorterWrap(x, n);
            m_latticeGridY(quint32(s), quint32(t)) = isImageSorterWrap(y, n);
        }
    }

    for (ISImageEntry &entry : m_entries) {
        entry.visible = false;
        entry.drawnTwice = false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int s = 0; s + 1 < points; ++s) {
        for (int t = 0; t + 1 < points; ++t) {
            // A cell with even one corner behind the rim is not drawn, as its box could not be
            // computed.
            if (m_latticeGridX.at(quint32(s), quint32(t)) < 0 || m_latticeGridX.at(quint32(s), quint32(t + 1)) < 0
                || m_latticeGridX.at(quint32(s + 1), quint32(t)) < 0
                || m_latticeGridX.at(quint32(s + 1), quint32(t + 1)) < 0)
                continue;
            // The cell belongs to its upper left point. On a flat grid of 20 starting at x = 0,
            // the point x = 20 wraps to cell 0, so that column is drawn at both edges.
            const int index = entryInCell(m_latticeGridX.at(quint32(s), quint32(t)),
                                          m_latticeGridY.at(quint32(s), quint32(t)));
            if (index < 0)
                continue;
            // On the sphere the four corners do not form a rectangle, so each side is the mean of
            // its two corners.
            const double left = (m_screenX.at(quint32(s), quint32(t)) + m_screenX.at(quint32(s + 1), quint32(t))) / 2.0;
            const double right =
                (m_screenX.at(quint32(s), quint32(t + 1)) + m_screenX.at(quint32(s + 1), quint32(t + 1))) / 2.0;
            const double top = (m_screenY.at(quint32(s), quint32(t)) + m_screenY.at(quint32(s), quint32(t + 1))) / 2.0;
            const double bottom =
                (m_screenY.at(quint32(s + 1), quint32(t)) + m_screenY.at(quint32(s + 1), quint32(t + 1))) / 2.0;
            drawEntry(painter, index, QRectF(QPointF(left, top), QPointF(right, bottom)), framePen);
        }
    }
}

// Draws one picture centred in its box and notes the place for itemAt(). An entry that draws
// nothing, because its photo is gone, its thumbnail is empty or the size comes to 0, stays
// invisible to the mouse as well.
void ISImageSorter::drawEntry(QPainter &painter, int index, const QRectF &box, const QPen &framePen)
{
    // The shorter side of the box less the space, rounded: a box of 60 by 50 with a space of 10
    // percent gives 45.
    const int size = int(std::floor(std::min(box.width(), box.height()) * (100 - m_parameters.imageSpace) / 100.0 + 0.5));
    if (size <= 0)
        return;
    ISImageEntry &entry = m_entries[std::size_t(index)];
    ETImage *photo = entry.photo.data();
    if (!photo)
        return;
    // A picture known to be unreadable is not decoded again for every paint, and no file is
    // read for a paint: one not at hand is asked for and stood in for meanwhile.
    const QImage thumbnail = photo->isBroken() ? photo->icon() : photo->thumbnail(2);
    if (thumbnail.isNull() || thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return;
    int drawnWidth = size;
    int drawnHeight = size;
    // The longer side takes the full size and the other keeps the proportions: a thumbnail of 300
    // by 200 at size 45 is drawn 45 by 30.
    if (thumbnail.width() >= thumbnail.height())
        drawnHeight = int(std::lround(double(size) * thumbnail.height() / thumbnail.width()));
    else
        drawnWidth = int(std::lround(double(size) * thumbnail.width() / thumbnail.height()));
    const QRect target(int(std::lround(box.center().x() - drawnWidth / 2.0)),
                       int(std::lround(box.center().y() - drawnHeight / 2.0)), drawnWidth, drawnHeight);
    painter.drawImage(target, thumbnail);
    if (!entry.visible) {
        entry.visible = true;
        entry.rect = target;
    } else {
        entry.drawnTwice = true;
        entry.secondRect = target;
    }
    if (!entry.selected)
        return;
    // The frame is a square over the longer side, 45 by 45 for a picture of 45 by 30, around the
    // same centre.
    const int frame = std::max(drawnWidth, drawnHeight);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(target.center().x() - frame / 2, target.center().y() - frame / 2, frame, frame));
}
