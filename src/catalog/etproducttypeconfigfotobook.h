#pragma once

#include "catalog/etproducttypeconfig.h"

// The photo-book types of "fotobook.xml". Page counts and related bindings come from the
// photo books the catalogue offers.
class ETProductTypeConfigFotoBook : public ETProductTypeConfig
{
public:
    // Created, and its file read, on first use; never deleted.
    static ETProductTypeConfigFotoBook *instance();
    // Test-only: the next instance() reads the file again. Types bound to the old
    // configuration must not be used afterwards.
    static void resetForTests();

    // The "pages" values of the catalogue's photo books of the type, ascending.
    QList<int> pageCounts(const ETProductType &type) const override;
    // Types sharing size classes and orientation with the type, with a binding in the
    // mask, that the catalogue offers; in file order.
    QList<ETProductType> relatedTypes(const ETProductType &type, int bindingMask) const override;
    // The "binding" attribute.
    int binding(const ETProductType &type) const override;
    ETProductType withBinding(const ETProductType &type, int binding) const override;

private:
    ETProductTypeConfigFotoBook();
};
