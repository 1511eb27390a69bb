/*
 * Assembles the wizard that fits the way the basket is ordered. createOrderWizard() picks the
 * online, CD store or CD mail-order wizard by the basket's input source and delivery type; the
 * resume wizard has to be asked for directly. Each of these is built in the same order: cut the
 * customer record's old connections, make the wizard, set its flags, add the screens and only then
 * enable the finish button on the last page. The order in which screens are added is the order of
 * the pages.
 */
#include "wizard/etwizardfactory.h"

#include "catalog/ettransferconfig.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreenaddress.h"
#include "wizard/etwizardscreenagb.h"
#include "wizard/etwizardscreenbankaccount.h"
#include "wizard/etwizardscreenbankaccountexternal.h"
#include "wizard/etwizardscreenburn.h"
#include "wizard/etwizardscreenburnparameter.h"
#include "wizard/etwizardscreencdfinal.h"
#include "wizard/etwizardscreencdmailorderburn.h"
#include "wizard/etwizardscreenchangepassword.h"
#include "wizard/etwizardscreencreditcard.h"
#include "wizard/etwizardscreenlogin.h"
#include "wizard/etwizardscreennetfinal.h"
#include "wizard/etwizardscreenpayment.h"
#include "wizard/etwizardscreenregistration.h"
#include "wizard/etwizardscreenresume.h"
#include "wizard/etwizardscreensecurityquestion.h"
#include "wizard/etwizardscreensecurityquestioninfo.h"
#include "wizard/etwizardscreenselectkeyaccount.h"
#include "wizard/etwizardscreensendvianet.h"
#include "wizard/etwizardscreenshippingaddress.h"
#include "wizard/etwizardscreenstoreselection.h"

#include <QCheckBox>

#include <QDebug>
#include <QStackedWidget>

// The names are keys: ETWizard::screenByName() compares them exactly, case included, and returns
// the first match, so a name should occur only once in a wizard.
const QString ETWizardFactory::loginScreenName = QStringLiteral("NetworkLoginScreen");
const QString ETWizardFactory::registrationScreenName = QStringLiteral("registration");
const QString ETWizardFactory::securityQuestionScreenName = QStringLiteral("securityQuestion");
const QString ETWizardFactory::securityInformationScreenName = QStringLiteral("securityInformation");
const QString ETWizardFactory::addressScreenName = QStringLiteral("addressScreen");
const QString ETWizardFactory::changePasswordScreenName = QStringLiteral("changepassword");
const QString ETWizardFactory::paymentScreenName = QStringLiteral("paymentScreenFrame");
const QString ETWizardFactory::creditCardScreenName = QStringLiteral("creditCardScreenFrame");
const QString ETWizardFactory::bankAccountScreenName = QStringLiteral("bankAccountScreenFrame");
const QString ETWizardFactory::bankAccountExternalScreenName = QStringLiteral("bankAccountScreenFrameExternal");
const QString ETWizardFactory::storeSelectionScreenName = QStringLiteral("storeSelect");
const QString ETWizardFactory::shippingAddressScreenName = QStringLiteral("Shippingaddress");
const QString ETWizardFactory::agbScreenName = QStringLiteral("agb");
const QString ETWizardFactory::sendScreenName = QStringLiteral("sendViaNet");
const QString ETWizardFactory::finalNetScreenName = QStringLiteral("finalNetScreen");
const QString ETWizardFactory::resumeScreenName = QStringLiteral("resumeScreen");
const QString ETWizardFactory::keyAccountScreenName = QStringLiteral("selectkeyaccountscreen");
const QString ETWizardFactory::burnerScreenName = QStringLiteral("selectBurnerScreen");
const QString ETWizardFactory::mailOrderBurnScreenName = QStringLiteral("cdmailorderburn");
const QString ETWizardFactory::storeBurnScreenName = QStringLiteral("burnCDScreen");
// Two wizards use this name for different screens: the store wizard for its last page, the
// mail-order wizard for the page before its final one.
const QString ETWizardFactory::finalCDScreenName = QStringLiteral("finalCDscreen");

ETWizardFactory::ETWizardFactory()
    : QObject(nullptr)
{
}

// Marks the page that is last at the time of the call, so it has to follow the last addScreen();
// an empty stack is left alone.
void ETWizardFactory::enableFinishOnLastPage(ETOrderWizard *wizard)
{
    QStackedWidget *pages = wizard->pageStack();
    if (pages->count() > 0)
        wizard->setFinishEnabled(pages->widget(pages->count() - 1), true);
}

// Adds the payment page only when there is something to choose or to explain, then a data page for
// each of the checked payment types that is both allowed and protected.
void ETWizardFactory::addPaymentScreens(ETOrderWizard *wizard, int inputSource)
{
    const ETTransferConfig *payment = ETTransferConfig::instance();
    ETOrderGroup *basket = ETOrderGroup::instance();
    bool choice = payment->isPaymentChoiceNeeded(inputSource);
    if (!choice) {
        // Without a payment page to choose on, the delivery type is settled here; this has to come
        // before deliveryType() is read for the protection check.
        basket->selectDefaultDeliveryType();
        // The one way there is sends card or bank data, which cannot go out now: the payment
        // page shows it unavailable and says why, and the order goes no further that way.
        choice = !ETNetworkingSettings::paymentTypeProtected(basket->deliveryType());
    }
    if (choice)
        wizard->addScreen(new ETWizardScreenPayment(paymentScreenName, wizard), true);
    // The card and bank screens only where their data is protected on its way.
    const auto offered = [payment, inputSource](int type) {
        // Both conditions count: a type allowed for the input source but not protected gets no
        // data page, though the payment page may still appear because of it.
        return payment->isPaymentAllowed(inputSource, type) && ETNetworkingSettings::paymentTypeProtected(type);
    };
    if (offered(1))
        wizard->addScreen(new ETWizardScreenCreditCard(creditCardScreenName, wizard), true);
    if (offered(2))
        wizard->addScreen(new ETWizardScreenBankAccount(bankAccountScreenName, wizard), true);
    if (offered(12))
        wizard->addScreen(new ETWizardScreenBankAccountExternal(bankAccountExternalScreenName, wizard), true);
    if (payment->isStoreSelectionAllowed(inputSource))
        wizard->addScreen(new ETWizardScreenStoreSelection(storeSelectionScreenName, wizard), true);
}

void ETWizardFactory::addUserScreens(ETOrderWizard *wizard)
{
    // With changes enabled, the registration, security question and password pages join in;
    // otherwise the address follows the login at once, and both screens get other constructor
    // flags.
    if (ETCustomerConfig::instance()->modifyEnabled()) {
        wizard->addScreen(new ETWizardScreenLogin(loginScreenName, wizard, false), true);
        wizard->addScreen(new ETWizardScreenRegistration(registrationScreenName, wizard), true);
        wizard->addScreen(new ETWizardScreenSecurityQuestion(securityQuestionScreenName, wizard), true);
        wizard->addScreen(new ETWizardScreenSecurityQuestionInfo(securityInformationScreenName, wizard), true);
        // Held in a local because two screens are wired together: toggling the box of the address
        // screen calls activateThisScreen() on the password screen. Qt drops the connection when
        // either end is destroyed.
        auto *address = new ETWizardScreenAddress(addressScreenName, wizard, false, true, true);
        wizard->addScreen(address, true);
        auto *password = new ETWizardScreenChangePassword(changePasswordScreenName, wizard);
        wizard->addScreen(password, true);
        QObject::connect(address->loginChangeBox(), &QCheckBox::toggled, password,
                         &ETWizardScreenChangePassword::activateThisScreen);
    } else {
        wizard->addScreen(new ETWizardScreenLogin(loginScreenName, wizard, true), true);
        wizard->addScreen(new ETWizardScreenAddress(addressScreenName, wizard, false, false, false), true);
    }
    addPaymentScreens(wizard, 0);
    wizard->addScreen(new ETWizardScreenShippingAddress(shippingAddressScreenName, wizard), true);
    addKeyAccountScreen(wizard);
    wizard->addScreen(new ETWizardScreenAGB(agbScreenName, wizard), true);
}

void ETWizardFactory::addKeyAccountScreen(ETOrderWizard *wizard)
{
    wizard->addScreen(new ETWizardScreenSelectKeyAccount(keyAccountScreenName, wizard), true);
}

// The send page comes directly before the final one; the flag is only passed through to the final
// screen.
void ETWizardFactory::addSendScreens(ETOrderWizard *wizard, bool final)
{
    wizard->addScreen(new ETWizardScreenSendViaNet(sendScreenName, wizard), true);
    wizard->addScreen(new ETWizardScreenNetFinal(finalNetScreenName, wizard, final), true);
}

void ETWizardFactory::addCDMailOrderScreens(ETOrderWizard *wizard)
{
    wizard->addScreen(new ETWizardScreenBurnParameter(burnerScreenName, wizard, true), true);
    // This page and the next have Back disabled, so from them the customer cannot return to the
    // burn parameters.
    wizard->addScreen(new ETWizardScreenBurn(mailOrderBurnScreenName, wizard, true), false);
    wizard->addScreen(new ETWizardScreenCDMailOrderBurn(finalCDScreenName, wizard, false), false);
    wizard->addScreen(new ETWizardScreenNetFinal(finalNetScreenName, wizard, true), true);
}

// No login, payment or send screen here: the store wizard takes an address, then the burn
// parameters, and burns.
void ETWizardFactory::addCDStoreScreens(ETOrderWizard *wizard)
{
    addCDStoreAddressScreen(wizard);
    wizard->addScreen(new ETWizardScreenBurnParameter(burnerScreenName, wizard, false), true);
    wizard->addScreen(new ETWizardScreenBurn(storeBurnScreenName, wizard, false), false);
    wizard->addScreen(new ETWizardScreenCDFinal(finalCDScreenName, wizard, true), false);
}

void ETWizardFactory::addCDStoreAddressScreen(ETOrderWizard *wizard)
{
    wizard->addScreen(new ETWizardScreenAddress(addressScreenName, wizard, true, false, true), true);
}

ETOrderWizard *ETWizardFactoryApplication::newWizard()
{
    return new ETOrderWizard;
}

// Returns null for an unknown input source, after telling the customer, so the caller has to check
// the result.
ETOrderWizard *ETWizardFactoryApplication::createOrderWizard()
{
    // The screens of an earlier wizard connected to the customer record; they are gone.
    ETCustomer::instance()->disconnect();
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // Source 0 is online whatever the delivery type; source 1 with delivery type 0 gives the store
    // wizard, and source 1 with type 2, say, the mail-order one.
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
    // The form fields of an earlier wizard's screens are gone with their connections.
    ETCustomer::instance()->disconnect();
    ETOrderWizard *wizard = newWizard();
    wizard->setNetworkBranch(true);
    wizard->setUpdateCheck(true);
    wizard->setWindowTitle(tr("Assistent für die Onlinebestellung"));
    addUserScreens(wizard);
    addSendScreens(wizard, true);
    // Comes after the last screen, since the finish flag is tied to the page and not to its
    // position.
    enableFinishOnLastPage(wizard);
    ETNetworking::instance()->resetError();
    return wizard;
}

ETOrderWizard *ETWizardFactoryApplication::createCDMailOrderWizard()
{
    // Without arguments, disconnect() cuts all connections to the customer record's signals,
    // whoever made them. It must run before the new screens are made, or it would cut theirs as
    // well.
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
    // Accepting this wizard then closes it without starting the program update check.
    wizard->setUpdateCheck(false);
    wizard->setWindowTitle(tr("Assistent für die CD-Bestellung"));
    addCDStoreScreens(wizard);
    enableFinishOnLastPage(wizard);
    return wizard;
}

// Picks up at the sending: a resume page stands in place of the login, address and payment pages,
// and the send and final pages follow as in the online wizard.
ETOrderWizard *ETWizardFactoryApplication::createResumeWizard()
{
    ETCustomer::instance()->disconnect();
    ETOrderWizard *wizard = newWizard();
    wizard->setNetworkBranch(true);
    wizard->setUpdateCheck(true);
    // The flags are set before the screens are made, so a screen can already read them in its
    // constructor.
    wizard->setOrderBranch(true);
    wizard->setResume(true);
    wizard->setWindowTitle(tr("Assistent für die Onlinebestellung"));
    wizard->addScreen(new ETWizardScreenResume(resumeScreenName, wizard), true);
    addSendScreens(wizard, true);
    enableFinishOnLastPage(wizard);
    ETNetworking::instance()->resetError();
    return wizard;
}
