#pragma once

#include "items/etabstractitem.h"

#include <QDomDocument>
#include <QDomElement>

class ETOrder;
class ETOrderableItem;
class ETProductAbstract;

// How a photo is fitted into the print format.
using ETCropType = int;

// One line of the basket: a photo, a designed product or the image DVD, ordered with one
// product in a quantity, priced at its order's discount level. The order that takes the
// line (ETOrder::addItem) becomes its order; a new product of another key account moves
// the line to that key account's order.
//
// A line in an order owns a designed product's item and the image-DVD item: they exist only
// for the basket and go with their line. Photos belong to the photo lists and are only named.
// A line no order took leaves the item to whoever offered it.
class ETOrderItem : public ETAbstractItem
{
    Q_OBJECT

public:
    // The product is the one the item is bound to, else the requested one when the item
    // accepts it, else the registry's default for the item, else the null product. An
    // invalid item is ordered 0 times.
    ETOrderItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity);
    ~ETOrderItem() override;

    ETOrderableItem *item() const { return m_item; }
    ETProductAbstract *product() const { return m_product; }
    unsigned amount() const { return m_quantity; }
    ETCropType cropType() const { return m_cropType; }
    int quarterTurns() const { return m_quarterTurns; }
    bool optimization() const { return m_optimization; }
    ETOrder *order() const { return m_order; }
    void setOrder(ETOrder *order) { m_order = order; }
    // The item is not the line's to free: the line was refused and goes without it.
    void releaseItem() { m_ownsItem = false; }

    // The product's price at the order's discount level (-1 without price).
    int unitPrice() const;
    // unitPrice() plus the item's surcharges; -1 when either is unknown.
    int unitPriceWithExtras() const;
    // unitPriceWithExtras() × quantity; -1 when the price is unknown.
    qint64 totalPrice() const;
    bool hasPrice() const { return unitPriceWithExtras() >= 0; }
    // Print-quality class 0..4 of the item for the product.
    int quality() const;
    bool supportsKeyAccount(int keyAccountId) const;
    // Tooltip of the line in the configured currency.
    virtual QString priceText() const;

    // The line's block of the order text file; empty for a photo.
    QString toOrderTxt() const;
    // One numbered row of the HTML order overview; its picture links the file the line's
    // picture went out as (empty: none).
    QString toHtmlRow(int number, const QString &fileName) const;
    // The order position of a designed product or the DVD; nothing for a photo.
    void buildZARO(QDomDocument &document, QDomElement parent, int position) const;

    bool containsId(int id) const override;
    bool copyToPool(bool inBackground) override;
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;

signals:
    void changed(ETOrderItem *item);

public slots:
    void setProduct(ETProductAbstract *product);
    void setProduct(const QString &visibleName);
    void setAmount(uint quantity);
    void setCropping(ETCropType cropType);
    void setEnableOptimization(bool on);
    void incrementQuarterTurns();

protected:
    void createIcon() override;

private slots:
    void updateItem();

private:
    void recalculateOrder();

    ETOrderableItem *m_item;
    ETProductAbstract *m_product;
    ETOrder *m_order = nullptr;
    unsigned m_quantity;
    bool m_optimization;
    ETCropType m_cropType = 1;
    int m_quarterTurns = 0;
    // Designed products and the image DVD belong to their line; photos belong to the
    // registry. Decided when the line is made: a photo may be gone before its line.
    bool m_ownsItem;
};
