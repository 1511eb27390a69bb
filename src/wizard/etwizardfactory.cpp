#include "wizard/etwizardfactory.h"

#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "ui/etrequestercontroller.h"

#include <QDialog>

ETWizardFactory::ETWizardFactory()
    : QObject(nullptr)
{
}

QDialog *ETWizardFactoryApplication::createOrderWizard()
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

QDialog *ETWizardFactoryApplication::createOnlineWizard()
{
    qWarning("ETWizardFactoryApplication: kein Assistent für die Onlinebestellung");
    return nullptr;
}

QDialog *ETWizardFactoryApplication::createCDMailOrderWizard()
{
    qWarning("ETWizardFactoryApplication: kein Assistent für die CD-Bestellung per Post");
    return nullptr;
}

QDialog *ETWizardFactoryApplication::createCDStoreWizard()
{
    qWarning("ETWizardFactoryApplication: kein Assistent für die CD-Bestellung im Geschäft");
    return nullptr;
}
