#include "items/etimagecachethread.h"

#include "core/etcallevent.h"
#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etquithandler.h"
#include "core/etshutdown.h"
#include "core/etthreadcount.h"
#include "core/etthreadlook.h"
#include "core/ettesthook.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etthumbnailfactory.h"
#include "items/imageeffects.h"
#include "platform/jpegcodec/etpegasus.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kCacheThreadLowestPriority = 1;
constexpr int kCacheThreadHighestPriority = 4;
// How many of a folder's last reads tell how long its reads take.
constexpr qsizetype kCacheThreadReadTimes = 5;
const QSize kCacheThreadMidResSize(500, 500);

QMutex s_cacheThreadMutex;
ETImageCacheThread *s_cacheThread = nullptr;
ETImageDecodeLimits s_cacheThreadLimits;

// The decoders still running, those moved aside or left behind included; the tests' resets
// wait for them.
ETThreadCount s_cacheThreadDecoders;

void cacheThreadDecoderEnded()
{
    s_cacheThreadDecoders.ended();
}

// Decoders yield to the window's thread, as the loader thread did when it decoded itself.
constexpr int kCacheThreadDecoderNice = 10;
constexpr qint64 kCacheThreadLeastCeiling = qint64(1) << 30;

int cacheThreadLanes(int asked)
{
    if (asked > 0)
        return asked;
    return QThread::idealThreadCount() >= 4 ? 3 : 2;
}

qint64 cacheThreadMemoryCeiling(qint64 asked)
{
    if (asked > 0)
        return asked;
    const qint64 machine = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    return std::max(kCacheThreadLeastCeiling, machine / 4);
}

// The program's resident memory in bytes, from the kernel's table (which answers at once);
// 0 when it cannot be read.
qint64 cacheThreadResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.read(128).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * qint64(::sysconf(_SC_PAGESIZE)) : 0;
}

// What the decoders use is made first, so that it goes after the guard that stops them: a
// decode left behind touches nothing of the program's once it has gone.
void cacheThreadGuardTheEnd()
{
    ETThreadCount::guardTheEndOnce([] {
        lumoItems();
        ETImageLoader::ensureLoaders();
        ETThumbnailFactory::instance();
    });
}

// The folder of a file's path, as a key; no disk is asked.
QString cacheThreadFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Where the jobs held back with their folders are parked: no absolute path, and no folder of
// one, is so.
const QString &cacheThreadHeldBackKey()
{
    static const QString key = QStringLiteral(":held back");
    return key;
}

ETTestHook<const QString &> &cacheThreadDecodeHook()
{
    static ETTestHook<const QString &> hook;
    return hook;
}

struct CacheThreadWaitLook
{
    std::mutex mutex;
    ETImageCacheThread::WaitLook look;
};

CacheThreadWaitLook &cacheThreadWaitLook()
{
    static CacheThreadWaitLook forTests;
    return forTests;
}

// Stops the loader thread before the job thread is joined and the run directory goes.
class ETImageCacheThreadQuitHandler : public ETQuitHandler
{
public:
    void aboutToQuit() override { ETImageCacheThread::shutDownInstance(); }
};

ETImageCacheThreadQuitHandler &cacheThreadQuitHandler()
{
    static ETImageCacheThreadQuitHandler handler;
    return handler;
}

bool cacheThreadIsJpegSuffix(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

} // namespace

ETImageCacheThreadJob::ETImageCacheThreadJob(ETImage *photo, ETImageCacheSizeDescription sizeClass,
                                             ETImageFXs effects)
    : photo(photo),
      path(photo ? photo->pictureFile() : QString()),
      suffix(photo ? photo->suffix() : QString()),
      sizeClass(sizeClass),
      effects(effects),
      useExifOrientation(ETConfigGeneral::instance()->useExifOrientation)
{
}

bool ETImageCacheThreadJob::operator==(const ETImageCacheThreadJob &other) const
{
    return photo == other.photo && sizeClass == other.sizeClass && effects == other.effects;
}

// The way from the decoding threads back to the loader thread's object, which closes it when
// it ends: a decode that outlives it (a share that does not answer) hands over nothing.
class ETImageCacheThread::Outlet
{
public:
    explicit Outlet(ETImageCacheThread *owner)
        : owner(owner)
    {
    }
    std::mutex mutex;
    ETImageCacheThread *owner;
};

ETImageCacheThread *ETImageCacheThread::instance()
{
    QMutexLocker lock(&s_cacheThreadMutex);
    if (s_cacheThread)
        return s_cacheThread;
    s_cacheThread = new ETImageCacheThread(Reader(), s_cacheThreadLimits);
    // The object belongs to the application's thread even when a worker asks first.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && application->thread() != QThread::currentThread())
        s_cacheThread->moveToThread(application->thread());
    s_cacheThread->start(QThread::LowPriority);
    ETShutdown::addQuitHandler(&cacheThreadQuitHandler());
    // Programs that never run the shut-down steps (tools, benchmarks, tests) still must not
    // leave the thread decoding while static objects go away; a test's new start makes a
    // fresh one.
    static const bool postRoutineAdded = [] {
        qAddPostRoutine(&ETImageCacheThread::shutDownInstance);
        ETShutdown::renewAtResetForTests(&ETImageCacheThread::renewForTests);
        return true;
    }();
    Q_UNUSED(postRoutineAdded);
    return s_cacheThread;
}

void ETImageCacheThread::shutDownInstance()
{
    ETImageCacheThread *thread = nullptr;
    {
        QMutexLocker lock(&s_cacheThreadMutex);
        thread = s_cacheThread;
    }
    if (thread)
        thread->shutDown();
}

void ETImageCacheThread::renewForTests()
{
    ETImageCacheThread *thread = nullptr;
    {
        QMutexLocker lock(&s_cacheThreadMutex);
        thread = std::exchange(s_cacheThread, nullptr);
    }
    delete thread;
}

void ETImageCacheThread::resetForTests()
{
    renewForTests();
    // The next case may replace the settings and loaders the decoders left behind still read:
    // unlike the program's end, a test's waits for them.
    s_cacheThreadDecoders.waitUntilNone();
}

void ETImageCacheThread::setLimitsForTests(const ETImageDecodeLimits &limits)
{
    QMutexLocker lock(&s_cacheThreadMutex);
    s_cacheThreadLimits = limits;
}

int ETImageCacheThread::decodersAlive()
{
    return s_cacheThreadDecoders.running();
}

int ETImageCacheThread::decodeLanes()
{
    const QMutexLocker lock(&s_cacheThreadMutex);
    return cacheThreadLanes(s_cacheThreadLimits.lanes);
}

bool ETImageCacheThread::startDetachedDecode(std::function<void()> read, std::function<void()> answer)
{
    cacheThreadGuardTheEnd();
    return s_cacheThreadDecoders.startDetached([read = std::move(read), answer = std::move(answer)] {
        read();
        ETThreadCount::stayOnceTheProgramIsGone();
        answer();
    });
}

ETImageCacheThread::ETImageCacheThread(Reader reader, const ETImageDecodeLimits &limits)
    : m_reader(reader ? std::move(reader) : Reader(&ETImageCacheThread::decode))
    , m_limits{cacheThreadLanes(limits.lanes), std::max(0, limits.patienceMs), std::max(0, limits.mostAside),
               cacheThreadMemoryCeiling(limits.memoryCeiling)}
    , m_outlet(std::make_shared<Outlet>(this))
{
    cacheThreadGuardTheEnd();
    for (int priority = kCacheThreadLowestPriority; priority <= kCacheThreadHighestPriority; ++priority)
        m_queues.insert(priority, {});
}

ETImageCacheThread::~ETImageCacheThread()
{
    shutDown();
}

void ETImageCacheThread::addJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, int priority,
                                ETImageFXs effects)
{
    if (!photo)
        return;
    priority = qBound(kCacheThreadLowestPriority, priority, kCacheThreadHighestPriority);
    ETImageCacheThreadJob job(photo, sizeClass, effects);
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_stopped)
            return;
        // Its picture is on the way: a list that paints again meanwhile asks for nothing more.
        if (isUnderWay(job))
            return;
        const int waiting = queuedPriority(job);
        if (waiting > priority)
            return;
        // Parked until its file or folder is free, and told not to answer where that is why: a
        // list that paints it again at every answer leaves it there, so that it is not told
        // again and again.
        const auto parked = m_queuedAt.find(keyOf(job));
        if (waiting >= 0 && parked->parked) {
            parked->priority = priority;
            return;
        }
        if (waiting >= 0)
            unqueue(job, waiting);
        if (!m_requestOpen) {
            ++m_request;
            m_requestOpen = true;
            ETCallEvent::post(this, [this] {
                QMutexLocker closing(&m_queueMutex);
                m_requestOpen = false;
            });
        }
        job.request = m_request;
        m_queues[priority].append(job);
        m_queuedAt.insert(keyOf(job), QueuedAt{priority, job.photo});
    }
    m_wake.wakeOne();
}

bool ETImageCacheThread::event(QEvent *event)
{
    return ETCallEvent::take(event) || ETThread::event(event);
}

void ETImageCacheThread::removeJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageFXs effects)
{
    ETImageCacheThreadJob job;
    job.photo = photo;
    job.sizeClass = sizeClass;
    job.effects = effects;
    QMutexLocker lock(&m_queueMutex);
    const int waiting = queuedPriority(job);
    if (waiting < 0)
        return;
    unqueue(job, waiting);
    m_queuedAt.remove(keyOf(job));
    m_answered.wakeAll();
}

void ETImageCacheThread::unqueue(const ETImageCacheThreadJob &job, int priority)
{
    if (m_queues[priority].removeAll(job) > 0)
        return;
    // A job that waits for a file or folder being decoded is parked under that file's path
    // or that folder.
    for (const QString &key : {job.path, cacheThreadFolderOf(job.path), cacheThreadHeldBackKey()}) {
        const auto parked = m_parked.find(key);
        if (parked == m_parked.end())
            continue;
        parked->removeIf([&job](const ETImageCacheThreadJob &other) { return other == job; });
        if (parked->isEmpty())
            m_parked.erase(parked);
    }
}

void ETImageCacheThread::removeJobsOfClass(ETImageCacheSizeDescription sizeClass)
{
    QMutexLocker lock(&m_queueMutex);
    const auto ofClass = [sizeClass](const ETImageCacheThreadJob &job) { return job.sizeClass == sizeClass; };
    for (QList<ETImageCacheThreadJob> &queue : m_queues)
        queue.removeIf(ofClass);
    for (QList<ETImageCacheThreadJob> &parked : m_parked)
        parked.removeIf(ofClass);
    m_parked.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    m_queuedAt.removeIf([sizeClass](const auto &entry) { return entry.key().sizeClass == int(sizeClass); });
    m_answered.wakeAll();
}

QHash<ETImage *, int> ETImageCacheThread::takeJobs(const QList<ETImage *> &photos,
                                                   ETImageCacheSizeDescription sizeClass, ETImageFXs effects)
{
    QHash<ETImage *, int> taken;
    QMutexLocker lock(&m_queueMutex);
    for (ETImage *photo : photos) {
        ETImageCacheThreadJob job;
        job.photo = photo;
        job.sizeClass = sizeClass;
        job.effects = effects;
        const int waiting = photo ? queuedPriority(job) : -1;
        if (waiting < 0)
            continue;
        taken.insert(photo, waiting);
        m_queuedAt.remove(keyOf(job));
    }
    if (taken.isEmpty())
        return taken;
    // One pass over the queues, however many photos were taken.
    const auto isTaken = [&taken, sizeClass, effects](const ETImageCacheThreadJob &job) {
        return job.sizeClass == sizeClass && job.effects == effects && job.photo && taken.contains(job.photo.data());
    };
    for (QList<ETImageCacheThreadJob> &queue : m_queues)
        queue.removeIf(isTaken);
    for (QList<ETImageCacheThreadJob> &parked : m_parked)
        parked.removeIf(isTaken);
    m_parked.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    m_answered.wakeAll();
    return taken;
}

ETImageCacheThread::JobKey ETImageCacheThread::keyOf(const ETImageCacheThreadJob &job)
{
    return JobKey{job.photo.data(), int(job.sizeClass), job.effects};
}

int ETImageCacheThread::queuedPriority(const ETImageCacheThreadJob &job)
{
    const auto entry = m_queuedAt.constFind(keyOf(job));
    if (entry == m_queuedAt.cend())
        return -1;
    if (!entry->photo || entry->photo != job.photo) {
        m_queuedAt.erase(entry);
        return -1;
    }
    return entry->priority;
}

QList<ETImageCacheThreadJob> ETImageCacheThread::queuedJobs(int priority) const
{
    QMutexLocker lock(&m_queueMutex);
    QList<ETImageCacheThreadJob> jobs = m_queues.value(priority);
    for (const QList<ETImageCacheThreadJob> &parked : m_parked) {
        for (const ETImageCacheThreadJob &job : parked) {
            const auto entry = m_queuedAt.constFind(keyOf(job));
            if (entry != m_queuedAt.cend() && entry->priority == priority)
                jobs.append(job);
        }
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const ETImageCacheThreadJob &left, const ETImageCacheThreadJob &right) {
        return left.request < right.request;
    });
    return jobs;
}

int ETImageCacheThread::decodesUnderWay() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_decodes.size());
}

int ETImageCacheThread::decodesAside() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(std::count_if(m_decodes.cbegin(), m_decodes.cend(), [](const Decode &decode) { return decode.aside; }));
}

int ETImageCacheThread::decodesWaitingForFiles() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(std::count_if(m_decodes.cbegin(), m_decodes.cend(), [](const Decode &decode) { return decode.waits; }));
}

bool ETImageCacheThread::isUnderWay(const ETImageCacheThreadJob &job) const
{
    return std::any_of(m_decodes.cbegin(), m_decodes.cend(),
                       [&job](const Decode &decode) { return decode.job.photo && decode.job == job; });
}

QImage ETImageCacheThread::awaitJob(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageFXs effects)
{
    if (!photo)
        return QImage();
    ETImageCacheThreadJob job(photo, sizeClass, effects);
    const JobKey key = keyOf(job);
    QMutexLocker lock(&m_queueMutex);
    if (m_stopped)
        return QImage();
    std::shared_ptr<Answer> answer = m_awaited.value(key);
    if (!answer) {
        const auto decode = std::find_if(m_decodes.cbegin(), m_decodes.cend(),
                                         [&job](const Decode &under) { return under.job.photo && under.job == job; });
        if (decode != m_decodes.cend() && decode->waits)
            return QImage();
        answer = std::make_shared<Answer>();
        m_awaited.insert(key, answer);
        if (decode == m_decodes.cend()) {
            // Its own request in the highest queue, which no queued request uses: it goes
            // before every other job.
            const int waiting = queuedPriority(job);
            if (waiting >= 0)
                unqueue(job, waiting);
            job.request = ++m_request;
            m_queues[kCacheThreadHighestPriority].append(job);
            m_queuedAt.insert(key, QueuedAt{kCacheThreadHighestPriority, job.photo});
            m_wake.wakeOne();
        }
    }
    while (!answer->given && !m_stopped && !isCancelled()) {
        // Dropped meanwhile (the cache took the job, or the photo went): nothing is coming.
        if (!isUnderWay(job) && queuedPriority(job) < 0)
            break;
        m_answered.wait(&m_queueMutex);
    }
    if (m_awaited.value(key) == answer)
        m_awaited.remove(key);
    lock.unlock();
    // A thread nobody joins that waited (the colour sorter's loader, a look-alike search) may
    // wake after the program has gone: it stays, as a decoder does.
    if (ETThreadCount::onDetachedThread())
        ETThreadCount::stayOnceTheProgramIsGone();
    return answer->picture;
}

bool ETImageCacheThread::doesNotAnswer(const QString &path) const
{
    if (m_waitingDecodes.load() == 0)
        return false;
    QMutexLocker lock(&m_queueMutex);
    const QString folder = cacheThreadFolderOf(path);
    return fileWaits(path) || heldBack(folder) || m_foldersWaitingForShares.contains(folder);
}

bool ETImageCacheThread::waitsForShare(const QString &path) const
{
    // Only a folder with a decode that waits is one whose pictures wait for their share.
    if (m_waitingDecodes.load() == 0)
        return false;
    QMutexLocker lock(&m_queueMutex);
    const auto own = std::find_if(m_decodes.cbegin(), m_decodes.cend(),
                                  [&path](const Decode &decode) { return decode.waits && decode.job.path == path; });
    if (own != m_decodes.cend())
        return own->forShare;
    return m_foldersWaitingForShares.contains(cacheThreadFolderOf(path));
}

bool ETImageCacheThread::fileWaits(const QString &path) const
{
    return std::any_of(m_decodes.cbegin(), m_decodes.cend(),
                       [&path](const Decode &decode) { return decode.waits && decode.job.path == path; });
}

int ETImageCacheThread::mostWaiting() const
{
    return std::max(1, m_limits.mostAside);
}

int ETImageCacheThread::mostWaitingAtAll() const
{
    // A share of which most files answer is read through, also where many of them hang: one
    // more read may wait for every eight of its files that answered since the most waited.
    int answered = 0;
    for (const PastTheMost &past : m_pastTheMost)
        answered += past.answered;
    return std::min(4 * mostWaiting() + answered / 8, 64 * mostWaiting());
}

qint64 ETImageCacheThread::silentAfter(const QString &folder) const
{
    // The middle of the last reads' times: neither a file that was held for long nor one read
    // from the share's cache tells how long its reads take.
    QList<qint64> times = m_readTimes.value(folder);
    if (times.isEmpty())
        return m_limits.patienceMs;
    std::sort(times.begin(), times.end());
    return std::max<qint64>(m_limits.patienceMs, 4 * times.at(times.size() / 2));
}

bool ETImageCacheThread::heldBack(const QString &folder) const
{
    if (!m_slowFolders.contains(folder) || m_waitingDecodes < mostWaiting())
        return false;
    // A share whose files answer is read further; one of whose reads more have been found
    // waiting than have answered since the most waited, or any once the most wait that may at
    // all, waits.
    const PastTheMost past = m_pastTheMost.value(folder);
    return m_waitingDecodes >= mostWaitingAtAll() || past.waiting > past.answered;
}

void ETImageCacheThread::answerNothing(const ETImageCacheThreadJob &job)
{
    if (const std::shared_ptr<Answer> answer = m_awaited.take(keyOf(job))) {
        answer->given = true;
        m_answered.wakeAll();
    }
    if (job.photo)
        m_noAnswers.append(job);
}

void ETImageCacheThread::tellNoAnswers(QMutexLocker<QMutex> &lock)
{
    if (m_noAnswers.isEmpty())
        return;
    const QList<ETImageCacheThreadJob> jobs = std::exchange(m_noAnswers, {});
    lock.unlock();
    for (const ETImageCacheThreadJob &job : jobs)
        emit noAnswer(job.photo, job.sizeClass);
    lock.relock();
}

QImage ETImageCacheThread::loadNow(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageMetaData *metadata,
                                   ETImageFXs effects)
{
    removeJob(photo, sizeClass, effects);
    return doJob(ETImageCacheThreadJob(photo, sizeClass, effects), metadata);
}

QImage ETImageCacheThread::doJob(const ETImageCacheThreadJob &job, ETImageMetaData *metadata)
{
    if (job.photo.isNull()) {
        qWarning("ETImageCacheThread::doJob etImage war NULL");
        return QImage();
    }
    ETFileStamp asRead;
    bool refused = false;
    const QImage picture = readJob(m_reader, job, metadata, &asRead, &refused);
    // A thread nobody joins that asked (the colour sorter's loader, a look-alike search) may
    // have been left behind in a share at the program's end: back after the program has gone,
    // it stays, as a decoder does.
    if (ETThreadCount::onDetachedThread())
        ETThreadCount::stayOnceTheProgramIsGone();
    // Its file is being read elsewhere and does not answer: not damaged.
    if (refused)
        emit noAnswer(job.photo, job.sizeClass);
    else
        emit imageLoaded(job.photo, picture, job.sizeClass, job.effects, asRead);
    return picture;
}

QImage ETImageCacheThread::readJob(const Reader &reader, const ETImageCacheThreadJob &job, ETImageMetaData *metadata,
                                   ETFileStamp *asRead, bool *refused)
{
    // The loaders always get a record, so that they can report the EXIF orientation.
    ETImageMetaData scratch;
    ETImageMetaData *record = metadata ? metadata : &scratch;
    // Taken before the read: a file made whole while it is read is no longer the one that failed.
    *asRead = ETFileStamp::of(job.path);
    const quint64 refusals = ETPictureFileDoor::refusals();
    QImage picture = reader(job, record);
    *refused = picture.isNull() && ETPictureFileDoor::refusals() != refusals;
    if (picture.isNull()) {
        // The loaders have told about the file.
        qCDebug(lumoItems, "Fehler bei ETImageCacheThread::doJob(ETImageCacheThreadJob & job). QImage ist NULL ");
        return picture;
    }
    picture = prepareDecoded(picture, job.path, job.suffix, *record, job.useExifOrientation);
    if (job.effects & 1)
        toGrayscale(picture);
    return picture;
}

void ETImageCacheThread::decodeOn(const std::shared_ptr<Outlet> &outlet, const Reader &reader,
                                  const ETImageCacheThreadJob &job, quint64 id, std::atomic<int> &tid)
{
    QImage picture;
    ETFileStamp asRead;
    bool refused = false;
    const bool gone = job.photo.isNull();
    if (!gone) {
        tid.store(::gettid());
        picture = readJob(reader, job, nullptr, &asRead, &refused);
        tid.store(0);
    }
    ETThreadCount::stayOnceTheProgramIsGone();
    const std::lock_guard<std::mutex> lock(outlet->mutex);
    // A decode left behind says nothing either.
    if (!outlet->owner)
        return;
    if (gone)
        qWarning("ETImageCacheThread::doJob etImage war NULL");
    // Refused at the file's door as the program ends: no damage to tell.
    outlet->owner->decodeEnded(id, job, picture, asRead, !gone && !refused);
}

void ETImageCacheThread::decodeEnded(quint64 id, const ETImageCacheThreadJob &job, const QImage &picture,
                                     const ETFileStamp &asRead, bool announce)
{
    {
        QMutexLocker lock(&m_queueMutex);
        const auto decode =
            std::find_if(m_decodes.begin(), m_decodes.end(), [id](const Decode &under) { return under.id == id; });
        if (decode != m_decodes.end()) {
            const QString folder = decode->folder;
            const bool waited = decode->waits;
            const qint64 took = decode->started.elapsed();
            const bool answeredInTime = took < m_limits.patienceMs;
            // A file of a share that answers while the most wait lets the share go on.
            const bool pastTheMost = decode->pastTheMost || m_waitingDecodes >= mostWaiting();
            if (pastTheMost && m_slowFolders.contains(folder)) {
                PastTheMost &past = m_pastTheMost[folder];
                past.waiting -= int(decode->pastTheMost);
                ++past.answered;
            }
            noteReadTime(folder, took - decode->progressAt);
            m_decodes.erase(decode);
            if (--m_busyFiles[job.path] <= 0)
                m_busyFiles.remove(job.path);
            unpark(job.path);
            if (waited) {
                --m_waitingDecodes;
                if (--m_waitingInFolders[folder] <= 0)
                    m_waitingInFolders.remove(folder);
            } else if (--m_busyFolders[folder] <= 0) {
                m_busyFolders.remove(folder);
            }
            // A folder whose file answered within the patience answers again, unless another
            // of its files still does not.
            if (!waited && answeredInTime && !m_waitingInFolders.contains(folder)) {
                m_slowFolders.remove(folder);
                m_answeringFolders.insert(folder);
                m_pastTheMost.remove(folder);
            }
            // The folders held back may go on: fewer wait, or one of them has answered.
            if (waited || pastTheMost)
                unpark(cacheThreadHeldBackKey());
            unparkFolder(folder);
            if (waited)
                noteFolderWaitsForShare(folder);
        }
        if (const std::shared_ptr<Answer> answer = m_awaited.take(keyOf(job))) {
            answer->given = true;
            answer->picture = picture;
        }
    }
    m_answered.wakeAll();
    m_wake.wakeAll();
    if (announce)
        emit imageLoaded(job.photo, picture, job.sizeClass, job.effects, asRead);
}

void ETImageCacheThread::shutDown()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stopped = true;
        for (QList<ETImageCacheThreadJob> &queue : m_queues)
            queue.clear();
        m_parked.clear();
        m_queuedAt.clear();
        m_noAnswers.clear();
        for (const std::shared_ptr<Answer> &answer : std::as_const(m_awaited))
            answer->given = true;
        m_awaited.clear();
        m_answered.wakeAll();
    }
    {
        // Decodes still under way hand over nothing from now on, and nothing waits for them.
        const std::lock_guard<std::mutex> lock(m_outlet->mutex);
        m_outlet->owner = nullptr;
    }
    if (!isCancelled())
        cancel();
    wait();
}

QImage ETImageCacheThread::decode(const ETImageCacheThreadJob &job, ETImageMetaData *metadata)
{
    cacheThreadDecodeHook()(job.path);
    return decodeFile(job, metadata);
}

QImage ETImageCacheThread::decodeFile(const ETImageCacheThreadJob &job, ETImageMetaData *metadata)
{
    const QFileInfo file(job.path);
    QSize fullSize;
    switch (job.sizeClass) {
    case ETImageCacheThumbnail:
        return ETImageLoader::loadThumbnail(file, ETThumbnailFactory::instance()->thumbnailSize(), &fullSize,
                                            metadata);
    case ETImageCacheMidRes: {
        // The JPEG readers decode reduced, PNG and TIFF files are reduced as they are read;
        // the others read the whole picture.
        if (job.suffix == QLatin1String("jpg") || job.suffix == QLatin1String("png")
            || job.suffix == QLatin1String("tif") || job.suffix == QLatin1String("tiff"))
            return ETImageLoader::loadThumbnail(file, kCacheThreadMidResSize, &fullSize, metadata);
        const QImage whole = ETImageLoader::load(file, job.suffix, metadata);
        if (whole.isNull())
            return whole;
        return whole.scaled(kCacheThreadMidResSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    case ETImageCacheFullRes:
        return ETImageLoader::load(file, job.suffix, metadata);
    }
    return QImage();
}

void ETImageCacheThread::decodeForMeasures(const ETImageCacheThreadJob &job, QImage *midRes, QImage *thumbnail)
{
    *midRes = QImage();
    *thumbnail = QImage();
    cacheThreadDecodeHook()(job.path);
    const QSize thumbnailSize = ETThumbnailFactory::instance()->thumbnailSize();
    ETImageMetaData record;
    QImage mid;
    QImage small;
    if (cacheThreadIsJpegSuffix(job.suffix)) {
        // The files the codec's thumbnail loader reads; it declines progressive ones.
        ETPegasus codec(job.path);
        QSize fullSize;
        ETExifInfo exif;
        const std::unique_ptr<QImage> decoded = codec.type() == ETPegasus::Jpeg
                                                    ? codec.loadCovering(kCacheThreadMidResSize, &fullSize, &exif)
                                                    : nullptr;
        if (decoded) {
            // Both scaled as the codec fits a picture, so the thumbnail is the one a thumbnail
            // decode at the same reduction gives.
            mid = decoded->scaled(ETPegasus::fittedSize(fullSize, kCacheThreadMidResSize), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
            small = decoded->scaled(ETPegasus::fittedSize(fullSize, thumbnailSize), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
            if (!job.useExifOrientation)
                exif.orientation = -1;
            record = ETImageMetaData::fromExifRecord(exif);
            record.takeDecodedSize(mid.size());
        }
    }
    if (mid.isNull()) {
        ETImageCacheThreadJob midResJob = job;
        midResJob.sizeClass = ETImageCacheMidRes;
        mid = decodeFile(midResJob, &record);
        if (mid.isNull())
            return;
        // As the cache scales a thumbnail down from a mid-resolution picture.
        small = mid.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    *midRes = prepareDecoded(mid, job.path, job.suffix, record, job.useExifOrientation);
    *thumbnail = prepareDecoded(small, job.path, job.suffix, record, job.useExifOrientation);
}

void ETImageCacheThread::setDecodeHookForTests(const DecodeHook &hook)
{
    cacheThreadDecodeHook().set(hook);
}

void ETImageCacheThread::setWaitLookForTests(const WaitLook &look)
{
    CacheThreadWaitLook &forTests = cacheThreadWaitLook();
    const std::lock_guard lock(forTests.mutex);
    forTests.look = look;
}

QImage ETImageCacheThread::prepareDecoded(const QImage &picture, const QString &path, const QString &suffix,
                                          const ETImageMetaData &metadata)
{
    return prepareDecoded(picture, path, suffix, metadata, ETConfigGeneral::instance()->useExifOrientation);
}

QImage ETImageCacheThread::prepareDecoded(const QImage &picture, const QString &path, const QString &suffix,
                                          const ETImageMetaData &metadata, bool useExifOrientation)
{
    const QImage prepared = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    return applyExifOrientation(prepared, displayTurn(path, suffix, metadata, useExifOrientation));
}

int ETImageCacheThread::displayTurn(const QString &path, const QString &suffix, const ETImageMetaData &metadata)
{
    return displayTurn(path, suffix, metadata, ETConfigGeneral::instance()->useExifOrientation);
}

int ETImageCacheThread::displayTurn(const QString &path, const QString &suffix, const ETImageMetaData &metadata,
                                    bool useExifOrientation)
{
    if (!useExifOrientation)
        return 0;
    if (metadata.isValid())
        return metadata.orientation();
    // The general loaders report no EXIF facts; a JPEG they read (a progressive one) is
    // still turned as its headers say.
    return fileTurn(path, suffix);
}

int ETImageCacheThread::fileTurn(const QString &path, const QString &suffix)
{
    return cacheThreadIsJpegSuffix(suffix) ? ETImageMetaData::fromJpegHeaders(path).orientation() : 0;
}

void ETImageCacheThread::cancel()
{
    ETThread::cancel();
    QMutexLocker lock(&m_queueMutex);
    m_wake.wakeAll();
    m_answered.wakeAll();
}

void ETImageCacheThread::run()
{
    QMutexLocker lock(&m_queueMutex);
    // The flags are tested before every wait, so a stop that came meanwhile is not missed.
    while (!m_stopped && !isCancelled()) {
        const QDeadlineTimer nextOverdue = moveOverdueAside();
        const qsizetype inLanes =
            std::count_if(m_decodes.cbegin(), m_decodes.cend(), [](const Decode &decode) { return !decode.aside; });
        ETImageCacheThreadJob job;
        const bool started = inLanes < m_limits.lanes && roomForAnother() && takeNextJob(&job);
        const quint64 id = started ? startDecode(job) : 0;
        // The mutex is left meanwhile: what came then is looked at before the next wait.
        const bool told = !m_noAnswers.isEmpty();
        tellNoAnswers(lock);
        if (id != 0) {
            // No thread could be started for it: it is decoded here, where nobody looks
            // whether it waits.
            lock.unlock();
            std::atomic<int> unwatched{0};
            decodeOn(m_outlet, m_reader, job, id, unwatched);
            cacheThreadDecoderEnded();
            lock.relock();
        }
        if (started || told)
            continue;
        m_wake.wait(&m_queueMutex, nextOverdue);
    }
}

quint64 ETImageCacheThread::startDecode(const ETImageCacheThreadJob &job)
{
    Decode decode;
    decode.id = ++m_decodeIds;
    decode.job = job;
    decode.folder = cacheThreadFolderOf(job.path);
    decode.started.start();
    decode.lookAt = m_limits.patienceMs;
    ++m_busyFiles[job.path];
    ++m_busyFolders[decode.folder];
    s_cacheThreadDecoders.began();
    try {
        std::thread decoder([outlet = m_outlet, reader = m_reader, job, id = decode.id, tid = decode.tid] {
            ::setpriority(PRIO_PROCESS, ::gettid(), kCacheThreadDecoderNice);
            decodeOn(outlet, reader, job, id, *tid);
            cacheThreadDecoderEnded();
        });
        // The thread cannot end before this is noted: its end waits for the queue mutex.
        decode.hasClock = ::pthread_getcpuclockid(decoder.native_handle(), &decode.clock) == 0;
        decoder.detach();
        m_decodes.append(decode);
        return 0;
    } catch (const std::system_error &error) {
        qCWarning(lumoItems, "no thread for the picture %s: %s", qPrintable(job.path), error.what());
    }
    m_decodes.append(decode);
    // Counted while it is decoded here.
    return decode.id;
}

QDeadlineTimer ETImageCacheThread::moveOverdueAside()
{
    QDeadlineTimer next(QDeadlineTimer::Forever);
    const auto lookAgainIn = [&next](qint64 ms) {
        const QDeadlineTimer then(ms);
        if (then < next)
            next = then;
    };
    const qint64 patience = std::max(1, m_limits.patienceMs);
    qsizetype aside =
        std::count_if(m_decodes.cbegin(), m_decodes.cend(), [](const Decode &decode) { return decode.aside; });
    for (Decode &decode : m_decodes) {
        const qint64 elapsed = decode.started.elapsed();
        if (elapsed < m_limits.patienceMs) {
            lookAgainIn(m_limits.patienceMs - elapsed);
            continue;
        }
        // Its thread has not begun to read yet (a loaded machine), or has read: it keeps its
        // lane, as another decode would wait for a processor as well.
        if (decode.tid->load() <= 0) {
            lookAgainIn(patience);
            continue;
        }
        if (elapsed >= decode.lookAt) {
            // What its reads brought since the last look: a file whose reads come, however
            // slowly, answers. One that waits at its file's door for its share reads only the
            // share's count of waiting reads there, nothing of its file.
            const ETPictureFileDoor::ShareWait share = ETPictureFileDoor::shareWaitFor(decode.job.path);
            const qint64 read = ETThreadLook::readBytes(decode.tid->load());
            if (read >= 0 && read != decode.readBytes && !share.waits()) {
                noteReadTime(decode.folder, elapsed - decode.progressAt);
                decode.progressAt = elapsed;
                if (decode.waits)
                    answersAgain(decode);
            }
            if (read >= 0)
                decode.readBytes = read;
            const qint64 silent = silentAfter(decode.folder);
            if (!waitsForItsFile(decode, elapsed)) {
                // A decode that computes now may wait for its file later.
                decode.lookAt = elapsed + patience;
            } else if (decode.waits || elapsed - decode.progressAt < silent) {
                // One that does not answer came in at its door, or its share filled meanwhile:
                // its views show what it waits for now.
                if (decode.waits && noteWhatItWaitsFor(decode, share, false))
                    m_noAnswers.append(decode.job);
                if (decode.waits)
                    noteFolderWaitsForShare(decode.folder);
                // On a slow share: its other pictures are read one at a time, this one first.
                m_slowFolders.insert(decode.folder);
                m_answeringFolders.remove(decode.folder);
                // One that does not answer is looked at less often, for its reads to come, and
                // the less often the longer it has waited (hundreds may wait in a large share).
                decode.lookAt = decode.waits ? elapsed + std::clamp<qint64>(elapsed / 4, 2 * patience, 10000)
                                             : std::min(decode.progressAt + silent, elapsed + patience);
            } else {
                // It does not answer. The other pictures of its folder are likely on the same
                // share: the next of them starts, and one at a time.
                decode.waits = true;
                decode.lookAt = elapsed + 2 * patience;
                m_slowFolders.insert(decode.folder);
                m_answeringFolders.remove(decode.folder);
                // Past the most that may wait, it counts against its share's going on.
                decode.pastTheMost = m_waitingDecodes >= mostWaiting();
                if (decode.pastTheMost)
                    ++m_pastTheMost[decode.folder].waiting;
                ++m_waitingDecodes;
                ++m_waitingInFolders[decode.folder];
                if (--m_busyFolders[decode.folder] <= 0)
                    m_busyFolders.remove(decode.folder);
                unparkFolder(decode.folder);
                answerNothing(decode.job);
                for (const ETImageCacheThreadJob &parked : m_parked.value(decode.job.path))
                    answerNothing(parked);
                noteWhatItWaitsFor(decode, share, true);
                noteFolderWaitsForShare(decode.folder);
            }
        }
        lookAgainIn(decode.lookAt - elapsed);
        // One that waits for its file leaves its lane to the folders that answer also past the
        // most moved aside, as the first of a folder not known to answer does once the most
        // wait; past the most that may wait at all, one keeps its lane.
        const bool room =
            decode.waits ? m_waitingDecodes <= mostWaitingAtAll() : aside < m_limits.mostAside;
        if (!decode.aside && room) {
            decode.aside = true;
            ++aside;
        }
    }
    return next;
}

void ETImageCacheThread::answersAgain(Decode &decode)
{
    // Its file answers after all: its picture is on its way, and it is its folder's read again.
    decode.waits = false;
    --m_waitingDecodes;
    if (--m_waitingInFolders[decode.folder] <= 0)
        m_waitingInFolders.remove(decode.folder);
    if (decode.pastTheMost) {
        --m_pastTheMost[decode.folder].waiting;
        decode.pastTheMost = false;
    }
    ++m_busyFolders[decode.folder];
    m_noAnswers.append(decode.job);
    noteFolderWaitsForShare(decode.folder);
    // The folders held back may go on.
    unpark(cacheThreadHeldBackKey());
    qCDebug(lumoItems, "the picture %s is being read again", qPrintable(decode.job.path));
}

bool ETImageCacheThread::noteWhatItWaitsFor(Decode &decode, const ETPictureFileDoor::ShareWait &share, bool found)
{
    const bool changed = share.waits() != decode.forShare;
    decode.forShare = share.waits();
    if (!found && !changed)
        return false;
    if (share.waits())
        qCDebug(lumoItems, "the picture %s waits for its share %s, where %d reads do not answer",
                qPrintable(decode.job.path), qPrintable(share.share), share.reads);
    else
        qCDebug(lumoItems, "the picture %s waits for its file", qPrintable(decode.job.path));
    return changed;
}

void ETImageCacheThread::noteFolderWaitsForShare(const QString &folder)
{
    const bool waits = std::any_of(m_decodes.cbegin(), m_decodes.cend(), [&folder](const Decode &decode) {
        return decode.waits && decode.forShare && decode.folder == folder;
    });
    if (waits == m_foldersWaitingForShares.contains(folder))
        return;
    if (waits)
        m_foldersWaitingForShares.insert(folder);
    else
        m_foldersWaitingForShares.remove(folder);
    // Looked at only as it begins or ends: their views show the share's stand-in, or their
    // own again, and those awaiting them go on without them.
    const auto tell = [this, &folder, waits](const ETImageCacheThreadJob &job) {
        if (cacheThreadFolderOf(job.path) != folder)
            return;
        if (waits)
            answerNothing(job);
        else if (job.photo)
            m_noAnswers.append(job);
    };
    for (const QList<ETImageCacheThreadJob> &queue : std::as_const(m_queues))
        std::for_each(queue.cbegin(), queue.cend(), tell);
    for (const QList<ETImageCacheThreadJob> &parked : std::as_const(m_parked))
        std::for_each(parked.cbegin(), parked.cend(), tell);
    for (const Decode &decode : std::as_const(m_decodes)) {
        if (!decode.waits && decode.folder == folder && decode.job.photo)
            m_noAnswers.append(decode.job);
    }
}

void ETImageCacheThread::noteReadTime(const QString &folder, qint64 ms)
{
    QList<qint64> &times = m_readTimes[folder];
    times.append(ms);
    if (times.size() > kCacheThreadReadTimes)
        times.removeFirst();
}

bool ETImageCacheThread::waitsForItsFile(const Decode &decode, qint64 elapsed)
{
    // Its thread sleeps (in the kernel, for a share or a disk) and has spent most of its time
    // so: a decode that computes runs, also while other threads hold the processors.
    const int tid = decode.tid->load();
    WaitLook lookForTests;
    {
        CacheThreadWaitLook &forTests = cacheThreadWaitLook();
        const std::lock_guard lock(forTests.mutex);
        lookForTests = forTests.look;
    }
    if (lookForTests)
        return tid > 0 && lookForTests(decode.job.path);
    timespec used {};
    if (tid <= 0 || !decode.hasClock || ::clock_gettime(decode.clock, &used) != 0)
        return false;
    if ((qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000) * 4 >= elapsed)
        return false;
    return ETThreadLook::sleeps(tid);
}

bool ETImageCacheThread::roomForAnother() const
{
    return m_decodes.isEmpty() || cacheThreadResidentBytes() < m_limits.memoryCeiling;
}

bool ETImageCacheThread::mayStart(const ETImageCacheThreadJob &job, QString *waitsFor) const
{
    if (m_busyFiles.contains(job.path)) {
        *waitsFor = job.path;
        return false;
    }
    const QString folder = cacheThreadFolderOf(job.path);
    if (!readOneAtATime(folder))
        return true;
    if (m_busyFolders.contains(folder)) {
        *waitsFor = folder;
        return false;
    }
    // Another decode of it may wait for its file as well: past the most that may, it waits
    // until one of those has ended.
    if (heldBack(folder)) {
        *waitsFor = cacheThreadHeldBackKey();
        return false;
    }
    return true;
}

bool ETImageCacheThread::readOneAtATime(const QString &folder) const
{
    // Once the most decodes wait, a folder not known to answer may be a share that does not
    // either: it is tried one decode at a time, as a slow one is, so that it costs one.
    const bool unknown = m_waitingDecodes >= mostWaiting() && !m_answeringFolders.contains(folder);
    return m_slowFolders.contains(folder) || unknown;
}

void ETImageCacheThread::unparkFolder(const QString &folder)
{
    // Held back, all of them wait together, told once.
    if (!readOneAtATime(folder) || heldBack(folder)) {
        unpark(folder);
        return;
    }
    // Read one file at a time, the folder frees one job: the one that would go first. Taking
    // all of a share's thousands of pictures back at every read, to park them again, would cost
    // the whole folder at every read.
    const auto parked = m_parked.find(folder);
    if (parked == m_parked.end())
        return;
    qsizetype best = -1;
    int bestPriority = 0;
    quint64 bestRequest = 0;
    for (qsizetype index = 0; index < parked->size(); ++index) {
        const ETImageCacheThreadJob &job = parked->at(index);
        const auto entry = m_queuedAt.constFind(keyOf(job));
        if (entry == m_queuedAt.cend() || !entry->photo || entry->photo != job.photo)
            continue;
        const bool first = best < 0 || entry->priority > bestPriority ||
                           (entry->priority == bestPriority && job.request > bestRequest);
        // One whose file is being read waits for that read, which need not end: the folder's
        // next one goes instead.
        if (!first || m_busyFiles.contains(job.path))
            continue;
        best = index;
        bestPriority = entry->priority;
        bestRequest = job.request;
    }
    if (best < 0) {
        // Only jobs of photos gone, or of files being read: all go back, as before.
        unpark(folder);
        return;
    }
    ETImageCacheThreadJob job = parked->takeAt(best);
    if (parked->isEmpty())
        m_parked.erase(parked);
    m_queuedAt[keyOf(job)].parked = false;
    requeue(std::move(job), bestPriority);
}

void ETImageCacheThread::requeue(ETImageCacheThreadJob job, int priority)
{
    QList<ETImageCacheThreadJob> &queue = m_queues[priority];
    const auto place =
        std::upper_bound(queue.begin(), queue.end(), job.request,
                         [](quint64 request, const ETImageCacheThreadJob &queued) { return request < queued.request; });
    queue.insert(place, std::move(job));
}

void ETImageCacheThread::unpark(const QString &key)
{
    const auto parked = m_parked.find(key);
    if (parked == m_parked.end())
        return;
    QList<ETImageCacheThreadJob> jobs = std::move(*parked);
    m_parked.erase(parked);
    // Back in their queues in the order they were asked for.
    for (ETImageCacheThreadJob &job : jobs) {
        const auto entry = m_queuedAt.find(keyOf(job));
        if (entry == m_queuedAt.end() || !entry->photo || entry->photo != job.photo)
            continue;
        entry->parked = false;
        requeue(std::move(job), entry->priority);
    }
}

bool ETImageCacheThread::takeNextJob(ETImageCacheThreadJob *job)
{
    for (int round = 0; round < 2; ++round) {
        if (takeNextQueuedJob(job))
            return true;
        // Jobs parked for a file or folder that is free again, which nothing freed (the job
        // that was to go next of a folder read one at a time went meanwhile), are looked at again.
        QStringList free;
        for (auto parked = m_parked.cbegin(); parked != m_parked.cend(); ++parked) {
            const QString &key = parked.key();
            if (key != cacheThreadHeldBackKey() && !m_busyFiles.contains(key) && !m_busyFolders.contains(key))
                free.append(key);
        }
        if (free.isEmpty())
            break;
        for (const QString &key : std::as_const(free))
            unparkFolder(key);
    }
    return false;
}

bool ETImageCacheThread::takeNextQueuedJob(ETImageCacheThreadJob *job)
{
    for (int priority = kCacheThreadHighestPriority; priority >= kCacheThreadLowestPriority; --priority) {
        QList<ETImageCacheThreadJob> &queue = m_queues[priority];
        // The queue holds the jobs in the order they were asked for: the last request's jobs
        // end it, and go first in their order; then those of the request before. The jobs
        // looked through leave the queue together once it has been looked through, not one by
        // one.
        qsizetype end = queue.size();
        while (end > 0) {
            qsizetype first = end - 1;
            while (first > 0 && queue.at(first - 1).request == queue.at(end - 1).request)
                --first;
            for (qsizetype index = first; index < end; ++index) {
                QString waitsFor;
                if (mayStart(queue.at(index), &waitsFor)) {
                    *job = queue.at(index);
                    // A job of a photo deleted meanwhile leaves the entry of a newer photo alone.
                    if (job->photo && queuedPriority(*job) == priority)
                        m_queuedAt.remove(keyOf(*job));
                    // Looked through: the later requests' jobs, and its own request's up to it.
                    queue.remove(end, queue.size() - end);
                    queue.remove(first, index + 1 - first);
                    return true;
                }
                // It waits aside until that file or folder is free, so that the others are
                // not looked through again and again; where that is not for now (its file or
                // folder waits for its file or its share), it is told so.
                const ETImageCacheThreadJob &waiting = queue.at(index);
                if (waitsFor == cacheThreadHeldBackKey() || (waitsFor == waiting.path && fileWaits(waitsFor))
                    || m_foldersWaitingForShares.contains(cacheThreadFolderOf(waiting.path)))
                    answerNothing(waiting);
                const auto entry = m_queuedAt.find(keyOf(waiting));
                if (entry != m_queuedAt.end() && entry->photo == waiting.photo)
                    entry->parked = true;
                m_parked[waitsFor].append(waiting);
            }
            end = first;
        }
        queue.clear();
    }
    return false;
}

void cancelQueuedImageJobs(ETImageCacheSizeDescription sizeClass)
{
    ETImageCacheThread::instance()->removeJobsOfClass(sizeClass);
}
