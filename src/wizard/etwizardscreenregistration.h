#pragma once

#include "wizard/etwizardscreennetorderbranch.h"

// The new customer's form: login, security question, name, address and telephone. Leaving
// it registers the customer with the order server and signs him on; once that succeeded the
// screen is no longer part of the road.
class ETWizardScreenRegistration : public ETWizardScreenNetOrderBranch
{
    Q_OBJECT

public:
    ETWizardScreenRegistration(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool appropriate() override;
};
