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
#include <QLocale>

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
    return rows.isEmpty() ? QString() : richTextElement(QStringLiteral("table"), rows);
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
        text += richTextPairRow(richTextBold(tr("Auftragsnummer:")), orderNumberText(keyAccountId)) + rows
            + richTextWideRow(QStringLiteral("<hr>"));
    }
    return text + dateRow() + thanksRow() + QStringLiteral("</table></qt>");
}
