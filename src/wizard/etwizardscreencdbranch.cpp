/*
 * Makes a screen take part only when isCDForStore() holds; subclasses may widen this.
 */
#include "wizard/etwizardscreencdbranch.h"

ETWizardScreenCDBranch::ETWizardScreenCDBranch(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
}

bool ETWizardScreenCDBranch::appropriate()
{
    return isCDForStore();
}
