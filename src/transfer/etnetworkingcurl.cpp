#include "transfer/etnetworkingcurl.h"

#include "core/etapplicationconfig.h"
#include "core/etfailureline.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etredaction.h"
#include "core/etshutdown.h"
#include "core/etuserreport.h"
#include "core/etxmlbounds.h"
#include "transfer/etnetworking.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <curl/curl.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Debug logs carry at most this much of a request or an answer.
constexpr qsizetype curlDebugTextLimit = 8000;
constexpr long curlConnectTimeoutSeconds = 30;
constexpr long curlIdleTimeoutSeconds = 60;
constexpr long curlPostTimeoutSeconds = 120;
constexpr long curlFilePostTimeoutSeconds = 900;
constexpr int curlAttempts = 5;
// What a download answered with 404 gives, as callers have always been told.
constexpr int curlDownloadNotFound = 76;
// A download is moved on a few times at most; a server that keeps sending it elsewhere (to
// itself, in a circle) ends it.
constexpr long curlMaxRedirects = 5;
// Longest wait for the sockets of a transfer; cancel() wakes the wait at once.
constexpr int curlPollMilliseconds = 1000;

// The trace is written once a transfer ends, or earlier when this much text has collected.
constexpr qsizetype curlTraceWriteBytes = 64 * 1024;

std::atomic<long> curlIdleTimeoutOverride = 0;
std::atomic<int> curlRetryPauseOverride = -1;
std::atomic<bool> curlTraceKeptWhole = false;
std::atomic<qint64> curlMaxAnswerOverride = 0;

// A program that is asked to end starts no transfer and ends the one under way at the next
// look (at most curlPollMilliseconds later), whatever the caller does with the answer.
bool curlProgramEnding()
{
    return ETShutdown::exitRequested();
}

QMutex curlTraceMutex;
QString curlTraceFile;
// The trace file, open from its first write on; -1 when it is not open.
int curlTraceDescriptor = -1;
QString curlTraceDescriptorName;

CURL *curlHandle(void *handle)
{
    return static_cast<CURL *>(handle);
}

CURLM *curlMultiHandle(void *handle)
{
    return static_cast<CURLM *>(handle);
}

// What curl_easy_perform makes of a failure of its multi handle.
int curlMultiFailure(CURLMcode code)
{
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

// GUI thread only: a transfer of the GUI thread is waiting in an event loop, and whether
// user input is handled meanwhile.
bool curlGuiThreadWaiting = false;
bool curlUserInputWhileWaiting = false;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

QString curlIsoTime()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

// libcurl's own lines and the headers; never the bodies nor the TLS records, which would
// copy every uploaded byte into the trace.
bool curlTraceKindIsText(int kind)
{
    return kind == CURLINFO_TEXT || kind == CURLINFO_HEADER_IN || kind == CURLINFO_HEADER_OUT;
}

// One transfer handle per thread is kept between transfers, with the multi handle that runs
// it and holds its open connections, so that the next request to the same server reuses the
// open connection and its TLS session instead of a new handshake; libcurl reuses a connection
// only for a request with the same TLS settings. Only the thread that took a pair uses it
// (its transfers may run on a helper while the thread waits, see ETNetworkingCurl::perform);
// a second transfer alive on the same thread gets a pair of its own.
class ETNetworkingCurlHandles
{
public:
    struct Pair
    {
        CURL *easy = nullptr;
        CURLM *multi = nullptr;
    };

    ETNetworkingCurlHandles() = default;
    ETNetworkingCurlHandles(const ETNetworkingCurlHandles &) = delete;
    ETNetworkingCurlHandles &operator=(const ETNetworkingCurlHandles &) = delete;
    ~ETNetworkingCurlHandles() { release(m_idle); }

    // Both handles, or none when libcurl could not make them.
    Pair take()
    {
        Pair pair = m_idle;
        m_idle = Pair();
        if (pair.easy)
            return pair;
        pair.easy = curl_easy_init();
        pair.multi = curl_multi_init();
        if (!pair.easy || !pair.multi) {
            release(pair);
            return Pair();
        }
        return pair;
    }

    void giveBack(Pair pair)
    {
        // Every option goes: headers, body, callbacks and the object they point at, proxy
        // and credentials. Only the connections, the TLS sessions and the DNS cache stay.
        curl_easy_reset(pair.easy);
        // The newer pair holds the newer connection.
        release(m_idle);
        m_idle = pair;
    }

private:
    static void release(Pair pair)
    {
        // The multi handle closes the connections it keeps; the transfer handle is never
        // attached to it outside a transfer.
        if (pair.multi)
            curl_multi_cleanup(pair.multi);
        if (pair.easy)
            curl_easy_cleanup(pair.easy);
    }

    Pair m_idle;
};

thread_local ETNetworkingCurlHandles curlThreadHandles;

// A new connection starts the trace anew, unless the trace is kept whole. The open file is
// emptied while its name still leads to it: a new file each time costs the file system far
// more. Otherwise the name is deleted and the first write opens it again. Called with
// curlTraceMutex held.
void curlStartTraceFile()
{
    if (curlTraceDescriptor >= 0) {
        struct stat opened {};
        struct stat named {};
        const bool same = curlTraceDescriptorName == curlTraceFile && ::fstat(curlTraceDescriptor, &opened) == 0
            && ::lstat(QFile::encodeName(curlTraceFile).constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino;
        if (same && (curlTraceKeptWhole || ::ftruncate(curlTraceDescriptor, 0) == 0))
            return;
        ::close(curlTraceDescriptor);
        curlTraceDescriptor = -1;
    }
    if (!curlTraceFile.isEmpty() && !curlTraceKeptWhole)
        ::unlink(QFile::encodeName(curlTraceFile).constData());
}

// The open trace file, with mode 0600; never through a link, never a FIFO or a device; -1
// when it cannot be had. Called with curlTraceMutex held.
int curlTraceFileDescriptor()
{
    if (curlTraceDescriptor >= 0 || curlTraceFile.isEmpty())
        return curlTraceDescriptor;
    const int descriptor = ::open(QFile::encodeName(curlTraceFile).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                  S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || ::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        ::close(descriptor);
        return -1;
    }
    curlTraceDescriptor = descriptor;
    curlTraceDescriptorName = curlTraceFile;
    return descriptor;
}

} // namespace

struct ETNetworkingCurlCallbacks
{
    static size_t answerWriter(char *data, size_t size, size_t count, void *object)
    {
        return static_cast<ETNetworkingCurl *>(object)->writeAnswer(data, size * count);
    }

    static size_t fileWriter(char *data, size_t size, size_t count, void *object)
    {
        return static_cast<ETNetworkingCurl *>(object)->writeDownload(data, size * count);
    }

    static int traceCallback(CURL *, curl_infotype kind, char *data, size_t size, void *object)
    {
        static_cast<ETNetworkingCurl *>(object)->trace(int(kind), data, size);
        return 0;
    }

    static int progressCallback(void *object, curl_off_t downloadTotal, curl_off_t downloadNow,
                                curl_off_t uploadTotal, curl_off_t uploadNow)
    {
        return static_cast<ETNetworkingCurl *>(object)->progressReport(downloadTotal, downloadNow, uploadTotal,
                                                                        uploadNow);
    }
};

ETNetworkingCurl::ETNetworkingCurl(const QString &url)
{
    init(url);
}

ETNetworkingCurl::ETNetworkingCurl(const QUrl &url)
{
    init(url.toString());
}

ETNetworkingCurl::~ETNetworkingCurl()
{
    if (m_handle)
        curlThreadHandles.giveBack({curlHandle(m_handle), curlMultiHandle(m_multi)});
    curl_mime_free(static_cast<curl_mime *>(m_mime));
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
}

void ETNetworkingCurl::init(const QString &url)
{
    const QString dataDirectory = ETPlatformIndependent::userDataDirectory();
    {
        // The trace holds the newest connection only.
        QMutexLocker lock(&curlTraceMutex);
        curlTraceFile = dataDirectory.isEmpty() ? QString() : dataDirectory + QStringLiteral("/network.log");
        curlStartTraceFile();
    }

    m_httpCode = 0;
    m_cancel = false;
    m_downloadFlag = false;
    m_curlCode = 0;

    initialiseCurlOnce();
    const ETNetworkingCurlHandles::Pair pair = curlThreadHandles.take();
    if (!pair.easy)
        qFatal("**** cURL init failed ***");
    m_handle = pair.easy;
    m_multi = pair.multi;

    CURL *handle = curlHandle(m_handle);
    resetWriteTarget();
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &ETNetworkingCurlCallbacks::traceCallback);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, curlMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves TLS.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tovalin");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The program's own proxy setting decides, not the environment of the process.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, curlConnectTimeoutSeconds);
    const long idle = curlIdleTimeoutOverride > 0 ? curlIdleTimeoutOverride.load() : curlIdleTimeoutSeconds;
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, idle);
    // Always on, so that cancel() can end any transfer; the signal only once enabled.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ETNetworkingCurlCallbacks::progressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    setCertificateChecking(dataDirectory);

    setUrl(url);
}

void ETNetworkingCurl::setCertificateChecking(const QString &dataDirectory)
{
    CURL *handle = curlHandle(m_handle);
    if (!ETApplicationConfig::instance()->validateServerCertificate) {
        qWarning("ETNetworkingCurl::init: server certificates are NOT verified (-Y)");
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 1L);
        return;
    }

    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // A new connection reads the trust files as they are now, as it did with a fresh handle.
    curl_easy_setopt(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    // The bundle adds to the system's trust store: libcurl keeps its default certificate
    // folder when only the file is set.
    const QString name = QStringLiteral("/ca-bundle.crt");
    for (const QString &directory :
         {dataDirectory, ETPlatformIndependent::resourceDirectory()}) {
        if (directory.isEmpty())
            continue;
        const QFileInfo bundle(directory + name);
        if (!bundle.isFile())
            continue;
        qCDebug(lumoTransfer) << "ETNetworkingCurl::init: enable peer certificate verification with" << bundle.filePath();
        curl_easy_setopt(handle, CURLOPT_CAINFO, QFile::encodeName(bundle.filePath()).constData());
        return;
    }
}

void ETNetworkingCurl::setUrl(const QUrl &url)
{
    setUrl(url.toString());
}

void ETNetworkingCurl::setUrl(const QString &url)
{
    m_url = url;
    resetWriteTarget();
    // Percent-encoded UTF-8, so that any character of a path reaches the server.
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_URL, QUrl(url).toEncoded().constData());
}

void ETNetworkingCurl::setProxy(const QString &proxy)
{
    m_proxy = proxy;
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXY, proxy.toUtf8().constData());
}

void ETNetworkingCurl::setProxyPort(unsigned port)
{
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXYPORT, long(port));
}

void ETNetworkingCurl::setProxyLogin(const QString &login, int mode)
{
    m_proxyLogin = login;
    if (login.isEmpty())
        return;
    qCDebug(lumoTransfer, "curl proxy authentification mode: %d", mode);
    if (mode != 0)
        curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXYAUTH, long(mode));
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXYUSERPWD, login.toUtf8().constData());
}

void ETNetworkingCurl::enableProgress(int scale)
{
    m_progressScale = scale;
    m_progressEnabled = true;
}

int ETNetworkingCurl::get(const QString &url)
{
    if (!url.isEmpty())
        setUrl(url);
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_TIMEOUT, 0L);
    return perform();
}

int ETNetworkingCurl::downloadToFile(const QFileInfo &file)
{
    return downloadToFile(file.absoluteFilePath());
}

int ETNetworkingCurl::downloadToFile(const QString &path)
{
    m_writeFailure = ETWriteFailure();
    // The safe file writes through a link to wherever it points.
    if (QFileInfo(path).isSymLink()) {
        ETFailureLine::warn(QStringLiteral("cannot write %1 through a link").arg(path), lumoTransfer);
        m_curlCode = CURLE_WRITE_ERROR;
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "the target file is a link");
        return m_curlCode;
    }
    ETSafeFile file(path);
    if (!file.open()) {
        m_writeFailure = file.failure();
        ETFailureLine::warn(QStringLiteral("cannot write %1: %2").arg(path, m_writeFailure.describe()), lumoTransfer);
        m_curlCode = CURLE_WRITE_ERROR;
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "cannot write the target file");
        return m_curlCode;
    }

    CURL *handle = curlHandle(m_handle);
    m_downloadFile = &file;
    m_downloaded = 0;
    m_downloadFlag = true;
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxDownloadBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ETNetworkingCurlCallbacks::fileWriter);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    perform();
    m_downloadFile = nullptr;
    resetWriteTarget();

    if (m_curlCode == CURLE_OK && m_httpCode == 404)
        m_curlCode = curlDownloadNotFound;
    else if (m_curlCode == CURLE_OK && m_httpCode >= 400)
        m_curlCode = CURLE_HTTP_RETURNED_ERROR;
    // A write that failed during the transfer ended it with 23; the file tells why.
    if (m_curlCode != CURLE_OK || !file.commit()) {
        // Only the file's own failure is a write failure, not a refused or failed transfer.
        if (file.failure().failed()) {
            m_writeFailure = file.failure();
            ETFailureLine::warn(QStringLiteral("cannot write %1: %2").arg(path, m_writeFailure.describe()),
                                lumoTransfer);
        }
        file.cancel(QStringLiteral("the download failed"));
        if (m_curlCode == CURLE_OK)
            m_curlCode = CURLE_WRITE_ERROR;
    }
    return m_curlCode;
}

int ETNetworkingCurl::postString(const QString &text)
{
    CURL *handle = curlHandle(m_handle);
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    if (!m_headers)
        qWarning("curl_slist_append failed!");

    m_postBody = text.toUtf8();
    qCDebug(lumoTransfer).noquote() << "postString=>" + redactSecrets(text).left(curlDebugTextLimit);

    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, m_postBody.constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_postBody.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_headers);
    // A post never follows a redirect: its body would go wherever the answer points.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, curlPostTimeoutSeconds);
    // Only a request that asks may meet a kept connection: libcurl sends a request once more
    // on a new connection when the kept one was closed before any answer came, and for one
    // that acts that would be a second order.
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, m_onlyAsks ? 0L : 1L);
    perform();
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_headers = nullptr;

    qCDebug(lumoTransfer).noquote() << "postString result=>" + redactSecrets(QString::fromLatin1(m_answer)).left(curlDebugTextLimit);
    return m_curlCode;
}

int ETNetworkingCurl::postFile(const QString &uplid, const QFileInfo &file, const QString &contentType)
{
    return postFile(uplid, file.absoluteFilePath(), contentType);
}

int ETNetworkingCurl::postFile(const QString &uplid, const QString &path, const QString &contentType)
{
    CURL *handle = curlHandle(m_handle);
    curl_mime_free(static_cast<curl_mime *>(m_mime));
    curl_mime *mime = curl_mime_init(handle);
    m_mime = mime;

    curl_mimepart *uplidPart = mime ? curl_mime_addpart(mime) : nullptr;
    curl_mimepart *filePart = mime ? curl_mime_addpart(mime) : nullptr;
    bool built = uplidPart && filePart && curl_mime_name(uplidPart, "uplid") == CURLE_OK
        && curl_mime_data(uplidPart, uplid.toUtf8().constData(), CURL_ZERO_TERMINATED) == CURLE_OK
        && curl_mime_name(filePart, "upload") == CURLE_OK
        && curl_mime_type(filePart, contentType.toUtf8().constData()) == CURLE_OK;
    if (built) {
        const CURLcode fileResult = curl_mime_filedata(filePart, QFile::encodeName(path).constData());
        if (fileResult == CURLE_READ_ERROR) {
            m_curlCode = CURLE_READ_ERROR;
            qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "cannot read the file to upload");
            qWarning().noquote() << "ETNetworkingCurl::postFile: cannot read" << path;
            return m_curlCode;
        }
        built = fileResult == CURLE_OK;
    }
    if (!built) {
        m_curlCode = CURLE_FUNCTION_NOT_FOUND;
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "formadd() failed");
        return m_curlCode;
    }

    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, curlFilePostTimeoutSeconds);
    // The body follows its headers at once, without waiting for the server's go-ahead to a
    // file of more than a megabyte ("Expect: 100-continue"): a round trip less per file.
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_headers);
    // A file goes on the kept connection, as a new one per file costs a handshake each. When
    // the server had closed it unseen, libcurl sends the file again on another: the server
    // takes a file under its upload id and declared size only, and the same file arriving
    // twice is still one file of one order. The transport does not post it again after a
    // failure: the upload decides that, after a stop.
    perform();
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_headers = nullptr;
    qCDebug(lumoTransfer).noquote() << "postFile result=" + redactSecrets(QString::fromLatin1(m_answer)).left(curlDebugTextLimit);
    return m_curlCode;
}

int ETNetworkingCurl::performWithReconnect(Operation operation, const QString &argument)
{
    int code = (this->*operation)(argument);
    if (code == CURLE_OK)
        return code;
    if (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT) {
        const bool connected = ETPlatformIndependent::instance()->connectToInternet();
        m_answer.clear();
        if (connected)
            code = (this->*operation)(argument);
    }
    return code;
}

QString ETNetworkingCurl::errorBuffer() const
{
    return QString::fromLatin1(m_errorBuffer);
}

QDomDocument ETNetworkingCurl::answerDocument() const
{
    // Older protocols answered in Latin-1 whatever the declaration said.
    const ETXmlParseResult parsed = ETNetworking::protocolNumber() > 15
        ? parseBoundedXml(m_answer)
        : parseBoundedXml(QString::fromLatin1(m_answer));
    switch (parsed.status) {
    case ETXmlParseResult::Parsed:
        return parsed.document;
    case ETXmlParseResult::Refused:
        qWarning().noquote() << "ETNetworkingCurl::answerDocument: answer of" << logAddress(m_url) << "refused:" << parsed.refusal;
        break;
    case ETXmlParseResult::Malformed:
        qCDebug(lumoTransfer).noquote() << "ETNetworkingCurl::answerDocument: answer of" << logAddress(m_url) << "does not parse:"
                                        << parsed.errorMessage << parsed.errorLine << parsed.errorColumn;
        break;
    }
    return QDomDocument();
}

int ETNetworkingCurl::perform()
{
    m_answer.clear();
    m_answerRefused = false;
    m_requestWentOut = false;
    m_highestStep = 0;
    // Cancelled before it started: not one byte goes out.
    if (m_cancel || curlProgramEnding()) {
        qCDebug(lumoTransfer).noquote() << ">> ETNetworkingCurl::perform() cancelled before the start: " + logAddress(m_url);
        m_curlCode = CURLE_ABORTED_BY_CALLBACK;
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "cancelled");
        return m_curlCode;
    }
    qCDebug(lumoTransfer).noquote() << ">> ETNetworkingCurl::perform()\n>>    url=" + logAddress(m_url) + "\n>>    time start=" + curlIsoTime();

    if (ETUserReport::canShowWidgets())
        performWhileWaiting();
    else
        performAttempts();
    if (m_curlCode == CURLE_TOO_MANY_REDIRECTS) {
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "too many redirects (more than %ld)", curlMaxRedirects);
        qWarning().noquote() << QStringLiteral("ETNetworkingCurl: %1 gives up after too many redirects (more than %2)")
                                    .arg(logAddress(m_url), QString::number(curlMaxRedirects));
    }

    qCDebug(lumoTransfer, "<< ETNetworkingCurl::perform() curl_error=%d http_code=%ld errorBuffer=%s", m_curlCode, m_httpCode,
            m_curlCode != CURLE_OK ? m_errorBuffer : "");
    qCDebug(lumoTransfer).noquote() << "<<    time finish=" + curlIsoTime();
    return m_curlCode;
}

void ETNetworkingCurl::performWhileWaiting()
{
    // A second transfer would run inside the wait of the first one.
    if (curlGuiThreadWaiting) {
        qWarning().noquote() << "ETNetworkingCurl::perform: another transfer is under way, not sent:" << logAddress(m_url);
        m_curlCode = CURLE_AGAIN;
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "another transfer is under way");
        return;
    }
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        performAttempts();
        return;
    }

    // The transfer runs on a helper while this thread handles its events. The helper's start
    // and end (thread creation and join) are the hand-overs of the object; meanwhile this
    // thread touches only the flags, and the helper only wakes this thread's dispatcher.
    std::atomic<bool> finished = false;
    m_waitingDispatcher = dispatcher;
    std::thread helper;
    try {
        helper = std::thread([this, dispatcher, &finished] {
            performAttempts();
            finished.store(true, std::memory_order_release);
            dispatcher->wakeUp();
        });
    } catch (const std::system_error &error) {
        qWarning() << "ETNetworkingCurl::perform: no helper thread, the transfer blocks:" << error.what();
        m_waitingDispatcher = nullptr;
        performAttempts();
        return;
    }
    curlGuiThreadWaiting = true;
    while (!finished.load(std::memory_order_acquire)) {
        // Read on every round: a cancel may have closed the dialog that let input through.
        const QEventLoop::ProcessEventsFlags input =
            curlUserInputWhileWaiting ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | input);
        emitPendingProgress();
    }
    helper.join();
    curlGuiThreadWaiting = false;
    m_waitingDispatcher = nullptr;
    emitPendingProgress();
}

void ETNetworkingCurl::performAttempts()
{
    CURL *handle = curlHandle(m_handle);
    for (int attempt = 1; attempt <= curlAttempts; ++attempt) {
        m_errorBuffer[0] = '\0';
        // An answer cut short by the failure is not the beginning of the next one.
        m_answer.clear();
        m_answerRefused = false;
        m_curlCode = transferOnce();
        flushTrace();
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &m_httpCode);
        // A failed handshake sent nothing; a failure while receiving may follow a request the
        // server carried out, which is sent again only when it just asks.
        const bool repeat = m_curlCode == CURLE_SSL_CONNECT_ERROR || (m_onlyAsks && m_curlCode == CURLE_RECV_ERROR);
        if (!repeat)
            break;
        qWarning("    curl_error %d (http_code %ld), retrying...", m_curlCode, m_httpCode);
        const int pause = curlRetryPauseOverride;
        pauseUnlessCancelled(pause >= 0 ? pause : 1000);
    }
}

int ETNetworkingCurl::transferOnce()
{
    if (m_cancel || curlProgramEnding()) {
        qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "cancelled");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    CURL *handle = curlHandle(m_handle);
    CURLM *multi = curlMultiHandle(m_multi);
    const CURLMcode added = curl_multi_add_handle(multi, handle);
    if (added != CURLM_OK)
        return curlMultiFailure(added);

    int result = CURLE_OK;
    for (;;) {
        int running = 0;
        CURLMcode state = curl_multi_perform(multi, &running);
        if (state != CURLM_OK) {
            result = curlMultiFailure(state);
            break;
        }
        bool done = false;
        int left = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (running == 0) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Without waiting for the next progress report, which comes only once a second while
        // the server is silent: the transfer is taken off its connection, which is closed.
        if (m_cancel || curlProgramEnding()) {
            qCDebug(lumoTransfer, "##### ETNetworkingCurl::perform() cancelling #####");
            qsnprintf(m_errorBuffer, sizeof m_errorBuffer, "cancelled");
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        state = curl_multi_poll(multi, nullptr, 0, curlPollMilliseconds, nullptr);
        if (state != CURLM_OK) {
            result = curlMultiFailure(state);
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

void ETNetworkingCurl::pauseUnlessCancelled(int milliseconds)
{
    // The multi handle's wait holds no transfer here; cancel() wakes it.
    const QDeadlineTimer deadline(milliseconds);
    while (!m_cancel && !curlProgramEnding() && !deadline.hasExpired())
        curl_multi_poll(curlMultiHandle(m_multi), nullptr, 0, int(qMax<qint64>(1, deadline.remainingTime())), nullptr);
}

void ETNetworkingCurl::emitPendingProgress()
{
    if (m_progressPending.exchange(false))
        emit progress(m_pendingStep.load());
}

bool ETNetworkingCurl::setUserInputWhileWaiting(bool allowed)
{
    const bool before = curlUserInputWhileWaiting;
    curlUserInputWhileWaiting = allowed;
    return before;
}

void ETNetworkingCurl::addProxyAuthenticationModes(QComboBox *box)
{
    box->addItem(tr("Basic", "Note: Proxy Authentification Mode"), int(CURLAUTH_BASIC));
    box->addItem(tr("Digest", "Note: Proxy Authentification Mode"), int(CURLAUTH_DIGEST));
    box->addItem(tr("NTLM", "Note: Proxy Authentification Mode"), int(CURLAUTH_NTLM));
}

void ETNetworkingCurl::setTraceKeptWholeForTests(bool whole)
{
    curlTraceKeptWhole = whole;
}

QString ETNetworkingCurl::traceFileName()
{
    QMutexLocker lock(&curlTraceMutex);
    return curlTraceFile;
}

void ETNetworkingCurl::setIdleTimeoutForTests(int seconds)
{
    curlIdleTimeoutOverride = seconds;
}

qint64 ETNetworkingCurl::maxAnswerBytes()
{
    const qint64 bound = curlMaxAnswerOverride;
    return bound > 0 ? bound : defaultMaxAnswerBytes;
}

void ETNetworkingCurl::setMaxAnswerBytesForTests(qint64 bytes)
{
    curlMaxAnswerOverride = bytes;
}

void ETNetworkingCurl::setRetryPauseForTests(int milliseconds)
{
    curlRetryPauseOverride = milliseconds;
}

void ETNetworkingCurl::cancel()
{
    m_cancel = true;
    // Ends the wait for the sockets, wherever the transfer runs.
    curl_multi_wakeup(curlMultiHandle(m_multi));
}

void ETNetworkingCurl::resetWriteTarget()
{
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_WRITEFUNCTION, &ETNetworkingCurlCallbacks::answerWriter);
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_WRITEDATA, this);
}

size_t ETNetworkingCurl::writeAnswer(const char *data, size_t bytes)
{
    const qint64 bound = maxAnswerBytes();
    if (m_answer.size() + qint64(bytes) > bound) {
        if (!m_answerRefused)
            qWarning().noquote() << "ETNetworkingCurl: answer of" << logAddress(m_url) << "refused: larger than" << bound
                                 << "bytes";
        m_answerRefused = true;
        return 0;
    }
    m_answer.append(data, qsizetype(bytes));
    return bytes;
}

size_t ETNetworkingCurl::writeDownload(const char *data, size_t bytes)
{
    // The size the server announced was checked already; this holds when it lied.
    if (m_downloaded + qint64(bytes) > m_maxDownloadBytes) {
        qWarning().noquote() << "ETNetworkingCurl: download of" << logAddress(m_url) << "refused: larger than"
                             << m_maxDownloadBytes << "bytes";
        return 0;
    }
    if (m_downloadFile->write(data, qint64(bytes)) != qint64(bytes))
        return 0;
    m_downloaded += qint64(bytes);
    return bytes;
}

void ETNetworkingCurl::trace(int kind, const char *data, size_t size)
{
    if (kind == CURLINFO_HEADER_OUT)
        m_requestWentOut = true;
    if (size == 0 || !curlTraceKindIsText(kind))
        return;
    // The text of one kind is collected until the kind changes, so that a secret split over
    // several chunks is redacted as a whole.
    if (kind != m_pendingTraceKind)
        takePendingTrace();
    m_pendingTraceKind = kind;
    m_pendingTrace += QString::fromLatin1(data, qsizetype(size));
    if (kind == CURLINFO_TEXT)
        m_pendingTrace += QLatin1Char('\n');
    if (m_traceText.size() > curlTraceWriteBytes)
        writeTrace();
}

void ETNetworkingCurl::takePendingTrace()
{
    if (!m_pendingTrace.isEmpty())
        m_traceText += redactSecrets(redactAddresses(m_pendingTrace)).toLatin1();
    m_pendingTrace.clear();
    m_pendingTraceKind = -1;
}

void ETNetworkingCurl::flushTrace()
{
    takePendingTrace();
    writeTrace();
}

void ETNetworkingCurl::writeTrace()
{
    if (m_traceText.isEmpty())
        return;
    appendToTrace(m_traceText);
    m_traceText.clear();
}

int ETNetworkingCurl::progressReport(qint64 downloadTotal, qint64 downloadNow, qint64 uploadTotal, qint64 uploadNow)
{
    if (m_progressEnabled) {
        const qint64 total = m_downloadFlag ? downloadTotal : uploadTotal;
        const qint64 done = m_downloadFlag ? downloadNow : uploadNow;
        // A request sent once more (by libcurl on a new connection, or a new attempt) counts
        // from 0 again; the transfer's progress stays where it was until it passes that.
        m_highestStep = qMax(m_highestStep, total > 0 ? int(m_progressScale / double(total) * double(done)) : 0);
        const int step = m_highestStep;
        qCDebug(lumoTransfer) << "ETNetworkingCurl::progressCallback step: " << step;
        if (m_waitingDispatcher) {
            // The signal leaves from the thread the object belongs to, which waits.
            m_pendingStep.store(step);
            if (!m_progressPending.exchange(true))
                m_waitingDispatcher->wakeUp();
        } else {
            emit progress(step);
        }
    }
    if (m_cancel || curlProgramEnding()) {
        qCDebug(lumoTransfer, "##### ETNetworkingCurl::progressCallback() cancelling #####");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    return 0;
}

bool ETNetworkingCurl::appendToTrace(const QByteArray &text)
{
    QMutexLocker lock(&curlTraceMutex);
    const int descriptor = curlTraceFileDescriptor();
    if (descriptor < 0)
        return false;
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t result = ::write(descriptor, text.constData() + written, size_t(text.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += result;
    }
    return true;
}
