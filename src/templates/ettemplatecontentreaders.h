#pragma once

#include "catalog/etpriceclass.h"
#include "catalog/etproducttype.h"

#include "core/etxmltree.h"

#include <QList>

class ETPhotoFunTemplate;

// Readers of the parts of a template element that build template and catalogue values;
// the attribute words are read by the readers in core/ettemplateattributereaders.h.

// The price class of a "priceclass" element's untrimmed text; the default for a null
// element.
ETPriceClass readPriceClass(const ETXmlElement &element, const ETPriceClass &defaultClass);
// Sets the template's total size from a "total" child; leaves it alone without one.
void readTemplateTotalSize(ETPhotoFunTemplate *target, const ETXmlElement &element);
// The product types named by the "booktype" children, in document order.
QList<ETProductType> readBookTypes(const ETXmlElement &element);
// Appends a slot for every area child in document order; unknown children are logged
// and skipped.
void readTemplateAreas(ETPhotoFunTemplate *target, const ETXmlElement &element);
