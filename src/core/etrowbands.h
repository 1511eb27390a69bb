#pragma once

#include <functional>

// Work on the rows of a picture in bands that threads of their own take one after another;
// the calling thread works along and returns when every band is done. Pictures too small to
// gain from threads run at once on the calling thread. The work must touch only its own rows
// of the output.
class ETRowBands
{
public:
    // Runs work(first, end) for bands of rows that together cover 0 .. rows - 1. The work
    // answers false to stop: bands not yet begun are skipped then. True when no band stopped.
    static bool run(int rows, int pixelsPerRow, const std::function<bool(int first, int end)> &work);

    // The same hand-out for any numbered pieces of work: work(0) .. work(count - 1) on at most
    // `threads` threads, this one included; each thread takes the next piece left. True when
    // no piece answered false (pieces not yet begun are skipped then).
    static bool runEach(int count, int threads, const std::function<bool(int index)> &work);
};
