/*
 * Asks how the customer wants to enter: with an existing account, as a new user or with a
 * forgotten password. Which of these choices exist depends on the central login flag and the
 * customer configuration; a choice that is not offered has no widget, and the small query methods
 * take that into account. leaveForward() turns the choice into branch flags of the wizard and one
 * queue of network actions, and reloads products and discounts once these have run.
 * askToSignOnAgain() leads back to a plain login when the server no longer knows the session.
 */
#include "wizard/etwizardscreenlogin.h"

#include "catalog/etcoupon.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etwidgetfactory.h"
#include "wizard/etorderwizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QLabel *loginWrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The address of an e-mail sign-on option as it is shown: the text, without "mailto:".
QString loginMailAddress(const QString &target)
{
    // Trimming comes first, or a leading blank would hide the prefix. MailTo:name becomes name, as
    // the test ignores case and the prefix has 7 characters. The result is escaped because it is
    // put into rich text.
    QString address = target.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toHtmlEscaped();
}

} // namespace

ETWizardScreenLogin::ETWizardScreenLogin(const QString &name, ETOrderWizard *wizard, bool centralLogin)
    : ETWizardScreenNetBranch(name, wizard)
    , m_centralLogin(centralLogin)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(10);
    grid->setContentsMargins(25, 25, 25, 25);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 10);
    grid->setRowStretch(4, 1);
    grid->setRowStretch(6, 3);

    const ETWidgetFactory *widgets = ETWidgetFactory::instance();
    m_email = widgets->createLineEdit(25, page, QStringLiteral("emailEdit"), wizard);
    m_email->setMaxLength(129);
    m_password = widgets->createLineEdit(8, page, QStringLiteral("PasswordEdit"), wizard);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(32);
    auto *emailLabel = new QLabel(tr("eMail Addresse"), page);
    emailLabel->setObjectName(QStringLiteral("email"));
    auto *passwordLabel = new QLabel(tr("Passwort"), page);
    passwordLabel->setObjectName(QStringLiteral("Passwort"));
    grid->addWidget(emailLabel, 1, 1, Qt::AlignRight);
    grid->addWidget(m_email, 1, 2, Qt::AlignLeft);
    grid->addWidget(passwordLabel, 2, 1, Qt::AlignRight);
    grid->addWidget(m_password, 2, 2, Qt::AlignLeft);

    const ETCustomerConfig *config = ETCustomerConfig::instance();
    // The central login offers neither radio buttons nor a password or registration part, so only
    // the login itself remains.
    if (centralLogin) {
        grid->addWidget(loginWrappedLabel(tr("<qt>Bitte geben loggen Sie sich ein:</qt>"), page), 0, 1, 1, 2);
        grid->addWidget(loginWrappedLabel(tr("<qt>Sie können sich über unsere Internetseite bei der zentralen "
                                             "Loginverwaltung anmelden, bzw. dort auch ihre Benutzerdaten ändern.</qt>"),
                                          page),
                        5, 1, 1, 2);
    } else {
        // Only with registration in the program itself are there two roads to choose from, so only
        // then are the radio buttons made. Otherwise registeredChosen() takes the login as chosen.
        const bool ownRegistration = config->userAddStrategy() == ETCustomerConfig::OwnScreens;
        if (ownRegistration) {
            m_newUser = new QRadioButton(page);
            m_newUser->setObjectName(QStringLiteral("newUserButton"));
            m_newUser->setChecked(true);
            // The group has no parent, so the destructor has to delete it.
            m_userGroup = new QButtonGroup;
            m_userGroup->setExclusive(true);
            m_userGroup->addButton(m_newUser);
            m_registered = new QRadioButton(page);
            m_registered->setObjectName(QStringLiteral("registeredButton"));
            m_userGroup->addButton(m_registered);
            grid->addWidget(m_newUser, 5, 0);
            grid->addWidget(m_registered, 0, 0);
            // clicked does not fire for setChecked(), which is why enableRegisteredRadioButton()
            // calls checkIntegrity() itself.
            connect(m_newUser, &QRadioButton::clicked, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
            connect(m_registered, &QRadioButton::clicked, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
        }
        grid->addWidget(loginWrappedLabel(tr("<qt>Ich habe schon ein Benutzerkonto. Deshalb kann ich mich durch "
                                             "Eingabe meiner E-Mail-Adresse und meines Passworts beim System "
                                             "anmelden.</qt>"),
                                          page),
                        0, 1, 1, 2);
        QWidget *passwordPart = createPasswordPart(page);
        if (ownRegistration)
            grid->addWidget(passwordPart, 3, 2);
        else
            grid->addWidget(passwordPart, 3, 1, 1, 2);
        grid->addWidget(createNewUserPart(page), 5, 1, 1, 2);
    }

    // Without coupons there is no input field, and leaveForward() passes on a coupon for which no
    // code was set.
    if (ETApplicationConfig::instance()->enableCoupons()) {
        QLabel *intro = loginWrappedLabel(
            tr("<qt>Sofern Sie über einen Gutschein verfügen, geben Sie bitte Ihre Gutscheinnummer ein.</qt>"), page);
        intro->setObjectName(QStringLiteral("coupon"));
        grid->addWidget(intro, 7, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("<qt>") + tr("Gutscheinnummer") + QStringLiteral("</qt>"), page), 8,
                        0, 1, 2);
        m_coupon = widgets->createLineEdit(16, page, QStringLiteral("couponEdit"), wizard);
        m_coupon->setMaxLength(16);
        grid->addWidget(m_coupon, 8, 2, Qt::AlignLeft);
    }

    // In the row that only stretches otherwise, under the fields it asks for; its text says
    // why when it is shown.
    m_signOnAgain = loginWrappedLabel(QString(), page);
    m_signOnAgain->setObjectName(QStringLiteral("signOnAgainNotice"));
    m_signOnAgain->hide();
    grid->addWidget(m_signOnAgain, 4, 1, 1, 2);

    // textChanged also fires for setText(), so an e-mail address filled in by atShow() already
    // switches from new user to registered.
    connect(m_email, &QLineEdit::textChanged, this, &ETWizardScreenLogin::enableRegisteredRadioButton);
    connect(m_password, &QLineEdit::textChanged, this, &ETWizardScreenLogin::enableRegisteredRadioButton);
}

ETWizardScreenLogin::~ETWizardScreenLogin()
{
    delete m_userGroup;
}

QWidget *ETWizardScreenLogin::createPasswordPart(QWidget *page)
{
    const ETCustomerConfig *config = ETCustomerConfig::instance();
    // Each strategy gives back a widget, if only an empty one, so that the caller can place it
    // without a test. The tick box exists only for OwnScreens; with the other strategies a
    // forgotten password is no road of this wizard.
    switch (config->passwordStrategy()) {
    case ETCustomerConfig::OwnScreens:
        m_forgotten = new QCheckBox(tr("Passwort vergessen!"), page);
        m_forgotten->setObjectName(QStringLiteral("passwordForgotten"));
        connect(m_forgotten, &QCheckBox::clicked, wizard(), qOverload<>(&ETOrderWizard::checkIntegrity));
        return m_forgotten;
    case ETCustomerConfig::SendEmail: {
        auto *label = new QLabel(tr("Passwort vergessen? Senden Sie bitte eine Email an <em>%1</em>.")
                                     .arg(loginMailAddress(config->passwordTarget())),
                                 page);
        label->setTextFormat(Qt::RichText);
        return label;
    }
    case ETCustomerConfig::GotoUrl: {
        auto *row = new QWidget(page);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(new QLabel(tr("<b>Passwort vergessen?</b>"), row));
        auto *button = new QPushButton(tr("Passwort erneuern"), row);
        button->setObjectName(QStringLiteral("newPasswordButton"));
        connect(button, &QPushButton::clicked, this, &ETWizardScreenLogin::openBrowserNewPassword);
        layout->addWidget(button);
        layout->addStretch();
        return row;
    }
    default:
        return new QWidget(page);
    }
}

QWidget *ETWizardScreenLogin::createNewUserPart(QWidget *page)
{
    const ETCustomerConfig *config = ETCustomerConfig::instance();
    switch (config->userAddStrategy()) {
    case ETCustomerConfig::OwnScreens:
        return loginWrappedLabel(tr("<qt>Ich bin ein neuer Benutzer.</qt>"), page);
    case ETCustomerConfig::SendEmail: {
        auto *row = new QWidget(page);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(5, 5, 5, 5);
        auto *label = new QLabel(tr("Wollen Sie sich neu anmelden? Senden Sie bitte eine Email an <em>%1</em>.")
                                     .arg(loginMailAddress(config->userAddTarget())),
                                 row);
        label->setTextFormat(Qt::RichText);
        layout->addWidget(label);
        return row;
    }
    case ETCustomerConfig::GotoUrl: {
        auto *row = new QWidget(page);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(new QLabel(tr("Neuer Benutzer?"), row));
        auto *button = new QPushButton(tr("Neuen Benutzer anmelden"), row);
        button->setObjectName(QStringLiteral("newUserLinkButton"));
        connect(button, &QPushButton::clicked, this, &ETWizardScreenLogin::openBrowserNewUser);
        layout->addWidget(button);
        layout->addStretch();
        return row;
    }
    default:
        return new QWidget(page);
    }
}

bool ETWizardScreenLogin::registeredChosen() const
{
    // Without radio buttons the login is the only road and counts as chosen.
    return !m_registered || m_registered->isChecked();
}

bool ETWizardScreenLogin::newUserChosen() const
{
    return m_newUser && m_newUser->isChecked();
}

bool ETWizardScreenLogin::passwordForgottenChosen() const
{
    // A tick counts only on the registered road: one left behind after a switch to new user has no
    // effect.
    return m_forgotten && m_forgotten->isChecked() && registeredChosen();
}

// A new user needs no input, a forgotten password only the e-mail address, a login both fields.
// The address is tested before the forgotten password, because that road cannot do without it.
bool ETWizardScreenLogin::isComplete()
{
    if (newUserChosen())
        return true;
    if (m_email->text().isEmpty())
        return false;
    if (passwordForgottenChosen())
        return true;
    return !m_password->text().isEmpty();
}

bool ETWizardScreenLogin::leaveForward()
{
    const bool newUser = newUserChosen();
    const bool forgotten = passwordForgottenChosen();
    ETOrderWizard *orderWizard = wizard();
    // The flags are set before the network run and set again on every try. Security and order
    // branch exclude each other: a forgotten password gives security true and order false, a login
    // or a new user the reverse.
    orderWizard->setNewUser(newUser);
    orderWizard->setSecurityBranch(forgotten);
    orderWizard->setOrderBranch(!forgotten);

    ETCoupon coupon;
    // simplified() cuts blanks at the ends and reduces inner runs to one, so two blanks between AB
    // and 12 become a single one.
    if (m_coupon)
        coupon.setCode(m_coupon->text().simplified());

    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const int defaultKeyAccount = manager->defaultKeyAccount();
    QList<ETNetworkingAction *> actions;
    const bool login = !newUser && !forgotten;
    if (!login) {
        if (forgotten)
            orderWizard->setEmail(m_email->text());
        // No login on this road: a session the server forgets is opened anew without one.
        manager->setSignedOn(defaultKeyAccount, false);
        actions = ETNetworkingFactory::createSessionActions(0, coupon);
    } else {
        // The settings are read before the two values are changed, so that writing them back keeps
        // the other values as stored. This happens before the login runs, whatever its outcome.
        ETCustomer *customer = ETCustomer::instance();
        customer->readSettings();
        customer->setValue(QStringLiteral("email"), m_email->text());
        customer->setValue(QStringLiteral("password"), m_password->text());
        customer->writeSettings();
        orderWizard->setEmail(m_email->text());
        actions = ETNetworkingFactory::createLoginActions(0, m_email->text(), m_password->text(), coupon);
    }
    // Queued behind the session or login actions, so that one run with one progress display covers
    // everything.
    actions << ETNetworkingFactory::createPriceListActions(defaultKeyAccount);

    ETNetworkingController controller(actions);
    // A failed run ends here: the product lists and discounts are not reloaded, and a sign-on
    // notice stays visible.
    if (!controller.runWithProgress())
        return false;
    m_signOnAgain->hide();
    // Comes after the run because that fetches the price lists for the default key account.
    ETProductRegistry::instance()->loadProductLists();
    ETDiscountInfo::reloadAll();
    return true;
}

bool ETWizardScreenLogin::atShow()
{
    ETCustomer *customer = ETCustomer::instance();
    customer->readSettings();
    // Only the address is filled in; the password field is left as it is.
    m_email->setText(customer->value(QStringLiteral("email")));
    return true;
}

// Leaves the login as the chosen road: checking the registered button releases the new-user button
// through the exclusive group, and the tick for a forgotten password goes, so isComplete() asks
// for address and password again. The notice stays until a later run in leaveForward() succeeds.
void ETWizardScreenLogin::askToSignOnAgain(bool passwordRefused)
{
    m_signOnAgain->setText(
        passwordRefused
            ? tr("<qt><b>Der Server kennt Ihre Anmeldung nicht mehr, und er hat das Passwort nicht angenommen, mit "
                 "dem das Programm Sie erneut anmelden wollte. Vielleicht wurde es inzwischen geändert. Bitte melden "
                 "Sie sich erneut an.</b></qt>")
            : tr("<qt><b>Der Server kennt Ihre Anmeldung nicht mehr, zum Beispiel nach einer längeren Pause. Bitte "
                 "melden Sie sich erneut an.</b></qt>"));
    m_signOnAgain->show();
    // The refused password is not offered for the next try: "Weiter" would send it again.
    if (passwordRefused)
        m_password->clear();
    // The customer signs on: the choice of a new user or a forgotten password is not his now.
    if (m_registered)
        m_registered->setChecked(true);
    if (m_forgotten)
        m_forgotten->setChecked(false);
}

void ETWizardScreenLogin::enableRegisteredRadioButton(const QString &text)
{
    // Emptying a field is no sign of a wish to log in, so the choice stays as it is. This also
    // covers the clearing of the password in askToSignOnAgain(). Without radio buttons there is
    // nothing to switch.
    if (text.isEmpty() || !m_registered)
        return;
    m_registered->setChecked(true);
    wizard()->checkIntegrity();
}

// An invalid QUrl stands for a refusal. Accepted are only absolute http and https addresses with a
// host: a bare host name has no scheme and is refused, as are file: and mailto: targets and a
// scheme with nothing behind it.
QUrl ETWizardScreenLogin::openableTarget(const QString &target)
{
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

void ETWizardScreenLogin::openTarget(const QString &target)
{
    const QUrl url = openableTarget(target);
    // A refused target is only logged, and no browser opens.
    if (!url.isValid()) {
        qWarning().noquote() << QStringLiteral("ETWizardScreenLogin: sign-on target refused (only http and https "
                                               "pages are opened): %1").arg(target);
        return;
    }
    ETPlatformIndependent::instance()->openBrowser(url.toString());
}

// Reads the target at the click, not when the button was made, and leaves the check to
// openTarget().
void ETWizardScreenLogin::openBrowserNewPassword()
{
    openTarget(ETCustomerConfig::instance()->passwordTarget());
}

void ETWizardScreenLogin::openBrowserNewUser()
{
    openTarget(ETCustomerConfig::instance()->userAddTarget());
}
