#include "order/etorderitem.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"

namespace {

ETProductAbstract *orderItemProduct(ETOrderableItem *item, ETProductAbstract *requested)
{
    if (ETProductAbstract *own = item->product())
        return own;
    if (requested && item->acceptsProduct(requested))
        return requested;
    if (ETProductAbstract *fallback =
            ETProductRegistry::instance()->defaultProduct(item, ETProductRegistry::AllKeyAccountTypes))
        return fallback;
    return ETProductAbstract::nullProduct();
}

} // namespace

ETOrderItem::ETOrderItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity)
    : ETAbstractItem(QStringLiteral("OrderItem"), false)
    , m_item(item)
    , m_product(orderItemProduct(item, product))
    , m_quantity(item->isValid() ? quantity : 0)
{
}

int ETOrderItem::unitPrice() const
{
    return m_product->price(m_order ? m_order->discountLevel() : 0);
}

int ETOrderItem::unitPriceWithExtras() const
{
    return unitPrice() + m_item->surchargeSum();
}

qint64 ETOrderItem::totalPrice() const
{
    return qint64(unitPriceWithExtras()) * m_quantity;
}

bool ETOrderItem::containsId(int id) const
{
    return id == this->id() || m_item->containsId(id);
}

bool ETOrderItem::copyToPool(bool inBackground)
{
    return m_item->copyToPool(inBackground);
}

QImage ETOrderItem::fullImage()
{
    return m_item->fullImage();
}

QImage ETOrderItem::scaledImage(const QSize &size)
{
    return m_item->scaledImage(size);
}

void ETOrderItem::createIcon()
{
    setIcon(brokenImageIcon());
}
