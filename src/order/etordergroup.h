#pragma once

#include "items/etorderableitemlist.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ETCoupon;
class ETDVDOptions;
class ETOrder;
class ETOrderController;
class ETOrderItem;
class ETProductAbstract;

// The basket: one order per configured key account, to which every photo or designed
// product goes by its product's key account, and the order-wide choices prices depend on
// (how the pictures reach the shop, the delivery type), the image-DVD switch, the title and
// the basket controllers per product type.
//
// A fee or price that the lists do not give is unknown: it is never added to a total, and
// an order with an unknown amount cannot be sent (canOrder).
class ETOrderGroup : public QObject
{
    Q_OBJECT

public:
    // What the fee table answers for a key account without one.
    static constexpr int NoFee = INT_MIN;

    static ETOrderGroup *instance();
    // Test-only: drops the basket; the next instance() is a fresh one with the initial
    // choices, built from the key accounts configured then.
    static void resetForTests();

    ~ETOrderGroup() override;

    // False for no product or when the product's order refuses the item.
    virtual bool addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position);

    // The order controller of the product type, created on first request; the controllers
    // are screens, so the screens install the lookup that keeps them. Null without one.
    ETOrderController *orderController(int productType);
    using OrderControllerLookup = std::function<ETOrderController *(int productType)>;
    static void setOrderControllerLookup(const OrderControllerLookup &lookup);

    QList<ETOrder *> orders() const { return m_orders; }
    ETOrder *orderForKeyAccount(int keyAccountId) const;
    // The first order whose key account covers any of the bits; null with a warning.
    ETOrder *orderForProductType(int typeBits) const;
    ETOrder *findOrderForProductType(int typeBits) const;
    // 255 gives every order.
    QList<ETOrder *> ordersForProductTypes(int typeMask) const;
    QList<ETOrder *> nonEmptyOrders() const;
    // Selected and holding items, in basket order.
    QList<ETOrder *> selectedOrders() const;
    QList<ETOrder *> ordersWithSession() const;
    void setOrderSelected(int keyAccountId, bool selected);
    bool isOrderSelected(int keyAccountId) const;
    ETOrder *setCurrentOrder(int keyAccountId);
    ETOrder *currentOrder() const { return m_currentOrder; }

    // The discount level of that key account's order; 0 without one.
    int discountLevel(int keyAccountId) const;
    // Sums over the orders, of the lines whose price is known.
    qint64 totalPrice() const;
    int totalAmount() const;
    int count() const;
    bool isEmpty() const;
    bool contains(int itemId) const;
    // Running index of the line over all orders; 0 with a warning when not held.
    int findIndex(ETOrderItem *item) const;
    ETOrderItem *findOrderItem(int itemId) const;
    QList<ETOrderableItem *> allOrderableItems() const;

    // The fee table's answer for the order: NoFee without discount information, -1 when the
    // table has no fee for the way.
    int processingFee(const ETOrder *order) const;
    // The fee when it is known.
    std::optional<int> knownProcessingFee(const ETOrder *order) const;
    // Fees of the orders that hold items and whose key account has discount information.
    qint64 totalProcessingFee() const;
    // Whether the order's value and fee are known, so that it can be sent.
    bool canOrder(const ETOrder *order) const;
    // Whether every order that holds items can be sent.
    bool canOrderAll() const;
    // The order's value, fee and coupon, as its block in the summaries totals them: the
    // coupon never takes the total below 0; unknown while the fee or a price is.
    std::optional<qint64> orderTotal(const ETOrder *order) const;
    // Over the orders that hold items; unknown as soon as one order's part is.
    std::optional<qint64> knownTotalPrice() const;
    std::optional<qint64> knownTotalProcessingFee() const;
    std::optional<qint64> knownTotal() const;
    // The selected orders that cannot be sent.
    QList<ETOrder *> unpricedSelectedOrders() const;

    // How the pictures reach the shop: 0 online, 1 order CD, 2 asynchronous. Unchanged
    // values announce and recalculate nothing.
    int inputSource() const { return m_inputSource; }
    void setInputSource(int inputSource);
    // -1 until the order way is chosen, then 0 or 3; later the chosen payment type.
    int deliveryType() const { return m_deliveryType; }
    void setDeliveryType(int deliveryType) { m_deliveryType = deliveryType; }
    // The delivery type when the customer has no choice to make: 0 when the input source
    // allows picking up at a store, else the first allowed of bill, credit card and external
    // debit, else direct debit.
    void selectDefaultDeliveryType();
    bool copyToWebAlbum() const { return m_copyToWebAlbum; }
    // The pictures go to the online album only with an online order, and then as the
    // customer last chose on one of the album boxes (copied when he never chose).
    void setWebAlbumForInputSource(bool online) { m_copyToWebAlbum = online && m_webAlbumChosen; }
    int paperType() const { return m_paperType; }
    int cropType() const { return m_cropType; }
    bool imageDVD() const { return m_imageDVD; }
    // The options of the image DVD; owned by the basket.
    ETDVDOptions *dvdOptions() const { return m_dvdOptions; }
    QString title() const { return m_title; }

    void updateAll();
    void setUpdatesEnabled(bool enabled);
    void setAmountForAll(unsigned quantity);
    // Places an accepted coupon on the order it discounts most.
    void applyCoupon(const ETCoupon &coupon);
    void clearCoupons();

    bool hasUnpricedItems() const;
    // Whether the budget-print order holds items.
    bool hasBudgetPrints() const;
    // Whether any order other than the budget prints holds items.
    bool hasOrderItems() const;
    bool hasItemsOfTypes(int typeMask) const;
    // Whether any selected order holds items.
    bool hasSelectedOrders() const;
    bool copyItemsToPool();
    // Prints and posters to the budget-print order, emptying the other orders; and back.
    void convertToBudgetPrints();
    void convertBudgetPrintsToStandard();
    void removeAllOfSelection(bool selected);

public slots:
    void removeAll();
    // The customer's choice on an album box.
    void setCopyToWebAlbum(bool copy)
    {
        m_copyToWebAlbum = copy;
        m_webAlbumChosen = copy;
    }
    // Adds the image DVD to the photo order, or takes it out.
    void setImageDVD(bool on);
    void setCropType(int cropType) { m_cropType = cropType; }
    void setPaperType(int paperType) { m_paperType = paperType; }
    void setSubjectOfFotoIndex(const QString &title) { m_title = title; }

signals:
    void inputSourceChanged(int inputSource);
    void orderImageAdded(ETOrderItem *item, int index);
    void newPrices();

private:
    static OrderControllerLookup &orderControllerLookup();
    ETOrderGroup();

    ETOrder *photoOrder() const;
    void removeDvdLine(ETOrder *photoOrder);
    void emptyOrder(ETOrder *order);

    QList<ETOrder *> m_orders;
    ETOrder *m_currentOrder = nullptr;
    mutable ETOrder *m_lastFound = nullptr;
    int m_inputSource = 0;
    int m_deliveryType = -1;
    bool m_copyToWebAlbum = false;
    bool m_webAlbumChosen = true;
    int m_paperType = 1;
    int m_cropType = 1;
    bool m_imageDVD = false;
    ETDVDOptions *m_dvdOptions;
    QString m_title;
};
