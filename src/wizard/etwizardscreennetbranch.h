#pragma once

#include "wizard/etwizardscreenorder.h"

// The base of the screens that talk to the order server: they take part only in the
// wizards of the network branch.
class ETWizardScreenNetBranch : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenNetBranch(const QString &name, ETOrderWizard *wizard);

    bool appropriate() override;
};
