/*
 * Creates one order per configured key account when the basket is first asked for, then routes
 * each new line to the order of its product's key account. The set of orders stays fixed for the
 * basket's lifetime, so the lookups, sums and bulk operations are plain loops over the same list
 * in key-account order. Fees and totals are computed on demand from the orders, the input source
 * and the delivery type, and the variants returning an optional yield no value as soon as a needed
 * amount is unknown. Price changes in an order reach the screens through the basket's own
 * newPrices signal.
 */
#include "order/etordergroup.h"

#include "catalog/etcoupon.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "items/etitemdvd.h"
#include "items/etitemregistry.h"
#include "order/etdvdoptions.h"
#include "order/etorder.h"
#include "order/etorderitem.h"

#include <QDate>
#include <QDebug>
#include <QLocale>

namespace {

// Stays null until the first instance() call, and again after resetForTests().
ETOrderGroup *s_orderGroup = nullptr;

// Key-account type bits as ETOrder::productTypes() returns them; they can be combined into a mask,
// so prints and posters together are 1 | 32 = 33.
constexpr int BasketBudgetPrintType = 128;
constexpr int BasketPrintType = 1;
constexpr int BasketPosterType = 32;

} // namespace

// The pointer is assigned only after the constructor has returned, so nothing the constructor runs
// may call instance(): it would find null and build another basket.
ETOrderGroup *ETOrderGroup::instance()
{
    if (!s_orderGroup)
        s_orderGroup = new ETOrderGroup;
    return s_orderGroup;
}

void ETOrderGroup::resetForTests()
{
    // The next instance() builds the basket from the key accounts configured then.
    delete s_orderGroup;
    // Without this reset instance() would hand out the deleted basket.
    s_orderGroup = nullptr;
}

ETOrderGroup::ETOrderGroup()
    : m_dvdOptions(new ETDVDOptions)
{
    // Parenting gives the basket ownership, so the destructor has no explicit delete for the
    // options.
    m_dvdOptions->setParent(this);
    for (int keyAccountId : ETKeyAccountManager::instance()->keyAccountIds()) {
        auto *order = new ETOrder(keyAccountId);
        // Forwarding signal to signal lets screens listen to the basket alone instead of to every
        // order.
        connect(order, &ETOrder::newPrices, this, &ETOrderGroup::newPrices);
        m_orders.append(order);
        ETItemRegistry::instance()->add(order);
    }
    // value(0) yields null when no key account is configured, where first() would not be allowed
    // on the empty list; currentOrder() can therefore be null.
    m_currentOrder = m_orders.value(0);
    m_title = tr("Bestellung vom %1")
                  .arg(ETApplicationConfig::instance()->locale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

ETOrderGroup::~ETOrderGroup()
{
    // Lines first, so that no line outlives the photos or orders it names.
    for (ETOrder *order : std::as_const(m_orders)) {
        // An order that announces prices while it is being torn down would otherwise make the
        // half-destroyed basket emit newPrices to its listeners.
        disconnect(order, nullptr, this, nullptr);
        delete order;
    }
}

// The product alone decides the order; the caller cannot pick one. A false result means no line
// was created, so a caller that allocated the item just for this call still has to deal with it.
bool ETOrderGroup::addItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity, int position)
{
    if (!product)
        return false;
    ETOrder *order = orderForKeyAccount(product->keyAccountId());
    if (!order) {
        qWarning("ETOrderGroup::addItem: keine Bestellung für Keyaccount %d", product->keyAccountId());
        return false;
    }
    return order->addItem(item, product, quantity, position) != nullptr;
}

ETOrderGroup::OrderControllerLookup &ETOrderGroup::orderControllerLookup()
{
    // A function-local static is constructed on first use, so a lookup can be installed before the
    // basket exists. It is not part of the basket and therefore survives resetForTests().
    static OrderControllerLookup s_lookup;
    return s_lookup;
}

void ETOrderGroup::setOrderControllerLookup(const OrderControllerLookup &lookup)
{
    orderControllerLookup() = lookup;
}

ETOrderController *ETOrderGroup::orderController(int productType)
{
    const OrderControllerLookup &lookup = orderControllerLookup();
    // An empty std::function must not be called, hence the test before the call.
    return lookup ? lookup(productType) : nullptr;
}

// Remembers the last hit, because callers tend to ask for the same key account repeatedly; the
// cache is mutable so that const queries can use it. A miss leaves the cached order in place.
ETOrder *ETOrderGroup::orderForKeyAccount(int keyAccountId) const
{
    if (m_lastFound && m_lastFound->keyAccountId() == keyAccountId && m_orders.contains(m_lastFound))
        return m_lastFound;
    for (ETOrder *order : m_orders) {
        if (order->keyAccountId() == keyAccountId) {
            m_lastFound = order;
            return order;
        }
    }
    return nullptr;
}

// The quiet variant for callers to whom a missing order is a normal case; orderForProductType()
// adds the warning. With several matching orders the first in key-account order wins.
ETOrder *ETOrderGroup::findOrderForProductType(int typeBits) const
{
    for (ETOrder *order : m_orders) {
        if (order->coversProductType(typeBits))
            return order;
    }
    return nullptr;
}

ETOrder *ETOrderGroup::orderForProductType(int typeBits) const
{
    ETOrder *order = findOrderForProductType(typeBits);
    if (!order)
        qWarning("ETOrderGroup::orderForProductType(%d) == NULL", typeBits);
    return order;
}

QList<ETOrder *> ETOrderGroup::ordersForProductTypes(int typeMask) const
{
    QList<ETOrder *> found;
    for (ETOrder *order : m_orders) {
        if (order->coversProductType(typeMask))
            found.append(order);
    }
    return found;
}

QList<ETOrder *> ETOrderGroup::nonEmptyOrders() const
{
    QList<ETOrder *> found;
    for (ETOrder *order : m_orders) {
        if (order->count() > 0)
            found.append(order);
    }
    return found;
}

QList<ETOrder *> ETOrderGroup::selectedOrders() const
{
    QList<ETOrder *> found;
    for (ETOrder *order : m_orders) {
        // A selected order without lines is left out here, while isOrderSelected() still answers
        // true for it.
        if (order->isSelected() && order->count() > 0)
            found.append(order);
    }
    return found;
}

QList<ETOrder *> ETOrderGroup::ordersWithSession() const
{
    const QList<int> withSession = ETKeyAccountManager::instance()->keyAccountsWithSession();
    QList<ETOrder *> found;
    for (ETOrder *order : m_orders) {
        if (withSession.contains(order->keyAccountId()))
            found.append(order);
    }
    return found;
}

void ETOrderGroup::setOrderSelected(int keyAccountId, bool selected)
{
    if (ETOrder *order = orderForKeyAccount(keyAccountId))
        order->setSelected(selected);
}

bool ETOrderGroup::isOrderSelected(int keyAccountId) const
{
    const ETOrder *order = orderForKeyAccount(keyAccountId);
    return order && order->isSelected();
}

// An unknown key account leaves the current order as it was and returns that one, so the result is
// not proof that the requested order exists.
ETOrder *ETOrderGroup::setCurrentOrder(int keyAccountId)
{
    if (ETOrder *order = orderForKeyAccount(keyAccountId))
        m_currentOrder = order;
    return m_currentOrder;
}

int ETOrderGroup::discountLevel(int keyAccountId) const
{
    const ETOrder *order = orderForKeyAccount(keyAccountId);
    return order ? order->discountLevel() : 0;
}

qint64 ETOrderGroup::totalPrice() const
{
    qint64 total = 0;
    for (const ETOrder *order : m_orders)
        total += order->totalPrice();
    return total;
}

int ETOrderGroup::totalAmount() const
{
    // Added up in 64 bits and capped at INT_MAX, so that several very large orders cannot overflow
    // the int result.
    qint64 total = 0;
    for (const ETOrder *order : m_orders)
        total += order->totalAmount();
    return int(qMin<qint64>(total, INT_MAX));
}

int ETOrderGroup::count() const
{
    int total = 0;
    for (const ETOrder *order : m_orders)
        total += order->count();
    return total;
}

bool ETOrderGroup::isEmpty() const
{
    return count() == 0;
}

bool ETOrderGroup::contains(int itemId) const
{
    for (const ETOrder *order : m_orders) {
        if (order->containsId(itemId))
            return true;
    }
    return false;
}

int ETOrderGroup::findIndex(ETOrderItem *item) const
{
    // Counts the lines of the orders passed so far. With 3 lines in the first order and 2 in the
    // second, the second line of the second order gets 3 + 1 = 4.
    int before = 0;
    for (const ETOrder *order : m_orders) {
        if (order == item->order())
            return before + order->indexOf(item);
        before += order->count();
    }
    qWarning("ETOrderGroup::findIndex: Item nicht gefunden. Das sollte nie passieren!");
    return 0;
}

ETOrderItem *ETOrderGroup::findOrderItem(int itemId) const
{
    for (const ETOrder *order : m_orders) {
        // The cast skips an entry with this id that is not an order line, and the search goes on
        // in the next order.
        if (auto *line = qobject_cast<ETOrderItem *>(order->itemWithKey(itemId)))
            return line;
    }
    qWarning("ETOrderGroup::findOrderItem: Item nicht gefunden. Das sollte nie passieren!");
    return nullptr;
}

QList<ETOrderableItem *> ETOrderGroup::allOrderableItems() const
{
    QList<ETOrderableItem *> result;
    for (const ETOrder *order : m_orders)
        result.append(order->orderableItems());
    return result;
}

// Depends on the input source, the delivery type and the order's transfer level, so the answer can
// change without any change to the lines. Callers that add fees should use knownProcessingFee(),
// since the raw value may be a negative marker.
int ETOrderGroup::processingFee(const ETOrder *order) const
{
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(order->keyAccountId());
    if (!model)
        return NoFee;
    return model->transferPrice(m_inputSource, m_deliveryType, order->transferLevel());
}

std::optional<int> ETOrderGroup::knownProcessingFee(const ETOrder *order) const
{
    const int fee = processingFee(order);
    // Covers both markers at once: NoFee (INT_MIN) and -1. A fee of 0 is a known fee and passes.
    if (fee < 0)
        return std::nullopt;
    return fee;
}

// Unknown fees are skipped silently, so this sum can be too low; knownTotalProcessingFee() gives
// no value in that case.
qint64 ETOrderGroup::totalProcessingFee() const
{
    qint64 total = 0;
    for (const ETOrder *order : m_orders) {
        if (order->count() == 0)
            continue;
        if (const std::optional<int> fee = knownProcessingFee(order))
            total += *fee;
    }
    return total;
}

bool ETOrderGroup::canOrder(const ETOrder *order) const
{
    return knownProcessingFee(order).has_value() && !order->hasUnknownPrices();
}

// Empty orders do not block sending, so an empty basket answers true.
bool ETOrderGroup::canOrderAll() const
{
    for (const ETOrder *order : m_orders) {
        if (order->count() > 0 && !canOrder(order))
            return false;
    }
    return true;
}

std::optional<qint64> ETOrderGroup::orderTotal(const ETOrder *order) const
{
    const std::optional<int> fee = knownProcessingFee(order);
    if (!fee || order->hasUnknownPrices())
        return std::nullopt;
    qint64 total = *fee + order->totalPrice();
    const ETCoupon coupon = order->coupon();
    if (coupon.isValid())
        total = qMax<qint64>(0, total + coupon.price(0));
    return total;
}

std::optional<qint64> ETOrderGroup::knownTotalPrice() const
{
    for (const ETOrder *order : m_orders) {
        if (order->count() > 0 && order->hasUnknownPrices())
            return std::nullopt;
    }
    return totalPrice();
}

std::optional<qint64> ETOrderGroup::knownTotalProcessingFee() const
{
    for (const ETOrder *order : m_orders) {
        if (order->count() > 0 && !knownProcessingFee(order))
            return std::nullopt;
    }
    return totalProcessingFee();
}

// Adds the order totals after each coupon was limited to its own order, so a coupon's unused
// remainder never lowers another order. It can thus differ from price plus fees plus coupon summed
// over the basket.
std::optional<qint64> ETOrderGroup::knownTotal() const
{
    qint64 total = 0;
    for (const ETOrder *order : m_orders) {
        if (order->count() == 0)
            continue;
        const std::optional<qint64> part = orderTotal(order);
        if (!part)
            return std::nullopt;
        total += *part;
    }
    return total;
}

QList<ETOrder *> ETOrderGroup::unpricedSelectedOrders() const
{
    QList<ETOrder *> found;
    for (ETOrder *order : selectedOrders()) {
        if (!canOrder(order))
            found.append(order);
    }
    return found;
}

void ETOrderGroup::setInputSource(int inputSource)
{
    // The early return also keeps screens that set the value in reaction to inputSourceChanged
    // from looping.
    if (inputSource == m_inputSource)
        return;
    m_inputSource = inputSource;
    // Recalculated before the signal, so that listeners read up-to-date orders. The delivery type
    // is not adjusted here; selectDefaultDeliveryType() has to run after the new source is set,
    // because it reads it.
    updateAll();
    emit inputSourceChanged(inputSource);
}

void ETOrderGroup::selectDefaultDeliveryType()
{
    const ETTransferConfig *payment = ETTransferConfig::instance();
    if (payment->isStoreSelectionAllowed(m_inputSource)) {
        m_deliveryType = 0;
        return;
    }
    // The order of the list is the preference: if 3 is refused and 1 allowed, the result is 1 and
    // 12 is not asked. If all three are refused, 2 is taken without a check.
    for (int type : {3, 1, 12}) {
        if (payment->isPaymentAllowed(m_inputSource, type)) {
            m_deliveryType = type;
            return;
        }
    }
    m_deliveryType = 2;
}

void ETOrderGroup::updateAll()
{
    for (ETOrder *order : std::as_const(m_orders))
        order->update();
}

// Meant as a bracket around bulk changes: off before, on after, and switching on brings each order
// up to date.
void ETOrderGroup::setUpdatesEnabled(bool enabled)
{
    for (ETOrder *order : std::as_const(m_orders))
        order->setUpdatesEnabled(enabled);
}

void ETOrderGroup::setAmountForAll(unsigned quantity)
{
    for (ETOrder *order : std::as_const(m_orders))
        order->setAmountForAll(quantity);
}

void ETOrderGroup::applyCoupon(const ETCoupon &coupon)
{
    if (!coupon.isValid())
        return;
    ETOrder *best = nullptr;
    int bestValue = 0;
    for (ETOrder *order : std::as_const(m_orders)) {
        if (order->count() == 0)
            continue;
        const int value = coupon.discountFor(order, true);
        // Discounts are negative, so the smallest value is the largest discount: of -300 and -500
        // the second wins. Starting at 0 excludes orders the coupon does not reduce, and the
        // strict comparison keeps the earlier order on a tie.
        if (value < bestValue) {
            best = order;
            bestValue = value;
        }
    }
    if (!best) {
        qWarning("no order to apply coupon to?!");
        return;
    }
    qCDebug(lumoOrder, "Keyaccount: %d, Discount: %d", best->keyAccountId(), bestValue);
    ETCoupon placed = coupon;
    // Bound to the order before setCoupon(), which stores a copy; a later change to this local
    // object would not reach the order.
    placed.setOrder(best);
    best->setCoupon(placed);
    qCDebug(lumoOrder, "Rabatt: %d", best->coupon().price(0));
}

void ETOrderGroup::clearCoupons()
{
    for (ETOrder *order : std::as_const(m_orders)) {
        // An empty coupon is not valid, so setCoupon would keep the old one.
        order->clearCoupon();
    }
}

bool ETOrderGroup::hasUnpricedItems() const
{
    for (const ETOrder *order : m_orders) {
        if (order->hasUnpricedItems())
            return true;
    }
    return false;
}

bool ETOrderGroup::hasBudgetPrints() const
{
    const ETOrder *order = findOrderForProductType(BasketBudgetPrintType);
    return order && order->count() > 0;
}

bool ETOrderGroup::hasOrderItems() const
{
    for (const ETOrder *order : m_orders) {
        // Comparing with != is enough because productTypes() is a single bit, not a mask.
        if (order->productTypes() != BasketBudgetPrintType && order->count() > 0)
            return true;
    }
    return false;
}

bool ETOrderGroup::hasItemsOfTypes(int typeMask) const
{
    for (const ETOrder *order : m_orders) {
        if (order->coversProductType(typeMask) && order->count() > 0)
            return true;
    }
    return false;
}

bool ETOrderGroup::hasSelectedOrders() const
{
    for (ETOrder *order : m_orders)
        order->noOp();
    return !selectedOrders().isEmpty();
}

bool ETOrderGroup::copyItemsToPool()
{
    for (ETOrder *order : std::as_const(m_orders))
        order->copyItemsToPool();
    return true;
}

// Works in two passes: first the print and poster lines get a budget product, then every order
// except the budget one is emptied. The second pass also deletes lines of other types, such as
// books and cards, and switches the image DVD off with the print order.
void ETOrderGroup::convertToBudgetPrints()
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    for (int type : {BasketPrintType, BasketPosterType}) {
        for (ETOrder *order : ordersForProductTypes(type)) {
            if (order->productTypes() == BasketBudgetPrintType)
                continue;
            // Iterates over a list of its own, so a line that changes order during setProduct()
            // does not disturb the loop.
            const QList<ETOrderItem *> lines = order->orderItems();
            for (ETOrderItem *line : lines)
                line->setProduct(registry->defaultProduct(line->item(), BasketBudgetPrintType));
        }
    }
    for (ETOrder *order : std::as_const(m_orders)) {
        if (order->productTypes() != BasketBudgetPrintType)
            emptyOrder(order);
    }
}

// Finds the standard product through the order text head shared with the budget product. Lines
// that convertToBudgetPrints() deleted do not come back, and former posters become prints.
void ETOrderGroup::convertBudgetPrintsToStandard()
{
    ETOrder *budget = findOrderForProductType(BasketBudgetPrintType);
    if (!budget)
        return;
    ETProductRegistry *registry = ETProductRegistry::instance();
    const QList<ETOrderItem *> lines = budget->orderItems();
    for (ETOrderItem *line : lines)
        line->setProduct(registry->productWithHead(line->product()->orderTxtHead(), BasketPrintType));
}

ETOrder *ETOrderGroup::photoOrder() const
{
    return findOrderForProductType(BasketPrintType);
}

// Accepts null so that callers can pass photoOrder() directly.
void ETOrderGroup::removeDvdLine(ETOrder *order)
{
    if (!order)
        return;
    if (ETOrderItem *line = order->dvdOrderItem())
        order->remove(line, false);
}

void ETOrderGroup::setImageDVD(bool on)
{
    // Stored before the order is looked up, so the choice is kept even in a basket without a photo
    // order.
    m_imageDVD = on;
    ETOrder *order = photoOrder();
    if (!order)
        return;
    if (!on) {
        removeDvdLine(order);
        return;
    }
    // One DVD per basket, however often it is switched on.
    if (order->dvdOrderItem())
        return;
    ETProductAbstract *product = ETProductRegistry::instance()->imageDvdProduct(BasketPrintType);
    if (!product) {
        qWarning("ETOrderGroup::setImageDVD: kein Bilder-DVD-Produkt");
        return;
    }
    auto *dvd = new ETItemDVD(order->keyAccountId());
    // A refused item belongs to no line, so it is deleted here.
    if (!order->addItem(dvd, product, 1, -1))
        delete dvd;
}

// Clearing lines must go through here rather than ETOrder::removeAll() alone: the DVD line lives
// in the photo order, and the switch would otherwise stay on after that line is gone.
void ETOrderGroup::emptyOrder(ETOrder *order)
{
    order->removeAll();
    if (order->coversProductType(BasketPrintType)) {
        m_imageDVD = false;
        removeDvdLine(photoOrder());
    }
}

void ETOrderGroup::removeAll()
{
    for (ETOrder *order : std::as_const(m_orders))
        emptyOrder(order);
}

// Passing false empties the orders that are not selected and keeps the selected ones.
void ETOrderGroup::removeAllOfSelection(bool selected)
{
    for (ETOrder *order : std::as_const(m_orders)) {
        if (order->isSelected() == selected)
            emptyOrder(order);
    }
}
