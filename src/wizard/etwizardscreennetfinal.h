#pragma once

#include "wizard/etwizardscreenordersummary.h"

// The last page of the online order: the confirmation of the orders sent, with their
// order numbers, and the orders that could not be sent or were cancelled; "Bon Drucken"
// prints it.
class ETWizardScreenNetFinal : public ETWizardScreenOrderSummary
{
    Q_OBJECT

public:
    ETWizardScreenNetFinal(const QString &name, ETOrderWizard *wizard, bool final);

    bool appropriate() override;
    QString summaryText() override;
};
