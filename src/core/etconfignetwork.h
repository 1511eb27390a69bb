#pragma once

#include "core/etconfig.h"

#include <QString>

// The proxy the order-protocol client uses (none, the system's, or the user's own with
// optional authentication) and the addresses of the order server chosen last.
//
// The proxy password never goes into the settings file: it is kept in the desktop
// keyring, or for the running session only when no keyring answers. A password left in
// the settings file by an older version is moved there and removed from the file.
class ETConfigNetwork : public ETConfig
{
    Q_OBJECT

public:
    // The one object, loaded on first use.
    static ETConfigNetwork *instance();
    // Test-only: drops the object, so that the next instance() loads the store anew.
    static void resetForTests();

    void load();
    // Writes the proxy settings (not the server addresses).
    void save();

    QString proxyLogin() const { return httpProxyLogin; }
    QString proxyPassword() const { return httpProxyPassword; }
    QString proxyChoice() const { return httpProxyChoice; }

    // True only for the user's own proxy ("my") with authentication wanted and both login
    // and password given.
    bool useProxyAuthentication() const;
    // The proxy address for the protocol client: empty for none, the system proxy for
    // "sys", else "host:port" (an empty port becomes 8080).
    QString proxy();
    virtual QString systemProxy();

    // Stores the controller address with the scheme "https://".
    void setServerUrl(const QString &url);
    // Stores the DTD address with the scheme "http://"; it only names the document type
    // of the requests and is never fetched.
    void setServerDtd(const QString &url);

    // Fields, with their keys.
    QString httpProxy;                          // "HttpProxy"
    QString httpProxyPort;                      // "HttpProxyPort"
    QString httpProxyChoice = QStringLiteral("sys"); // "HttpProxyChoice": "no", "sys" or "my"
    QString httpProxyLogin;                     // "HttpProxyLogin"
    QString httpProxyPassword;                  // keyring, never the settings file
    bool httpProxyUseAuth = false;              // "HttpProxyUseAuth"
    int httpProxyAuthMode = 0;                  // "HttpProxyAuthMode"
    QString serverUrl;                          // "ServerURL"
    QString serverDtd;                          // "ServerDTD"

protected:
    friend class ETConfig;
    ETConfigNetwork() = default;

private:
    // The password as the keyring holds it, so that save() touches the keyring only for a
    // change.
    QString m_storedPassword;
};

// The url with its scheme (everything up to the first "://") replaced by the scheme given;
// a url without "://" gets the scheme put in front.
QString replaceUrlScheme(const QString &url, const QString &scheme);
