#include "items/etscalingthread.h"

#include "items/etabstractitem.h"

ETScalingThread::ETScalingThread(QObject *receiver) : m_receiver(receiver) {}

void ETScalingThread::requestScaling(ETAbstractItem *item, const QSize &size)
{
    QMutexLocker lock(&m_requestMutex);
    m_item = item;
    m_size = size;
    m_requestCondition.wakeOne();
}

void ETScalingThread::cancel()
{
    ETThread::cancel();
    QMutexLocker lock(&m_requestMutex);
    m_requestCondition.wakeAll();
}

void ETScalingThread::run()
{
    for (;;) {
        QPointer<ETAbstractItem> item;
        QSize size;
        {
            QMutexLocker lock(&m_requestMutex);
            // The flag is tested before every wait as well, so a cancel that came while a
            // picture was being scaled is not missed.
            for (;;) {
                if (isCancelled())
                    return;
                if (m_item)
                    break;
                m_requestCondition.wait(&m_requestMutex);
            }
            item = std::exchange(m_item, nullptr);
            size = m_size;
        }
        if (!item)
            continue;
        (new ETScaledImageEvent(item->scaledImage(size)))->post(m_receiver.data());
    }
}
