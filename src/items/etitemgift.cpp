/*
 * Binds the general print item to gifts, whose product comes straight from the document and not
 * from a registry lookup.
 */
#include "items/etitemgift.h"

#include "catalog/etproductabstract.h"
#include "document/etphotofunmodel.h"
#include "order/etoptimizejobgift.h"

ETItemGift::ETItemGift(ETPhotoFunModelGift *model)
    : ETItemPrintFun(QStringLiteral("gift"), model)
{
}

bool ETItemGift::acceptsProduct(ETProductAbstract *product)
{
    // Without the null check, a null product would match an item whose document is gone.
    return product && product == productOfModel();
}

ETProductAbstract *ETItemGift::productOfModel() const
{
    if (!model())
        return nullptr;
    return model()->product();
}

ETPhotoFunModelGift *ETItemGift::giftModel() const
{
    return static_cast<ETPhotoFunModelGift *>(model());
}

ETOptimizeJob *ETItemGift::createJob()
{
    return new ETOptimizeJobGift(this);
}

void ETItemGift::writeJobParts(QDomDocument &document, QDomElement orderPosition)
{
    // Counts from 0 for each order position.
    int partCounter = 0;
    optimizeJob()->buildZARO(document, orderPosition, &partCounter);
}
