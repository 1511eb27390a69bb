#pragma once

#include "platform/picturebasics/etpicturefiledoor.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ETImage;
class ETImageMetaData;
class ETUserProgress;
class QEventLoop;

// The one wait of the window's thread for looks at pictures' files made away from it
// (decodes, facts, measures, copies) and for long work on their pixels (run()): the window's
// thread handles its events until the look has ended, so that a share that does not answer
// holds up nothing but the work that waits for it. A picture whose reading keeps the wait
// past the patience is named through the note handler while it does — of the pictures read
// at the time, the one read longest —, and the note goes once it has answered; cancel() ends
// the wait at once. The note says what the picture waits for: its file, which does not answer,
// or its share, whose places reads that do not answer take (waitText); it is told anew when
// that changes. A look whose wait ended is left to itself: its answers go nowhere.
//
// The work it runs on threads of its own (decode(), run()) reads for the customer's act where
// the calling thread does (ETPictureFileDoor::Act).
//
// While one lives on the window's thread, the direct decodes asked there (ETImageCache's
// mode 5) run through it (decode()). Made on any other thread, or in a run without widgets,
// it is not in effect: the work there runs where it is asked, as ever, and nothing is to be
// awaited through it.
class ETWindowPictureWait
{
public:
    ETWindowPictureWait();
    ~ETWindowPictureWait();
    ETWindowPictureWait(const ETWindowPictureWait &) = delete;
    ETWindowPictureWait &operator=(const ETWindowPictureWait &) = delete;

    // The one in effect on the calling thread; null when none is.
    static ETWindowPictureWait *current();
    // Whether the one in effect on the calling thread ended a wait without a picture: what was
    // made since lacks a picture it should show, and no picture was found unreadable.
    static bool cancelledHere();
    // Whether it waits on this thread (the window's, with widgets).
    bool isInEffect() const { return m_inEffect; }

    // Told the text that names the picture once its reading has kept the wait past the
    // patience, and an empty text once that picture has answered.
    void setNoteHandler(std::function<void(const QString &note)> handler);
    // Shows the waits in the box from now on: its label (`label` while no picture is named),
    // its value counting the pictures answered, its cancel ending the wait. The box outlives
    // the wait.
    void showIn(ETUserProgress *box, const QString &label);
    // Ends the wait under way at once, and every one to come, without a picture.
    void cancel();
    // Whether a wait ended without its picture: cancelled, or the program is to end.
    bool isCancelled() const { return m_cancelled; }

    // A picture a look reads: the name the customer knows it by, and its file.
    struct Picture
    {
        QString name;
        QString path;
    };

    // Runs the decode of the picture on a thread of its own and handles the window's events
    // until it answers; the decode writes into a record of its own, which then comes to
    // `record`.
    // Null when the wait was cancelled. Where the system gives no thread, the picture is not
    // read (on the window's thread a share that does not answer would hold it): the wait ends
    // as a cancel ends it, and the customer is told why.
    QImage decode(const Picture &picture, std::function<QImage(ETImageMetaData *record)> work,
                  ETImageMetaData *record);
    // Runs the work on a thread of its own and handles the window's events until it has ended,
    // as decode does; it reads no customer's file, so no picture is named however long it
    // takes. Where no thread can be had it runs here. False when the wait was cancelled: the
    // work then ends alone and must hold nothing of the caller's but what it shares with him.
    bool run(const std::function<void()> &work);

    // What a look tells its wait, on the window's thread: never after the wait has returned
    // (the look answers through a context of the caller's that goes with the wait).
    class Look
    {
    public:
        // The look has answered the picture at that place among those it reads.
        void answered(qsizetype index);
        // The look has ended (at once, too).
        void done();

    private:
        friend class ETWindowPictureWait;
        struct Reading;
        explicit Look(Reading *reading)
            : m_reading(reading)
        {
        }
        Reading *m_reading;
    };
    // Starts a look through `start` and handles the window's events until the look is done.
    // The look reads the pictures named, in their order, `lanes` at a time: it begins the next
    // one whenever it has answered one. False when the wait was cancelled.
    bool await(const QList<Picture> &pictures, int lanes, const std::function<void(Look &look)> &start);
    // Waits until the facts of the photos (their sizes, turns and capture times) are known,
    // read away from the window's thread by as many looks at once as measures are taken on
    // (ETPhotoLooks); true at once when they are. False when the wait was cancelled.
    bool awaitFacts(const QList<ETImage *> &photos);

    // What a wait for a picture whose file does not answer shows.
    static QString noAnswerText(const QString &pictureName);
    // What a wait for a picture whose reader waits for its share shows: its name, and how many
    // reads take its places, which do not answer. Two lines, as the no-answer text has.
    static QString shareWaitText(const QString &pictureName, const ETPictureFileDoor::ShareWait &share);
    // The one of the two that holds for the picture's file now (ETPictureFileDoor::shareWaitFor).
    static QString waitText(const Picture &picture);
    // What it names the picture waits for, in one line, without what the customer may do (a
    // tooltip's text).
    static QString waitLine(const Picture &picture);
    // How long a picture may keep a wait before it is named (here and in the other waits for
    // looks at pictures' files).
    static int patienceMs();
    // Sets that patience; 0 or less restores five seconds.
    static void setPatienceForTests(int milliseconds);

private:
    void note(const QString &text);
    // Runs the work on a thread of its own and handles the window's events until it has
    // ended; whether the wait ended with it. `started` is false where no thread could be had:
    // the work is not run then, and the wait ends at once.
    bool awaitOnItsOwnThread(const QList<Picture> &pictures, const std::function<void()> &work, bool *started);

    ETWindowPictureWait *m_outer = nullptr;
    bool m_inEffect = false;
    bool m_cancelled = false;
    // The loop of the wait under way; null between waits.
    QEventLoop *m_loop = nullptr;
    std::function<void(const QString &)> m_noteHandler;
    ETUserProgress *m_box = nullptr;
    QString m_label;
};
