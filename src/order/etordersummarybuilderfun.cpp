/*
 * Writes one table row per order line, with links that carry the line's id, followed by the
 * surcharge rows of the line's item. The links are taken apart again by parseLink in the base
 * class, so their words and the form of the number must stay in step with its pattern. A link that
 * does not apply is an empty text, which leaves the cells of the row in place.
 */
#include "order/etordersummarybuilderfun.h"

#include "catalog/etproductabstract.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etorderitem.h"

ETOrderSummaryBuilderFun::ETOrderSummaryBuilderFun(ETOrder *order, bool links)
    : ETOrderSummaryBuilder(order, links)
{
}

QString ETOrderSummaryBuilderFun::headerRows()
{
    // Only with links can the amount be changed from the table, so only then does the heading
    // offer it.
    const QString amountLabel = links() ? tr("Anzahl ändern") : tr("Anzahl");
    return typeRow() + columnsRow(QStringLiteral("&nbsp;&nbsp;<b>%1</b>").arg(amountLabel));
}

QString ETOrderSummaryBuilderFun::noteRows()
{
    return QStringLiteral("<tr><td colspan=\"2\" align=\"left\"><br>%1</td></tr>").arg(QString()) + spacerRow();
}

QString ETOrderSummaryBuilderFun::itemRows()
{
    const bool prices = pricesShown();
    QString rows;
    bool flag = false;
    for (ETOrderItem *line : order()->orderItems()) {
        const int id = line->id();
        const unsigned quantity = line->amount();
        QString deleteLink, saveLink, moreLink, lessLink, editLink;
        if (links()) {
            deleteLink = tr("<a href=\"#delete-%1\">(Löschen)</a>").arg(id);
            const quint32 type = line->product()->keyAccountType();
            // Lines whose key account type is 2 or 64 get no save link; the other links do not
            // depend on the type.
            if (type != 2 && type != 64)
                saveLink = tr("<a href=\"#save-%1\">(Speichern)</a>").arg(id);
            moreLink = QStringLiteral("<a href=\"#more-%1\">(+1)</a>").arg(id);
            // From an amount of 1 a step down would reach 0; taking the line out is left to the
            // delete link.
            if (quantity >= 2)
                lessLink = QStringLiteral("<a href=\"#less-%1\">(-1)</a>").arg(id);
            editLink = tr("<a href=\"#edit-%1\">(Bearbeiten)</a>").arg(id);
        }
        const QString name = line->product()->visibleName().toHtmlEscaped();
        const QString color = rowColor(flag);
        // The edit link goes in first: the other texts are filled in one pass, so that no
        // product name is read as a place holder.
        QString row;
        if (prices) {
            row = QStringLiteral("<tr bgColor=\"%5\"><td width=\"45%\" align=\"left\">&nbsp;&nbsp;%1&nbsp;&nbsp;</td>"
                                 "<td align=\"right\">&nbsp;&nbsp;%8&nbsp;%9&nbsp;&nbsp;<nobr>%2 x %3</nobr>&nbsp;&nbsp;</td>"
                                 "<td align=\"right\"><b>&nbsp;%4&nbsp;&nbsp;</b></td><td>&nbsp;&nbsp;%6 %7 %10</td></tr>")
                      .replace(QLatin1String("%10"), editLink)
                      .arg(name, QString::number(quantity), amountText(line->unitPrice()), amountText(line->totalPrice()),
                           color, deleteLink, saveLink, moreLink, lessLink);
        } else {
            // Seven texts for the seven numbers left: without %3 and %4 the colour fills %5 and
            // the four links fill %6 to %9. A place holder added or dropped here shifts every text
            // after it.
            row = QStringLiteral("<tr bgColor=\"%5\"><td width=\"45%\" align=\"left\">&nbsp;&nbsp;%1&nbsp;&nbsp;</td>"
                                 "<td align=\"right\">&nbsp;&nbsp;%8&nbsp;%9&nbsp;&nbsp;<nobr>%2 x</nobr>&nbsp;&nbsp;</td>"
                                 "<td align=\"right\"><b>&nbsp;&nbsp;&nbsp;</b></td><td>&nbsp;&nbsp;%6 %7 %10</td></tr>")
                      .replace(QLatin1String("%10"), editLink)
                      .arg(name, QString::number(quantity), color, deleteLink, saveLink, moreLink, lessLink);
        }
        rows += row;
        // The surcharge rows get the colour of their line, so that they read as one block; the
        // flag changes only after them. The amount is unsigned and is capped at INT_MAX, because a
        // larger one, such as 3000000000, would turn negative as an int.
        rows += line->item()->surchargeRows(color, int(qMin<unsigned>(quantity, INT_MAX)));
        flag = !flag;
    }
    return rows;
}
