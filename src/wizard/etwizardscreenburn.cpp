#include "wizard/etwizardscreenburn.h"

#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "items/etimagediskhandlingpool.h"
#include "order/etfotobookoptimizer.h"
#include "order/etprogressevent.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnhelper.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etcdorderpreparation.h"
#include "ui/etinfocheckboxstack.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPushButton>

ETWizardScreenBurn::ETWizardScreenBurn(const QString &name, ETOrderWizard *wizard, bool mailOrder)
    : ETWizardScreenCollectData(name, wizard)
    , m_mailOrder(mailOrder)
    , m_imagePath(ETApplicationConfig::instance()->imageFileName(QStringLiteral("windows")))
{
}

ETWizardScreenBurn::~ETWizardScreenBurn() = default;

bool ETWizardScreenBurn::isComplete()
{
    return m_finished;
}

bool ETWizardScreenBurn::atShow()
{
    ETWizardScreenCollectData::atShow();
    m_finished = false;
    m_helper = std::make_unique<ETCDBurnHelper>(ETCDBurner::burnerByName(wizard()->burnerName()));
    stepStack()->setSteps(uint(m_helper->actionMask()));
    return true;
}

bool ETWizardScreenBurn::appropriate()
{
    return m_mailOrder ? isNetworkBranch() : isCDForStore();
}

bool ETWizardScreenBurn::doWork()
{
    enableNext(false);
    enableBack(false);
    if (!m_helper)
        m_helper = std::make_unique<ETCDBurnHelper>(ETCDBurner::burnerByName(wizard()->burnerName()));

    // A fresh preparation run per visit, its progress events coming here.
    m_generator.reset();
    m_content.reset();
    m_preparation.reset(ETFotoBookOptimizer::create(this));
    connect(m_preparation.get(), &ETFotoBookOptimizer::waitNoteChanged, this,
            [this](const QString &note) { showPreparationNote(statusLabel(), note); });
    m_content = std::make_unique<ETCDOrderPreparation>(m_preparation.get());
    const QDir pool = ETImageDiskHandlingPool::instance()->workDir();
    if (m_mailOrder)
        m_generator = std::make_unique<ETCDFilesGeneratorManyOrderTxt>(pool, m_content.get());
    else
        m_generator = std::make_unique<ETCDFilesGeneratorOneOrderTxt>(pool, m_content.get());
    ETCDFilesGenerator *generator = m_generator.get();
    connect(generator, &ETCDFilesGenerator::taskChanged, this, &ETWizardScreenBurn::setLabelText);
    connect(generator, &ETCDFilesGenerator::actionStarted, this, &ETWizardScreenBurn::beginAction);
    connect(generator, &ETCDFilesGenerator::actionFinished, this, &ETWizardScreenBurn::endAction);
    connect(generator, &ETCDFilesGenerator::progressStepsChanged, this, &ETWizardScreenBurn::setProgressMaximum);
    connect(generator, &ETCDFilesGenerator::resetProgress, this, &ETWizardScreenBurn::resetProgressBar);
    connect(generator, &ETCDFilesGenerator::advanceProgress, this,
            qOverload<int>(&ETWizardScreenBurn::increaseProgress));
    connect(generator, &ETCDFilesGenerator::setProgress, this, &ETWizardScreenBurn::setProgress);

    bool result = !isCancelled() && generator->generate(m_helper.get());
    // Whether the customer was told what failed before the disc was reached.
    bool told = !result && generator->failureTold();
    if (result)
        result = burnIt(&told);

    m_finished = true;
    generator->cleanUp();
    m_helper->disconnectBurner(this);
    // A recorder's image was only the way onto the disc.
    if (!m_helper->isVirtual() && !m_imagePath.isEmpty() && QFileInfo(m_imagePath).isFile())
        QFile::remove(m_imagePath);
    // The server holds the orders registered for this CD: made, they are done; not made (a
    // failure, the file dialog or the wizard cancelled), the customer hears that they are
    // registered and kept, so that the next try makes their CD without a second order.
    m_content->cdMade(result && !isCancelled());
    sleepSeconds(1);

    // The Cancel button started the wizard's reject, which closes it without a message.
    if (isCancelled())
        return false;
    if (result) {
        if (m_helper->isVirtual())
            requester()->notifyIsoImageCreated();
        enableNext(true);
        // The CD exists: the way back or out is closed.
        enableCancel(false);
        return true;
    }
    // The content or the image could not be made, and the customer heard why: advice on
    // burning would not fit. He may try again from the burner screen or leave there.
    if (!told && !requester()->askRetryAfterBurnFailure(m_helper->lastError() == ETCDBurner::DiscNotEmpty)) {
        rejectWizard();
        return false;
    }
    // Back to the burner screen, where Cancel stays usable.
    wizard()->setNextScreenName(ETWizardFactory::burnerScreenName);
    enableNext(true);
    return true;
}

bool ETWizardScreenBurn::burnIt(bool *told)
{
    if (!m_helper->connectBurner(this, wizard()->burnSpeed()))
        return false;
    setProgressMaximum(100);
    resetProgressBar();

    m_imagePath = m_helper->isoFileName();
    if (m_imagePath.isEmpty()) {
        // The customer closed the file dialog: he does not want the CD now.
        rejectWizard();
        return true;
    }
    QCoreApplication::processEvents();
    const bool image = m_helper->buildIso(m_generator->directory().canonicalPath(), m_imagePath);
    QCoreApplication::processEvents();
    if (isCancelled())
        return true;
    if (!image) {
        // A full disk is named with the file; the generic note only for other failures.
        const ETWriteFailure failure = m_helper->imageWriteFailure();
        if (failure.failed())
            requester()->warnWriteFailed(failure);
        else
            requester()->warnIsoImageFailed();
        *told = true;
        return false;
    }

    bool result = true;
    if (!m_helper->isVirtual()) {
        // While the disc is asked for and written, the burn cannot be cancelled.
        const bool cancelEnabled = wizard()->cancelButton()->isEnabled();
        enableCancel(false);
        if (!requester()->askInsertBlankCd()) {
            enableCancel(cancelEnabled);
            rejectWizard();
            return true;
        }
        result = m_helper->burn(m_imagePath);
        QCoreApplication::processEvents();
        enableCancel(cancelEnabled);
    }
    if (isCancelled())
        return true;
    wizard()->setImagePath(m_helper->isVirtual() ? m_imagePath : QString());
    qCDebug(lumoWizard, "ETWizardScreenBurn::burnIt() finished");
    return result;
}

void ETWizardScreenBurn::cancel()
{
    ETWizardScreenCollectData::cancel();
    // The preparation runs on this thread between its jobs; it stops at the next one, so
    // that nothing more is written or registered with the server.
    if (m_preparation)
        m_preparation->cancel();
    if (m_helper)
        m_helper->cancel();
}

bool ETWizardScreenBurn::event(QEvent *event)
{
    if (event->type() == QEvent::Type(ETProgressEvent::EventType)) {
        const int value = ETEvent::received<ETProgressEvent>(event)->value();
        if (value == -1)
            increaseProgress(1);
        else
            setProgress(value);
        return true;
    }
    return ETWizardScreenCollectData::event(event);
}
