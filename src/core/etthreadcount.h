#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The threads of one kind still running, those nobody joins included: a thread counts from
// began() until its ended(), and a reset or the program's end can wait until none is left.
class ETThreadCount
{
public:
    void began();
    void ended();
    // Runs the work on a thread of its own that nobody joins, counted until the work returns;
    // false when no thread could be made, and the work is not run.
    bool startDetached(std::function<void()> work);
    // Whether the calling thread was started so: it may be left behind at the program's end.
    static bool onDetachedThread();
    int running() const;
    // Waits at most that long; whether none is left.
    bool waitUntilNone(std::chrono::milliseconds most);
    void waitUntilNone();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
};
