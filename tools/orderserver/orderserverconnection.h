#pragma once

#include "orderserveroptions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslSocket>

class OrderServer;

// One connection: reads one HTTP request, answers it as its switches say and closes.
class OrderServerConnection : public QObject
{
    Q_OBJECT

public:
    // Bounds of what a client may send.
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qint64 maxBodyBytes = 256 * 1024 * 1024;

    OrderServerConnection(QSslSocket *socket, OrderServer *server);

private:
    void readRequest();
    bool parseHeader();
    void handleRequest();
    void respond(int status, const QByteArray &contentType, const QByteArray &body,
                 const QByteArray &extraHeaders = QByteArray());
    void sendAnswer(const QByteArray &answer, qint64 headerBytes);
    void handleUpload();
    void handleControl();
    // The target of injections: the request's root name, "upload" or "control".
    QString injectionTarget() const;
    void finish();

    QPointer<QSslSocket> m_socket;
    OrderServer *m_server;
    QByteArray m_buffer;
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
