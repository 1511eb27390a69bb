#pragma once

#include <QMainWindow>
#include <QModelIndex>
#include <QModelIndexList>
#include <QPointer>

class ETImageListModel;
class ETSortImgLoader;
class ISImageSorter;
class QAction;
class QActionGroup;
class QLabel;
class QProgressBar;
class QToolBar;

// The window of the colour sorter: the sorter view with a tool bar (refresh, flat or sphere,
// zoom, spacing), a status line and a progress bar. It first loads the thumbnails of its
// list in the background, then lets the view sort them. A double-click on a picture makes
// it the selection that the left panel takes over.
//
// ready → loading thumbnails ("Lade %d Bilder...") → sorting ("Sortiere jetzt...", maybe
// paused) → ready ("Bereit"); a reset of the list or "Aktualisieren" starts over.
class ETSortWidget : public QMainWindow
{
    Q_OBJECT

public:
    explicit ETSortWidget(QWidget *parent = nullptr);
    // Stops the loader (before its next picture, without waiting for the one it reads); the
    // view stops its worker.
    ~ETSortWidget() override;

    // The list to sort; its resets start over.
    void setModel(ETImageListModel *model);
    ETImageListModel *model() const { return m_model; }
    ISImageSorter *sorter() const { return m_sorter; }
    // The pictures chosen last, as indexes of the list.
    QModelIndexList selection() const { return m_selection; }
    bool isLoading() const { return m_loader != nullptr; }
    bool isSortActive() const { return m_sortActive; }
    QString statusText() const;
    // The progress as counted; the bar follows on the next turn of the event loop.
    int progressValue() const;
    int progressMaximum() const;
    QAction *sphereAction() const { return m_sphereAction; }
    QAction *listAction() const { return m_listAction; }
    QToolBar *toolBar() const { return m_toolBar; }

    // Stops the loader thread for good, without waiting for it; the shut-down steps call it
    // for every window alive and close the window.
    void stopLoader();

public slots:
    void preloadImages();
    void startSorting();
    void advanceProgress();
    void reset();
    void pauseSorting();
    void sortingFinished();
    void sortingProceeded();
    void visualizationChanged();
    void imageClicked(const QModelIndex &index);
    void sortingStarted();
    void sortingPaused();
    void sortingAborted();
    void imageDoubleClicked(const QModelIndex &index);
    void viewParametersChanged();
    void visualisationModeChanged();
    void showToolTipsChanged();

signals:
    void selectionChanged();

private:
    void createActions();
    // The value the progress bar shows once the events queued now are through.
    void setProgressValue(int value);
    QAction *createAction(const QString &text, const QString &shortcut, const QString &icon);
    void setBusy(bool busy);

    ISImageSorter *m_sorter = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPointer<ETImageListModel> m_model;
    ETSortImgLoader *m_loader = nullptr;
    QModelIndexList m_selection;
    bool m_sortActive = false;
    bool m_busy = false;
    bool m_stopped = false;
    int m_progressValue = 0;
    bool m_progressShown = false;

    QAction *m_refreshAction = nullptr;
    QAction *m_listAction = nullptr;
    QAction *m_sphereAction = nullptr;
    QActionGroup *m_modeGroup = nullptr;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_moreSpaceAction = nullptr;
    QAction *m_lessSpaceAction = nullptr;
};
