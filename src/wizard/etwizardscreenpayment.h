#pragma once

#include "wizard/etwizardscreenorder.h"

#include <QMap>

class QButtonGroup;
class QLabel;
class QRadioButton;

// How the order is paid and delivered: one radio button per delivery type of the payment
// configuration, by post or (for online orders) picked up and paid at a store. When the page
// appears the server says which types it takes now; the choice becomes the basket's delivery
// type and is remembered as "lastPayment". Card and debit types are offered only over https
// with the server certificate checked, and the page says so when it refuses them; without a
// usable choice the page is not complete.
class ETWizardScreenPayment : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenPayment(const QString &name, ETOrderWizard *wizard);
    ~ETWizardScreenPayment() override;

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    // Null for a type without a button.
    QRadioButton *button(int deliveryType) const { return m_buttons.value(deliveryType); }
    // The type of the checked button when it may be chosen; -1 when none is.
    int chosenType() const;

private:
    void offerProtectedTypesOnly();

    QMap<int, QRadioButton *> m_buttons;
    QButtonGroup *m_group;
    // Why card and debit are not offered; shown only then.
    QLabel *m_protectionNote;
};
