#pragma once

#include "items/etimagecachethread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Stands in as the image cache's decode hook while it lives: it counts the reads of every
// file and holds those of the files it is told to, as a share that does not answer holds
// them, until it lets them go. A read on the window's thread is noted and never held, so that
// a test of it fails instead of hanging. When it goes it lets them go and waits until no
// decoder is left, so that none reaches it afterwards.
class HeldDecodes
{
public:
    explicit HeldDecodes(std::function<bool(const QString &path)> held)
        : m_held(std::move(held))
    {
        ETImageCacheThread::setDecodeHookForTests([this](const QString &path) { read(path); });
    }
    // Holds every read of the file of that name, the cache's own decoders' too, so that no
    // thumbnail of it is at hand but one a read brings.
    explicit HeldDecodes(const QString &fileName)
        : HeldDecodes([fileName](const QString &path) { return QFileInfo(path).fileName() == fileName; })
    {
    }
    ~HeldDecodes()
    {
        release();
        const bool ended = QTest::qWaitFor([] { return ETImageCacheThread::decodersAlive() == 0; }, 60000);
        Q_UNUSED(ended);
        ETImageCacheThread::setDecodeHookForTests({});
    }
    HeldDecodes(const HeldDecodes &) = delete;
    HeldDecodes &operator=(const HeldDecodes &) = delete;

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // From now on a read lets itself go after that long, and says so (gaveUp): a test whose
    // program waits for a held read after all then fails instead of waiting for ever.
    void holdAtMost(std::chrono::milliseconds most)
    {
        const std::lock_guard lock(m_mutex);
        m_most = most;
    }
    // Whether a read let itself go.
    bool gaveUp() const
    {
        const std::lock_guard lock(m_mutex);
        return m_gaveUp;
    }
    // Waits, without serving events, until a read is held.
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding > 0; });
    }
    // Whether a read of the file at that path is held now.
    bool holds(const QString &path) const
    {
        const std::lock_guard lock(m_mutex);
        return m_heldNow.contains(path);
    }
    // How often the file of that name was read.
    int reads(const QString &fileName) const
    {
        const std::lock_guard lock(m_mutex);
        return m_reads.value(fileName);
    }
    // The names of the files read on the window's thread.
    QStringList readOnWindow() const
    {
        const std::lock_guard lock(m_mutex);
        return m_readOnWindow;
    }

private:
    void read(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        ++m_reads[QFileInfo(path).fileName()];
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_readOnWindow.append(QFileInfo(path).fileName());
            return;
        }
        if (!m_held(path))
            return;
        ++m_holding;
        m_heldNow.append(path);
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, m_most, [this] { return m_released; }))
            m_gaveUp = true;
        m_heldNow.removeOne(path);
    }

    const std::function<bool(const QString &)> m_held;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<QString, int> m_reads;
    QStringList m_readOnWindow;
    int m_holding = 0;
    QStringList m_heldNow;
    bool m_released = false;
    std::chrono::milliseconds m_most = std::chrono::hours(24);
    bool m_gaveUp = false;
};
