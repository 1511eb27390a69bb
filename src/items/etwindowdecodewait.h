#pragma once

#include <QImage>
#include <QString>

#include <functional>

class ETImageMetaData;
class QEventLoop;

// While one lives on the window's thread, the direct decodes asked there (ETImageCache's
// mode 5) run on a thread of their own, and the window's thread handles its events until the
// picture has come, as it does for other looks at pictures through await(): a share that does
// not answer holds up nothing but the work that waits for it. A picture that keeps the wait
// past the patience is named through the note handler; cancel() ends the wait at once. A
// decode whose wait ended is left to itself: its answer goes nowhere. Made on any other
// thread, or in a run without widgets, it does nothing: the decodes there run where they are
// asked, as ever.
class ETWindowDecodeWait
{
public:
    ETWindowDecodeWait();
    ~ETWindowDecodeWait();
    ETWindowDecodeWait(const ETWindowDecodeWait &) = delete;
    ETWindowDecodeWait &operator=(const ETWindowDecodeWait &) = delete;

    // The one in effect on the calling thread; null when none is.
    static ETWindowDecodeWait *current();
    // Whether the one in effect on the calling thread ended a wait without a picture: what was
    // made since lacks a picture it should show, and no picture was found unreadable.
    static bool cancelledHere();

    // Told the text that names the picture once its decode has kept the wait past the
    // patience, and an empty text once that decode has answered.
    void setNoteHandler(std::function<void(const QString &note)> handler);
    // Ends the wait under way at once, and every one to come, without a picture.
    void cancel();
    // Whether a wait ended without its picture: cancelled, or the program is to end.
    bool isCancelled() const { return m_cancelled; }

    // Runs the decode on a thread of its own and handles the window's events until it
    // answers; the decode writes into a record of its own, which then comes to `record`.
    // Null when the wait was cancelled.
    QImage decode(const QString &pictureName, std::function<QImage(ETImageMetaData *record)> work,
                  ETImageMetaData *record);

    // Starts a look through `start` and handles the window's events until the look calls
    // `done` on the window's thread (at once, too); once the patience has run out, the picture
    // `waitingFor` names then (none when empty) is named. `done` is never to be called after
    // this has returned: the look answers through a context of the caller's that goes with
    // the wait. False when the wait was cancelled.
    bool await(const std::function<void(std::function<void()> done)> &start,
               const std::function<QString()> &waitingFor);

    // What a wait for a picture whose file does not answer shows.
    static QString noAnswerText(const QString &pictureName);
    // How long a picture may keep a wait before it is named (here and in the other waits for
    // looks at pictures' files).
    static int patienceMs();
    // Sets that patience; 0 or less restores five seconds.
    static void setPatienceForTests(int milliseconds);

private:
    ETWindowDecodeWait *m_outer = nullptr;
    bool m_inEffect = false;
    bool m_cancelled = false;
    // The loop of the wait under way; null between waits.
    QEventLoop *m_loop = nullptr;
    std::function<void(const QString &)> m_noteHandler;
};
