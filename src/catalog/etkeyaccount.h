#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class ETDiscountInfo;

// One key account (a retail partner of the service) with its server session, the order
// number the server returned and the timestamp of its product list. Owned by the
// key-account manager, never copied.
struct ETKeyAccount {
    ETKeyAccount(int id, quint32 typeBit, int groupNumber);
    ~ETKeyAccount();
    ETKeyAccount(const ETKeyAccount &) = delete;
    ETKeyAccount &operator=(const ETKeyAccount &) = delete;

    // A session id whose timeout lies in the future.
    bool hasValidSession() const;

    // 0 when the configured text was not a number.
    int id = 0;
    QString sessionId;
    int orderId = 0;
    QDateTime sessionTimeout;
    // 0 no session, 1 opened by setSession; callers may store other states.
    int sessionState = 0;
    // The customer signed on with his login in this session or one the server forgot since.
    bool signedOn = false;
    std::unique_ptr<ETDiscountInfo> discountInfo;
    int secondOrderId = 0;
    quint32 typeBit = 0;
    int groupNumber = 0;
    QString productListTimestamp;
};
