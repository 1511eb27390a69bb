#pragma once

#include <QObject>

// The basket: the order-wide choices that every price and order record depends on.
// Only what the items and the catalogue read so far; the orders themselves follow.
class ETOrderGroup : public QObject
{
    Q_OBJECT

public:
    static ETOrderGroup *instance();
    // Test-only: a fresh basket with the initial choices.
    static void resetForTests();

    // How the pictures reach the shop: 0 online, 1 order CD, 2 asynchronous.
    int inputSource() const { return m_inputSource; }
    // Unchanged values announce nothing.
    void setInputSource(int inputSource);
    // -1 until the order way is chosen, then 0 or 3; later the chosen payment type.
    int deliveryType() const { return m_deliveryType; }
    void setDeliveryType(int deliveryType) { m_deliveryType = deliveryType; }
    bool copyToWebAlbum() const { return m_copyToWebAlbum; }
    // The discount level the basket applies to the order of that key account; 0 while
    // the basket holds no order of it.
    int discountLevel(int keyAccountId) const;

    // Whether any order other than the budget prints holds items; whether the budget
    // prints do. The basket holds no orders yet, so both are false.
    bool hasOrderItems() const { return false; }
    bool hasBudgetPrints() const { return false; }
    // Move photo prints to the budget-print order and back.
    void convertToBudgetPrints() {}
    void convertBudgetPrintsToStandard() {}
    // The clean-up over every order after emptying at shut-down.
    bool copyItemsToPool() { return true; }
    // Recomputes every order from the current product registry.
    void updateAll() {}

public slots:
    // Empties every order.
    void removeAll() {}
    void setCopyToWebAlbum(bool copy) { m_copyToWebAlbum = copy; }

signals:
    void inputSourceChanged(int inputSource);

private:
    ETOrderGroup() = default;

    int m_inputSource = 0;
    int m_deliveryType = -1;
    bool m_copyToWebAlbum = false;
};
