#pragma once

#include <QObject>

class ETOrderWizard;

// Builds the order wizard for the way the basket is to be ordered: each way is a fixed list
// of screens in a fixed order, with flags in the wizard's state that let screens appear or
// disappear while the customer goes through it. Only the factory knows the screens' names
// and order. The root creates it once and keeps it; the order summary asks it for the
// wizard of the basket's order way, runs it once with exec() and deletes it, and the
// program's start asks it for the resume wizard when an upload was cut off.
class ETWizardFactory : public QObject
{
    Q_OBJECT

public:
    // Screen names, by which the wizard finds its screens.
    static const QString loginScreenName;
    static const QString registrationScreenName;
    static const QString securityQuestionScreenName;
    static const QString securityInformationScreenName;
    static const QString addressScreenName;
    static const QString changePasswordScreenName;
    static const QString paymentScreenName;
    static const QString creditCardScreenName;
    static const QString bankAccountScreenName;
    static const QString bankAccountExternalScreenName;
    static const QString storeSelectionScreenName;
    static const QString shippingAddressScreenName;
    static const QString agbScreenName;
    static const QString sendScreenName;
    static const QString finalNetScreenName;
    static const QString resumeScreenName;
    static const QString keyAccountScreenName;
    static const QString burnerScreenName;
    // The burn screen of the CD sent by mail, and of the CD for a store.
    static const QString mailOrderBurnScreenName;
    static const QString storeBurnScreenName;
    static const QString finalCDScreenName;

    ETWizardFactory();

    // The wizard for the basket's input source and delivery type; null when the basket's
    // order way has no wizard (the customer was told, the basket is kept). The caller owns it.
    virtual ETOrderWizard *createOrderWizard() = 0;
    // The wizard that finishes an upload an earlier run left; the caller owns it.
    virtual ETOrderWizard *createResumeWizard() = 0;
    // Offers the finish button on the wizard's last page.
    virtual void enableFinishOnLastPage(ETOrderWizard *wizard);
    // The choice of payment when the configuration offers more than one type for the input
    // source (otherwise the basket takes its default type at once), and the detail screen of
    // every type it allows: credit card, direct debit, external debit, store. Card and bank
    // screens only when their data may go out (https, certificate checked); when the one type
    // configured needs such a screen and may not, the payment page is built to say so.
    virtual void addPaymentScreens(ETOrderWizard *wizard, int inputSource);
    // Login, registration and forgotten password, the address and the change of the login
    // data (only the login and a read-only address when the customer data is kept centrally),
    // then the payment screens of online orders, the shipping address, the key-account
    // choice and the terms.
    virtual void addUserScreens(ETOrderWizard *wizard);
    // The page on which the customer confirms the orders of each key account.
    virtual void addKeyAccountScreen(ETOrderWizard *wizard);
    // The send screen and the final screen of the online road; final makes the final
    // screen end the wizard.
    virtual void addSendScreens(ETOrderWizard *wizard, bool final);
    // Burner choice, burn, the page about the CD to mail and the confirmation of the orders.
    virtual void addCDMailOrderScreens(ETOrderWizard *wizard);
    // The address page (with e-mail and coupon), burner choice, burn and the last page
    // about handing the CD in.
    virtual void addCDStoreScreens(ETOrderWizard *wizard);
    // The address screen of the CD for a store: with e-mail and coupon fields, editable.
    virtual void addCDStoreAddressScreen(ETOrderWizard *wizard);
};

class ETWizardFactoryApplication : public ETWizardFactory
{
    Q_OBJECT

public:
    // Online orders get the online wizard; order CDs the mail-order wizard, or the store
    // wizard when the CD is handed in at a store (delivery type 0). Any other input source
    // builds nothing: the fault is logged and shown, and the basket stays as it is.
    ETOrderWizard *createOrderWizard() override;
    ETOrderWizard *createResumeWizard() override;

    virtual ETOrderWizard *createOnlineWizard();
    virtual ETOrderWizard *createCDMailOrderWizard();
    // Never touches the order servers.
    virtual ETOrderWizard *createCDStoreWizard();

private:
    static ETOrderWizard *newWizard();
};
