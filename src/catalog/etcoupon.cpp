/*
 * Reads a coupon from XML and works out what it takes off an order, as an amount of zero or below.
 * readXml sets the type and the fields belonging to it. The calculations meet in discountAt, which
 * finds a candidate by type and caps it at the value of the matching articles plus the transfer
 * price. discountFor calls it for the basket's input source and delivery type or for a fixed set
 * of them, because article numbers and prices depend on that pair.
 */
#include "catalog/etcoupon.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QDebug>
#include <QDomElement>

#include <climits>

namespace {

// Totals are kept in 64 bits; a result outside the int range stops at its limit and does not wrap
// round.
int couponClampToInt(qint64 value)
{
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

} // namespace

ETCoupon::ETCoupon()
    : ETProductAbstract(ETKeyAccountManager::instance()->defaultKeyAccount(), QStringLiteral("Coupon"))
{
}

ETCoupon::ETCoupon(const ETCoupon &other) = default;

ETCoupon &ETCoupon::operator=(const ETCoupon &other) = default;

ETCoupon::~ETCoupon() = default;

bool ETCoupon::isValid() const
{
    // Tests for null and not for empty, so a campaign number that was given as an empty text
    // passes.
    return !m_campaignNumber.isNull() && m_type != Unknown;
}

int ETCoupon::price(int, int inputSource, int deliveryType) const
{
    // Without an order there is nothing to take off, so the price is 0.
    return m_order ? discountAt(m_order, inputSource, deliveryType) : 0;
}

int ETCoupon::price(int) const
{
    return m_order ? discountFor(m_order, false) : 0;
}

void ETCoupon::setType(const QString &type)
{
    if (type == QLatin1String("value")) {
        m_type = Value;
    } else if (type == QLatin1String("percent")) {
        m_type = Percent;
    } else if (type == QLatin1String("quantity")) {
        m_type = Quantity;
    } else {
        m_type = Unknown;
        qWarning().noquote() << QStringLiteral("Unbekannter Gutscheintyp: %1").arg(type);
    }
}

void ETCoupon::readXml(const QDomNode &parent, const QString &containerName)
{
    const QDomElement element =
        parent.firstChildElement(containerName).firstChildElement(QStringLiteral("coupon"));
    // A missing coupon element gives an empty type, which setType logs and turns into Unknown; the
    // other fields then keep their values.
    setType(element.attribute(QStringLiteral("type")));
    if (m_type == Unknown)
        return;
    switch (m_type) {
    case Value:
        // The sign matters: discountAt negates this value, so a "price" of -500 takes 500 off.
        m_value = element.attribute(QStringLiteral("price")).toInt();
        break;
    case Percent:
        // Here the same attribute is a percentage, and a positive one gives the discount: 10 takes
        // off a tenth.
        m_percent = element.attribute(QStringLiteral("price")).toInt();
        break;
    case Quantity:
        m_minimumQuantity = element.attribute(QStringLiteral("minimum_quantity")).toInt();
        m_freeQuantity = element.attribute(QStringLiteral("free_quantity")).toInt();
        break;
    default:
        break;
    }
    if (element.hasAttribute(QStringLiteral("campaign_no"))) {
        const QString campaign = element.attribute(QStringLiteral("campaign_no"));
        // Present but empty still counts as given.
        m_campaignNumber = campaign.isNull() ? QStringLiteral("") : campaign;
    }
    int conditions = 0;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeName() != QLatin1String("condition"))
            continue;
        // Conditions are counted before they are read, so those without a usable article number
        // use up the limit too.
        if (++conditions > MaxConditions) {
            qWarning().noquote() << QStringLiteral("Coupon %1: more than %2 conditions; the rest is ignored")
                                        .arg(m_campaignNumber, QString::number(MaxConditions));
            break;
        }
        // A missing or unreadable number reads as 0 and is not stored.
        const int artId = child.toElement().attribute(QStringLiteral("art_id")).toInt();
        if (artId != 0)
            m_articleIds.append(artId);
    }
}

bool ETCoupon::appliesToArtId(int artId) const
{
    // An empty list means no restriction: the coupon then covers all articles.
    return m_articleIds.isEmpty() || m_articleIds.contains(artId);
}

QList<ETOrderItem *> ETCoupon::matchingItems(const ETOrder *order, int inputSource, int deliveryType) const
{
    QList<ETOrderItem *> matching;
    if (!order)
        return matching;
    for (ETOrderItem *line : order->orderItems()) {
        // The article number depends on the discount level, input source and delivery type, so a
        // line can match for one way of delivery and not for another.
        if (appliesToArtId(line->product()->artId(order->discountLevel(), inputSource, deliveryType)))
            matching.append(line);
    }
    return matching;
}

qint64 ETCoupon::matchingQuantity(const ETOrder *order, int inputSource, int deliveryType) const
{
    qint64 quantity = 0;
    for (const ETOrderItem *line : matchingItems(order, inputSource, deliveryType))
        quantity += line->amount();
    return quantity;
}

qint64 ETCoupon::matchingValue(const ETOrder *order, int inputSource, int deliveryType) const
{
    qint64 value = 0;
    for (const ETOrderItem *line : matchingItems(order, inputSource, deliveryType))
        value += line->totalPrice();
    return value;
}

int ETCoupon::firstMatchingUnitPrice(const ETOrder *order, int inputSource, int deliveryType) const
{
    const QList<ETOrderItem *> matching = matchingItems(order, inputSource, deliveryType);
    // The first match in the order's own sequence sets the price, whether or not other matching
    // lines cost more.
    return matching.isEmpty() ? 0 : matching.first()->unitPriceWithExtras();
}

int ETCoupon::matchingTransferPrice(const ETOrder *order, int inputSource, int deliveryType) const
{
    if (!order)
        return 0;
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(order->keyAccountId());
    if (!model)
        return 0;
    const int level = order->transferLevel();
    // The transfer price has an article number of its own and counts only if the coupon covers
    // that as well.
    if (!appliesToArtId(model->transferArtId(inputSource, deliveryType, level)))
        return 0;
    // A negative transfer price is taken as 0, so it cannot lower the base.
    return qMax(0, model->transferPrice(inputSource, deliveryType, level));
}

qint64 ETCoupon::quantityDiscount(const ETOrder *order, int inputSource, int deliveryType) const
{
    // No more pieces are free than were ordered: with 2 free, 5 matching and a first unit price of
    // 300 the result is 600.
    const qint64 pieces = qMin<qint64>(m_freeQuantity, matchingQuantity(order, inputSource, deliveryType));
    if (pieces < 1)
        return 0;
    return pieces * firstMatchingUnitPrice(order, inputSource, deliveryType);
}

qint64 ETCoupon::percentDiscount(const ETOrder *order, int inputSource, int deliveryType) const
{
    const qint64 base = matchingValue(order, inputSource, deliveryType)
        + matchingTransferPrice(order, inputSource, deliveryType);
    // Multiplies in 64 bits before dividing, and the division drops the fraction: 15 percent of
    // 999 is 149.
    return qint64(m_percent) * base / 100;
}

int ETCoupon::discountAt(const ETOrder *order, int inputSource, int deliveryType) const
{
    qint64 candidate = 0;
    switch (m_type) {
    case Value:
        candidate = -qint64(m_value);
        break;
    case Percent:
        candidate = percentDiscount(order, inputSource, deliveryType);
        break;
    case Quantity:
        candidate = quantityDiscount(order, inputSource, deliveryType);
        break;
    default:
        return 0;
    }
    // The base is the upper limit of the discount: 500 off against matching goods and transfer
    // worth 300 becomes qMin(300, 500), so the result is -300.
    const qint64 base = matchingValue(order, inputSource, deliveryType)
        + matchingTransferPrice(order, inputSource, deliveryType);
    // A negative candidate (a positive "price" or percentage) or a negative base would
    // turn the discount into a surcharge.
    return couponClampToInt(qMin<qint64>(0, -qMin(base, candidate)));
}

int ETCoupon::discountFor(const ETOrder *order, bool allWays) const
{
    // Discounts are negative, so the smallest number is the best one, and starting at 0 means "no
    // discount" when nothing applies.
    int best = 0;
    if (!allWays) {
        const ETOrderGroup *basket = ETOrderGroup::instance();
        return qMin(best, discountAt(order, basket->inputSource(), basket->deliveryType()));
    }
    // Tries ten combinations, two input sources by five delivery types, and keeps the largest
    // discount among them.
    for (int inputSource : {0, 1}) {
        for (int deliveryType : {0, 1, 2, 3, 12})
            best = qMin(best, discountAt(order, inputSource, deliveryType));
    }
    return best;
}

bool ETCoupon::appliesTo(const ETOrder *order, bool allWays) const
{
    // A coupon that matches but takes nothing off counts as not applying.
    return discountFor(order, allWays) < 0;
}
