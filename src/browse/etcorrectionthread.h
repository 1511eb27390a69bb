#pragma once

#include "browse/eteasycorrection.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class ETImage;

// Changes the full picture of a photo on a thread of its own, so that the correction window
// stays responsive: reads the picture, applies the correction and writes the result as a
// JPEG file into the run directory. The photo must outlive the thread; the thread touches
// nothing else the GUI thread uses. The picture itself is read on a decoder's thread that
// nobody joins (ETImageCacheThread::startDetachedDecode): a file that does not answer keeps
// that one, not this.
//
// cancel() makes the thread stop at once while it waits for the picture, else at the next row;
// the destructor cancels and waits, so the owner (the window) joins it whenever it goes, also
// when the program ends with the window open: closing the window cancels and joins before the
// run directory is removed, without waiting for a file.
class ETCorrectionThread : public QThread
{
    Q_OBJECT

public:
    ETCorrectionThread(ETImage *photo, const ETEasyCorrection &correction, QObject *parent = nullptr);
    ~ETCorrectionThread() override;

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // 0 to 100.
    int progress() const { return m_progress; }
    // Once finished: the changed picture's file, which the caller owns from now on; empty
    // when reading, changing or writing failed or the work was cancelled. A file nobody
    // took is removed with the thread.
    QString takeResultFile();
    // Once finished: whether the photo's picture could not be read (its file gone or
    // damaged), as opposed to the changed picture not being written.
    bool readFailed() const { return m_readFailed; }

protected:
    void run() override;

private:
    // What the decoder's thread reads, shared with it: it may outlive this object.
    struct FullRead;
    // The full picture, null when it cannot be read or the work was cancelled first.
    QImage readFullPicture();

    ETImage *m_photo;
    const ETEasyCorrection m_correction;
    std::atomic_bool m_cancelled{false};
    std::atomic_int m_progress{0};
    std::atomic_bool m_readFailed{false};
    QMutex m_mutex;
    QString m_resultFile;
    std::shared_ptr<FullRead> m_read;
};
