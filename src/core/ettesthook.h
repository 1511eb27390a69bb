#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <utility>

// A function a test installs to hear of something the program does, on whatever thread it
// happens. The function is taken under a lock and called outside it, so that it may block
// or install another; without one nothing is called.
template <typename... Args>
class ETTestHook
{
public:
    using Function = std::function<void(Args...)>;

    // An empty function removes the hook.
    void set(Function function)
    {
        QMutexLocker lock(&m_mutex);
        m_function = std::move(function);
    }

    void operator()(Args... args) const
    {
        Function function;
        {
            QMutexLocker lock(&m_mutex);
            function = m_function;
        }
        if (function)
            function(args...);
    }

private:
    mutable QMutex m_mutex;
    Function m_function;
};
