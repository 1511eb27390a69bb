/*
 * Answers questions about the item with fixed values, without touching a file: no picture, not
 * valid, no matching id, yet any product is accepted and copying is reported as done. The order
 * record does use its arguments, so a position without a real item still carries its number and
 * quantity.
 */
#include "items/etnullitem.h"

#include "catalog/etproductabstract.h"
#include "core/etxmlhelpers.h"

ETNullItem::ETNullItem()
    : ETOrderableItem(QStringLiteral("NullItem"), 1)
{
}

bool ETNullItem::containsId(int id) const
{
    Q_UNUSED(id)
    return false;
}

bool ETNullItem::copyToPool(bool inBackground)
{
    Q_UNUSED(inBackground)
    return true;
}

QImage ETNullItem::fullImage()
{
    // A null QImage, so callers have to test isNull() before using its size or pixels.
    return {};
}

QImage ETNullItem::scaledImage(const QSize &size)
{
    Q_UNUSED(size)
    return {};
}

bool ETNullItem::acceptsProduct(ETProductAbstract *product)
{
    Q_UNUSED(product)
    return true;
}

bool ETNullItem::isValid()
{
    return false;
}

bool ETNullItem::supportsKeyAccount(int keyAccountId)
{
    Q_UNUSED(keyAccountId)
    return false;
}

void ETNullItem::writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                               int position)
{
    // No element of its own: the fields go straight under the parent, and "!abort" tells
    // the service to skip the position.
    appendTextElement(document, parent, QStringLiteral("filename"), QStringLiteral("!abort"));
    appendIntElement(document, parent, QStringLiteral("quantity"), quantity);
    // Without a product the field is written as 0 rather than left out.
    appendIntElement(document, parent, QStringLiteral("art_id"), product ? product->artIdAtOrderLevel() : 0);
    appendIntElement(document, parent, QStringLiteral("crc"), 42);
    // A constant like crc above, as there is no file to measure.
    appendIntElement(document, parent, QStringLiteral("filesize"), 4711);
    appendIntElement(document, parent, QStringLiteral("pos"), position);
    appendTextElement(document, parent, QStringLiteral("name"), visibleDescription());
}

double ETNullItem::resolutionRatio(ETProductAbstract *product)
{
    // With 1.0 the base class's qualityClass() gives 4, the top class.
    Q_UNUSED(product)
    return 1.0;
}

void ETNullItem::createIcon()
{
    setIcon(brokenImageIcon());
}
