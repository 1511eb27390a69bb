#pragma once

#include "wizard/etwizardscreenorder.h"

class QCheckBox;

// Where a posted order goes: to the billing address, or to another address the customer
// gives here (sent with the order) or that the service already knows (the server's copy,
// left unchanged).
class ETWizardScreenShippingAddress : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenShippingAddress(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    QCheckBox *billingAddressBox() const { return m_billingAddress; }

public slots:
    void enableDisableFields(bool billingAddress);

private:
    QCheckBox *m_billingAddress;
};
