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
// How often the count of the reads others left waiting in a share is read while it keeps a
// reader waiting: the kernel tells no one when it falls.
constexpr std::chrono::milliseconds kDoorOthersLook(250);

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
    // The reader reads for the customer's act.
    bool act = false;
};

// A thread in a file the window's thread waits for.
struct DoorReader
{
    pthread_t thread {};
    int tid = 0;
    bool act = false;
    bool operator==(const DoorReader &other) const { return ::pthread_equal(thread, other.thread) && tid == other.tid; }
};

// A reader waiting at the door: the name it came by, and for an act or not.
struct DoorWaiter
{
    QString name;
    DoorFileSystem fileSystem;
    bool act = false;
};

// What the door knows of a file system: its bound and where it is mounted, as a reader last
// asked, and the kernel's count of the reads waiting there (-1: not known) as last read.
struct DoorShare
{
    ETFileSystemReads::Share share;
    int waiting = -1;
    std::chrono::steady_clock::time_point readAt;
};

// Whether a reader may come into a file of a file system now, and where not, whether only the
// reads others left waiting there keep it out, and how many of those there are.
struct DoorRoom
{
    bool free = true;
    bool forOthers = false;
    int others = 0;
};

struct DoorState
{
    std::mutex mutex;
    std::condition_variable left;
    // By the file's identity (doorFileKey).
    QHash<QString, DoorEntry> entries;
    // The readers waiting, by a number of their own.
    QHash<quint64, DoorWaiter> waiters;
    quint64 waiterIds = 0;
    QHash<dev_t, DoorShare> shares;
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
// How many acts of the customer's the calling thread reads for now.
thread_local int t_doorActs = 0;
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
        if (entry.fileSystem != fileSystem)
            continue;
        const DoorReader reader{entry.reader, entry.tid, entry.act};
        const qsizetype known = readers.indexOf(reader);
        if (known < 0)
            readers.append(reader);
        else
            readers[known].act = readers.at(known).act || entry.act;
    }
    return readers;
}

// Under the lock: the reads others left waiting in the share, of those its kernel counts. Of
// the process's readers there only those that sleep may have a read waiting: one that
// computes has none.
int doorOthersWaiting(const DoorShare &share, const QList<DoorReader> &readers)
{
    if (share.waiting <= 0)
        return 0;
    const auto inTheKernel = std::count_if(readers.cbegin(), readers.cend(),
                                           [](const DoorReader &reader) { return ETThreadLook::sleeps(reader.tid); });
    return ETFileSystemReads::othersWaiting(share.waiting, int(inTheKernel));
}

// Under the lock: whether the calling thread may come into a file of the file system, for an
// act or as a look: there is room for it (ETFileSystemReads::roomFor), or it is one of the
// file system's readers already.
DoorRoom doorRoomIn(const DoorState &state, const DoorFileSystem &fileSystem, bool act)
{
    const auto share = state.shares.constFind(fileSystem.device);
    if (!fileSystem.known || share == state.shares.cend())
        return DoorRoom();
    const QList<DoorReader> readers = doorReadersIn(state, fileSystem);
    if (std::any_of(readers.cbegin(), readers.cend(),
                    [](const DoorReader &reader) { return ::pthread_equal(reader.thread, ::pthread_self()); }))
        return DoorRoom();
    const int acts = int(std::count_if(readers.cbegin(), readers.cend(), [](const DoorReader &reader) { return reader.act; }));
    const int looks = int(readers.size()) - acts;
    const int others = doorOthersWaiting(*share, readers);
    const int most = share->share.most;
    if (ETFileSystemReads::roomFor(act, looks, acts, others, most))
        return DoorRoom();
    return DoorRoom{false, others > 0 && ETFileSystemReads::roomFor(act, looks, acts, 0, most), others};
}

// Under the lock: notes what a reader learnt of the share on the device.
void doorNoteShare(DoorState &state, dev_t device, const ETFileSystemReads::Share &share, int waiting)
{
    DoorShare &known = state.shares[device];
    known.share = share;
    known.waiting = waiting;
    known.readAt = std::chrono::steady_clock::now();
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
    const bool act = !window && t_doorActs > 0;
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
    ETFileSystemReads::Share share;
    int waitingThere = -1;
    if (fileSystem.known) {
        share = ETFileSystemReads::share(fileSystem.device);
        waitingThere = ETFileSystemReads::waitingIn(share.waitingFile);
    }
    {
        std::unique_lock lock(state.mutex);
        if (fileSystem.known)
            doorNoteShare(state, fileSystem.device, share, waitingThere);
        const quint64 ends = state.ends;
        // This reader's number among the waiting, once it waits.
        quint64 waiter = 0;
        const auto stopWaiting = [&state, &waiter] {
            if (waiter == 0)
                return;
            state.waiters.remove(std::exchange(waiter, 0));
        };
        for (;;) {
            const auto entry = state.entries.find(key);
            const bool busy = entry != state.entries.end();
            const DoorRoom room = busy ? DoorRoom() : doorRoomIn(state, fileSystem, act);
            // A file nobody reads is let in while its file system has room for another reader;
            // else the reader waits here, in the program, not in the kernel, until one leaves.
            if (!busy && room.free) {
                stopWaiting();
                DoorEntry in{self, int(::gettid()), 1, false, {}, {name}, fileSystem, act};
                state.entries.insert(key, std::move(in));
                break;
            }
            if (busy && ::pthread_equal(entry->reader, self)) {
                stopWaiting();
                ++entry->depth;
                entry->names.append(name);
                break;
            }
            const bool ended = state.ended || state.ends != ends || (!window && t_doorLeftBehind);
            const auto waitedFor = [&state, &key, &fileSystem]() -> QList<DoorReader> {
                const auto in = state.entries.constFind(key);
                if (in != state.entries.cend())
                    return {DoorReader{in->reader, in->tid, in->act}};
                return doorRoomIn(state, fileSystem, false).free ? QList<DoorReader>() : doorReadersIn(state, fileSystem);
            };
            const bool silent = busy ? entry->silent : state.silentFileSystems.contains(fileSystem.device);
            // The reads others left waiting are no threads of this process to watch: the
            // window's thread does not wait for them.
            if (ended || (window && (room.forOthers || silent || !doorWindowWaits(lock, waitedFor, ends)))) {
                stopWaiting();
                const auto refusing = state.entries.find(key);
                if (window && refusing != state.entries.end())
                    refusing->silent = true;
                else if (window && !room.forOthers && !doorRoomIn(state, fileSystem, false).free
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
            if (waiter == 0) {
                waiter = ++state.waiterIds;
                state.waiters.insert(waiter, DoorWaiter{name, fileSystem, act});
            }
            // Others' reads leave without a word: while they keep it out, the reader looks
            // again every so often.
            if (!busy && room.others > 0)
                state.left.wait_for(lock, kDoorOthersLook);
            else
                state.left.wait(lock);
            // Others may have come or gone meanwhile: their count is read again, once for all
            // the readers that wait, by whichever looks first.
            const auto known = state.shares.find(fileSystem.device);
            const auto now = std::chrono::steady_clock::now();
            if (busy || known == state.shares.end() || known->share.waitingFile.isEmpty()
                || now - known->readAt < kDoorOthersLook)
                continue;
            const QString waitingFile = known->share.waitingFile;
            known->readAt = now;
            lock.unlock();
            const int waitingNow = ETFileSystemReads::waitingIn(waitingFile);
            lock.lock();
            const auto looked = state.shares.find(fileSystem.device);
            if (looked == state.shares.end())
                continue;
            const bool fell = waitingNow < looked->waiting;
            looked->waiting = waitingNow;
            if (fell)
                state.left.notify_all();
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
    return int(state.waiters.size());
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

ETPictureFileDoor::Act::Act()
{
    ++t_doorActs;
}

ETPictureFileDoor::Act::~Act()
{
    --t_doorActs;
}

bool ETPictureFileDoor::inAnAct()
{
    return t_doorActs > 0;
}

ETPictureFileDoor::ShareWait ETPictureFileDoor::shareWaitFor(const QString &path)
{
    const QString name = doorName(path);
    if (name.isEmpty())
        return ShareWait();
    const QString folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
    const auto inFolder = [&folder](const QString &other) {
        return other.startsWith(folder) && other.indexOf(QLatin1Char('/'), folder.size()) < 0;
    };
    DoorState &state = doorState();
    const std::lock_guard lock(state.mutex);
    // A reader is in the file: the file itself keeps it.
    if (doorEntryByName(state, name) != state.entries.end())
        return ShareWait();
    DoorFileSystem fileSystem;
    bool act = false;
    for (const DoorWaiter &waiter : std::as_const(state.waiters)) {
        if (waiter.name == name) {
            fileSystem = waiter.fileSystem;
            act = waiter.act;
            break;
        }
    }
    // A file no reader came to yet lies where the others of its folder lie.
    for (auto entry = state.entries.cbegin(); !fileSystem.known && entry != state.entries.cend(); ++entry) {
        if (std::any_of(entry->names.cbegin(), entry->names.cend(), inFolder))
            fileSystem = entry->fileSystem;
    }
    for (auto waiter = state.waiters.cbegin(); !fileSystem.known && waiter != state.waiters.cend(); ++waiter) {
        if (inFolder(waiter->name))
            fileSystem = waiter->fileSystem;
    }
    const auto share = state.shares.constFind(fileSystem.device);
    const DoorRoom room = doorRoomIn(state, fileSystem, act);
    if (!fileSystem.known || share == state.shares.cend() || room.free)
        return ShareWait();
    const int reads = int(doorReadersIn(state, fileSystem).size()) + room.others;
    // Where the table names no mount point, the folder stands for it.
    const QString &mountPoint = share->share.mountPoint;
    return ShareWait{mountPoint.isEmpty() ? (folder.size() > 1 ? folder.chopped(1) : folder) : mountPoint, reads};
}

void setPictureFileOpenHookForTests(const std::function<void(const QString &)> &hook)
{
    doorEnterHook().set(hook);
}
