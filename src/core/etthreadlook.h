#pragma once

#include <QtGlobal>

// What the kernel's table tells of a thread of this process, by its id in the kernel
// (gettid), answered at once: whether a thread that takes long waits for a file rather than
// computes.
class ETThreadLook
{
public:
    // Whether the thread sleeps now (waits in the kernel, for a share, a disk or a lock); false
    // for a thread that runs or waits to run, and when it cannot be told.
    static bool sleeps(int tid);
    // The bytes the thread has read from files so far (its reads that came); -1 when it
    // cannot be told.
    static qint64 readBytes(int tid);
};
