#include "core/etthread.h"

#include "core/etlogging.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kWaitTickMs = 200;
}

ETThread::ETThread() : QThread(nullptr) {}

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

bool ETThread::waitProcessingEvents()
{
    QEventLoop loop;
    // Connected before the check, so a finish between check and exec() still quits the loop.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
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
    return wait();
}
