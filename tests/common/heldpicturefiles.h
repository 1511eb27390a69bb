#pragma once

#include "lumotestutil.h"

#include "platform/picturebasics/etpicturefile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Stands in as the hook of the picture files' opens while it lives: an open of a picture file
// below the folder (with names, of a file of one of those names right in it) waits, as on a
// share that does not answer, until the test lets it go; it holds the file's door meanwhile,
// as a read that does not answer does. Only threads other than the window's are held: an open
// on the window's thread of any picture file below the folder (also one its door refused) is
// noted and goes on, so that a failing test fails instead of hanging. When it goes it lets
// them go.
class HeldPictureFiles
{
public:
    explicit HeldPictureFiles(const QString &folder, const QStringList &names = {})
        : m_state(std::make_shared<State>())
    {
        setPictureFileOpenHookForTests(
            [state = m_state, below = QDir::cleanPath(folder) + QLatin1Char('/'), names](const QString &path) {
                if (path.startsWith(below))
                    state->open(path, path.mid(below.size()), names.isEmpty() || names.contains(path.mid(below.size())));
            });
    }
    ~HeldPictureFiles()
    {
        release();
        setPictureFileOpenHookForTests({});
    }
    HeldPictureFiles(const HeldPictureFiles &) = delete;
    HeldPictureFiles &operator=(const HeldPictureFiles &) = delete;

    // Whether an open of a file waits now.
    bool isHolding() const
    {
        const std::lock_guard lock(m_state->mutex);
        return !m_state->holding.isEmpty();
    }
    // Whether an open of that file waits now.
    bool isHolding(const QString &path) const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->holding.contains(QDir::cleanPath(path));
    }
    // From now on an open lets itself go after that long, and says so (gaveUp): a test whose
    // program waits for a held open on the window's thread after all, where no timer of the
    // window runs, then fails instead of waiting for ever.
    void holdAtMost(std::chrono::milliseconds most)
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->most = most;
    }
    // Whether an open let itself go.
    bool gaveUp() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->gaveUp;
    }
    // Lets the opens go on, those waiting and those to come.
    void release()
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->changed.notify_all();
    }
    // The same for the file of that name below the folder only.
    void release(const QString &name)
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->freed.append(name);
        }
        m_state->changed.notify_all();
    }
    // The files the window's thread opened.
    QStringList openedOnWindow() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->onWindow;
    }
    // How often threads other than the window's opened the file.
    int opens(const QString &path) const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->opens.value(QDir::cleanPath(path));
    }

    // While it lives, runs the check every few milliseconds on the window's thread, as the
    // window's timers run while it waits for the files; after what a busy machine may take it
    // lets the files go, so that a fault fails the test instead of holding it for ever.
    class Watch
    {
    public:
        Watch(HeldPictureFiles &held, std::function<void()> check)
            : m_giveUp(LumoTest::busyMachineWaitMs)
        {
            m_timer.setInterval(5);
            QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, &held, check = std::move(check)] {
                if (m_giveUp.hasExpired())
                    held.release();
                check();
            });
            m_timer.start();
        }
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        QTimer m_timer;
        QDeadlineTimer m_giveUp;
    };

private:
    // Shared with the hook, which a thread may still be in when this goes.
    struct State
    {
        void open(const QString &path, const QString &name, bool hold)
        {
            std::unique_lock lock(mutex);
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                onWindow.append(path);
                return;
            }
            const QString held = QDir::cleanPath(path);
            ++opens[held];
            if (!hold)
                return;
            holding.append(held);
            if (!changed.wait_for(lock, most, [this, &name] { return released || freed.contains(name); }))
                gaveUp = true;
            holding.removeOne(held);
        }

        mutable std::mutex mutex;
        std::condition_variable changed;
        QStringList holding;
        QStringList onWindow;
        QHash<QString, int> opens;
        QStringList freed;
        bool released = false;
        std::chrono::milliseconds most = std::chrono::hours(24);
        bool gaveUp = false;
    };
    std::shared_ptr<State> m_state;
};
