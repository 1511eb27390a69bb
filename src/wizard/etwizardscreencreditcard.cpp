/*
 * Collects the card data for a payment by credit card. Each showing first fetches the card brands
 * from the server, then fills the brand box and last loads the customer's values into the form. A
 * change of brand makes the wizard check the form again, and leaving forward stores the form if it
 * was altered. Whether the screen takes part depends on the kind of order, the delivery type and
 * the protection of the payment data.
 */
#include "wizard/etwizardscreencreditcard.h"

#include "catalog/etcreditcardlist.h"
#include "core/etplatformindependent.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etorderwizard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

ETWizardScreenCreditCard::ETWizardScreenCreditCard(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(8, 1);

    auto *intro = new QLabel(tr("<qt><b>Die Sicherheit Ihrer Daten ist uns wichtig, daher werden diese "
                                "SSL-verschlüsselt übertragen und nicht an Dritte weitergegeben.</b> <p>Bitte geben Sie "
                                "die Daten Ihrer Kreditkarte ein. Geben Sie Ihre Kartennummer ohne Leerzeichen "
                                "ein.</qt>"),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 6, Qt::AlignVCenter);
    addCustomerField(QStringLiteral("cardowner"), 1, 1, false, true);
    addCustomerField(QStringLiteral("cardnumber"), 2, 1, false, true);
    addCustomerField(QStringLiteral("validuntil"), 3, 1, false, true);
    addCustomerField(QStringLiteral("cardtype"), 4, 1, false, true);
    addCustomerField(QStringLiteral("cardvalidationcode"), 5, 1, false, true);
    // Row 6 stays empty without the issue number; the help keeps row 7 either way.
    if (englishSalutations())
        addCustomerField(QStringLiteral("cardissuernumber"), 6, 1, false, true);
    // The brand is checked like the typed fields.
    if (QComboBox *box = cardTypeBox())
        connect(box, &QComboBox::currentIndexChanged, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));

    auto *help = new QWidget(page);
    help->setObjectName(QStringLiteral("cvcHelp"));
    auto *helpGrid = new QGridLayout(help);
    auto *what = new QLabel(tr("Der CVV/CVC (card verification value / code) ist ein Sicherheitsmerkmal, um "
                               "Kreditkarten-Missbrauch im Internet zu verhindern."),
                            help);
    what->setWordWrap(true);
    helpGrid->addWidget(what, 0, 0, 1, 2);
    auto *where = new QLabel(tr("<qt><ul><li>Visa / Mastercard: 3-stellige Prüfnummer in Unterschriftsfeld auf der "
                                "Rückseite der Kreditkarte.</li><li>American Express: 4-stellige Prüfnummer auf der "
                                "Vorderseite der Kreditkarte.</li></ul></qt>"),
                             help);
    where->setWordWrap(true);
    helpGrid->addWidget(where, 1, 0);
    auto *picture = new QLabel(help);
    picture->setPixmap(QPixmap(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/shared/cvc.png"))));
    helpGrid->addWidget(picture, 1, 1);
    grid->addWidget(help, 7, 0, 1, 6, Qt::AlignVCenter);
}

QComboBox *ETWizardScreenCreditCard::cardTypeBox() const
{
    // addCustomerField() creates the box, so it is looked up by name. Null means that there is
    // none or that it is no combo box, and the callers test for that.
    return qobject_cast<QComboBox *>(findChild(QStringLiteral("cardtypeEdit")));
}

bool ETWizardScreenCreditCard::isComplete()
{
    return checkForm();
}

bool ETWizardScreenCreditCard::leaveForward()
{
    if (!formUnchanged())
        storeForm();
    return true;
}

bool ETWizardScreenCreditCard::atShow()
{
    ETNetworkingController controller(ETNetworkingFactory::createCreditCardsAction(0));
    // Returning here leaves the brand box and the form untouched.
    if (!controller.runWithProgress())
        return false;
    ETCreditCardList *cards = ETCreditCardList::instance();
    cards->reload();
    if (QComboBox *box = cardTypeBox()) {
        // Filled anew on every showing; no brand is chosen until the customer or the record
        // names one.
        const QSignalBlocker quiet(box);
        // The blocker keeps the wizard from checking the form while the list is half built. It
        // ends with this block, so later changes of the brand are reported again.
        box->clear();
        box->addItems(cards->displayStrings());
        // addItems() on an empty box selects its first entry by itself; -1 takes that choice back.
        box->setCurrentIndex(-1);
    }
    // Must follow the filling, as a stored brand can only be selected once its entry exists.
    loadForm();
    return true;
}

// All three conditions must hold: one of the two order roads, delivery type 1 and protection for
// payment type 1. With any other delivery type the protection is not even asked for.
bool ETWizardScreenCreditCard::appropriate()
{
    // Asked again once the login has chosen the server: card data only where it is protected.
    return (isCDForStore() || isNetworkAndOrderBranch()) && ETOrderGroup::instance()->deliveryType() == 1
        && ETNetworkingSettings::paymentTypeProtected(1);
}
