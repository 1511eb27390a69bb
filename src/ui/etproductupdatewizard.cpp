#include "ui/etproductupdatewizard.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etproductdownloadinfo.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etfailureline.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etproductdownloadjob.h"
#include "ui/etprogressdialogcontroller.h"
#include "ui/etrequestercontroller.h"

#include <QDebug>

#include <optional>

namespace {

// The reason of a batch run's line: what a layer below met, in its words, else the other.
QString productUpdateReason(const std::optional<ETFailureLine::Scope> &told, const QString &otherwise)
{
    return told && !told->firstLine().isEmpty() ? told->firstLine() : otherwise;
}

} // namespace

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
    if (updateProducts() && updateTemplates())
        return true;
    // A batch run tells the failure in one line, with its reason; the window shows its box.
    if (m_batchMode)
        qWarning().noquote() << QStringLiteral("Product update: the program could not update the price list%1")
                                    .arg(m_failure.isEmpty() ? QString() : QStringLiteral(": ") + m_failure);
    else
        ETRequesterController::instance()->warnPriceListUpdateFailed();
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
    bool updated = false;
    {
        std::optional<ETFailureLine::Scope> told;
        if (m_batchMode)
            told.emplace();
        updated = controller.runWithProgress();
        if (!updated)
            m_failure = productUpdateReason(told, controller.lastFailure());
    }
    if (!updated)
        return false;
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
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (ok) {
            // A file the job refused or could not write is named by the job, a failed transfer
            // by its job's note.
            std::optional<ETFailureLine::Scope> told;
            if (m_batchMode)
                told.emplace();
            ok = jobs.at(i)->run();
            failure = jobs.at(i)->writeFailure();
            if (!ok)
                m_failure = productUpdateReason(told, jobs.at(i)->transferFailure());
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
    // The window names the file that could not be written; a batch run says it in its line.
    if (failure.failed() && !m_batchMode)
        ETRequesterController::instance()->warnWriteFailed(failure);
    if (ok)
        emit templatesUpdated();
    return ok;
}
