#pragma once

#include "catalog/etprintarea.h"
#include "catalog/etproductprintfun.h"
#include "catalog/etproducttype.h"

#include <QCoreApplication>

// A photo book offer: a book format (product type) with a page count.
class ETProductFotoBook : public ETProductPrintFun
{
    Q_DECLARE_TR_FUNCTIONS(ETProductFotoBook)

public:
    // Format and pages from the "size" child ("name", "pages"), completed from the album
    // code of the type text ("ALB6_24": format 6, 24 pages).
    ETProductFotoBook(int keyAccountId, const ETXmlElement &productElement);

    QSize printSize() const override;

    int pages() const { return m_pages; }
    ETProductType productType() const { return m_productType; }
    bool hasProductType(const ETProductType &type) const { return m_productType == type; }
    // Books whose order-text type starts with "ALB9" or "ALB5" print no extra two pages.
    bool addsTwoPages() const;
    int totalPages() const;
    // The book's price and, when the catalogue has a larger book of the same format, how
    // many pages that book adds and what they cost ("... für 24 Seiten, weitere 2 Seiten
    // je ..."). The price alone when either book has none.
    virtual QString pagePriceText() const;

private:
    void readAlbumCode();

    int m_pages = 0;
    ETPrintArea m_printArea;
    ETProductType m_productType;
};
