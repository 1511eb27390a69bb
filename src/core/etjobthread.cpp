#include "core/etjobthread.h"

#include "core/etcallevent.h"
#include "core/etjob.h"
#include "core/etmailbox.h"
#include "core/etthreadcount.h"

#include <QCoreApplication>
#include <QDebug>

#include <condition_variable>
#include <mutex>
#include <utility>

QPointer<ETJobThread> ETJobThread::s_instance;

namespace {

QMutex s_jobThreadMutex;

// The jobs on threads of their own still running, those left behind at an end included.
ETThreadCount &jobThreadOwnThreads()
{
    // Never destroyed: a job left behind at the program's end may still end.
    static auto *threads = new ETThreadCount;
    return *threads;
}

} // namespace

struct ETJobThread::OwnThread
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};

ETJobThread::ETJobThread(QObject *parent)
    : QThread(parent)
    , m_handBack(std::make_shared<ETMailbox>(this))
{
}

ETJobThread *ETJobThread::instance()
{
    QMutexLocker lock(&s_jobThreadMutex);
    if (!s_instance) {
        s_instance = new ETJobThread(QCoreApplication::instance());
        s_instance->start(QThread::LowestPriority);
    }
    return s_instance;
}

void ETJobThread::shutDownInstance()
{
    ETJobThread *thread = nullptr;
    {
        // Not held while waiting: a running job may still ask for the thread.
        QMutexLocker lock(&s_jobThreadMutex);
        thread = s_instance;
    }
    if (thread)
        thread->shutDown();
}

void ETJobThread::resetForTests()
{
    QMutexLocker lock(&s_jobThreadMutex);
    delete s_instance.data();
    s_instance = nullptr;
}

bool ETJobThread::waitForJobsLeftBehind(std::chrono::milliseconds most)
{
    return jobThreadOwnThreads().waitUntilNone(most);
}

ETJobThread::~ETJobThread()
{
    shutDown();
}

void ETJobThread::addJob(ETJob *job)
{
    if (!job)
        return;
    {
        QMutexLocker lock(&m_queueMutex);
        if (!m_stop) {
            job->m_handBack = m_handBack;
            m_queue.append(job);
            m_condition.wakeOne();
            return;
        }
    }
    qWarning() << "ETJobThread: shut down, job dropped";
    delete job;
}

void ETJobThread::shutDown()
{
    QList<ETJob *> dropped;
    std::shared_ptr<OwnThread> own;
    {
        QMutexLocker lock(&m_queueMutex);
        dropped.swap(m_queue);
        m_stop = true;
        m_condition.wakeAll();
        own = m_ownThread;
    }
    if (own) {
        // Under its mutex, so that a wait about to begin sees the flag.
        const std::lock_guard<std::mutex> lock(own->mutex);
        own->changed.notify_all();
    }
    qDeleteAll(dropped);
    wait();
    m_handBack->close();
}

bool ETJobThread::event(QEvent *event)
{
    return ETCallEvent::take(event) || QThread::event(event);
}

void ETJobThread::run()
{
    for (;;) {
        QList<ETJob *> batch;
        {
            QMutexLocker lock(&m_queueMutex);
            // Tested before every wait, so a stop that came while a batch ran is not missed.
            while (m_queue.isEmpty() && !m_stop)
                m_condition.wait(&m_queueMutex);
            if (m_stop)
                return;
            batch.swap(m_queue);
        }
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (m_stop) {
                qDeleteAll(batch.begin() + i, batch.end());
                break;
            }
            ETJob *job = batch.at(i);
            if (job->readsCustomersFile()) {
                runOnOwnThread(job);
                continue;
            }
            job->run();
            delete job;
        }
    }
}

void ETJobThread::runOnOwnThread(ETJob *job)
{
    ETThreadCount::guardTheEndOnce([] {});
    const auto own = std::make_shared<OwnThread>();
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_stop) {
            delete job;
            return;
        }
        m_ownThread = own;
    }
    // From here on the job belongs to its thread, which deletes it.
    const bool started = jobThreadOwnThreads().startDetached([job, own] {
        job->run();
        ETThreadCount::stayOnceTheProgramIsGone();
        delete job;
        {
            const std::lock_guard<std::mutex> lock(own->mutex);
            own->ended = true;
        }
        own->changed.notify_all();
    });
    if (started) {
        std::unique_lock<std::mutex> lock(own->mutex);
        own->changed.wait(lock, [this, &own] { return own->ended || m_stop; });
    } else {
        qWarning() << "ETJobThread: no thread of its own for a job; it runs here";
        job->run();
        delete job;
    }
    QMutexLocker lock(&m_queueMutex);
    m_ownThread.reset();
}
