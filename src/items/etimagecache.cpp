#include "items/etimagecache.h"

#include "core/etcallevent.h"
#include "core/etconfiggeneral.h"
#include "core/etconfigmemory.h"
#include "core/etevent.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "items/etimagecachethread.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etthumbnailfactory.h"
#include "items/etwindowpicturewait.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <memory>

namespace {

// A picture made on another thread, taken to the cache's. Qt's queued signals and calls hand
// their arguments over through its queue, which the thread sanitizer does not see; a posted
// event of the program's own tells it.
class ETImageCacheLoadedEvent : public ETEvent
{
public:
    static int eventType()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    ETImageCacheLoadedEvent(const QPointer<ETImage> &photo, const QImage &picture,
                            ETImageCacheSizeDescription sizeClass, ETImageFXs effects, const ETFileStamp &asRead)
        : ETEvent(eventType())
        , photo(photo)
        , picture(picture)
        , sizeClass(sizeClass)
        , effects(effects)
        , asRead(asRead)
    {
    }

    const QPointer<ETImage> photo;
    const QImage picture;
    const ETImageCacheSizeDescription sizeClass;
    const ETImageFXs effects;
    const ETFileStamp asRead;
};

constexpr int kImageCacheMidResSide = 500;
constexpr int kImageCacheSizeClasses[] = {ETImageCacheThumbnail, ETImageCacheMidRes, ETImageCacheFullRes};

QMutex s_imageCacheMutex;

std::unique_ptr<ETImageCache> &imageCacheSingleton()
{
    // Not destroyed at the program's end: a thread left behind in a share (the colour sorter's
    // loader, a look-alike search) may still hold the lock of its synchronous read.
    static auto *cache = new std::unique_ptr<ETImageCache>;
    return *cache;
}

QMutex s_placeholderMutex;

// Every key of the photo's file starts so; the effects follow.
QString imageCacheKeyStart(ETImage *photo)
{
    return photo->pictureFile() + QStringLiteral(":imageFX=");
}

QImage &imageCachePlaceholderPicture()
{
    static QImage picture;
    return picture;
}

QImage &imageCacheNoAnswerPicture()
{
    static QImage picture;
    return picture;
}

QImage &imageCacheShareWaitsPicture()
{
    static QImage picture;
    return picture;
}

// The icon of that name in the per-user folder, where downloaded icons land (read as every
// photo is), else the shipped one; loaded into `kept` once it exists. Under the placeholder
// mutex.
QImage imageCacheIcon(const QString &name, QImage &kept)
{
    if (kept.isNull()) {
        const QFileInfo own = ETConfigGeneral::iconFile(name);
        if (own.isFile())
            kept = ETImageLoader::load(own);
        if (kept.isNull())
            kept = QImage(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/photofun/") + name));
    }
    return kept;
}

// The size a picture of the class is fitted into when it is made from a larger class.
QSize imageCacheTargetSize(int sizeClass)
{
    if (sizeClass == ETImageCacheThumbnail)
        return ETThumbnailFactory::instance()->thumbnailSize();
    return QSize(kImageCacheMidResSide, kImageCacheMidResSide);
}

} // namespace

ETImageCache *ETImageCache::instance()
{
    QMutexLocker lock(&s_imageCacheMutex);
    std::unique_ptr<ETImageCache> &cache = imageCacheSingleton();
    if (!cache) {
        cache.reset(new ETImageCache);
        // Pictures arrive on the GUI thread even when a worker asked first.
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() != QThread::currentThread())
            cache->moveToThread(application->thread());
    }
    return cache.get();
}

void ETImageCache::resetForTests()
{
    // The thread first: nothing may arrive for a cache that is gone.
    ETImageCacheThread::resetForTests();
    {
        QMutexLocker lock(&s_placeholderMutex);
        imageCachePlaceholderPicture() = QImage();
        imageCacheNoAnswerPicture() = QImage();
        imageCacheShareWaitsPicture() = QImage();
    }
    QMutexLocker lock(&s_imageCacheMutex);
    imageCacheSingleton().reset();
}

ETImageCache::ETImageCache()
{
    qRegisterMetaType<ETImageFXs>("ETImageFXs");
    qRegisterMetaType<ETImageCacheSizeDescription>("ETImageCacheSizeDescription");
    setBudget(ETConfigMemory::instance()->imageCacheSize * 1024);
}

ETImageCache::~ETImageCache() = default;

QImage ETImageCache::getImage(ETImage *photo, ETImageCacheSizeDescription sizeClass, int requestMode,
                              ETImageMetaData *metadata, ETImageFXs effects)
{
    if (requestMode == 5)
        return getWithoutCache(photo, sizeClass, metadata);
    if (!photo || !classCache(sizeClass))
        return QImage();
    const QString key = cacheKey(photo, effects);
    QImage picture = lookup(sizeClass, key);
    if (!picture.isNull())
        return picture;

    // A thumbnail is made from a mid-resolution picture, never from the full one.
    if (sizeClass != ETImageCacheFullRes) {
        const int larger = sizeClass == ETImageCacheThumbnail ? ETImageCacheMidRes : ETImageCacheFullRes;
        const QImage big = lookup(larger, key);
        if (!big.isNull()) {
            picture = big.scaled(imageCacheTargetSize(sizeClass), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            storeMade(photo, picture, sizeClass, effects);
            return picture;
        }
    }

    if (requestMode == 4) {
        // The picture decoded here is the answer: it is stored by imageLoaded (directly on the
        // GUI thread, queued from a worker), but never waited for.
        QMutexLocker sync(&m_syncMutex);
        return loaderThread()->loadNow(photo, sizeClass, metadata, effects);
    }
    if (requestMode == kAwaitedRequest) {
        picture = loaderThread()->awaitJob(photo, sizeClass, effects);
        // At hand for the caller's next request at once; the photo hears of it on the cache's
        // thread, as of every picture the loader makes.
        if (!picture.isNull())
            store(key, sizeClass, picture);
        return picture;
    }
    // A photo known to be unreadable is not decoded again for every repaint.
    if (requestMode >= 1 && requestMode <= 3 && !photo->isBroken())
        loaderThread()->addJob(photo, sizeClass, requestMode, effects);

    for (int fallback : {ETImageCacheMidRes, ETImageCacheFullRes, ETImageCacheThumbnail}) {
        picture = lookup(fallback, key);
        if (!picture.isNull())
            return picture;
    }
    if (!doesNotAnswer(photo))
        return placeholder();
    return loaderThread()->waitsForShare(photo->pictureFile()) ? shareWaitsPicture() : noAnswerPicture();
}

QImage ETImageCache::getScaledImage(ETImage *photo, const QSize &size, Qt::TransformationMode transformation,
                                    Qt::AspectRatioMode aspectRatio, int requestMode, ETImageMetaData *metadata,
                                    ETImageFXs effects)
{
    const QImage picture = getImage(photo, sizeClassFor(size), requestMode, metadata, effects);
    if (picture.isNull())
        return picture;
    return picture.scaled(size, aspectRatio, transformation);
}

QImage ETImageCache::getWithoutCache(ETImage *photo, ETImageCacheSizeDescription sizeClass,
                                     ETImageMetaData *metadata)
{
    if (!photo) {
        qWarning("ETImageCache::getWithoutCache etImage war NULL");
        return QImage();
    }
    // A record always, so that the picture is turned as it is in the cache.
    ETImageMetaData scratch;
    ETImageMetaData *record = metadata ? metadata : &scratch;
    const ETImageCacheThreadJob job(photo, sizeClass, 0);
    // Reads nothing but the job: it may run on a thread of its own that outlives the photo.
    const auto decodeDirect = [job](ETImageMetaData *into) {
        const QImage picture = ETImageCacheThread::decode(job, into);
        if (picture.isNull()) {
            // The loaders have told about the file.
            qCDebug(lumoItems, "Fehler bei ETImageCache::getWithoutCache(ETImage * etImage). QImage ist NULL ");
            return picture;
        }
        return ETImageCacheThread::prepareDecoded(picture, job.path, job.suffix, *into, job.useExifOrientation);
    };
    if (ETWindowPictureWait *wait = ETWindowPictureWait::current())
        return wait->decode({photo->customerFileName(), job.path}, decodeDirect, record);
    return decodeDirect(record);
}

QImage ETImageCache::loadMeasureImage(ETImage *photo)
{
    if (!photo)
        return QImage();
    QImage picture;
    QImage thumbnail;
    const ETFileStamp asRead = ETFileStamp::of(photo->pictureFile());
    const quint64 refusals = ETPictureFileDoor::refusals();
    {
        QMutexLocker sync(&m_syncMutex);
        ETImageCacheThread::decodeForMeasures(ETImageCacheThreadJob(photo, ETImageCacheMidRes, 0), &picture,
                                              &thumbnail);
    }
    // Being read elsewhere, and not answering: nothing is known of the file.
    if (picture.isNull() && ETPictureFileDoor::refusals() != refusals)
        return picture;
    // The loaders have told about a file that cannot be read.
    if (picture.isNull())
        qCDebug(lumoItems, "Fehler bei ETImageCache::loadMeasureImage(ETImage * etImage). QImage ist NULL ");
    takeMeasured(photo, picture, thumbnail, asRead);
    return picture;
}

void ETImageCache::takeMeasured(ETImage *photo, const QImage &midRes, const QImage &thumbnail,
                                const ETFileStamp &asRead)
{
    if (midRes.isNull()) {
        storeMade(photo, midRes, ETImageCacheMidRes, 0, asRead);
        return;
    }
    // What the classes hold already stays: it may come from a finer decode.
    if (!contains(photo, ETImageCacheMidRes))
        storeMade(photo, midRes, ETImageCacheMidRes, 0);
    if (!contains(photo, ETImageCacheThumbnail))
        storeMade(photo, thumbnail, ETImageCacheThumbnail, 0);
}

QList<QPair<QPointer<ETImage>, int>> ETImageCache::takeQueuedThumbnails(const QList<ETImage *> &photos)
{
    QList<QPair<QPointer<ETImage>, int>> taken;
    const QHash<ETImage *, int> priorities = loaderThread()->takeJobs(photos, ETImageCacheThumbnail, 0);
    for (auto it = priorities.cbegin(); it != priorities.cend(); ++it)
        taken.append({QPointer<ETImage>(it.key()), it.value()});
    return taken;
}

void ETImageCache::requeueThumbnails(const QList<QPair<QPointer<ETImage>, int>> &taken)
{
    for (const auto &[photo, priority] : taken) {
        if (photo && !photo->isBroken() && !contains(photo, ETImageCacheThumbnail))
            loaderThread()->addJob(photo, ETImageCacheThumbnail, priority, 0);
    }
}

ETImageCache::HeldThumbnails::HeldThumbnails(const QList<ETImage *> &photos)
{
    if (!photos.isEmpty())
        m_taken = ETImageCache::instance()->takeQueuedThumbnails(photos);
}

ETImageCache::HeldThumbnails::~HeldThumbnails()
{
    if (!m_taken.isEmpty())
        ETImageCache::instance()->requeueThumbnails(m_taken);
}

void ETImageCache::clear(int sizeClass)
{
    QMutexLocker lock(&m_cacheMutex);
    if (QCache<QString, QImage> *cache = classCache(sizeClass))
        cache->clear();
}

void ETImageCache::clearAll()
{
    for (int sizeClass : kImageCacheSizeClasses)
        clear(sizeClass);
}

void ETImageCache::forget(ETImage *photo)
{
    if (!photo)
        return;
    const QString start = imageCacheKeyStart(photo);
    QMutexLocker lock(&m_cacheMutex);
    for (int sizeClass : kImageCacheSizeClasses) {
        QCache<QString, QImage> *cache = classCache(sizeClass);
        for (const QString &key : cache->keys()) {
            if (key.startsWith(start))
                cache->remove(key);
        }
    }
}

void ETImageCache::setMaxCost(int sizeClass, int kilobytes)
{
    QMutexLocker lock(&m_cacheMutex);
    if (QCache<QString, QImage> *cache = classCache(sizeClass))
        cache->setMaxCost(qMax(0, kilobytes));
}

int ETImageCache::maxCost(int sizeClass) const
{
    QMutexLocker lock(&m_cacheMutex);
    const QCache<QString, QImage> *cache = classCache(sizeClass);
    return cache ? int(cache->maxCost()) : 0;
}

int ETImageCache::totalCost() const
{
    QMutexLocker lock(&m_cacheMutex);
    qsizetype total = 0;
    for (int sizeClass : kImageCacheSizeClasses)
        total += classCache(sizeClass)->totalCost();
    return int(total);
}

void ETImageCache::setBudget(int kilobytes)
{
    for (int sizeClass : kImageCacheSizeClasses)
        setMaxCost(sizeClass, kilobytes / 3);
}

bool ETImageCache::contains(ETImage *photo, int sizeClass, ETImageFXs effects) const
{
    if (!photo)
        return false;
    const QString key = cacheKey(photo, effects);
    QMutexLocker lock(&m_cacheMutex);
    const QCache<QString, QImage> *cache = classCache(sizeClass);
    return cache && cache->contains(key);
}

bool ETImageCache::doesNotAnswer(ETImage *photo)
{
    return photo && loaderThread()->doesNotAnswer(photo->pictureFile());
}

QString ETImageCache::cacheKey(ETImage *photo, ETImageFXs effects)
{
    return imageCacheKeyStart(photo) + QString::number(effects);
}

int ETImageCache::cost(const QImage &picture, int maxCost)
{
    const qint64 kilobytes = (qint64(picture.sizeInBytes()) + 1023) / 1024;
    return int(qMin<qint64>(kilobytes, maxCost - 1));
}

ETImageCacheSizeDescription ETImageCache::sizeClassFor(const QSize &size)
{
    if (size.width() < 200 && size.height() < 200)
        return ETImageCacheThumbnail;
    if (size.width() >= 1000 || size.height() >= 1000)
        return ETImageCacheFullRes;
    return ETImageCacheMidRes;
}

QImage ETImageCache::placeholder()
{
    QMutexLocker lock(&s_placeholderMutex);
    return imageCacheIcon(QStringLiteral("midres_not_ready.png"), imageCachePlaceholderPicture());
}

QImage ETImageCache::noAnswerPicture()
{
    QMutexLocker lock(&s_placeholderMutex);
    return imageCacheIcon(QStringLiteral("midres_no_answer.png"), imageCacheNoAnswerPicture());
}

QImage ETImageCache::shareWaitsPicture()
{
    QMutexLocker lock(&s_placeholderMutex);
    return imageCacheIcon(QStringLiteral("midres_share_waits.png"), imageCacheShareWaitsPicture());
}

bool ETImageCache::isStandIn(const QImage &picture)
{
    if (picture.isNull())
        return false;
    QMutexLocker lock(&s_placeholderMutex);
    return picture.cacheKey() == imageCachePlaceholderPicture().cacheKey()
           || picture.cacheKey() == imageCacheNoAnswerPicture().cacheKey()
           || picture.cacheKey() == imageCacheShareWaitsPicture().cacheKey();
}

void ETImageCache::imageLoaded(const QPointer<ETImage> &photo, const QImage &picture,
                               ETImageCacheSizeDescription sizeClass, ETImageFXs effects, const ETFileStamp &asRead)
{
    ETImage *target = photo.data();
    if (!target)
        return;
    const QString key = cacheKey(target, effects);
    if (picture.isNull()) {
        // The loaders have told about the file; the photo shows the broken mark.
        qCDebug(lumoItems).noquote() << QStringLiteral("konnte kein QImage für etImage %1 erzeugen (Bild defekt!)").arg(key);
        target->markBroken(asRead);
        target->emitImageDataChanged(sizeClass);
        return;
    }
    if (store(key, sizeClass, picture))
        target->emitImageDataChanged(sizeClass);
}

bool ETImageCache::store(const QString &key, int sizeClass, const QImage &picture)
{
    QMutexLocker lock(&m_cacheMutex);
    QCache<QString, QImage> *cache = classCache(sizeClass);
    if (!cache)
        return false;
    // A class switched off (no room for any picture) stores nothing.
    if (cache->maxCost() < 2)
        return false;
    cache->insert(key, new QImage(picture), cost(picture, int(cache->maxCost())));
    return true;
}

ETImageCacheThread *ETImageCache::loaderThread()
{
    ETImageCacheThread *thread = ETImageCacheThread::instance();
    QMutexLocker lock(&m_threadMutex);
    if (m_thread != thread) {
        m_thread = thread;
        // Called on the thread that made the picture; the cache takes it on its own.
        connect(thread, &ETImageCacheThread::imageLoaded, this, &ETImageCache::takeLoaded, Qt::DirectConnection);
        connect(thread, &ETImageCacheThread::noAnswer, this, &ETImageCache::takeNoAnswer, Qt::DirectConnection);
    }
    return thread;
}

void ETImageCache::storeMade(ETImage *photo, const QImage &picture, ETImageCacheSizeDescription sizeClass,
                             ETImageFXs effects, const ETFileStamp &asRead)
{
    // A worker (the colour sorter) may have asked: the photo and its views hear of it on the
    // program's thread, as they do from the loader thread.
    takeLoaded(photo, picture, sizeClass, effects, asRead);
    loaderThread()->removeJob(photo, sizeClass, effects);
}

void ETImageCache::takeLoaded(const QPointer<ETImage> &photo, const QImage &picture,
                              ETImageCacheSizeDescription sizeClass, ETImageFXs effects, const ETFileStamp &asRead)
{
    if (QThread::currentThread() == thread()) {
        imageLoaded(photo, picture, sizeClass, effects, asRead);
        return;
    }
    // The cache goes only after the loader thread has ended (resetForTests), so it is there
    // to take the picture.
    ETEvent::post<ETImageCacheLoadedEvent>(this, photo, picture, sizeClass, effects, asRead);
}

void ETImageCache::takeNoAnswer(const QPointer<ETImage> &photo, ETImageCacheSizeDescription sizeClass)
{
    ETCallEvent::post(this, [photo, sizeClass] {
        if (photo)
            photo->emitImageDataChanged(sizeClass);
    });
}

bool ETImageCache::event(QEvent *event)
{
    if (ETCallEvent::take(event))
        return true;
    if (event->type() != QEvent::Type(ETImageCacheLoadedEvent::eventType()))
        return QObject::event(event);
    const ETImageCacheLoadedEvent *loaded = ETEvent::received<ETImageCacheLoadedEvent>(event);
    imageLoaded(loaded->photo, loaded->picture, loaded->sizeClass, loaded->effects, loaded->asRead);
    return true;
}

QCache<QString, QImage> *ETImageCache::classCache(int sizeClass)
{
    switch (sizeClass) {
    case ETImageCacheThumbnail: return &m_thumbnails;
    case ETImageCacheMidRes: return &m_midRes;
    case ETImageCacheFullRes: return &m_fullRes;
    default: return nullptr;
    }
}

const QCache<QString, QImage> *ETImageCache::classCache(int sizeClass) const
{
    return const_cast<ETImageCache *>(this)->classCache(sizeClass);
}

QImage ETImageCache::lookup(int sizeClass, const QString &key)
{
    QMutexLocker lock(&m_cacheMutex);
    QCache<QString, QImage> *cache = classCache(sizeClass);
    const QImage *picture = cache ? cache->object(key) : nullptr;
    return picture ? *picture : QImage();
}
