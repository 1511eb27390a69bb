/*
 * Writes the rows of a print order from the quantities summed per product, below the type row and
 * a plain column row. Its links concern the whole order and not a single row, so they are made
 * once before the loop and stand in the first row only.
 */
#include "order/etordersummarybuilderfoto.h"

#include "catalog/etproductabstract.h"
#include "order/etorder.h"

ETOrderSummaryBuilderFoto::ETOrderSummaryBuilderFoto(ETOrder *order, bool links)
    : ETOrderSummaryBuilder(order, links)
{
}

QString ETOrderSummaryBuilderFoto::headerRows()
{
    return typeRow() + columnsRow(QStringLiteral("<b>%1</b>").arg(tr("Anzahl")));
}

QString ETOrderSummaryBuilderFoto::itemRows()
{
    const bool prices = pricesShown();
    QString gotoLink;
    QString deleteAllLink;
    if (links()) {
        // parseLink accepts just these two modes; another number here would make a dead link.
        const int mode = order()->isBudgetPrintOrder() ? 6 : 5;
        gotoLink = tr("<a href=\"#goto-%1\">(Bearbeiten)</a>").arg(mode);
        deleteAllLink = tr("<nobr><a href=\"#deleteall-%1\">(Alle Löschen)</a></nobr>").arg(order()->keyAccountId());
    }
    QString rows;
    bool flag = false;
    bool first = true;
    for (const auto &[product, quantity] : order()->amountsPerProduct()) {
        const QString name = product->visibleName().toHtmlEscaped();
        const QString color = rowColor(flag);
        if (prices) {
            // A negative unit price means "not known" and must not be multiplied. The product is
            // taken in 64 bits, so that a large quantity cannot overflow an int.
            const int unit = product->price(order()->discountLevel());
            const QString linkText = first ? QStringLiteral("%1 %2").arg(gotoLink, deleteAllLink) : QStringLiteral("&nbsp;");
            rows += QStringLiteral("<tr bgColor=\"%5\"><td>&nbsp;&nbsp;%1</td><td align=\"right\"><nobr>%2 x %3&nbsp;&nbsp;"
                                   "</nobr></td><td align=\"right\"><b>%4&nbsp;&nbsp;</b></td><td>%6</td></tr>")
                        .arg(name, QString::number(quantity), amountText(unit),
                             amountText(unit < 0 ? -1 : qint64(unit) * quantity), color, linkText);
        } else {
            // Without prices the row carries only the edit link, not the one that deletes all.
            const QString linkText = first ? gotoLink : QStringLiteral("&nbsp;");
            // %3 and %4 are absent, so the third and fourth texts fill %5 and %6.
            rows += QStringLiteral("<tr bgColor=\"%5\"><td>&nbsp;&nbsp;%1</td><td align=\"right\"><nobr>%2 x&nbsp;&nbsp;"
                                   "</nobr></td><td align=\"right\"><b>&nbsp;&nbsp;</b></td><td>%6</td></tr>")
                        .arg(name, QString::number(quantity), color, linkText);
        }
        flag = !flag;
        first = false;
    }
    return rows;
}
