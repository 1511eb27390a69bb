/*
 * Binds the general print item to photo books: it finds the catalogue product, creates the book's
 * job and has that job write the order parts.
 */
#include "items/etitemfotobook.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "document/etphotofunmodel.h"
#include "order/etoptimizejobfotobook.h"

ETItemFotoBook::ETItemFotoBook(ETPhotoFunModelFotoBook *model)
    : ETItemPrintFun(QStringLiteral("fotobuuuch"), model)
{
}

bool ETItemFotoBook::acceptsProduct(ETProductAbstract *product)
{
    return dynamic_cast<ETProductFotoBook *>(product) != nullptr;
}

ETProductAbstract *ETItemFotoBook::productOfModel() const
{
    if (!model())
        return nullptr;
    // Looked up on each call, so the product follows when the document's page count changes.
    return ETProductRegistry::instance()->fotoBookProduct(model()->productType(), model()->numberOfNormalPages());
}

ETPhotoFunModelFotoBook *ETItemFotoBook::fotoBookModel() const
{
    return static_cast<ETPhotoFunModelFotoBook *>(model());
}

ETOptimizeJob *ETItemFotoBook::createJob()
{
    return new ETOptimizeJobFotoBook(this);
}

void ETItemFotoBook::writeJobParts(QDomDocument &document, QDomElement orderPosition)
{
    // Valid because optimizeJob returns the job made by createJob above.
    static_cast<ETOptimizeJobFotoBook *>(optimizeJob())->buildPartsElement(document, orderPosition);
}
