/*
 * Runs the colour sorter's window in two stages: preloadImages() hands the list to an
 * ETSortImgLoader, whose ended signal calls startSorting(), which gives the same list to the
 * ISImageSorter view and lets it sort. The stage is kept in m_loader, set while thumbnails load,
 * and m_sortActive, set while a sort is under way; preloadImages() does nothing while either is
 * set. Both stages count their steps through setProgressValue(), which keeps the number at once
 * and moves the bar later. stopLoader() sets m_stopped, after which neither stage begins again.
 */
#include "browse/etsortwidget.h"

#include "browse/etimagelistmodel.h"
#include "browse/etsortimgloader.h"
#include "browse/isimagesorter.h"
#include "core/etplatformindependent.h"
#include "core/etquithandler.h"
#include "core/etshutdown.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int kSortWidgetSide = 500;

// The windows alive, whose loaders the shut-down steps stop before the program goes.
QList<ETSortWidget *> &sortWidgetWindows()
{
    static QList<ETSortWidget *> windows;
    return windows;
}

// Stops the loader as well as closing the window, because close() by itself only hides a window
// that is not set to be deleted on closing, and its loader would go on.
class ETSortWidgetQuitHandler : public ETQuitHandler
{
public:
    void aboutToQuit() override
    {
        // A copy: a window that is destroyed takes itself off the list, which must not change
        // under the loop.
        const QList<ETSortWidget *> windows = sortWidgetWindows();
        for (ETSortWidget *window : windows) {
            window->stopLoader();
            window->close();
        }
    }
};

ETSortWidgetQuitHandler &sortWidgetQuitHandler()
{
    static ETSortWidgetQuitHandler handler;
    return handler;
}

} // namespace

ETSortWidget::ETSortWidget(QWidget *parent)
    : QMainWindow(parent)
{
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_sorter = new ISImageSorter(this);
    m_sorter->setObjectName(QStringLiteral("colourSorter"));
    setCentralWidget(m_sorter);
    m_sorter->reset();
    m_sorter->setBackgroundColor(Qt::black);
    // Hovering over a picture names it; nothing else would ever switch the tooltips on.
    m_sorter->enableToolTips(true, false);

    // After the sorter and before resize(): the actions connect to m_sorter, and the height below
    // asks m_toolBar for its size.
    createActions();

    m_status = new QLabel(this);
    m_status->setContentsMargins(5, 2, 5, 2);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_progress);

    // The view gets the full square and the bars come on top of it: with a tool bar of 30 and a
    // status bar of 22 pixels the window is 500 by 552.
    resize(kSortWidgetSide, kSortWidgetSide + m_toolBar->sizeHint().height() + statusBar()->sizeHint().height());
    setWindowTitle(tr("Nach Farben sortierte Bilderliste"));
    // A window beside the main one: it does not keep the program alive once the main window
    // has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    connect(m_sorter, &ISImageSorter::sortingFinished, this, &ETSortWidget::sortingFinished);
    connect(m_sorter, &ISImageSorter::sortingAborted, this, &ETSortWidget::sortingAborted);
    connect(m_sorter, &ISImageSorter::sortingProceeded, this, &ETSortWidget::sortingProceeded);
    connect(m_sorter, &ISImageSorter::sortingPaused, this, &ETSortWidget::sortingPaused);
    connect(m_sorter, &ISImageSorter::sortingStarted, this, &ETSortWidget::sortingStarted);
    // The view signals a double click twice, once with the photo and once with its index; the
    // selection needs the index.
    connect(m_sorter, qOverload<const QModelIndex &>(&ISImageSorter::doubleClicked), this,
            &ETSortWidget::imageClicked);
    connect(m_sorter, &ISImageSorter::viewParametersChanged, this, &ETSortWidget::viewParametersChanged);
    connect(m_sorter, &ISImageSorter::visualisationModeChanged, this, &ETSortWidget::visualisationModeChanged);

    sortWidgetWindows().append(this);
    ETShutdown::addQuitHandler(&sortWidgetQuitHandler());
}

ETSortWidget::~ETSortWidget()
{
    // Off the list first, so that the shut-down steps cannot reach a window that is half
    // destroyed.
    sortWidgetWindows().removeAll(this);
    stopLoader();
}

QAction *ETSortWidget::createAction(const QString &text, const QString &shortcut, const QString &icon)
{
    auto *action = new QAction(text, this);
    action->setToolTip(text);
    action->setShortcut(QKeySequence(shortcut));
    action->setIcon(QIcon(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/sorter/") + icon)));
    return action;
}

void ETSortWidget::createActions()
{
    m_sphereAction = createAction(tr("&Kugelförmige Anordnung"), QStringLiteral("Ctrl+S"),
                                  QStringLiteral("sphereIcon.png"));
    m_sphereAction->setToolTip(tr("Darstellung als Kugel"));
    m_sphereAction->setCheckable(true);
    m_sphereAction->setChecked(false);
    m_listAction = createAction(tr("&Listendarstellung"), QStringLiteral("Ctrl+P"), QStringLiteral("planeIcon.png"));
    m_listAction->setToolTip(tr("Darstellung als Liste"));
    m_listAction->setCheckable(true);
    m_listAction->setChecked(true);
    // Exclusive, so exactly one of the two modes is checked and visualizationChanged() can tell
    // the mode from the check marks.
    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    m_modeGroup->addAction(m_listAction);
    m_modeGroup->addAction(m_sphereAction);
    connect(m_sphereAction, &QAction::triggered, this, &ETSortWidget::visualizationChanged);
    connect(m_listAction, &QAction::triggered, this, &ETSortWidget::visualizationChanged);

    m_moreSpaceAction = createAction(tr("Abstand zwischen Bildern erhöhen"), QStringLiteral("Ctrl++"),
                                     QStringLiteral("increaseSpaceIcon.png"));
    // decreaseImageSpace() raises the percentage of a cell that stays empty, so it is the call
    // that moves the pictures apart; increaseImageSpace() below does the reverse.
    connect(m_moreSpaceAction, &QAction::triggered, m_sorter, [this] { m_sorter->decreaseImageSpace(); });
    m_lessSpaceAction = createAction(tr("Abstand zwischen Bildern verringern"), QStringLiteral("Ctrl+-"),
                                     QStringLiteral("decreaseSpaceIcon.png"));
    connect(m_lessSpaceAction, &QAction::triggered, m_sorter, [this] { m_sorter->increaseImageSpace(); });
    m_refreshAction = createAction(tr("Aktualisieren"), QStringLiteral("F5"), QStringLiteral("refreshIcon.png"));
    connect(m_refreshAction, &QAction::triggered, this, &ETSortWidget::preloadImages);
    m_zoomInAction = createAction(tr("Reinzoomen"), QStringLiteral("+"), QStringLiteral("zoomInIcon.png"));
    connect(m_zoomInAction, &QAction::triggered, m_sorter, [this] { m_sorter->zoomIn(); });
    m_zoomOutAction = createAction(tr("Rauszoomen"), QStringLiteral("-"), QStringLiteral("zoomOutIcon.png"));
    connect(m_zoomOutAction, &QAction::triggered, m_sorter, [this] { m_sorter->zoomOut(); });

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("sorterToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setOrientation(Qt::Horizontal);
    m_toolBar->setIconSize(QSize(18, 18));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_toolBar->addAction(m_refreshAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_listAction);
    m_toolBar->addAction(m_sphereAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_zoomInAction);
    m_toolBar->addAction(m_zoomOutAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_moreSpaceAction);
    m_toolBar->addAction(m_lessSpaceAction);
}

// Loads nothing by itself: the first run begins with a call of preloadImages() or with the list's
// next reset. The old list is disconnected first, so that its resets no longer start a run here.
void ETSortWidget::setModel(ETImageListModel *model)
{
    if (m_model)
        disconnect(m_model, &QAbstractItemModel::modelReset, this, &ETSortWidget::preloadImages);
    m_model = model;
    m_progress->setRange(0, model ? model->rowCount() : 0);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &ETSortWidget::preloadImages);
}

QString ETSortWidget::statusText() const
{
    return m_status->text();
}

int ETSortWidget::progressValue() const
{
    return m_progressValue;
}

void ETSortWidget::setProgressValue(int value)
{
    m_progressValue = value;
    // m_progressShown means that an update of the bar is already queued. That update reads
    // m_progressValue when it fires, so steps to 5, 6 and 7 in one go move the bar once, to 7.
    if (m_progressShown)
        return;
    // A progress bar repaints at once for every new value: a run of steps queued up during
    // a fast sort is shown once, when the queue is through, not once a step.
    m_progressShown = true;
    QTimer::singleShot(0, this, [this] {
        m_progressShown = false;
        m_progress->setValue(m_progressValue);
    });
}

int ETSortWidget::progressMaximum() const
{
    return m_progress->maximum();
}

void ETSortWidget::stopLoader()
{
    // Set before the loader goes and not cleared again: a later refresh, list reset or late ended
    // signal then returns early.
    m_stopped = true;
    // Its thread ends before its next picture; nobody waits for the one it may be reading on
    // a share that does not answer.
    delete m_loader;
    m_loader = nullptr;
    setBusy(false);
}

void ETSortWidget::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The window's own cursor: the program's other windows stay usable meanwhile.
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void ETSortWidget::preloadImages()
{
    // One run at a time. m_sortActive stays set during a pause, so a paused sort also holds off a
    // refresh.
    if (m_stopped || m_loader || m_sortActive)
        return;
    m_sorter->reset();
    m_sorter->resetVisualization(false);
    // resetVisualization() has put the view back to flat, and the check mark follows. setChecked()
    // does not emit triggered, so visualizationChanged() is not called for it.
    m_listAction->setChecked(true);
    m_sorter->update();
    const int rows = m_model ? m_model->rowCount() : 0;
    // The text stands for an empty list only, not for one whose thumbnails are loading.
    m_sorter->setMessage(rows == 0 ? tr("Keine Bilder vorhanden") : QString());
    if (rows == 0)
        return;
    setBusy(true);
    m_status->setText(tr("Lade %1 Bilder...").arg(rows));
    m_loader = new ETSortImgLoader(m_model, this);
    m_progress->setRange(0, rows);
    setProgressValue(0);
    // Connected before start(). If no thread can be started, the loader still sends ended, so the
    // sort begins without the thumbnails having been loaded and the window does not stay busy.
    connect(m_loader, &ETSortImgLoader::imageIsLoaded, this, &ETSortWidget::advanceProgress);
    connect(m_loader, &ETSortImgLoader::ended, this, &ETSortWidget::startSorting);
    m_loader->start();
}

void ETSortWidget::advanceProgress()
{
    setProgressValue(m_progressValue + 1);
}

void ETSortWidget::startSorting()
{
    if (m_stopped)
        return;
    // Its thread has told its end: deleted once this signal has returned.
    if (m_loader)
        m_loader->deleteLater();
    m_loader = nullptr;
    m_status->setText(tr("Sortiere jetzt..."));
    setProgressValue(0);
    // The list is held by a QPointer and may have been destroyed while its thumbnails were
    // loading.
    if (!m_model) {
        setBusy(false);
        return;
    }
    // reset() clears the mark of a completed sort, which setModel() leaves as it is. With that
    // mark set, startSorting() would emit sortingFinished at once, before m_sortActive is set
    // below, and the window would stay busy.
    m_sorter->reset();
    m_sorter->setModel(m_model);
    m_progress->setRange(0, m_sorter->iterationLimit());
    setProgressValue(0);
    // A list whose first row holds no picture leaves nothing to sort: no sort would end.
    if (m_sorter->entryCount() == 0) {
        m_status->setText(tr("Bereit"));
        setBusy(false);
        return;
    }
    m_sorter->startSorting();
    m_sortActive = true;
    m_status->setText(tr("Sortiere jetzt..."));
}

void ETSortWidget::pauseSorting()
{
    // Works as a switch: a waiting worker is sent on, a working one is asked to pause without
    // waiting for it to do so.
    if (m_sorter->isWorkerWaiting()) {
        m_sorter->startSorting();
        m_status->setText(tr("Sortiere jetzt..."));
        return;
    }
    m_sorter->pauseSorting(true, false);
    m_status->setText(tr("Sortiere jetzt... (pausiert)"));
}

void ETSortWidget::sortingFinished()
{
    // Each step counted as one here, while the view adds a whole progress interval per step, so
    // the count may still be short of the limit; the end fills the bar.
    setProgressValue(m_sorter->iterationLimit());
    m_sortActive = false;
    m_status->setText(tr("Bereit"));
    setBusy(false);
}

void ETSortWidget::sortingProceeded()
{
    advanceProgress();
}

void ETSortWidget::reset()
{
    m_sorter->reset();
    setProgressValue(0);
}

void ETSortWidget::visualizationChanged()
{
    if (m_listAction->isChecked())
        m_sorter->setVisualisationMode(0);
    else if (m_sphereAction->isChecked())
        m_sorter->setVisualisationMode(1);
}

// Called for a double click. One beside the pictures brings an invalid index: it empties the
// selection without a signal, so a listener hears only of a picture chosen.
void ETSortWidget::imageClicked(const QModelIndex &index)
{
    m_selection.clear();
    if (!index.isValid())
        return;
    m_selection.append(index);
    emit selectionChanged();
}

void ETSortWidget::sortingAborted()
{
    // An aborted sort is over as well: a refresh may start the next one.
    m_sortActive = false;
    m_status->setText(tr("Bereit"));
    setBusy(false);
}

void ETSortWidget::sortingStarted() {}
void ETSortWidget::sortingPaused() {}
void ETSortWidget::imageDoubleClicked(const QModelIndex &) {}
void ETSortWidget::viewParametersChanged() {}
void ETSortWidget::visualisationModeChanged() {}
void ETSortWidget::showToolTipsChanged() {}
