/*
 * Adds a print area to the print-fun product: the constructors fill it once, from a constant
 * square or the "size" child, and printSize() reads it back from there.
 */
#include "catalog/etproductsortedcollection.h"

#include "core/etxmltree.h"

ETProductSortedCollection::ETProductSortedCollection(int keyAccountId, const QString &visibleName)
    : ETProductPrintFun(keyAccountId, visibleName)
    , m_printArea(QSize(3000, 3000))
{
}

ETProductSortedCollection::ETProductSortedCollection(int keyAccountId, const ETXmlElement &productElement)
    : ETProductPrintFun(keyAccountId, productElement)
    , m_printArea(productElement.firstChildElement(QStringLiteral("size")))
{
}

QSize ETProductSortedCollection::printSize() const
{
    return m_printArea.size();
}
