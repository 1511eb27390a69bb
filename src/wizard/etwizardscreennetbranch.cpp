#include "wizard/etwizardscreennetbranch.h"

#include "catalog/etkeyaccountmanager.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingfactory.h"

ETWizardScreenNetBranch::ETWizardScreenNetBranch(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
}

bool ETWizardScreenNetBranch::appropriate()
{
    return isNetworkBranch();
}

void ETWizardScreenNetBranch::selectOrdersToSend()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (ETOrder *order : basket->orders())
        basket->setOrderSelected(order->keyAccountId(), true);
}

QList<ETNetworkingAction *> ETWizardScreenNetBranch::orderSignOnActions(const QString &email, const QString &password)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int defaultKeyAccount = manager->defaultKeyAccount();
    QList<ETNetworkingAction *> actions;
    for (const ETOrder *order : ETOrderGroup::instance()->nonEmptyOrders()) {
        const int id = order->keyAccountId();
        if (id == defaultKeyAccount || id == 0)
            continue;
        // The session request keeps a session the key account still has.
        actions << ETNetworkingFactory::createSessionAction(id) << ETNetworkingFactory::createLoginAction(id, email, password);
    }
    return actions;
}
