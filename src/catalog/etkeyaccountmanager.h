#pragma once

#include "core/etxmlconfig.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ETDiscountInfo;
struct ETKeyAccount;

// The program-wide list of key accounts, read from the "keyaccount" children of
// "default.xml" (or given on the command line), in the order they were added; lookups by
// id answer from the first record with that id. It keeps per key account the protocol
// session, the order id the server returned and the product-list timestamp.
//
// Key-account type words: "foto" 1, "fun" 2, "printfun" 4, "book" 8, "poster" 32,
// "card" 64, "budgetfoto" 128 (compared exactly). Bit 16 is the coupons' group.
class ETKeyAccountManager : public ETXMLConfig
{
public:
    // Created on first use, with the key accounts read; never deleted.
    static ETKeyAccountManager *instance();
    // Test-only: the next instance() reads "default.xml" anew.
    static void resetForTests();

    ~ETKeyAccountManager() override;

    // Empties the list and reads the "keyaccount" children of the root. Every entry also
    // registers its id as the key account of its product group.
    void readKeyAccounts();
    void clearKeyAccounts();
    // Appends a record; its discount model is read at once.
    void addKeyAccount(int id, quint32 typeBit, int groupNumber);
    // The -K option: the list becomes the non-zero ids, each a photo-print key account with
    // group numbers 1, 2, 3 ... in order. The product groups stay as they are.
    void setCommandLineKeyAccounts(const QList<int> &ids);

    // The records stay owned by the manager.
    QList<ETKeyAccount *> keyAccounts() const;
    ETKeyAccount *keyAccount(int id) const;
    // In list order, ids 0 left out.
    QList<int> keyAccountIds() const;
    // The first non-zero id, 0 when all are 0. Without any key account the program cannot
    // work: the user is told and the program ends.
    int defaultKeyAccount() const;
    // 0 without record.
    quint32 keyAccountType(int id) const;
    // The group number; -1 without record.
    int lookupKeyAccount(int id) const;
    // The first id whose type bit equals typeBit (no bit test); 0 when none.
    int keyAccountForType(quint32 typeBit) const;
    // The product-group name of the type; empty without record.
    QString typeName(int id) const;
    // Of all records in list order, id 0 included.
    QStringList typeNames() const;
    int keyAccountForTypeName(const QString &name) const;
    // Null, with a warning, without record.
    ETDiscountInfo *discountInfo(int id) const;
    // The processing fee of the key account of that type; -1 when there is none.
    int transferPriceForType(quint32 typeBit, int inputSource, int deliveryType, int level) const;

    // Sessions: valid while the session id is set and the timeout lies in the future.
    void setSession(int id, const QString &sessionId, const QDateTime &timeout);
    // Empty, with a warning, without a valid session.
    QString sessionId(int id) const;
    bool hasSession(int id) const;
    bool hasLiveSession() const;
    QList<int> keyAccountsWithSession() const;
    void setSessionState(int id, int state);
    int sessionState(int id) const;
    void clearSessionId(int id);
    // Whether the customer signed on at the key account with his login. It outlives the
    // session: when the server forgets a session, the new one is signed on again where the
    // old one was. The order wizard's end forgets it for every key account.
    void setSignedOn(int id, bool signedOn);
    bool isSignedOn(int id) const;
    void clearSignOns();

    // Order ids the server returned.
    void setOrderId(int id, int orderId);
    // Decimal, "0" before any order; empty without record.
    QString orderIdText(int id) const;
    // The ids greater than 0, in list order.
    QStringList orderIds() const;
    void clearOrderIds();
    void setSecondOrderId(int id, int number);
    QList<int> secondOrderIds() const;
    void clearSecondOrderIds();

    void setProductListTimestamp(int id, const QString &timestamp);
    QString productListTimestamp(int id) const;
    // The timestamp of the key account's transfer list; empty without record.
    QString transferListTimestamp(int id) const;

private:
    ETKeyAccountManager();

    std::vector<std::unique_ptr<ETKeyAccount>> m_keyAccounts;
};
