#pragma once

#include "wizard/etwizardscreennetsecuritybranch.h"

class QLabel;

// The end of a forgotten password: the new password went to the customer's e-mail address.
// The screen is final; the customer closes the wizard here.
class ETWizardScreenSecurityQuestionInfo : public ETWizardScreenNetSecurityBranch
{
    Q_OBJECT

public:
    ETWizardScreenSecurityQuestionInfo(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool atShow() override;

    QLabel *addressLabel() const { return m_address; }

private:
    QLabel *m_address;
};
