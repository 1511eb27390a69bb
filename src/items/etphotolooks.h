#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ETImage;
class ETMailbox;

// Looks at photos' files away from the window's thread where the window would otherwise ask
// the disk: whether a photo found broken has a changed file by now (asked at every paint of
// it), and the facts a thumbnail's tooltip names (size and capture time). Each look runs on a
// thread of its own, so that a share that does not answer holds up only its own looks; the
// thread touches no photo, and the photo hears the answer on the window's thread while it
// lives. A photo has at most one look of each kind under way.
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
    // when photos went meanwhile), only while `context` lives.
    void whenFactsKnown(const QList<ETImage *> &photos, QObject *context, std::function<void()> done);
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

    QHash<const ETImage *, Watch> m_watches;
    std::shared_ptr<ETMailbox> m_mailbox;
};
