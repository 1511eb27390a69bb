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
    ETCustomer::instance()->disconnect();
    return new ETOrderWizard;
}

ETOrderWizard *ETWizardFactoryApplication::createOrderWizard()
{
    const int inputSource = ETOrderGroup::instance()->inputSource();
    if (inputSource == 0)
        return createOnlineWizard();
    // Order CDs have no wizard in this build yet; like any other way without one, the
    // customer is told and the basket stays as it is.
    qWarning().noquote() << QStringLiteral("unknown InputSource in ETOrderTable: %1").arg(inputSource);
    ETRequesterController::instance()->showMessageBox(
        tr("Bestellung nicht möglich"),
        tr("<qt>Dieser Bestellweg wird nicht angeboten. Ihr Warenkorb bleibt unverändert.</qt>"),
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
