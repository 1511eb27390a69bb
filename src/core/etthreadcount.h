#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <type_traits>

// The threads of one kind still running, those nobody joins included: a thread counts from
// began() until its ended(), and a reset or the program's end can wait until none is left.
// Every kind counted so may be left behind in a customer's file at the program's end; those of
// all kinds together tell the end whether it may destroy what the program holds (leftBehind).
class ETThreadCount
{
public:
    void began();
    void ended();
    // Runs the work on a thread of its own that nobody joins, counted until the work returns;
    // false when no thread could be made, and the work is not run.
    bool startDetached(std::function<void()> work);
    // The threads of every kind still running.
    static int leftBehind();
    // Test-only: while set, startDetached makes no thread, as where the system gives none.
    static void setNoThreadsForTests(bool none);
    // Whether the calling thread was started so: it may be left behind at the program's end.
    static bool onDetachedThread();
    // Has the program's going noted from now on (guardTheEnd), once for each place that calls
    // it with a lambda of its own (every lambda is a type of its own): `first` runs just before
    // and makes what that place's threads use, so that it goes only after the guard.
    template<typename First>
    static void guardTheEndOnce(First first)
    {
        static_assert(std::is_class_v<First>, "a lambda of the calling place's own");
        [[maybe_unused]] static const bool guarded = (first(), guardTheEnd(), true);
    }
    // On a thread that may have been left behind at the program's end: once the program has
    // gone (guardTheEnd), the thread stays here until the process ends, instead of running
    // into what has gone.
    static void stayOnceTheProgramIsGone();
    int running() const;
    // Waits at most that long; whether none is left.
    bool waitUntilNone(std::chrono::milliseconds most);
    void waitUntilNone();

private:
    // Has the program's going noted from now on: when its application object goes, and before
    // any static object made so far goes (what a thread left behind uses is made first).
    static void guardTheEnd();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
};
