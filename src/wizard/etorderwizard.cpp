#include "wizard/etorderwizard.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etlogging.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etsessionrenewal.h"
#include "transfer/etuploadresume.h"
#include "wizard/etkeptorders.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreen.h"
#include "wizard/etwizardscreenlogin.h"

#include <QDebug>
#include <QPointer>

ETOrderWizard::ETOrderWizard()
{
    // Asked while a screen talks to the server; the page changes once that step is over.
    ETSessionRenewal::setSignOnHook([wizard = QPointer<ETOrderWizard>(this)](int, ETSessionRenewal::Outcome why) {
        if (!wizard)
            return;
        wizard->m_signOnAsked = true;
        wizard->m_passwordRefused = why == ETSessionRenewal::Outcome::SignOnRefused;
    });
}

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

void ETOrderWizard::addUncertainOrder(int keyAccount)
{
    if (!m_uncertainOrders.contains(keyAccount))
        m_uncertainOrders.append(keyAccount);
}

void ETOrderWizard::addKeptUpload(int keyAccount)
{
    if (!m_keptUploads.contains(keyAccount))
        m_keptUploads.append(keyAccount);
}

void ETOrderWizard::addResumedOrder(int keyAccount, const QString &confirmationRows)
{
    m_resumedOrders.append({keyAccount, confirmationRows});
}

void ETOrderWizard::beforeClose()
{
    ETOrderGroup::instance()->clearCoupons();
}

void ETOrderWizard::next()
{
    ETWizard::next();
    showLoginIfAsked();
}

void ETOrderWizard::back()
{
    ETWizard::back();
    showLoginIfAsked();
}

void ETOrderWizard::showLoginIfAsked()
{
    if (!m_signOnAsked)
        return;
    m_signOnAsked = false;
    auto *login = qobject_cast<ETWizardScreenLogin *>(screenByName(ETWizardFactory::loginScreenName));
    if (!login || isClosing())
        return;
    login->askToSignOnAgain(m_passwordRefused);
    showPage(login->page());
}

void ETOrderWizard::endSessions(bool normal)
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // Nothing acts on an order that may have been finished, nor on a resumed one that did not
    // go out: their sessions stay with their records for the next start.
    const QList<int> untouched = m_resume ? ETUploadResume::keyAccounts() : m_uncertainOrders;
    for (int keyAccount : untouched)
        manager->clearSessionId(keyAccount);
    // A session whose order did not go out holds a declaration that is not to be carried
    // out (or none): it ends as aborted also when the wizard confirms the other orders.
    ETNetworkingController controller(
        ETNetworkingFactory::createEndSessionActions(normal, m_failedOrders + m_cancelledOrders));
    controller.runWithProgress();
    // An upload of this wizard whose session could not be ended (the server is out of reach)
    // stays resumable at the next start; the others are over. Records kept by earlier runs
    // go only on the customer's word.
    QList<int> ended;
    for (int keyAccount : std::as_const(m_keptUploads)) {
        if (!untouched.contains(keyAccount))
            ended.append(keyAccount);
    }
    ETUploadResume::dropEnded(ended);
    manager->clearOrderIds();
    manager->clearSecondOrderIds();
    manager->clearSignOns();
}

void ETOrderWizard::giveUpResumedUploads()
{
    // The customer declined to finish what an earlier run left: the orders are given up only
    // when he says so, else they are offered again at the next start.
    const QList<ETUploadResume::Inspection> orders = ETUploadResume::resumable();
    if (orders.isEmpty() || !ETKeptOrders::askDiscard(orders))
        return;
    // Each kept session ends at the controller it lives on; whatever that answers, or when it
    // cannot be reached, the upload is given up and not offered again. There is nothing the
    // customer could do about a failure, so none is shown. A session whose order finish may
    // have arrived is left alone: nothing acts on an order that may be placed.
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (const ETUploadResume::Inspection &order : orders) {
        const int keyAccount = order.keyAccount;
        const QString session = manager->sessionId(keyAccount);
        const QString controllerUrl = ETUploadResume::sessionController(keyAccount, session);
        if (order.finish == ETUploadResume::Finish::NotSent && !session.isEmpty() && !controllerUrl.isEmpty()) {
            ETNetworkingController controller(new ETNetworkingActionEndSessionRequest(keyAccount, false, controllerUrl));
            controller.setAskRetry(false);
            if (!controller.runWithProgress())
                qCWarning(lumoWizard).noquote()
                    << QStringLiteral("The interrupted upload of key account %1 is given up; its session could not be "
                                      "ended at %2 (code %3)")
                           .arg(QString::number(keyAccount), logAddress(controllerUrl),
                                QString::number(controller.lastAnswer().errorCode()));
        }
        manager->clearSessionId(keyAccount);
        ETUploadResume::remove(keyAccount);
    }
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
    if (m_resume && screen && screen->name() == ETWizardFactory::resumeScreenName)
        giveUpResumedUploads();
    endSessions(false);
    closeRejected();
}
