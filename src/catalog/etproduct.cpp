/*
 * Adds a print area, read once at construction, to the base product, and classifies the product by
 * comparing its order-text head exactly, including case.
 */
#include "catalog/etproduct.h"

#include "core/etxmltree.h"

ETProduct::ETProduct(int keyAccountId, const ETXmlElement &productElement)
    : ETProductAbstract(keyAccountId, productElement)
    , m_printArea(productElement.firstChildElement(QStringLiteral("size")))
{
}

QSize ETProduct::printSize() const
{
    return m_printArea.size();
}

bool ETProduct::isOtherProduct() const
{
    const QString head = orderTxtHead();
    return head != QLatin1String("[ACCESSOIRE]") && head != QLatin1String("[PHOTOPRODUCT]");
}
