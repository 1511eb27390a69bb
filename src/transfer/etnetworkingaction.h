#pragma once

#include "catalog/etcoupon.h"
#include "transfer/etnetworkinganswer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>

#include <functional>

// One exchange with the order server while the user waits: a finished request document,
// sent through the protocol client; an answer without error is handed to the action's
// answer step. The kinds below are the dialogs' requests: server choice, session, login,
// registration, user data, stores, coupon, lists, version check and the CD order
// declaration.
class ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingAction)

public:
    // Key account 0 means the default key account.
    ETNetworkingAction(int keyAccount, const QString &requestName, const QString &requestDocument,
                       const QString &label);
    virtual ~ETNetworkingAction();

    ETNetworkingAction(const ETNetworkingAction &) = delete;
    ETNetworkingAction &operator=(const ETNetworkingAction &) = delete;

    virtual QString label() const { return m_label; }
    // Fills the session placeholder with the key account's session id and sends. A request
    // that needs the session is not sent without one: it answers code 4 as the server would,
    // so that the runner opens a new session first.
    virtual ETNetworkingAnswer send();
    // The answer step; may raise an error on the answer.
    virtual void handleAnswer(ETNetworkingAnswer &answer);
    // The request document with the session placeholder "<ocsid></ocsid>" filled in.
    static QString fillSession(const QString &document, const QString &session);
    // send(), then the answer step when the answer has no error.
    ETNetworkingAnswer execute();
    // Whether the request is sent within the key account's session, so that a session the
    // server forgot is opened anew and the request repeated.
    virtual bool needsSession() const { return true; }
    // Whether the request signs the customer on, so that a new session for it is not.
    virtual bool signsOn() const { return false; }
    // Whether the request only asks (lists, session, user data, stores, questions): the
    // transport may send it again after a failure while receiving. A request that acts is
    // sent once, and its lost answer is told by lostAnswerText().
    virtual bool onlyAsks() const { return m_onlyAsks; }
    void setOnlyAsks(bool onlyAsks) { m_onlyAsks = onlyAsks; }
    // What may have reached the server when the answer of this request was lost, in the
    // customer's words (rich text, without the frame).
    virtual QString lostAnswerText() const;
    // Whether the server carried the request out, although its answer could not be used:
    // sending it again would act a second time, so the runner does not offer it.
    virtual bool actedAtServer() const { return false; }
    // The controller to send to; empty: ServerURL.
    void setControllerUrl(const QString &url) { m_controllerUrl = url; }
    QString controllerUrl() const { return m_controllerUrl; }

    int keyAccount() const { return m_keyAccount; }
    QString requestName() const { return m_requestName; }
    QString requestDocument() const { return m_requestDocument; }

protected:
    // Sends the document as it stands to the action's controller, marked by onlyAsks().
    ETNetworkingAnswer sendDocument(const QString &document) const;

private:
    QString m_requestName;
    QString m_requestDocument;
    QString m_label;
    QString m_controllerUrl;
    int m_keyAccount;
    bool m_onlyAsks = false;
};

// A list the server sends as the content of its answer, saved under the file name in the
// per-user resource folder with the answer's server time stamp. Code 533 (nothing new)
// keeps the old file.
class ETNetworkingActionListRequest : public ETNetworkingAction
{
public:
    ETNetworkingActionListRequest(int keyAccount, const QString &requestName, const QString &requestDocument,
                                  const QString &fileName, const QString &label);

    QString fileName() const { return m_fileName; }
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool onlyAsks() const override { return true; }

private:
    QString m_fileName;
};

// Opens a session for the key account unless it has a valid one.
class ETNetworkingActionSessionRequest : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionSessionRequest)

public:
    ETNetworkingActionSessionRequest(int keyAccount, const QString &requestDocument);

    ETNetworkingAnswer send() override;
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool needsSession() const override { return false; }
    // A second session nobody uses only times out.
    bool onlyAsks() const override { return true; }
};

// Ends the key account's session, "normal" or "abort". A session the server no longer knows
// (code 4) counts as ended.
class ETNetworkingActionEndSessionRequest : public ETNetworkingAction
{
public:
    // At the controller given, or at ServerURL when it is empty.
    ETNetworkingActionEndSessionRequest(int keyAccount, bool normal, const QString &controllerUrl = QString());

    ETNetworkingAnswer send() override;
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool needsSession() const override { return false; }
    // Ended twice, the session is over all the same: the second end finds none.
    bool onlyAsks() const override { return true; }
};

// Asks the servers of the server list in turn which controller to use; the first that
// answers gives the controller and DTD addresses and the next server list.
class ETNetworkingActionLoadBalancing : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionLoadBalancing)

public:
    explicit ETNetworkingActionLoadBalancing(int keyAccount);

    ETNetworkingAnswer send() override;
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool needsSession() const override { return false; }
    bool onlyAsks() const override { return true; }
};

// The server given with option -S, used without asking.
class ETNetworkingActionNoLoadBalancing : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionNoLoadBalancing)

public:
    explicit ETNetworkingActionNoLoadBalancing(int keyAccount);

    ETNetworkingAnswer send() override;
    bool needsSession() const override { return false; }
};

// One file of a program update that the version answer offers: where to fetch it and what
// it brings, in the server's words.
struct ETUpdateEntry
{
    QString link;
    QString description;
};

// Asks the server for the program's latest version. The answer may flag this client as
// deprecated and lists the update files ("update" elements); an update is available when
// the client is deprecated or the offered version differs from the running one.
class ETNetworkingActionCheckLatestVersion : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionCheckLatestVersion)

public:
    // More update files than this make the answer unreadable.
    static constexpr int maxUpdateEntries = 64;

    explicit ETNetworkingActionCheckLatestVersion(int keyAccount);

    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool needsSession() const override { return false; }
    bool onlyAsks() const override { return true; }

    bool isUpdateAvailable() const { return m_updateAvailable; }
    // The running version until an answer offers another.
    QString latestVersion() const { return m_latestVersion; }
    QList<ETUpdateEntry> updateEntries() const { return m_updateEntries; }

private:
    QList<ETUpdateEntry> m_updateEntries;
    bool m_updateAvailable = false;
    QString m_latestVersion;
};

// The customer's shipping addresses from the server.
class ETNetworkingActionAddressInfo : public ETNetworkingAction
{
public:
    explicit ETNetworkingActionAddressInfo(int keyAccount);
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool onlyAsks() const override { return true; }
};

// The customer's data from the server.
class ETNetworkingActionUserInfo : public ETNetworkingAction
{
public:
    explicit ETNetworkingActionUserInfo(int keyAccount);
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool onlyAsks() const override { return true; }
};

// Registers the customer record as a new user.
class ETNetworkingActionUserAdd : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionUserAdd)

public:
    explicit ETNetworkingActionUserAdd(int keyAccount);
    QString lostAnswerText() const override;
};

// A change of the user data, the favourite store or the login data.
class ETNetworkingActionUserChange : public ETNetworkingAction
{
public:
    ETNetworkingActionUserChange(int keyAccount, const QString &requestDocument);
    QString lostAnswerText() const override;
};

// The stores of a search; the program-wide store list is replaced by the answer's.
class ETNetworkingActionLocationList : public ETNetworkingAction
{
public:
    ETNetworkingActionLocationList(int keyAccount, const QString &requestDocument);
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool onlyAsks() const override { return true; }
};

// A login that marks the key account as signed on (session state 2, ETKeyAccountManager::
// isSignedOn).
class ETNetworkingActionLogin : public ETNetworkingAction
{
public:
    ETNetworkingActionLogin(int keyAccount, const QString &requestName, const QString &requestDocument);
    void handleAnswer(ETNetworkingAnswer &answer) override;
    bool signsOn() const override { return true; }
};

// Checks a coupon code; an accepted coupon is read from the answer and handed to the basket.
class ETNetworkingActionCouponCheck : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionCouponCheck)

public:
    using BasketHook = std::function<void(const ETCoupon &)>;

    ETNetworkingActionCouponCheck(int keyAccount, const QString &requestDocument, const ETCoupon &coupon);
    void handleAnswer(ETNetworkingAnswer &answer) override;
    QString lostAnswerText() const override;

    const ETCoupon &coupon() const { return m_coupon; }
    // Where an accepted coupon goes: the basket's best order. Set by the basket.
    static void setBasketHook(const BasketHook &hook);

private:
    ETCoupon m_coupon;
};

// Announces an order CD to the server. The answer's order text is written as "order.txt"
// into the CD folder, and its customer and order numbers give the order name that the
// folder is renamed to, and the key account's order id.
class ETNetworkingActionSendCDOrderDeclaration : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionSendCDOrderDeclaration)

public:
    // Largest order text taken from an answer.
    static constexpr qsizetype maxOrderTextBytes = 4 * 1024 * 1024;

    ETNetworkingActionSendCDOrderDeclaration(const QDir &cdFolder, int keyAccount, const QString &requestName,
                                             const QString &requestDocument, const QString &label);
    // A failed or short write of "order.txt" fails the answer with 2000; an order name that is
    // no plain file name fails it with the code of an unreadable answer.
    void handleAnswer(ETNetworkingAnswer &answer) override;
    QString lostAnswerText() const override;
    // The same for a declaration of the order (its rows) that went out at that time, told
    // before it is declared again; without a valid time, the one just sent.
    static QString lostAnswerText(const QString &orderRows, const QDateTime &sent);
    // The order's products, value and address (rich-text table rows), told with a lost answer.
    void setOrderRows(const QString &rows) { m_orderRows = rows; }
    QString orderRows() const { return m_orderRows; }

    // Empty until an answer gave one.
    QString orderName() const { return m_orderName; }
    // Whether the server answered the declaration without an error: it holds the order now,
    // whether or not its answer can be used.
    bool isRegistered() const { return m_registered; }
    bool actedAtServer() const override { return m_registered; }
    // The server's number of the registered order (digits only); empty where its answer gave
    // none.
    QString orderNumber() const { return m_orderNumber; }
    // The value of the first line of the text that starts with the key: the rest of the line
    // after one separator, trimmed, inner white space made one blank; empty when none.
    static QString lineValue(const QString &text, const QString &key);
    // True for 1 to 64 of [A-Za-z0-9._-], not "." or "..".
    static bool isSafeName(const QString &name);

private:
    QDir m_cdFolder;
    QString m_orderName;
    QString m_orderRows;
    QString m_orderNumber;
    bool m_registered = false;
};
