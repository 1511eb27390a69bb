/*
 * Builds a photo book offer from its "size" element, fills gaps from the album code in the type
 * text, and words its price. The next larger book of the same format comes from the product
 * registry, so the price text depends on which books are loaded there.
 */
#include "catalog/etproductfotobook.h"

#include "catalog/etcurrency.h"
#include "catalog/etproductregistry.h"
#include "core/etxmltree.h"

#include <QDebug>
#include <QRegularExpression>

ETProductFotoBook::ETProductFotoBook(int keyAccountId, const ETXmlElement &productElement)
    : ETProductPrintFun(keyAccountId, productElement)
{
    const ETXmlElement size = productElement.firstChildElement(QStringLiteral("size"));
    m_printArea = ETPrintArea(size);
    // A missing or unreadable count gives 0, which lets readAlbumCode take the number from the
    // type text.
    m_pages = size.attribute(QStringLiteral("pages"), QStringLiteral("0")).toInt();
    m_productType = ETProductType(size.attribute(QStringLiteral("name")));
    readAlbumCode();
}

void ETProductFotoBook::readAlbumCode()
{
    // "ALB13_28" captures 13 and 28, and "ALB6" leaves the second capture empty. Other text after
    // the number, as in "ALB6_24x", fails, and the values from "size" stay as they are.
    static const QRegularExpression albumCode(QStringLiteral("\\AALB(\\d+)(?:_(\\d+))?\\z"));
    const QRegularExpressionMatch match = albumCode.match(typeText());
    if (!match.hasMatch()) {
        qWarning().noquote() << "Konnte Album nicht richtig auseinandernehmen: " + typeText();
        return;
    }
    // The album number counts only when the "size" name gave no known format. Several numbers
    // share a format: 1, 2 and 6 all become code 6.
    if (m_productType.code() == ETProductType::UnknownCode) {
        const int album = match.captured(1).toInt();
        int code = ETProductType::UnknownCode;
        if (album == 1 || album == 2 || album == 6)
            code = 6;
        else if (album == 3 || album == 7)
            code = 7;
        else if (album == 4 || album == 8)
            code = 8;
        else if (album == 5 || album == 9)
            code = 9;
        else if ((album >= 13 && album <= 17) || (album >= 28 && album <= 32))
            code = album;
        // This replaces a count read from "size". As it is not 0, the suffix of the code is then
        // ignored.
        if (album == 5 || album == 9)
            m_pages = 36;
        m_productType = ETProductType(code);
    }
    if (m_pages == 0 && !match.captured(2).isEmpty())
        m_pages = match.captured(2).toInt();
}

QSize ETProductFotoBook::printSize() const
{
    return m_printArea.size();
}

bool ETProductFotoBook::addsTwoPages() const
{
    const QString type = orderTxtType();
    return !type.startsWith(QLatin1String("ALB9")) && !type.startsWith(QLatin1String("ALB5"));
}

int ETProductFotoBook::totalPages() const
{
    return addsTwoPages() ? m_pages + 2 : m_pages;
}

QString ETProductFotoBook::pagePriceText() const
{
    const int ownPrice = price(0, -1, -1);
    const QString ownText = formatPrice(ownPrice);
    // One page above this book's total makes the search skip this book and others of its length.
    const ETProductFotoBook *next = ETProductRegistry::instance()->fotoBookProduct(m_productType, totalPages() + 1);
    if (!next)
        return ownText;
    const int nextPrice = next->price(0, -1, -1);
    // A missing price is no amount to subtract from.
    if (ownPrice < 0 || nextPrice < 0)
        return ownText;
    // One call fills the four places, so a percent sign inside a price text is not taken for a
    // placeholder.
    return tr("%1 für %4 Seiten, weitere %2 Seiten je %3")
        .arg(ownText, QString::number(next->totalPages() - totalPages()), formatPrice(nextPrice - ownPrice),
             QString::number(totalPages() - 2));
}
