/*
 * Puts the fields for delivery type 12 on the shared bank page and refreshes the address label at
 * each showing.
 */
#include "wizard/etwizardscreenbankaccountexternal.h"

#include "order/etcustomer.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenBankAccountExternal::ETWizardScreenBankAccountExternal(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenBankAccount(name, wizard, 12)
{
    addCustomerField(QStringLiteral("accountowner"), 1, 1, false, true);
    addCustomerField(QStringLiteral("account"), 2, 1, false, true);
    m_address = new QLabel(page());
    m_address->setObjectName(QStringLiteral("addressLabel"));
    grid()->addWidget(m_address, 3, 1, 1, 4);
}

bool ETWizardScreenBankAccountExternal::atShow()
{
    const ETCustomer *customer = ETCustomer::instance();
    // The label shows rich text, so a character such as & in a street must be escaped to appear as
    // typed.
    const auto text = [customer](const char *key) { return customer->value(QLatin1String(key)).toHtmlEscaped(); };
    // This arg() fills the four markers in one pass, so a %1 inside an address is not replaced.
    m_address->setText(QStringLiteral("<qt>%1<br>%2<br>%3 %4</qt>")
                           .arg(tr("<b>Ihre Adresse lautet:</b>"), text("street"), text("zip"), text("city")));
    return true;
}
