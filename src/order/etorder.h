#pragma once

#include "catalog/etcoupon.h"
#include "items/etitemcontainer.h"

#include <QList>
#include <QPair>

class ETOrderItem;
class ETOrderableItem;
class ETProductAbstract;

// The order of one key account in the basket: its order lines, the quantity-discount level
// that prices them, the transfer level from which the processing fee is taken, the coupon
// the basket placed on it and whether it goes out with the current submission.
//
// The order owns its lines: a line removed from the order (removal operations, emptying)
// is deleted once control returns to the event loop; a line moved to another order lives on
// there. Amounts are cents.
class ETOrder : public ETItemContainer
{
    Q_OBJECT

public:
    static constexpr int ItemIdOffset = 200000;

    // Quantity per product, in the order the products first appear among the lines.
    using ProductAmounts = QList<QPair<ETProductAbstract *, int>>;

    explicit ETOrder(int keyAccountId);
    ~ETOrder() override;

    int keyAccountId() const { return m_keyAccountId; }
    int discountLevel() const { return m_discountLevel; }
    // Stores the flag, then recalculates (which does nothing while off).
    void setUpdatesEnabled(bool enabled);
    bool updatesEnabled() const { return m_updatesEnabled; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // The key-account type: a single bit (1 prints, 2 fun, 4 print-fun, 8 book, 32 poster,
    // 64 card, 128 budget prints).
    int productTypes() const;
    bool coversProductType(int bits) const;
    // Prints, posters or budget prints.
    bool isPrintOrder() const;
    bool isBudgetPrintOrder() const;
    // Sort key of the basket screens: the display position of the type's group, plus 100
    // when the order holds lines.
    int typeIndex() const;

    // The level of the key account's transfer list for the order's total price and
    // quantity; 0 without a discount model.
    int transferLevel() const;
    int totalAmount() const;
    // Sum of the lines' totals whose price is known.
    qint64 totalPrice() const;
    // A line without a price (or with an unpriced surcharge): the order's value is
    // unknown and the order cannot be sent.
    bool hasUnknownPrices() const;
    QList<ETOrderItem *> orderItems() const;
    // The one product the discount-relevant lines (flag 4) share; null when they differ.
    ETProductAbstract *commonProduct() const;
    ProductAmounts amountsPerProduct() const;
    QList<ETOrderableItem *> orderableItems() const;
    // The first line whose item is the image DVD.
    ETOrderItem *dvdOrderItem() const;
    // Distinct photos among the lines (a photo ordered in two formats counts once).
    int countImages() const;
    // A line whose product has no article for online or CD orders.
    bool hasUnpricedItems() const;
    bool hasLowQualityItems() const;

    // Bulk changes recalculate once at the end.
    void setProductForAll(ETProductAbstract *product);
    void setAmountForAll(unsigned quantity);
    // Every line to the pool; answers the order's item id.
    int copyItemsToPool();

    // Takes a copy of a valid coupon; an invalid one leaves the stored one.
    void setCoupon(const ETCoupon &coupon);
    ETCoupon coupon() const { return m_coupon; }
    // A fresh empty coupon.
    void clearCoupon() { m_coupon = ETCoupon(); }
    // Nothing; the basket calls it on every order.
    void noOp() {}

    // A line for the item with the product before the line at the position (appended for
    // -1 or beyond the end); null for no product or when the order refuses the line.
    virtual ETOrderItem *addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position);

    // Recomputes the discount level and announces the new prices (while updates are on).
    void update() override;
    // A line of a valid item whose product belongs to the key-account type of the order.
    bool accepts(ETAbstractItem *item) override;
    // An order has no file of its own.
    bool copyToPool(bool inBackground) override;

    using ETItemContainer::remove;
    bool remove(ETAbstractItem *item, bool emitSignal) override;
    void removeAll() override;

signals:
    void orderImageAdded(ETOrderItem *item, int index);
    void newPrices();
    void orderItemMoved(ETOrderItem *item, ETOrder *from, ETOrder *to);

public slots:
    void internalUpdate() { update(); }
    // Puts the line first in the target order and recalculates both.
    void moveOrderItemToAnotherOrder(ETOrderItem *item, ETOrder *target);

private:
    void discardLine(ETAbstractItem *item);

    int m_keyAccountId;
    int m_discountLevel = 0;
    bool m_updatesEnabled = true;
    bool m_selected = false;
    ETCoupon m_coupon;
};
