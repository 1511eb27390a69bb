#include "items/etwindowpicturewait.h"

#include "core/etcallevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etshutdown.h"
#include "core/etuserprogress.h"
#include "core/etuserquestions.h"
#include "core/etuserreport.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etimagemetadata.h"
#include "items/etphotolooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// How long a picture may keep the wait before the box names it.
constexpr int kWindowWaitPatienceMs = 5000;
// How often the box shows the count of the pictures answered at the most.
constexpr qint64 kProgressStepMs = 100;
// How often a named picture is looked at again: what it waits for may change.
constexpr int kRetellMs = 1000;

int &windowWaitPatienceMs()
{
    static int s_patience = kWindowWaitPatienceMs;
    return s_patience;
}

thread_local ETWindowPictureWait *t_windowPictureWait = nullptr;

// What names what the picture waits for, its file or its share: one line, or for the share two,
// which a box shows one below the other, its label being as wide as a short line.
QStringList windowWaitLines(const QString &pictureName, const ETPictureFileDoor::ShareWait &share)
{
    if (!share.waits())
        return {QCoreApplication::translate("ETWindowPictureWait", "Das Bild „%1“ antwortet nicht.").arg(pictureName)};
    const QString first =
        QCoreApplication::translate("ETWindowPictureWait", "Das Bild „%1“ wartet auf die Freigabe").arg(pictureName);
    if (share.reads == 1)
        return {first, QCoreApplication::translate("ETWindowPictureWait", "„%1“: ein Bild antwortet nicht.").arg(share.share)};
    return {first, QCoreApplication::translate("ETWindowPictureWait", "„%1“: %2 Bilder antworten nicht.")
                       .arg(share.share, QString::number(share.reads))};
}

} // namespace

// One wait's account of the pictures its look reads: which are read now and since when, and
// which one is named.
struct ETWindowPictureWait::Look::Reading
{
    enum State { Queued, Read, Answered };

    Reading(ETWindowPictureWait *owner, QEventLoop *waiting, const QList<Picture> &read, int lanes)
        : wait(owner)
        , loop(waiting)
        , pictures(read)
        , states(read.size(), Queued)
        , since(read.size(), 0)
        , lanes(std::max(1, lanes))
    {
        clock.start();
        // A look that answers at once costs the box no turn of the events.
        shown.start();
        patience.setSingleShot(true);
        QObject::connect(&patience, &QTimer::timeout, loop, [this] { nameTheWaiting(); });
        retell.setInterval(kRetellMs);
        QObject::connect(&retell, &QTimer::timeout, loop, [this] { tellTheNamed(); });
        while (readNow.size() < this->lanes && beginNext()) {
        }
    }

    // The next picture not answered yet is read from now on; false when none is left.
    bool beginNext()
    {
        while (next < states.size() && states.at(next) == Answered)
            ++next;
        if (next >= states.size())
            return false;
        states[next] = Read;
        since[next] = clock.elapsed();
        readNow.append(next++);
        return true;
    }

    void answered(qsizetype index)
    {
        if (index < 0 || index >= states.size() || states.at(index) == Answered)
            return;
        if (states.at(index) == Read)
            readNow.removeOne(index);
        states[index] = Answered;
        ++answeredCount;
        while (readNow.size() < lanes && beginNext()) {
        }
        if (named == index) {
            named = -1;
            told.clear();
            retell.stop();
            wait->note(QString());
        }
        nameTheWaiting();
        // Last: a modal box handles events while it takes a value. It takes one now and then,
        // not one a picture: each is a turn of the events and a paint.
        if (wait->m_box && shown.hasExpired(kProgressStepMs)) {
            shown.start();
            wait->m_box->setProgress(int(answeredCount));
        }
    }

    // Names the picture read longest once it has kept the wait past the patience; until then
    // the timer waits for that moment. One named stays named until it answers.
    void nameTheWaiting()
    {
        if (named >= 0 || readNow.isEmpty()) {
            patience.stop();
            return;
        }
        // Begun in their order: the first is the one read longest.
        const qsizetype longest = readNow.first();
        const qint64 left = since.at(longest) + patienceMs() - clock.elapsed();
        if (left > 0) {
            patience.start(int(left));
            return;
        }
        named = longest;
        tellTheNamed();
        retell.start();
    }

    // Tells what the named picture waits for, when that changed.
    void tellTheNamed()
    {
        if (named < 0)
            return;
        const QString text = waitText(pictures.at(named));
        if (text == told)
            return;
        told = text;
        wait->note(text);
    }

    ETWindowPictureWait *wait;
    QEventLoop *loop;
    QList<Picture> pictures;
    QList<State> states;
    // When each picture read began, by the clock.
    QList<qint64> since;
    int lanes;
    QElapsedTimer clock;
    QTimer patience;
    // The pictures read now, in the order begun; the next one to begin.
    QList<qsizetype> readNow;
    qsizetype next = 0;
    qsizetype answeredCount = 0;
    qsizetype named = -1;
    // What was told of the named picture.
    QString told;
    QTimer retell;
    bool done = false;
    // When the box last took the count.
    QElapsedTimer shown;
};

void ETWindowPictureWait::Look::answered(qsizetype index)
{
    m_reading->answered(index);
}

void ETWindowPictureWait::Look::done()
{
    m_reading->done = true;
    m_reading->loop->quit();
}

ETWindowPictureWait::ETWindowPictureWait()
{
    if (!ETUserReport::canShowWidgets())
        return;
    m_inEffect = true;
    m_outer = std::exchange(t_windowPictureWait, this);
}

ETWindowPictureWait::~ETWindowPictureWait()
{
    if (m_box)
        m_box->setCancelHandler({});
    if (m_inEffect)
        t_windowPictureWait = m_outer;
}

ETWindowPictureWait *ETWindowPictureWait::current()
{
    return t_windowPictureWait;
}

bool ETWindowPictureWait::cancelledHere()
{
    const ETWindowPictureWait *wait = current();
    return wait && wait->isCancelled();
}

void ETWindowPictureWait::setNoteHandler(std::function<void(const QString &)> handler)
{
    m_noteHandler = std::move(handler);
}

void ETWindowPictureWait::showIn(ETUserProgress *box, const QString &label)
{
    if (m_box && m_box != box)
        m_box->setCancelHandler({});
    m_box = box;
    m_label = label;
    if (!m_box)
        return;
    // Before anything shows: the modal box handles events whenever it takes a value.
    m_box->setCancelHandler([this] { cancel(); });
    m_box->setLabelText(label);
}

void ETWindowPictureWait::note(const QString &text)
{
    if (m_box)
        m_box->setLabelText(text.isEmpty() ? m_label : text);
    if (m_noteHandler)
        m_noteHandler(text);
}

void ETWindowPictureWait::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

QImage ETWindowPictureWait::decode(const Picture &picture, std::function<QImage(ETImageMetaData *)> work,
                                  ETImageMetaData *record)
{
    // The decode's own: a decode left behind writes into nothing of the caller's.
    struct Decoded
    {
        QImage picture;
        ETImageMetaData record;
    };
    auto decoded = std::make_shared<Decoded>();
    decoded->record = *record;
    bool started = true;
    const bool answered = awaitOnItsOwnThread(
        {picture}, [decoded, work] { decoded->picture = work(&decoded->record); }, &started);
    if (!started) {
        // Read here instead, a file on a share that does not answer would hold the window: the
        // wait ends without the picture, as a cancel ends it, and the customer hears why.
        qCWarning(lumoItems, "no thread for the decode of %s: the picture is not read", qPrintable(picture.name));
        cancel();
        ETUserQuestions *questions = ETUserQuestions::instance();
        questions->showMessageBox(
            questions->titleAttention(),
            QCoreApplication::translate("ETWindowPictureWait",
                                        "Das Bild %1 konnte nicht gelesen werden: Das System gibt dem Programm "
                                        "keinen weiteren Thread.\nBitte schließen Sie andere Programme und "
                                        "versuchen Sie es noch einmal.")
                .arg(picture.name),
            ETUserQuestions::Warning, ETUserQuestions::Ok);
        return QImage();
    }
    if (!answered)
        return QImage();
    *record = decoded->record;
    return decoded->picture;
}

bool ETWindowPictureWait::run(const std::function<void()> &work)
{
    bool started = true;
    const bool ended = awaitOnItsOwnThread({}, work, &started);
    if (started)
        return ended;
    // Such work reads no file: on the window's thread it costs a pause, never a hang.
    qCWarning(lumoItems, "no thread for a work of the window's wait: it runs on the window's thread");
    work();
    return true;
}

bool ETWindowPictureWait::awaitOnItsOwnThread(const QList<Picture> &pictures, const std::function<void()> &work,
                                              bool *started)
{
    ETCallReceiver receiver;
    const auto mailbox = std::make_shared<ETMailbox>(&receiver);
    // The work reads for the act the caller does.
    const bool act = ETPictureFileDoor::inAnAct();
    const auto read = [work, act] {
        std::optional<ETPictureFileDoor::Act> forTheCustomer;
        if (act)
            forTheCustomer.emplace();
        work();
    };
    const bool ended = await(pictures, 1, [&](Look &look) {
        *started = ETImageCacheThread::startDetachedDecode(
            read, [mailbox, &look] { mailbox->post<ETCallEvent>([&look] { look.done(); }); });
        if (!*started)
            look.done();
    });
    // An answer still on its way goes nowhere.
    mailbox->close();
    return ended;
}

bool ETWindowPictureWait::await(const QList<Picture> &pictures, int lanes, const std::function<void(Look &look)> &start)
{
    // Cancelled before, maybe while an earlier step showed the box.
    if (m_box && m_box->wasCanceled())
        m_cancelled = true;
    if (m_cancelled || ETShutdown::exitRequested()) {
        m_cancelled = true;
        return false;
    }
    QEventLoop loop;
    Look::Reading reading(this, &loop, pictures, lanes);
    // A wait that reads no picture leaves the box's count as it is.
    if (m_box && !pictures.isEmpty())
        m_box->setMaximum(int(pictures.size()));
    Look look(&reading);
    // A wait begun by an event the wait handles ends before the one it interrupted.
    QEventLoop *const outer = std::exchange(m_loop, &loop);
    if (!m_cancelled)
        start(look);
    if (!reading.done && !m_cancelled) {
        reading.nameTheWaiting();
        // Ends at once, too, when the application is quitting.
        loop.exec();
    }
    m_loop = outer;
    reading.patience.stop();
    reading.retell.stop();
    if (m_cancelled && m_loop)
        m_loop->quit();
    if (reading.named >= 0)
        note(QString());
    if (!reading.done)
        m_cancelled = true;
    return reading.done;
}

bool ETWindowPictureWait::awaitFacts(const QList<ETImage *> &photos)
{
    // Those not known yet, in the order the look reads them.
    QList<ETImage *> unknown;
    QList<Picture> pictures;
    QHash<const ETImage *, qsizetype> places;
    for (ETImage *photo : photos) {
        if (!photo || places.contains(photo) || ETPhotoLooks::factsKnown(photo))
            continue;
        places.insert(photo, unknown.size());
        unknown.append(photo);
        pictures.append({photo->customerFileName(), photo->pictureFile()});
    }
    if (unknown.isEmpty())
        return true;
    // Read by a few looks at once, each every so many of them, so that the pictures read at a
    // time are neighbours in their order.
    const qsizetype lanes = std::min<qsizetype>(std::max(1, ETPhotoLooks::measureLanes()), unknown.size());
    QList<QList<ETImage *>> lists(lanes);
    for (qsizetype i = 0; i < unknown.size(); ++i)
        lists[i % lanes].append(unknown.at(i));
    // The looks' answers go with it.
    QObject context;
    return await(pictures, int(lanes), [&](Look &look) {
        auto looking = std::make_shared<qsizetype>(lanes);
        for (const QList<ETImage *> &list : std::as_const(lists)) {
            ETPhotoLooks::instance()->whenFactsKnown(
                list, &context,
                [&look, looking] {
                    if (--*looking == 0)
                        look.done();
                },
                [&look, &places](const ETImage *photo) { look.answered(places.value(photo, -1)); });
        }
    });
}

QString ETWindowPictureWait::noAnswerText(const QString &pictureName)
{
    return shareWaitText(pictureName, ETPictureFileDoor::ShareWait());
}

QString ETWindowPictureWait::shareWaitText(const QString &pictureName, const ETPictureFileDoor::ShareWait &share)
{
    QStringList lines = windowWaitLines(pictureName, share);
    // The box's cancel says the rest where there is room for it.
    if (lines.size() == 1)
        lines.append(QCoreApplication::translate("ETWindowPictureWait", "Sie können warten oder abbrechen."));
    return lines.join(QLatin1Char('\n'));
}

QString ETWindowPictureWait::waitText(const Picture &picture)
{
    return shareWaitText(picture.name, ETPictureFileDoor::shareWaitFor(picture.path));
}

QString ETWindowPictureWait::waitLine(const Picture &picture)
{
    return windowWaitLines(picture.name, ETPictureFileDoor::shareWaitFor(picture.path)).join(QLatin1Char(' '));
}

int ETWindowPictureWait::patienceMs()
{
    return windowWaitPatienceMs();
}

void ETWindowPictureWait::setPatienceForTests(int milliseconds)
{
    windowWaitPatienceMs() = milliseconds > 0 ? milliseconds : kWindowWaitPatienceMs;
}
