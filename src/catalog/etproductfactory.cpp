/*
 * Picks the concrete class for one product-list element and hands the new product to the caller.
 * The tests run in a fixed order and the first that fits decides: a non-empty "productClass", then
 * a missing "printfun_info", then the type text against the plain codes, the two patterns and the
 * two single codes.
 */
#include "catalog/etproductfactory.h"

#include "catalog/etproduct.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductgame.h"
#include "catalog/etproductimagedvd.h"
#include "core/etxmltree.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

bool isPlainProductType(const QString &type)
{
    for (const char *plain : {"PLC1", "PCR1", "PCR2", "EC1S10", "PC1S10"}) {
        if (type == QLatin1String(plain))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<ETProductAbstract> createProductFromXml(int keyAccountId, const ETXmlElement &productElement)
{
    // Anchored at both ends: "CAL9" fits, "CAL9_1" and "CAL14" do not.
    static const QRegularExpression calendarType(QStringLiteral("\\ACAL(7|8|9|10|11|12|13)\\z"));
    // Here text may follow the number, line breaks included, so "ALB6_24" fits by its "ALB6". A
    // bare "ALB1" has no listed number and falls through.
    static const QRegularExpression fotoBookType(
        QStringLiteral("\\AALB(6|7|8|9|13|14|15|16|17|28|29|30|31|32).*\\z"),
        QRegularExpression::DotMatchesEverythingOption);

    const ETXmlElement info = productElement.firstChildElement(QStringLiteral("printfun_info"));
    if (!info.attribute(QStringLiteral("productClass")).isEmpty())
        return std::make_unique<ETProductContent>(keyAccountId, productElement);
    if (info.isNull())
        return std::make_unique<ETProduct>(keyAccountId, productElement);

    const QString type = info.attribute(QStringLiteral("type"));
    if (isPlainProductType(type))
        return std::make_unique<ETProduct>(keyAccountId, productElement);
    if (calendarType.match(type).hasMatch())
        return std::make_unique<ETProductCalendar>(keyAccountId, productElement);
    if (fotoBookType.match(type).hasMatch())
        return std::make_unique<ETProductFotoBook>(keyAccountId, productElement);
    if (type == QLatin1String("IDVD1"))
        return std::make_unique<ETProductImageDVD>(keyAccountId, productElement);
    if (type == QLatin1String("MEM1"))
        return std::make_unique<ETProductGame>(keyAccountId, productElement);
    // An empty type text fits none of the tests and ends here too.
    qWarning().noquote() << QStringLiteral("Unknown print fun product: ") + type;
    return nullptr;
}
