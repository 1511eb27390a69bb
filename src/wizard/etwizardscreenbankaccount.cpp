/*
 * Collects bank details on a page layout shared by two payment types. The protected constructor
 * builds the grid and remembers a delivery type, and the public constructors add their own fields
 * to it. The page takes part only while the order group has the remembered type, so at most one of
 * the two bank screens appears at a time.
 */
#include "wizard/etwizardscreenbankaccount.h"

#include "core/etapplicationconfig.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenBankAccount::ETWizardScreenBankAccount(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenBankAccount(name, wizard, 2)
{
    // The delegated constructor has already finished here, so the page and its grid exist when the
    // fields are added.
    addCustomerField(QStringLiteral("accountowner"), 1, 1, false, true);
    addCustomerField(QStringLiteral("account"), 2, 1, false, true);
    addCustomerField(QStringLiteral("bankleitzahl"), 3, 1, false, true);
    addCustomerField(QStringLiteral("bankname"), 4, 1, false, true);
}

ETWizardScreenBankAccount::ETWizardScreenBankAccount(const QString &name, ETOrderWizard *wizard, int deliveryType)
    : ETWizardScreenOrder(name, wizard)
    , m_deliveryType(deliveryType)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setRowStretch(0, 1);
    // Rows 0 and 5 and columns 0 and 5 have equal stretch, which keeps the fields between them
    // near the middle.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    auto *intro = new QLabel(tr("<qt>Bitte geben Sie bitte Ihre Bankverbindung ein.  Die Daten werden über eine "
                                "verschlüsselte Verbindung übertragen und nicht an Dritte weitergegeben.</qt>"),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 6, Qt::AlignVCenter);
    if (ETApplicationConfig::instance()->bankAccountOwnerHasToBeCustomer()) {
        auto *owner = new QLabel(QStringLiteral("<qt>") + tr("Der Kontoinhaber muss der Auftraggeber sein.")
                                     + QStringLiteral("</qt>"),
                                 page);
        owner->setObjectName(QStringLiteral("ownerNote"));
        owner->setWordWrap(true);
        grid->addWidget(owner, 5, 0, 1, 6, Qt::AlignVCenter);
    }
}

bool ETWizardScreenBankAccount::isComplete()
{
    return checkForm();
}

bool ETWizardScreenBankAccount::leaveForward()
{
    // An untouched form leaves the customer record alone; Next is allowed either way, since
    // isComplete() has already judged the fields.
    if (!formUnchanged())
        storeForm();
    return true;
}

// With delivery type 12 in the order group, the screen built for type 2 answers false and the
// external one may appear.
bool ETWizardScreenBankAccount::appropriate()
{
    // Asked again once the login has chosen the server: bank data only where it is protected.
    return (isCDForStore() || isNetworkAndOrderBranch()) && ETOrderGroup::instance()->deliveryType() == m_deliveryType
        && ETNetworkingSettings::paymentTypeProtected(m_deliveryType);
}
