#pragma once

#include "wizard/etwizardscreenbankaccount.h"

class QLabel;

// The bank account of an external direct debit (delivery type 12): owner and account, with
// the customer's address beside them.
class ETWizardScreenBankAccountExternal : public ETWizardScreenBankAccount
{
    Q_OBJECT

public:
    ETWizardScreenBankAccountExternal(const QString &name, ETOrderWizard *wizard);

    bool atShow() override;

    QLabel *addressLabel() const { return m_address; }

private:
    QLabel *m_address;
};
