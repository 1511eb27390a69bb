#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class TestHttpsServerWorker;

struct TestHttpRequest {
    QByteArray method;
    // The path with its query, as the request line names it.
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct TestHttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A small HTTP server on 127.0.0.1 for tests, speaking TLS with a certificate of the test
// CA (or plain HTTP). It runs in a thread of its own, so that the code under test may block
// while it answers; every request goes to the handler, which is called in that thread.
// Requests are read up to 16 MB; each connection serves one request and is closed.
class TestHttpsServer
{
public:
    using Handler = std::function<TestHttpResponse(const TestHttpRequest &)>;

    // Generates once per process, with the openssl program, a test CA and a certificate
    // for 127.0.0.1 and localhost signed by it. False with the reason when that fails.
    static bool makeCertificates(QString *error);
    // The test CA's certificate (PEM); empty before makeCertificates().
    static QString caCertificateFile();
    // A certificate for 127.0.0.1 signed by nobody the client knows.
    static QString foreignCaCertificateFile();

    explicit TestHttpsServer(bool tls = true);
    ~TestHttpsServer();

    TestHttpsServer(const TestHttpsServer &) = delete;
    TestHttpsServer &operator=(const TestHttpsServer &) = delete;

    // Serves with the test CA's certificate, or with one of an unknown CA.
    void useForeignCertificate(bool foreign);
    // Listens on a free port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" (or "http://...").
    QString baseUrl() const;

    void setHandler(const Handler &handler);
    // Every request answered so far, in order.
    QList<TestHttpRequest> requests() const;
    void clearRequests();

private:
    friend class TestHttpsServerWorker;
    TestHttpResponse answer(const TestHttpRequest &request);

    bool m_tls;
    bool m_foreign = false;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<TestHttpRequest> m_requests;
    std::unique_ptr<QThread> m_thread;
    TestHttpsServerWorker *m_worker = nullptr;
};
