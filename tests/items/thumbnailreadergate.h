#pragma once

#include "items/etimageloader.h"
#include "items/etthumbnailreader.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Stands in for the image loaders of the thumbnail readers made while it is installed: it
// notes every file read and the thread that read it, and holds each read until it is opened.
// The picture read is the one the image loaders give, or with fill set a picture of the
// requested size in that colour. Readers made while it is installed must go before it does;
// reads they left behind are let through and waited for when it goes.
class ThumbnailReaderGate
{
public:
    explicit ThumbnailReaderGate(bool open, QColor fill = QColor()) : m_open(open), m_fill(fill)
    {
        ETThumbnailReader::setReaderForTests(
            [this](const QString &path, const QSize &size) { return read(path, size); });
    }
    ~ThumbnailReaderGate()
    {
        closing();
        if (m_opener.joinable())
            m_opener.join();
        open();
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ended >= m_paths.size(); });
        }
        ETThumbnailReader::setReaderForTests({});
    }
    ThumbnailReaderGate(const ThumbnailReaderGate &) = delete;
    ThumbnailReaderGate &operator=(const ThumbnailReaderGate &) = delete;

    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Opens the gate on a thread of its own once closing() is called: for a reader that is
    // destroyed while the gate is (most likely) still shut.
    void openOnClosing()
    {
        m_opener = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_closing; });
            lock.unlock();
            open();
        });
    }
    void closing()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
    }

    // Waits, without serving events, until this many reads have ended.
    void waitForReads(int reads)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, reads] { return m_ended >= reads; });
    }

    QStringList paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    QSize requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }
    // Whether some file was read, and every one on another thread than the caller's.
    bool readElsewhere() const
    {
        std::lock_guard lock(m_mutex);
        return !m_threads.empty() && std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id())
            == m_threads.end();
    }

private:
    QImage read(const QString &path, const QSize &size)
    {
        std::unique_lock lock(m_mutex);
        m_paths.append(path);
        m_threads.push_back(std::this_thread::get_id());
        m_requested = size;
        m_changed.wait(lock, [this] { return m_open; });
        lock.unlock();
        QImage picture;
        if (m_fill.isValid()) {
            picture = QImage(size, QImage::Format_RGB32);
            picture.fill(m_fill);
        } else {
            picture = ETImageLoader::loadThumbnail(QFileInfo(path), size);
        }
        lock.lock();
        ++m_ended;
        m_changed.notify_all();
        return picture;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    bool m_closing = false;
    qsizetype m_ended = 0;
    const QColor m_fill;
    QStringList m_paths;
    std::vector<std::thread::id> m_threads;
    QSize m_requested;
    std::thread m_opener;
};
