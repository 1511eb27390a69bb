#pragma once

#include "wizard/etwizardscreenorder.h"

class QCheckBox;

// A change of the login data: the e-mail address, the password and the security question,
// each only when its box is ticked. The screen is part of the road while the address screen's
// login-change box is ticked.
class ETWizardScreenChangePassword : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenChangePassword(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    QCheckBox *loginBox() const { return m_login; }
    QCheckBox *passwordBox() const { return m_password; }
    QCheckBox *securityBox() const { return m_security; }
    bool isActive() const { return m_active; }

public slots:
    void enableSecurity(bool enabled);
    void enableLogin(bool enabled);
    void enablePassword(bool enabled);
    bool loginCorrect();
    bool passwordCorrect();
    bool securityCorrect();
    void activateThisScreen(bool active);

private:
    void enableFields(const QStringList &keys, bool enabled);
    QString fieldText(const QString &key) const;

    QCheckBox *m_login;
    QCheckBox *m_password;
    QCheckBox *m_security;
    bool m_active = false;
};
