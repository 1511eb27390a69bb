#include "platform/picturebasics/etpicturefiledoor.h"

#include "core/ettesthook.h"
#include "core/etthreadlook.h"
#include "core/etuserreport.h"

#include <QDir>
#include <QHash>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long the reader in a file may spend no processor time before the window's thread is
// refused: a reader of a local disk computes between its reads.
constexpr std::chrono::milliseconds kDoorWindowPatience(300);
constexpr std::chrono::milliseconds kDoorWindowLook(10);

struct DoorEntry
{
    pthread_t reader {};
    // The reader's id in the kernel.
    int tid = 0;
    int depth = 0;
    // The window's thread was refused while this reader is in.
    bool silent = false;
    QList<std::function<void()>> whenFree;
};

struct DoorState
{
    std::mutex mutex;
    std::condition_variable left;
    QHash<QString, DoorEntry> entries;
    int waiting = 0;
    bool ended = false;
    // How often the program has ended: a reader that waited across an end was refused by it,
    // even where the doors reopened (a test's new start) before it got to look again.
    quint64 ends = 0;
};

// Never destroyed: a reader left waiting at the program's end must not find its wait gone
// (nor may the end wait for it, as destroying a condition variable waited on does).
DoorState &doorState()
{
    static auto *state = new DoorState;
    return *state;
}

ETTestHook<const QString &> &doorEnterHook()
{
    static auto *hook = new ETTestHook<const QString &>;
    return *hook;
}

thread_local quint64 t_doorRefusals = 0;
// The thread was refused by the program's end: it is one the end left behind, and waits at
// no door from then on, also once the doors reopened for a test's new start.
thread_local bool t_doorLeftBehind = false;

QString doorKey(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The processor time the thread has spent; -1 when it cannot be told.
qint64 doorThreadTimeNs(pthread_t thread)
{
    clockid_t clock;
    timespec used {};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return -1;
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// On the window's thread, under the lock: waits while the reader in the file computes, or
// waits for a processor to compute on. True once the file is free or has another reader (to
// be looked at again), false when its reader spent no processor time for the patience and
// sleeps.
bool doorWindowWaits(std::unique_lock<std::mutex> &lock, const QString &key, quint64 ends)
{
    DoorState &state = doorState();
    const pthread_t reader = state.entries.value(key).reader;
    const int tid = state.entries.value(key).tid;
    qint64 used = doorThreadTimeNs(reader);
    auto still = std::chrono::steady_clock::now();
    for (;;) {
        state.left.wait_for(lock, kDoorWindowLook);
        const auto entry = state.entries.constFind(key);
        if (entry == state.entries.cend() || !::pthread_equal(entry->reader, reader))
            return true;
        if (state.ended || state.ends != ends)
            return false;
        const qint64 now = doorThreadTimeNs(reader);
        if (now != used) {
            used = now;
            still = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - still >= kDoorWindowPatience && ETThreadLook::sleeps(tid)) {
            return false;
        }
    }
}

} // namespace

ETPictureFileDoor::Pass::~Pass()
{
    leave();
}

ETPictureFileDoor::Pass::Pass(Pass &&other) noexcept
    : m_key(std::exchange(other.m_key, QString()))
{
}

ETPictureFileDoor::Pass &ETPictureFileDoor::Pass::operator=(Pass &&other) noexcept
{
    if (this != &other) {
        leave();
        m_key = std::exchange(other.m_key, QString());
    }
    return *this;
}

void ETPictureFileDoor::Pass::leave()
{
    if (m_key.isEmpty())
        return;
    const QString key = std::exchange(m_key, QString());
    DoorState &state = doorState();
    QList<std::function<void()>> told;
    {
        const std::lock_guard lock(state.mutex);
        const auto entry = state.entries.find(key);
        if (entry == state.entries.end() || --entry->depth > 0)
            return;
        told = std::move(entry->whenFree);
        state.entries.erase(entry);
    }
    state.left.notify_all();
    for (const std::function<void()> &free : std::as_const(told))
        free();
}

ETPictureFileDoor::Pass ETPictureFileDoor::enter(const QString &path)
{
    Pass pass;
    const QString key = doorKey(path);
    if (key.isEmpty())
        return pass;
    const bool window = ETUserReport::canShowWidgets();
    const pthread_t self = ::pthread_self();
    DoorState &state = doorState();
    {
        std::unique_lock lock(state.mutex);
        const quint64 ends = state.ends;
        for (;;) {
            const auto entry = state.entries.find(key);
            if (entry == state.entries.end()) {
                state.entries.insert(key, DoorEntry{self, int(::gettid()), 1, false, {}});
                break;
            }
            if (::pthread_equal(entry->reader, self)) {
                ++entry->depth;
                break;
            }
            const bool ended = state.ended || state.ends != ends || (!window && t_doorLeftBehind);
            if (ended || (window && (entry->silent || !doorWindowWaits(lock, key, ends)))) {
                const auto refusing = state.entries.find(key);
                if (window && refusing != state.entries.end())
                    refusing->silent = true;
                if (!window && ended)
                    t_doorLeftBehind = true;
                ++t_doorRefusals;
                lock.unlock();
                if (window)
                    doorEnterHook()(path);
                return pass;
            }
            if (window)
                continue;
            ++state.waiting;
            state.left.wait(lock);
            --state.waiting;
        }
    }
    pass.m_key = key;
    doorEnterHook()(path);
    return pass;
}

bool ETPictureFileDoor::isBeingRead(const QString &path)
{
    const QString key = doorKey(path);
    DoorState &state = doorState();
    const std::lock_guard lock(state.mutex);
    const auto entry = state.entries.constFind(key);
    return entry != state.entries.cend() && !::pthread_equal(entry->reader, ::pthread_self());
}

void ETPictureFileDoor::whenFree(const QString &path, std::function<void()> free)
{
    const QString key = doorKey(path);
    DoorState &state = doorState();
    {
        const std::lock_guard lock(state.mutex);
        const auto entry = state.entries.find(key);
        if (entry != state.entries.end()) {
            entry->whenFree.append(std::move(free));
            return;
        }
    }
    free();
}

quint64 ETPictureFileDoor::refusals()
{
    return t_doorRefusals;
}

int ETPictureFileDoor::waiting()
{
    DoorState &state = doorState();
    const std::lock_guard lock(state.mutex);
    return state.waiting;
}

void ETPictureFileDoor::endWaits()
{
    DoorState &state = doorState();
    {
        const std::lock_guard lock(state.mutex);
        state.ended = true;
        ++state.ends;
    }
    state.left.notify_all();
}

void ETPictureFileDoor::reopen()
{
    DoorState &state = doorState();
    const std::lock_guard lock(state.mutex);
    state.ended = false;
}

void setPictureFileOpenHookForTests(const std::function<void(const QString &)> &hook)
{
    doorEnterHook().set(hook);
}
