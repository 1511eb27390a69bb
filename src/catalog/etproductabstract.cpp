/*
 * Turns a product element into a name, order-text lines, a format id and a price table, and
 * answers price and article questions from that table. A flag decides whether the discount level
 * moves the price or the article id. The one-argument price takes input source and delivery type
 * from the basket and goes through the virtual three-argument one; the basket-based article
 * lookups read the table directly and leave that flag aside. The order-text lines serve both the
 * assembled order text and the key=value lookups.
 */
#include "catalog/etproductabstract.h"

#include "catalog/etcurrency.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etpricecheck.h"
#include "catalog/etproductdownloadinfo.h"
#include "core/etlogging.h"
#include "core/etxmlhelpers.h"
#include "core/etxmltree.h"
#include "order/etordergroup.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>

namespace {

int formatIdAttribute(const ETXmlElement &productElement)
{
    bool ok = false;
    const int formatId = productElement.attribute(QStringLiteral("format_id")).toInt(&ok);
    // toInt() yields 0 for missing or unreadable text, so ok is needed to tell a real format id 0
    // from none, which becomes -1.
    return ok ? formatId : -1;
}

} // namespace

ETProductAbstract::ETProductAbstract(int keyAccountId, const QString &visibleName)
    : m_visibleName(visibleName)
    , m_keyAccountId(keyAccountId)
{
}

ETProductAbstract::ETProductAbstract(int keyAccountId, const ETXmlElement &productElement)
    : m_visibleName(productElement.attribute(QStringLiteral("visible_name")))
    , m_keyAccountId(keyAccountId)
    , m_flags(ListProductFlags)
{
    m_prices.readPriceList(productElement.firstChildElement(QStringLiteral("prices")));
    readOrderTxtLines(productElement.firstChildElement(QStringLiteral("order_txt_lines")));
    const ETXmlElement download = productElement.firstChildElement(QStringLiteral("download"));
    if (!download.isNull())
        m_downloadInfo = std::make_unique<ETProductDownloadInfo>(download);
    m_formatId = formatIdAttribute(productElement);
}

ETProductAbstract::ETProductAbstract(const ETProductAbstract &other)
    : m_visibleName(other.m_visibleName)
    , m_keyAccountId(other.m_keyAccountId)
    , m_formatId(other.m_formatId)
    , m_orderTxtLines(other.m_orderTxtLines)
    , m_orderTxtHead(other.m_orderTxtHead)
    , m_prices(other.m_prices)
    , m_flags(other.m_flags)
{
}

ETProductAbstract &ETProductAbstract::operator=(const ETProductAbstract &other)
{
    // Without this check a self-assignment would reach the reset below and lose the product's own
    // download info.
    if (this == &other)
        return *this;
    m_visibleName = other.m_visibleName;
    m_keyAccountId = other.m_keyAccountId;
    m_formatId = other.m_formatId;
    m_orderTxtLines = other.m_orderTxtLines;
    m_orderTxtHead = other.m_orderTxtHead;
    m_prices = other.m_prices;
    // The download info belongs to the product being overwritten; kept, it would describe a
    // different product than the new name and prices.
    m_downloadInfo.reset();
    m_flags = other.m_flags;
    return *this;
}

ETProductAbstract::~ETProductAbstract() = default;

void ETProductAbstract::readOrderTxtLines(const ETXmlElement &linesElement)
{
    if (linesElement.isNull())
        return;
    m_orderTxtHead = linesElement.attribute(QStringLiteral("head"));
    // Document order is kept because orderTxtValue() returns the first line that matches.
    for (ETXmlElement line = linesElement.firstChildElement(); !line.isNull(); line = line.nextSiblingElement())
        m_orderTxtLines.append(line.text());
}


bool ETProductAbstract::isValid() const
{
    return true;
}

int ETProductAbstract::price(int level, int inputSource, int deliveryType) const
{
    // With the flag set, level 30 reads the prices of level 30; without it, each level reads those
    // of level 0.
    const int effectiveLevel = (m_flags & PricesFollowLevel) ? level : 0;
    return m_prices.priceForDelivery(inputSource, deliveryType, effectiveLevel);
}

int ETProductAbstract::price(int level) const
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // Virtual call, so a subclass that overrides only the three-argument price also changes this
    // one.
    return price(level, basket->inputSource(), basket->deliveryType());
}

int ETProductAbstract::maxPrice(int level) const
{
    const int effectiveLevel = (m_flags & PricesFollowLevel) ? level : 0;
    // A missing price is -1 and loses against every real one: 199, 249, -1 and -1 give 249. The
    // result is -1 only when all four are missing.
    return qMax(qMax(price(effectiveLevel, 1, 0), price(effectiveLevel, 1, 3)),
                qMax(price(effectiveLevel, 0, 0), price(effectiveLevel, 0, 3)));
}

int ETProductAbstract::artId(int level, int inputSource, int deliveryType) const
{
    // The opposite of the price rule: products priced by level order one article.
    const int effectiveLevel = (m_flags & PricesFollowLevel) ? 0 : level;
    return m_prices.artId(inputSource, deliveryType, effectiveLevel);
}

int ETProductAbstract::artId(int level) const
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // Level 30 is looked up as 30 even when prices follow the level, where the three-argument
    // artId() would look up level 0.
    return m_prices.artId(basket->inputSource(), basket->deliveryType(), level);
}

int ETProductAbstract::artIdAtOrderLevel() const
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    return m_prices.artId(basket->inputSource(), basket->deliveryType(), basket->discountLevel(m_keyAccountId));
}

int ETProductAbstract::formatId() const
{
    return m_formatId;
}

QString ETProductAbstract::visibleName() const
{
    return m_visibleName;
}

QStringList ETProductAbstract::orderTxtLines() const
{
    QStringList lines;
    lines.reserve(m_orderTxtLines.size() + 2);
    // The head takes the first place even when it is empty, so the list has at least two entries,
    // head and description.
    lines.append(m_orderTxtHead);
    lines.append(m_orderTxtLines);
    lines.append(QStringLiteral("DESCRIPTION=") + visibleName());
    return lines;
}

bool ETProductAbstract::isPrintFun() const
{
    return false;
}

quint32 ETProductAbstract::keyAccountType() const
{
    return ETKeyAccountManager::instance()->keyAccountType(m_keyAccountId);
}

QString ETProductAbstract::priceText(bool withCurrency, bool starred) const
{
    return formatPriceText(price(0), withCurrency, starred);
}

QString ETProductAbstract::formatPriceText(int amount, bool withCurrency, bool starred)
{
    // A missing price (-1) is no amount: it must not read as minus one cent.
    if (amount < 0)
        return QString();
    QString text = withCurrency ? formatPrice(amount)
                                : ETCurrencyConfig::instance()->currentCurrency()->formatAmount(amount);
    if (starred)
        text += QLatin1Char('*');
    return text;
}

QSize ETProductAbstract::printSize() const
{
    return QSize(-1, -1);
}

void ETProductAbstract::addPrices(const ETXmlElement &productElement)
{
    m_prices.readPriceList(productElement.firstChildElement(QStringLiteral("prices")));
}

void ETProductAbstract::replacePrices(const ETXmlElement &productElement)
{
    // Reading only adds or overwrites keys, so prices absent from the new element would survive
    // without the clearing.
    m_prices.clear();
    addPrices(productElement);
}

bool ETProductAbstract::hasFormat(int keyAccountId, int formatId) const
{
    return m_keyAccountId == keyAccountId && this->formatId() == formatId;
}

QString ETProductAbstract::orderTxtValue(const QString &key) const
{
    // The "=" belongs to the prefix so that key "TYPE" does not match a line "TYPES=x". For key
    // "scale" the line "SCALE=2" gives "2". The head and the description line are not searched.
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : m_orderTxtLines) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return QString();
}

QString ETProductAbstract::orderTxtKey() const
{
    return orderTxtLines().join(QLatin1Char('-'));
}

QStringList ETProductAbstract::htmlTextLines() const
{
    return {escapeXml(visibleName())};
}

bool ETProductAbstract::isOrderable() const
{
    // The arguments are input source, delivery type and level; an id of 0 means that no entry was
    // found.
    return m_prices.artId(1, 0, 0) != 0 || m_prices.artId(0, 0, 0) != 0;
}

ETPhotoFunTemplate *ETProductAbstract::photoFunTemplate() const
{
    return ETPhotoFunTemplateRegistry::instance()->templateForProduct(this);
}

ETProductAbstract *ETProductAbstract::nullProduct()
{
    // Created on the first call, which fixes the default key account of that moment for the rest
    // of the run.
    static ETProductAbstract *const placeholder =
        new ETProductAbstract(ETKeyAccountManager::instance()->defaultKeyAccount(), QStringLiteral("Null Product"));
    return placeholder;
}

bool ETProductAbstract::isNullProduct() const
{
    // Compares the address, not the contents: a copy of the placeholder does not count as the null
    // product.
    return this == nullProduct();
}

void ETProductAbstract::checkPrices() const
{
    qCDebug(lumoCatalog).noquote() << QStringLiteral("Prüfe Product ") + visibleName();
    const ETDiscountInfo *model = ETKeyAccountManager::instance()->discountInfo(m_keyAccountId);
    // Without a discount model only level 0 is checked, since the check covers levels 0 up to and
    // including this count.
    const int levelCount = model ? model->levelCount() : 0;
    forEachAllowedPayment([this, levelCount](int inputSource, int code, const QString &label) {
        if (!m_prices.checkPricesMonotonic(inputSource, code, levelCount))
            qWarning().noquote() << label + QStringLiteral("fail");
    });
}
