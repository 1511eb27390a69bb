#pragma once

#include "orderserveroptions.h"
#include "zaroanswers.h"

#include <QHash>
#include <QObject>
#include <QSslServer>

// Closes the first connections at once, before any TLS, as a failing network would.
class OrderServerSslServer : public QSslServer
{
    Q_OBJECT

public:
    void refuseHandshakes(int count) { m_refused = count; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    int m_refused = 0;
};

// The local order server: HTTPS on 127.0.0.1, connections kept open between requests.
//   POST .../controller   a request of the order protocol, answered from ZaroAnswers
//   POST .../upload       a multipart form of "uplid" and the file "upload"
//   GET  /uploads/<uplid> a received file, as it arrived
//   GET  /downloads/<path> a file of the download folder (content the lists announce)
//   POST /control         lines "reset", "inject <fault>", "expect <uplid> <size>" (tests)
//   GET  /control/received the files received for declarations, one line each
//   GET  /control/requests the protocol requests received (only with --keep-requests)
//   GET  /control/connections the requests read since the last reset, each with the number
//                          of the connection it came on and its place among that connection's
class OrderServer : public QObject
{
    Q_OBJECT

public:
    explicit OrderServer(const OrderServerOptions &options, QObject *parent = nullptr);

    // False, with the reason on stderr, when the certificate or the port cannot be had.
    bool start();
    quint16 port() const { return m_server.serverPort(); }

    const OrderServerSwitches &defaultSwitches() const { return m_options.switches; }
    ZaroAnswers &answers() { return m_answers; }
    // The file of the download folder at that path below it; empty when there is none.
    QString downloadFile(const QString &relativePath) const;
    // The address of this server with the path before "/controller".
    QString serverBase(const QString &pathPrefix) const;
    void storeUpload(const QString &uplid, const QByteArray &bytes)
    {
        if (!m_options.discardUploads)
            m_uploads.insert(uplid, bytes);
    }
    // Null when nothing arrived under that id.
    QByteArray upload(const QString &uplid) const { return m_uploads.value(uplid); }
    bool hasUpload(const QString &uplid) const { return m_uploads.contains(uplid); }

    // Numbers the connections in the order their TLS handshakes ended, from 1.
    int takeConnectionNumber() { return ++m_connections; }
    // Notes a request read whole, the place-th on that connection (1: the first): its root
    // name, "upload" for a file post, else its path. One line
    // "connection<TAB>place<TAB>request" each, for GET /control/connections.
    void noteRequest(int connection, int place, const QString &request);
    QByteArray connectionListing() const { return m_connectionLog; }
    void clearConnectionListing() { m_connectionLog.clear(); }

private:
    void acceptConnections();

    OrderServerOptions m_options;
    OrderServerSslServer m_server;
    ZaroAnswers m_answers;
    QHash<QString, QByteArray> m_uploads;
    int m_connections = 0;
    QByteArray m_connectionLog;
};
