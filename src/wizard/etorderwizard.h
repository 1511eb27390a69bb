#pragma once

#include "wizard/etwizard.h"

#include <QList>
#include <QPair>
#include <QString>

// The order wizard with the state its screens hand on to each other: which road the
// customer took (network, order, security branch, new user, resumed upload, order CD for a
// store), the e-mail address of a forgotten password, the burner chosen and where a CD
// image was left, and the orders that could not be sent, were cancelled or may have arrived
// unconfirmed. Closing it ends the live sessions with the order servers ("normal" when
// accepted, "abort" when cancelled, and always "abort" for an order that did not go out) and
// forgets the order numbers; the sessions of orders that may have arrived and of resumed
// orders that did not go out stay with their records. Declining the resume wizard gives the
// interrupted uploads up when the customer confirms it: their sessions end at their own
// controllers, quietly, and nothing is offered again. While the send screen works, a
// cancel only stops it; the screen then closes the wizard, or moves on to confirm the orders
// already sent. When the server forgot a session and the customer must sign on again
// himself, the login page comes back with a line that says why.
class ETOrderWizard : public ETWizard
{
    Q_OBJECT

public:
    ETOrderWizard();
    ~ETOrderWizard() override;

    virtual void setCDForStore(bool cdForStore) { m_cdForStore = cdForStore; }
    virtual bool isCDForStore() const { return m_cdForStore; }
    virtual void setImagePath(const QString &path) { m_imagePath = path; }
    virtual QString imagePath() const { return m_imagePath; }
    virtual void setBurner(const QString &name, int speed);
    virtual int burnSpeed() const { return m_burnSpeed; }
    virtual QString burnerName() const { return m_burnerName; }
    virtual void setResume(bool resume) { m_resume = resume; }
    virtual bool isResume() const { return m_resume; }
    // False also leaves the order and security branches.
    virtual void setNetworkBranch(bool networkBranch);
    virtual bool isNetworkBranch() const { return m_networkBranch; }
    virtual void setOrderBranch(bool orderBranch) { m_orderBranch = orderBranch; }
    // Network and order branch.
    virtual bool isOrderBranch() const { return m_networkBranch && m_orderBranch; }
    virtual void setSecurityBranch(bool securityBranch) { m_securityBranch = securityBranch; }
    // Network and security branch.
    virtual bool isSecurityBranch() const { return m_networkBranch && m_securityBranch; }
    virtual void setEmail(const QString &email) { m_email = email; }
    virtual QString email() const { return m_email; }
    virtual void setNewUser(bool newUser) { m_newUser = newUser; }
    virtual bool isNewUser() const { return m_newUser; }

    // The key accounts whose orders could not be sent in this run, in the order they
    // failed; the final screen names them.
    void addFailedOrder(int keyAccount);
    QList<int> failedOrders() const { return m_failedOrders; }
    // The key accounts whose orders were not sent because the customer cancelled the
    // transmission, in order; the final screen names them.
    void addCancelledOrder(int keyAccount);
    QList<int> cancelledOrders() const { return m_cancelledOrders; }
    // The key accounts whose orders may have reached the server although it did not confirm
    // them; their sessions are left as they are, their records kept.
    void addUncertainOrder(int keyAccount);
    QList<int> uncertainOrders() const { return m_uncertainOrders; }
    // The key accounts whose upload this wizard kept for a later start (ETUploadResume).
    void addKeptUpload(int keyAccount);
    // The orders a resumed upload finished, with the confirmation rows kept when their
    // upload began; the final screen shows them, as the basket no longer holds them.
    void addResumedOrder(int keyAccount, const QString &confirmationRows);
    QList<QPair<int, QString>> resumedOrders() const { return m_resumedOrders; }

public slots:
    void accept() override;
    void reject() override;
    void next() override;
    void back() override;

protected:
    // A coupon checked during the wizard is gone after it.
    void beforeClose() override;

private:
    void endSessions(bool normal);
    // Declining the resume wizard at its question: the kept uploads are given up when the
    // customer confirms it, else kept for the next start.
    void giveUpResumedUploads();
    // The login page, with its line on why, when a step asked the customer to sign on again.
    void showLoginIfAsked();

    bool m_resume = false;
    bool m_networkBranch = false;
    bool m_orderBranch = false;
    bool m_securityBranch = false;
    bool m_newUser = false;
    QString m_email;
    bool m_cdForStore = false;
    QString m_imagePath;
    int m_burnSpeed = 0;
    QString m_burnerName;
    QList<int> m_failedOrders;
    QList<int> m_cancelledOrders;
    QList<int> m_uncertainOrders;
    QList<int> m_keptUploads;
    QList<QPair<int, QString>> m_resumedOrders;
    bool m_signOnAsked = false;
    bool m_passwordRefused = false;
};
