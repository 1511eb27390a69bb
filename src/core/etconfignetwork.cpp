#include "core/etconfignetwork.h"

#include "core/etconfigwindows.h"
#include "platform/keyring/etkeyring.h"

#include <memory>

namespace {

std::unique_ptr<ETConfigNetwork> s_configNetwork;

const QString s_keyProxy = QStringLiteral("HttpProxy");
const QString s_keyPort = QStringLiteral("HttpProxyPort");
const QString s_keyChoice = QStringLiteral("HttpProxyChoice");
const QString s_keyUseAuth = QStringLiteral("HttpProxyUseAuth");
const QString s_keyLogin = QStringLiteral("HttpProxyLogin");
// The key of the password in the keyring, and where older versions kept it in clear.
const QString s_keyPassword = QStringLiteral("HttpProxyPassword");
const QString s_keyAuthMode = QStringLiteral("HttpProxyAuthMode");
const QString s_keyServerUrl = QStringLiteral("ServerURL");
const QString s_keyServerDtd = QStringLiteral("ServerDTD");

const QString s_choiceNone = QStringLiteral("no");
const QString s_choiceSystem = QStringLiteral("sys");
const QString s_choiceOwn = QStringLiteral("my");

} // namespace

ETConfigNetwork *ETConfigNetwork::instance()
{
    return loadedInstance(s_configNetwork);
}

void ETConfigNetwork::resetForTests()
{
    resetInstance(s_configNetwork);
}

void ETConfigNetwork::load()
{
    openSettings();
    httpProxy = stringValue(s_keyProxy);
    httpProxyPort = stringValue(s_keyPort);
    httpProxyChoice = stringValue(s_keyChoice, s_choiceSystem);
    httpProxyUseAuth = boolValue(s_keyUseAuth, false);
    httpProxyLogin = stringValue(s_keyLogin);
    const QString legacyPassword = stringValue(s_keyPassword);
    removeValue(s_keyPassword);
    httpProxyAuthMode = intValue(s_keyAuthMode, 0);
    serverUrl = stringValue(s_keyServerUrl);
    serverDtd = stringValue(s_keyServerDtd);
    closeSettings();

    // Without a login a password is of no use, so the keyring is not bothered for one.
    ETKeyring *keyring = ETKeyring::instance();
    httpProxyPassword.clear();
    if (!httpProxyLogin.isEmpty() || !legacyPassword.isEmpty())
        httpProxyPassword = keyring->read(s_keyPassword);
    if (httpProxyPassword.isEmpty() && !legacyPassword.isEmpty()) {
        keyring->write(s_keyPassword, legacyPassword);
        httpProxyPassword = legacyPassword;
    }
    m_storedPassword = httpProxyPassword;
}

void ETConfigNetwork::save()
{
    openSettings();
    setStringValue(s_keyProxy, httpProxy);
    setStringValue(s_keyPort, httpProxyPort);
    setStringValue(s_keyChoice, httpProxyChoice);
    setBoolValue(s_keyUseAuth, httpProxyUseAuth);
    setStringValue(s_keyLogin, httpProxyLogin);
    removeValue(s_keyPassword);
    setIntValue(s_keyAuthMode, httpProxyAuthMode);
    closeSettings();

    if (httpProxyPassword != m_storedPassword) {
        ETKeyring::instance()->write(s_keyPassword, httpProxyPassword);
        m_storedPassword = httpProxyPassword;
    }
}

bool ETConfigNetwork::useProxyAuthentication() const
{
    return httpProxyChoice == s_choiceOwn && httpProxyUseAuth && !httpProxyLogin.isEmpty()
           && !httpProxyPassword.isEmpty();
}

QString ETConfigNetwork::proxy()
{
    if (httpProxyChoice == s_choiceNone)
        return QString();
    if (httpProxyChoice == s_choiceSystem)
        return systemProxy();
    if (httpProxy.isEmpty())
        return QString();
    if (httpProxyPort.isEmpty())
        httpProxyPort = QStringLiteral("8080");
    return httpProxy + QLatin1Char(':') + httpProxyPort;
}

QString ETConfigNetwork::systemProxy()
{
    return ETConfigWindows::instance()->systemProxy();
}

void ETConfigNetwork::setServerUrl(const QString &url)
{
    serverUrl = replaceUrlScheme(url, QStringLiteral("https://"));
    openSettings();
    setStringValue(s_keyServerUrl, serverUrl);
    closeSettings();
}

void ETConfigNetwork::setServerDtd(const QString &url)
{
    serverDtd = replaceUrlScheme(url, QStringLiteral("http://"));
    openSettings();
    setStringValue(s_keyServerDtd, serverDtd);
    closeSettings();
}

QString replaceUrlScheme(const QString &url, const QString &scheme)
{
    const qsizetype separator = url.indexOf(QLatin1String("://"));
    if (separator < 0)
        return scheme + url;
    return scheme + url.mid(separator + 3);
}
