#include "core/etjobthread.h"

#include "core/etcallevent.h"
#include "core/etjob.h"

#include <QCoreApplication>
#include <QDebug>

#include <utility>

QPointer<ETJobThread> ETJobThread::s_instance;

namespace {

QMutex s_jobThreadMutex;

} // namespace

ETJobThread::ETJobThread(QObject *parent) : QThread(parent) {}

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
    {
        QMutexLocker lock(&m_queueMutex);
        dropped.swap(m_queue);
        m_stop = true;
        m_condition.wakeAll();
    }
    qDeleteAll(dropped);
    wait();
}

void ETJobThread::callOnProgramThread(std::function<void()> call)
{
    ETCallEvent::post(this, std::move(call));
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
            batch.at(i)->run();
            delete batch.at(i);
        }
    }
}
