#pragma once

#include "wizard/etwizardscreenorder.h"

// The bank account for a direct debit (delivery type 2). The values go into the customer
// record only when the form was changed; kept on this computer they go to the desktop keyring
// alone, never into the settings file.
class ETWizardScreenBankAccount : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenBankAccount(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool appropriate() override;

protected:
    // The grid of both bank screens with the intro, the owner note and the first rows.
    ETWizardScreenBankAccount(const QString &name, ETOrderWizard *wizard, int deliveryType);

private:
    int m_deliveryType;
};
