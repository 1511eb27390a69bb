#pragma once

#include "wizard/etwizardscreennetbranch.h"

#include <QUrl>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The first screen of the network branch: the customer signs on with e-mail address and
// password, or says that he is new, or that he forgot his password; a coupon code may go
// with it. Leaving it opens a session with the order server, checks the login and the
// coupon and brings the default key account's lists up to date; the choice sets the
// wizard's branch flags, which decide the screens that follow.
//
// How a new user or a forgotten password is handled comes from the customer
// configuration: the program's own screens, an e-mail address to write to, a web page to
// open (only http or https addresses are opened), or nothing. With central login the
// customer data is kept on the service's web site and the screen only signs on.
class ETWizardScreenLogin : public ETWizardScreenNetBranch
{
    Q_OBJECT

public:
    ETWizardScreenLogin(const QString &name, ETOrderWizard *wizard, bool centralLogin);
    ~ETWizardScreenLogin() override;

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;

    // The choices as the buttons stand now.
    bool registeredChosen() const;
    bool newUserChosen() const;
    bool passwordForgottenChosen() const;

    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *passwordEdit() const { return m_password; }
    // Null without coupons.
    QLineEdit *couponEdit() const { return m_coupon; }
    // Null unless the program's own password screens are used.
    QCheckBox *passwordForgottenBox() const { return m_forgotten; }
    // Null unless the program's own registration is used.
    QRadioButton *registeredButton() const { return m_registered; }
    QRadioButton *newUserButton() const { return m_newUser; }

    // The target of a sign-on option as a web page that may be opened: http or https with a
    // host; invalid for anything else.
    static QUrl openableTarget(const QString &target);

    // The server forgot the session the customer signed on to, and the program holds no
    // password to sign on again (or the server refused the one it held): the page says so
    // until he has signed on. A refused password leaves the password field.
    void askToSignOnAgain(bool passwordRefused = false);
    // The line that says why the page came back; hidden otherwise.
    QLabel *signOnAgainNotice() const { return m_signOnAgain; }

public slots:
    void enableRegisteredRadioButton(const QString &text);
    void openBrowserNewPassword();
    void openBrowserNewUser();

private:
    QWidget *createPasswordPart(QWidget *page);
    QWidget *createNewUserPart(QWidget *page);
    static void openTarget(const QString &target);

    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_coupon = nullptr;
    QCheckBox *m_forgotten = nullptr;
    QRadioButton *m_registered = nullptr;
    QRadioButton *m_newUser = nullptr;
    QButtonGroup *m_userGroup = nullptr;
    QLabel *m_signOnAgain = nullptr;
    bool m_centralLogin;
};
