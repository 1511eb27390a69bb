#include "transfer/etnetworkingfactory.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etorderxmlbuilder.h"

ETNetworkingAction *ETNetworkingFactory::createServerChoiceAction(int keyAccount)
{
    if (ETApplicationConfig::instance()->server().isEmpty())
        return new ETNetworkingActionLoadBalancing(keyAccount);
    return new ETNetworkingActionNoLoadBalancing(keyAccount);
}

ETNetworkingAction *ETNetworkingFactory::createSessionAction(int keyAccount)
{
    return new ETNetworkingActionSessionRequest(
        keyAccount, ETOrderXMLBuilder().sessionRequest(ETNetworking::protocolVersion(), keyAccount));
}

ETNetworkingAction *ETNetworkingFactory::createEndSessionAction(int keyAccount, bool normal)
{
    return new ETNetworkingActionEndSessionRequest(keyAccount, normal);
}

ETNetworkingAction *ETNetworkingFactory::createArticleListAction(int keyAccountId)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    return new ETNetworkingActionListRequest(
        keyAccountId, QStringLiteral("articlelist_request"),
        ETOrderXMLBuilder().articleListRequest(manager->productListTimestamp(keyAccountId)),
        QStringLiteral("productlist.%1.xml").arg(keyAccountId),
        tr("Produktpreise update (%1)...").arg(manager->typeName(keyAccountId)));
}

ETNetworkingAction *ETNetworkingFactory::createTransferListAction(int keyAccountId)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    return new ETNetworkingActionListRequest(
        keyAccountId, QStringLiteral("transferlist_request"),
        ETOrderXMLBuilder().transferListRequest(manager->transferListTimestamp(keyAccountId)),
        QStringLiteral("transferlist.%1.xml").arg(keyAccountId),
        tr("Bearbeitungspreise update (%1)...").arg(manager->typeName(keyAccountId)));
}

ETNetworkingAction *ETNetworkingFactory::createCountryListAction(int keyAccount)
{
    return new ETNetworkingActionListRequest(keyAccount, QStringLiteral("countrylist_request"),
                                             ETOrderXMLBuilder().countryListRequest(),
                                             QStringLiteral("countrylist.xml"), tr("Länderauswahl update..."));
}

ETNetworkingAction *ETNetworkingFactory::createPaymentInfoAction(int keyAccount, bool temporary)
{
    return new ETNetworkingActionListRequest(
        keyAccount, QStringLiteral("paymentinfo_request"), ETOrderXMLBuilder().paymentInfoRequest(),
        temporary ? QStringLiteral("paymentinfo_tmp.xml") : QStringLiteral("paymentinfo.xml"),
        tr("Bezahlweisen update ..."));
}

QList<ETNetworkingAction *> ETNetworkingFactory::createProductUpdateActions()
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QList<ETNetworkingAction *> actions{createServerChoiceAction(manager->defaultKeyAccount())};
    bool first = true;
    for (int id : manager->keyAccountIds()) {
        actions << createSessionAction(id) << createArticleListAction(id) << createTransferListAction(id);
        if (first)
            actions << createCountryListAction(id) << createPaymentInfoAction(id, false);
        actions << createEndSessionAction(id, true);
        first = false;
    }
    return actions;
}
