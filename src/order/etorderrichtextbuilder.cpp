#include "order/etorderrichtextbuilder.h"

#include "catalog/etcoupon.h"
#include "catalog/etcurrency.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "order/etcustomer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etordersummarybuilder.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QLocale>

#include <limits>
#include <numeric>

namespace {

QString richTextElement(const QString &name, const QString &content)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + content + QStringLiteral("</") + name + QLatin1Char('>');
}

QString richTextBold(const QString &text)
{
    return richTextElement(QStringLiteral("b"), text);
}

QString richTextCell(const QString &content, int span)
{
    QString cell = QStringLiteral("<td");
    if (span > 1)
        cell += QStringLiteral(" colspan=\"%1\"").arg(span);
    return cell + QLatin1Char('>') + content + QStringLiteral("</td>");
}

QString richTextWideRow(const QString &content)
{
    return richTextElement(QStringLiteral("tr"), richTextCell(content, 2));
}

QString richTextPairRow(const QString &left, const QString &right)
{
    return richTextElement(QStringLiteral("tr"), richTextCell(left, 1) + richTextCell(right, 1));
}

// The text of a run between tags: the entities the builder writes (and numeric ones) read
// back, white space as one blank.
QString richTextDecoded(QStringView run)
{
    static const QHash<QString, QChar> named{{QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},
                                             {QStringLiteral("gt"), u'>'},   {QStringLiteral("quot"), u'"'},
                                             {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xa0)}};
    QString text;
    text.reserve(run.size());
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run.at(i);
        if (c.isSpace()) {
            if (!text.endsWith(u' '))
                text += u' ';
            continue;
        }
        const qsizetype end = c == u'&' ? run.indexOf(u';', i) : -1;
        if (end > i + 1 && end - i <= 10) {
            const QString name = run.mid(i + 1, end - i - 1).toString();
            bool ok = false;
            const uint code = name.startsWith(u'#')
                ? (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                             : name.mid(1).toUInt(&ok, 10))
                : 0;
            if (ok && code > 0 && code <= 0x10ffff && QChar::isPrint(char32_t(code))) {
                text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                i = end;
                continue;
            }
            if (named.contains(name)) {
                text += named.value(name);
                i = end;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// Keeps of the lines what fits into `room` lines of a box, a long line counting as the lines it
// wraps into, and answers how many they take; a line that does not fit whole is cut there.
int richTextFitLines(QStringList *lines, int room, bool *cut)
{
    constexpr qsizetype width = ETOrderRichTextBuilder::boxLineLength;
    int used = 0;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const int wrapped = int(qMax<qsizetype>(1, ((*lines)[i].size() + width - 1) / width));
        if (used + wrapped <= room) {
            used += wrapped;
            continue;
        }
        if (used < room) {
            (*lines)[i].truncate((room - used) * width);
            ++i;
        }
        lines->resize(i);
        *cut = true;
        return room;
    }
    return used;
}

// A cell of rows read back: its lines of text, whether it holds a rule, and whether it stands
// for rows left out (a row of its own).
struct RichTextCell
{
    QStringList lines;
    bool rule = false;
    bool leftOut = false;
};
using RichTextRow = QList<RichTextCell>;

// Rows as the builder writes them (pairs of a bold label and a value, wide rows, rules), read
// from their text: each cell keeps its text and its line breaks, and a rule; nothing else of
// the markup.
QList<RichTextRow> richTextParsedRows(QStringView rows)
{
    struct Cell
    {
        QString text;
        bool rule = false;
    };
    QList<QList<Cell>> table;
    bool inRow = false;
    bool inCell = false;
    const auto cell = [&]() -> Cell & {
        if (!inRow) {
            table.append(QList<Cell>());
            inRow = true;
        }
        if (!inCell || table.last().isEmpty()) {
            table.last().append(Cell());
            inCell = true;
        }
        return table.last().last();
    };
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z]*)[^>]*>?"));
    qsizetype at = 0;
    for (auto it = tag.globalMatch(rows); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString between = richTextDecoded(rows.mid(at, match.capturedStart() - at));
        if (!between.trimmed().isEmpty())
            cell().text += between;
        at = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        if (name == QLatin1String("tr")) {
            inRow = !closing;
            inCell = false;
            if (!closing)
                table.append(QList<Cell>());
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            inCell = false;
            if (!closing)
                cell();
        } else if (!closing && name == QLatin1String("br")) {
            cell().text += u'\n';
        } else if (!closing && name == QLatin1String("hr")) {
            cell().rule = true;
        }
    }
    const QString rest = richTextDecoded(rows.mid(at));
    if (!rest.trimmed().isEmpty())
        cell().text += rest;

    QList<RichTextRow> parsed;
    for (const QList<Cell> &row : std::as_const(table)) {
        RichTextRow cells;
        for (const Cell &entry : row) {
            QStringList lines = entry.text.split(u'\n');
            for (QString &line : lines)
                line = line.trimmed();
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            while (!lines.isEmpty() && lines.first().isEmpty())
                lines.removeFirst();
            cells.append(RichTextCell{lines, entry.rule});
        }
        parsed.append(cells);
    }
    return parsed;
}

// The rows of a text of rows read back. Beyond the bound, its middle is left out and a row of
// its own stands for it: its start and its last rows (an order's address after its products)
// stay.
QList<RichTextRow> richTextBoundedRows(const QString &keptRows)
{
    const qsizetype bound = ETOrderRichTextBuilder::maxShownRowsLength;
    if (keptRows.size() <= bound)
        return richTextParsedRows(keptRows);
    QStringView start = QStringView(keptRows).left(bound / 2);
    if (start.back().isHighSurrogate())
        start.chop(1);
    QList<RichTextRow> rows = richTextParsedRows(start);
    rows.append(RichTextRow{RichTextCell{{}, false, true}});
    // The last rows, from the first that begins in the end's half.
    for (qsizetype at = keptRows.indexOf(QLatin1String("<tr"), keptRows.size() - bound / 2, Qt::CaseInsensitive);
         at >= 0; at = keptRows.indexOf(QLatin1String("<tr"), at + 1, Qt::CaseInsensitive)) {
        const QChar next = at + 3 < keptRows.size() ? keptRows.at(at + 3) : QChar();
        if (next == u'>' || next.isSpace()) {
            rows += richTextParsedRows(QStringView(keptRows).mid(at));
            break;
        }
    }
    return rows;
}

// The lines of a box each row may take, by its height: its own while all fit into `room`;
// else the tallest are cut to one length, each with a line that shows its cut, so that a long
// row leaves the rows after it their lines (an order's address after a thousand products).
// Where the rows are too many for that, they take their lines in order while there is room,
// and -1 leaves a row out.
QList<int> richTextAllottedLines(const QList<int> &heights, int room)
{
    const auto need = [&heights](int length) {
        qint64 lines = 0;
        for (const int height : heights)
            lines += height <= length ? height : length + 1;
        return lines;
    };
    QList<int> allotted = heights;
    if (std::accumulate(heights.cbegin(), heights.cend(), qint64(0)) <= room)
        return allotted;
    for (int length = room; length >= 1; --length) {
        if (need(length) > room)
            continue;
        for (int &lines : allotted)
            lines = qMin(lines, length);
        return allotted;
    }
    // One line is kept for the mark of the rows left out.
    int left = room - 1;
    for (int &lines : allotted) {
        lines = left > 0 ? qMin(lines, left) : -1;
        left -= qMax(lines, 0);
    }
    return allotted;
}

// Rows read back from a record, rebuilt (richTextBoundedRows): what a record kept may have
// been changed to any markup, and markup can load files (an image's source). Each cell keeps
// its text, escaped, and its line breaks; the first of several cells is a label; a rule stays
// a rule; what is left out or cut is shown as such. A box that lays out megabytes of text
// would hold the window's thread for minutes. With `maxLines`, the rows are fitted into that
// many lines of a box (richTextAllottedLines, a long line counting as the lines it wraps
// into), and `usedLines` gets how many they take there.
QString richTextRebuiltRows(const QString &keptRows, int maxLines = 0, int *usedLines = nullptr)
{
    QList<RichTextRow> table = richTextBoundedRows(keptRows);
    QList<int> allotted;
    if (maxLines > 0) {
        QList<int> heights;
        for (RichTextRow &row : table) {
            int height = 1;
            for (RichTextCell &cell : row) {
                bool cut = false;
                height = qMax(height, richTextFitLines(&cell.lines, std::numeric_limits<int>::max(), &cut));
            }
            heights.append(height);
        }
        allotted = richTextAllottedLines(heights, maxLines);
    }
    QString rebuilt;
    int used = 0;
    bool leftOut = false;
    for (qsizetype r = 0; r < table.size(); ++r) {
        RichTextRow &row = table[r];
        const int room = allotted.value(r, std::numeric_limits<int>::max());
        if (room < 0) {
            leftOut = true;
            break;
        }
        // A cut just before rows left out is shown by their mark.
        const bool marked = allotted.value(r + 1, 0) < 0
            || (r + 1 < table.size() && !table.at(r + 1).isEmpty() && table.at(r + 1).constFirst().leftOut);
        QStringList cells;
        bool rule = false;
        int rowLines = 1;
        for (RichTextCell &entry : row) {
            if (entry.leftOut) {
                cells.append(QStringLiteral("…"));
                continue;
            }
            bool cut = false;
            int lines = richTextFitLines(&entry.lines, room, &cut);
            if (cut && !marked) {
                entry.lines.append(QStringLiteral("…"));
                ++lines;
            }
            rowLines = qMax(rowLines, lines);
            for (QString &line : entry.lines)
                line = line.toHtmlEscaped();
            rule = rule || entry.rule;
            cells.append(entry.lines.join(QStringLiteral("<br>")));
        }
        used += rowLines;
        if (cells.size() >= 2) {
            QString content = richTextCell(richTextBold(cells.first()), 1);
            for (qsizetype i = 1; i < cells.size(); ++i)
                content += richTextCell(cells.at(i), 1);
            rebuilt += richTextElement(QStringLiteral("tr"), content);
        } else if (rule && cells.join(QString()).isEmpty()) {
            rebuilt += richTextWideRow(QStringLiteral("<hr>"));
        } else if (!cells.join(QString()).isEmpty()) {
            rebuilt += richTextWideRow(cells.join(QString()));
        }
    }
    if (leftOut) {
        rebuilt += richTextWideRow(QStringLiteral("…"));
        ++used;
    }
    if (usedLines)
        *usedLines = qMin(used, maxLines);
    return rebuilt;
}

} // namespace

ETOrderRichTextBuilder::ETOrderRichTextBuilder(ETOrder *order)
    : m_order(order)
{
}

QString ETOrderRichTextBuilder::head(const QString &title) const
{
    QString text = QStringLiteral("<qt><table cellspacing=\"4\" cellpadding=\"4\">");
    if (!title.isEmpty())
        text += richTextPairRow(richTextBold(richTextElement(QStringLiteral("u"), title)), QString());
    return text;
}

QString ETOrderRichTextBuilder::amountRow(const QString &label, std::optional<qint64> cents) const
{
    const ETCurrency *currency = ETCurrencyConfig::instance()->currentCurrency();
    const QString amount = cents ? currency->formatAmount(*cents) : ETOrderSummaryBuilder::unknownAmountText();
    const QString tax = tr("(inkl. Mwst.)");
    const QString text = ETApplicationConfig::instance()->isCountry7()
        ? QStringList{currency->shortName(), amount, tax}.join(QLatin1Char(' '))
        : QStringList{amount, currency->shortName(), tax}.join(QLatin1Char(' '));
    return richTextPairRow(richTextBold(label), text);
}

QString ETOrderRichTextBuilder::orderNumberText(int keyAccountId)
{
    const QString number = ETKeyAccountManager::instance()->orderIdText(keyAccountId);
    // The server finished the order, but its answer with the number was lost.
    if (number.startsWith(QLatin1Char('-')))
        return tr("kommt mit der Auftragsbestätigung per E-Mail");
    return number.rightJustified(6, QLatin1Char('0'));
}

QString ETOrderRichTextBuilder::table(const QString &rows)
{
    const QString rebuilt = richTextRebuiltRows(rows);
    return rebuilt.isEmpty() ? QString() : richTextElement(QStringLiteral("table"), rebuilt);
}

QString ETOrderRichTextBuilder::boxTable(const QString &rows, int *lines)
{
    const QString rebuilt = richTextRebuiltRows(rows, maxBoxLines, lines);
    return rebuilt.isEmpty() ? QString() : richTextElement(QStringLiteral("table"), rebuilt);
}

QString ETOrderRichTextBuilder::orderNumberRow(const ETOrder *order) const
{
    return richTextPairRow(richTextBold(tr("Auftragsnummer:")), orderNumberText(order->keyAccountId()));
}

QString ETOrderRichTextBuilder::productsRow(const ETOrder *order) const
{
    QString products;
    for (const auto &[product, quantity] : order->amountsPerProduct()) {
        //: Note: "<amount> <format>" lines in order summary (internet order)
        products += tr("%1 x %2").arg(quantity).arg(product->visibleName().toHtmlEscaped()) + QStringLiteral("<br>\n");
    }
    return richTextPairRow(richTextBold(tr("Bestellte Produkte:")), products);
}

QString ETOrderRichTextBuilder::valueRows(const ETOrder *order) const
{
    const std::optional<int> fee = ETOrderGroup::instance()->knownProcessingFee(order);
    const bool known = fee.has_value() && !order->hasUnknownPrices();
    const std::optional<qint64> value = known ? std::optional<qint64>(order->totalPrice() + *fee) : std::nullopt;
    QString rows = amountRow(tr("Auftragswert:"), value);
    const ETCoupon coupon = order->coupon();
    if (coupon.isValid()) {
        const int discount = coupon.price(0);
        rows += amountRow(tr("Gutschein:"), discount);
        rows += amountRow(tr("Zu Zahlen:"), value ? std::optional<qint64>(qMax<qint64>(0, *value + discount)) : std::nullopt);
    }
    return rows;
}

QString ETOrderRichTextBuilder::addressRow() const
{
    if (ETOrderGroup::instance()->deliveryType() != 0)
        return richTextPairRow(richTextBold(tr("Rechnungsadresse:")), ETCustomer::instance()->addressHtml());
    return richTextPairRow(richTextBold(tr("Liefer-/Abholadresse:")), ETStore::selectedStoreHtml());
}

QString ETOrderRichTextBuilder::dateRow() const
{
    return richTextPairRow(richTextBold(tr("Auftragsdatum:")),
                           ETApplicationConfig::instance()->locale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

QString ETOrderRichTextBuilder::thanksRow() const
{
    //: Note: Translate as UNUSED to remove this text
    const QString thanks = tr("Wir danken für Ihre Bestellung.");
    if (thanks == QLatin1String("UNUSED"))
        return QString();
    return richTextWideRow(thanks);
}

QString ETOrderRichTextBuilder::build()
{
    QString text = head(tr("Auftragsbestätigung:"));
    for (const ETOrder *order : ETOrderGroup::instance()->selectedOrders())
        text += orderNumberRow(order) + productsRow(order) + valueRows(order) + richTextWideRow(QStringLiteral("<hr>"));
    return text + addressRow() + dateRow() + thanksRow() + QStringLiteral("</table></qt>");
}

QString ETOrderRichTextBuilder::buildForOrder()
{
    if (!m_order)
        return head(QString()) + addressRow() + QStringLiteral("</table></qt>");
    return head(QString()) + productsRow(m_order) + valueRows(m_order) + addressRow() + QStringLiteral("</table></qt>");
}

QString ETOrderRichTextBuilder::confirmationRows() const
{
    if (!m_order)
        return addressRow();
    return productsRow(m_order) + valueRows(m_order) + addressRow();
}

QString ETOrderRichTextBuilder::buildResumed(const QList<QPair<int, QString>> &keptRows) const
{
    QString text = head(tr("Auftragsbestätigung:"));
    for (const auto &[keyAccountId, rows] : keptRows) {
        text += richTextPairRow(richTextBold(tr("Auftragsnummer:")), orderNumberText(keyAccountId))
            + richTextRebuiltRows(rows) + richTextWideRow(QStringLiteral("<hr>"));
    }
    return text + dateRow() + thanksRow() + QStringLiteral("</table></qt>");
}
