#include "wizard/etwizardfactory.h"

#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreenburn.h"
#include "wizard/etwizardscreenburnparameter.h"
#include "wizard/etwizardscreencdfinal.h"
#include "wizard/etwizardscreencdmailorderburn.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreenresume.h"
#include "wizard/etwizardscreenselectkeyaccount.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QDebug>
#include <QStackedWidget>

const QString ETWizardFactory::sendScreenName = QStringLiteral("sendViaNet");
const QString ETWizardFactory::finalNetScreenName = QStringLiteral("finalNetScreen");
const QString ETWizardFactory::resumeScreenName = QStringLiteral("resumeScreen");
const QString ETWizardFactory::keyAccountScreenName = QStringLiteral("selectkeyaccountscreen");
const QString ETWizardFactory::burnerScreenName = QStringLiteral("selectBurnerScreen");
const QString ETWizardFactory::mailOrderBurnScreenName = QStringLiteral("cdmailorderburn");
const QString ETWizardFactory::storeBurnScreenName = QStringLiteral("burnCDScreen");
const QString ETWizardFactory::finalCDScreenName = QStringLiteral("finalCDscreen");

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

void ETWizardFactory::addPaymentScreens(ETOrderWizard *, int)
{
}

void ETWizardFactory::addUserScreens(ETOrderWizard *wizard)
{
    addKeyAccountScreen(wizard);
}

void ETWizardFactory::addKeyAccountScreen(ETOrderWizard *wizard)
{
    wizard->addScreen(new ETWizardScreenSelectKeyAccount(keyAccountScreenName, wizard), true);
}

void ETWizardFactory::addSendScreens(ETOrderWizard *wizard, bool final)
{
    wizard->addScreen(new ETWizardScreenSendViaNet(sendScreenName, wizard), true);
    wizard->addScreen(new ETWizardScreenNetFinal(finalNetScreenName, wizard, final), true);
}

void ETWizardFactory::addCDMailOrderScreens(ETOrderWizard *wizard)
{
    wizard->addScreen(new ETWizardScreenBurnParameter(burnerScreenName, wizard, true), true);
    wizard->addScreen(new ETWizardScreenBurn(mailOrderBurnScreenName, wizard, true), false);
    wizard->addScreen(new ETWizardScreenCDMailOrderBurn(finalCDScreenName, wizard, false), false);
    wizard->addScreen(new ETWizardScreenNetFinal(finalNetScreenName, wizard, true), true);
}

void ETWizardFactory::addCDStoreScreens(ETOrderWizard *wizard)
{
    addCDStoreAddressScreen(wizard);
    wizard->addScreen(new ETWizardScreenBurnParameter(burnerScreenName, wizard, false), true);
    wizard->addScreen(new ETWizardScreenBurn(storeBurnScreenName, wizard, false), false);
    wizard->addScreen(new ETWizardScreenCDFinal(finalCDScreenName, wizard, true), false);
}

void ETWizardFactory::addCDStoreAddressScreen(ETOrderWizard *)
{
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
    ETCustomer::instance()->disconnect();
    ETOrderWizard *wizard = newWizard();
    wizard->setNetworkBranch(true);
    wizard->setUpdateCheck(true);
    wizard->setWindowTitle(tr("Assistent für die CD-Bestellung"));
    addUserScreens(wizard);
    addCDMailOrderScreens(wizard);
    enableFinishOnLastPage(wizard);
    ETNetworking::instance()->resetError();
    return wizard;
}

ETOrderWizard *ETWizardFactoryApplication::createCDStoreWizard()
{
    ETCustomer::instance()->disconnect();
    ETOrderWizard *wizard = newWizard();
    wizard->setCDForStore(true);
    wizard->setUpdateCheck(false);
    wizard->setWindowTitle(tr("Assistent für die CD-Bestellung"));
    addCDStoreScreens(wizard);
    enableFinishOnLastPage(wizard);
    return wizard;
}

ETOrderWizard *ETWizardFactoryApplication::createResumeWizard()
{
    ETCustomer::instance()->disconnect();
    ETOrderWizard *wizard = newWizard();
    wizard->setNetworkBranch(true);
    wizard->setUpdateCheck(true);
    wizard->setOrderBranch(true);
    wizard->setResume(true);
    wizard->setWindowTitle(tr("Assistent für die Onlinebestellung"));
    wizard->addScreen(new ETWizardScreenResume(resumeScreenName, wizard), true);
    addSendScreens(wizard, true);
    enableFinishOnLastPage(wizard);
    ETNetworking::instance()->resetError();
    return wizard;
}
