#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

// The switches of a request: the command line gives defaults for every request, the query
// of a request's address overrides them for that request.
struct OrderServerSwitches
{
    int status = 0;        // answer with this HTTP status instead of the normal answer
    int headCode = 0;      // "errorcode" of a protocol answer
    int delayMs = 0;       // wait this long before answering
    qint64 cutAfter = -1;  // close the connection after this many bytes of the answer
    qint64 stallAfter = -1; // send this many bytes of the body, then nothing more
    QString redirect;      // answer 302 with this location
    qint64 fill = 0;       // bytes of a comment appended to a protocol answer
    bool hasBody = false;  // answer 200 with exactly this body (maybe empty)
    QByteArray body;
    // The version answer: "none", "minor" (zip archives), "major" (installers) or
    // "deprecated" (this client is deprecated; installers of its own version). The update
    // files are announced as /downloads/updates/update-<i>.zip or setup-<i>.exe, with the
    // link query appended to each link, so that a download can be given switches of its own.
    QString update = QStringLiteral("none");
    int updateLinks = 2;
    QString linkQuery;

    void apply(const QUrlQuery &query);
};

struct OrderServerOptions
{
    quint16 port = 0;
    int refusedHandshakes = 0; // the first connections are closed before TLS begins
    QString certificateFile;
    QString keyFile;
    QString listFolder;     // the lists sent to list requests
    QString downloadFolder; // the files of GET /downloads/...
    bool discardUploads = false; // checked and counted, but not kept (benchmarks)
    bool keepRequests = false;   // the protocol requests are kept for GET /control/requests (tests)
    OrderServerSwitches switches;
};
