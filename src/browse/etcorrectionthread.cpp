/*
 * Runs one correction from reading to the written file, with cancellation possible between the
 * stages. The waiting thread and the decoder share a FullRead, while m_mutex guards the pointer to
 * it and the result file. Progress and flags are atomics, so the GUI thread can poll them without
 * locking.
 */
#include "browse/etcorrectionthread.h"

#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagecachethread.h"

#include <QFile>
#include <QMutexLocker>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// Shares of the progress: reading the picture, changing it, writing it.
constexpr int s_correctionRead = 10;
// Progress values at which a stage ends: changing runs from 10 to 90, writing fills the rest.
constexpr int s_correctionChanged = 90;

} // namespace

// Owned jointly by the thread object and the decoder's callbacks; the mutex guards done and
// picture.
struct ETCorrectionThread::FullRead
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    QImage picture;
};

ETCorrectionThread::ETCorrectionThread(ETImage *photo, const ETEasyCorrection &correction, QObject *parent)
    : QThread(parent)
    , m_photo(photo)
    , m_correction(correction)
{
}

ETCorrectionThread::~ETCorrectionThread()
{
    // The order matters: only after wait can run no longer store a file that would then be left
    // behind.
    cancel();
    wait();
    const QString file = takeResultFile();
    if (!file.isEmpty())
        QFile::remove(file);
}

void ETCorrectionThread::cancel()
{
    // Set before the lock: if m_read is not there yet, the later wait finds the flag in its
    // condition and returns at once.
    m_cancelled = true;
    QMutexLocker lock(&m_mutex);
    if (m_read) {
        // Under the read's mutex, so that a wait about to begin sees the flag.
        const std::lock_guard<std::mutex> reading(m_read->mutex);
        m_read->changed.notify_all();
    }
}

QImage ETCorrectionThread::readFullPicture()
{
    const auto read = std::make_shared<FullRead>();
    {
        QMutexLocker lock(&m_mutex);
        m_read = read;
    }
    // Request mode 4 decodes on the calling thread and hands the picture to the cache through
    // the GUI thread's event loop.
    ETImage *photo = m_photo;
    const bool started = ETImageCacheThread::startDetachedDecode(
        [read, photo] {
            // Decoded outside the lock, since cancel takes the same mutex and would otherwise
            // block for the whole read.
            const QImage picture = photo->image(ETImageCacheFullRes, 4, 0, nullptr);
            const std::lock_guard<std::mutex> lock(read->mutex);
            read->picture = picture;
        },
        [read] {
            const std::lock_guard<std::mutex> lock(read->mutex);
            read->done = true;
            read->changed.notify_all();
        });
    if (!started)
        return photo->image(ETImageCacheFullRes, 4, 0, nullptr);
    std::unique_lock<std::mutex> lock(read->mutex);
    read->changed.wait(lock, [this, &read] { return read->done || m_cancelled; });
    return read->done ? read->picture : QImage();
}

QString ETCorrectionThread::takeResultFile()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_resultFile, QString());
}

void ETCorrectionThread::run()
{
    if (!m_photo || m_cancelled)
        return;
    const QImage full = readFullPicture();
    // Tested before isNull, because a cancelled wait also returns a null picture and must not
    // count as a failed read.
    if (m_cancelled)
        return;
    if (full.isNull()) {
        m_readFailed = true;
        return;
    }
    m_progress = s_correctionRead;
    const QImage changed = m_correction.apply(full, [this](int done, int total) {
        // With 50 of 200 rows done this gives 10 + 80 * 50 / 200 = 30. qMax avoids a division by
        // zero.
        m_progress = s_correctionRead + int(qint64(s_correctionChanged - s_correctionRead) * done / qMax(total, 1));
        return !m_cancelled;
    });
    if (changed.isNull() || m_cancelled)
        return;
    m_progress = s_correctionChanged;
    const QString file = ETImage::writeTemporaryPicture(changed);
    // The file is not yet in m_resultFile, so the destructor would not find it; it is removed
    // here.
    if (m_cancelled) {
        if (!file.isEmpty())
            QFile::remove(file);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_resultFile = file;
    }
    m_progress = 100;
}
