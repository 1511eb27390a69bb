#include "wizard/etorderwizard.h"

#include "catalog/etkeyaccountmanager.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etuploadresume.h"
#include "wizard/etwizardscreen.h"

ETOrderWizard::ETOrderWizard() = default;

ETOrderWizard::~ETOrderWizard() = default;

void ETOrderWizard::setBurner(const QString &name, int speed)
{
    m_burnerName = name;
    m_burnSpeed = speed;
}

void ETOrderWizard::setNetworkBranch(bool networkBranch)
{
    m_networkBranch = networkBranch;
    if (!networkBranch) {
        m_orderBranch = false;
        m_securityBranch = false;
    }
}

void ETOrderWizard::addFailedOrder(int keyAccount)
{
    if (!m_failedOrders.contains(keyAccount))
        m_failedOrders.append(keyAccount);
}

void ETOrderWizard::addCancelledOrder(int keyAccount)
{
    if (!m_cancelledOrders.contains(keyAccount))
        m_cancelledOrders.append(keyAccount);
}

void ETOrderWizard::addResumedOrder(int keyAccount, const QString &confirmationRows)
{
    m_resumedOrders.append({keyAccount, confirmationRows});
}

void ETOrderWizard::beforeClose()
{
    ETOrderGroup::instance()->clearCoupons();
}

void ETOrderWizard::endSessions(bool normal)
{
    ETNetworkingController controller(ETNetworkingFactory::createEndSessionActions(normal));
    controller.runWithProgress();
    // An upload whose session could not be ended (the server is out of reach) stays
    // resumable at the next start; the others are over.
    ETUploadResume::dropEnded();
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    manager->clearOrderIds();
    manager->clearSecondOrderIds();
}

void ETOrderWizard::accept()
{
    if (!beginClosing())
        return;
    endSessions(true);
    closeAccepted();
}

void ETOrderWizard::reject()
{
    if (isClosing())
        return;
    ETWizardScreen *screen = currentScreen();
    // The send screen's work decides when it ends: orders that went out before the cancel
    // are still confirmed.
    if (screen && screen->cancelOnlyStopsWork()) {
        screen->cancel();
        return;
    }
    if (!beginClosing())
        return;
    // A running upload or burn stops before the sessions end.
    if (screen)
        screen->cancel();
    endSessions(false);
    closeRejected();
}
