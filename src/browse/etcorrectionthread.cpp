#include "browse/etcorrectionthread.h"

#include "items/etimage.h"
#include "items/etimagecachesizedescription.h"

#include <QFile>
#include <QMutexLocker>

#include <utility>

namespace {

// Shares of the progress: reading the picture, changing it, writing it.
constexpr int s_correctionRead = 10;
constexpr int s_correctionChanged = 90;

} // namespace

ETCorrectionThread::ETCorrectionThread(ETImage *photo, const ETEasyCorrection &correction, QObject *parent)
    : QThread(parent)
    , m_photo(photo)
    , m_correction(correction)
{
}

ETCorrectionThread::~ETCorrectionThread()
{
    cancel();
    wait();
    const QString file = takeResultFile();
    if (!file.isEmpty())
        QFile::remove(file);
}

void ETCorrectionThread::cancel()
{
    m_cancelled = true;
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
    // Request mode 4 decodes here, on this thread, and hands the picture to the cache
    // through the GUI thread's event loop.
    const QImage full = m_photo->image(ETImageCacheFullRes, 4, 0, nullptr);
    if (full.isNull())
        m_readFailed = true;
    if (full.isNull() || m_cancelled)
        return;
    m_progress = s_correctionRead;
    const QImage changed = m_correction.apply(full, [this](int done, int total) {
        m_progress = s_correctionRead + int(qint64(s_correctionChanged - s_correctionRead) * done / qMax(total, 1));
        return !m_cancelled;
    });
    if (changed.isNull() || m_cancelled)
        return;
    m_progress = s_correctionChanged;
    const QString file = ETImage::writeTemporaryPicture(changed);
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
