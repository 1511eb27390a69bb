#pragma once

#include "catalog/etproducttype.h"
#include "templates/ettheme.h"

#include <functional>

// What the models ask of the controller of the current program mode: its theme and product
// type, that it show its first spread, whether the inner pages are being edited. Every
// controller (ETController) is one; the shell installs the lookup of the current one, so
// the models need not know the modes.
class ETCurrentEditor
{
public:
    using Lookup = std::function<ETCurrentEditor *()>;

    virtual ~ETCurrentEditor() = default;

    // The controller of the current mode; null while no mode is current or none is installed.
    static ETCurrentEditor *current();
    static void setCurrentLookup(const Lookup &lookup);

    virtual ETTheme theme() const = 0;
    virtual ETProductType productType() const = 0;
    virtual void showFirstPage() = 0;
    // Only a photo-product editor edits inner pages.
    virtual bool isInnerPageActive() const { return false; }
};
