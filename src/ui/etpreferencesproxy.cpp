/*
 * Edits the choice between no proxy, the system's proxy and an own one, together with the own
 * proxy's address and login. readSettings() fills the widgets from ETConfigNetwork and
 * applySettings() writes them back, saving to disk just on request. Which fields can be edited
 * depends on two switches: the own-proxy button governs host, port and the authentication box, and
 * the login fields need both that button and the box. enableMyProxy() works out the whole state
 * from these two.
 */
#include "ui/etpreferencesproxy.h"

#include "core/etconfignetwork.h"
#include "transfer/etnetworkingcurl.h"
#include "ui/etwidgetfactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

ETPreferencesProxy::ETPreferencesProxy(QWidget *parent)
    : ETPreferencesTab(parent)
    , m_choice(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    const int stretches[] = {1, 5, 0, 1};
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, stretches[column]);
    // The free space goes below the last row, so that login and password stay beside the
    // authentication switch they belong to.
    grid->setRowStretch(8, 1);

    auto *intro = new QLabel(tr("Falls Ihr Provider einen HTTP-Proxy vorsieht, können Sie ihn hier angeben:"), this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 4);

    auto *none = new QRadioButton(tr("Keinen Proxy benutzen"), this);
    auto *system = new QRadioButton(tr("System-Proxy benutzen"), this);
    m_ownProxy = new QRadioButton(tr("Eigenen Proxy benutzen"), this);
    // The ids given to the buttons are what applySettings() gets back from checkedId(), so the
    // order on screen can change freely.
    m_choice->setExclusive(true);
    m_choice->addButton(none, NoProxy);
    m_choice->addButton(m_ownProxy, OwnProxy);
    m_choice->addButton(system, SystemProxy);
    grid->addWidget(none, 1, 0, 1, 2);
    grid->addWidget(system, 2, 0, 1, 2);
    grid->addWidget(m_ownProxy, 3, 0, 1, 2);

    auto *hostLabel = new QLabel(tr("Proxy"), this);
    m_host = new QLineEdit(this);
    auto *portLabel = new QLabel(tr("Port"), this);
    m_port = ETWidgetFactory::instance()->createLineEdit(5, this, QStringLiteral("proxyPort"), nullptr);
    // Five characters hold the highest port number, 65535; the field is six digits wide plus 12
    // pixels.
    m_port->setMaxLength(5);
    m_port->setFixedWidth(m_port->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    grid->addWidget(hostLabel, 4, 0);
    grid->addWidget(m_host, 4, 1);
    grid->addWidget(portLabel, 4, 2);
    grid->addWidget(m_port, 4, 3);

    m_useAuth = new QCheckBox(tr("Authentifizierung benutzen"), this);
    auto *modeLabel = new QLabel(tr("Modus"), this);
    m_mode = new QComboBox(this);
    // The entries carry the mode's number as item data. Reading and applying go by that data and
    // not by the position in the list.
    ETNetworkingCurl::addProxyAuthenticationModes(m_mode);
    grid->addWidget(m_useAuth, 5, 0, 1, 2);
    grid->addWidget(modeLabel, 5, 2);
    grid->addWidget(m_mode, 5, 3);

    auto *loginLabel = new QLabel(tr("Benutzername"), this);
    m_login = new QLineEdit(this);
    grid->addWidget(loginLabel, 6, 0);
    grid->addWidget(m_login, 6, 1);
    auto *passwordLabel = new QLabel(tr("Passwort"), this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordLabel, 7, 0);
    grid->addWidget(m_password, 7, 1);

    // The authentication box belongs to the host group, because it can be switched as soon as an
    // own proxy is chosen. The second group waits for the box as well.
    m_hostWidgets = {hostLabel, m_host, portLabel, m_port, m_useAuth};
    m_authWidgets = {modeLabel, loginLabel, passwordLabel, m_mode, m_login, m_password};

    connect(m_useAuth, &QCheckBox::toggled, this, &ETPreferencesProxy::enableProxyAuthWidgets);
    // Selecting another button unchecks this one and emits toggled too, so one connection covers
    // both directions. qOverload picks the variant that takes a bool.
    connect(m_ownProxy, &QRadioButton::toggled, this, qOverload<bool>(&ETPreferencesProxy::enableMyProxy));
}

void ETPreferencesProxy::enableProxyAuthWidgets(bool on)
{
    for (QWidget *widget : std::as_const(m_authWidgets))
        widget->setEnabled(on);
}

// Fits the signal's signature; the state is read from the button itself.
void ETPreferencesProxy::enableMyProxy(bool)
{
    enableMyProxy();
}

void ETPreferencesProxy::enableMyProxy()
{
    const bool own = m_ownProxy->isChecked();
    for (QWidget *widget : std::as_const(m_hostWidgets))
        widget->setEnabled(own);
    // With the own proxy off, a ticked authentication box still leaves the login fields disabled.
    // The tick itself is kept and counts again when the own proxy is chosen.
    enableProxyAuthWidgets(own && m_useAuth->isChecked());
}

void ETPreferencesProxy::readSettings()
{
    const ETConfigNetwork *config = ETConfigNetwork::instance();
    const QString choice = config->proxyChoice();
    // "sys" and "my" are the texts that applySettings() writes, so both places must change
    // together. Any other value selects no proxy.
    if (choice == QLatin1String("sys"))
        m_choice->button(SystemProxy)->setChecked(true);
    else if (choice == QLatin1String("my"))
        m_choice->button(OwnProxy)->setChecked(true);
    else
        m_choice->button(NoProxy)->setChecked(true);

    m_host->setText(config->httpProxy);
    // An empty port is shown as 8080, and applying the settings then stores it, even if no proxy
    // is used.
    m_port->setText(config->httpProxyPort.isEmpty() ? QStringLiteral("8080") : config->httpProxyPort);
    m_login->setText(config->proxyLogin());
    m_password->setText(config->proxyPassword());
    m_useAuth->setChecked(config->useProxyAuthentication());
    const int mode = m_mode->findData(config->httpProxyAuthMode);
    // findData() gives -1 for a mode that is not in the list; the first entry is then selected
    // instead of leaving the box without a choice.
    m_mode->setCurrentIndex(mode < 0 ? 0 : mode);
    // Must come last. Ticking the authentication box above may have enabled the login fields
    // although no own proxy is chosen, and unchanged buttons send no signal at all.
    enableMyProxy();
}

// The shared configuration object changes on every call, so new values apply in memory even when
// store is false. Disabled fields are copied too, which keeps host and login for a later return to
// the own proxy.
void ETPreferencesProxy::applySettings(bool store)
{
    ETConfigNetwork *config = ETConfigNetwork::instance();
    config->httpProxy = m_host->text();
    config->httpProxyPort = m_port->text();
    switch (m_choice->checkedId()) {
    case OwnProxy:
        config->httpProxyChoice = QStringLiteral("my");
        break;
    case SystemProxy:
        config->httpProxyChoice = QStringLiteral("sys");
        break;
    // Covers the button for no proxy and also the id -1, which the group returns when nothing is
    // checked.
    default:
        config->httpProxyChoice = QStringLiteral("no");
        break;
    }
    config->httpProxyUseAuth = m_useAuth->isChecked();
    config->httpProxyLogin = m_login->text();
    config->httpProxyPassword = m_password->text();
    config->httpProxyAuthMode = m_mode->currentData().toInt();
    if (store)
        config->save();
}
