#pragma once

#include "transfer/etnetworkinganswer.h"
#include "transfer/etnetworkingerror.h"

#include <QDomDocument>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class ETNetworkingCurl;
class ETUploadControlList;
struct ETUploadControlEntry;
class QWidget;

// What the upload of one order needs, taken on the GUI thread before the upload thread
// starts, so that the thread reads no shared object: the key account and its session id,
// the finished order declaration, the pool folder the declared files lie in and the
// controller address. The send screen fills it from the selected order: the declaration by
// ETOrderXMLBuilder's order declaration of the basket, the pool folder from the image pool.
struct ETUploadOrder
{
    int keyAccount = 0;
    QString sessionId;
    QString declaration;
    QString poolDirectory;
    QString controllerUrl;
};

// The client of the order protocol: every request leaves the program here. It puts the XML
// envelope in front of a request document, posts it through a fresh connection, reads the
// answer and keeps every failure as a code on its error record. Nothing throws.
//
// Requests never overlap: the GUI thread sends the dialogs' requests, the upload thread
// sends while the GUI thread waits. abort() and setCancelled() come from the GUI thread
// during a transfer of the upload thread and only set flags.
class ETNetworking : public QObject
{
    Q_OBJECT

public:
    // A failed parse or an answer without "head" is an error with this code.
    static constexpr int unreadableAnswerCode = 1014;
    // Largest "network.log" that readNetworkLog() reads.
    static constexpr qint64 maxNetworkLogBytes = 16 * 1024 * 1024;

    static ETNetworking *instance();
    // Test-only: forgets the protocol version read so far and renews the error record.
    static void resetForTests();

    // A base starting with "http://" or "https://" is used as it is; a bare host name gets
    // "https://", the service's domain when it has no ".", "/zaro%p/" and the suffix. Every
    // "%p" becomes the protocol version's first "major.minor".
    static QString buildServerUrl(const QString &base, const QString &suffix);
    static QString controllerUrl(const QString &base);
    static QString dtdUrl(const QString &base);
    // The protocol version of the configuration (option -P), read once.
    static QString protocolVersion();
    // major * 10 + minor when the whole version is "major.minor", else -1.
    static int protocolNumber();
    // The controller address of the index-th server of "zaro_servers.xml"; its DTD base
    // becomes ServerDTD. Without such a server, index 0 and 1 give the built-in servers of
    // "default.xml"; other indexes give an empty text.
    QString serverChoice(int index);

    // Declaration and document type line of a request with that root.
    static QString requestHeader(const QString &root);
    static QString buildRequest(const QString &root, const QString &body);
    // A new connection for the server (ServerURL when empty) with the configured proxy;
    // owned by the caller.
    ETNetworkingCurl *createCurlConnection(const QString &baseServerUrl);
    // The answer document, or a null document with the failure on the error record.
    QDomDocument send(const QString &root, const QString &body, const QString &serverUrl);
    // The answer of the request; an empty server address means ServerURL.
    ETNetworkingAnswer sendRequest(const QString &root, const QString &body, const QString &serverUrl = QString());

    void readHeadError(const QDomDocument &document);
    QString headErrorText(const QDomDocument &document);
    QDomElement answerContent(const QDomDocument &document);
    static QString childText(const QDomNode &node, const QString &name);
    QString lastErrorText() const { return m_lastErrorText; }

    bool hasError() const { return m_error.isError(); }
    int errorCode() const { return m_error.code(); }
    void raiseError(int code) { m_error.raise(code); }
    QString errorText() const { return m_error.text(); }
    bool showErrorDialog(QWidget *parent = nullptr) const { return m_error.showDialog(parent); }
    // A new error record with code 0; the uploaded bytes start again at 0.
    void resetError();
    qint64 uploadedBytes() const { return m_uploadedBytes; }
    bool isCancelled() const { return m_cancelled; }

    // Keeps the declaration, redacted and compressed, as a new file of the folder
    // "orderlog" in the per-user data directory. False when it could not be written.
    bool writeOrderDeclaration(const QString &declaration);
    // "orderlog" in the per-user data directory.
    static QString orderLogDirectory();

    static QString networkLogPath();
    // The whole trace; empty when it cannot be read or is larger than its bound.
    static QString readNetworkLog();

    // The order's exchanges of the upload thread. Each leaves its failure on the error
    // record and answers true on success.
    // Event 1006, the order log, the declaration.
    bool sendOrderData(const ETUploadOrder &order);
    // True when the server has every file (code 53); files still expected go to the list.
    bool startUploadControl(const ETUploadOrder &order, bool bulk, ETUploadControlList &list);
    bool stopUploadControl(const ETUploadOrder &order, bool bulk);
    // One file, at most twice; a transfer failure stops the upload control first.
    bool uploadImage(const ETUploadOrder &order, ETUploadControlEntry &entry);
    // Every entry once; the uploaded ones leave the list. The number of files uploaded.
    int uploadImageList(const ETUploadOrder &order, ETUploadControlList &list);
    // The upload rounds until the server has every file: true while files remain (after an
    // error or a cancel). Rounds are bounded: three in a row that upload no file, or more
    // rounds than ten times the first list's length, end with code 2007.
    bool sendImages(const ETUploadOrder &order);
    // The order id of the answer in *orderId.
    bool finishOrder(const ETUploadOrder &order, int *orderId);
    // Ends the session with that id at that controller (empty: ServerURL); true at once
    // without an id.
    bool endSession(const QString &sessionId, const QString &mode, const QString &serverUrl);
    // The CD order declaration (written from the basket): the answer's order text, decoded
    // from Base64 as Latin-1, and its order number.
    bool sendCDOrderDeclaration(const QString &declaration, QString *orderText, QString *orderNumber);
    // Ends the key account's session and clears it (GUI thread).
    bool endSession(int keyAccount, const QString &mode);

    // Files the upload control may name: those the declaration lists, below the pool folder,
    // plain files; addresses: https, or the controller's own scheme, host and port. The
    // reason of a refusal in *reason.
    static bool isAcceptableUpload(const ETUploadOrder &order, const ETUploadControlEntry &entry, QString *reason);
    // The absolute paths of the files of the declaration's parts.
    static QStringList declaredFiles(const QString &declaration);

    // The receiver of the events 1003 to 1006 (the send screen while it is shown).
    void setEventReceiver(QObject *receiver) { m_eventReceiver = receiver; }
    QObject *eventReceiver() const { return m_eventReceiver; }
    // Pauses of the upload: before each file, after a failed transfer, before the upload
    // control is asked again after code 32. Tests and benchmarks shorten them.
    static void setUploadPauses(int beforeUploadMs, int afterFailureMs, int busyRetryMs);

    static constexpr int roundLimitCode = 2007;
    static constexpr int refusedUploadCode = 1014;

public slots:
    void abort();
    void setCancelled(bool cancelled);
    void setCancelled();

private:
    ETNetworking() = default;

    static QDomElement answerRoot(const QDomDocument &document);

    qint64 m_uploadedBytes = 0;
    ETNetworkingError m_error;
    // Guards the pointer, not the connection: abort() comes from another thread.
    QMutex m_inFlightMutex;
    ETNetworkingCurl *m_inFlight = nullptr;
    QString m_lastErrorText;
    std::atomic<bool> m_cancelled = false;
    QObject *m_eventReceiver = nullptr;
};
