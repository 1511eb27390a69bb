/*
 * Lets a customer change login, password and security question on the server, in any combination.
 * Each tick box enables its own fields and has the wizard check its state again; a ticked part
 * must be filled in, an unticked one is ignored. leaveForward() sends the ticked changes in one
 * action and copies a new e-mail address or password into the customer record only after that has
 * succeeded. The screen stays out of the wizard until activateThisScreen() switches it on.
 */
#include "wizard/etwizardscreenchangepassword.h"

#include "order/etcustomer.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

ETWizardScreenChangePassword::ETWizardScreenChangePassword(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(8);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(10, 1);

    auto *intro = new QLabel(tr("Auf diesem Bildschirm können Sie Login und Passwort ändern. Wählen Sie aus, was Sie "
                                "ändern wollen und tragen Sie entsprechende neue Werte ein. Falls ein Punkt angekreuzt "
                                "ist, müssen die entsprechenden Felder ausgefüllt sein."),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 1, 1, 4);
    m_login = new QCheckBox(tr("Login ändern"), page);
    m_login->setObjectName(QStringLiteral("changeLogin"));
    m_password = new QCheckBox(tr("Passwort ändern"), page);
    m_password->setObjectName(QStringLiteral("changePassword"));
    m_security = new QCheckBox(tr("Sicherheitsfrage ändern"), page);
    m_security->setObjectName(QStringLiteral("changeSecurity"));
    grid->addWidget(m_login, 1, 1, 1, 3);
    addCustomerField(QStringLiteral("email"), 2, 2, false, false);
    grid->addWidget(m_password, 3, 1, 1, 3);
    addCustomerField(QStringLiteral("password"), 4, 2, false, false);
    addCustomerField(QStringLiteral("passwordCheck"), 5, 2, false, false);
    grid->addWidget(m_security, 6, 1, 1, 3);
    addCustomerField(QStringLiteral("securityQ"), 7, 2, false, false);
    addCustomerField(QStringLiteral("securityA"), 8, 2, false, false);

    // toggled also fires when code changes a box, so the fields follow the resets in atShow() as
    // well.
    connect(m_login, &QCheckBox::toggled, this, &ETWizardScreenChangePassword::enableLogin);
    connect(m_password, &QCheckBox::toggled, this, &ETWizardScreenChangePassword::enablePassword);
    connect(m_security, &QCheckBox::toggled, this, &ETWizardScreenChangePassword::enableSecurity);
}

void ETWizardScreenChangePassword::enableFields(const QStringList &keys, bool enabled)
{
    for (const QString &key : keys) {
        for (const QString &suffix : {QStringLiteral("Description"), QStringLiteral("Edit")}) {
            // The widgets are found by object name, the key plus Description or Edit, such as
            // emailEdit. A name without a widget is skipped silently, so a renamed key would leave
            // its field as it was.
            if (auto *widget = qobject_cast<QWidget *>(findChild(key + suffix)))
                widget->setEnabled(enabled);
        }
    }
    wizard()->checkIntegrity();
}

void ETWizardScreenChangePassword::enableLogin(bool enabled)
{
    enableFields({QStringLiteral("email")}, enabled);
}

void ETWizardScreenChangePassword::enablePassword(bool enabled)
{
    enableFields({QStringLiteral("password"), QStringLiteral("passwordCheck")}, enabled);
}

void ETWizardScreenChangePassword::enableSecurity(bool enabled)
{
    enableFields({QStringLiteral("securityQ"), QStringLiteral("securityA")}, enabled);
}

QString ETWizardScreenChangePassword::fieldText(const QString &key) const
{
    // Without a line edit of that name the result is empty, so a missing field counts as not
    // filled in.
    const auto *edit = qobject_cast<QLineEdit *>(findChild(key + QStringLiteral("Edit")));
    return edit ? edit->text() : QString();
}

bool ETWizardScreenChangePassword::loginCorrect()
{
    return !m_login->isChecked() || !fieldText(QStringLiteral("email")).isEmpty();
}

// An unticked box passes whatever the fields hold. When ticked, abc and abc pass, abc and abd
// fail, and two empty fields fail although they match.
bool ETWizardScreenChangePassword::passwordCorrect()
{
    if (!m_password->isChecked())
        return true;
    const QString password = fieldText(QStringLiteral("password"));
    return !password.isEmpty() && password == fieldText(QStringLiteral("passwordCheck"));
}

bool ETWizardScreenChangePassword::securityCorrect()
{
    return !m_security->isChecked()
        || (!fieldText(QStringLiteral("securityQ")).isEmpty() && !fieldText(QStringLiteral("securityA")).isEmpty());
}

void ETWizardScreenChangePassword::activateThisScreen(bool active)
{
    m_active = active;
}

bool ETWizardScreenChangePassword::isComplete()
{
    return loginCorrect() && passwordCorrect() && securityCorrect();
}

bool ETWizardScreenChangePassword::atShow()
{
    for (QCheckBox *box : {m_login, m_password, m_security})
        box->setChecked(false);
    // Unticking a box that is already unticked sends no signal, so on the first showing the slots
    // would not run; the fields are therefore disabled here in any case.
    enableFields({QStringLiteral("email"), QStringLiteral("password"), QStringLiteral("passwordCheck"),
                  QStringLiteral("securityQ"), QStringLiteral("securityA")},
                 false);
    return true;
}

bool ETWizardScreenChangePassword::appropriate()
{
    return m_active && isNetworkAndOrderBranch();
}

bool ETWizardScreenChangePassword::leaveForward()
{
    const bool login = m_login->isChecked();
    const bool password = m_password->isChecked();
    const bool security = m_security->isChecked();
    // Without a ticked box there is nothing to send, and the customer moves on without a network
    // call.
    if (!login && !password && !security)
        return true;
    const QString email = fieldText(QStringLiteral("email"));
    const QString newPassword = fieldText(QStringLiteral("password"));
    // The texts of unticked parts are passed on too; the three flags tell which of them count.
    ETNetworkingController controller(ETNetworkingFactory::createPasswordChangeAction(
        0, login, password, security, email, newPassword, fieldText(QStringLiteral("securityQ")),
        fieldText(QStringLiteral("securityA"))));
    if (!controller.runWithProgress())
        return false;
    ETCustomer *customer = ETCustomer::instance();
    // Reached only after a successful run, so a failed change leaves the old values in the record.
    // The security question and answer are not copied into it here.
    if (login)
        customer->setValue(QStringLiteral("email"), email);
    if (password)
        customer->setValue(QStringLiteral("password"), newPassword);
    return true;
}
