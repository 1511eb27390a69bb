#pragma once

#include <QObject>

class ETOrderWizard;

// Builds the order wizard for the way the basket is to be ordered: each way is a fixed list
// of screens in a fixed order, with flags in the wizard's state that let screens appear or
// disappear while the customer goes through it. Only the factory knows the screens' names
// and order. The root creates it once and keeps it; the order summary asks it for the
// wizard of the basket's order way, runs it once with exec() and deletes it.
class ETWizardFactory : public QObject
{
    Q_OBJECT

public:
    // Screen names, by which the wizard finds its screens.
    static const QString sendScreenName;
    static const QString finalNetScreenName;

    ETWizardFactory();

    // The wizard for the basket's input source and delivery type; null when the basket's
    // order way has no wizard (the customer was told, the basket is kept). The caller owns it.
    virtual ETOrderWizard *createOrderWizard() = 0;
    // Offers the finish button on the wizard's last page.
    virtual void enableFinishOnLastPage(ETOrderWizard *wizard);
    // The send screen and the final screen of the online road; final makes the final
    // screen end the wizard.
    virtual void addSendScreens(ETOrderWizard *wizard, bool final);
};

class ETWizardFactoryApplication : public ETWizardFactory
{
    Q_OBJECT

public:
    // Online orders get the online wizard; order CDs the mail-order wizard, or the store
    // wizard when the CD is handed in at a store (delivery type 0). Any other input source
    // builds nothing: the fault is logged and shown, and the basket stays as it is.
    ETOrderWizard *createOrderWizard() override;

    virtual ETOrderWizard *createOnlineWizard();
    // The order CD's wizards are not part of the program yet: there is none.
    virtual ETOrderWizard *createCDMailOrderWizard();
    virtual ETOrderWizard *createCDStoreWizard();

private:
    static ETOrderWizard *newWizard();
};
