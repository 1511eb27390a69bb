#pragma once

#include "items/etitemcontainer.h"

class ETOrderItem;
class ETOrderableItem;
class ETProductAbstract;

// The order of one key account in the basket: its order lines, the quantity-discount level
// that prices them and the transfer level from which the processing fee is taken. So far
// what the prices and coupons read of an order. The order owns the lines it took.
class ETOrder : public ETItemContainer
{
    Q_OBJECT

public:
    explicit ETOrder(int keyAccountId);

    int keyAccountId() const { return m_keyAccountId; }
    int discountLevel() const { return m_discountLevel; }
    // The level of the key account's transfer list for the order's total price and
    // quantity; 0 without a discount model.
    int transferLevel() const;
    unsigned totalAmount() const;
    qint64 totalPrice() const;
    QList<ETOrderItem *> orderItems() const;
    // The one product the discount-relevant lines (flag 4) share; null when they differ.
    ETProductAbstract *commonProduct() const;

    // A line for the item with the product before the line at the position (appended for
    // -1 or beyond the end); null for no product or when the order refuses the line.
    ETOrderItem *addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position);

    // Recomputes the discount level and announces the new prices.
    void update() override;
    // A line of a valid item whose product belongs to the key-account type of the order.
    bool accepts(ETAbstractItem *item) override;
    // An order has no file of its own.
    bool copyToPool(bool inBackground) override;

signals:
    void newPrices();

private:
    int m_keyAccountId;
    int m_discountLevel = 0;
};
