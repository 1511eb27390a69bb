/*
 * Supplies the defaults an orderable item starts from and the attributes shared by order records.
 * Quality flows one way: the subclass gives a resolution ratio, quality() turns it into a class,
 * and qualityColor() turns that into a colour. The text, HTML and surcharge methods contribute
 * nothing unless a subclass overrides them.
 */
#include "items/etorderableitem.h"

#include "catalog/etproductabstract.h"
#include "order/etordergroup.h"

ETOrderableItem::ETOrderableItem(const QString &visibleDescription, int id)
    : ETAbstractItem(visibleDescription, false, id)
{
}

int ETOrderableItem::quality(ETProductAbstract *product)
{
    return qualityClass(resolutionRatio(product));
}

ETProductAbstract *ETOrderableItem::product() const
{
    return nullptr;
}

void ETOrderableItem::writeOrderAttributes(QDomDocument &document, QDomElement element, int quantity,
                                           ETProductAbstract *product, int position)
{
    Q_UNUSED(document)
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // The element is passed by value, but a QDomElement is a handle to shared data, so the
    // attributes land in the caller's element.
    element.setAttribute(QStringLiteral("quantity"), quantity);
    // For other input sources the archive attribute is left out, not written as 0.
    if (basket->inputSource() == 0) {
        // Only photo prints and posters can be kept in the web album.
        const bool archive = basket->copyToWebAlbum() && product && (product->keyAccountType() & (1 | 32));
        // With the album copy switched on, a key account type of 32 passes the mask and gives 1,
        // while type 2 gives 0.
        element.setAttribute(QStringLiteral("archive"), archive ? 1 : 0);
    }
    // Left out without a product, whereas discount_level is written either way.
    if (product)
        element.setAttribute(QStringLiteral("art_id"), product->artIdAtOrderLevel());
    // Without a product there is no key account to take a discount from: level 0.
    element.setAttribute(QStringLiteral("discount_level"),
                         product ? basket->discountLevel(product->keyAccountId()) : 0);
    element.setAttribute(QStringLiteral("pos"), position);
    element.setAttribute(QStringLiteral("ignore_image_size"), 1);
}

QStringList ETOrderableItem::orderTextLines()
{
    return {};
}

QStringList ETOrderableItem::orderHtmlLines(const QString &)
{
    return {};
}

QString ETOrderableItem::surchargeRows(const QString &rowColor, int quantity)
{
    Q_UNUSED(rowColor)
    Q_UNUSED(quantity)
    return {};
}

int ETOrderableItem::surchargeSum()
{
    return 0;
}

QColor ETOrderableItem::qualityColor(ETProductAbstract *product)
{
    // Goes through the virtual quality(), so a subclass that overrides it changes the colour as
    // well.
    return colorOfQualityClass(quality(product));
}

int ETOrderableItem::qualityClass(double resolutionRatio)
{
    // Tested first, because a negative ratio such as UnknownResolution would otherwise fall
    // through to class 0.
    if (resolutionRatio < 0.0)
        return UnknownQuality;
    // This bound includes its own value, the ones below do not: 1.0 gives 4, but exactly 0.5 fails
    // the next test and gives 2.
    if (resolutionRatio >= 1.0)
        return 4;
    if (resolutionRatio > 0.5)
        return 3;
    if (resolutionRatio > 0.25)
        return 2;
    if (resolutionRatio > 0.125)
        return 1;
    return 0;
}

QColor ETOrderableItem::colorOfQualityClass(int qualityClass)
{
    switch (qualityClass) {
    case 0: return QColor(Qt::red).lighter(120);
    case 1: return QColor(QStringLiteral("#ff8800"));
    case 2: return QColor(Qt::yellow);
    case 3: return QColor(Qt::green).lighter(150);
    case 4: return QColor(Qt::green);
    // UnknownQuality lands here, as does any value outside 0 to 4.
    default: return QColor(Qt::white);
    }
}
