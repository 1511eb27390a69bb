/*
 * Carries one job to a borrowed burner, which must outlive the run: a setter stores the arguments
 * and the mode, run() picks the burner's method by that mode and keeps its outcome with
 * setResult(). Without a burner or a job, run() sets no result.
 */
#include "transfer/etcdburnerthread.h"

#include "core/etlogging.h"
#include "transfer/etcdburner.h"

#include <QDebug>

ETCDBurnerThread::ETCDBurnerThread(ETCDBurner *burner) : m_burner(burner) {}

void ETCDBurnerThread::setBurnJob(const QString &imagePath, bool test)
{
    m_imagePath = imagePath;
    m_test = test;
    m_mode = BurnJob;
}

void ETCDBurnerThread::setIsoJob(const QString &sourceFolder, const QString &imagePath)
{
    m_sourceFolder = sourceFolder;
    m_imagePath = imagePath;
    m_mode = IsoJob;
}

void ETCDBurnerThread::run()
{
    if (!m_burner)
        return;
    if (m_mode == IsoJob) {
        setResult(m_burner->buildIsoImage(m_sourceFolder, m_imagePath));
    } else if (m_mode == BurnJob) {
        setResult(m_burner->burnCD(m_imagePath, m_test));
        // The drive may still be busy ejecting or settling, even after a failed burn.
        m_burner->waitReady(120);
    }
}

void ETCDBurnerThread::cancel()
{
    ETThread::cancel();
    qCDebug(lumoTransfer, "### ETCDBurnerThread::cancel() ###");
    // Passed on because the worker is inside the burner's own call meanwhile.
    if (m_burner)
        m_burner->cancel();
}
