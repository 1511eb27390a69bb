#pragma once

#include "transfer/etnetworkinganswer.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// One exchange with the order server while the user waits: a finished request document,
// sent through the protocol client; an answer without error is handed to the action's
// answer step. The kinds below are those of the product update and the version check.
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
    // Fills the session placeholder with the key account's session id and sends.
    virtual ETNetworkingAnswer send();
    // The answer step; may raise an error on the answer.
    virtual void handleAnswer(ETNetworkingAnswer &answer);
    // The request document with the session placeholder "<ocsid></ocsid>" filled in.
    static QString fillSession(const QString &document, const QString &session);
    // send(), then the answer step when the answer has no error.
    ETNetworkingAnswer execute();

    int keyAccount() const { return m_keyAccount; }
    QString requestName() const { return m_requestName; }
    QString requestDocument() const { return m_requestDocument; }

private:
    QString m_requestName;
    QString m_requestDocument;
    QString m_label;
    int m_keyAccount;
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
};

// Ends the key account's session, "normal" or "abort".
class ETNetworkingActionEndSessionRequest : public ETNetworkingAction
{
public:
    ETNetworkingActionEndSessionRequest(int keyAccount, bool normal);

    void handleAnswer(ETNetworkingAnswer &answer) override;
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
};

// The server given with option -S, used without asking.
class ETNetworkingActionNoLoadBalancing : public ETNetworkingAction
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingActionNoLoadBalancing)

public:
    explicit ETNetworkingActionNoLoadBalancing(int keyAccount);

    ETNetworkingAnswer send() override;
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

    bool isUpdateAvailable() const { return m_updateAvailable; }
    // The running version until an answer offers another.
    QString latestVersion() const { return m_latestVersion; }
    QList<ETUpdateEntry> updateEntries() const { return m_updateEntries; }

private:
    QList<ETUpdateEntry> m_updateEntries;
    bool m_updateAvailable = false;
    QString m_latestVersion;
};
