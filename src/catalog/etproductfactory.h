#pragma once

#include <memory>

class ETProductAbstract;
class ETXmlElement;

// The product of a product-list element, of the kind its "printfun_info" names: a content
// product when it names a "productClass", a plain product without print-fun information
// or for the card and accessory types, else a calendar, photo book, image DVD or game.
// Null, with a warning, for a print-fun type no kind knows.
std::unique_ptr<ETProductAbstract> createProductFromXml(int keyAccountId, const ETXmlElement &productElement);
