#include "catalog/etproductcontent.h"

#include <QDomElement>

namespace {

QDomElement printFunInfo(const QDomElement &productElement)
{
    return productElement.firstChildElement(QStringLiteral("printfun_info"));
}

} // namespace

ETProductContent::ETProductContent(int keyAccountId, const QDomElement &productElement)
    : ETProductAbstract(keyAccountId, productElement)
    , m_linkedType(printFunInfo(productElement).attribute(QStringLiteral("linkedType")))
    , m_typeText(printFunInfo(productElement).attribute(QStringLiteral("type")))
    , m_contentName(printFunInfo(productElement).attribute(QStringLiteral("productClass")))
{
}

bool ETProductContent::matches(const ETProductType &productType, const QString &name) const
{
    return productType == m_linkedType && name == m_contentName;
}
