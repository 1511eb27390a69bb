#include "document/etprojectopening.h"

#include "core/etcallevent.h"
#include "core/etlogging.h"
#include "core/etmailbox.h"
#include "core/etuserprogress.h"
#include "core/etuserreport.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etitemregistry.h"
#include "items/etphotolooks.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace {

int s_openingsUnderWay = 0;
std::chrono::milliseconds s_openingFactsBound = ETProjectOpening::kFactsBound;
std::chrono::milliseconds s_openingPictureWait = ETProjectOpening::kPictureWait;

} // namespace

ETProjectOpening::ETProjectOpening(QObject *context, Done done)
    : QObject(context)
    , m_done(std::move(done))
    , m_mailbox(std::make_shared<ETMailbox>(this))
{
    ++s_openingsUnderWay;
}

ETProjectOpening::~ETProjectOpening()
{
    // A reading still under way answers nobody.
    m_mailbox->close();
    if (!m_ended)
        --s_openingsUnderWay;
}

void ETProjectOpening::start(const QFileInfo &file, QObject *context, Done done, ETProjectReading::Roots roots)
{
    if (!ETUserReport::canShowWidgets()) {
        const ETProjectReading reading = ETProjectReading::read(file, roots);
        if (done)
            done(reading);
        return;
    }
    QPointer<ETProjectOpening> opening = new ETProjectOpening(context, std::move(done));
    opening->m_reading.file = file;
    opening->m_progress = ETUserProgress::create();
    opening->m_progress->setCancelHandler([opening] {
        if (opening)
            opening->cancel();
    });
    // The box handles events while it opens: the context may go meanwhile, and the opening
    // with it.
    opening->m_progress->open(tr("Lade Editor"), 0, 0);
    if (!opening)
        return;
    const QString path = file.filePath();
    try {
        std::thread([mailbox = opening->m_mailbox, receiver = opening.data(), path, roots] {
            ETProjectReading reading = ETProjectReading::read(QFileInfo(path), roots);
            // Delivered only while the opening lives.
            mailbox->post<ETCallEvent>([receiver, reading = std::move(reading)] { receiver->fileRead(reading); });
        }).detach();
    } catch (const std::system_error &error) {
        qCWarning(lumoDocument, "%s is read on the window's thread: %s", qPrintable(path), error.what());
        opening->fileRead(ETProjectReading::read(file, roots));
    }
}

// A look at some of the pictures of a lane: it answers them one after the other.
struct ETProjectOpening::Look
{
    int lane = 0;
    qsizetype given = 0;
    QElapsedTimer lastAnswer;
    // What its answers go with: the opening's, as long as the opening lasts.
    QObject context;
};

void ETProjectOpening::fileRead(const ETProjectReading &reading)
{
    if (m_ended)
        return;
    m_reading = reading;
    m_read = true;
    if (reading.exists) {
        for (const QString &path : reading.photos) {
            ETImage *photo = ETItemRegistry::imageForListedFile(path);
            if (photo && !ETPhotoLooks::factsKnown(photo))
                m_photos.append(photo);
        }
    }
    if (m_photos.isEmpty()) {
        finish();
        return;
    }
    QTimer::singleShot(s_openingFactsBound, this, [this] {
        qCDebug(lumoDocument).noquote() << m_reading.file.absoluteFilePath() << "opened while"
                                        << m_photos.size() - m_answered << "of its pictures have not told their sizes";
        finish();
    });
    m_lanes = QList<qsizetype>(std::max(1, ETImageCacheThread::decodeLanes()), 1);
    m_pictureWait = new QTimer(this);
    m_pictureWait->setSingleShot(true);
    connect(m_pictureWait, &QTimer::timeout, this, &ETProjectOpening::setAsideSilentLooks);
    lookAtNext();
}

void ETProjectOpening::lookAtNext()
{
    // As many looks may wait in files as the bound has room for waits of one picture; then
    // the rest waits for the bound.
    const qsizetype mostAside = std::max<qsizetype>(1, s_openingFactsBound / s_openingPictureWait);
    for (int lane = 0; lane < m_lanes.size() && m_next < m_photos.size() && m_setAside.size() < mostAside && !m_ended;
         ++lane) {
        if (std::any_of(m_looks.cbegin(), m_looks.cend(),
                        [lane](const std::shared_ptr<Look> &look) { return look->lane == lane; }))
            continue;
        QList<ETImage *> given;
        for (const qsizetype end = std::min(m_next + m_lanes.at(lane), m_photos.size()); m_next < end; ++m_next) {
            ETImage *photo = m_photos.at(m_next);
            // One gone, or known by now, has answered.
            if (photo && !ETPhotoLooks::factsKnown(photo))
                given.append(photo);
            else
                ++m_answered;
        }
        if (given.isEmpty()) {
            --lane;
            continue;
        }
        auto look = std::make_shared<Look>();
        look->lane = lane;
        look->given = given.size();
        look->lastAnswer.start();
        m_looks.append(look);
        const std::weak_ptr<Look> watched = look;
        ETPhotoLooks::instance()->whenFactsKnown(
            given, &look->context,
            [this, watched] {
                // All its pictures have answered: its lane's next look takes four times as many.
                const std::shared_ptr<Look> done = watched.lock();
                if (done && m_looks.removeOne(done))
                    m_lanes[done->lane] = std::min(done->given * 4, kMostALook);
                else if (done)
                    m_setAside.removeOne(done);
                lookAtNext();
            },
            [this, watched](const ETImage *) {
                if (const std::shared_ptr<Look> look = watched.lock())
                    look->lastAnswer.start();
                ++m_answered;
            });
    }
    if (m_answered >= m_photos.size()) {
        finish();
        return;
    }
    if (!m_looks.isEmpty() && !m_pictureWait->isActive())
        setAsideSilentLooks();
}

void ETProjectOpening::setAsideSilentLooks()
{
    const qint64 patience = s_openingPictureWait.count();
    qint64 soonest = patience;
    bool setAside = false;
    for (qsizetype i = m_looks.size() - 1; i >= 0; --i) {
        const qint64 silent = m_looks.at(i)->lastAnswer.elapsed();
        if (silent >= patience) {
            // Its thread goes on in the file, and what it answers still counts; its lane starts
            // anew with one picture.
            m_lanes[m_looks.at(i)->lane] = 1;
            m_setAside.append(m_looks.takeAt(i));
            setAside = true;
        } else {
            soonest = std::min(soonest, patience - silent);
        }
    }
    if (setAside)
        lookAtNext();
    if (!m_looks.isEmpty() && !m_ended)
        m_pictureWait->start(int(soonest));
}

void ETProjectOpening::finish()
{
    if (!m_read || !end())
        return;
    // The pictures not looked at yet are looked at now: until they answer, the document is
    // built without asking their files (ETImage::sizeAwaited).
    QList<ETImage *> unlooked;
    for (qsizetype i = m_next; i < m_photos.size(); ++i) {
        if (m_photos.at(i))
            unlooked.append(m_photos.at(i));
    }
    if (!unlooked.isEmpty())
        ETPhotoLooks::instance()->whenFactsKnown(unlooked, ETPhotoLooks::instance(), {});
    // Copies: the opening goes once the event loop has it, and `done` may open boxes.
    const Done done = m_done;
    const ETProjectReading reading = m_reading;
    if (done)
        done(reading);
    --s_openingsUnderWay;
}

void ETProjectOpening::cancel()
{
    if (m_ended)
        return;
    qCDebug(lumoDocument).noquote() << m_reading.file.absoluteFilePath() << "not opened: cancelled";
    m_ended = true;
    m_mailbox->close();
    --s_openingsUnderWay;
    // The box goes once its own signal has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_progress->close(0);
            deleteLater();
        },
        Qt::QueuedConnection);
}

bool ETProjectOpening::end()
{
    if (m_ended)
        return false;
    // Counted down by the caller, once the reading has been handed over.
    m_ended = true;
    m_mailbox->close();
    m_progress->setCancelHandler({});
    m_progress->close(0);
    deleteLater();
    return true;
}

int ETProjectOpening::underWay()
{
    return s_openingsUnderWay;
}

void ETProjectOpening::setBoundsForTests(std::chrono::milliseconds picture, std::chrono::milliseconds facts)
{
    s_openingPictureWait = picture.count() > 0 ? picture : kPictureWait;
    s_openingFactsBound = facts.count() > 0 ? facts : kFactsBound;
}

bool ETProjectOpening::event(QEvent *event)
{
    return ETCallEvent::take(event) || QObject::event(event);
}
