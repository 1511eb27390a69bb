#pragma once

#include "items/etabstractitem.h"

class ETOrder;
class ETOrderableItem;
class ETProductAbstract;

// One line of the basket: a photo, a designed product or the image DVD, ordered with one
// product in a quantity, priced at its order's discount level. So far what the prices and
// coupons read; the order that takes the line (ETOrder::addItem) becomes its order.
class ETOrderItem : public ETAbstractItem
{
    Q_OBJECT

public:
    // The product is the one the item is bound to, else the requested one when the item
    // accepts it, else the registry's default for the item, else the null product. An
    // invalid item is ordered 0 times.
    ETOrderItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity);

    ETOrderableItem *item() const { return m_item; }
    ETProductAbstract *product() const { return m_product; }
    unsigned amount() const { return m_quantity; }
    ETOrder *order() const { return m_order; }
    void setOrder(ETOrder *order) { m_order = order; }

    // The product's price at the order's discount level (-1 without price).
    int unitPrice() const;
    // unitPrice() plus the item's surcharges.
    int unitPriceWithExtras() const;
    // unitPriceWithExtras() × quantity.
    qint64 totalPrice() const;

    bool containsId(int id) const override;
    bool copyToPool(bool inBackground) override;
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;

protected:
    void createIcon() override;

private:
    ETOrderableItem *m_item;
    ETProductAbstract *m_product;
    ETOrder *m_order = nullptr;
    unsigned m_quantity;
};
