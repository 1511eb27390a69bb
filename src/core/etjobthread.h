#pragma once

#include "core/etwaitcondition.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>

class ETJob;
class ETMailbox;

// The program's one low-priority background thread. It runs queued jobs one after the
// other in the order they were added, each exactly once, and deletes each right after it
// ran. The thread takes the waiting jobs out of the queue and runs them without holding the
// queue's lock, so adding a job never waits for a running copy. A job that reads a customer's
// file runs on a thread of its own that nobody joins, while this one waits for it.
//
// Shutting down (shutDown or destruction) deletes the jobs still queued without running
// them, lets the running job finish, drops the rest of its batch and waits for the thread.
// A running job that reads a customer's file is not waited for: a share that does not answer
// may hold it for good. It is left behind on its own thread, which deletes it once it ends,
// and hands nothing back from then on.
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
    // Waits at most that long until the jobs left behind at an end have ended; whether none
    // is left.
    static bool waitForJobsLeftBehind(std::chrono::milliseconds most);

    ~ETJobThread() override;

    // Appends the job and wakes the thread; the queue owns the job from now on. Callable
    // from any thread. After shut-down began the job is deleted without running.
    void addJob(ETJob *job);

    // Ends the thread as described above; returns once it has ended. Safe to call twice.
    void shutDown();

signals:
    void msg(bool ok, int code, const QString &text);

protected:
    void run() override;
    bool event(QEvent *event) override;

private:
    // The end of a job on a thread of its own, shared with that thread: it may outlive this
    // object.
    struct OwnThread;

    explicit ETJobThread(QObject *parent);

    // Runs the job on a thread of its own and waits until it has ended or shut-down began.
    void runOnOwnThread(ETJob *job);

    QMutex m_queueMutex;
    ETWaitCondition m_condition;
    QList<ETJob *> m_queue;
    // Written under the queue mutex; also read between the jobs of a running batch.
    std::atomic_bool m_stop{false};
    // The job on its own thread this one waits for; under the queue mutex.
    std::shared_ptr<OwnThread> m_ownThread;
    // How the jobs hand their results back to this object's thread (the program's); closed
    // once this thread has ended, so that a job left behind hands nothing back.
    const std::shared_ptr<ETMailbox> m_handBack;

    static QPointer<ETJobThread> s_instance;
};
