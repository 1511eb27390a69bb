#include "core/etrowbands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Small enough that a thread held up by other programs leaves little work behind, large
// enough that a band costs far more than handing it out.
constexpr int kRowBandRows = 32;
// Below this a picture (a preview) is done before the threads would have started.
constexpr long long kRowBandsThreadedPixels = 1 << 16;

} // namespace

bool ETRowBands::run(int rows, int pixelsPerRow, const std::function<bool(int first, int end)> &work)
{
    if (rows <= 0)
        return true;
    const int bands = (rows + kRowBandRows - 1) / kRowBandRows;
    // As many threads as the program gives its thread pool.
    const int threads = std::min(bands, QThreadPool::globalInstance()->maxThreadCount());
    if (threads < 2 || (long long)rows * pixelsPerRow < kRowBandsThreadedPixels)
        return work(0, rows);
    return runEach(bands, threads, [&](int band) {
        const int first = band * kRowBandRows;
        return work(first, std::min(first + kRowBandRows, rows));
    });
}

bool ETRowBands::runEach(int count, int threads, const std::function<bool(int index)> &work)
{
    if (count <= 0)
        return true;
    threads = std::min(count, threads);
    // Threads of their own rather than the pool's: they start and end within this call, and
    // the thread sanitizer sees both (it does not see inside the Qt libraries).
    std::atomic_int next{0};
    std::atomic_bool stopped{false};
    const auto takePieces = [&] {
        for (int index = next++; index < count && !stopped.load(std::memory_order_relaxed); index = next++) {
            if (!work(index))
                stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    if (threads > 1)
        helpers.reserve(size_t(threads - 1));
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(takePieces);
    } catch (const std::system_error &) {
        // Without more threads the ones there (at least this one) take all the pieces.
    }
    takePieces();
    for (std::thread &helper : helpers)
        helper.join();
    return !stopped;
}
