/*
 * Supplies what the print item base leaves open for cards: product check, catalogue lookup, job
 * and order parts. The job is used through its base interface, so no cast is needed.
 */
#include "items/etitemcard.h"

#include "catalog/etproduct.h"
#include "catalog/etproductregistry.h"
#include "document/etphotofunmodel.h"
#include "order/etoptimizejobcard.h"

ETItemCard::ETItemCard(ETPhotoFunModelCard *model)
    : ETItemPrintFun(QStringLiteral("grusskarte"), model)
{
}

bool ETItemCard::acceptsProduct(ETProductAbstract *product)
{
    return dynamic_cast<ETProduct *>(product) != nullptr;
}

ETProductAbstract *ETItemCard::productOfModel() const
{
    if (!model())
        return nullptr;
    const QString name = model()->productType().name();
    ETProductRegistry *registry = ETProductRegistry::instance();
    // A product of that name wins; only without one is the same string tried as a product type.
    if (ETProductAbstract *named = registry->productWithName(name, ETProductRegistry::AllKeyAccountTypes))
        return named;
    return registry->productWithType(name, ETProductRegistry::AllKeyAccountTypes);
}

ETPhotoFunModelCard *ETItemCard::cardModel() const
{
    return static_cast<ETPhotoFunModelCard *>(model());
}

ETOptimizeJob *ETItemCard::createJob()
{
    return new ETOptimizeJobCard(this);
}

void ETItemCard::writeJobParts(QDomDocument &document, QDomElement orderPosition)
{
    // Starts at 0 on each call, so nothing carries over between order positions.
    int partCounter = 0;
    optimizeJob()->buildZARO(document, orderPosition, &partCounter);
}
