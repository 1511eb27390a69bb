#pragma once

#include "orderserveroptions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

class OrderServer;

// One connection: reads HTTP requests one after the other and answers each as its switches
// say. The connection stays open for the next request unless the client asked to close it, a
// switch cuts or stalls the answer, or the request could not be read; an idle connection is
// closed after idleTimeoutMs.
class OrderServerConnection : public QObject
{
    Q_OBJECT

public:
    // Bounds of what a client may send.
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qint64 maxBodyBytes = 256 * 1024 * 1024;
    static constexpr int idleTimeoutMs = 30000;

    OrderServerConnection(QSslSocket *socket, OrderServer *server);

private:
    void readRequest();
    // Appends what the socket holds to the buffer.
    void appendAvailable();
    bool parseHeader();
    void handleRequest();
    void respond(int status, const QByteArray &contentType, const QByteArray &body,
                 const QByteArray &extraHeaders = QByteArray());
    void sendAnswer(const QByteArray &answer, qint64 headerBytes);
    void handleUpload();
    void handleControl();
    // The target of injections: the request's root name, "upload" or "control".
    QString injectionTarget() const;
    // What the connection listing names the request by: its root name, "upload" or its path.
    QString requestName() const;
    // Closes without an answer: an orderly end, or a reset.
    void dropConnection(bool reset);
    void finish();
    // After a whole answer: ready for the next request, or closed.
    void finishRequest();

    QPointer<QSslSocket> m_socket;
    OrderServer *m_server;
    // The connection's number among those the server accepted.
    int m_number = 0;
    // Requests read whole on it so far.
    int m_requests = 0;
    QByteArray m_buffer;
    // Bytes that arrived after the body of the current request: the start of the next one.
    QByteArray m_next;
    bool m_keepAlive = false;
    QTimer *m_idleTimer = nullptr;
    bool m_headerRead = false;
    bool m_answered = false;
    QByteArray m_method;
    QByteArray m_target;
    QHash<QByteArray, QByteArray> m_headers;
    qint64 m_contentLength = 0;
    OrderServerSwitches m_switches;
    // An upload whose connection is cut once this much of its body has arrived; -1: none.
    qint64 m_cutAt = -1;
};
