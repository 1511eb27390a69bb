#include "core/etthreadcount.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

thread_local bool t_threadCountDetached = false;

// Set once the application object or the program's statics go.
std::atomic_bool s_threadCountProgramGone{false};

void threadCountProgramGoes()
{
    s_threadCountProgramGone = true;
}

// Of all kinds together; a plain atomic, so that it holds until the process ends.
std::atomic_int s_threadCountAlive{0};

std::atomic_bool s_threadCountNoThreads{false};

} // namespace

void ETThreadCount::began()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_running;
    ++s_threadCountAlive;
}

void ETThreadCount::ended()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    --s_threadCountAlive;
    if (--m_running == 0)
        m_changed.notify_all();
}

bool ETThreadCount::startDetached(std::function<void()> work)
{
    if (s_threadCountNoThreads.load())
        return false;
    began();
    try {
        std::thread([this, work = std::move(work)]() mutable {
            t_threadCountDetached = true;
            work();
            // What the work holds goes while the thread still counts.
            work = nullptr;
            ended();
        }).detach();
        return true;
    } catch (const std::system_error &) {
        ended();
        return false;
    }
}

int ETThreadCount::leftBehind()
{
    return s_threadCountAlive.load();
}

void ETThreadCount::setNoThreadsForTests(bool none)
{
    s_threadCountNoThreads = none;
}

bool ETThreadCount::onDetachedThread()
{
    return t_threadCountDetached;
}

void ETThreadCount::guardTheEnd()
{
    qAddPostRoutine(&threadCountProgramGoes);
    // Called before the static objects made so far are destroyed.
    std::atexit(&threadCountProgramGoes);
}

void ETThreadCount::stayOnceTheProgramIsGone()
{
    while (s_threadCountProgramGone.load())
        ::pause();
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
