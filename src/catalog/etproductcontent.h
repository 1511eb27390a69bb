#pragma once

#include "catalog/etproductabstract.h"
#include "catalog/etproducttype.h"

// A content that a designed product can contain at extra cost (a theme's cover or content
// page), named by its content name and bound to the product type it belongs to. Not
// ordered by itself: the template code counts the contents a product uses and prices
// them here.
class ETProductContent : public ETProductAbstract
{
public:
    // From "printfun_info": "linkedType" (the product type), "type" and "productClass"
    // (the content name).
    ETProductContent(int keyAccountId, const QDomElement &productElement);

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
