#include "core/etconfigwindows.h"

#include "core/etconfignetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The user's folder of that kind when the desktop names one that exists, else home.
QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir(folder).absolutePath();
    return QDir::homePath();
}

} // namespace

ETConfigWindows *ETConfigWindows::instance()
{
    // Thread-safe first creation; the object is never destroyed, as the worker threads may
    // still ask for the proxy at the end.
    static ETConfigWindows *const s_configWindows = new ETConfigWindows;
    return s_configWindows;
}

QString ETConfigWindows::systemProxy()
{
    readSystemProxy();
    return m_systemProxy;
}

void ETConfigWindows::readSystemProxy()
{
    QString value;
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            break;
    }
    const Proxy proxy = parseProxyServer(proxyFromEnvironmentValue(value));
    m_systemProxy = proxy.proxy;
    if (!proxy.split)
        return;
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxy = proxy.host;
    network->httpProxyPort = proxy.port;
}

ETConfigWindows::Proxy ETConfigWindows::parseProxyServer(const QString &text)
{
    Proxy result;
    result.proxy = text;
    if (text.isEmpty())
        return result;

    if (text.contains(QLatin1Char(';'))) {
        static const QRegularExpression https(QStringLiteral("https=([^;]+)"));
        static const QRegularExpression http(QStringLiteral("http=([^;]+)"));
        QRegularExpressionMatch match = https.match(text);
        if (!match.hasMatch())
            match = http.match(text);
        if (!match.hasMatch())
            return result;
        result.proxy = match.captured(1);
    }

    // Greedy, so the last ":" separates host and port.
    static const QRegularExpression hostPort(QStringLiteral("^(.*):(.*)$"));
    const QRegularExpressionMatch split = hostPort.match(result.proxy);
    if (split.hasMatch()) {
        result.host = split.captured(1);
        result.port = split.captured(2);
        result.split = true;
    }
    return result;
}

QString ETConfigWindows::proxyFromEnvironmentValue(const QString &value)
{
    QString text = value.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text.remove(0, 7);

    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd < 0 ? QString() : text.left(schemeEnd + 3);
    QString authority = schemeEnd < 0 ? text : text.mid(schemeEnd + 3);

    const qsizetype pathStart = authority.indexOf(QLatin1Char('/'));
    if (pathStart >= 0)
        authority.truncate(pathStart);
    // Credentials in the variable belong to the proxy login, not into the address that
    // the preferences show and store.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    if (authority.isEmpty())
        return QString();
    return scheme + authority;
}

QString readWindowsPicturesFolder()
{
    return userFolder(QStandardPaths::PicturesLocation);
}

QString readWindowsShellFolder()
{
    return userFolder(QStandardPaths::DesktopLocation);
}
