#include "order/etorder.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "items/etorderableitem.h"
#include "order/etorderitem.h"

#include <QDebug>

namespace {

constexpr int OrderIdOffset = 200000;

} // namespace

ETOrder::ETOrder(int keyAccountId)
    : ETItemContainer(tr("Order"), false, keyAccountId + OrderIdOffset)
    , m_keyAccountId(keyAccountId)
{
}

QList<ETOrderItem *> ETOrder::orderItems() const
{
    QList<ETOrderItem *> lines;
    for (ETAbstractItem *item : items()) {
        if (auto *line = qobject_cast<ETOrderItem *>(item))
            lines.append(line);
    }
    return lines;
}

unsigned ETOrder::totalAmount() const
{
    unsigned total = 0;
    for (const ETOrderItem *line : orderItems())
        total += line->amount();
    return total;
}

qint64 ETOrder::totalPrice() const
{
    qint64 total = 0;
    for (const ETOrderItem *line : orderItems())
        total += line->totalPrice();
    return total;
}

ETProductAbstract *ETOrder::commonProduct() const
{
    ETProductAbstract *common = nullptr;
    for (const ETOrderItem *line : orderItems()) {
        ETProductAbstract *product = line->product();
        if (!(product->flags() & ETProductAbstract::CommonProductCandidate))
            continue;
        if (!common)
            common = product;
        else if (common != product)
            return nullptr;
    }
    return common;
}

int ETOrder::transferLevel() const
{
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(m_keyAccountId);
    if (!model)
        return 0;
    return model->bestTransferLevel(totalPrice(), int(qMin<unsigned>(totalAmount(), INT_MAX)));
}

ETOrderItem *ETOrder::addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position)
{
    if (!product)
        return nullptr;
    auto *line = new ETOrderItem(item, product, quantity);
    line->setOrder(this);
    line->setParent(this);
    if (!insertAt(line, position)) {
        delete line;
        qWarning("Item konnte nicht in Warenkorb eingefügt werden.");
        return nullptr;
    }
    return line;
}

void ETOrder::update()
{
    m_discountLevel = 0;
    const ETProductAbstract *common = commonProduct();
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(m_keyAccountId);
    if (common && model)
        m_discountLevel = model->discountLevel(int(qMin<unsigned>(totalAmount(), INT_MAX)), common->priceList());
    emit newPrices();
}

bool ETOrder::accepts(ETAbstractItem *item)
{
    const auto *line = qobject_cast<ETOrderItem *>(item);
    if (!line || !line->item()->isValid())
        return false;
    return ETKeyAccountManager::instance()->keyAccountType(m_keyAccountId) == line->product()->keyAccountType();
}

bool ETOrder::copyToPool(bool)
{
    return true;
}
