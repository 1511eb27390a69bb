#pragma once

#include "wizard/etwizardscreenorder.h"

class QCheckBox;

// The customer's postal address (in the form of country 7 with district, county and the
// postcode after the city). In the network branch the server's copy is fetched when the page
// appears and a changed form is sent back when it is left; an unchanged form sends nothing.
// With the contact part the screen also asks for the e-mail address and a coupon and may keep
// the data on this computer; with the login-change part a tick leads to the password screen.
class ETWizardScreenAddress : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenAddress(const QString &name, ETOrderWizard *wizard, bool withContact, bool withLoginChange,
                          bool editable);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    // Null without the contact part.
    QCheckBox *saveDataBox() const { return m_saveData; }
    // Null without the login-change part.
    QCheckBox *loginChangeBox() const { return m_loginChange; }

private:
    QCheckBox *m_saveData = nullptr;
    QCheckBox *m_loginChange = nullptr;
};
