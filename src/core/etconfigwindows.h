#pragma once

#include <QString>

// The user's system settings that the program takes over: the proxy of the session and
// the special folders. On Linux the proxy comes from the environment (https_proxy, then
// http_proxy) and the folders from the desktop's user directories.
class ETConfigWindows
{
public:
    virtual ~ETConfigWindows() = default;

    // The one object; nothing is read when it is created.
    static ETConfigWindows *instance();

    // Reads the system proxy anew and returns it ("host:port"); empty for none.
    virtual QString systemProxy();
    // Reads the system proxy; a single proxy is also split into the host and port of the
    // network settings (in memory only).
    virtual void readSystemProxy();

    // A proxy text in the system's form: one "host:port", or a list such as
    // "http=a:80;https=b:443" from which the https entry is taken, else the http entry.
    struct Proxy {
        QString proxy; // the whole proxy text, empty for none
        QString host;  // host and port, split at the last ":", when the text was split
        QString port;
        bool split = false;
    };
    static Proxy parseProxyServer(const QString &text);

    // The proxy named by an environment value such as "http://user:secret@host:3128/":
    // without the "http://" scheme, the user information and the path. Other schemes
    // ("socks5://", "https://") stay, so that the connection keeps speaking them.
    static QString proxyFromEnvironmentValue(const QString &value);

protected:
    ETConfigWindows() = default;

private:
    QString m_systemProxy;
};

// The user's pictures folder, else the home directory.
QString readWindowsPicturesFolder();
// The user's desktop folder, else the home directory.
QString readWindowsShellFolder();
