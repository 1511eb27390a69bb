#pragma once

#include "items/etpicturemeasures.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class ETImage;
class ETMailbox;

// Looks at photos' files away from the window's thread where the window would otherwise ask
// the disk: whether a photo found broken has a changed file by now (asked at every paint of
// it), the facts a thumbnail's tooltip names (size and capture time), and the measures of
// the pixels that an automatic photo book takes (ETPictureMeasures). Each look runs on a
// thread of its own, so that a share that does not answer holds up only its own looks; the
// thread touches no photo, and the photo hears the answer on the window's thread while it
// lives. A photo has at most one look at its stamp and one at its facts under way. A look at
// the facts of a photo whose file is being read elsewhere (ETPictureFileDoor) or does not
// answer (ETImageCache::doesNotAnswer) waits without a thread until the file is free or the
// cache tells of it again, so that the file is never asked twice at once and one that does
// not answer costs nothing while it waits.
class ETPhotoLooks : public QObject
{
    Q_OBJECT

public:
    // The window thread's, made on the first call.
    static ETPhotoLooks *instance();

    // Looks whether the broken photo's file changed since it was found broken, unless a look
    // is under way or the last one answered less than a second ago; the photo then drops its
    // mark (ETImage::takeStamp).
    void lookAtStamp(ETImage *photo);
    // Calls `done` once the photo's facts are known without asking the disk
    // (ETImage::knownFacts): at once when they are, else once a look has read them, and only
    // while `context` lives and the photo does.
    void whenFactsKnown(ETImage *photo, QObject *context, std::function<void()> done);
    // The same for photos, of which a drop asks the sizes: the facts not known are read one
    // photo after the other on one thread, and `done` runs once the last has answered (also
    // when photos went meanwhile), only while `context` lives. `answered`, when given, is told
    // each photo whose facts were not known as it answers, meanwhile.
    void whenFactsKnown(const QList<ETImage *> &photos, QObject *context, std::function<void()> done,
                        std::function<void(const ETImage *photo)> answered = {});

    // A photo whose pixels a look measures, and what of them.
    struct Measuring
    {
        ETImage *photo = nullptr;
        ETPictureMeasures::Asked asked;
    };
    using Measured = std::function<void(qsizetype index, const ETPictureMeasures &measures)>;
    // Measures the photos' pixels as asked, each from one decode of its file
    // (ETImageCacheThread::decodeForMeasures) and the size it is known to show now (its facts
    // are to be known), on measureLanes() threads at once, each taking the next photo in their
    // order once it has measured one. A photo asked for no sharpness whose thumbnail the image
    // cache holds (a list showed it) is measured on that thumbnail at once, without a decode.
    // `measured` is told each photo's measures, by its place among them, as they come, while
    // `context` lives; what a decode made goes to the image cache as the cache's own measures
    // decode's does (a file that cannot be read marks its photo broken). Setting the flag
    // returned stops the look after the photos it reads.
    std::shared_ptr<std::atomic_bool> measure(const QList<Measuring> &photos, QObject *context, Measured measured);
    // How many photos measure() decodes at once: as many as the image cache's decoders.
    static int measureLanes();
    // Whether the photo's facts are known without asking the disk.
    static bool factsKnown(ETImage *photo);

    // The looks under way (test-only).
    int looksUnderWay() const;

protected:
    bool event(QEvent *event) override;

private:
    explicit ETPhotoLooks(QObject *parent);
    ~ETPhotoLooks() override;

    // Runs the look on a thread of its own; false when none can be started.
    bool start(std::function<void(ETMailbox &mailbox)> look);
    struct Watch
    {
        // Another photo made where one went meanwhile gets a watch of its own.
        QPointer<ETImage> photo;
        bool stampUnderWay = false;
        QElapsedTimer stampAnswered;
        bool factsUnderWay = false;
        // The facts look waits until the file is free (as told by its door, when doorWatched)
        // or the cache tells of the photo again (toldAgain), or the photo goes (gone).
        bool factsDeferred = false;
        bool doorWatched = false;
        QMetaObject::Connection toldAgain;
        QMetaObject::Connection gone;
        // Told when the facts look has answered: whether the photo still lives.
        QList<std::function<void(bool lives)>> waiting;
    };
    // The photo's watch, made anew when the one found was of a photo that went.
    Watch &watchOf(ETImage *photo);
    // The answers on the window's thread, for the photo the look was made for.
    void stampLooked(const ETImage *key, const QPointer<ETImage> &photo);
    void factsLooked(const ETImage *key, const QPointer<ETImage> &photo);
    // Looks at the facts of the photos on one thread; false when none can be started.
    bool lookAtFacts(const QList<ETImage *> &photos);
    // Whether the photo's file is being read elsewhere or does not answer.
    static bool heldUp(ETImage *photo);
    // Lets the photo's facts look wait until its file is free or the cache tells of it again.
    void deferFacts(ETImage *photo);
    // The deferred facts look of the photo made for the key, started once its file is free.
    void lookAgain(const ETImage *key, const QPointer<ETImage> &photo);

    QHash<const ETImage *, Watch> m_watches;
    // The looks of measure() whose threads have not ended yet.
    int m_measuresUnderWay = 0;
    std::shared_ptr<ETMailbox> m_mailbox;
};
