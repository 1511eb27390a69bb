/*
 * Reads the linking data of an extra-cost content from its "printfun_info" child and prices the
 * contents a designed product uses. The sum and the table rows walk the same map of contents and
 * counts, and both take the unit price at level 0 with the basket's current settings. A missing
 * price makes the whole sum invalid but only leaves the amount blank in a row.
 */
#include "catalog/etproductcontent.h"

#include "catalog/etcurrency.h"
#include "core/etxmltree.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The content's unit price as the price table shows it; empty without price.
QString contentUnitPriceText(const ETProductContent *content)
{
    const int price = content->price(0);
    if (price < 0)
        return QString();
    const ETCurrency *currency = ETCurrencyConfig::instance()->currentCurrency();
    return currency->formatAmount(price) + QLatin1Char(' ') + currency->symbolText();
}

ETXmlElement printFunInfo(const ETXmlElement &productElement)
{
    return productElement.firstChildElement(QStringLiteral("printfun_info"));
}

} // namespace

ETProductContent::ETProductContent(int keyAccountId, const ETXmlElement &productElement)
    : ETProductAbstract(keyAccountId, productElement)
    , m_linkedType(printFunInfo(productElement).attribute(QStringLiteral("linkedType")))
    , m_typeText(printFunInfo(productElement).attribute(QStringLiteral("type")))
    , m_contentName(printFunInfo(productElement).attribute(QStringLiteral("productClass")))
{
}

bool ETProductContent::matches(const ETProductType &productType, const QString &name) const
{
    return productType == m_linkedType && name == m_contentName;
}

qint64 contentPriceSum(const ETContentPriceMap &contents)
{
    qint64 sum = 0;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        // An unused content is skipped before its price is read, so a missing price there does not
        // turn the sum into -1.
        if (it.value() == 0)
            continue;
        const int price = it.key()->price(0);
        if (price < 0)
            return -1;
        // Widened before multiplying, so that count times price cannot overflow an int.
        sum += qint64(it.value()) * price;
    }
    return sum;
}

QString contentPriceRows(const ETContentPriceMap &contents, const QString &rowColour, int amount)
{
    QStringList rows;
    // The map is keyed by pointer, so the rows follow the addresses of the contents, not their
    // names.
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        // Two copies of a product that uses a content three times give 6 pieces.
        const qint64 pieces = qint64(amount) * it.value();
        const QString name = it.key()->visibleName().toHtmlEscaped();
        const QString price = contentUnitPriceText(it.key());
        if (pieces == 1) {
            rows << QCoreApplication::translate("ETProductContent",
                                                "<tr bgColor=\"%2\"><td>&nbsp;&nbsp;zzgl. %1</td><td align=\"right\">%3&nbsp;&nbsp;</td><td align=\"right\"><b></b></td><td></td></tr>")
                        .arg(name, rowColour, price);
        } else {
            rows << QCoreApplication::translate("ETProductContent",
                                                "<tr bgColor=\"%3\"><td>&nbsp;&nbsp;zzgl. %2 x %1</td><td align=\"right\">à %4&nbsp;&nbsp;</td><td align=\"right\"><b></b></td><td></td></tr>")
                        .arg(name, QString::number(pieces), rowColour, price);
        }
    }
    return rows.join(QLatin1Char('\n'));
}
