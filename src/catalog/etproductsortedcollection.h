#pragma once

#include "catalog/etprintarea.h"
#include "catalog/etproductprintfun.h"

// A designed product whose pages are a collection of pictures (calendars, games), with
// the print area of its pictures.
class ETProductSortedCollection : public ETProductPrintFun
{
public:
    // A print area of 3000 x 3000.
    ETProductSortedCollection(int keyAccountId, const QString &visibleName);
    // The print area from the "size" child (0 x 0 without one).
    ETProductSortedCollection(int keyAccountId, const ETXmlElement &productElement);

    QSize printSize() const override;

    const ETPrintArea &printArea() const { return m_printArea; }

private:
    ETPrintArea m_printArea;
};
