#include "ui/etproductupdatewizard.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etproductdownloadinfo.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etproductdownloadjob.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QDebug>

ETProductUpdateWizard *ETProductUpdateWizard::instance()
{
    static ETProductUpdateWizard *s_instance = new ETProductUpdateWizard;
    return s_instance;
}

bool ETProductUpdateWizard::exec()
{
    // An edition that orders by CD only makes no connection unless asked to by -A.
    if (ETApplicationConfig::instance()->orderWays() == 0 && !m_batchMode)
        return true;
    m_failure.clear();
    m_failureTold = false;
    if (updateProducts() && updateTemplates())
        return true;
    // One line for the failure, with its reason: none more when a file that could not be
    // written was told already.
    if (!m_batchMode)
        ETRequesterController::instance()->warnPriceListUpdateFailed();
    else if (!m_failureTold)
        qWarning().noquote() << QStringLiteral("Product update: the program could not update the price list%1")
                                    .arg(m_failure.isEmpty() ? QString() : QStringLiteral(": ") + m_failure);
    return false;
}

bool ETProductUpdateWizard::updateProducts()
{
    // The list requests carry the time stamps of the stored lists; without them the server
    // sends every list again.
    ETProductRegistry::loadStoredTimestamps();
    ETNetworkingController controller(ETNetworkingFactory::createProductUpdateActions());
    // A failure is reported below in the update's own words.
    controller.setAskRetry(false);
    if (!controller.runWithProgress()) {
        m_failure = controller.lastFailure();
        return false;
    }
    reloadProducts();
    return true;
}

void ETProductUpdateWizard::reloadProducts()
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    registry->loadProductLists();
    ETDiscountInfo::reloadAll();
    registry->checkAllPrices();
    ETDiscountInfo::reportAll();
    ETOrderGroup::instance()->updateAll();
    emit productsUpdated();
}

bool ETProductUpdateWizard::updateTemplates()
{
    ETProgressDialogController progress;
    progress.open(tr("Produktvorlagen updaten..."), 1, 0);
    progress.setCancelButtonText(tr("Ok"));
    QList<ETProductDownloadJob *> jobs;
    for (const ETProductDownloadInfo *info : ETProductRegistry::instance()->downloadInfos())
        jobs += ETProductDownloadJob::jobsFor(*info);
    progress.setLabelText(tr("Templates nachladen..."));
    progress.setProgress(0);
    progress.setMaximum(int(jobs.size()));

    bool ok = true;
    ETWriteFailure failure;
    QString transferFailure;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (ok) {
            ok = jobs.at(i)->run();
            failure = jobs.at(i)->writeFailure();
            transferFailure = jobs.at(i)->transferFailure();
        }
        delete jobs.at(i);
        jobs[i] = nullptr;
        progress.increaseProgress(1);
        if (progress.wasCanceled()) {
            ok = false;
            qDeleteAll(jobs.begin() + i + 1, jobs.end());
            break;
        }
    }
    progress.close(0);
    if (failure.failed()) {
        // The writer named the file and why; a batch run shows no box.
        m_failureTold = true;
        if (!m_batchMode)
            ETRequesterController::instance()->warnWriteFailed(failure);
    } else if (!ok) {
        // A refused download is named by its job; a failed transfer goes into the update's line.
        m_failure = transferFailure;
        m_failureTold = transferFailure.isEmpty();
    }
    if (ok)
        emit templatesUpdated();
    return ok;
}
