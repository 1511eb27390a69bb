#include "items/etphotolooks.h"

#include "core/etcallevent.h"
#include "core/etfilestamp.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "items/etimage.h"
#include "items/etimagedata.h"

#include <QCoreApplication>

#include <system_error>
#include <thread>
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
    try {
        std::thread([mailbox = m_mailbox, look = std::move(look)] { look(*mailbox); }).detach();
    } catch (const std::system_error &error) {
        qCWarning(lumoItems, "a photo's file is not looked at: %s", error.what());
        return false;
    }
    return true;
}

ETPhotoLooks::Watch &ETPhotoLooks::watchOf(ETImage *photo)
{
    Watch &watch = m_watches[photo];
    if (watch.photo != photo) {
        watch = Watch();
        watch.photo = photo;
    }
    return watch;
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

void ETPhotoLooks::whenFactsKnown(ETImage *photo, QObject *context, std::function<void()> done)
{
    QSize size;
    QDateTime captured;
    if (!photo || photo->knownFacts(&size, &captured)) {
        if (photo && done)
            done();
        return;
    }
    Watch &watch = watchOf(photo);
    watch.waiting.append({QPointer<QObject>(context), std::move(done)});
    if (watch.factsUnderWay)
        return;
    ETImageData *data = photo->imageData();
    ETMetaDataEntry *entry = data->metaDataEntry();
    const QString path = data->poolFilePath();
    const QString suffix = data->suffix();
    const QPointer<ETImage> guarded(photo);
    const ETImage *key = photo;
    watch.factsUnderWay = start([this, entry, path, suffix, guarded, key](ETMailbox &mailbox) {
        // The entry outlives the photo.
        const ETImageData::Look look = ETImageData::lookAtFacts(entry, path, suffix);
        mailbox.post<ETCallEvent>([this, guarded, key, look] {
            if (guarded)
                guarded->imageData()->takeLook(look);
            factsLooked(key, guarded);
        });
    });
    if (!watch.factsUnderWay)
        watch.waiting.clear();
}

void ETPhotoLooks::factsLooked(const ETImage *key, const QPointer<ETImage> &photo)
{
    const auto watch = m_watches.find(key);
    if (watch == m_watches.end() || watch->photo != photo)
        return;
    const QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting = std::exchange(watch->waiting, {});
    watch->factsUnderWay = false;
    if (!watch->stampUnderWay && !watch->stampAnswered.isValid())
        m_watches.erase(watch);
    // Nothing is told of a photo that went meanwhile.
    if (!photo)
        return;
    for (const auto &[context, done] : waiting) {
        if (context && done)
            done();
    }
}

int ETPhotoLooks::looksUnderWay() const
{
    int looks = 0;
    for (const Watch &watch : m_watches)
        looks += int(watch.stampUnderWay) + int(watch.factsUnderWay);
    return looks;
}

bool ETPhotoLooks::event(QEvent *event)
{
    return ETCallEvent::take(event) || QObject::event(event);
}
