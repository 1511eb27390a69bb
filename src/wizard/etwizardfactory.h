#pragma once

#include <QObject>

class ETOrderWizard;

// Builds the order wizard for the way the basket is to be ordered: each way is a fixed list
// of screens in a fixed order, with flags in the wizard's state that let screens appear or
// disappear while the customer goes through it. Only the factory knows the screens' names
// and order. The root creates it once and keeps it; every wizard it returns is new and
// belongs to the caller, who runs it once with exec() and deletes it.
class ETWizardFactory : public QObject
{
    Q_OBJECT

public:
    // Screen names, by which the wizard finds its screens.
    static const QString sendScreenName;
    static const QString finalNetScreenName;

    ETWizardFactory();

    // The wizard for the basket's input source; null when the basket's order way has no
    // wizard (the customer was told, the basket is kept).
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
    ETOrderWizard *createOrderWizard() override;
    // The wizard of the online order.
    virtual ETOrderWizard *createOnlineWizard();

private:
    // A new wizard, after the customer record's signals were let go of: screens of an
    // earlier wizard connected to them.
    static ETOrderWizard *newWizard();
};
