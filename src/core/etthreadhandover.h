#pragma once

// Hand-overs between threads that pass through the Qt libraries: a posted event's queue, the
// end of a thread that QThread::wait() waits for. Qt is not built with the thread sanitizer,
// so it does not see these hand-overs and takes what one thread did before and another does
// after for a race. The handing thread calls release() on an address before the hand-over,
// the taking thread acquire() on the same address after it. Without the sanitizer both are
// nothing.

#if defined(__SANITIZE_THREAD__)
#define LUMO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMO_THREAD_SANITIZER 1
#endif
#endif

#ifdef LUMO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

class ETThreadHandOver
{
public:
#ifdef LUMO_THREAD_SANITIZER
    static constexpr bool announced = true;
    static void release(const void *address) { __tsan_release(const_cast<void *>(address)); }
    static void acquire(const void *address) { __tsan_acquire(const_cast<void *>(address)); }
#else
    static constexpr bool announced = false;
    static void release(const void *) {}
    static void acquire(const void *) {}
#endif
};
