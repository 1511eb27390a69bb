#pragma once

#include "catalog/etpriceclass.h"
#include "catalog/etproducttype.h"

#include <QDomNode>
#include <QList>

class ETPhotoFunTemplate;

// Readers of the parts of a template element that build template and catalogue values;
// the attribute words are read by the readers in core/ettemplateattributereaders.h.

// The price class of a "priceclass" element's untrimmed text; the default when the node
// is no element.
ETPriceClass readPriceClass(const QDomNode &node, const ETPriceClass &defaultClass);
// Sets the template's total size from a "total" child; leaves it alone without one.
void readTemplateTotalSize(ETPhotoFunTemplate *target, const QDomNode &node);
// The product types named by the "booktype" children, in document order.
QList<ETProductType> readBookTypes(const QDomNode &node);
// Appends a slot for every area child in document order; unknown children are logged
// and skipped.
void readTemplateAreas(ETPhotoFunTemplate *target, const QDomNode &node);
