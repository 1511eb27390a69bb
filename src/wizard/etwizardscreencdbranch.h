#pragma once

#include "wizard/etwizardscreenorder.h"

// The base of the screens of the order CD handed in at a store: they take part only in
// that wizard.
class ETWizardScreenCDBranch : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenCDBranch(const QString &name, ETOrderWizard *wizard);

    bool appropriate() override;
};
