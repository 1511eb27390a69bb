#pragma once

#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagefxs.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>

class ETImageCacheThread;
class ETImageMetaData;

// The only way pixels of a photo reach the rest of the program. Decoded pictures are kept in
// three size classes, 1 (thumbnails, 120 by 120), 2 (500 by 500) and 4 (full resolution),
// each in its own least-recently-used cache with a maximum cost in KB. A request names a
// class, effects and a request mode:
//   1 to 3  answer at once with what is at hand (the class itself, a copy scaled down from the
//           next larger class, any other class, else the "not ready" placeholder) and queue a
//           load in the loader thread with that priority;
//   4       load in the calling thread and return the decoded picture itself, null only when
//           the file cannot be read;
//   5       load in the calling thread without storing anything and without effects (on a
//           thread of its own while the window's thread waits, when an ETWindowPictureWait is
//           in effect there);
//   6       (kAwaitedRequest) for a caller that goes on without the picture, off the window's
//           thread: the class itself or a copy scaled down from the next larger class, else
//           the picture the loader's decoders make while the caller waits, as long as the
//           file answers (ETImageCacheThread::awaitJob); null when it cannot be read or does
//           not answer.
// A picture that arrives is stored and announced by the photo's imageDataChanged; a picture
// that cannot be read marks the photo broken and is not stored. A photo whose file does not
// answer (doesNotAnswer) is shown as such ("midres_no_answer.png") instead of "not ready"
// until its picture comes, and the photo announces the change once: a view that asks for it
// again at every paint queues nothing more and is told nothing more meanwhile. One that does
// not come because its share's places are taken by files that do not answer, its decode at
// its door or queued behind such a decode of its folder (ETImageCacheThread::waitsForShare), is
// shown as waiting for its share ("midres_share_waits.png"), and announced as that begins and
// ends.
//
// The object lives on the GUI thread, where the loader thread's pictures arrive; requests may
// come from any thread (preparation jobs ask synchronously), so every access to the class
// caches is locked.
class ETImageCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAwaitedRequest = 6;

    // Created on first use with the budget of the memory settings.
    static ETImageCache *instance();
    // Test-only: stops and deletes the loader thread and the cache and forgets the
    // placeholder; the next instance() starts afresh from the memory settings.
    static void resetForTests();

    ~ETImageCache() override;

    QImage getImage(ETImage *photo, ETImageCacheSizeDescription sizeClass, int requestMode,
                    ETImageMetaData *metadata = nullptr, ETImageFXs effects = 0);
    // getImage of the class the size calls for (1 when both sides are below 200, 4 when one
    // is 1000 or more, else 2), scaled to the size; a placeholder is scaled too.
    QImage getScaledImage(ETImage *photo, const QSize &size, Qt::TransformationMode transformation,
                          Qt::AspectRatioMode aspectRatio, int requestMode, ETImageMetaData *metadata = nullptr,
                          ETImageFXs effects = 0);
    // The direct load of mode 5: decoded, turned by its EXIF orientation, without effects.
    QImage getWithoutCache(ETImage *photo, ETImageCacheSizeDescription sizeClass, ETImageMetaData *metadata);
    // The photo's picture fitted into 500 by 500 pixels for the ranking's measures, from one
    // synchronous decode (ETImageCacheThread::decodeForMeasures) whatever the classes hold, so
    // that every picture is measured on a picture made the same way. The decode also gives
    // the thumbnail; each of the two is stored in its class (2 and 1) unless the class holds
    // a picture of the photo already, so the measures taken on the thumbnail need no decode
    // of their own. Null when the file cannot be read (the photo is then marked broken), and
    // when its door refused the window's thread (ETPictureFileDoor): nothing is kept then.
    QImage loadMeasureImage(ETImage *photo);
    // What loadMeasureImage keeps of its decode, for one made elsewhere (ETPhotoLooks::measure)
    // of the photo's file as it stood at asRead: each picture in its class unless the class
    // holds one of the photo already; a null picture marks the photo broken.
    void takeMeasured(ETImage *photo, const QImage &midRes, const QImage &thumbnail, const ETFileStamp &asRead);

    // The thumbnail loads of the photos (no effects) waiting in the loader thread, taken off
    // its queues for one who makes the thumbnails himself; each with its priority.
    QList<QPair<QPointer<ETImage>, int>> takeQueuedThumbnails(const QList<ETImage *> &photos);
    // Queues again, at the priority it waited at, each of those thumbnails still missing.
    void requeueThumbnails(const QList<QPair<QPointer<ETImage>, int>> &taken);
    // While it lives, the photos' thumbnail loads are taken off the loader thread's queues
    // (takeQueuedThumbnails) for one who makes their thumbnails himself: those still missing
    // when it goes are queued again.
    class HeldThumbnails
    {
    public:
        explicit HeldThumbnails(const QList<ETImage *> &photos);
        ~HeldThumbnails();
        HeldThumbnails(const HeldThumbnails &) = delete;
        HeldThumbnails &operator=(const HeldThumbnails &) = delete;

    private:
        QList<QPair<QPointer<ETImage>, int>> m_taken;
    };

    void clear(int sizeClass);
    // Empties classes 1, 2 and 4.
    void clearAll();
    // Drops what every class holds of the photo's file, with any effects.
    void forget(ETImage *photo);
    // The maximum of one class in KB, evicting down to it at once; other values are no class.
    void setMaxCost(int sizeClass, int kilobytes);
    int maxCost(int sizeClass) const;
    // The sum of the three classes' costs in KB.
    int totalCost() const;
    // Every class gets a third of the budget (KB).
    void setBudget(int kilobytes);
    // Whether the class holds a picture of the photo with these effects; does not touch the
    // order of eviction.
    bool contains(ETImage *photo, int sizeClass, ETImageFXs effects = 0) const;
    // Whether the photo's file does not answer now, or its picture waits for its share
    // (ETImageCacheThread::doesNotAnswer): one who goes on without its pictures need not ask it
    // for anything else either.
    bool doesNotAnswer(ETImage *photo);

    // The absolute path of the photo's current file and ":imageFX=" with the effects.
    static QString cacheKey(ETImage *photo, ETImageFXs effects);
    // The picture's size in KB, rounded up, but at most the maximum less 1, so that it fits
    // once everything else is evicted.
    static int cost(const QImage &picture, int maxCost);
    // The class getScaledImage takes for a size.
    static ETImageCacheSizeDescription sizeClassFor(const QSize &size);
    // "midres_not_ready.png" of the program's icon folder (the shipped one when the user has
    // none); null when missing. Loaded once it exists.
    static QImage placeholder();
    // "midres_no_answer.png" likewise: what stands for a photo whose file does not answer.
    static QImage noAnswerPicture();
    // "midres_share_waits.png" likewise: what stands for a photo that waits for its share.
    static QImage shareWaitsPicture();
    // Whether the picture is one of those that stand for a photo's own (not null).
    static bool isStandIn(const QImage &picture);

public slots:
    // Stores a picture for the photo, or marks the photo broken when the picture is null, for
    // the file as it stood when the read began (asRead); either way the photo announces it.
    // Nothing happens when the photo is gone.
    void imageLoaded(const QPointer<ETImage> &photo, const QImage &picture, ETImageCacheSizeDescription sizeClass,
                     ETImageFXs effects, const ETFileStamp &asRead);

protected:
    bool event(QEvent *event) override;

private:
    ETImageCache();

    // The photo announces a picture of the class that does not come for now, on the cache's
    // thread, so that its views show that its file does not answer.
    void takeNoAnswer(const QPointer<ETImage> &photo, ETImageCacheSizeDescription sizeClass);
    // imageLoaded on the cache's thread: at once when called there, else queued behind what
    // the thread is doing.
    void takeLoaded(const QPointer<ETImage> &photo, const QImage &picture, ETImageCacheSizeDescription sizeClass,
                    ETImageFXs effects, const ETFileStamp &asRead);

    // The loader thread, connected to imageLoaded (again after it was replaced).
    ETImageCacheThread *loaderThread();
    // The class's cache; null for a value that is no class.
    QCache<QString, QImage> *classCache(int sizeClass);
    const QCache<QString, QImage> *classCache(int sizeClass) const;
    // A copy of the stored picture, null when there is none.
    QImage lookup(int sizeClass, const QString &key);
    // Stores the picture under the key in the class; false for no class or a class switched off.
    bool store(const QString &key, int sizeClass, const QImage &picture);
    // Stores a picture made here through imageLoaded, on the cache's thread (queued when
    // another thread made it), and drops the loader thread's job for it. A null picture marks
    // the photo broken for the file as asRead found it.
    void storeMade(ETImage *photo, const QImage &picture, ETImageCacheSizeDescription sizeClass, ETImageFXs effects,
                   const ETFileStamp &asRead = ETFileStamp());

    // Serialises the synchronous requests.
    QRecursiveMutex m_syncMutex;
    // Guards the class caches.
    mutable QMutex m_cacheMutex;
    QCache<QString, QImage> m_thumbnails;
    QCache<QString, QImage> m_midRes;
    QCache<QString, QImage> m_fullRes;
    QMutex m_threadMutex;
    QPointer<ETImageCacheThread> m_thread;
};
