#include "platform/picturebasics/etpicturefiledoor.h"

#include "core/ettesthook.h"
#include "core/etthreadlook.h"
#include "core/etuserreport.h"
#include "platform/picturebasics/etfilesystemreads.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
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

// The file system a file lies in: its device, where a stat found the file.
struct DoorFileSystem
{
    dev_t device = 0;
    bool known = false;
    bool operator==(const DoorFileSystem &) const = default;
};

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
    DoorFileSystem fileSystem;
};

// A thread in a file the window's thread waits for.
struct DoorReader
{
    pthread_t thread {};
    int tid = 0;
    bool operator==(const DoorReader &other) const { return ::pthread_equal(thread, other.thread) && tid == other.tid; }
};

struct DoorState
{
    std::mutex mutex;
    std::condition_variable left;
    // By the file's identity (doorFileKey).
    QHash<QString, DoorEntry> entries;
    int waiting = 0;
    // The file systems (devices) whose readers the window's thread was refused for, while none
    // of them has left.
    QList<dev_t> silentFileSystems;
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
QString doorFileKey(const QString &name, DoorFileSystem *fileSystem)
{
    struct stat status;
    if (::stat(QFile::encodeName(name).constData(), &status) != 0)
        return name;
    *fileSystem = DoorFileSystem{status.st_dev, true};
    // No name starts so: names are absolute.
    return QStringLiteral("@%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

// Under the lock: the threads in files of the file system, each once (a thread reads one
// file at a time, whatever it holds open).
QList<DoorReader> doorReadersIn(const DoorState &state, const DoorFileSystem &fileSystem)
{
    QList<DoorReader> readers;
    if (!fileSystem.known)
        return readers;
    for (const DoorEntry &entry : state.entries) {
        const DoorReader reader{entry.reader, entry.tid};
        if (entry.fileSystem == fileSystem && !readers.contains(reader))
            readers.append(reader);
    }
    return readers;
}

// Under the lock: whether the calling thread may come into a file of the file system, where
// `most` readers may be at once: the file system's readers are fewer, or it is one of them.
bool doorRoomIn(const DoorState &state, const DoorFileSystem &fileSystem, int most)
{
    if (!fileSystem.known)
        return true;
    const QList<DoorReader> readers = doorReadersIn(state, fileSystem);
    return readers.size() < most || std::any_of(readers.cbegin(), readers.cend(), [](const DoorReader &reader) {
               return ::pthread_equal(reader.thread, ::pthread_self());
           });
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

// On the window's thread, under the lock: waits while one of the readers it waits for (those
// `readers` names now: the one in its file, or those of its full file system) computes, or
// waits for a processor to compute on. True once they have changed (to be looked at again;
// none is left), false when each of them spent no processor time for the patience and sleeps.
bool doorWindowWaits(std::unique_lock<std::mutex> &lock, const std::function<QList<DoorReader>()> &readers,
                     quint64 ends)
{
    DoorState &state = doorState();
    const QList<DoorReader> waitedFor = readers();
    if (waitedFor.isEmpty())
        return true;
    QList<qint64> used;
    QList<std::chrono::steady_clock::time_point> still;
    for (const DoorReader &reader : waitedFor) {
        used.append(doorThreadTimeNs(reader.thread));
        still.append(std::chrono::steady_clock::now());
    }
    for (;;) {
        state.left.wait_for(lock, kDoorWindowLook);
        if (readers() != waitedFor)
            return true;
        if (state.ended || state.ends != ends)
            return false;
        const auto now = std::chrono::steady_clock::now();
        bool allSleep = true;
        for (qsizetype i = 0; i < waitedFor.size(); ++i) {
            const qint64 spent = doorThreadTimeNs(waitedFor.at(i).thread);
            if (spent != used.at(i)) {
                used[i] = spent;
                still[i] = now;
            }
            // Asked only of a reader still long enough: it reads the kernel's table.
            if (now - still.at(i) < kDoorWindowPatience || !ETThreadLook::sleeps(waitedFor.at(i).tid))
                allSleep = false;
        }
        if (allSleep)
            return false;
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
        if (entry->fileSystem.known)
            state.silentFileSystems.removeAll(entry->fileSystem.device);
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
    DoorFileSystem fileSystem;
    if (window) {
        const std::lock_guard lock(state.mutex);
        const auto entry = doorEntryByName(state, name);
        if (entry != state.entries.end()) {
            key = entry.key();
            fileSystem = entry->fileSystem;
        }
    }
    if (key.isEmpty())
        key = doorFileKey(name, &fileSystem);
    // Asked of the kernel's own tables, never under the lock.
    const int most = fileSystem.known ? ETFileSystemReads::most(fileSystem.device) : 0;
    {
        std::unique_lock lock(state.mutex);
        const quint64 ends = state.ends;
        for (;;) {
            const auto entry = state.entries.find(key);
            const bool busy = entry != state.entries.end();
            // A file nobody reads is let in while its file system has room for another reader;
            // else the reader waits here, in the program, not in the kernel, until one leaves.
            if (!busy && doorRoomIn(state, fileSystem, most)) {
                state.entries.insert(key, DoorEntry{self, int(::gettid()), 1, false, {}, {name}, fileSystem});
                break;
            }
            if (busy && ::pthread_equal(entry->reader, self)) {
                ++entry->depth;
                entry->names.append(name);
                break;
            }
            const bool ended = state.ended || state.ends != ends || (!window && t_doorLeftBehind);
            const auto waitedFor = [&state, &key, &fileSystem, most]() -> QList<DoorReader> {
                const auto in = state.entries.constFind(key);
                if (in != state.entries.cend())
                    return {DoorReader{in->reader, in->tid}};
                return doorRoomIn(state, fileSystem, most) ? QList<DoorReader>() : doorReadersIn(state, fileSystem);
            };
            const bool silent = busy ? entry->silent : state.silentFileSystems.contains(fileSystem.device);
            if (ended || (window && (silent || !doorWindowWaits(lock, waitedFor, ends)))) {
                const auto refusing = state.entries.find(key);
                if (window && refusing != state.entries.end())
                    refusing->silent = true;
                else if (window && !doorRoomIn(state, fileSystem, most)
                         && !state.silentFileSystems.contains(fileSystem.device))
                    state.silentFileSystems.append(fileSystem.device);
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
