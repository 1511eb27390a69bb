/*
 * Holds the basket lines of one key account and derives totals, product questions and the discount
 * level from them. Most queries walk orderItems(), a fresh list made from the container, so
 * nothing but the discount level is stored and has to be refreshed by update(). Lines enter
 * through addItem() or by a move from another order, and each line's order pointer and QObject
 * parent are set together with its place in the container. Lines that are removed are detached at
 * once and deleted later.
 */
#include "order/etorder.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductgroupbuilder.h"
#include "items/etitemdvd.h"
#include "items/etorderableitem.h"
#include "order/etorderitem.h"

#include <QDebug>
#include <QSet>

// The container id is the key account id shifted by ItemIdOffset, so id() and m_keyAccountId are
// not interchangeable.
ETOrder::ETOrder(int keyAccountId)
    : ETItemContainer(tr("Order"), false, keyAccountId + ItemIdOffset)
    , m_keyAccountId(keyAccountId)
{
}

ETOrder::~ETOrder()
{
    // The lines are children of the order and go with it; the container must not hear of
    // them while they are destroyed.
    const ETItemList lines = items();
    // Walks a copy, because take() shortens the container's own list.
    for (ETAbstractItem *line : lines)
        take(line);
}

// Switching on makes up for the updates skipped meanwhile with a single one; when switching off,
// update() returns at once. The flag does not nest: an inner switch-on also ends an outer pause.
void ETOrder::setUpdatesEnabled(bool enabled)
{
    m_updatesEnabled = enabled;
    update();
}

int ETOrder::productTypes() const
{
    return int(ETKeyAccountManager::instance()->keyAccountType(m_keyAccountId));
}

bool ETOrder::coversProductType(int bits) const
{
    return (productTypes() & bits) != 0;
}

bool ETOrder::isPrintOrder() const
{
    // One common bit is enough. 0xA1 is 128 + 32 + 1, so whatever isBudgetPrintOrder() accepts is
    // a print order too.
    return coversProductType(0xA1);
}

bool ETOrder::isBudgetPrintOrder() const
{
    return coversProductType(128);
}

int ETOrder::typeIndex() const
{
    // Lines in the order shift the index by 100: a display index of 3 stays 3 for an empty order
    // and becomes 103 for a filled one.
    return ETProductGroupBuilder::displayIndex(productTypes()) + (count() > 0 ? 100 : 0);
}

QList<ETOrderItem *> ETOrder::orderItems() const
{
    QList<ETOrderItem *> lines;
    lines.reserve(count());
    for (ETAbstractItem *item : items()) {
        if (auto *line = qobject_cast<ETOrderItem *>(item))
            lines.append(line);
    }
    return lines;
}

int ETOrder::totalAmount() const
{
    qint64 total = 0;
    for (const ETOrderItem *line : orderItems())
        total += line->amount();
    // Summed in 64 bits and capped, so a huge basket gives INT_MAX instead of a negative number.
    return int(qMin<qint64>(total, INT_MAX));
}

qint64 ETOrder::totalPrice() const
{
    qint64 total = 0;
    for (const ETOrderItem *line : orderItems()) {
        const qint64 lineTotal = line->totalPrice();
        // Totals of zero or below are skipped, so such a line cannot lower the sum.
        // hasUnknownPrices() tells whether lines without a price are among them.
        if (lineTotal > 0)
            total += lineTotal;
    }
    return total;
}

bool ETOrder::hasUnknownPrices() const
{
    for (const ETOrderItem *line : orderItems()) {
        if (!line->hasPrice())
            return true;
    }
    return false;
}

// Products without the candidate flag are ignored, not counted as different. Two lines of A and an
// unflagged B give A; A and a flagged B give null, as does an order without candidates.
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

// Products appear in the order of their first line. Lines of 2 A, 1 B and 3 A give A with 5 and B
// with 1.
ETOrder::ProductAmounts ETOrder::amountsPerProduct() const
{
    ProductAmounts amounts;
    for (const ETOrderItem *line : orderItems()) {
        auto it = std::find_if(amounts.begin(), amounts.end(),
                               [line](const auto &entry) { return entry.first == line->product(); });
        // Capped while still unsigned, since an amount above INT_MAX would turn negative as an
        // int.
        const int quantity = int(qMin<unsigned>(line->amount(), INT_MAX));
        if (it == amounts.end())
            amounts.append({line->product(), quantity});
        else
            it->second = int(qMin<qint64>(qint64(it->second) + quantity, INT_MAX));
    }
    return amounts;
}

QList<ETOrderableItem *> ETOrder::orderableItems() const
{
    QList<ETOrderableItem *> result;
    for (const ETOrderItem *line : orderItems())
        result.append(line->item());
    return result;
}

ETOrderItem *ETOrder::dvdOrderItem() const
{
    for (ETOrderItem *line : orderItems()) {
        if (qobject_cast<ETItemDVD *>(line->item()))
            return line;
    }
    return nullptr;
}

// The set makes a photo ordered in several formats count once, whereas orderableItems() lists it
// once per line.
int ETOrder::countImages() const
{
    QSet<const ETOrderableItem *> photos;
    for (const ETOrderItem *line : orderItems()) {
        if (line->item()->isImage())
            photos.insert(line->item());
    }
    return int(photos.size());
}

// Asks whether the product can be ordered, not whether the line has a price; hasUnknownPrices()
// does the latter.
bool ETOrder::hasUnpricedItems() const
{
    for (const ETOrderItem *line : orderItems()) {
        if (!line->product()->isOrderable())
            return true;
    }
    return false;
}

bool ETOrder::hasLowQualityItems() const
{
    for (const ETOrderItem *line : orderItems()) {
        if (line->quality() < 3)
            return true;
    }
    return false;
}

int ETOrder::transferLevel() const
{
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(m_keyAccountId);
    if (!model)
        return 0;
    return model->bestTransferLevel(totalPrice(), totalAmount());
}

void ETOrder::setProductForAll(ETProductAbstract *product)
{
    // Holds back this order's update() while the lines change, so receivers of newPrices() don't
    // see half-changed totals.
    setUpdatesEnabled(false);
    // Lines moving to another order leave this list while it is walked.
    const QList<ETOrderItem *> lines = orderItems();
    for (ETOrderItem *line : lines)
        line->setProduct(product);
    setUpdatesEnabled(true);
}

void ETOrder::setAmountForAll(unsigned quantity)
{
    setUpdatesEnabled(false);
    for (ETOrderItem *line : orderItems())
        line->setAmount(quantity);
    setUpdatesEnabled(true);
}

int ETOrder::copyItemsToPool()
{
    for (ETOrderItem *line : orderItems())
        line->copyToPool(false);
    return id();
}

// An invalid coupon is ignored and the former one stays, so this cannot be used to clear it.
void ETOrder::setCoupon(const ETCoupon &coupon)
{
    if (coupon.isValid())
        m_coupon = coupon;
}

ETOrderItem *ETOrder::addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position)
{
    if (!item || !product)
        return nullptr;
    auto *line = new ETOrderItem(item, product, quantity);
    // Order and parent are set before the insertion, so code that runs during it already finds the
    // line complete.
    line->setOrder(this);
    line->setParent(this);
    if (!insertAt(line, position)) {
        // The refused line must not take a designed product's item with it: the caller
        // still holds that item.
        line->releaseItem();
        line->setParent(nullptr);
        delete line;
        qWarning("Item konnte nicht in Warenkorb eingefügt werden.");
        return nullptr;
    }
    return line;
}

// The discount level falls back to 0 without a common product or discount model. totalAmount()
// counts all lines, also those commonProduct() ignores. The signal goes out even when the level is
// unchanged.
void ETOrder::update()
{
    if (!m_updatesEnabled)
        return;
    m_discountLevel = 0;
    const ETProductAbstract *common = commonProduct();
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(m_keyAccountId);
    if (common && model)
        m_discountLevel = model->discountLevel(totalAmount(), common->priceList());
    emit newPrices();
}

bool ETOrder::accepts(ETAbstractItem *item)
{
    const auto *line = qobject_cast<ETOrderItem *>(item);
    if (!line || !line->item()->isValid())
        return false;
    // The types must be equal; a shared bit, as in coversProductType(), is not enough.
    return ETKeyAccountManager::instance()->keyAccountType(m_keyAccountId) == line->product()->keyAccountType();
}

// Does nothing and reports success; copyItemsToPool() is what copies the lines.
bool ETOrder::copyToPool(bool)
{
    return true;
}

void ETOrder::discardLine(ETAbstractItem *item)
{
    // Receivers of the removal signals may still look at the line.
    if (auto *line = qobject_cast<ETOrderItem *>(item)) {
        line->setOrder(nullptr);
        line->deleteLater();
    }
}

bool ETOrder::remove(ETAbstractItem *item, bool emitSignal)
{
    // Discards the line only once the container has let go of it; after a refused removal it stays
    // alive and attached.
    if (!ETItemContainer::remove(item, emitSignal))
        return false;
    discardLine(item);
    return true;
}

void ETOrder::removeAll()
{
    // Copied first, because the container no longer knows the lines after removeAll().
    const ETItemList former = items();
    ETItemContainer::removeAll();
    for (ETAbstractItem *item : former)
        discardLine(item);
}

// Uses take() instead of remove(), which would schedule the line for deletion. A line this order
// does not hold fails at take() and nothing changes. An accepted line lands at the front of the
// target.
void ETOrder::moveOrderItemToAnotherOrder(ETOrderItem *item, ETOrder *target)
{
    if (!target || target == this || !take(item))
        return;
    item->setOrder(target);
    item->setParent(target);
    if (!target->insertAt(item, 0)) {
        // Refused there: the line stays here rather than being lost.
        item->setOrder(this);
        item->setParent(this);
        insert(item, nullptr);
        update();
        return;
    }
    emit orderItemMoved(item, this, target);
    update();
}
