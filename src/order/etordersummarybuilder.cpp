/*
 * Turns one order into rows of a four-column HTML table and reads the links of such rows back into
 * actions. create picks the form by the kind of order, and build joins the header rows, the item
 * rows and the totals, the first two through virtual methods. Amounts travel as whole cents, a
 * negative one standing for "not known" until amountText puts it into words. pricesShown is asked
 * anew for each part, so the settings behind it must not change during a build. parseLink checks a
 * target against the basket at the time of the call.
 */
#include "order/etordersummarybuilder.h"

#include "catalog/etcoupon.h"
#include "catalog/etcurrency.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "order/etordersummarybuilderfoto.h"
#include "order/etordersummarybuilderfun.h"

#include <QRegularExpression>

#include <cmath>

ETOrderSummaryBuilder::ETOrderSummaryBuilder(ETOrder *order, bool links)
    : m_order(order)
    , m_links(links)
{
}

ETOrderSummaryBuilder *ETOrderSummaryBuilder::create(ETOrder *order, bool links)
{
    if (order->isPrintOrder())
        return new ETOrderSummaryBuilderFoto(order, links);
    return new ETOrderSummaryBuilderFun(order, links);
}

bool ETOrderSummaryBuilder::pricesShown()
{
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    if (!config->hidePricesForCdOrders())
        return true;
    const ETOrderGroup *basket = ETOrderGroup::instance();
    const int ways = config->orderWays();
    // With hiding on, orderWays decides which test counts: 0 leaves only the delivery type, which
    // must not be 0; 1 leaves only the input source, which must be 0; for other values either test
    // is enough.
    return (ways != 0 && basket->inputSource() == 0) || (ways != 1 && basket->deliveryType() != 0);
}

QString ETOrderSummaryBuilder::unknownAmountText()
{
    return tr("unbekannt");
}

QString ETOrderSummaryBuilder::moneyText(qint64 cents)
{
    const ETCurrency *currency = ETCurrencyConfig::instance()->currentCurrency();
    return QStringLiteral("%1 %2").arg(currency->formatAmount(cents), currency->symbolText());
}

QString ETOrderSummaryBuilder::amountText(qint64 cents)
{
    // Zero is a known amount and is written out. A discount has to go through moneyText, since its
    // minus sign would be taken for "unknown" here.
    return cents < 0 ? unknownAmountText() : moneyText(cents);
}

QString ETOrderSummaryBuilder::rowColor(bool flag)
{
    if (flag)
        return QStringLiteral("#ffffff");
    return ETAppearanceConfig::instance()->color(ETAppearanceConfig::Tile).name();
}

QString ETOrderSummaryBuilder::spacerRow()
{
    return QStringLiteral("<tr><td colspan=\"4\"><br><br></td></tr>");
}

QString ETOrderSummaryBuilder::typeRow() const
{
    return QStringLiteral("<tr><td colspan=\"4\"><br>&nbsp;&nbsp;<font color=\"%2\" size=\"12\"><b>%1</b></font></td></tr>")
        .arg(ETKeyAccountManager::instance()->typeName(m_order->keyAccountId()).toHtmlEscaped(),
             headingColor().name());
}

QColor ETOrderSummaryBuilder::headingColor()
{
    // A light "outer" colour (a background in most looks) would vanish on white: large bold
    // text needs a contrast ratio of at least 3 to white.
    const auto luminance = [](const QColor &color) {
        // Undoes the sRGB gamma, because luminance is a weighted sum of linear light.
        const auto channel = [](qreal value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const ETAppearanceConfig *appearance = ETAppearanceConfig::instance();
    const QColor outer = appearance->color(ETAppearanceConfig::Outer);
    // White has luminance 1, hence the 1.05, and a ratio of 3 allows a luminance of at most 0.30.
    // Grey #808080 has about 0.216 and a ratio of 3.95, so it is kept; #c0c0c0 reaches only 1.82
    // and gives way to the highlight colour.
    if (1.05 / (luminance(outer) + 0.05) >= 3.0)
        return outer;
    return appearance->color(ETAppearanceConfig::Highlight);
}

QString ETOrderSummaryBuilder::headerRows()
{
    return typeRow();
}

QString ETOrderSummaryBuilder::columnsRow(const QString &amountHeading)
{
    return QStringLiteral("<tr><td width=\"45%\">&nbsp;&nbsp;<b>%1</b></td><td align=\"right\" width=\"25%\">%2"
                          "&nbsp;&nbsp;</td><td align=\"right\" width=\"10%\"><b>%3&nbsp;&nbsp;</b></td><td><b>"
                          "&nbsp;&nbsp;</b></td></tr>")
        .arg(tr("Produkt"), amountHeading, pricesShown() ? tr("Preis") : QString());
}

QString ETOrderSummaryBuilder::noteRows()
{
    return QStringLiteral("<tr><td colspan=\"4\" align=left><br>%1</td></tr>").arg(QString()) + spacerRow();
}

QString ETOrderSummaryBuilder::build()
{
    // Without this test an order with no lines would still get a heading and a processing fee.
    if (m_order->count() == 0)
        return QString();
    return headerRows() + itemRows() + totalsRows();
}

QString ETOrderSummaryBuilder::totalsRows() const
{
    if (!pricesShown()) {
        // arg fills the place holders in the order of their numbers, so with %2 absent the second
        // text, the colour, lands in %3.
        return tr("<tr bgColor=\"%3\"><td>&nbsp;&nbsp;%1</td> <td align=\"right\">1 x&nbsp;&nbsp;</td><td "
                  "align=\"right\"><b>&nbsp;&nbsp;</b></td><td>&nbsp;</td></tr>")
            .arg(tr("Bearbeitungspauschale"), QStringLiteral("#dddddd"));
    }
    const QString rowTemplate = QStringLiteral(
        "<tr bgColor=\"%3\"><td>&nbsp;&nbsp;%1</td> <td align=\"right\">1 x %2&nbsp;&nbsp;</td><td "
        "align=\"right\"><b>%2&nbsp;&nbsp;</b></td><td>&nbsp;</td></tr>");
    const auto row = [&rowTemplate](const QString &label, const QString &amount) {
        return rowTemplate.arg(label, amount, QStringLiteral("#dddddd"));
    };
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // A fee of 0 is known and shown as an amount; a missing one becomes -1 and so the unknown
    // text.
    const std::optional<int> fee = basket->knownProcessingFee(m_order);
    QString rows = row(tr("Bearbeitungspauschale:"), amountText(fee.value_or(-1)));
    const ETCoupon coupon = m_order->coupon();
    // A discount: zero or negative.
    if (coupon.isValid())
        rows += row(tr("Gutschein:"), moneyText(coupon.price(0)));
    rows += row(tr("Gesamt:"), amountText(basket->orderTotal(m_order).value_or(-1)));
    return rows;
}

ETOrderSummaryLink ETOrderSummaryBuilder::parseLink(const QString &target, bool *wellFormed)
{
    // Nine digits at most and no leading zero: the largest number, 999999999, fits an int, so
    // toInt cannot fail below.
    static const QRegularExpression form(QStringLiteral("^#(goto|deleteall|edit|save|delete|more|less)-([1-9][0-9]{0,8})$"));
    const QRegularExpressionMatch match = form.match(target);
    if (wellFormed)
        *wellFormed = match.hasMatch();
    if (!match.hasMatch())
        return {};
    const QString action = match.captured(1);
    const int number = match.captured(2).toInt();
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // 5 and 6 are the modes the print-order form writes.
    if (action == QLatin1String("goto"))
        return number == 5 || number == 6 ? ETOrderSummaryLink{ETOrderSummaryLink::Goto, number} : ETOrderSummaryLink{};
    if (action == QLatin1String("deleteall")) {
        return basket->orderForKeyAccount(number) ? ETOrderSummaryLink{ETOrderSummaryLink::DeleteAll, number}
                                                  : ETOrderSummaryLink{};
    }
    // A line link does not say which order it belongs to, so the orders are searched until one
    // holds the id.
    bool held = false;
    for (const ETOrder *order : basket->orders()) {
        if (qobject_cast<ETOrderItem *>(order->itemWithKey(number))) {
            held = true;
            break;
        }
    }
    if (!held)
        return {};
    // The keys must match the words of the pattern: for one missing here value() would give the
    // enum's zero, None, and the link would count as invalid.
    static const QMap<QString, ETOrderSummaryLink::Action> lineActions = {
        {QStringLiteral("edit"), ETOrderSummaryLink::Edit},     {QStringLiteral("save"), ETOrderSummaryLink::Save},
        {QStringLiteral("delete"), ETOrderSummaryLink::Delete}, {QStringLiteral("more"), ETOrderSummaryLink::More},
        {QStringLiteral("less"), ETOrderSummaryLink::Less}};
    return {lineActions.value(action), number};
}
