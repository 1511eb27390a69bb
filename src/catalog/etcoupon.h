#pragma once

#include "catalog/etproductabstract.h"

#include <QList>
#include <QString>

class ETOrder;
class ETOrderItem;
class QDomNode;

// A coupon the customer entered, with the terms the server answered: a fixed amount, a
// percentage or a number of free pieces, optionally only for certain articles. It is a
// product so that the basket can carry it like an order line; its price is the discount it
// gives on the order it is attached to. A coupon never raises a price: every discount is
// 0 or negative.
class ETCoupon : public ETProductAbstract
{
public:
    enum Type { Value = 0, Percent = 1, Quantity = 2, Unknown = 3 };
    // The product group of coupons.
    static constexpr quint32 CouponGroup = 16;
    // At most this many "condition" articles are read from one coupon element.
    static constexpr int MaxConditions = 10000;

    // An empty coupon of the default key account, named "Coupon", of unknown type.
    ETCoupon();
    ETCoupon(const ETCoupon &other);
    ETCoupon &operator=(const ETCoupon &other);
    ~ETCoupon() override;

    // True once a coupon element with a campaign number and a known type was read.
    bool isValid() const override;
    // The discount for that way with an attached order; 0 without. The level is not used.
    int price(int level, int inputSource, int deliveryType) const override;
    // The discount for the basket's current way with an attached order; 0 without.
    int price(int level) const override;
    quint32 productGroup() const { return CouponGroup; }

    // The code the customer entered ("couponid" of the order).
    QString code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }
    // Null until a coupon element carrying "campaign_no" was read.
    QString campaignNumber() const { return m_campaignNumber; }
    ETOrder *order() const { return m_order; }
    void setOrder(ETOrder *order) { m_order = order; }
    int type() const { return m_type; }
    QList<int> articleIds() const { return m_articleIds; }
    int value() const { return m_value; }
    int percent() const { return m_percent; }
    int freeQuantity() const { return m_freeQuantity; }
    int minimumQuantity() const { return m_minimumQuantity; }

    // Reads the "coupon" child of the child containerName of parent (the coupon check
    // answer's content and "coupons").
    void readXml(const QDomNode &parent, const QString &containerName);
    // "value", "percent" or "quantity" (exactly); anything else is Unknown, with a warning.
    void setType(const QString &type);
    // True for a coupon without article list or whose list holds the article.
    bool appliesToArtId(int artId) const;

    // The discount for one way of ordering: never above 0, never more than the matching
    // lines and fee cost.
    int discountAt(const ETOrder *order, int inputSource, int deliveryType) const;
    // The best discount over the ten ways (input sources 0 and 1, delivery types 0, 1, 2,
    // 3, 12) or, without allWays, the basket's current way.
    int discountFor(const ETOrder *order, bool allWays) const;
    bool appliesTo(const ETOrder *order, bool allWays) const;

    // The lines whose product's article for the order's discount level and the way is in
    // the article list (every line without list), their summed quantity and total price,
    // and the unit price with extras of the first of them (0 without).
    QList<ETOrderItem *> matchingItems(const ETOrder *order, int inputSource, int deliveryType) const;
    qint64 matchingQuantity(const ETOrder *order, int inputSource, int deliveryType) const;
    qint64 matchingValue(const ETOrder *order, int inputSource, int deliveryType) const;
    int firstMatchingUnitPrice(const ETOrder *order, int inputSource, int deliveryType) const;
    // The order's processing fee at its transfer level when its article matches; 0 when
    // it does not or when there is no fee.
    int matchingTransferPrice(const ETOrder *order, int inputSource, int deliveryType) const;
    // The candidates before the cap by the matching cost.
    qint64 quantityDiscount(const ETOrder *order, int inputSource, int deliveryType) const;
    qint64 percentDiscount(const ETOrder *order, int inputSource, int deliveryType) const;

private:
    QString m_code;
    QString m_campaignNumber;
    ETOrder *m_order = nullptr;
    int m_type = Unknown;
    QList<int> m_articleIds;
    int m_value = 0;
    int m_freeQuantity = 0;
    int m_minimumQuantity = 0;
    int m_percent = 0;
};
