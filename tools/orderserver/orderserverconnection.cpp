/*
 * Reads HTTP requests from one TLS socket and answers them one at a time, the same fields serving
 * each in turn. readRequest collects header and body over as many signals as they take;
 * handleRequest then runs from a timer and picks the answer, which respond sends or dropConnection
 * withholds. m_answered is the gate between them: while it is set, newly arrived bytes wait.
 * finishRequest clears the state of the request and opens the gate for the next one. Switches and
 * injections can replace, delay, shorten or drop an answer on the way.
 */
#include "orderserverconnection.h"

#include "orderserver.h"
#include "zaroanswers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <sys/socket.h>

namespace {

// A status without a phrase here, such as an injected 503, goes out as "503 Status"; HTTP clients
// decide by the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The value of a parameter of a header such as Content-Disposition or Content-Type.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    // The name must follow the start of the header or a semicolon, so that a search for "name"
    // does not hit the end of "filename". Group 1 takes a quoted value, group 2 a bare one that
    // ends at a blank or semicolon. The name enters the pattern unescaped, so it must hold no
    // regular-expression signs.
    const QRegularExpression pattern(
        QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))").arg(QString::fromLatin1(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return QByteArray();
    return (match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2)).toUtf8();
}

} // namespace

// The connection is a child of the server and the socket a child of the connection. The
// disconnected signal deletes the connection and the socket with it, so finish only has to close
// the socket.
OrderServerConnection::OrderServerConnection(QSslSocket *socket, OrderServer *server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
    , m_number(server->takeConnectionNumber())
    , m_switches(server->defaultSwitches())
{
    socket->setParent(this);
    // Answers go out at once, as a production server sends them: with Nagle's rule the answer
    // behind the session tickets waited for the client's delayed acknowledgement (40 ms).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idleTimeoutMs);
    connect(m_idleTimer, &QTimer::timeout, this, &OrderServerConnection::finish);
    connect(socket, &QSslSocket::readyRead, this, &OrderServerConnection::readRequest);
    connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    m_idleTimer->start();
    // Bytes that came in before readyRead was connected raised no signal here, so they are fetched
    // at once.
    readRequest();
}

void OrderServerConnection::readRequest()
{
    // While an answer is pending, new bytes stay in the socket; finishRequest looks for them
    // afterwards.
    if (m_answered || !m_socket)
        return;
    m_idleTimer->stop();
    appendAvailable();
    if (!m_headerRead) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > maxHeaderBytes)
                respond(400, "text/plain", "header too large\n");
            return;
        }
        m_headerRead = true;
        const QByteArray header = m_buffer.left(end);
        QByteArray rest = m_buffer.mid(end + 4);
        m_buffer = std::move(rest);
        m_headers.clear();
        const QList<QByteArray> lines = header.split('\n');
        // value() yields an empty part where a request line is too short, so a malformed line ends
        // in a 404 or 405 and not in an index out of range.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        m_method = requestLine.value(0);
        m_target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // Names are stored in lower case, which every lookup relies on; of a repeated header
            // the last one counts.
            if (colon > 0)
                m_headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        m_keepAlive = requestLine.value(2) == "HTTP/1.1" && m_headers.value("connection").toLower() != "close";
        // Chunked bodies are not decoded, so the end of such a request cannot be found. The answer
        // closes the connection, as m_answered is still false.
        if (m_headers.contains("transfer-encoding")) {
            respond(411, "text/plain", "length required\n");
            return;
        }
        bool ok = true;
        // A missing length counts as 0, which lets a GET pass without a body; text that is no
        // number fails the check below.
        m_contentLength = m_headers.value("content-length", "0").toLongLong(&ok);
        if (!ok || m_contentLength < 0 || m_contentLength > maxBodyBytes) {
            respond(413, "text/plain", "body too large\n");
            return;
        }
        // Taken as soon as the header is known, because the cut has to fall inside the body: of
        // 1000 announced bytes, the connection ends once 500 or more are there.
        if (QUrl(QString::fromUtf8(m_target)).path().endsWith(QLatin1String("/upload"))
            && !m_server->answers().takeInjection(QStringLiteral("upload"), QStringLiteral("cut")).isNull())
            m_cutAt = m_contentLength / 2;
        // The whole body goes into one buffer: growing it piece by piece moved it again and
        // again, which made reading a large upload quadratic.
        m_buffer.reserve(qsizetype(m_contentLength) + 1);
        // Such a client holds its body back until it reads this line. It is no final answer, so
        // m_answered stays false.
        if (m_headers.value("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (m_cutAt >= 0 && m_buffer.size() >= m_cutAt) {
        QTextStream(stderr) << "orderserver: upload cut after " << m_buffer.size() << " bytes\n";
        m_answered = true;
        m_socket->abort();
        return;
    }
    // The next readyRead continues here, since m_headerRead keeps the header from being parsed
    // twice.
    if (m_buffer.size() < m_contentLength)
        return;
    // With a length of 10 and 25 bytes in the buffer, 15 belong to the next request. The buffer is
    // then cut to exactly the body, as the handlers read all of it.
    m_next = m_buffer.mid(qsizetype(m_contentLength));
    m_buffer.truncate(qsizetype(m_contentLength));
    // Set before the delay starts, so that bytes arriving meanwhile cannot begin another request;
    // it also tells respond that this one was read whole.
    m_answered = true;

    const QUrl url(QString::fromUtf8(m_target));
    m_switches.apply(QUrlQuery(url));
    QTextStream(stderr) << "orderserver: #" << m_number << ' ' << m_method << ' ' << url.path() << ' '
                        << m_buffer.size() << " bytes"
                        << (url.path().endsWith(QLatin1String("/controller"))
                                ? QStringLiteral(" ") + ZaroAnswers::rootName(m_buffer)
                                : QString())
                        << "\n";
    m_server->noteRequest(m_number, ++m_requests, requestName());
    // An injected delay wins over the switch, and one without a value means 0 ms. The timer is
    // bound to this object, so it does not fire once the connection is deleted.
    const QString delay = m_server->answers().takeInjection(injectionTarget(), QStringLiteral("delay"));
    QTimer::singleShot(delay.isNull() ? m_switches.delayMs : delay.toInt(), this, &OrderServerConnection::handleRequest);
}

void OrderServerConnection::appendAvailable()
{
    // Read straight behind what is there; the buffer's reserve takes the body without a copy.
    for (;;) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype had = m_buffer.size();
        // Grown by what is available and then shrunk to what was really read; a failed read leaves
        // the buffer as it was.
        m_buffer.resize(had + qsizetype(available));
        const qint64 read = m_socket->read(m_buffer.data() + had, available);
        m_buffer.resize(had + qsizetype(qMax<qint64>(read, 0)));
        if (read <= 0)
            return;
    }
}

QString OrderServerConnection::injectionTarget() const
{
    // Needs the complete body for a protocol request, whose root name is read from it, so it must
    // run before finishRequest replaces the buffer.
    const QString path = QUrl(QString::fromUtf8(m_target)).path();
    if (path.endsWith(QLatin1String("/upload")))
        return QStringLiteral("upload");
    if (path.endsWith(QLatin1String("/controller")))
        return ZaroAnswers::rootName(m_buffer);
    return QStringLiteral("control");
}

QString OrderServerConnection::requestName() const
{
    const QString path = QUrl(QString::fromUtf8(m_target)).path();
    if (path.endsWith(QLatin1String("/upload")) || path.endsWith(QLatin1String("/controller")))
        return injectionTarget();
    return path;
}

void OrderServerConnection::handleRequest()
{
    // The socket may have gone during the delay.
    if (!m_socket)
        return;
    // The first switch that is set decides: redirect before status, status before body. Such a
    // request never reaches ZaroAnswers for its content.
    if (!m_switches.redirect.isEmpty()) {
        respond(302, "text/plain", "moved\n", "Location: " + m_switches.redirect.toUtf8() + "\r\n");
        return;
    }
    if (m_switches.status != 0) {
        respond(m_switches.status, "text/plain", "status by request\n");
        return;
    }
    if (m_switches.hasBody) {
        respond(200, "text/xml", m_switches.body);
        return;
    }
    const QString path = QUrl(QString::fromUtf8(m_target)).path();
    // Checked ahead of the injected status, so that "*:status=500" is neither spent on the control
    // requests nor keeps a test from sending "reset".
    if (path.startsWith(QLatin1String("/control"))) {
        handleControl();
        return;
    }
    const QString injectedStatus = m_server->answers().takeInjection(injectionTarget(), QStringLiteral("status"));
    if (!injectedStatus.isNull()) {
        respond(injectedStatus.toInt(), "text/plain", "status by injection\n");
        return;
    }

    if (m_method == "POST" && path.endsWith(QLatin1String("/controller"))) {
        // "/shop/controller" leaves "/shop", from which the addresses inside the answer are built.
        const QString prefix = path.chopped(int(qstrlen("/controller")));
        QByteArray answer = m_server->answers().answer(m_buffer, m_switches, m_server->serverBase(prefix));
        // The request was carried out; its answer is lost on the way.
        const QString drop = m_server->answers().takeInjection(injectionTarget(), QStringLiteral("drop"));
        if (!drop.isNull()) {
            dropConnection(drop == QLatin1String("reset"));
            return;
        }
        // A comment behind the root element keeps the answer well-formed XML; a fill of 10 adds 17
        // bytes with its marks.
        if (m_switches.fill > 0)
            answer += "<!--" + QByteArray(qMin(m_switches.fill, maxBodyBytes), 'x') + "-->";
        respond(200, "text/xml; charset=UTF-8", answer);
        return;
    }
    if (m_method == "POST" && path.endsWith(QLatin1String("/upload"))) {
        handleUpload();
        return;
    }
    if (m_method == "GET" && path.startsWith(QLatin1String("/uploads/"))) {
        const QString uplid = path.mid(int(qstrlen("/uploads/")));
        if (!m_server->hasUpload(uplid)) {
            respond(404, "text/plain", "no such upload\n");
            return;
        }
        respond(200, "application/octet-stream", m_server->upload(uplid));
        return;
    }
    if (m_method == "GET" && path.startsWith(QLatin1String("/downloads/"))) {
        QFile file(m_server->downloadFile(path.mid(int(qstrlen("/downloads/")))));
        // An empty name means that the folder has no such file; it is tested before the name is
        // used. The size limit keeps readAll bounded.
        if (file.fileName().isEmpty() || file.size() > maxBodyBytes || !file.open(QIODevice::ReadOnly)) {
            respond(404, "text/plain", "no such download\n");
            return;
        }
        respond(200, "application/octet-stream", file.readAll());
        return;
    }
    respond(404, "text/plain", "not found\n");
}

void OrderServerConnection::handleUpload()
{
    const QByteArray boundary = headerParameter(m_headers.value("content-type"), "boundary");
    if (boundary.isEmpty()) {
        respond(400, "text/plain", "no multipart form\n");
        return;
    }
    QString uplid;
    QString fileName;
    QByteArray fileBytes;
    bool fileSeen = false;
    // In the body each boundary is preceded by two hyphens; the last one is also followed by two,
    // which ends the loop.
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = m_buffer.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        if (m_buffer.mid(position, 2) == "--")
            break;
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n", position);
        // The line break before the next delimiter belongs to the delimiter, not to the file. A
        // part with no delimiter after it is incomplete and is dropped.
        const qsizetype next = headerEnd < 0 ? -1 : m_buffer.indexOf("\r\n" + delimiter, headerEnd);
        if (next < 0)
            break;
        const QByteArray partHeader = m_buffer.mid(position, headerEnd - position);
        // With the header ending at 100 and the next delimiter at 150, the content is the 46 bytes
        // from 104 to 149.
        const QByteArray partBody = m_buffer.mid(headerEnd + 4, next - headerEnd - 4);
        QByteArray disposition;
        for (const QByteArray &line : partHeader.split('\n')) {
            if (line.trimmed().toLower().startsWith("content-disposition:"))
                disposition = line.trimmed().mid(int(qstrlen("content-disposition:")));
        }
        const QByteArray name = headerParameter(disposition, "name");
        if (name == "uplid") {
            uplid = QString::fromUtf8(partBody);
        } else if (name == "upload") {
            fileName = QString::fromUtf8(headerParameter(disposition, "filename"));
            fileBytes = partBody;
            // Kept apart from the bytes, because an empty file is a valid upload.
            fileSeen = true;
        }
        // Skips the line break, so that the position is again at the hyphens that the top of the
        // loop steps over.
        position = next + 2;
    }
    // The id becomes a column of the tab-separated listings and a part of the /uploads/ path, so
    // tabs, line breaks and slashes must stay out.
    static const QRegularExpression safeId(QStringLiteral("\\A[A-Za-z0-9._-]{1,64}\\z"));
    if (!fileSeen || !safeId.match(uplid).hasMatch()) {
        respond(400, "text/plain", "uplid and upload expected\n");
        return;
    }
    QByteArray answer;
    // Comes before acceptUpload, so that this very upload already meets the missing session.
    if (!m_server->answers().takeInjection(QStringLiteral("upload"), QStringLiteral("forgetsessions")).isNull())
        m_server->answers().forgetSessions();
    // An injected code replaces the check: the file is neither marked as received nor stored.
    const QString injectedCode = m_server->answers().takeInjection(QStringLiteral("upload"), QStringLiteral("code"));
    if (!injectedCode.isNull()) {
        answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<upload_answer><head><errorcode>" + injectedCode.toUtf8()
            + "</errorcode><errortext>injected</errortext></head><content/></upload_answer>\n";
    } else if (m_server->answers().acceptUpload(uplid, fileName, fileBytes.size(), &answer)) {
        m_server->storeUpload(uplid, fileBytes);
    }
    // By now the file is accepted and stored; the client only fails to hear of it, and will have
    // to cope with that on its next attempt.
    const QString drop = m_server->answers().takeInjection(QStringLiteral("upload"), QStringLiteral("drop"));
    if (!drop.isNull()) {
        dropConnection(drop == QLatin1String("reset"));
        return;
    }
    respond(200, "text/xml; charset=UTF-8", answer);
}

void OrderServerConnection::handleControl()
{
    // Only from this machine, as the server listens nowhere else.
    ZaroAnswers &answers = m_server->answers();
    // Compares the whole target, so a listing is found only without a query.
    if (m_method == "GET" && m_target == "/control/received") {
        respond(200, "text/plain; charset=UTF-8", answers.receivedListing());
        return;
    }
    if (m_method == "GET" && m_target == "/control/uploads") {
        respond(200, "text/plain; charset=UTF-8", answers.uploadListing());
        return;
    }
    if (m_method == "GET" && m_target == "/control/connections") {
        respond(200, "text/plain; charset=UTF-8", m_server->connectionListing());
        return;
    }
    if (m_method == "GET" && m_target == "/control/requests") {
        if (!answers.keepsRequests())
            respond(404, "text/plain", "requests are not kept\n");
        else
            respond(200, "text/plain; charset=UTF-8", answers.requestListing());
        return;
    }
    if (m_method != "POST") {
        respond(405, "text/plain", "POST expected\n");
        return;
    }
    // Lines take effect one by one: those before an unknown line stay in force although the answer
    // is 400.
    for (const QByteArray &rawLine : m_buffer.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ZaroInjection injection;
        if (words.first() == QLatin1String("reset")) {
            // The listing of connections loses the line of this request too, as it was noted
            // before being handled. The numbering of connections goes on.
            answers.reset();
            m_server->clearConnectionListing();
        } else if (words.first() == QLatin1String("inject") && ZaroInjection::parse(line.mid(7), &injection)) {
            answers.addInjection(injection);
        } else if (words.first() == QLatin1String("expect") && words.size() == 3) {
            // A negative size accepts a file of whatever length under that id.
            answers.expectUpload(words.at(1), words.at(2).toLongLong());
        } else {
            respond(400, "text/plain", "unknown control line\n");
            return;
        }
    }
    respond(200, "text/plain", "ok\n");
}

void OrderServerConnection::respond(int status, const QByteArray &contentType, const QByteArray &body,
                                    const QByteArray &extraHeaders)
{
    // An answer given before the whole request was read leaves the rest of it unread.
    if (!m_answered)
        m_keepAlive = false;
    m_answered = true;
    // After a shortened answer the client could not tell where the next one begins. This must be
    // settled before the header is built, which announces the close.
    if (m_switches.cutAfter >= 0 || m_switches.stallAfter >= 0)
        m_keepAlive = false;
    // Content-Length gives the full body even when sendAnswer sends less; that is how the client
    // notices the loss.
    const QByteArray header = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n"
        + "Content-Type: " + contentType + "\r\n" + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
        + extraHeaders + (m_keepAlive ? "" : "Connection: close\r\n") + "\r\n";
    sendAnswer(header + body, header.size());
}

void OrderServerConnection::sendAnswer(const QByteArray &answer, qint64 headerBytes)
{
    // The stall counts bytes of the body, the cut bytes of the whole answer: after a header of 120
    // bytes, stall=10 sends 130 bytes and cut=10 just the first 10. If both are set, the stall
    // wins.
    if (m_switches.stallAfter >= 0) {
        // Headers and the first bytes, then silence until the client gives up.
        m_socket->write(answer.left(qsizetype(headerBytes + m_switches.stallAfter)));
        // m_answered stays set, so the connection takes no further request.
        return;
    }
    if (m_switches.cutAfter >= 0) {
        m_socket->write(answer.left(qsizetype(m_switches.cutAfter)));
        finish();
        return;
    }
    m_socket->write(answer);
    finishRequest();
}

void OrderServerConnection::dropConnection(bool reset)
{
    QTextStream(stderr) << "orderserver: " << injectionTarget() << " carried out, connection "
                        << (reset ? "reset" : "closed") << " without an answer\n";
    if (reset) {
        // With a linger time of 0 the close sends a reset instead of an orderly end.
        const linger immediately{1, 0};
        ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
        m_socket->abort();
        return;
    }
    finish();
}

void OrderServerConnection::finish()
{
    // Closes after everything written has left.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void OrderServerConnection::finishRequest()
{
    if (!m_keepAlive) {
        finish();
        return;
    }
    // The surplus of the last request is the beginning of the next and must be in the buffer
    // before anything new is appended.
    m_buffer = m_next;
    m_next.clear();
    m_headerRead = false;
    m_answered = false;
    m_method.clear();
    m_target.clear();
    m_headers.clear();
    m_contentLength = 0;
    // Back to the defaults, or the query of one request would still act on the next.
    m_switches = m_server->defaultSwitches();
    m_cutAt = -1;
    m_idleTimer->start();
    // A request that arrived while this one was answered sent no new signal.
    if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &OrderServerConnection::readRequest);
}
