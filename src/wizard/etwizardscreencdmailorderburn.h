#pragma once

#include "wizard/etwizardscreencdfinal.h"

// The page after the burn of the CD sent by mail: where the CD image was left or thanks for
// the burnt CD, and the address the CD goes to. It takes part in every visit of the CD-by-mail
// wizard; the confirmation of the registered orders follows it.
//
// The CD carries the orders selected on the key-account page, and only those count as sent:
// an order the customer left out stays in the basket.
class ETWizardScreenCDMailOrderBurn : public ETWizardScreenCDFinal
{
    Q_OBJECT

public:
    ETWizardScreenCDMailOrderBurn(const QString &name, ETOrderWizard *wizard, bool final);

    bool appropriate() override;

protected:
    QString finalText(const QString &imagePath) const override;
    void selectSentOrders() override;
};
