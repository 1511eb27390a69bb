#pragma once

#include "wizard/etwizardscreenorder.h"

class QComboBox;

// The credit card of a card payment (delivery type 1): owner, number, expiry, brand and the
// verification code (and the issue number in country 7). The brands come fresh from the
// server whenever the page appears; the customer picks one himself, none is taken for him.
// The values stay in the customer record of this session only.
class ETWizardScreenCreditCard : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenCreditCard(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    QComboBox *cardTypeBox() const;
};
