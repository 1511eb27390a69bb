#include "transfer/etnetworkingcurl.h"

#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <curl/curl.h>

#include <mutex>

namespace {

constexpr long CurlConnectTimeoutSeconds = 30;
// A transfer that receives nothing for this long ends as libcurl's time-out (28).
constexpr long CurlIdleSeconds = 60;
constexpr long CurlPostTimeoutSeconds = 120;
constexpr long CurlMaxRedirects = 10;

CURL *curlHandle(void *handle)
{
    return static_cast<CURL *>(handle);
}

// Whether the bytes are XML within the depth and element bounds.
bool curlAnswerWithinBounds(const QByteArray &bytes, const QString &address)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int elements = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > ETNetworkingCurl::MaxAnswerDepth) {
                qWarning().noquote() << QStringLiteral("Answer of %1 nested deeper than %2 levels; refused")
                                            .arg(address)
                                            .arg(ETNetworkingCurl::MaxAnswerDepth);
                return false;
            }
            if (++elements > ETNetworkingCurl::MaxAnswerElements) {
                qWarning().noquote() << QStringLiteral("Answer of %1 has more than %2 elements; refused")
                                            .arg(address)
                                            .arg(ETNetworkingCurl::MaxAnswerElements);
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return !reader.hasError();
}

} // namespace

ETNetworkingCurl::ETNetworkingCurl(const QString &address)
    : m_address(address)
{
    static std::once_flag initialised;
    std::call_once(initialised, []() { curl_global_init(CURL_GLOBAL_ALL); });

    CURL *handle = curl_easy_init();
    m_handle = handle;
    if (!handle) {
        qCritical("**** cURL init failed ***");
        return;
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tovalin");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, CurlConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, CurlIdleSeconds);

    if (!ETApplicationConfig::instance()->validateServerCertificate) {
        // Option -Y: the user chose to trust any server.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
        return;
    }
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The bundle adds to the system's certificates: libcurl keeps its certificate folder
    // when only the file is replaced.
    const QString bundle = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("ca-bundle.crt"), true);
    if (QFileInfo(bundle).isFile())
        curl_easy_setopt(handle, CURLOPT_CAINFO, QFile::encodeName(bundle).constData());
}

ETNetworkingCurl::~ETNetworkingCurl()
{
    if (m_handle)
        curl_easy_cleanup(curlHandle(m_handle));
}

void ETNetworkingCurl::setProxy(const QString &proxy)
{
    if (m_handle)
        curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXY, proxy.toUtf8().constData());
}

void ETNetworkingCurl::setProxyLogin(const QString &login, int mode)
{
    if (!m_handle || login.isEmpty())
        return;
    if (mode != 0)
        curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXYAUTH, long(mode));
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_PROXYUSERPWD, login.toUtf8().constData());
}

QString ETNetworkingCurl::errorBuffer() const
{
    return QString::fromUtf8(m_errorBuffer);
}

int ETNetworkingCurl::postString(const QString &text)
{
    if (!m_handle)
        return CURLE_FAILED_INIT;
    CURL *handle = curlHandle(m_handle);
    const QByteArray body = text.toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    if (!headers)
        qWarning("curl_slist_append failed!");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, CurlPostTimeoutSeconds);
    // A redirect would resend the protocol text (with its session) wherever it points.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    const int code = perform(Kind::Post);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return code;
}

int ETNetworkingCurl::get()
{
    if (!m_handle)
        return CURLE_FAILED_INIT;
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_HTTPGET, 1L);
    return perform(Kind::Download);
}

int ETNetworkingCurl::downloadToFile(const QString &path)
{
    if (!m_handle)
        return CURLE_FAILED_INIT;
    QSaveFile file(path);
    // A link would have the download written wherever it points.
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("Cannot write the download %1: %2").arg(path, file.errorString());
        m_curlCode = CURLE_WRITE_ERROR;
        return m_curlCode;
    }
    curl_easy_setopt(curlHandle(m_handle), CURLOPT_HTTPGET, 1L);
    m_file = &file;
    m_fileBytes = 0;
    const int code = perform(Kind::Download);
    m_file = nullptr;
    if (code != CURLE_OK) {
        file.cancelWriting();
        return code;
    }
    if (!file.commit()) {
        qWarning().noquote() << QStringLiteral("Cannot write the download %1: %2").arg(path, file.errorString());
        m_curlCode = CURLE_WRITE_ERROR;
    }
    return m_curlCode;
}

int ETNetworkingCurl::perform(Kind kind)
{
    CURL *handle = curlHandle(m_handle);
    m_answer.clear();
    m_errorBuffer[0] = '\0';
    m_httpCode = 0;
    curl_easy_setopt(handle, CURLOPT_URL, m_address.toUtf8().constData());
    if (m_file) {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ETNetworkingCurl::writeToFile);
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxDownloadBytes));
    } else {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ETNetworkingCurl::writeToAnswer);
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxAnswerBytes));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    if (kind == Kind::Download) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, CurlMaxRedirects);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }

    qDebug().noquote() << QStringLiteral(">> ETNetworkingCurl::perform()\n>>    url=%1").arg(m_address);
    m_curlCode = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &m_httpCode);
    if (kind == Kind::Download && m_curlCode == CURLE_OK && m_httpCode >= 300)
        m_curlCode = m_httpCode == 404 ? CURLE_REMOTE_FILE_NOT_FOUND : CURLE_HTTP_RETURNED_ERROR;
    qDebug().noquote() << QStringLiteral("<< ETNetworkingCurl::perform() curl_error=%1 http_code=%2 errorBuffer=%3")
                              .arg(m_curlCode)
                              .arg(m_httpCode)
                              .arg(m_curlCode != CURLE_OK ? errorBuffer() : QString());
    return m_curlCode;
}

size_t ETNetworkingCurl::writeToAnswer(char *data, size_t size, size_t count, void *self)
{
    auto *connection = static_cast<ETNetworkingCurl *>(self);
    const qint64 bytes = qint64(size * count);
    // A short count makes libcurl end the transfer with its write error.
    if (connection->m_answer.size() + bytes > MaxAnswerBytes)
        return 0;
    connection->m_answer.append(data, bytes);
    return size_t(bytes);
}

size_t ETNetworkingCurl::writeToFile(char *data, size_t size, size_t count, void *self)
{
    auto *connection = static_cast<ETNetworkingCurl *>(self);
    const qint64 bytes = qint64(size * count);
    if (connection->m_fileBytes + bytes > MaxDownloadBytes)
        return 0;
    const qint64 written = connection->m_file->write(data, bytes);
    if (written > 0)
        connection->m_fileBytes += written;
    return written < 0 ? 0 : size_t(written);
}

QDomDocument ETNetworkingCurl::answerDocument() const
{
    QDomDocument document;
    if (!curlAnswerWithinBounds(m_answer, m_address))
        return document;
    if (!document.setContent(m_answer))
        return QDomDocument();
    return document;
}

void ETNetworkingCurl::addProxyAuthenticationModes(QComboBox *box)
{
    box->addItem(tr("Basic", "Note: Proxy Authentification Mode"), int(CURLAUTH_BASIC));
    box->addItem(tr("Digest", "Note: Proxy Authentification Mode"), int(CURLAUTH_DIGEST));
    box->addItem(tr("NTLM", "Note: Proxy Authentification Mode"), int(CURLAUTH_NTLM));
}
