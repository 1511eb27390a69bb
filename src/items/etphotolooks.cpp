#include "items/etphotolooks.h"

#include "core/etcallevent.h"
#include "core/etfilestamp.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etthreadcount.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagedata.h"
#include "platform/picturebasics/etpicturefiledoor.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

// A broken photo's file is looked at again at most this often: a list paints it often.
constexpr qint64 kStampLookIntervalMs = 1000;

QPointer<ETPhotoLooks> &photoLooksInstance()
{
    static QPointer<ETPhotoLooks> instance;
    return instance;
}

} // namespace

ETPhotoLooks *ETPhotoLooks::instance()
{
    QPointer<ETPhotoLooks> &instance = photoLooksInstance();
    // Goes with the application: looks still under way then answer nobody.
    if (!instance)
        instance = new ETPhotoLooks(QCoreApplication::instance());
    return instance;
}

ETPhotoLooks::ETPhotoLooks(QObject *parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<ETMailbox>(this))
{
}

ETPhotoLooks::~ETPhotoLooks()
{
    m_mailbox->close();
}

bool ETPhotoLooks::start(std::function<void(ETMailbox &mailbox)> look)
{
    // A look left behind in a file at the program's end that comes back once the program has
    // gone stays there (ETThreadCount::stayOnceTheProgramIsGone after each read).
    ETThreadCount::guardTheEndOnce([] {});
    // Counted, so that the program's end knows a look may still run in a file.
    static auto *const looks = new ETThreadCount;
    if (!looks->startDetached([mailbox = m_mailbox, look = std::move(look)] { look(*mailbox); })) {
        qCWarning(lumoItems, "a photo's file is not looked at: no thread could be started");
        return false;
    }
    return true;
}

ETPhotoLooks::Watch &ETPhotoLooks::watchOf(ETImage *photo)
{
    Watch &watch = m_watches[photo];
    if (watch.photo != photo) {
        // Those that waited for the photo that went are told so.
        const QList<std::function<void(bool lives)>> waiting = std::exchange(watch.waiting, {});
        watch = Watch();
        watch.photo = photo;
        for (const std::function<void(bool lives)> &tell : waiting)
            tell(false);
    }
    // Found again: what was told may have made other watches meanwhile.
    return m_watches[photo];
}

void ETPhotoLooks::lookAtStamp(ETImage *photo)
{
    if (!photo)
        return;
    Watch &watch = watchOf(photo);
    if (watch.stampUnderWay
        || (watch.stampAnswered.isValid() && !watch.stampAnswered.hasExpired(kStampLookIntervalMs)))
        return;
    const QString path = photo->pictureFile();
    const QPointer<ETImage> guarded(photo);
    const ETImage *key = photo;
    watch.stampUnderWay = start([this, path, guarded, key](ETMailbox &mailbox) {
        const ETFileStamp now = ETFileStamp::of(path);
        ETThreadCount::stayOnceTheProgramIsGone();
        mailbox.post<ETCallEvent>([this, guarded, key, now] {
            if (guarded)
                guarded->takeStamp(now);
            stampLooked(key, guarded);
        });
    });
}

void ETPhotoLooks::stampLooked(const ETImage *key, const QPointer<ETImage> &photo)
{
    const auto watch = m_watches.find(key);
    if (watch == m_watches.end() || watch->photo != photo)
        return;
    watch->stampUnderWay = false;
    watch->stampAnswered.start();
    // A photo that went, or is a picture again, is forgotten.
    if (!watch->factsUnderWay && (!photo || !photo->isMarkedBroken()))
        m_watches.erase(watch);
}

bool ETPhotoLooks::factsKnown(ETImage *photo)
{
    QSize size;
    QDateTime captured;
    return photo && photo->knownFacts(&size, &captured);
}

void ETPhotoLooks::whenFactsKnown(ETImage *photo, QObject *context, std::function<void()> done)
{
    if (!photo)
        return;
    const QPointer<QObject> guardedContext(context);
    whenFactsKnown(QList<ETImage *>{photo}, context,
                   [guarded = QPointer<ETImage>(photo), guardedContext, done = std::move(done)] {
                       if (guarded && guardedContext && done)
                           done();
                   });
}

void ETPhotoLooks::whenFactsKnown(const QList<ETImage *> &photos, QObject *context, std::function<void()> done,
                                  std::function<void(const ETImage *photo)> answered)
{
    // Shared by the photos' waits: `done` runs when the last has been told.
    struct Wait
    {
        int pending = 0;
        QPointer<QObject> context;
        std::function<void()> done;
        std::function<void(const ETImage *photo)> answered;
    };
    auto wait = std::make_shared<Wait>();
    wait->context = context;
    wait->done = std::move(done);
    wait->answered = std::move(answered);
    QList<ETImage *> unknown;
    for (ETImage *photo : photos) {
        if (!photo || factsKnown(photo))
            continue;
        Watch &watch = watchOf(photo);
        ++wait->pending;
        watch.waiting.append([wait, photo](bool) {
            --wait->pending;
            if (wait->context && wait->answered)
                wait->answered(photo);
            if (wait->pending == 0 && wait->context && wait->done)
                wait->done();
        });
        if (!watch.factsUnderWay && !unknown.contains(photo))
            unknown.append(photo);
    }
    if (wait->pending == 0) {
        if (wait->context && wait->done)
            wait->done();
        return;
    }
    QList<ETImage *> free;
    for (ETImage *photo : std::as_const(unknown)) {
        watchOf(photo).factsUnderWay = true;
        if (heldUp(photo))
            deferFacts(photo);
        else
            free.append(photo);
    }
    if (!free.isEmpty() && !lookAtFacts(free)) {
        // No look: the photos are told as they stand, and the window asks what it needs.
        for (ETImage *photo : std::as_const(free))
            factsLooked(photo, photo);
    }
}

bool ETPhotoLooks::heldUp(ETImage *photo)
{
    return ETPictureFileDoor::isBeingRead(photo->pictureFile()) || ETImageCache::instance()->doesNotAnswer(photo);
}

void ETPhotoLooks::deferFacts(ETImage *photo)
{
    Watch &watch = watchOf(photo);
    const ETImage *key = photo;
    const QPointer<ETImage> guarded(photo);
    if (!watch.factsDeferred) {
        watch.factsDeferred = true;
        // Under way as a look is: a document asks the size it stored meanwhile.
        photo->imageData()->lookBegun(photo->imageData()->poolFilePath());
        // A picture of the file came, or it turned out damaged, or not to answer for now; or
        // the photo went.
        watch.toldAgain = connect(photo, &ETImage::imageDataChanged, this,
                                  [this, key, guarded] { lookAgain(key, guarded); });
        watch.gone = connect(photo, &QObject::destroyed, this, [this, key] {
            ETCallEvent::post(this, [this, key] { lookAgain(key, QPointer<ETImage>()); });
        });
    }
    if (!watch.doorWatched && ETPictureFileDoor::isBeingRead(photo->pictureFile())) {
        watch.doorWatched = true;
        // Told on the thread that leaves the file.
        ETPictureFileDoor::whenFree(photo->pictureFile(), [mailbox = m_mailbox, this, key, guarded] {
            mailbox->post<ETCallEvent>([this, key, guarded] {
                const auto watch = m_watches.find(key);
                if (watch != m_watches.end() && watch->photo == guarded)
                    watch->doorWatched = false;
                lookAgain(key, guarded);
            });
        });
    }
    // The cache tells once its loader gets to the file again: it is to be asked for it.
    if (!watch.doorWatched)
        ETImageCache::instance()->getImage(photo, ETImageCacheThumbnail, 1);
}

void ETPhotoLooks::lookAgain(const ETImage *key, const QPointer<ETImage> &photo)
{
    const auto watch = m_watches.find(key);
    if (watch == m_watches.end() || watch->photo != photo || !watch->factsDeferred)
        return;
    if (photo && heldUp(photo)) {
        deferFacts(photo);
        return;
    }
    watch->factsDeferred = false;
    disconnect(std::exchange(watch->toldAgain, {}));
    disconnect(std::exchange(watch->gone, {}));
    if (!photo || !lookAtFacts({photo.data()}))
        factsLooked(key, photo);
}

bool ETPhotoLooks::lookAtFacts(const QList<ETImage *> &photos)
{
    // Taken here: the thread touches no photo, only the entries, which outlive them.
    struct Job
    {
        const ETImage *key;
        QPointer<ETImage> photo;
        ETMetaDataEntry *entry;
        QString path;
        QString suffix;
    };
    QList<Job> jobs;
    for (ETImage *photo : photos) {
        ETImageData *data = photo->imageData();
        jobs.append({photo, photo, data->metaDataEntry(), data->poolFilePath(), data->suffix()});
    }
    const bool started = start([this, jobs](ETMailbox &mailbox) {
        for (const Job &job : jobs) {
            const ETImageData::Look look = ETImageData::lookAtFacts(job.entry, job.path, job.suffix);
            ETThreadCount::stayOnceTheProgramIsGone();
            mailbox.post<ETCallEvent>([this, job, look] {
                if (job.photo)
                    job.photo->imageData()->takeLook(look);
                factsLooked(job.key, job.photo);
            });
        }
    });
    // Before any answer: those come through this thread's event loop.
    if (started) {
        for (qsizetype i = 0; i < photos.size(); ++i)
            photos.at(i)->imageData()->lookBegun(jobs.at(i).path);
    }
    return started;
}

std::shared_ptr<std::atomic_bool> ETPhotoLooks::measure(const QList<Measuring> &photos, QObject *context,
                                                        Measured measured)
{
    auto stop = std::make_shared<std::atomic_bool>(false);
    // Taken here: the threads touch no photo, only the files.
    struct Job
    {
        QPointer<ETImage> photo;
        ETImageCacheThreadJob decode;
        QSize shown;
        ETPictureMeasures::Asked asked;
    };
    auto jobs = std::make_shared<QList<Job>>();
    // Those whose measures the thumbnail at hand gives, and their places.
    QList<std::pair<qsizetype, ETPictureMeasures>> atHand;
    ETImageCache *cache = ETImageCache::instance();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const Measuring &measuring = photos.at(i);
        QSize shown;
        if (measuring.photo)
            measuring.photo->imageData()->knownSize(&shown);
        jobs->append({measuring.photo, ETImageCacheThreadJob(measuring.photo, ETImageCacheMidRes, 0), shown,
                      measuring.asked});
        // Only the sharpness asks for more than the thumbnail, which a list may have shown.
        if (measuring.photo && !measuring.asked.sharpness && !shown.isEmpty()
            && cache->contains(measuring.photo, ETImageCacheThumbnail)) {
            const QImage thumbnail = cache->getImage(measuring.photo, ETImageCacheThumbnail, 1);
            atHand.append({i, ETPictureMeasures::of(thumbnail, thumbnail, shown, measuring.asked)});
            (*jobs)[i].photo = nullptr;
        }
    }
    // On the window's thread, for each photo as it comes.
    const QPointer<QObject> guardedContext(context);
    const auto tell = [stop, guardedContext, measured](const QPointer<ETImage> &photo, qsizetype index,
                                                       const ETPictureMeasures &measures, const QImage &midRes,
                                                       const QImage &thumbnail, const ETFileStamp &asRead) {
        if (photo)
            ETImageCache::instance()->takeMeasured(photo, midRes, thumbnail, asRead);
        if (!*stop && guardedContext && measured)
            measured(index, measures);
    };
    // The threads take the photos in turn: the next one not taken yet.
    const auto next = std::make_shared<std::atomic<qsizetype>>(0);
    const auto look = [this, jobs, next, stop, tell](ETMailbox &mailbox) {
        for (qsizetype i = (*next)++; i < jobs->size() && !*stop; i = (*next)++) {
            const Job &job = jobs->at(i);
            // Measured already.
            if (!job.photo)
                continue;
            // Taken before the file is read: a file made whole meanwhile is not the one that failed.
            const ETFileStamp asRead = ETFileStamp::of(job.decode.path);
            QImage midRes;
            QImage thumbnail;
            const quint64 refusals = ETPictureFileDoor::refusals();
            ETImageCacheThread::decodeForMeasures(job.decode, &midRes, &thumbnail);
            ETThreadCount::stayOnceTheProgramIsGone();
            // Refused at the file's door as the program ends: the file is not known damaged.
            const QPointer<ETImage> photo =
                midRes.isNull() && ETPictureFileDoor::refusals() != refusals ? QPointer<ETImage>() : job.photo;
            const ETPictureMeasures measures = ETPictureMeasures::of(midRes, thumbnail, job.shown, job.asked);
            mailbox.post<ETCallEvent>([tell, photo, i, measures, midRes, thumbnail, asRead] {
                tell(photo, i, measures, midRes, thumbnail, asRead);
            });
        }
        mailbox.post<ETCallEvent>([this] { --m_measuresUnderWay; });
    };
    for (const auto &[place, measures] : std::as_const(atHand)) {
        if (guardedContext && measured)
            measured(place, measures);
    }
    const qsizetype lanes = std::min<qsizetype>(measureLanes(), jobs->size() - atHand.size());
    int started = 0;
    while (started < lanes && start(look))
        ++started;
    m_measuresUnderWay += started;
    if (started == 0 && lanes > 0) {
        // Nothing more is measured; the caller hears so of every photo left.
        for (qsizetype i = 0; i < jobs->size(); ++i) {
            if (jobs->at(i).photo && guardedContext && measured)
                measured(i, ETPictureMeasures());
        }
    }
    return stop;
}

int ETPhotoLooks::measureLanes()
{
    return ETImageCacheThread::decodeLanes();
}

void ETPhotoLooks::factsLooked(const ETImage *key, const QPointer<ETImage> &photo)
{
    const auto watch = m_watches.find(key);
    if (watch == m_watches.end() || watch->photo != photo)
        return;
    const QList<std::function<void(bool lives)>> waiting = std::exchange(watch->waiting, {});
    watch->factsUnderWay = false;
    if (!watch->stampUnderWay && !watch->stampAnswered.isValid())
        m_watches.erase(watch);
    for (const std::function<void(bool lives)> &tell : waiting)
        tell(!photo.isNull());
}

int ETPhotoLooks::looksUnderWay() const
{
    int looks = m_measuresUnderWay;
    for (const Watch &watch : m_watches)
        looks += int(watch.stampUnderWay) + int(watch.factsUnderWay);
    return looks;
}

bool ETPhotoLooks::event(QEvent *event)
{
    return ETCallEvent::take(event) || QObject::event(event);
}
