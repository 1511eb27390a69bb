/*
 * Stands between a burn screen and its burner: connectBurner() wires the signals, and buildIso()
 * and burn() both go through runJob(), which starts a thread, handles events until it ends and
 * hands back its result. m_thread is set only while a job is under way and so doubles as the mark
 * that refuses a second one. Without a burner, jobs fail and the queries give neutral answers.
 */
#include "transfer/etcdburnhelper.h"

#include "core/etapplicationconfig.h"
#include "core/etkeyaccounttexts.h"
#include "core/etrundirectory.h"
#include "core/etuserquestions.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnerthread.h"

#include <QDir>

ETCDBurnHelper::ETCDBurnHelper(ETCDBurner *burner) : QObject(nullptr), m_burner(burner) {}

ETCDBurnHelper::~ETCDBurnHelper()
{
    // A job still running when the screen goes is waited for: the thread uses the burner.
    if (m_thread) {
        // Deleting a QThread that still runs would end the program, so the wait comes first.
        m_thread->wait();
        delete m_thread;
    }
}

bool ETCDBurnHelper::connectBurner(QObject *receiver, int speedFactor)
{
    // Without a receiver the speed is not set either.
    if (!m_burner || !receiver)
        return true;
    m_burner->setSpeed(speedFactor);
    // Connected by name, so a slot the receiver lacks shows only as a warning at run time. The
    // burner emits from the burn thread; Qt queues such signals for a receiver living in the GUI
    // thread.
    connect(m_burner, SIGNAL(progress(int)), receiver, SLOT(setProgress(int)));
    connect(m_burner, SIGNAL(beginAction(uint)), receiver, SLOT(beginAction(uint)));
    connect(m_burner, SIGNAL(endAction(uint)), receiver, SLOT(endAction(uint)));
    connect(m_burner, SIGNAL(beginBurn()), receiver, SLOT(beginBurn()));
    connect(m_burner, SIGNAL(endBurn()), receiver, SLOT(endBurn()));
    return true;
}

void ETCDBurnHelper::disconnectBurner(QObject *receiver)
{
    if (!m_burner)
        return;
    // Runs even without a receiver, and before the signals are taken off.
    m_burner->finish();
    if (!receiver)
        return;
    disconnect(m_burner, SIGNAL(progress(int)), receiver, SLOT(setProgress(int)));
    disconnect(m_burner, SIGNAL(beginAction(uint)), receiver, SLOT(beginAction(uint)));
    disconnect(m_burner, SIGNAL(endAction(uint)), receiver, SLOT(endAction(uint)));
    disconnect(m_burner, SIGNAL(beginBurn()), receiver, SLOT(beginBurn()));
    disconnect(m_burner, SIGNAL(endBurn()), receiver, SLOT(endBurn()));
}

int ETCDBurnHelper::actionMask() const
{
    return m_burner ? m_burner->actionMask() : 0;
}

bool ETCDBurnHelper::isVirtual() const
{
    return m_burner && m_burner->isVirtual();
}

int ETCDBurnHelper::lastError() const
{
    return m_burner ? m_burner->lastError() : 0;
}

ETWriteFailure ETCDBurnHelper::imageWriteFailure() const
{
    return m_burner ? m_burner->imageWriteFailure() : ETWriteFailure();
}

void ETCDBurnHelper::cancel()
{
    if (!m_thread)
        return;
    m_thread->cancel();
    // Usually reached from an event handled inside runJob()'s own wait. The thread is not deleted
    // here, because runJob(), further down the stack, still reads its result and deletes it.
    m_thread->waitProcessingEvents();
}

QString ETCDBurnHelper::isoFileName()
{
    if (isVirtual()) {
        return ETUserQuestions::instance()->getSaveFileName(tr("ISO-Image (*.iso *.ISO)"),
                                                                  tr("Bitte Filenamen auswählen"),
                                                                  ETKeyAccountTexts::instance()->isoFileName(), true);
    }
    // Beside the CD content, never inside it: the image must not contain itself.
    const QString folder = ETRunDirectory::subDirectory(QStringLiteral("cdimage"));
    // Callers get the same empty name as when the user cancels the file dialog.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).absoluteFilePath(ETApplicationConfig::instance()->imageFileName(QStringLiteral("windows")));
}

bool ETCDBurnHelper::buildIso(const QString &sourceFolder, const QString &imagePath)
{
    return runJob(sourceFolder, imagePath, true);
}

bool ETCDBurnHelper::burn(const QString &imagePath)
{
    // A real burn, never a test: runJob() passes false for it.
    return runJob(QString(), imagePath, false);
}

bool ETCDBurnHelper::runJob(const QString &sourceFolder, const QString &imagePath, bool isoJob)
{
    // One job at a time: a second start while one runs (the GUI stays live) is refused.
    if (!m_burner || m_thread)
        return false;
    m_thread = new ETCDBurnerThread(m_burner);
    if (isoJob)
        m_thread->setIsoJob(sourceFolder, imagePath);
    else
        m_thread->setBurnJob(imagePath, false);
    m_thread->start(QThread::InheritPriority);
    // Events handled here may call back into this object; m_thread is already set, so a new start
    // is refused and cancel() finds the job.
    m_thread->waitProcessingEvents();
    // Read before the thread that holds it is deleted.
    const bool result = m_thread->result();
    delete m_thread;
    m_thread = nullptr;
    return result;
}
