/*
 * Replaces the inherited network test with the wizard's security branch, asked anew at each call.
 */
#include "wizard/etwizardscreennetsecuritybranch.h"

ETWizardScreenNetSecurityBranch::ETWizardScreenNetSecurityBranch(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetBranch(name, wizard)
{
}

bool ETWizardScreenNetSecurityBranch::appropriate()
{
    return isNetworkAndSecurityBranch();
}
