#include "items/etscalingthread.h"

#include "items/etabstractitem.h"
#include "items/etimage.h"

ETScalingThread::ETScalingThread(QObject *receiver, Reader reader)
    : m_receiver(receiver), m_reader(reader ? std::move(reader) : Reader(&ETImage::readFitted))
{
}

ETScalingThread::~ETScalingThread()
{
    // QThread must not be destroyed while it runs. A thread that has ended is waited for as
    // well: the wait orders all it did before this object's memory goes.
    if (isRunning())
        cancel();
    wait();
}

void ETScalingThread::requestScaling(ETAbstractItem *item, const QSize &size)
{
    const QString file = item ? item->pictureFile() : QString();
    QMutexLocker lock(&m_requestMutex);
    m_pending = item != nullptr;
    m_file = file;
    m_size = size;
    m_requestCondition.wakeOne();
}

void ETScalingThread::cancel()
{
    ETThread::cancel();
    QMutexLocker lock(&m_requestMutex);
    m_requestCondition.wakeAll();
}

bool ETScalingThread::event(QEvent *event)
{
    if (event->type() != QEvent::Type(ETScaledImageEvent::Type))
        return ETThread::event(event);
    // Handed on from the GUI thread, where the receiver cannot vanish in between.
    ETEvent::post<ETScaledImageEvent>(m_receiver.data(), ETEvent::received<ETScaledImageEvent>(event)->takeImage());
    return true;
}

void ETScalingThread::run()
{
    for (;;) {
        QString file;
        QSize size;
        {
            QMutexLocker lock(&m_requestMutex);
            // The flag is tested before every wait as well, so a cancel that came while a
            // picture was being scaled is not missed.
            for (;;) {
                if (isCancelled())
                    return;
                if (m_pending)
                    break;
                m_requestCondition.wait(&m_requestMutex);
            }
            m_pending = false;
            file = std::exchange(m_file, QString());
            size = m_size;
        }
        // This object outlives the thread (its destructor waits), so the post is safe. The
        // picture is made before the post, so the thread does not touch it afterwards.
        ETEvent::post<ETScaledImageEvent>(this, m_reader(file, size));
    }
}
