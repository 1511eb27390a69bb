#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class ETOrder;

// The order confirmation the wizard's final screen shows after an online order: per sent
// order its number, products, value and coupon, then the billing or pick-up address, the
// date and a word of thanks, as one two-column rich-text table. Outside texts (product
// names, addresses) are escaped.
class ETOrderRichTextBuilder : public QObject
{
    Q_OBJECT

public:
    // The order is used only by buildForOrder and may be null.
    explicit ETOrderRichTextBuilder(ETOrder *order = nullptr);

    // The confirmation of every selected order that holds items.
    virtual QString build();
    // Products, value and address of the builder's order.
    virtual QString buildForOrder();
    // The confirmation's rows of the builder's order without its number (products, value
    // and address), as they are kept for an upload that may be resumed after a restart.
    QString confirmationRows() const;
    // The confirmation of orders that a resumed upload finished: per key account its order
    // number and the rows kept when its upload began, rebuilt as table() does.
    QString buildResumed(const QList<QPair<int, QString>> &keptRows) const;
    ETOrder *order() const { return m_order; }

    // The server's order number of the key account, at least six digits; a note that it
    // comes by e-mail when the server finished the order but its number was lost (a negative
    // order id).
    static QString orderNumberText(int keyAccountId);
    // Rows of the builder (confirmation rows, as kept) as a table of their own within a text;
    // empty for no rows. The rows are rebuilt from their text, escaped: rows read back from a
    // record are data, and no markup in them (an image that loads a file) reaches the text.
    static QString table(const QString &rows);
    // Rows read back are shown up to this length, far above the rows of an order of some
    // hundred products; beyond it their middle is left out, and that is shown: their start
    // and their last rows (the address) stay.
    static constexpr qsizetype maxShownRowsLength = 64 * 1024;
    // table() for a box: the rows take at most maxBoxLines lines, a line counting as one per
    // boxLineLength characters (the width of a value beside its label); a row too long for
    // them is cut, and the cut shown, so that the rows after it keep theirs (the address
    // after a thousand products). Two such tables and their words fit a box on a screen 1000
    // points high, buttons and all. `lines` gets how many lines of a box the table takes.
    static QString boxTable(const QString &rows, int *lines = nullptr);
    static constexpr int maxBoxLines = 18;
    static constexpr qsizetype boxLineLength = 40;
    // Words that span a box's width, beside no label: a line counts as one per so many
    // characters (their markup with them).
    static constexpr qsizetype boxTextLineLength = 3 * boxLineLength / 2;

private:
    QString head(const QString &title) const;
    // An amount that is not known is shown as such.
    QString amountRow(const QString &label, std::optional<qint64> cents) const;
    QString orderNumberRow(const ETOrder *order) const;
    QString productsRow(const ETOrder *order) const;
    QString valueRows(const ETOrder *order) const;
    QString addressRow() const;
    QString dateRow() const;
    QString thanksRow() const;

    ETOrder *m_order;
};
