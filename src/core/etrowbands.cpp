#include "core/etrowbands.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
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
    if (rows <= kRowBandRows || (long long)rows * pixelsPerRow < kRowBandsThreadedPixels
        || QThreadPool::globalInstance()->maxThreadCount() < 2)
        return work(0, rows);
    std::vector<int> starts;
    starts.reserve(size_t(rows / kRowBandRows + 1));
    for (int first = 0; first < rows; first += kRowBandRows)
        starts.push_back(first);
    std::atomic_bool stopped{false};
    QtConcurrent::blockingMap(starts, [&](int first) {
        if (stopped.load(std::memory_order_relaxed))
            return;
        if (!work(first, std::min(first + kRowBandRows, rows)))
            stopped = true;
    });
    return !stopped;
}
