#pragma once

#include "platform/imaging/ettiffreader.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <numeric>

// The strips and tiles the TIFF reader starts decoding while it lives, on any thread.
class TiffDecodes
{
public:
    TiffDecodes()
    {
        ETTiffReader::setDecodeHookForTests([this](quint32 block) {
            QMutexLocker lock(&m_mutex);
            m_blocks.append(block);
        });
    }
    ~TiffDecodes() { ETTiffReader::setDecodeHookForTests({}); }
    TiffDecodes(const TiffDecodes &) = delete;
    TiffDecodes &operator=(const TiffDecodes &) = delete;

    // Whether the blocks 0 to count - 1 (as libtiff numbers them) were each decoded once
    // since the last question, in any order; the next question starts afresh.
    bool eachOnce(int count)
    {
        QList<quint32> all(count);
        std::iota(all.begin(), all.end(), 0u);
        QMutexLocker lock(&m_mutex);
        std::sort(m_blocks.begin(), m_blocks.end());
        return std::exchange(m_blocks, {}) == all;
    }

private:
    QMutex m_mutex;
    QList<quint32> m_blocks;
};
