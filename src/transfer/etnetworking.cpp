/*
 * Sends XML requests to the order server, turns transport, HTTP and format failures into error
 * codes, and keeps compressed logs of order declarations. A request runs from root name and body
 * through send(), which adds the header, posts the text and returns the answer's document, or a
 * null one with the error recorded. Server address, DTD and proxy come from the settings given at
 * construction, else from the configuration at each request. One object handles one request at a
 * time, and its cancel flag stays set after a cancelled request, so it has to be lowered before
 * the next one can go out.
 */
#include "transfer/etnetworking.h"

#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etfailureline.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etredaction.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "core/etxmlconfig.h"
#include "transfer/etnetworkingcurl.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <zlib.h>

#include <memory>

#include <sys/stat.h>

namespace {

// Appended to a bare server name without a dot.
const char networkingDomainSuffix[] = ".lumo-color.example";
// Files of one second beyond this many are not written.
constexpr int orderLogNamesPerSecond = 1000;

// Both values below are touched only while this is held; protocolVersion() hands out a copy made
// under the lock.
QMutex networkingProtocolMutex;
QString networkingProtocolVersion;
// Kept apart from the text because an empty version is a valid result too; testing the text
// instead would read the configuration again at each call.
bool networkingProtocolRead = false;

// The application's cursor belongs to the GUI thread; the upload thread sends without it.
class ETNetworkingWaitCursor
{
public:
    // The cast gives null without an application object or with one that has no GUI, and the
    // second test is then skipped, so thread() is not called on a null instance.
    ETNetworkingWaitCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                  && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ETNetworkingWaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time, and Qt's override cursors are a stack: it
    // would take away one that somebody else had set.
    ETNetworkingWaitCursor(const ETNetworkingWaitCursor &) = delete;
    ETNetworkingWaitCursor &operator=(const ETNetworkingWaitCursor &) = delete;

private:
    bool m_shown;
};

// Appends the highest byte first whatever the machine's byte order: 0x01020304 becomes the bytes
// 01, 02, 03, 04.
void appendOrderLogInt32(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value >> 24));
    bytes.append(char(value >> 16));
    bytes.append(char(value >> 8));
    bytes.append(char(value));
}

} // namespace

ETNetworkingSettings ETNetworkingSettings::current()
{
    ETConfigNetwork *network = ETConfigNetwork::instance();
    ETNetworkingSettings settings;
    settings.serverUrl = network->serverUrl;
    settings.serverDtd = network->serverDtd;
    settings.proxy = network->proxy();
    // Without proxy authentication the login stays empty, and createCurlConnection() takes that as
    // the sign to set none.
    if (network->useProxyAuthentication()) {
        settings.proxyLogin = network->proxyLogin() + QLatin1Char(':') + network->proxyPassword();
        settings.proxyAuthMode = network->httpProxyAuthMode;
    }
    return settings;
}

bool ETNetworkingSettings::protectsPaymentData() const
{
    // Without an address nothing can be sent yet. The order will go where the server choice
    // that opens every road to the order server puts it, and that stores https addresses
    // only (ETConfigNetwork::setServerUrl); the order itself is checked at its address.
    const QString server = serverUrl.trimmed();
    // Trimmed first, so an address of nothing but spaces counts as no address, and the certificate
    // setting alone decides.
    return server.isEmpty() ? ETApplicationConfig::instance()->validateServerCertificate
                            : protectsPaymentDataAt(server);
}

// Both conditions must hold, since https without a checked certificate does not prove who is at
// the other end. It expects a complete address: a bare server name fails here, although
// buildServerUrl() would make an https address of it.
bool ETNetworkingSettings::protectsPaymentDataAt(const QString &controllerUrl)
{
    return ETApplicationConfig::instance()->validateServerCertificate
        && controllerUrl.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// False comes only after the customer has read the message box, so a caller must not report the
// failure again; ETCDOrderPreparation::registerOrder() answers Told for it. The address has to be
// the one the order really goes to.
bool ETNetworkingSettings::paymentMayGoTo(int deliveryType, const QString &controllerUrl)
{
    if (!carriesPaymentData(deliveryType) || protectsPaymentDataAt(controllerUrl))
        return true;
    qCWarning(lumoTransfer).noquote() << QStringLiteral("An order paid by card or debit is not sent to %1: the order "
                                                       "server is not reached over https with its certificate checked")
                                            .arg(logAddress(controllerUrl));
    ETUserQuestions *questions = ETUserQuestions::instance();
    questions->showMessageBox(
        questions->titleAttention(),
        QCoreApplication::translate("ETNetworking",
                                    "<qt>Der Auftrag wurde nicht übertragen: Ihre Zahlungsdaten können nicht verschlüsselt "
                                    "an den Server gesendet werden. Der Auftrag bleibt im Warenkorb. Bitte wählen Sie eine "
                                    "andere Zahlungsart oder prüfen Sie die Netzwerkeinstellungen.</qt>"),
        ETUserQuestions::Warning, ETUserQuestions::Ok);
    return false;
}

bool ETNetworkingSettings::carriesPaymentData(int deliveryType)
{
    // Every type not named here counts as free of payment data and may go to any address, so a
    // further type that carries such data has to be added here.
    return deliveryType == 1 || deliveryType == 2 || deliveryType == 12;
}

bool ETNetworkingSettings::paymentTypeProtected(int deliveryType)
{
    // Judges by the configured server, for the time when a payment type is chosen;
    // paymentMayGoTo() checks again with the address of the order itself.
    return !carriesPaymentData(deliveryType) || current().protectsPaymentData();
}

ETNetworking *ETNetworking::instance()
{
    // Created at the first call, which C++ guards against two threads arriving together, and never
    // deleted, so it can still be used while other static objects are being destroyed.
    static ETNetworking *const networking = new ETNetworking;
    return networking;
}

// Such an object keeps its settings for life, so later changes of the configuration do not reach
// its requests. Its error, cancel flag and request under way are its own, apart from those of
// instance().
ETNetworking::ETNetworking(const ETNetworkingSettings &settings, QObject *eventReceiver)
    : m_fixedSettings(settings)
    , m_eventReceiver(eventReceiver)
{
}

// The connection in flight and the mark of a running request are left alone, so no request may be
// under way when this is called.
void ETNetworking::resetForTests()
{
    {
        QMutexLocker lock(&networkingProtocolMutex);
        networkingProtocolVersion.clear();
        networkingProtocolRead = false;
    }
    ETNetworking *networking = instance();
    networking->resetError();
    networking->m_cancelled = false;
    networking->m_lastErrorText.clear();
}

// A base with a scheme is taken as it is and the suffix is ignored; a bare name gets https, a
// domain if it has no dot, the version path and the suffix. In both cases "%p" is replaced at the
// end, so a complete address may hold it as well.
QString ETNetworking::buildServerUrl(const QString &base, const QString &suffix)
{
    QString url = base;
    if (!base.startsWith(QLatin1String("http://")) && !base.startsWith(QLatin1String("https://"))) {
        QString host = base;
        if (!host.contains(QLatin1Char('.')))
            host += QLatin1String(networkingDomainSuffix);
        url = QStringLiteral("https://") + host + QStringLiteral("/zaro%p/") + suffix;
    }
    static const QRegularExpression majorMinor(QStringLiteral("(\\d+\\.\\d+)"));
    QString version = protocolVersion();
    const QRegularExpressionMatch match = majorMinor.match(version);
    // Only major and minor number go into the address: "3.2.1" is cut to "3.2". A version without
    // two numbers joined by a dot is put in unchanged.
    if (match.hasMatch())
        version = match.captured(1);
    return url.replace(QLatin1String("%p"), version);
}

QString ETNetworking::controllerUrl(const QString &base)
{
    return buildServerUrl(base, QStringLiteral("controller"));
}

QString ETNetworking::dtdUrl(const QString &base)
{
    return buildServerUrl(base, QStringLiteral("dtd"));
}

// The configuration is asked once per program run; a protocol changed there later has no effect on
// addresses already in use or on new ones.
QString ETNetworking::protocolVersion()
{
    QMutexLocker lock(&networkingProtocolMutex);
    if (!networkingProtocolRead) {
        networkingProtocolVersion = ETApplicationConfig::instance()->protocol();
        networkingProtocolRead = true;
    }
    return networkingProtocolVersion;
}

// Gives ten times the major number plus the minor one: "4.2" becomes 42, while "4" and "4.2.1"
// give -1. Comparing the results works only for minor numbers below ten, as "3.12" gives 42 too.
int ETNetworking::protocolNumber()
{
    // The dot matches any character, as it always did.
    static const QRegularExpression wholeVersion(QStringLiteral("\\A(\\d+).(\\d+)\\z"));
    const QRegularExpressionMatch match = wholeVersion.match(protocolVersion());
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toInt() * 10 + match.captured(2).toInt();
}

// `fromList` must not be null. It tells that the file exists, not that it held usable entries:
// with an empty or unreadable list it is still true and the built-in servers fill in.
QList<ETNetworking::ServerEntry> ETNetworking::serverEntries(bool *fromList)
{
    // The list the last server choice saved, else one that came with the resources.
    const QFileInfo file(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("zaro_servers.xml"), true));
    *fromList = file.isFile();
    // Stays null without a file; the loop below then finds no child and leaves the entries empty.
    QDomElement list;
    if (*fromList)
        list = readXmlFile(file);

    QList<ServerEntry> entries;
    for (QDomElement server = list.firstChildElement(); !server.isNull(); server = server.nextSiblingElement()) {
        const QString url = childText(server, QStringLiteral("url"));
        // An entry without an address is left out and takes up no index, so the entries after it
        // move up.
        if (!url.isEmpty())
            entries.append({url, childText(server, QStringLiteral("dtd_url"))});
    }

    // The built-in servers of "default.xml" stand in for the first two places the list leaves.
    const QDomElement builtIn = ETApplicationConfig::instance()->element(QStringLiteral("zaro_servers")).toElement();
    QDomElement server = builtIn.firstChildElement();
    // The index counts the built-in servers and is compared with the entries so far. One entry
    // from the file skips the first built-in server and adds the second; an empty list takes both;
    // two or more entries take none.
    for (qsizetype index = 0; index < 2 && !server.isNull(); ++index, server = server.nextSiblingElement()) {
        if (index < entries.size())
            continue;
        // The built-in entries may be bare names and are expanded here, whereas the addresses of
        // the file are used as written.
        entries.append({controllerUrl(childText(server, QStringLiteral("url"))),
                        dtdUrl(childText(server, QStringLiteral("dtd_url")))});
    }
    return entries;
}

// More than a lookup: a valid index also stores the entry's DTD address in the configuration, so
// that it matches the server returned. An index out of range gives an empty string and changes
// nothing. The index is a position in serverChoices().
QString ETNetworking::serverChoice(int index)
{
    bool fromList = false;
    const QList<ServerEntry> entries = serverEntries(&fromList);
    if (!fromList)
        qWarning("zaro_servers.xml not found, using default");
    if (index < 0 || index >= entries.size())
        return QString();
    ETConfigNetwork::instance()->setServerDtd(entries.at(index).dtd);
    return entries.at(index).url;
}

// Reads the list anew, as serverChoice() does; an index taken from here fits there only while the
// file stays the same.
QStringList ETNetworking::serverChoices()
{
    bool fromList = false;
    QStringList urls;
    for (const ServerEntry &entry : serverEntries(&fromList))
        urls.append(entry.url);
    return urls;
}

QString ETNetworking::requestHeader(const QString &root)
{
    return requestHeader(root, ETConfigNetwork::instance()->serverDtd);
}

// The root name serves twice, as the document type and as the name of the DTD file. The slash
// between is added here, so `serverDtd` comes without one at its end.
QString ETNetworking::requestHeader(const QString &root, const QString &serverDtd)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ") + root + QStringLiteral(" SYSTEM \"")
        + serverDtd + QLatin1Char('/') + root + QStringLiteral(".dtd\">\n\n");
}

// Takes the DTD address from the global configuration, even on an object with fixed settings;
// send() uses the object's own settings instead.
QString ETNetworking::buildRequest(const QString &root, const QString &body)
{
    return requestHeader(root) + body;
}

ETNetworkingSettings ETNetworking::settings() const
{
    return m_fixedSettings ? *m_fixedSettings : ETNetworkingSettings::current();
}

ETNetworkingCurl *ETNetworking::createCurlConnection(const QString &baseServerUrl)
{
    return createCurlConnection(baseServerUrl, settings());
}

// The caller owns the connection; send() holds it in a unique_ptr. An empty base address means the
// server of the settings.
ETNetworkingCurl *ETNetworking::createCurlConnection(const QString &baseServerUrl, const ETNetworkingSettings &settings)
{
    const QString base = baseServerUrl.isEmpty() ? settings.serverUrl : baseServerUrl;
    qCDebug(lumoTransfer).noquote() << "ETNetworking::createCurlConnection: baseServerURL=" + logAddress(base);
    auto *connection = new ETNetworkingCurl(base);
    if (!settings.proxy.isEmpty())
        connection->setProxy(settings.proxy);
    if (!settings.proxyLogin.isEmpty())
        connection->setProxyLogin(settings.proxyLogin, settings.proxyAuthMode);
    return connection;
}

// The flag is tested under the same lock that abort() takes. Whoever raises the flag and then
// calls abort() therefore stops the request either way: abort() finds the connection, or this does
// the cancelling.
void ETNetworking::setInFlight(ETNetworkingCurl *connection)
{
    QMutexLocker lock(&m_inFlightMutex);
    m_inFlight = connection;
    // A cancel that came before the connection was in flight still ends it.
    if (m_cancelled)
        connection->cancel();
}

void ETNetworking::clearInFlight()
{
    QMutexLocker lock(&m_inFlightMutex);
    m_inFlight = nullptr;
}

bool ETNetworking::refusesNestedRequest(const QString &root) const
{
    if (!m_sending)
        return false;
    // Events handled while a request waits may ask for another one; requests go one at a
    // time, and the first one's error record stays as it is.
    qWarning().noquote() << "ETNetworking::send: another request is under way, " + root + " is not sent";
    return true;
}

// A null document means failure, with the reason in the error record: 3000 plus the HTTP status
// (404 gives 3404) or plus the transport code (7 gives 3007). A refused nested request is the
// exception, as it leaves the record to the request under way. A document returned here may still
// carry an error of the server in its head.
QDomDocument ETNetworking::send(const QString &root, const QString &body, const QString &serverUrl, Request request)
{
    if (refusesNestedRequest(root))
        return QDomDocument();
    // Reset only after the nested check, so a refused request does not wipe what the running one
    // has recorded.
    m_lastRequestWentOut = false;
    m_sending = true;
    // Lowers the mark on every way out, the early return for a cancel included; left standing, it
    // would have all later requests refused.
    const auto sent = qScopeGuard([this] { m_sending = false; });
    // Taken once, so the header, the first try and its repeat use the same server and proxy even
    // if the configuration changes while the request waits.
    const ETNetworkingSettings current = settings();
    const QString text = requestHeader(root, current.serverDtd) + body;
    const ETNetworkingWaitCursor cursor;
    m_error.clear();
    if (m_cancelled) {
        qCDebug(lumoTransfer).noquote() << "ETNetworking::send: cancelled, " + root + " is not sent";
        m_error.raise(cancelledCode);
        return QDomDocument();
    }
    bool reconnectTried = false;
    QDomDocument result;
    bool repeat = false;
    do {
        repeat = false;
        std::unique_ptr<ETNetworkingCurl> connection(createCurlConnection(serverUrl, current));
        connection->setOnlyAsks(request == Request::OnlyAsks);
        setInFlight(connection.get());
        const int code = connection->postString(text);
        // Collected over both tries: once a try has gone out, a later one that does not get that
        // far cannot undo it.
        m_lastRequestWentOut = m_lastRequestWentOut || connection->requestWentOut();
        bool unanswered = false;
        // An HTTP status of 300 or more counts as an answer, so `unanswered` stays false and the
        // request is not reported as possibly carried out.
        if (code == 0 && connection->httpCode() >= 300) {
            m_error.raise(3000 + int(connection->httpCode()));
        } else if (code == 0) {
            const QDomDocument answer = connection->answerDocument();
            // Success at HTTP level is not enough: a page put in by a proxy, or a body that is no
            // XML, has no head and must not pass for the server's answer.
            if (answerRoot(answer).firstChildElement(QStringLiteral("head")).isNull()) {
                ETFailureLine::warn(QStringLiteral("the answer of %1 to %2 has no readable head")
                                        .arg(logAddress(connection->url()), root),
                                    lumoTransfer);
                m_error.raise(unreadableAnswerCode);
                unanswered = true;
            } else {
                result = answer;
            }
        } else if ((code == 5 || code == 6 || code == 7) && !reconnectTried) {
            // In curl's numbering these codes mean that the proxy or host was not resolved or not
            // connected to. Nothing has reached the server then, so repeating cannot carry out an
            // order twice. The flag allows one repeat; a second such failure ends in the branch
            // below.
            reconnectTried = true;
            repeat = ETPlatformIndependent::instance()->connectToInternet();
            if (!repeat)
                m_error.raise(3000 + code);
        } else {
            m_error.raise(3000 + code);
            // A cancel is the customer's own: it keeps its code, and the caller asks
            // lastRequestWentOut() where that matters.
            unanswered = code != cancelledCode - 3000;
        }
        // The server may have carried out what it was asked: the caller finds out or tells.
        if (unanswered && request == Request::Acts && connection->requestWentOut()) {
            qCWarning(lumoTransfer).noquote()
                << QStringLiteral("%1 went out to %2, but no readable answer came back: it may have been carried out")
                       .arg(root, logAddress(connection->url()));
            m_error.raise(ETNetworkingError::answerLostCode);
        }
        // Has to come before the end of the loop body, where the unique_ptr deletes the
        // connection; abort() could otherwise reach a deleted object.
        clearInFlight();
    } while (repeat);
    return result;
}

bool ETNetworking::meansNoOpenOrder(int code)
{
    // A missing declaration (93), or an order the server does not hold (1002).
    return code == 93 || code == 1002;
}

ETNetworkingAnswer ETNetworking::sendRequest(const QString &root, const QString &body, const QString &serverUrl,
                                             Request request)
{
    // Tested here as well as in send(): the null document would otherwise be turned into an answer
    // with errorCode(), which belongs to the request under way.
    if (refusesNestedRequest(root))
        return ETNetworkingAnswer();
    const QDomDocument document = send(root, body, serverUrl, request);
    if (document.isNull())
        return ETNetworkingAnswer(errorCode());
    return ETNetworkingAnswer(document);
}

QDomElement ETNetworking::answerRoot(const QDomDocument &document)
{
    // The last node is the root element, since the XML declaration and the document type stand
    // before it. If something else comes last, such as a comment, the result is a null element,
    // which send() treats as an answer without a head.
    return document.lastChild().toElement();
}

void ETNetworking::readHeadError(const QDomDocument &document)
{
    // A null document leaves the record alone, so the code send() has noted is kept.
    if (document.isNull())
        return;
    const QDomElement head = answerRoot(document).firstChildElement(QStringLiteral("head"));
    // A missing or non-numeric code is passed on as 0, because toInt() gives 0 for both.
    m_error.raise(childText(head, QStringLiteral("errorcode")).trimmed().toInt());
}

// Also keeps the text in the object; an answer without an error text, or a null document, empties
// what was kept before.
QString ETNetworking::headErrorText(const QDomDocument &document)
{
    m_lastErrorText = childText(answerRoot(document).firstChildElement(QStringLiteral("head")), QStringLiteral("errortext"));
    return m_lastErrorText;
}

// Records the code and the text of the head before it returns the content, so both belong to this
// answer when the caller looks at them. The content is a null element where the answer has none.
QDomElement ETNetworking::answerContent(const QDomDocument &document)
{
    readHeadError(document);
    headErrorText(document);
    return answerRoot(document).firstChildElement(QStringLiteral("content"));
}

QString ETNetworking::childText(const QDomNode &node, const QString &name)
{
    return node.firstChildElement(name).text();
}

// The cancel flag and the last error text stay as they are; a cancelled object goes on refusing
// requests after this.
void ETNetworking::resetError()
{
    m_error = ETNetworkingError();
    m_uploadedBytes = 0;
}

// Handing the name received in `written` back as `path` makes a later call replace that log; any
// other path, the empty one included, gets a new file. `written` is set only on success, and
// `failure` may be null.
bool ETNetworking::writeOrderDeclaration(const QString &declaration, ETWriteFailure *failure, const QString &path,
                                         QString *written)
{
    // One byte per character, "?" for a character outside Latin-1, as the log always held.
    const QByteArray text = redactSecrets(declaration).toLatin1();
    // The same order declared again keeps its one log; only a log of the folder is replaced.
    const bool replace = isOrderLogName(path) && QDir().mkpath(orderLogDirectory());
    QFile file(replace ? path : reserveOrderLog(failure));
    if (file.fileName().isEmpty())
        return false;

    const auto *textBytes = reinterpret_cast<const Bytef *>(text.constData());
    // Called with Z_NULL, adler32() returns the start value that zlib requires; the checksum of
    // the compressed bytes begins in the same way.
    const uLong textChecksum = adler32(adler32(0L, Z_NULL, 0), textBytes, uInt(text.size()));
    // compressBound() is the largest size compress2() can need, so the buffer cannot be too small;
    // compress2() then puts the real size into compressedSize, and the rest is cut off before
    // checksum and record are made.
    QByteArray compressed(qsizetype(compressBound(uLong(text.size()))), Qt::Uninitialized);
    uLongf compressedSize = uLongf(compressed.size());
    const bool compressedOk = compress2(reinterpret_cast<Bytef *>(compressed.data()), &compressedSize, textBytes,
                                        uLong(text.size()), 9)
        == Z_OK;
    compressed.truncate(qsizetype(compressedSize));
    const uLong compressedChecksum =
        adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(compressed.constData()), uInt(compressed.size()));

    // The layout is mark, compressed length, compressed bytes, their checksum, length of the text,
    // checksum of the text, each number in four bytes. A text of 1000 bytes that shrinks to 300
    // gives a file of 4 + 4 + 300 + 4 + 4 + 4 = 320 bytes.
    QByteArray record("KVRZ");
    appendOrderLogInt32(record, quint32(compressed.size()));
    record += compressed;
    appendOrderLogInt32(record, quint32(compressedChecksum));
    appendOrderLogInt32(record, quint32(text.size()));
    appendOrderLogInt32(record, quint32(textChecksum));
    // The empty file holds the name; the record replaces it only when it is whole on the disk.
    file.close();
    ETWriteFailure writeFailure;
    if (!compressedOk || !ETSafeFile::writeFile(file.fileName(), record, &writeFailure)) {
        qWarning().noquote() << "ETNetworking::writeOrderDeclaration: cannot write " + file.fileName()
                << writeFailure.describe();
        // An earlier log of the order stays as it was.
        if (!replace)
            file.remove();
        // After a failed compression nothing was written and writeFailure is empty, so a reason is
        // made up here for the caller to show.
        if (failure)
            *failure = writeFailure.failed() ? writeFailure
                                             : ETWriteFailure{file.fileName(), QStringLiteral("compression failed")};
        return false;
    }
    // A replaced log did not pass through reserveOrderLog(), which creates its files for the owner
    // only; the rights are therefore set for both cases here.
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (written)
        *written = file.fileName();
    return true;
}

QString ETNetworking::orderLogDirectory()
{
    const QString directory = ETPlatformIndependent::userDataDirectory();
    return directory.isEmpty() ? QString() : directory + QStringLiteral("/orderlog");
}

// Decides which files may be replaced or deleted as logs: the name must begin with "order_" and
// lie directly in the log folder, not in a folder below it. Without a user data directory nothing
// qualifies.
bool ETNetworking::isOrderLogName(const QString &path)
{
    const QString directory = orderLogDirectory();
    const QFileInfo info(path);
    return !path.isEmpty() && !directory.isEmpty() && info.absolutePath() == directory
        && info.fileName().startsWith(QLatin1String("order_"));
}

// Creates the file empty to claim its name and returns that name, or an empty string on failure.
// The caller has to fill it or remove it.
QString ETNetworking::reserveOrderLog(ETWriteFailure *failure)
{
    const QString directory = orderLogDirectory();
    const QString base =
        directory + QStringLiteral("/order_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QFile file;
    bool opened = false;
    if (!directory.isEmpty() && QDir().mkpath(directory)) {
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A second declaration within the same second gets a counter instead of replacing
        // the first one.
        for (int counter = 0; counter < orderLogNamesPerSecond && !opened; ++counter) {
            file.setFileName(counter == 0 ? base : base + QLatin1Char('_') + QString::number(counter));
            // NewOnly makes testing and creating one step, so two writers cannot get the same
            // name; a name already taken fails here and the next counter is tried, from "_1" up to
            // "_999".
            opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    if (!opened) {
        qWarning().noquote() << "ETNetworking::writeOrderDeclaration: cannot open " + base;
        if (failure)
            *failure = ETSafeFile::failureOf(base, file);
        return QString();
    }
    return file.fileName();
}

void ETNetworking::dropUnwrittenOrderLog(const QString &path)
{
    struct stat st;
    // lstat() does not follow a symbolic link, so a link is not taken for a regular file. Only an
    // empty file goes, a name claimed and never filled; a written log holds at least its mark and
    // numbers.
    if (isOrderLogName(path) && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == 0)
        QFile::remove(path);
}

QString ETNetworking::networkLogPath()
{
    const QString directory = ETPlatformIndependent::userDataDirectory();
    return directory.isEmpty() ? QString() : directory + QStringLiteral("/network.log");
}

// A missing, oversized or unreadable log gives an empty string just as an empty one does; a log of
// exactly the limit is still read.
QString ETNetworking::readNetworkLog()
{
    const QString path = networkLogPath();
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    if (info.size() > maxNetworkLogBytes) {
        qWarning().noquote() << "ETNetworking::readNetworkLog:" << path << "is larger than" << maxNetworkLogBytes << "bytes";
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The read is bounded again because the log may have grown since its size was checked. Latin-1
    // turns each byte into one character, so no byte can fail to decode.
    return QString::fromLatin1(file.read(maxNetworkLogBytes));
}

// Ends only the request now in flight and does nothing without one; later requests still go unless
// the flag is raised too. The lock keeps the connection alive during the call, since send() must
// take it in clearInFlight() before deleting the connection.
void ETNetworking::abort()
{
    QMutexLocker lock(&m_inFlightMutex);
    if (m_inFlight)
        m_inFlight->cancel();
}

// Changes the flag alone and does not call abort(). Raise it first and call abort() afterwards: in
// the opposite order a request starting in between would escape both.
void ETNetworking::setCancelled(bool cancelled)
{
    m_cancelled = cancelled;
}

void ETNetworking::setCancelled()
{
    m_cancelled = true;
}
