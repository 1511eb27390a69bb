#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class ETOrder;

// A link of the cart summaries, as the basket screen acts on it.
struct ETOrderSummaryLink {
    enum Action { None, Goto, DeleteAll, Edit, Save, Delete, More, Less };
    Action action = None;
    // The program mode (goto), the key account (deleteall) or the order line's item id.
    int number = 0;
    bool isValid() const { return action != None; }
};

// Writes the block of one order in the basket screens' HTML table: a type row, a column
// row, the item rows of the kind and the totals (processing fee, coupon, total). Every
// outside text (product and type names) is escaped. A fee or price that is not known is
// shown as such and keeps the total unknown.
class ETOrderSummaryBuilder : public QObject
{
    Q_OBJECT

public:
    // The print-order form for prints, posters and budget prints, else the one-row-per-line
    // form. The caller owns the builder.
    static ETOrderSummaryBuilder *create(ETOrder *order, bool links);

    // Empty for an order without lines.
    QString build();
    virtual QString itemRows() = 0;
    virtual QString headerRows();
    // A note row with an empty text and the spacer row.
    virtual QString noteRows();

    ETOrder *order() const { return m_order; }
    bool links() const { return m_links; }

    // Whether the summaries show prices: always unless prices are hidden for CD orders;
    // then only when the order way and the basket's way allow it.
    static bool pricesShown();
    // "<amount> <symbol>"; the "unknown" text for a negative amount.
    static QString amountText(qint64 cents);
    static QString unknownAmountText();
    // "<amount> <symbol>" for any amount, a discount included.
    static QString moneyText(qint64 cents);
    // White for true, the appearance's tile colour for false.
    static QString rowColor(bool flag);
    // The colour of an order's heading on the white summary: the appearance's "outer"
    // colour where it stands out from white, else its highlight colour.
    static QColor headingColor();
    static QString spacerRow();

    // A link target in exactly one of the forms the summaries write, for a mode, key
    // account or order line that exists; anything else is no link. `wellFormed` tells
    // whether the target had one of the forms, whatever its number names.
    static ETOrderSummaryLink parseLink(const QString &target, bool *wellFormed = nullptr);

protected:
    ETOrderSummaryBuilder(ETOrder *order, bool links);

    QString typeRow() const;
    // The row that heads the columns: product, the amount's heading as given (HTML), the
    // price (empty where prices are not shown) and the links. Every form has the same column
    // widths, so that the amounts and prices of the summaries on one page line up.
    static QString columnsRow(const QString &amountHeading);
    QString totalsRows() const;

private:
    ETOrder *m_order;
    bool m_links;
};
