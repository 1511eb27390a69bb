#pragma once

#include "catalog/etproductabstract.h"
#include "catalog/etproducttype.h"

#include <QMap>
#include <QString>

// A content that a designed product can contain at extra cost (a theme's cover or content
// page), named by its content name and bound to the product type it belongs to. Not
// ordered by itself: the template code counts the contents a product uses and prices
// them here.
class ETProductContent : public ETProductAbstract
{
public:
    // From "printfun_info": "linkedType" (the product type), "type" and "productClass"
    // (the content name).
    ETProductContent(int keyAccountId, const ETXmlElement &productElement);

    ETProductType linkedType() const { return m_linkedType; }
    QString typeText() const { return m_typeText; }
    QString contentName() const { return m_contentName; }
    // The type compares from its own side: gift types also compare their names.
    bool matches(const ETProductType &productType, const QString &name) const;

private:
    ETProductType m_linkedType;
    QString m_typeText;
    QString m_contentName;
};

// How many times a designed product uses each priced content; built by the template code.
using ETContentPriceMap = QMap<ETProductContent *, int>;

// The sum of count × the content's price (level 0, the basket's input source and delivery
// type); -1 (no price) when a content used at least once has no price.
qint64 contentPriceSum(const ETContentPriceMap &contents);
// One "zzgl." row of the product's price table per content, in map order, joined with line
// breaks: name and price when amount × count is 1, else the number and the unit price.
// A content without price shows no amount.
QString contentPriceRows(const ETContentPriceMap &contents, const QString &rowColour, int amount);
