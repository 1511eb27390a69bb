#pragma once

#include <QMutex>
#include <QThread>

// Base of the program's worker threads: a cancel flag the work polls, a result flag the work
// sets for its starter, and a wait that keeps the GUI responsive until the thread has ended.
// The thread object has no Qt parent.
class ETThread : public QThread
{
    Q_OBJECT

public:
    ETThread();

    bool isCancelled() const;

    // QThread::wait(). Once the thread has ended, the thread sanitizer is told that all it
    // did is seen: it cannot see inside Qt's wait, and would take the owner's reading of the
    // results, or a new object in the same memory, for a race with the ended thread.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool wait(unsigned long time);

    // Written by the work before it ends, read by the starter after the end: no lock needed.
    bool result() const { return m_result; }
    void setResult(bool result) { m_result = result; }

    // Called by the thread that started this one: processes that thread's events (painting,
    // the worker's posted progress) until this thread has finished, then waits for it. What
    // the worker posted is delivered before the return, also when it ended before the call.
    // Returns true once the thread has ended.
    virtual bool waitProcessingEvents();

public slots:
    // Sets the cancel flag (it is never cleared) and emits threadCancelled(true). The signal
    // is emitted after the lock is released, so a directly connected slot may ask
    // isCancelled().
    virtual void cancel();

signals:
    void threadCancelled(bool cancelled);

private:
    mutable QMutex m_mutex;
    bool m_cancelled = false;
    bool m_result = false;
};
