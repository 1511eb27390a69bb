/*
 * Answers the product questions for photo books by joining the parsed file with the product
 * registry. Bindings, size classes and orientation come from the file, while page counts come from
 * the registered books. One shared instance is created on first use.
 */
#include "catalog/etproducttypeconfigfotobook.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"

#include <algorithm>

namespace {

ETProductTypeConfigFotoBook *s_productTypeConfigFotoBook = nullptr;

} // namespace

ETProductTypeConfigFotoBook::ETProductTypeConfigFotoBook()
    : ETProductTypeConfig(QStringLiteral("fotobook.xml"))
{
}

ETProductTypeConfigFotoBook *ETProductTypeConfigFotoBook::instance()
{
    if (!s_productTypeConfigFotoBook)
        s_productTypeConfigFotoBook = new ETProductTypeConfigFotoBook;
    return s_productTypeConfigFotoBook;
}

void ETProductTypeConfigFotoBook::resetForTests()
{
    delete s_productTypeConfigFotoBook;
    s_productTypeConfigFotoBook = nullptr;
}

QList<int> ETProductTypeConfigFotoBook::pageCounts(const ETProductType &type) const
{
    QList<int> counts;
    // Adds one count per book, so books of equal length repeat a value.
    for (const ETProductFotoBook *book : ETProductRegistry::instance()->fotoBookProductsOfType(type))
        counts.append(book->pages());
    // minPages(), maxPages() and pageStep() of the base class rely on this order.
    std::sort(counts.begin(), counts.end());
    return counts;
}

QList<ETProductType> ETProductTypeConfigFotoBook::relatedTypes(const ETProductType &type, int bindingMask) const
{
    QList<ETProductType> related;
    const ETProductRegistry *registry = ETProductRegistry::instance();
    // The given type is itself among the results if its binding is in the mask and the registry
    // has a product for it.
    for (const ETProductType &candidate : matchingTypes(sizeClasses(type), bindingMask, orientation(type))) {
        if (registry->productForType(candidate))
            related.append(candidate);
    }
    return related;
}

int ETProductTypeConfigFotoBook::binding(const ETProductType &type) const
{
    return entry(type).binding;
}

ETProductType ETProductTypeConfigFotoBook::withBinding(const ETProductType &type, int binding) const
{
    // Does not ask the registry, unlike relatedTypes(), so the result may be a type without a
    // product. If nothing matches, it is the unknown type.
    return productWith(sizeClasses(type), binding, orientation(type));
}
