#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QString>

class QComboBox;
class QSaveFile;

// One HTTP or HTTPS transfer over libcurl: a posted protocol text, a download into memory or
// into a file. Only http and https are spoken. The server's certificate and host name are
// always checked, against the system's trusted certificates and "ca-bundle.crt" of the
// per-user data directory (else of the resource directory); only option -Y switches the check
// off. Posts follow no redirect; downloads follow redirects to https only.
class ETNetworkingCurl
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingCurl)

public:
    // The largest answer kept in memory and the largest file downloaded; a transfer that
    // goes beyond ends with libcurl's write error (23) or file-size error (63).
    static constexpr qint64 MaxAnswerBytes = 32 * 1024 * 1024;
    static constexpr qint64 MaxDownloadBytes = 256 * 1024 * 1024;
    // Answers are parsed only this deep and with this many elements at most.
    static constexpr int MaxAnswerDepth = 64;
    static constexpr int MaxAnswerElements = 200000;

    explicit ETNetworkingCurl(const QString &address);
    ~ETNetworkingCurl();

    ETNetworkingCurl(const ETNetworkingCurl &) = delete;
    ETNetworkingCurl &operator=(const ETNetworkingCurl &) = delete;

    // "host:port"; empty for none.
    void setProxy(const QString &proxy);
    // "user:password" with libcurl's authentication bit (0 leaves libcurl's choice).
    void setProxyLogin(const QString &login, int mode);

    // Each transfer answers libcurl's result, 0 on success. An HTTP status of 300 or more
    // is a failure of a download: 76 for 404 (the file is not there), else 22.
    // Posts the text as text/xml (UTF-8) and keeps the answer.
    int postString(const QString &text);
    // Fetches the object's address and keeps the answer.
    int get();
    // Fetches the object's address into the file. The file is written under a temporary
    // name beside it and replaces the old one only when the whole download succeeded;
    // a file that cannot be written, or a link in its place, is an error (23) and nothing
    // is fetched.
    int downloadToFile(const QString &path);

    QString address() const { return m_address; }
    long httpCode() const { return m_httpCode; }
    // libcurl's text of the last failure.
    QString errorBuffer() const;
    // The answer as an XML document; a null document when it is no XML or goes beyond
    // MaxAnswerDepth or MaxAnswerElements (one log line names the address and the bound).
    QDomDocument answerDocument() const;

    // Adds "Basic", "Digest" and "NTLM" with libcurl's bits for them (1, 2 and 8) as item
    // data; the chosen bit becomes the proxy authentication mode setting.
    static void addProxyAuthenticationModes(QComboBox *box);

private:
    enum class Kind { Post, Download };

    int perform(Kind kind);
    // libcurl's callbacks.
    static size_t writeToAnswer(char *data, size_t size, size_t count, void *self);
    static size_t writeToFile(char *data, size_t size, size_t count, void *self);

    void *m_handle = nullptr;
    QString m_address;
    QByteArray m_answer;
    QSaveFile *m_file = nullptr;
    qint64 m_fileBytes = 0;
    long m_httpCode = 0;
    int m_curlCode = 0;
    char m_errorBuffer[256] = {};
};
