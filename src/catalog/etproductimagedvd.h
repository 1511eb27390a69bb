#pragma once

#include "catalog/etproductabstract.h"

// The image DVD that an order can carry. Its flags are 0: priced at level 0, offered in no
// product list and never the product all items of an order share.
class ETProductImageDVD : public ETProductAbstract
{
public:
    ETProductImageDVD(int keyAccountId, const QString &visibleName);
    ETProductImageDVD(int keyAccountId, const ETXmlElement &productElement);
};
