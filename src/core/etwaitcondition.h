#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

// A wait condition whose waits the thread sanitizer can follow. The Qt library is not built
// with it, so it does not see wait() release and retake the mutex and takes the mutex for
// held by the waiting thread: every later lock looks like a second one, and what the mutex
// guards like a race. In a sanitizer build the release and the retaking are announced here,
// as Qt's own inline lock and unlock announce theirs; otherwise this is QWaitCondition.
class ETWaitCondition : public QWaitCondition
{
public:
    bool wait(QMutex *mutex, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
    {
        QtTsan::mutexPreUnlock(mutex, 0u);
        QtTsan::mutexPostUnlock(mutex, 0u);
        const bool woken = QWaitCondition::wait(mutex, deadline);
        QtTsan::mutexPreLock(mutex, 0u);
        QtTsan::mutexPostLock(mutex, 0u, 0);
        return woken;
    }
};
