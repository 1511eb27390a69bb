#pragma once

#include "wizard/etwizardscreennetbranch.h"

// The base of the screens of a forgotten password: they take part once the customer asked
// for his security question on the login screen.
class ETWizardScreenNetSecurityBranch : public ETWizardScreenNetBranch
{
    Q_OBJECT

public:
    ETWizardScreenNetSecurityBranch(const QString &name, ETOrderWizard *wizard);

    bool appropriate() override;
};
