#pragma once

#include "wizard/etwizardscreennetbranch.h"

// The base of the screens on the order road of the network branch (registration, resume,
// sending): they take part once the customer goes on to order.
class ETWizardScreenNetOrderBranch : public ETWizardScreenNetBranch
{
    Q_OBJECT

public:
    ETWizardScreenNetOrderBranch(const QString &name, ETOrderWizard *wizard);

    bool appropriate() override;
};
