/*
 * Places pictures on a wrapping grid by competitive learning. Setup sizes the grid and allocates
 * weights and tags, then train runs the passes. In a pass, bestNode picks a cell for one record
 * and pullNeighbourhood changes the weights at once, so the choice for each record depends on the
 * records before it. Setup must have succeeded before train can place anything.
 */
#include "items/isgridlayout.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <limits>

// Rounding up leaves at least one node per picture while the factor is 1 or more: 100 pictures at
// 1.3 give ceil(11.4) = 12, so 144 nodes.
int ISGridLayout::gridSide(quint32 count, double factor)
{
    return int(std::ceil(std::sqrt(factor * double(count))));
}

void ISGridLayout::setProgressCallback(ProgressCallback callback, int interval)
{
    m_progress = std::move(callback);
    m_progressInterval = interval <= 0 ? 1 : interval;
}

// Only the pointers are kept, so the mutex and both flags must outlive train. Without a mutex
// neither flag is read.
void ISGridLayout::setRequestFlags(QMutex *mutex, const uchar *abortFlag, const uchar *pauseFlag)
{
    m_mutex = mutex;
    m_abortFlag = abortFlag;
    m_pauseFlag = pauseFlag;
}

bool ISGridLayout::setup(ISArray<ISFeature> *features)
{
    m_features = features;
    m_count = features ? features->count() : 0;
    m_width = m_height = 0;
    m_passes = m_lastMoved = 0;
    if (m_count == 0)
        return false;
    if (m_aspectRatio == 1.0) {
        m_width = m_height = gridSide(m_count, m_gridFactor);
    } else {
        // The ratio multiplies one side and divides the other, so the area stays near factor ×
        // count: 100 pictures at 1.3 and ratio 2 give 17 × 9.
        m_width = gridSide(m_count, m_aspectRatio * m_gridFactor);
        m_height = int(std::ceil(std::sqrt(m_gridFactor * double(m_count) / m_aspectRatio)));
    }
    // Bounds the weight count to 32 bits, which the array sizes and the casts below rely on.
    const quint64 nodes = quint64(m_width) * quint64(m_height);
    if (nodes > std::numeric_limits<quint32>::max() / kDimensions)
        return false;
    m_weights = ISArray<double>(quint32(nodes * kDimensions), 0.0);
    // Tag 1 on every node and pass tag 0: the first pass finds every node free.
    m_tags = ISArray<uchar>(quint32(nodes), 1);
    if (m_weights.isNull() || m_tags.isNull())
        return false;
    m_passTag = 0;
    m_initialRadius = double(m_width / 2);
    return true;
}

bool ISGridLayout::train()
{
    if (m_count == 0 || m_weights.isNull())
        return true;
    ISArray<ISFeature> &features = *m_features;
    for (int pass = 0; pass < m_iterationLimit; ++pass) {
        // The added 1 keeps the reach at 1 or more, so the chosen node itself is pulled in every
        // pass. From an initial radius of 6, pass 0 has 7 and pass 10 about 3.86.
        const double radius = m_initialRadius / (m_radiusDecay * pass + 1) + 1;
        const double rate = m_learningRate / (m_learningRateDecay * pass + 1);
        const int reach = int(radius);
        int moved = 0;
        for (quint32 i = 0; i < m_count; ++i) {
            bool abort = false;
            bool pause = false;
            if (m_mutex) {
                QMutexLocker lock(m_mutex);
                abort = m_abortFlag && *m_abortFlag;
                pause = m_pauseFlag && *m_pauseFlag;
            }
            if (abort)
                return false;
            // The lock has ended by now: the worker's pause callback takes the same mutex and
            // would deadlock if it were still held.
            if (pause && m_pause && !m_pause())
                return false;

            ISFeature &record = features[i];
            const int node = bestNode(record.values);
            if (node < 0)
                continue;
            const int x = node % m_width;
            const int y = node / m_width;
            // In the first pass this compares with the cell the record came in with, which may
            // stem from an earlier run.
            if (x != record.gridX || y != record.gridY) {
                record.gridX = x;
                record.gridY = y;
                ++moved;
            }
            m_tags[quint32(node)] = m_passTag;
            pullNeighbourhood(x, y, record.values, reach, radius, rate);
        }
        // Tags are never reset: in odd passes only the nodes taken in the pass before are
        // free, in even passes all of them.
        m_passTag = m_passTag ? 0 : 1;
        m_passes = pass + 1;
        m_lastMoved = moved;
        // Pass 0 reports too: an interval of 5 reports after passes 0, 5 and 10.
        if (pass % m_progressInterval == 0 && m_progress)
            m_progress();
        // With 100 pictures and divisor 50 the training ends once fewer than 2 moved.
        if (moved < double(m_count) / m_convergenceDivisor)
            break;
    }
    return true;
}

// Returns -1 when no node is free or no distance compares as smaller, as with NaN values.
int ISGridLayout::bestNode(const double *values) const
{
    const int nodes = m_width * m_height;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int node = 0; node < nodes; ++node) {
        if (m_tags[quint32(node)] == m_passTag)
            continue;
        const double *weight = weights(node);
        double distance = 0;
        int d = 0;
        for (; d < kDimensions; ++d) {
            const double difference = weight[d] - values[d];
            distance += difference * difference;
            // Sums only grow: a node already farther than the best cannot win.
            if (distance > bestDistance)
                break;
        }
        if (d == kDimensions && distance < bestDistance) {
            bestDistance = distance;
            best = node;
        }
    }
    return best;
}

void ISGridLayout::pullNeighbourhood(int x, int y, const double *values, int reach, double radius, double rate)
{
    const double radiusSquared = radius * radius;
    const int reachSquared = reach * reach;
    for (int dy = -reach; dy <= reach; ++dy) {
        // The remainder of a negative number is negative in C++, hence the second step: row -1 of
        // 5 becomes 4.
        const int row = ((y + dy) % m_height + m_height) % m_height;
        for (int dx = -reach; dx <= reach; ++dx) {
            const int offset = dx * dx + dy * dy;
            if (offset >= reachSquared)
                continue;
            const int column = ((x + dx) % m_width + m_width) % m_width;
            // The pull is the full rate at the centre and fades with squared distance. At radius
            // 3, an offset of 4 leaves 5/9 of the rate. It stays positive because offset is below
            // reach², which is at most radius².
            const double factor = rate * (1.0 - offset / radiusSquared);
            double *weight = m_weights.data() + qsizetype(row * m_width + column) * kDimensions;
            for (int d = 0; d < kDimensions; ++d)
                weight[d] += factor * (values[d] - weight[d]);
        }
    }
}
