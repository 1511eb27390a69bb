#include "wizard/etwizardfactory.h"

#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QDebug>
#include <QStackedWidget>

const QString ETWizardFactory::sendScreenName = QStringLiteral("sendViaNet");
const QString ETWizardFactory::finalNetScreenName = QStringLiteral("finalNetScreen");

ETWizardFactory::ETWizardFactory()
    : QObject(nullptr)
{
}

void ETWizardFactory::enableFinishOnLastPage(ETOrderWizard *wizard)
{
    QStackedWidget *pages = wizard->pageStack();
    if (pages->count() > 0)
        wizard->setFinishEnabled(pages->widget(pages->count() - 1), true);
}

void ETWizardFactory::addSendScreens(ETOrderWizard *wizard, bool final)
{
    wizard->addScreen(new ETWizardScreenSendViaNet(sendScreenName, wizard), true);
    wizard->addScreen(new ETWizardScreenNetFinal(finalNetScreenName, wizard, final), true);
}

ETOrderWizard *ETWizardFactoryApplication::newWizard()
{
    return new ETOrderWizard;
}

ETOrderWizard *ETWizardFactoryApplication::createOrderWizard()
{
    // The screens of an earlier wizard connected to the customer record; they are gone.
    ETCustomer::instance()->disconnect();
    const ETOrderGroup *basket = ETOrderGroup::instance();
    switch (basket->inputSource()) {
    case 0:
        return createOnlineWizard();
    case 1:
        return basket->deliveryType() == 0 ? createCDStoreWizard() : createCDMailOrderWizard();
    default:
        break;
    }
    qCritical("unknown InputSource in ETOrderTable: %d", basket->inputSource());
    ETRequesterController *requester = ETRequesterController::instance();
    requester->showMessageBox(requester->titleAttention(),
                              tr("Der gewählte Bestellweg ist unbekannt. Bitte wählen Sie einen anderen Bestellweg."),
                              ETRequesterController::Warning, ETRequesterController::Ok);
    return nullptr;
}

ETOrderWizard *ETWizardFactoryApplication::createOnlineWizard()
{
    ETOrderWizard *wizard = newWizard();
    wizard->setNetworkBranch(true);
    wizard->setUpdateCheck(true);
    wizard->setWindowTitle(tr("Assistent für die Onlinebestellung"));
    addSendScreens(wizard, true);
    enableFinishOnLastPage(wizard);
    ETNetworking::instance()->resetError();
    return wizard;
}

ETOrderWizard *ETWizardFactoryApplication::createCDMailOrderWizard()
{
    qWarning("ETWizardFactoryApplication: kein Assistent für die CD-Bestellung per Post");
    return nullptr;
}

ETOrderWizard *ETWizardFactoryApplication::createCDStoreWizard()
{
    qWarning("ETWizardFactoryApplication: kein Assistent für die CD-Bestellung im Geschäft");
    return nullptr;
}
