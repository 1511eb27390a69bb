#pragma once

#include "wizard/etwizardscreennetorderbranch.h"

class QLabel;

// The first page of the resume wizard, which the program opens at its start when an
// earlier upload was cut off: it says so and names the orders, and of an order whose finish
// went out unconfirmed that it may have arrived; Next leads to the send screen, which
// finishes the upload (or asks the server whether the finish arrived), and Cancel gives it
// up on the customer's word.
class ETWizardScreenResume : public ETWizardScreenNetOrderBranch
{
    Q_OBJECT

public:
    ETWizardScreenResume(const QString &name, ETOrderWizard *wizard);

    // The text, with the products, value and address of each interrupted order.
    bool atShow() override;
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};
