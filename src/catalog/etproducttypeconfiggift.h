#pragma once

#include "catalog/etproducttypeconfig.h"

#include <optional>
#include <utility>

class ETPhotoFunTemplate;

// The gifts of "gift.xml". Every gift has the code 200, so one entry named "UNKNOWN"
// serves all but those with an entry of their own name; a gift's size is that of its
// product's template, on every page.
class ETProductTypeConfigGift : public ETProductTypeConfig
{
public:
    static ETProductTypeConfigGift *instance();
    // Test-only: the next instance() reads the file again and forgets the cached geometry.
    static void resetForTests();

    // From the template's size (1000 x 1000 without one), without margins.
    ETPhotoFunPageGeometry pageGeometry(const ETProductType &type, int pageType, int pagePosition,
                                        int pageCount) const override;
    // The template's size; 1 x 1 when the gift has no product or template.
    QSize usablePrintSize(const ETProductType &type, int pageType, int pageCount) const override;
    int safetyMargin(const ETProductType &type) const override;
    int bleedMargin(const ETProductType &type) const override;
    int bleedMarginCover(const ETProductType &type) const override;
    int coverExtraVertical(const ETProductType &type) const override;
    int coverExtraHorizontal(const ETProductType &type) const override;
    int normalPageHorizontalClamp(const ETProductType &type) const override;
    int maxFontHeight(const ETProductType &type, int pageCount) const override;
    int spineWidth(const ETProductType &type, int pageCount) const override;
    int spineTextWidth(const ETProductType &type, int pageCount) const override;
    QList<int> pageCounts(const ETProductType &type) const override;
    // One normal page, unless the gift's own entry lists several.
    QList<int> pageTypes(const ETProductType &type, int pageCount) const override;
    QList<ETProductType> relatedTypes(const ETProductType &type, int bindingMask) const override;
    int binding(const ETProductType &type) const override;
    ETProductType withBinding(const ETProductType &type, int binding) const override;
    bool isOnePage(const ETProductType &type) const override;
    // False for a gift of several sides, which are shown together.
    bool isSimplex(const ETProductType &type) const override;

private:
    ETProductTypeConfigGift();

    // The template of the gift's product: the catalogue's first product whose order-text
    // TYPE is the gift's name, of any key account.
    static ETPhotoFunTemplate *giftTemplate(const ETProductType &type);

    // The last gift asked for and its geometry, so that repeated questions about the same
    // gift skip the product and template look-up.
    mutable std::optional<std::pair<ETProductType, ETPhotoFunPageGeometry>> m_cachedGeometry;
};
