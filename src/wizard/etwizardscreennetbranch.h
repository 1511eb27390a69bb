#pragma once

#include "wizard/etwizardscreenorder.h"

#include <QList>

class ETNetworkingAction;

// The base of the screens that talk to the order server: they take part only in the
// wizards of the network branch.
class ETWizardScreenNetBranch : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenNetBranch(const QString &name, ETOrderWizard *wizard);

    bool appropriate() override;

protected:
    // Once the customer has signed on: every order of the basket that holds items is to be
    // sent, as the choice of key accounts leaves it when there is only one to choose.
    static void selectOrdersToSend();
    // A session and a login with these data for every key account but the default one
    // whose order holds items, so that its order can be sent too; empty when there is none.
    static QList<ETNetworkingAction *> orderSignOnActions(const QString &email, const QString &password);
};
