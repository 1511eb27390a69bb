#include "platform/picturebasics/etpicturefiledoor.h"

#include "core/ettesthook.h"
#include "core/etthreadlook.h"
#include "core/etuserreport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <pthread.h>
#include <sys/stat.h>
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
    // The names the reader came in by, once for each time it came in.
    QStringList names;
};

struct DoorState
{
    std::mutex mutex;
    std::condition_variable left;
    // By the file's identity (doorFileKey).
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

QString doorName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The door of the file a name leads to: its device and inode, so that a link, a second hard
// link or a linked folder lead to the same one; the name itself where the file cannot be
// found (its open fails too, unless it appears meanwhile). A stat and no open: a second open
// of a file whose read is pending is what the door keeps from happening (on a FUSE share it
// waits for the page the pending read holds, where not even the process's end frees it). A
// stat does not touch the file's pages and is answered beside a pending read by a share that
// answers at all; where the share answers nothing it waits as the reader's own open would,
// and as the file's stamp taken before each read does already. So it is asked only on the
// reader's own thread, never under the doors' lock, and the window's thread asks it only of a
// name no reader came in by.
QString doorFileKey(const QString &name)
{
    struct stat status;
    if (::stat(QFile::encodeName(name).constData(), &status) != 0)
        return name;
    // No name starts so: names are absolute.
    return QStringLiteral("@%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

// Under the lock: the reader in the file by that name (another name of a file a reader is in
// is not known before a stat).
QHash<QString, DoorEntry>::iterator doorEntryByName(DoorState &state, const QString &name)
{
    const auto byName = state.entries.find(name);
    if (byName != state.entries.end())
        return byName;
    for (auto entry = state.entries.begin(); entry != state.entries.end(); ++entry) {
        if (entry->names.contains(name))
            return entry;
    }
    return state.entries.end();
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
    const auto in = state.entries.constFind(key);
    if (in == state.entries.cend())
        return true;
    const pthread_t reader = in->reader;
    const int tid = in->tid;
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
    : m_key(std::exchange(other.m_key, QString())),
      m_name(std::exchange(other.m_name, QString()))
{
}

ETPictureFileDoor::Pass &ETPictureFileDoor::Pass::operator=(Pass &&other) noexcept
{
    if (this != &other) {
        leave();
        m_key = std::exchange(other.m_key, QString());
        m_name = std::exchange(other.m_name, QString());
    }
    return *this;
}

void ETPictureFileDoor::Pass::leave()
{
    if (m_key.isEmpty())
        return;
    const QString key = std::exchange(m_key, QString());
    const QString name = std::exchange(m_name, QString());
    DoorState &state = doorState();
    QList<std::function<void()>> told;
    {
        const std::lock_guard lock(state.mutex);
        const auto entry = state.entries.find(key);
        if (entry == state.entries.end())
            return;
        entry->names.removeOne(name);
        if (--entry->depth > 0)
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
    const QString name = doorName(path);
    if (name.isEmpty())
        return pass;
    const bool window = ETUserReport::canShowWidgets();
    const pthread_t self = ::pthread_self();
    DoorState &state = doorState();
    QString key;
    if (window) {
        const std::lock_guard lock(state.mutex);
        const auto entry = doorEntryByName(state, name);
        if (entry != state.entries.end())
            key = entry.key();
    }
    if (key.isEmpty())
        key = doorFileKey(name);
    {
        std::unique_lock lock(state.mutex);
        const quint64 ends = state.ends;
        for (;;) {
            const auto entry = state.entries.find(key);
            if (entry == state.entries.end()) {
                state.entries.insert(key, DoorEntry{self, int(::gettid()), 1, false, {}, {name}});
                break;
            }
            if (::pthread_equal(entry->reader, self)) {
                ++entry->depth;
                entry->names.append(name);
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
    pass.m_name = name;
    doorEnterHook()(path);
    return pass;
}

bool ETPictureFileDoor::isBeingRead(const QString &path)
{
    const QString name = doorName(path);
    DoorState &state = doorState();
    const std::lock_guard lock(state.mutex);
    const auto entry = doorEntryByName(state, name);
    return entry != state.entries.end() && !::pthread_equal(entry->reader, ::pthread_self());
}

void ETPictureFileDoor::whenFree(const QString &path, std::function<void()> free)
{
    const QString name = doorName(path);
    DoorState &state = doorState();
    {
        const std::lock_guard lock(state.mutex);
        const auto entry = doorEntryByName(state, name);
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
