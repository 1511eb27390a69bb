/*
 * Replaces the inherited network test with the wizard's order branch, asked at each call.
 */
#include "wizard/etwizardscreennetorderbranch.h"

ETWizardScreenNetOrderBranch::ETWizardScreenNetOrderBranch(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetBranch(name, wizard)
{
}

bool ETWizardScreenNetOrderBranch::appropriate()
{
    return isNetworkAndOrderBranch();
}
