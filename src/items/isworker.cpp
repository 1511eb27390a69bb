#include "items/isworker.h"

#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/isblocksignature.h"
#include "items/isgridlayout.h"
#include "items/isimagebuffer.h"
#include "items/isworkerclient.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr double kISWorkerChromaWeight = 4.0;
constexpr int kISWorkerSignatureSide = 500;

} // namespace

ISWorker::ISWorker(QObject *parent)
    : QThread(parent)
{
}

ISWorker::~ISWorker()
{
    stop();
}

void ISWorker::setIterationLimit(int limit)
{
    QMutexLocker lock(&m_mutex);
    m_iterationLimit = limit;
}

int ISWorker::iterationLimit() const
{
    QMutexLocker lock(&m_mutex);
    return m_iterationLimit;
}

void ISWorker::setConvergenceDivisor(double divisor)
{
    QMutexLocker lock(&m_mutex);
    m_convergenceDivisor = std::max(1.0, divisor);
}

double ISWorker::convergenceDivisor() const
{
    QMutexLocker lock(&m_mutex);
    return m_convergenceDivisor;
}

void ISWorker::setGridFactor(double factor)
{
    QMutexLocker lock(&m_mutex);
    m_gridFactor = std::max(1.0, factor);
}

void ISWorker::setAspectRatio(double ratio)
{
    QMutexLocker lock(&m_mutex);
    m_aspectRatio = ratio > 0 ? ratio : 1.0;
}

void ISWorker::setProgressInterval(int interval)
{
    QMutexLocker lock(&m_mutex);
    m_progressInterval = interval <= 0 ? 1 : interval;
}

int ISWorker::progressInterval() const
{
    QMutexLocker lock(&m_mutex);
    return m_progressInterval;
}

void ISWorker::startSorting()
{
    if (!m_sorter)
        return;
    QMutexLocker lock(&m_mutex);
    if (m_stopped)
        return;
    m_abort = 0;
    if (isRunning()) {
        // The requests end here, not when the worker wakes: a pause asked for right after
        // this start is kept. Busy as of now, since a sleeping worker is about to wake.
        m_restart = 1;
        m_pause = 0;
        m_silent = 0;
        m_wakeRequester = 0;
        m_waiting = 0;
        m_wake.wakeAll();
        return;
    }
    // Busy from now on, so that a stop between here and the thread's first step aborts
    // the run rather than finding an idle worker.
    m_waiting = 0;
    start(QThread::InheritPriority);
}

void ISWorker::requestAbort(bool silent, bool wakeRequester)
{
    QMutexLocker lock(&m_mutex);
    m_abort = 1;
    m_silent = silent ? 1 : 0;
    m_wakeRequester = wakeRequester ? 1 : 0;
    // A paused run ends too, rather than forgetting the abort when it resumes.
    m_wake.wakeAll();
}

void ISWorker::requestPause(bool silent, bool wakeRequester)
{
    QMutexLocker lock(&m_mutex);
    m_pause = 1;
    m_silent = silent ? 1 : 0;
    m_wakeRequester = wakeRequester ? 1 : 0;
}

void ISWorker::waitUntilIdle()
{
    // The flag and the wake share the worker's mutex: a worker going idle between the
    // request and this wait cannot be missed.
    QMutexLocker lock(&m_mutex);
    while (!m_waiting && isRunning())
        m_idle.wait(&m_mutex);
}

bool ISWorker::isWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting;
}

bool ISWorker::isPaused() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting && m_pause;
}

void ISWorker::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        // A run in progress ends at the next picture without a signal; a paused or idle
        // worker wakes to quit. A restart asked for meanwhile does not happen.
        m_abort = 1;
        m_silent = 1;
        m_wakeRequester = 0;
        m_restart = 0;
        m_quit = 1;
        m_wake.wakeAll();
    }
    wait();
    // The thread's last step was to release the mutex: taking it once more orders all it
    // did before whatever the owner does next (the thread sanitizer does not see inside
    // QThread::wait).
    QMutexLocker lock(&m_mutex);
}

ISFeature ISWorker::feature(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && quint32(index) < m_features.count() ? m_features[quint32(index)] : ISFeature();
}

int ISWorker::featureCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_features.count());
}

void ISWorker::announceIdle()
{
    m_waiting = 1;
    m_idle.wakeAll();
}

void ISWorker::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_quit)
                break;
            m_waiting = 0;
        }
        setInteractive(false);
        sortRun();
        setInteractive(true);

        bool aborted = false;
        bool silent = false;
        {
            QMutexLocker lock(&m_mutex);
            aborted = m_abort;
            silent = m_silent;
        }
        if (!aborted)
            emit sortCompleted();
        else if (!silent)
            emit sortAborted();

        bool restarted = false;
        {
            QMutexLocker lock(&m_mutex);
            if (m_restart) {
                restarted = true;
            } else {
                announceIdle();
                while (!m_restart && !m_quit)
                    m_wake.wait(&m_mutex);
                restarted = m_restart && !m_quit;
            }
            m_waiting = 0;
            m_restart = 0;
            // An abort that ended this run does not end the next one.
            m_abort = m_silent = 0;
        }
        if (restarted)
            emit sortStarted();
    }
    QMutexLocker lock(&m_mutex);
    announceIdle();
}

bool ISWorker::pauseHere()
{
    bool silent = false;
    {
        QMutexLocker lock(&m_mutex);
        silent = m_silent;
        // Asleep before the signal leaves: whoever receives it finds the worker paused.
        announceIdle();
    }
    if (!silent)
        emit sortPaused();
    bool resumed = false;
    {
        QMutexLocker lock(&m_mutex);
        while (!m_restart && !m_quit && !m_abort)
            m_wake.wait(&m_mutex);
        m_waiting = 0;
        if (m_quit) {
            // Woken to quit: the run ends as a silent abort, so the thread can be joined
            // now rather than after the whole run.
            m_abort = m_silent = 1;
            m_restart = 0;
        } else if (!m_abort) {
            resumed = true;
            m_restart = 0;
        } else {
            // The abort ends the run, and the pause with it; a restart asked for as well
            // runs next.
            m_pause = 0;
        }
    }
    if (resumed)
        emit sortStarted();
    return resumed;
}

bool ISWorker::mayContinue()
{
    bool abort = false;
    bool pause = false;
    {
        QMutexLocker lock(&m_mutex);
        abort = m_abort;
        pause = m_pause;
    }
    if (abort)
        return false;
    return !pause || pauseHere();
}

void ISWorker::setInteractive(bool interactive)
{
    QMutexLocker lock(m_sorter->sorterMutex());
    m_sorter->setInteractive(interactive);
}

void ISWorker::publishPositions()
{
    {
        QMutexLocker lock(m_sorter->sorterMutex());
        m_sorter->setPositions(m_features);
    }
    emit newSort();
}

void ISWorker::sortRun()
{
    emit sortStarted();
    QList<QPointer<ETImage>> pictures;
    {
        QMutexLocker lock(m_sorter->sorterMutex());
        pictures = m_sorter->sortPictures();
    }
    ISGridLayout layout;
    {
        QMutexLocker lock(&m_mutex);
        layout.setIterationLimit(m_iterationLimit);
        layout.setConvergenceDivisor(m_convergenceDivisor);
        layout.setGridFactor(m_gridFactor);
        layout.setAspectRatio(m_aspectRatio);
        layout.setProgressCallback([this] { publishPositions(); }, m_progressInterval);
    }
    layout.setPauseCallback([this] { return pauseHere(); });

    // The records keep their cells from run to run while the number of pictures stays.
    const quint32 count = quint32(pictures.size());
    if (m_features.count() != count) {
        QMutexLocker lock(&m_mutex);
        m_features = ISArray<ISFeature>(count);
    }

    ISBlockSignature signature;
    for (quint32 i = 0; i < m_features.count(); ++i) {
        // Reading a picture may take a while: requests are polled per picture here as well.
        if (!mayContinue()) {
            publishPositions();
            return;
        }
        const QPointer<ETImage> &photo = pictures.at(i);
        double *values = m_features[i].values;
        if (signatureOf(pictureOf(photo.data()), signature, values))
            continue;
        // Such a picture still takes a cell, with the signature of a black one.
        std::fill(values, values + ISFeature::kValues, 0.0);
        const QString name = photo ? photo->pictureFile() : QStringLiteral("(removed picture)");
        if (!m_loggedFailures.contains(name)) {
            m_loggedFailures.insert(name);
            qWarning("Colour sorter: %s cannot be read; it is sorted as a black picture", qPrintable(name));
        }
    }

    if (layout.setup(&m_features)) {
        layout.setRequestFlags(&m_mutex, &m_abort, &m_pause);
        layout.train();
    }
    publishPositions();
}

QImage ISWorker::pictureOf(ETImage *photo)
{
    if (!photo || photo->isBroken())
        return QImage();
    QImage picture = photo->image(ETImageCacheMidRes, 2, 0, nullptr);
    // Nothing at hand yet: the cache answers with a picture that stands in, whose signature
    // would stand for every such photo alike. One whose file does not answer has none.
    if (picture.isNull() || ETImageCache::isStandIn(picture))
        picture = photo->thumbnail(ETImageCache::kAwaitedRequest);
    return picture;
}

bool ISWorker::signatureOf(const QImage &picture, ISBlockSignature &signature, double *values)
{
    if (picture.isNull())
        return false;
    QImage pixels = picture;
    // The full picture may stand in for the 500 × 500 one; a side beyond the buffer's limit
    // is brought down to that size first.
    if (quint32(pixels.width()) > ISImageBuffer::kMaximumSide || quint32(pixels.height()) > ISImageBuffer::kMaximumSide)
        pixels = pixels.scaled(kISWorkerSignatureSide, kISWorkerSignatureSide, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32)
        pixels = pixels.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return false;

    ISImageBuffer buffer;
    // The buffer only reads: the borrowed bytes are the picture's own, not a detached copy.
    if (!buffer.create(quint32(pixels.width()), quint32(pixels.height()), 4, 0, 0, true,
                       const_cast<uchar *>(pixels.constBits())))
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A 32-bit pixel lies in memory as blue, green, red and the unused byte.
    const bool split = buffer.setTrailingBytes(1) && buffer.setColorModel(ISImageBuffer::BgrModel);
#else
    const bool split = buffer.setLeadingBytes(1) && buffer.setColorModel(ISImageBuffer::RgbModel);
#endif
    const bool ok = split && signature.attach(&buffer)
        && signature.extract(values, ISFeature::kValues, kISWorkerChromaWeight);
    buffer.release();
    return ok;
}
