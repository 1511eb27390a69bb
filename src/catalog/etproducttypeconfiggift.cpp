/*
 * Answers layout questions about a gift from the size of its template, and gives fixed answers,
 * mostly zero, for margins, cover, spine and binding. The two size methods go from the type's name
 * to a product in the registry and from there to the product's template, with a fixed size when
 * either is absent. The number of sides comes from the gift's configuration entry instead. One
 * object, made at first use, serves all callers and keeps the last geometry it worked out.
 */
#include "catalog/etproducttypeconfiggift.h"

#include "catalog/etproductregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

namespace {

ETProductTypeConfigGift *s_productTypeConfigGift = nullptr;

} // namespace

ETProductTypeConfigGift::ETProductTypeConfigGift()
    : ETProductTypeConfig(QStringLiteral("gift.xml"), EntryNames::GiftNames)
{
}

ETProductTypeConfigGift *ETProductTypeConfigGift::instance()
{
    if (!s_productTypeConfigGift)
        s_productTypeConfigGift = new ETProductTypeConfigGift;
    return s_productTypeConfigGift;
}

void ETProductTypeConfigGift::resetForTests()
{
    // Deleting a null pointer does nothing, so this may run before the first instance(). Pointers
    // taken from an earlier instance() are invalid afterwards.
    delete s_productTypeConfigGift;
    s_productTypeConfigGift = nullptr;
}

ETPhotoFunTemplate *ETProductTypeConfigGift::giftTemplate(const ETProductType &type)
{
    // The look-up goes by name because the code is the same for every gift.
    ETProductAbstract *product = ETProductRegistry::instance()->productWithType(type.name(), ETProductRegistry::AllKeyAccountTypes);
    return product ? ETPhotoFunTemplateRegistry::instance()->templateForProduct(product) : nullptr;
}

ETPhotoFunPageGeometry ETProductTypeConfigGift::pageGeometry(const ETProductType &type, int, int, int) const
{
    // The page arguments are no part of the key, since they do not influence the result: page 0
    // and page 5 of a gift share one geometry.
    if (m_cachedGeometry && m_cachedGeometry->first == type)
        return m_cachedGeometry->second;
    const ETPhotoFunTemplate *found = giftTemplate(type);
    const QSize size = found ? found->totalSize() : QSize(1000, 1000);
    const ETPhotoFunPageGeometry geometry(size, {}, {}, orientation(type), 0);
    // The 1000 x 1000 fallback is kept too, so a template that turns up later for this gift shows
    // only after another gift was asked for.
    m_cachedGeometry.emplace(type, geometry);
    return geometry;
}

QSize ETProductTypeConfigGift::usablePrintSize(const ETProductType &type, int, int) const
{
    const ETPhotoFunTemplate *found = giftTemplate(type);
    // Looked up on each call, past the cached geometry, and with a different fallback from
    // pageGeometry().
    return found ? found->totalSize() : QSize(1, 1);
}

int ETProductTypeConfigGift::safetyMargin(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::bleedMargin(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::bleedMarginCover(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::coverExtraVertical(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::coverExtraHorizontal(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::normalPageHorizontalClamp(const ETProductType &) const
{
    return 0;
}

int ETProductTypeConfigGift::maxFontHeight(const ETProductType &, int) const
{
    return 0;
}

int ETProductTypeConfigGift::spineWidth(const ETProductType &, int) const
{
    return 0;
}

int ETProductTypeConfigGift::spineTextWidth(const ETProductType &, int) const
{
    return 0;
}

QList<int> ETProductTypeConfigGift::pageCounts(const ETProductType &) const
{
    // Stays 1 even for a folding card with two sides; pageTypes() is what tells the sides apart.
    return {1};
}

QList<int> ETProductTypeConfigGift::pageTypes(const ETProductType &type, int pageCount) const
{
    // A gift of several sides (a folding card: outside and inside) lists them in its own
    // entry; any other is one page.
    if (entry(type).pageStructure.size() > 1)
        return ETProductTypeConfig::pageTypes(type, pageCount);
    return {NormalPage};
}

QList<ETProductType> ETProductTypeConfigGift::relatedTypes(const ETProductType &type, int) const
{
    // Only the code goes into the result, and the binding mask plays no part.
    return {ETProductType(type.code())};
}

int ETProductTypeConfigGift::binding(const ETProductType &) const
{
    return 0;
}

ETProductType ETProductTypeConfigGift::withBinding(const ETProductType &type, int) const
{
    return type;
}

bool ETProductTypeConfigGift::isOnePage(const ETProductType &) const
{
    return true;
}

bool ETProductTypeConfigGift::isSimplex(const ETProductType &type) const
{
    // The sides of a gift of several (a folding card) are shown together, one above the
    // other.
    return entry(type).pageStructure.size() <= 1;
}
