#pragma once

#include "core/etsafefile.h"

#include <QByteArray>
#include <QDomDocument>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

class QAbstractEventDispatcher;
class QComboBox;

// One HTTP or HTTPS transfer over libcurl: posts protocol texts as text/xml, uploads files
// as multipart forms, downloads into files, reports progress, keeps the answer bytes and
// writes libcurl's trace, redacted, into "network.log" of the per-user data directory: its
// own lines and the headers sent and received, never a body nor TLS data.
//
// The server certificate and host name are always checked, against the system's trust
// store and the "ca-bundle.crt" of the per-user data directory or else of the resource
// directory; only option -Y turns the check off, with a warning in the log. Posts follow
// no redirect; downloads follow redirects to https only. A transfer gives up when it
// cannot connect within 30 s or receives nothing for 60 s (code 28); posts also end after
// 120 s, file posts after 900 s.
//
// A request is sent once, unless it cannot have reached the server (the TLS handshake
// failed, code 35: it is tried up to five times) or its caller marked it as one that only
// asks (setOnlyAsks): such a request is also tried again after a failure while receiving
// (code 56). A text post that acts goes out on a connection of its own, so that libcurl does
// not send it again by itself when a kept connection turns out to be closed. A file post
// takes the kept connection: the server takes a file only under the upload id it listed, so
// a second arrival of it is no second order. The transport still posts it once; libcurl
// sends it again by itself only where a kept connection died before any answer. Downloads
// are not repeated after 56, since their file holds what arrived.
//
// An object belongs to the thread that made it and is used for one request; only cancel()
// may be called from another thread, and it ends a transfer at once. The libcurl handle
// underneath outlives it: each thread keeps one, so that its next request reuses the open
// connection to the same server.
//
// On the GUI thread a transfer runs on a helper thread while the GUI thread waits in an event
// loop: windows paint, timers fire and the progress signal is emitted there, so the calls
// still return with the transfer done. User input waits for the transfer's end unless
// setUserInputWhileWaiting() lets it through; one transfer of the GUI thread waits at a time,
// a second one started from within the wait is refused with code 81. Batch modes and other
// threads run their transfers in place.
class ETNetworkingCurl : public QObject
{
    Q_OBJECT

public:
    // Largest answer kept in memory; a longer one ends the transfer with code 23.
    static constexpr qint64 defaultMaxAnswerBytes = 32 * 1024 * 1024;
    // The bound in force: defaultMaxAnswerBytes unless a test set a smaller one.
    static qint64 maxAnswerBytes();
    // Largest download written into a file unless setMaxDownloadBytes() says otherwise.
    static constexpr qint64 defaultMaxDownloadBytes = qint64(4) * 1024 * 1024 * 1024;

    explicit ETNetworkingCurl(const QString &url);
    explicit ETNetworkingCurl(const QUrl &url);
    ~ETNetworkingCurl() override;

    virtual void setUrl(const QUrl &url);
    virtual void setUrl(const QString &url);
    // Host and port joined by a colon; an empty text means no proxy.
    virtual void setProxy(const QString &proxy);
    virtual void setProxyPort(unsigned port);
    // "user:password"; mode is libcurl's authentication bit (0 leaves libcurl's default).
    virtual void setProxyLogin(const QString &login, int mode);
    // The progress signal then reports steps from 0 to `scale` for the whole transfer; never
    // a step below one reported before, should the request be sent again.
    virtual void enableProgress(int scale);
    // A non-empty url becomes the address; the answer is kept. Returns the transfer code.
    virtual int get(const QString &url = QString());
    // Downloads the address into the file, which is replaced only when the whole download
    // arrived. 76 for an answer 404, 22 for another HTTP error, 23 when the file cannot be
    // written, is a link or the download exceeds its bound.
    virtual int downloadToFile(const QFileInfo &file);
    virtual int downloadToFile(const QString &path);
    // Why the last download's file could not be written (empty when it could, or when the
    // transfer itself failed): a full disk is named as such.
    const ETWriteFailure &writeFailure() const { return m_writeFailure; }
    // Posts the text in UTF-8 as text/xml. Returns the transfer code.
    virtual int postString(const QString &text);
    // Posts a form of "uplid" and the file as "upload". 26 when the file cannot be read,
    // 41 when the form cannot be built.
    virtual int postFile(const QString &uplid, const QFileInfo &file, const QString &contentType);
    virtual int postFile(const QString &uplid, const QString &path, const QString &contentType);
    // The request only asks (a list, a session, a question): sending it again changes
    // nothing at the server. Off by default.
    void setOnlyAsks(bool onlyAsks) { m_onlyAsks = onlyAsks; }
    bool onlyAsks() const { return m_onlyAsks; }
    // Whether the last transfer sent the request's headers, so that the server may have
    // received it whatever became of the answer.
    bool requestWentOut() const { return m_requestWentOut; }
    using Operation = int (ETNetworkingCurl::*)(const QString &);
    // Runs the operation; after a failure to resolve or connect (5, 6, 7) it asks the
    // platform once to connect to the Internet and repeats when that made a connection.
    virtual int performWithReconnect(Operation operation, const QString &argument);
    virtual long httpCode() const { return m_httpCode; }
    virtual int curlCode() const { return m_curlCode; }
    virtual QString errorBuffer() const;
    virtual QByteArray responseData() const { return m_answer; }
    // The answer parsed within the XML bounds; an empty document when it does not parse.
    virtual QDomDocument answerDocument() const;

    // One transfer with the options set so far.
    int perform();
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }
    QString url() const { return m_url; }

    // GUI thread: whether user input is handled while a transfer waits; a caller whose modal
    // dialog offers to cancel turns it on for the time being. Returns the previous setting.
    static bool setUserInputWhileWaiting(bool allowed);

    // Adds "Basic", "Digest" and "NTLM" with libcurl's bits for them (1, 2 and 8) as item
    // data; the chosen bit becomes the proxy authentication mode setting.
    static void addProxyAuthenticationModes(QComboBox *box);
    // The trace file of the newest connection; empty before the first one.
    static QString traceFileName();

    // Test-only: seconds without data after which a transfer ends (60 normally; 0 restores it).
    static void setIdleTimeoutForTests(int seconds);
    // Test-only: milliseconds between attempts after codes 35 and 56 (1000 normally; -1 restores it).
    static void setRetryPauseForTests(int milliseconds);
    // Test-only: the largest answer kept (0 restores defaultMaxAnswerBytes), so that a test of
    // the bound sends a few kilobytes instead of racing the time-out with 32 MiB.
    static void setMaxAnswerBytesForTests(qint64 bytes);
    // Test-only: the trace keeps every connection instead of the newest one (false restores it).
    static void setTraceKeptWholeForTests(bool whole);

signals:
    void progress(int step);

public slots:
    void cancel();

private:
    // libcurl's callbacks, with libcurl's own types.
    friend struct ETNetworkingCurlCallbacks;

    void init(const QString &url);
    // The attempts of one perform(), on a helper thread while the GUI thread waits.
    void performWhileWaiting();
    void performAttempts();
    // One transfer through the multi handle; its libcurl code.
    int transferOnce();
    void pauseUnlessCancelled(int milliseconds);
    void emitPendingProgress();
    void setCertificateChecking(const QString &dataDirectory);
    void resetWriteTarget();
    size_t writeAnswer(const char *data, size_t bytes);
    size_t writeDownload(const char *data, size_t bytes);
    void trace(int kind, const char *data, size_t size);
    void takePendingTrace();
    // Writes what the transfer traced so far into the trace file, in one piece.
    void flushTrace();
    void writeTrace();
    int progressReport(qint64 downloadTotal, qint64 downloadNow, qint64 uploadTotal, qint64 uploadNow);
    static bool appendToTrace(const QByteArray &text);

    void *m_handle = nullptr;  // CURL *
    void *m_multi = nullptr;   // CURLM *, runs the transfers of m_handle
    void *m_mime = nullptr;    // curl_mime *
    void *m_headers = nullptr; // curl_slist *
    QString m_url;
    QString m_proxy;
    QString m_proxyLogin;
    long m_httpCode = 0;
    int m_curlCode = 0;
    char m_errorBuffer[256] = {};
    QByteArray m_answer;
    QByteArray m_postBody;
    bool m_answerRefused = false;
    bool m_onlyAsks = false;
    std::atomic<bool> m_requestWentOut = false;
    ETSafeFile *m_downloadFile = nullptr;
    ETWriteFailure m_writeFailure;
    qint64 m_downloaded = 0;
    qint64 m_maxDownloadBytes = defaultMaxDownloadBytes;
    double m_progressScale = 0;
    // The highest step reported by the transfer under way.
    int m_highestStep = 0;
    bool m_progressEnabled = false;
    bool m_downloadFlag = false;
    std::atomic<bool> m_cancel = false;
    // While the GUI thread waits: its dispatcher, woken for a progress step to emit.
    QAbstractEventDispatcher *m_waitingDispatcher = nullptr;
    std::atomic<int> m_pendingStep = 0;
    std::atomic<bool> m_progressPending = false;
    int m_pendingTraceKind = -1;
    QString m_pendingTrace;
    // Redacted trace lines not yet written.
    QByteArray m_traceText;
};
