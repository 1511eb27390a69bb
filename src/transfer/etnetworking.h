#pragma once

#include "core/etsafefile.h"
#include "transfer/etnetworkinganswer.h"
#include "transfer/etnetworkingerror.h"

#include <QDomDocument>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class ETNetworkingCurl;
class ETXmlElement;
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
    // A resumed upload has no declaration at hand, only the absolute paths of the files it
    // declared, and those files were kept elsewhere since: each is read from the same place
    // below poolDirectory as it had below declaredPool. Both empty for a fresh upload.
    QStringList declaredFileList;
    QString declaredPool;
    // The folder of the order's resume record (ETUploadResume), where the thread notes that
    // the order finish may go out; empty without one.
    QString resumeFolder;
    // The order log written for the order's first declaration, replaced by a later one of
    // the same order; empty: a new one is written.
    QString orderLog;
};

// What a request reads of the network settings, as one value: a worker thread takes it on
// the GUI thread and then reads no settings object.
struct ETNetworkingSettings
{
    QString serverUrl;
    QString serverDtd;
    // "host:port", empty for none.
    QString proxy;
    // "user:password" when the proxy wants a login, else empty.
    QString proxyLogin;
    int proxyAuthMode = 0;

    // The values of ETConfigNetwork now (GUI thread).
    static ETNetworkingSettings current();

    // Whether card and bank data may go to this server: over https with the server's
    // certificate checked (the card and bank screens promise an encrypted connection). No
    // address yet counts as https: the server choice before any request sets no other.
    bool protectsPaymentData() const;
    // The one rule: card and bank data go to a controller only over https with its
    // certificate checked. An order paid that way is sent only where this holds.
    static bool protectsPaymentDataAt(const QString &controllerUrl);
    // Whether an order paid that way may be declared to that controller. When not (its card
    // or bank data would be left out, and the order would go out unpaid), it logs why and
    // tells the customer that the order was not sent.
    static bool paymentMayGoTo(int deliveryType, const QString &controllerUrl);
    // Whether an order paid that way carries card or bank data: credit card (1), debit (2)
    // and external debit (12).
    static bool carriesPaymentData(int deliveryType);
    // Whether the way of payment may be offered and its data sent now: always for a way
    // without such data, else only to a server that protects it (current settings).
    static bool paymentTypeProtected(int deliveryType);
};

// The client of the order protocol: every request leaves the program here. It puts the XML
// envelope in front of a request document, posts it through a fresh connection, reads the
// answer and keeps every failure as a code on its error record. Nothing throws.
//
// instance() is the client of the GUI thread: the dialogs' actions and the product update.
// The upload thread makes a client of its own from values taken on the GUI thread, so that
// the two never share an error record, a counter or a transfer in flight. Only abort() and
// setCancelled() are called from another thread; they set flags.
class ETNetworking : public QObject
{
    Q_OBJECT

public:
    // A failed parse or an answer without "head" is an error with this code.
    static constexpr int unreadableAnswerCode = 1014;
    // Largest "network.log" that readNetworkLog() reads.
    static constexpr qint64 maxNetworkLogBytes = 16 * 1024 * 1024;

    static ETNetworking *instance();
    // A client of its own with fixed settings, posting its events 1003 to 1006 to the
    // receiver (which may be null).
    ETNetworking(const ETNetworkingSettings &settings, QObject *eventReceiver);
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
    // The addresses serverChoice gives, in its order, without taking a DTD base.
    static QStringList serverChoices();

    // Declaration and document type line of a request with that root, for the DTD base of
    // the settings (ServerDTD when not given).
    static QString requestHeader(const QString &root);
    static QString requestHeader(const QString &root, const QString &serverDtd);
    static QString buildRequest(const QString &root, const QString &body);
    // The settings the client's requests use: the fixed ones of a client of its own, else
    // the current ones.
    ETNetworkingSettings settings() const;
    // A new connection for the server (ServerURL when empty) with the proxy of the
    // settings; owned by the caller.
    ETNetworkingCurl *createCurlConnection(const QString &baseServerUrl);
    static ETNetworkingCurl *createCurlConnection(const QString &baseServerUrl, const ETNetworkingSettings &settings);
    // Whether a request only asks (sending it again changes nothing at the server) or acts.
    // One that acts is sent once; when it went out and no readable answer came back, the
    // record holds ETNetworkingError::answerLostCode: it may have been carried out.
    enum class Request { Acts, OnlyAsks };

    // The answer document, or a null document with the failure on the error record. A
    // cancelled client sends nothing (3042). A request asked for while another one of the
    // client waits (the GUI thread handles events meanwhile) is not sent and leaves the
    // record alone.
    QDomDocument send(const QString &root, const QString &body, const QString &serverUrl,
                      Request request = Request::Acts);
    // The answer of the request; an empty server address means ServerURL. A request refused
    // while another one waits answers 7777 (nothing sent).
    ETNetworkingAnswer sendRequest(const QString &root, const QString &body, const QString &serverUrl = QString(),
                                   Request request = Request::Acts);
    // Whether the last request sent went out to the server (its headers were sent), whatever
    // became of its answer.
    bool lastRequestWentOut() const { return m_lastRequestWentOut; }
    // Whether the last request, one that acts, may have been carried out without the program
    // knowing: its answer was lost, or it was cancelled (the caller's flag) after it went out.
    bool mayHaveActedUnanswered(bool cancelled) const
    {
        return errorCode() == ETNetworkingError::answerLostCode || (cancelled && m_lastRequestWentOut);
    }
    // Whether the upload control's answer code says that the session holds no open order: it
    // was never declared, or it was finished.
    static bool meansNoOpenOrder(int code);

    void readHeadError(const QDomDocument &document);
    QString headErrorText(const QDomDocument &document);
    QDomElement answerContent(const QDomDocument &document);
    static QString childText(const QDomNode &node, const QString &name);
    QString lastErrorText() const { return m_lastErrorText; }

    const ETNetworkingError &error() const { return m_error; }
    bool hasError() const { return m_error.isError(); }
    int errorCode() const { return m_error.code(); }
    void raiseError(int code) { m_error.raise(code); }
    QString errorText() const { return m_error.text(); }
    bool showErrorDialog(QWidget *parent = nullptr) const { return m_error.showDialog(parent); }
    // A new error record with code 0; the uploaded bytes start again at 0.
    void resetError();
    // Code 0 on the error record; the uploaded bytes stay.
    void clearError() { m_error.clear(); }
    qint64 uploadedBytes() const { return m_uploadedBytes; }
    bool isCancelled() const { return m_cancelled; }

    // Keeps the declaration, redacted and compressed, as a new file of the folder
    // "orderlog" in the per-user data directory, or in place of the log `path` of an earlier
    // declaration of the same order. False when it could not be written, and why in
    // `failure` when given; the file written in `written` when given.
    bool writeOrderDeclaration(const QString &declaration, ETWriteFailure *failure = nullptr,
                               const QString &path = QString(), QString *written = nullptr);
    // Why the order log of the last declaration sent could not be written (empty when it
    // could): the order is sent all the same, the customer is told afterwards.
    const ETWriteFailure &orderLogFailure() const { return m_orderLogFailure; }
    // The order log the last declaration was written into; empty when none was.
    QString orderLogPath() const { return m_orderLogPath; }
    // "orderlog" in the per-user data directory.
    static QString orderLogDirectory();
    // A new order log's name, taken by an empty file (owner only) so that a resume record
    // can name the log before the declaration is written into it; empty when none could be
    // made, and why in `failure` when given.
    static QString reserveOrderLog(ETWriteFailure *failure = nullptr);
    // Removes a log of the folder that is still the empty file of a reservation: its
    // declaration never went out.
    static void dropUnwrittenOrderLog(const QString &path);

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
    // error or a cancel). A cancel that came earlier stays in force. Rounds are bounded:
    // three in a row that upload no file, or more rounds than ten times the first list's
    // length, end with code 2007.
    bool sendImages(const ETUploadOrder &order);
    // The order id of the answer in *orderId.
    bool finishOrder(const ETUploadOrder &order, int *orderId);
    // Whether an upload control of this client answered that the session holds the order
    // open (a list of files, or 53).
    bool orderOpenSeen() const { return m_orderOpenSeen; }
    void forgetOrderOpenSeen() { m_orderOpenSeen = false; }
    // Ends the session with that id at that controller (empty: ServerURL); true at once
    // without an id. The error record becomes the answer's.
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
    // The same with the order's declared files (declaredFiles) and its pool's canonical folder
    // worked out once, for checking a whole upload list.
    static bool isAcceptableUpload(const ETUploadOrder &order, const QSet<QString> &declared,
                                   const QString &canonicalPool, const ETUploadControlEntry &entry, QString *reason);
    // The absolute paths of the files of the declaration's parts; none for a declaration
    // beyond the bounds of the XML readers.
    static QStringList declaredFiles(const QString &declaration);
    // The same of a declaration already read.
    static QStringList declaredFiles(const ETXmlElement &declaration);
    // The order's declared files: those of its declaration, else its list of a resumed upload.
    static QStringList declaredFiles(const ETUploadOrder &order);
    // Where the bytes of a declared file are read from: the path itself, or for a resumed
    // upload the same place below the pool folder; empty when the path lies outside the
    // folder it was declared in.
    static QString localFile(const ETUploadOrder &order, const QString &declaredPath);

    // The receiver of the events 1003 to 1006 (the send screen while it is shown).
    void setEventReceiver(QObject *receiver) { m_eventReceiver = receiver; }
    QObject *eventReceiver() const { return m_eventReceiver; }
    // Pauses of the upload: before each file, after a failed transfer, before the upload
    // control is asked again after code 32. Tests and benchmarks shorten them.
    static void setUploadPauses(int beforeUploadMs, int afterFailureMs, int busyRetryMs);

    static constexpr int roundLimitCode = 2007;
    static constexpr int refusedUploadCode = 1014;
    // What a cancelled transfer, or a request of a cancelled client, leaves on the record.
    static constexpr int cancelledCode = 3042;

public slots:
    // Ends the transfer in flight at its next progress report.
    void abort();
    // A cancelled client sends nothing more until setCancelled(false); the upload thread's
    // client is cancelled with its thread.
    void setCancelled(bool cancelled);
    void setCancelled();

private:
    ETNetworking() = default;

    struct ServerEntry
    {
        QString url;
        QString dtd;
    };
    // The servers of the saved list (*fromList: there is one) with the built-in ones in the
    // first two places it leaves free, each with the DTD base it brings.
    static QList<ServerEntry> serverEntries(bool *fromList);

    // A name of the order log folder as the program gives it ("order_...").
    static bool isOrderLogName(const QString &path);
    static QDomElement answerRoot(const QDomDocument &document);
    bool refusesNestedRequest(const QString &root) const;
    // Makes the connection the one in flight, or cancels it at once when the client is
    // cancelled already; releases it from that role.
    void setInFlight(ETNetworkingCurl *connection);
    void clearInFlight();

    // Empty for the GUI thread's client, which reads the current settings.
    std::optional<ETNetworkingSettings> m_fixedSettings;
    qint64 m_uploadedBytes = 0;
    // What the server held of the order before this client's uploads, less what they had
    // uploaded by then: the progress of the order is this plus m_uploadedBytes.
    qint64 m_progressBase = 0;
    ETWriteFailure m_orderLogFailure;
    QString m_orderLogPath;
    ETNetworkingError m_error;
    // Guards the pointer, not the connection: abort() comes from another thread.
    QMutex m_inFlightMutex;
    ETNetworkingCurl *m_inFlight = nullptr;
    QString m_lastErrorText;
    std::atomic<bool> m_cancelled = false;
    QObject *m_eventReceiver = nullptr;
    // A request is under way; only the thread that sends reads and writes it.
    bool m_sending = false;
    bool m_lastRequestWentOut = false;
    bool m_orderOpenSeen = false;
};
