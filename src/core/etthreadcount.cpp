#include "core/etthreadcount.h"

void ETThreadCount::began()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_running;
}

void ETThreadCount::ended()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_running == 0)
        m_changed.notify_all();
}

int ETThreadCount::running() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool ETThreadCount::waitUntilNone(std::chrono::milliseconds most)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, most, [this] { return m_running == 0; });
}

void ETThreadCount::waitUntilNone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_running == 0; });
}
