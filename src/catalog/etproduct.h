#pragma once

#include "catalog/etprintarea.h"
#include "catalog/etproductabstract.h"

// A plain print or accessory of a product list (photo prints, posters, cards, mugs), with
// the print area its pictures must fill.
class ETProduct : public ETProductAbstract
{
public:
    // The print area from the "size" child (0 x 0 without one).
    ETProduct(int keyAccountId, const ETXmlElement &productElement);

    QSize printSize() const override;
    // Neither an accessory nor a photo product by its order-text head.
    virtual bool isOtherProduct() const;

    const ETPrintArea &printArea() const { return m_printArea; }

private:
    ETPrintArea m_printArea;
};
