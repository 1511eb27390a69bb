/*
 * Answers HTTP requests, over TLS or plain TCP, from a worker object that lives in a thread of its
 * own. start() makes the certificates where TLS is on, moves the worker to the new thread and
 * waits there for listen() to hand back the port. The worker then collects the bytes of a
 * connection until a request is complete and passes it to answer(), which records it and calls the
 * handler. The list of requests and the handler are shared between the threads under m_mutex. The
 * destructor stops the worker inside its thread before it ends that thread.
 */
#include "testhttpsserver.h"
#include "lumotestutil.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Bounds what is buffered for one connection, header and body together; beyond it the connection
// is aborted without a reply.
constexpr qsizetype MaxRequestBytes = 16 * 1024 * 1024;

// The folder that holds both certificate sets, and how making them went. A text in error marks an
// attempt that failed.
struct CertificateFiles {
    QTemporaryDir dir;
    bool made = false;
    QString error;
};

// The static is built at the first call and shared by the servers of the process; its
// QTemporaryDir removes the folder when the process ends normally.
CertificateFiles &certificateFiles()
{
    static CertificateFiles files;
    return files;
}

// Runs openssl inside the folder, so that the relative file names in the arguments land there. On
// failure the error gets the arguments and what openssl wrote to stderr.
bool runOpenssl(const QString &openssl, const QStringList &arguments, const QString &folder, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(openssl, arguments);
    // waitForFinished() is also false when the program could not be started or took too long.
    if (!process.waitForFinished(LumoTest::busyMachineWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

// A CA ("<prefix>ca.crt") and a server certificate for 127.0.0.1 and localhost signed by
// it ("<prefix>server.crt", "<prefix>server.key").
bool makeCertificateSet(const QString &openssl, const QString &folder, const QString &prefix, QString *error)
{
    // A full path, unlike the other names, because this file is written by the test process and
    // not by openssl in its working folder.
    const QString ext = folder + QLatin1Char('/') + prefix + QStringLiteral("server.ext");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly))
        return false;
    extFile.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n");
    extFile.close();
    // -nodes leaves the key unencrypted, so that it can be loaded without a passphrase.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Three steps, each needing the files of the ones before: a self-signed CA, a key with a
    // signing request for the server, and the CA's signature on that request. The && stops at the
    // first failure, whose message stays in error.
    return runOpenssl(openssl,
                      QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                          + QStringList{QStringLiteral("-keyout"), prefix + QStringLiteral("ca.key"),
                                        QStringLiteral("-out"), prefix + QStringLiteral("ca.crt"),
                                        QStringLiteral("-days"), QStringLiteral("3"), QStringLiteral("-subj"),
                                        QStringLiteral("/CN=Lumo %1Test CA").arg(prefix),
                                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                        QStringLiteral("-addext"),
                                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                      folder, error)
        && runOpenssl(openssl,
                      QStringList{QStringLiteral("req")} + ecKey
                          + QStringList{QStringLiteral("-keyout"), prefix + QStringLiteral("server.key"),
                                        QStringLiteral("-out"), prefix + QStringLiteral("server.csr"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                      folder, error)
        && runOpenssl(openssl,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       prefix + QStringLiteral("server.csr"), QStringLiteral("-CA"), prefix + QStringLiteral("ca.crt"),
                       QStringLiteral("-CAkey"), prefix + QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-out"), prefix + QStringLiteral("server.crt"), QStringLiteral("-days"),
                       QStringLiteral("3"), QStringLiteral("-extfile"), ext},
                      folder, error);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// Does the socket work of TestHttpsServer. Its slots are invoked by name across threads, and the
// server and its sockets are created in the worker's thread, where Qt needs them to be used.
class TestHttpsServerWorker : public QObject
{
    Q_OBJECT

public:
    TestHttpsServerWorker(TestHttpsServer *owner, bool tls, bool foreign)
        : m_owner(owner)
        , m_tls(tls)
        , m_foreign(foreign)
    {
    }

public slots:
    // Returns the port, or 0 when listening fails, which start() reads as its failure.
    quint16 listen()
    {
        if (m_tls) {
            auto *server = new QSslServer(this);
            const QString folder = certificateFiles().dir.path() + QLatin1Char('/');
            // With the prefix the files read are foreign-server.crt and foreign-server.key,
            // otherwise server.crt and server.key.
            const QString prefix = m_foreign ? QStringLiteral("foreign-") : QString();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(readAll(folder + prefix + QStringLiteral("server.crt"))));
            configuration.setPrivateKey(QSslKey(readAll(folder + prefix + QStringLiteral("server.key")), QSsl::Ec));
            // The server asks the client for no certificate; the client's check of the server is
            // not affected.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(configuration);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpsServerWorker::acceptConnections);
        // Port 0 lets the system choose a free one, so that tests running side by side do not
        // collide.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_server->serverPort();
    }

    void stop()
    {
        // The sockets handed out are children of the server and go with it, so this must run in
        // the worker's thread.
        delete m_server;
        m_server = nullptr;
    }

private:
    void acceptConnections()
    {
        // One signal may stand for several waiting connections, hence the loop.
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket *socket = m_server->nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that came before readyRead was connected may raise no further signal, so they
            // are fetched here. With none there yet, readFrom() finds no end of the header and
            // returns.
            readFrom(socket);
        }
    }

    // Called whenever bytes arrive. It adds them to the connection's buffer and returns until
    // header and body are complete, then answers and closes.
    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (buffer.size() > MaxRequestBytes) {
            m_buffers.remove(socket);
            socket->abort();
            return;
        }
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        TestHttpRequest request;
        // Splitting at the line feed leaves a carriage return at the end of a line, which
        // trimmed() removes. "GET /a?b=1 HTTP/1.1" gives the method GET and the path /a?b=1;
        // value() gives an empty array for a missing part.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon < 0)
                continue;
            // Names are stored in lower case, so a handler must look for "content-type", not
            // "Content-Type". Repeated headers are kept in their order.
            const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 50 and a length of 10, the request
        // is complete at 64 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // The body is copied out first, because buffer refers to the hash entry that the next line
        // removes.
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);

        // The handler runs inside this call, so other connections of this server wait until it
        // returns.
        const TestHttpResponse response = m_owner->answer(request);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
            + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n";
        for (const auto &header : response.headers)
            reply += header.first + ": " + header.second + "\r\n";
        reply += "\r\n" + response.body;
        socket->write(reply);
        // Closes after the written bytes have gone out, where abort() would drop them.
        socket->disconnectFromHost();
    }

    TestHttpsServer *m_owner;
    bool m_tls;
    bool m_foreign;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A success or a recorded error is final: later calls return it without running openssl again.
// Both sets must be made for a success. The error may be null.
bool TestHttpsServer::makeCertificates(QString *error)
{
    CertificateFiles &files = certificateFiles();
    if (!files.made && files.error.isEmpty()) {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            files.error = QStringLiteral("the openssl program is not installed");
        else if (!files.dir.isValid())
            files.error = QStringLiteral("no temporary folder for the certificates");
        else if (makeCertificateSet(openssl, files.dir.path(), QString(), &files.error)
                 && makeCertificateSet(openssl, files.dir.path(), QStringLiteral("foreign-"), &files.error))
            files.made = true;
    }
    if (error)
        *error = files.error;
    return files.made;
}

QString TestHttpsServer::caCertificateFile()
{
    return certificateFiles().made ? certificateFiles().dir.filePath(QStringLiteral("ca.crt")) : QString();
}

QString TestHttpsServer::foreignCaCertificateFile()
{
    return certificateFiles().made ? certificateFiles().dir.filePath(QStringLiteral("foreign-ca.crt")) : QString();
}

TestHttpsServer::TestHttpsServer(bool tls)
    : m_tls(tls)
{
}

TestHttpsServer::~TestHttpsServer()
{
    // Without a start() there is neither a thread nor a worker.
    if (!m_thread)
        return;
    // Must come before quit(), since the thread's event loop is what runs stop(); the call blocks
    // until it has.
    QMetaObject::invokeMethod(m_worker, "stop", Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The worker has no parent, so it is deleted by hand, once its thread has ended.
    delete m_worker;
}

// Takes effect when called before start(), which hands the worker a copy of the flag.
void TestHttpsServer::useForeignCertificate(bool foreign)
{
    m_foreign = foreign;
}

bool TestHttpsServer::start()
{
    // A second start is refused, also after one whose listening failed, as m_thread stays set.
    if (m_thread || (m_tls && !makeCertificates(nullptr)))
        return false;
    m_thread = std::make_unique<QThread>();
    m_worker = new TestHttpsServerWorker(this, m_tls, m_foreign);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until listen() has returned in the other thread, so that the port is known before
    // baseUrl() is used.
    QMetaObject::invokeMethod(m_worker, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, m_port));
    return m_port != 0;
}

QString TestHttpsServer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(m_port);
}

void TestHttpsServer::setHandler(const Handler &handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = handler;
}

QList<TestHttpRequest> TestHttpsServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void TestHttpsServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

TestHttpResponse TestHttpsServer::answer(const TestHttpRequest &request)
{
    // The handler is copied under the lock and called without it, so it may itself call requests()
    // or setHandler() without a deadlock. The request is recorded first, so the handler finds it
    // in requests(). Without a handler the answer is 404.
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    if (!handler)
        return TestHttpResponse{404, {}, QByteArray()};
    return handler(request);
}

#include "testhttpsserver.moc"
