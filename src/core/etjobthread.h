#pragma once

#include "core/etwaitcondition.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

class ETJob;

// The program's one low-priority background thread. It runs queued jobs one after the
// other in the order they were added, each exactly once, and deletes each right after it
// ran. The thread takes the waiting jobs out of the queue and runs them without holding the
// queue's lock, so adding a job never waits for a running copy.
//
// Shutting down (shutDown or destruction) deletes the jobs still queued without running
// them, lets the running job finish, drops the rest of its batch and waits for the thread.
class ETJobThread : public QThread
{
    Q_OBJECT

public:
    // The job thread, created and started on the first call; its Qt parent is the
    // application object, which destroys it.
    static ETJobThread *instance();
    // Shuts the job thread down if one was created; the program's shut-down calls it before
    // the run directory goes, so that no queued copy writes into it afterwards. Creates none.
    static void shutDownInstance();
    // Test-only: shuts the current job thread down and deletes it; the next instance()
    // creates a fresh one.
    static void resetForTests();

    ~ETJobThread() override;

    // Appends the job and wakes the thread; the queue owns the job from now on. Callable
    // from any thread. After shut-down began the job is deleted without running.
    void addJob(ETJob *job);

    // Ends the thread as described above; returns once it has ended. Safe to call twice.
    void shutDown();

    // Runs the call on the thread this object belongs to (the program's), queued behind what
    // that thread is doing: how a job hands its result back. Callable from any thread while
    // this object exists; a call still waiting when it goes is dropped.
    void callOnProgramThread(std::function<void()> call);

signals:
    void msg(bool ok, int code, const QString &text);

protected:
    void run() override;
    bool event(QEvent *event) override;

private:
    explicit ETJobThread(QObject *parent);

    QMutex m_queueMutex;
    ETWaitCondition m_condition;
    QList<ETJob *> m_queue;
    // Written under the queue mutex; also read between the jobs of a running batch.
    std::atomic_bool m_stop{false};

    static QPointer<ETJobThread> s_instance;
};
