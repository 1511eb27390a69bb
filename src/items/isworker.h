#pragma once

#include "core/etwaitcondition.h"
#include "items/isarray.h"
#include "items/isfeature.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

class ETImage;
class ISBlockSignature;
class ISWorkerClient;

// The colour sorter's thread. A run computes the block signature of every picture of the
// view from the image cache's 500 × 500 class and trains the map (ISGridLayout) on them,
// handing intermediate cells to the view as it goes. Between runs the thread sleeps; a start
// request wakes it for the next run, a quit request ends it.
//
// Requests (pause, abort, silent, restart, quit, wake the waiting requester) are flags under
// the worker's mutex, polled once per picture. A pause holds the run inside until a start
// request resumes it; an abort ends the run early, with the cells reached so far handed to
// the view. The signals are emitted on the worker thread and reach the view queued.
class ISWorker : public QThread
{
    Q_OBJECT

public:
    explicit ISWorker(QObject *parent = nullptr);
    // Stops the thread (stop) and frees the records.
    ~ISWorker() override;

    // The view served; set once, before the first start.
    void setSorter(ISWorkerClient *sorter) { m_sorter = sorter; }
    ISWorkerClient *sorter() const { return m_sorter; }

    void setIterationLimit(int limit);
    int iterationLimit() const;
    // Values below 1 become 1.
    void setConvergenceDivisor(double divisor);
    double convergenceDivisor() const;
    // Values below 1 become 1.
    void setGridFactor(double factor);
    // Values of 0 and below become 1.
    void setAspectRatio(double ratio);
    // Cells are handed to the view every that many passes; 0 becomes 1.
    void setProgressInterval(int interval);
    int progressInterval() const;

    // Ignored without a view or once stopped. Clears the abort request; a running thread is
    // asked to restart (a paused run resumes), otherwise the thread starts.
    void startSorting();
    // With wakeRequester the worker announces going idle, and waitUntilIdle is worth calling.
    // An abort also ends a paused run.
    void requestAbort(bool silent, bool wakeRequester);
    void requestPause(bool silent, bool wakeRequester);
    // Blocks until the worker sleeps (between runs or paused) or its thread has ended.
    void waitUntilIdle();

    bool isWaiting() const;
    // Sleeping inside a run.
    bool isPaused() const;
    // Ends the thread for good: a run in progress is aborted silently, then the thread is
    // woken to quit and joined. Later start requests are ignored. Safe to call twice.
    void stop();

    // The record of picture i as the last run left it; for a worker that sleeps.
    ISFeature feature(int index) const;
    int featureCount() const;

    // The signature of a picture as a run computes it: its pixels as a BGR buffer, 16
    // entries with chroma weight 4. False for a null picture or one the buffer refuses.
    static bool signatureOf(const QImage &picture, ISBlockSignature &signature, double *values);

signals:
    void sortStarted();
    void newSort();
    void sortAborted();
    void sortPaused();
    void sortCompleted();

protected:
    void run() override;

private:
    // One run: signatures, training, the final cells handed over.
    void sortRun();
    // The picture's 500 × 500 version as the cache has it at hand; a picture that is not
    // at hand yet is read as a thumbnail. Null when the picture cannot be read.
    static QImage pictureOf(ETImage *photo);
    // Sleeps while paused; false when it was woken to quit.
    bool pauseHere();
    // Reads the abort and pause requests; a pause sleeps here. False when the run must end.
    bool mayContinue();
    void publishPositions();
    void setInteractive(bool interactive);
    // With the mutex held: the worker sleeps now; whoever waits for that is woken.
    void announceIdle();

    ISWorkerClient *m_sorter = nullptr;
    ISArray<ISFeature> m_features;
    // Pictures whose failure to load was logged already.
    QSet<QString> m_loggedFailures;

    mutable QMutex m_mutex;
    ETWaitCondition m_wake;
    ETWaitCondition m_idle;
    int m_iterationLimit = 1000;
    double m_convergenceDivisor = 50.0;
    double m_gridFactor = 1.3;
    double m_aspectRatio = 1.0;
    int m_progressInterval = 1;
    uchar m_pause = 0;
    uchar m_abort = 0;
    uchar m_silent = 0;
    uchar m_restart = 0;
    uchar m_quit = 0;
    uchar m_wakeRequester = 0;
    uchar m_waiting = 1;
    bool m_stopped = false;
};
