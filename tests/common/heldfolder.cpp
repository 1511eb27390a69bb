/*
 * Parks reads of one folder on a semaphore inside ETFolderEntries' disk hook. The hook holds its
 * own shared pointers to the semaphore and flags, so a read still in it when the object goes does
 * not touch freed memory.
 */
#include "heldfolder.h"

#include "core/etfolderentries.h"

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QThread>

HeldFolder::HeldFolder(const QString &folder)
    : m_gate(std::make_shared<QSemaphore>())
    , m_waiting(std::make_shared<std::atomic_bool>(false))
    , m_released(std::make_shared<std::atomic_bool>(false))
    , m_readOnWindow(std::make_shared<std::atomic_bool>(false))
{
    ETFolderEntries::setDiskHook([gate = m_gate, waiting = m_waiting, released = m_released,
                                  readOnWindow = m_readOnWindow, held = QDir::cleanPath(folder)](const QString &path) {
        // Only noted: on this thread too, a read of the held folder goes on to wait below.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            *readOnWindow = true;
        if (QDir::cleanPath(path) != held || *released)
            return 0;
        *waiting = true;
        // Bounded, so that a failing test ends instead of hanging.
        gate->tryAcquire(1, 30000);
        *waiting = false;
        return 0;
    });
}

HeldFolder::~HeldFolder()
{
    release();
    ETFolderEntries::setDiskHook({});
}

void HeldFolder::release()
{
    *m_released = true;
    // The flag set before lets later reads pass at once; the permits wake up to 1000 already
    // waiting.
    m_gate->release(1000);
}
