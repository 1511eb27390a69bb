#pragma once

#include "ui/etpreferencestab.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Netzwerk": no proxy, the system's proxy, or an own HTTP proxy with optional
// authentication. The password goes only to the network settings, which keep it in the
// desktop keyring.
class ETPreferencesProxy : public ETPreferencesTab
{
    Q_OBJECT

public:
    explicit ETPreferencesProxy(QWidget *parent = nullptr);

    enum Choice { NoProxy = 0, OwnProxy = 1, SystemProxy = 2 };

    QButtonGroup *choiceGroup() const { return m_choice; }
    QLineEdit *hostEdit() const { return m_host; }
    QLineEdit *portEdit() const { return m_port; }
    QCheckBox *authenticationCheckBox() const { return m_useAuth; }
    QComboBox *modeBox() const { return m_mode; }
    QLineEdit *loginEdit() const { return m_login; }
    QLineEdit *passwordEdit() const { return m_password; }

public slots:
    void applySettings(bool store) override;
    void readSettings() override;
    void enableProxyAuthWidgets(bool on);
    void enableMyProxy(bool);
    void enableMyProxy();

private:
    QButtonGroup *m_choice;
    QRadioButton *m_ownProxy;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QCheckBox *m_useAuth;
    QComboBox *m_mode;
    QLineEdit *m_login;
    QLineEdit *m_password;
    QList<QWidget *> m_hostWidgets;
    QList<QWidget *> m_authWidgets;
};
