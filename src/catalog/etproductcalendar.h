#pragma once

#include "catalog/etproductsortedcollection.h"
#include "catalog/etproducttype.h"

// A calendar offer; its product type ("CAL7" ... "CAL13") comes from the print-fun type.
class ETProductCalendar : public ETProductSortedCollection
{
public:
    // The product type from the visible name.
    ETProductCalendar(int keyAccountId, const QString &visibleName);
    // The product type from the "type" of "printfun_info".
    ETProductCalendar(int keyAccountId, const ETXmlElement &productElement);

    ETProductType productType() const { return m_productType; }

private:
    ETProductType m_productType;
};
