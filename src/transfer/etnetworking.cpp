#include "transfer/etnetworking.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "transfer/etnetworkingcurl.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

constexpr int NetworkingBuiltInServers = 2;

struct NetworkingServerEntry {
    QString url;
    QString dtdUrl;
};

// The servers of a list element whose "url" is not empty, in document order.
QList<NetworkingServerEntry> networkingServerEntries(const QDomElement &list)
{
    QList<NetworkingServerEntry> entries;
    for (QDomElement server = list.firstChildElement(); !server.isNull(); server = server.nextSiblingElement()) {
        const QString url = server.firstChildElement(QStringLiteral("url")).text().trimmed();
        if (!url.isEmpty())
            entries.append({url, server.firstChildElement(QStringLiteral("dtd_url")).text().trimmed()});
    }
    return entries;
}

} // namespace

ETNetworking *ETNetworking::instance()
{
    static ETNetworking *s_instance = new ETNetworking;
    return s_instance;
}

QString ETNetworking::protocolVersion()
{
    return ETApplicationConfig::instance()->protocol();
}

QString ETNetworking::buildServerUrl(const QString &base, const QString &suffix)
{
    QString url = base;
    if (!base.startsWith(QLatin1String("http://")) && !base.startsWith(QLatin1String("https://"))) {
        QString host = base;
        if (!host.contains(QLatin1Char('.')))
            host += QLatin1String(ServiceDomain);
        url = QStringLiteral("https://") + host + QStringLiteral("/zaro%p/") + suffix;
    }
    static const QRegularExpression versionPattern(QStringLiteral("(\\d+\\.\\d+)"));
    const QRegularExpressionMatch match = versionPattern.match(protocolVersion());
    url.replace(QStringLiteral("%p"), match.hasMatch() ? match.captured(1) : protocolVersion());
    return url;
}

QString ETNetworking::controllerUrl(const QString &base)
{
    return buildServerUrl(base, QStringLiteral("controller"));
}

QString ETNetworking::dtdUrl(const QString &base)
{
    return buildServerUrl(base, QStringLiteral("dtd"));
}

QString ETNetworking::requestHeader(const QString &root)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ") + root + QStringLiteral(" SYSTEM \"")
        + ETConfigNetwork::instance()->serverDtd + QLatin1Char('/') + root + QStringLiteral(".dtd\">\n\n");
}

QString ETNetworking::buildRequest(const QString &root, const QString &body)
{
    return requestHeader(root) + body;
}

ETNetworkingCurl *ETNetworking::createCurlConnection(const QString &base) const
{
    ETConfigNetwork *network = ETConfigNetwork::instance();
    const QString address = base.isEmpty() ? network->serverUrl : base;
    qDebug().noquote() << QStringLiteral("ETNetworking::createCurlConnection: baseServerURL=") + address;
    auto *connection = new ETNetworkingCurl(address);
    const QString proxy = network->proxy();
    if (!proxy.isEmpty())
        connection->setProxy(proxy);
    if (network->useProxyAuthentication())
        connection->setProxyLogin(network->proxyLogin() + QLatin1Char(':') + network->proxyPassword(),
                                  network->httpProxyAuthMode);
    return connection;
}

ETNetworkingAnswer ETNetworking::sendRequest(const QString &root, const QString &body, const QString &server)
{
    const std::unique_ptr<ETNetworkingCurl> connection(createCurlConnection(server));
    const int result = connection->postString(buildRequest(root, body));
    if (result != 0)
        return ETNetworkingAnswer(3000 + result);
    if (connection->httpCode() >= 300)
        return ETNetworkingAnswer(3000 + int(connection->httpCode()));
    const QDomDocument document = connection->answerDocument();
    if (document.lastChild().firstChildElement(QStringLiteral("head")).isNull()) {
        qWarning().noquote() << QStringLiteral("The answer of %1 to %2 is no protocol document")
                                    .arg(connection->address(), root);
        return ETNetworkingAnswer(UnreadableAnswer);
    }
    return ETNetworkingAnswer(document);
}

QString ETNetworking::chooseServer(int index) const
{
    const QString listPath = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("zaro_servers.xml"), true);
    QList<NetworkingServerEntry> servers;
    if (QFileInfo(listPath).isFile())
        servers = networkingServerEntries(readXmlFile(QFileInfo(listPath)));
    else
        qWarning("zaro_servers.xml not found, using default");
    ETConfigNetwork *network = ETConfigNetwork::instance();
    if (index >= 0 && index < servers.size()) {
        network->setServerDtd(servers.at(index).dtdUrl);
        return servers.at(index).url;
    }
    if (index < 0 || index >= NetworkingBuiltInServers)
        return QString();
    const QList<NetworkingServerEntry> builtIn =
        networkingServerEntries(ETApplicationConfig::instance()->element(QStringLiteral("zaro_servers")).toElement());
    if (index >= builtIn.size())
        return QString();
    network->setServerDtd(dtdUrl(builtIn.at(index).dtdUrl));
    return controllerUrl(builtIn.at(index).url);
}
