#include "core/etthread.h"

#include "core/etlogging.h"
#include "core/etthreadhandover.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <limits>

namespace {
constexpr int kWaitTickMs = 200;
}

ETThread::ETThread() : QThread(nullptr)
{
    // finished is emitted on the thread after run(), and this slot, connected first, is called
    // first: what the thread did is handed over to wait() from here. Later connections to
    // finished must not have Qt call into this object after it (see waitProcessingEvents).
    if constexpr (ETThreadHandOver::announced)
        connect(this, &QThread::finished, this, [this] { ETThreadHandOver::release(this); }, Qt::DirectConnection);
}

bool ETThread::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void ETThread::cancel()
{
    qCDebug(lumoCore, "#### ETThread::cancel() ####");
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
    }
    emit threadCancelled(true);
}

bool ETThread::wait(QDeadlineTimer deadline)
{
    const bool ended = QThread::wait(deadline);
    if (ended)
        ETThreadHandOver::acquire(this);
    return ended;
}

bool ETThread::wait(unsigned long time)
{
    if (time == std::numeric_limits<unsigned long>::max())
        return wait(QDeadlineTimer(QDeadlineTimer::Forever));
    return wait(QDeadlineTimer(time));
}

bool ETThread::waitProcessingEvents()
{
    QEventLoop loop;
    // Connected before the check, so a finish between check and exec() still quits the loop.
    // Queued with the signal's argument types taken now, which only the string form does:
    // otherwise Qt looks them up through this object on the ending thread after the hand-over
    // to wait() has been told to the thread sanitizer, which takes it for a race with whatever
    // comes into this memory next.
    connect(this, SIGNAL(finished()), &loop, SLOT(quit()), Qt::QueuedConnection);
    if (isRunning()) {
        // The tick only guards against a finish the loop could not see; the normal wake-up is
        // the finished signal itself.
        QTimer tick;
        connect(&tick, &QTimer::timeout, &loop, [this, &loop] {
            if (!isRunning())
                loop.quit();
        });
        tick.start(kWaitTickMs);
        loop.exec();
    }
    const bool ended = wait();
    // A worker that ended before the check, or one the tick found ended, may have left its
    // last events in the queue.
    QCoreApplication::sendPostedEvents();
    return ended;
}
