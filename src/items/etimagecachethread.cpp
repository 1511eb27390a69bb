#include "items/etimagecachethread.h"

#include "core/etcallevent.h"
#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etquithandler.h"
#include "core/etshutdown.h"
#include "core/ettesthook.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etthumbnailfactory.h"
#include "items/imageeffects.h"
#include "platform/jpegcodec/etpegasus.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

constexpr int kCacheThreadLowestPriority = 1;
constexpr int kCacheThreadHighestPriority = 4;
const QSize kCacheThreadMidResSize(500, 500);

QMutex s_cacheThreadMutex;
ETImageCacheThread *s_cacheThread = nullptr;

ETTestHook<const QString &> &cacheThreadDecodeHook()
{
    static ETTestHook<const QString &> hook;
    return hook;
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

ETImageCacheThread *ETImageCacheThread::instance()
{
    QMutexLocker lock(&s_cacheThreadMutex);
    if (s_cacheThread)
        return s_cacheThread;
    s_cacheThread = new ETImageCacheThread;
    // The object belongs to the application's thread even when a worker asks first.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && application->thread() != QThread::currentThread())
        s_cacheThread->moveToThread(application->thread());
    s_cacheThread->start(QThread::LowPriority);
    ETShutdown::addQuitHandler(&cacheThreadQuitHandler());
    // Programs that never run the shut-down steps (tools, benchmarks, tests) still must not
    // leave the thread decoding while static objects go away.
    static const bool postRoutineAdded = [] {
        qAddPostRoutine(&ETImageCacheThread::shutDownInstance);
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

void ETImageCacheThread::resetForTests()
{
    ETImageCacheThread *thread = nullptr;
    {
        QMutexLocker lock(&s_cacheThreadMutex);
        thread = std::exchange(s_cacheThread, nullptr);
    }
    delete thread;
}

ETImageCacheThread::ETImageCacheThread(Reader reader)
    : m_reader(reader ? std::move(reader) : Reader(&ETImageCacheThread::decode))
{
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
        const int waiting = queuedPriority(job);
        if (waiting > priority)
            return;
        if (waiting >= 0)
            m_queues[waiting].removeAll(job);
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
    m_queues[waiting].removeAll(job);
    m_queuedAt.remove(keyOf(job));
}

void ETImageCacheThread::removeJobsOfClass(ETImageCacheSizeDescription sizeClass)
{
    QMutexLocker lock(&m_queueMutex);
    for (QList<ETImageCacheThreadJob> &queue : m_queues)
        queue.removeIf([sizeClass](const ETImageCacheThreadJob &job) { return job.sizeClass == sizeClass; });
    m_queuedAt.removeIf([sizeClass](const auto &entry) { return entry.key().sizeClass == int(sizeClass); });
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
    for (QList<ETImageCacheThreadJob> &queue : m_queues) {
        queue.removeIf([&taken, sizeClass, effects](const ETImageCacheThreadJob &job) {
            return job.sizeClass == sizeClass && job.effects == effects && job.photo
                   && taken.contains(job.photo.data());
        });
    }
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
    return m_queues.value(priority);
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
    // The loaders always get a record, so that they can report the EXIF orientation.
    ETImageMetaData scratch;
    ETImageMetaData *record = metadata ? metadata : &scratch;
    // Taken before the read: a file made whole while it is read is no longer the one that failed.
    const ETFileStamp asRead = ETFileStamp::of(job.path);
    QImage picture = m_reader(job, record);
    if (picture.isNull()) {
        // The loaders have told about the file.
        qCDebug(lumoItems, "Fehler bei ETImageCacheThread::doJob(ETImageCacheThreadJob & job). QImage ist NULL ");
    } else {
        picture = prepareDecoded(picture, job.path, job.suffix, *record, job.useExifOrientation);
        if (job.effects & 1)
            toGrayscale(picture);
    }
    emit imageLoaded(job.photo, picture, job.sizeClass, job.effects, asRead);
    return picture;
}

void ETImageCacheThread::shutDown()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stopped = true;
        for (QList<ETImageCacheThreadJob> &queue : m_queues)
            queue.clear();
        m_queuedAt.clear();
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
}

void ETImageCacheThread::run()
{
    for (;;) {
        ETImageCacheThreadJob job;
        {
            QMutexLocker lock(&m_queueMutex);
            // The flag is tested before every wait, so a cancel that came while a picture
            // was decoded is not missed.
            for (;;) {
                if (isCancelled())
                    return;
                if (takeNextJob(&job))
                    break;
                m_wake.wait(&m_queueMutex);
            }
        }
        doJob(job, nullptr);
    }
}

bool ETImageCacheThread::takeNextJob(ETImageCacheThreadJob *job)
{
    for (int priority = kCacheThreadHighestPriority; priority >= kCacheThreadLowestPriority; --priority) {
        QList<ETImageCacheThreadJob> &queue = m_queues[priority];
        if (!queue.isEmpty()) {
            // The queue holds the jobs in the order they were asked for: the last request's
            // jobs end it.
            qsizetype first = queue.size() - 1;
            while (first > 0 && queue.at(first - 1).request == queue.last().request)
                --first;
            *job = queue.takeAt(first);
            // A job of a photo deleted meanwhile leaves the entry of a newer photo alone.
            if (job->photo && queuedPriority(*job) == priority)
                m_queuedAt.remove(keyOf(*job));
            return true;
        }
    }
    return false;
}

void cancelQueuedImageJobs(ETImageCacheSizeDescription sizeClass)
{
    ETImageCacheThread::instance()->removeJobsOfClass(sizeClass);
}
