/*
 * Adds to the base product the type text that tells print-fun products apart, and answers the two
 * kind questions: yes to print fun, no to other product, unless a subclass overrides it.
 */
#include "catalog/etproductprintfun.h"

#include "core/etxmltree.h"

ETProductPrintFun::ETProductPrintFun(int keyAccountId, const QString &visibleName)
    : ETProductAbstract(keyAccountId, visibleName)
    , m_typeText(QStringLiteral("MEM1"))
{
}

ETProductPrintFun::ETProductPrintFun(int keyAccountId, const ETXmlElement &productElement)
    : ETProductAbstract(keyAccountId, productElement)
    , m_typeText(productElement.firstChildElement(QStringLiteral("printfun_info")).attribute(QStringLiteral("type")))
{
}

bool ETProductPrintFun::isPrintFun() const
{
    return true;
}

bool ETProductPrintFun::isOtherProduct() const
{
    return false;
}
