#pragma once

#include <QString>

#include <atomic>
#include <memory>

class QSemaphore;

// A folder whose reads wait, as on a share that does not answer, until the test lets them go
// (through ETFolderEntries' disk hook). It also notes whether the window's thread ever read a
// folder. The hook is removed, and a waiting read let go, when it goes.
class HeldFolder
{
public:
    explicit HeldFolder(const QString &folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // Whether a read of the folder waits now.
    bool isWaiting() const { return *m_waiting; }
    // Lets the reads of the folder go on, the one waiting and those to come.
    void release();
    // Whether any folder was read on the window's thread while the hook was set.
    bool readOnWindow() const { return *m_readOnWindow; }

private:
    std::shared_ptr<QSemaphore> m_gate;
    std::shared_ptr<std::atomic_bool> m_waiting;
    std::shared_ptr<std::atomic_bool> m_released;
    std::shared_ptr<std::atomic_bool> m_readOnWindow;
};
