/*
 * Joins an orderable item to a product and a quantity, and derives prices, texts and order data by
 * asking both. Prices are integer cents, and a negative one means unknown all the way up to the
 * display text. Setters skip an unchanged value, store a new one and emit changed; those for
 * product, quantity and optimization then have the order update itself. Without an order, the
 * discount level is 0 and that update is skipped.
 */
#include "order/etorderitem.h"


#include "catalog/etcurrency.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etordertextvalue.h"
#include "core/etconfigeditor.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etordergroup.h"

#include <QDebug>

namespace {

ETProductAbstract *orderItemProduct(ETOrderableItem *item, ETProductAbstract *requested)
{
    // The item's own binding wins even over an explicitly requested product, so the request
    // matters only for unbound items and may be null.
    if (ETProductAbstract *own = item->product())
        return own;
    if (requested && item->acceptsProduct(requested))
        return requested;
    if (ETProductAbstract *fallback =
            ETProductRegistry::instance()->defaultProduct(item, ETProductRegistry::AllKeyAccountTypes))
        return fallback;
    return ETProductAbstract::nullProduct();
}

QString orderItemAmountText(qint64 cents)
{
    if (cents < 0)
        return ETOrderItem::tr("unbekannt");
    return ETCurrencyConfig::instance()->currentCurrency()->formatAmount(cents);
}

} // namespace

// The item must not be null: the initializers already call it for the product, the validity and
// the ownership.
ETOrderItem::ETOrderItem(ETOrderableItem *item, ETProductAbstract *product, unsigned quantity)
    : ETAbstractItem(QStringLiteral("OrderItem"), false)
    , m_item(item)
    , m_product(orderItemProduct(item, product))
    , m_quantity(item->isValid() ? quantity : 0)
    , m_optimization(ETConfigEditor::instance()->defaultOptimization)
    , m_ownsItem(item->inherits("ETItemPrintFun") || item->inherits("ETItemDVD"))
{
    connect(m_item, &ETOrderableItem::changed, this, &ETOrderItem::updateItem);
    // Images have a second signal for their picture data; both end in the same changed signal of
    // the line.
    if (m_item->isImage())
        connect(m_item, &ETOrderableItem::imageDataChanged, this, &ETOrderItem::updateItem);
}

ETOrderItem::~ETOrderItem()
{
    // Only the stored flag is read, so the pointer to a photo that is already gone is never
    // followed.
    if (m_ownsItem)
        delete m_item;
}

int ETOrderItem::unitPrice() const
{
    return m_product->price(m_order ? m_order->discountLevel() : 0);
}

int ETOrderItem::unitPriceWithExtras() const
{
    const int unit = unitPrice();
    const int extras = m_item->surchargeSum();
    // Checked before adding: a price of 500 with surcharges of -1 would otherwise pass as 499.
    if (unit < 0 || extras < 0)
        return -1;
    // The sum is made in 64 bits and capped, so two large values cannot wrap to a negative, which
    // would read as unknown.
    return int(qMin<qint64>(qint64(unit) + extras, INT_MAX));
}

qint64 ETOrderItem::totalPrice() const
{
    const int unit = unitPriceWithExtras();
    // An unknown price stays -1 instead of being multiplied; 1999 cents times 3 gives 5997,
    // computed in 64 bits.
    return unit < 0 ? -1 : qint64(unit) * m_quantity;
}

int ETOrderItem::quality() const
{
    return m_item->quality(m_product);
}

bool ETOrderItem::supportsKeyAccount(int keyAccountId) const
{
    return m_item->supportsKeyAccount(keyAccountId);
}

QString ETOrderItem::priceText() const
{
    if (ETApplicationConfig::instance()->orderWays() == 0)
        return tr("Menge: %1 Stk.").arg(m_quantity);
    // The tooltip is plain text: the currency's name, not its (HTML) symbol.
    const ETCurrency *configured = ETCurrencyConfig::instance()->currentCurrency();
    const QString currency = configured->name().isEmpty() ? configured->shortName() : configured->name();
    // The quantity fills %1 first; the three texts then fill %2, %3 and %4 in a single pass, so a
    // percent sign in one of them is not taken for a placeholder.
    return tr("Menge: %1 Stk. à %2 %4\n(Gesamtpreis: %3 %4)")
        .arg(m_quantity)
        .arg(orderItemAmountText(unitPriceWithExtras()), orderItemAmountText(totalPrice()), currency);
}

QString ETOrderItem::toOrderTxt() const
{
    if (m_item->isImage())
        return QString();
    QStringList lines;
    for (const QString &line : m_product->orderTxtLines())
        lines.append(orderTextValue(line));
    // The item's block is made by its preparation job, which writes its own line breaks.
    lines.append(m_item->orderTextLines());
    lines.append(QStringLiteral("QTY=%1").arg(m_quantity));
    lines.append(QStringLiteral("OPTIMIZE=%1").arg(m_optimization ? 1 : 0));
    // The line breaks at both ends leave an empty line between two blocks written directly after
    // each other.
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ETOrderItem::toHtmlRow(int number, const QString &fileName) const
{
    QString row = QStringLiteral("<tr><td>%1</td><td>").arg(number);
    row += m_product->htmlTextLines().join(QString());
    row += QStringLiteral("</td><td>%1</td><td>").arg(m_quantity);
    row += m_item->orderHtmlLines(fileName).join(QString());
    row += QStringLiteral("</td></tr>");
    return row;
}

void ETOrderItem::buildZARO(QDomDocument &document, QDomElement parent, int position) const
{
    if (m_item->isImage())
        return;
    // The quantity is unsigned but passed on as int; the cap keeps a huge one from turning
    // negative.
    m_item->writeOrderXml(document, parent, int(qMin<unsigned>(m_quantity, INT_MAX)), m_product, position);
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

void ETOrderItem::recalculateOrder()
{
    if (m_order)
        m_order->update();
}

void ETOrderItem::setProduct(ETProductAbstract *product)
{
    if (!product || product == m_product)
        return;
    if (!m_item->acceptsProduct(product)) {
        qWarning("ETOrderItem::setProduct: Kann Produkt nicht ändern");
        return;
    }
    ETProductAbstract *previous = m_product;
    // Set before the target is asked, since accepts() is given this line and must find the new
    // product on it; a refusal restores the previous one and emits nothing.
    m_product = product;
    if (m_order && product->keyAccountId() != m_order->keyAccountId()) {
        // The line must land somewhere before it leaves its order.
        ETOrder *target = ETOrderGroup::instance()->orderForKeyAccount(product->keyAccountId());
        if (!target || !target->accepts(this)) {
            m_product = previous;
            qWarning("ETOrderItem::setProduct: Kann Produkt nicht ändern");
            return;
        }
        if (target != m_order)
            m_order->moveOrderItemToAnotherOrder(this, target);
    }
    emit changed(this);
    // Reads m_order anew, so after a move the order the line then points to is updated.
    recalculateOrder();
}

void ETOrderItem::setProduct(const QString &visibleName)
{
    setProduct(ETProductRegistry::instance()->productWithName(visibleName, ETProductRegistry::AllKeyAccountTypes));
}

void ETOrderItem::setAmount(uint quantity)
{
    // Forced to 0 before the comparison, so asking for 5 of an invalid item already at 0 emits
    // nothing.
    if (!m_item->isValid())
        quantity = 0;
    if (quantity == m_quantity)
        return;
    m_quantity = quantity;
    emit changed(this);
    recalculateOrder();
}

void ETOrderItem::setCropping(ETCropType cropType)
{
    if (cropType == m_cropType)
        return;
    m_cropType = cropType;
    // The order is not updated here, as the line's price does not depend on the cropping.
    emit changed(this);
}

void ETOrderItem::setEnableOptimization(bool on)
{
    if (on == m_optimization)
        return;
    m_optimization = on;
    emit changed(this);
    recalculateOrder();
}

void ETOrderItem::incrementQuarterTurns()
{
    // The count is not wrapped at a full turn: five calls store 5, not 1.
    ++m_quarterTurns;
    emit changed(this);
}

void ETOrderItem::updateItem()
{
    emit changed(this);
}
