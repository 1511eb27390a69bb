#pragma once

#include <QObject>

class QDialog;

// Builder of the order wizards, one for each way an order can take. The root creates the
// factory once and keeps it; the order summary asks it for the wizard of the basket's
// order way, runs it modally and deletes it.
class ETWizardFactory : public QObject
{
    Q_OBJECT

public:
    ETWizardFactory();

    // The wizard for the basket's input source and delivery type; null when none can be
    // built. The caller owns it.
    virtual QDialog *createOrderWizard() = 0;
};

class ETWizardFactoryApplication : public ETWizardFactory
{
    Q_OBJECT

public:
    // Online orders get the online wizard; order CDs the mail-order wizard, or the store
    // wizard when the CD is handed in at a store (delivery type 0). Any other input source
    // builds nothing: the fault is logged and shown, and the basket stays as it is.
    QDialog *createOrderWizard() override;

    // The wizard of each order way; its screens are not part of the program yet, so there
    // is none.
    virtual QDialog *createOnlineWizard();
    virtual QDialog *createCDMailOrderWizard();
    virtual QDialog *createCDStoreWizard();
};
