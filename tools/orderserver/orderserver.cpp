/*
 * Runs the listening side of the server and gives each TLS connection an OrderServerConnection of
 * its own. start() loads certificate and key, configures TLS and only then listens on the loopback
 * address. From there a connection passes incomingConnection(), which may drop it before TLS, and
 * then acceptConnections(). The remaining methods resolve download paths, log requests and build
 * the server's own address.
 */
#include "orderserver.h"

#include "orderserverconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

#include <unistd.h>

void OrderServerSslServer::incomingConnection(qintptr descriptor)
{
    // With a count of 2 the first two connections are closed as bare sockets and the third is the
    // first to reach TLS. The descriptor is ours to close here, as the base class never sees it.
    if (m_refused > 0) {
        --m_refused;
        ::close(int(descriptor));
        return;
    }
    QSslServer::incomingConnection(descriptor);
}

OrderServer::OrderServer(const OrderServerOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_answers(options.listFolder)
{
    m_answers.setKeepRequests(options.keepRequests);
}

bool OrderServer::start()
{
    QTextStream err(stderr);
    QFile certificateFile(m_options.certificateFile);
    QFile keyFile(m_options.keyFile);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        err << "orderserver: cannot read " << m_options.certificateFile << " or " << m_options.keyFile << "\n";
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateFile.readAll(), QSsl::Pem);
    const QByteArray keyBytes = keyFile.readAll();
    // The PEM key is tried as EC first and then as RSA, since QSslKey must be told the algorithm;
    // a wrong guess gives a null key.
    QSslKey key(keyBytes, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        err << "orderserver: no usable certificate or key\n";
        return false;
    }

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    m_server.refuseHandshakes(m_options.refusedHandshakes);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &OrderServer::acceptConnections);
    connect(&m_server, &QSslServer::errorOccurred, this, [](QSslSocket *, QAbstractSocket::SocketError error) {
        QTextStream(stderr) << "orderserver: connection failed (" << int(error) << ")\n";
    });
    if (!m_server.listen(QHostAddress::LocalHost, m_options.port)) {
        err << "orderserver: cannot listen on 127.0.0.1:" << m_options.port << ": " << m_server.errorString() << "\n";
        return false;
    }
    return true;
}

QString OrderServer::downloadFile(const QString &relativePath) const
{
    if (m_options.downloadFolder.isEmpty())
        return QString();
    // Only names below the folder: no "..", no absolute path, no link in the file's place.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // Empty parts come from a leading, doubled or trailing slash: "/a" splits into "" and "a".
    if (parts.contains(QStringLiteral("..")) || parts.contains(QString()) || parts.contains(QStringLiteral(".")))
        return QString();
    const QFileInfo file(QDir(m_options.downloadFolder).filePath(relativePath));
    // isFile() follows links, hence the separate test.
    if (file.isSymLink() || !file.isFile())
        return QString();
    return file.filePath();
}

void OrderServer::noteRequest(int connection, int place, const QString &request)
{
    // The size is checked before appending, so the last line may pass 64 MB; later requests are
    // not logged.
    if (m_connectionLog.size() < 64 * 1024 * 1024)
        m_connectionLog += QByteArray::number(connection) + '\t' + QByteArray::number(place) + '\t' + request.toUtf8()
            + '\n';
}

QString OrderServer::serverBase(const QString &pathPrefix) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(pathPrefix);
}

void OrderServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (socket)
            new OrderServerConnection(socket, this);
    }
}
