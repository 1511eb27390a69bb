/*
 * Runs a picture's decode on another thread while a nested event loop keeps the window's thread
 * handling events. decode() wraps the work and its result for await(), which starts it, runs the
 * loop until an answer or a cancel, and names the picture once the patience is over. The waits in
 * effect on a thread form a chain through m_outer, the newest being the current one. A cancel
 * lasts: once m_cancelled is set, later waits of that object return without starting anything.
 */
#include "items/etwindowdecodewait.h"

#include "core/etcallevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etshutdown.h"
#include "core/etuserreport.h"
#include "items/etimagecachethread.h"
#include "items/etimagemetadata.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// How long a decode may keep the wait before the box names its picture.
constexpr int kWindowDecodePatienceMs = 5000;

int &windowDecodePatienceMs()
{
    static int s_patience = kWindowDecodePatienceMs;
    return s_patience;
}

thread_local ETWindowDecodeWait *t_windowDecodeWait = nullptr;

// Where a decode's answer arrives on the window's thread: the calls it is posted.
class WindowDecodeReceiver : public QObject
{
protected:
    bool event(QEvent *event) override { return ETCallEvent::take(event) || QObject::event(event); }
};

} // namespace

ETWindowDecodeWait::ETWindowDecodeWait()
{
    if (!ETUserReport::canShowWidgets())
        return;
    m_inEffect = true;
    // Waits must end in the reverse order of their making, as each puts back the one it replaced.
    m_outer = std::exchange(t_windowDecodeWait, this);
}

ETWindowDecodeWait::~ETWindowDecodeWait()
{
    if (m_inEffect)
        t_windowDecodeWait = m_outer;
}

ETWindowDecodeWait *ETWindowDecodeWait::current()
{
    return t_windowDecodeWait;
}

bool ETWindowDecodeWait::cancelledHere()
{
    const ETWindowDecodeWait *wait = current();
    return wait && wait->isCancelled();
}

void ETWindowDecodeWait::setNoteHandler(std::function<void(const QString &)> handler)
{
    m_noteHandler = std::move(handler);
}

void ETWindowDecodeWait::cancel()
{
    // Set even when no loop is running, so that the next wait is turned away.
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

QImage ETWindowDecodeWait::decode(const QString &pictureName, std::function<QImage(ETImageMetaData *)> work,
                                  ETImageMetaData *record)
{
    // The decode's own: a decode left behind writes into nothing of the caller's.
    struct Decoded
    {
        QImage picture;
        ETImageMetaData record;
    };
    auto decoded = std::make_shared<Decoded>();
    // The work starts from the caller's values; the caller's record changes only when an answer
    // came.
    decoded->record = *record;
    WindowDecodeReceiver receiver;
    const auto mailbox = std::make_shared<ETMailbox>(&receiver);
    const bool answered = await(
        [&](std::function<void()> done) {
            // done refers to locals of await(), so the decoding thread does not call it itself: it
            // is posted to the receiver and runs while the loop handles events.
            const bool started = ETImageCacheThread::startDetachedDecode(
                [decoded, work] { decoded->picture = work(&decoded->record); },
                [mailbox, done] { mailbox->post<ETCallEvent>(done); });
            if (started)
                return;
            // Without a thread the decode runs here, as it did before.
            qCWarning(lumoItems, "no thread for the decode of %s: it runs on the window's thread",
                      qPrintable(pictureName));
            decoded->picture = work(&decoded->record);
            done();
        },
        [&pictureName] { return pictureName; });
    // An answer still on its way goes nowhere.
    mailbox->close();
    if (!answered)
        return QImage();
    *record = decoded->record;
    return decoded->picture;
}

bool ETWindowDecodeWait::await(const std::function<void(std::function<void()> done)> &start,
                               const std::function<QString()> &waitingFor)
{
    // A requested exit counts as a cancel, so isCancelled() tells the caller why no picture came.
    if (m_cancelled || ETShutdown::exitRequested()) {
        m_cancelled = true;
        return false;
    }
    QEventLoop loop;
    bool answered = false;
    start([&answered, &loop] {
        answered = true;
        loop.quit();
    });
    // Answered within start: a quit() before exec() would not end the loop, so it must not be
    // entered.
    if (answered)
        return true;

    QTimer patience;
    patience.setSingleShot(true);
    bool named = false;
    QObject::connect(&patience, &QTimer::timeout, &loop, [this, &named, &waitingFor] {
        // Asked only when the patience is over, to name the picture waited for at that moment.
        const QString name = waitingFor();
        if (name.isEmpty())
            return;
        named = true;
        if (m_noteHandler)
            m_noteHandler(noAnswerText(name));
    });
    // A wait begun by an event the wait handles ends before the one it interrupted.
    QEventLoop *const outer = std::exchange(m_loop, &loop);
    patience.start(patienceMs());
    // Ends at once, too, when the application is quitting.
    loop.exec();
    m_loop = outer;
    patience.stop();
    // cancel() quits only the innermost loop; the cancel is passed outwards here, one wait at a
    // time, as each loop returns.
    if (m_cancelled && m_loop)
        m_loop->quit();
    // The empty text takes the note back, after a cancel too.
    if (named && m_noteHandler)
        m_noteHandler(QString());
    // A loop ended by the application's quitting, without an answer, is a cancel as well.
    if (!answered)
        m_cancelled = true;
    return answered;
}

QString ETWindowDecodeWait::noAnswerText(const QString &pictureName)
{
    return QCoreApplication::translate("ETWindowDecodeWait",
                                       "Das Bild „%1“ antwortet nicht.\nSie können warten oder abbrechen.")
        .arg(pictureName);
}

int ETWindowDecodeWait::patienceMs()
{
    return windowDecodePatienceMs();
}

void ETWindowDecodeWait::setPatienceForTests(int milliseconds)
{
    windowDecodePatienceMs() = milliseconds > 0 ? milliseconds : kWindowDecodePatienceMs;
}
