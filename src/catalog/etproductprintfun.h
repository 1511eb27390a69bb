#pragma once

#include "catalog/etproductabstract.h"

// A product designed in the editor (photo book, calendar, game, sorted collection).
class ETProductPrintFun : public ETProductAbstract
{
public:
    // Type text "MEM1".
    ETProductPrintFun(int keyAccountId, const QString &visibleName);
    // Type text from the "type" attribute of "printfun_info" ("ALB6_24", "CAL9", "MEM1").
    ETProductPrintFun(int keyAccountId, const ETXmlElement &productElement);

    bool isPrintFun() const override;
    virtual bool isOtherProduct() const;

    QString typeText() const { return m_typeText; }

private:
    QString m_typeText;
};
