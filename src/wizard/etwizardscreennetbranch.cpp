/*
 * Decides whether a screen takes part by asking the wizard through isNetworkBranch().
 */
#include "wizard/etwizardscreennetbranch.h"

ETWizardScreenNetBranch::ETWizardScreenNetBranch(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
}

bool ETWizardScreenNetBranch::appropriate()
{
    return isNetworkBranch();
}
