/*
 * Turns amounts in cents into text and typed text into cents, using currency descriptions read
 * from an XML table keyed by ISO code. formatPrice() goes through the shared table to the current
 * currency, which supplies separator, symbol and symbol position. The table is filled in the
 * constructor and not changed afterwards, so the pointers it hands out stay valid until
 * resetForTests() deletes it.
 */
#include "catalog/etcurrency.h"

#include "catalog/etcatalogerror.h"
#include "core/etapplicationconfig.h"
#include "core/etxmlhelpers.h"

#include <QDomElement>
#include <QRegularExpression>

#include <limits>

namespace {

ETCurrencyConfig *s_currencyConfig = nullptr;

} // namespace

// Case does not matter for "symbolinfront", but any text other than "true" puts the symbol behind
// the amount.
ETCurrency::ETCurrency(const QDomElement &element)
    : m_short(childText(element, QStringLiteral("short")))
    , m_long(childText(element, QStringLiteral("long")))
    , m_name(childText(element, QStringLiteral("name")))
    , m_symbol(childText(element, QStringLiteral("symbol")))
    , m_isoCode(element.attribute(QStringLiteral("isocode")))
    , m_decimalSeparator(childText(element, QStringLiteral("decimalsep")))
    , m_symbolInFront(childText(element, QStringLiteral("symbolinfront")).toLower() == QLatin1String("true"))
{
}

ETCurrency ETCurrency::defaultCurrency()
{
    ETCurrency euro;
    euro.m_short = QStringLiteral("EUR");
    euro.m_long = QStringLiteral("Euro");
    euro.m_name = QStringLiteral("Euro");
    euro.m_symbol = QStringLiteral("&euro;");
    euro.m_isoCode = QStringLiteral("EUR");
    euro.m_decimalSeparator = QStringLiteral(",");
    return euro;
}

QString ETCurrency::symbolText() const
{
    return m_symbol.isNull() ? m_short : m_symbol;
}

QString ETCurrency::htmlSymbol() const
{
    if (m_isoCode == QLatin1String("EUR"))
        return QStringLiteral("&euro;");
    if (m_isoCode == QLatin1String("GBP"))
        return QStringLiteral("&pound;");
    return symbolText();
}

QString ETCurrency::richSymbol() const
{
    // The symbol goes in unescaped, so that an entity such as "&euro;" is shown as the sign.
    return QStringLiteral("<qt>%1</qt>").arg(symbolText());
}

QString ETCurrency::decimalSeparator() const
{
    return m_decimalSeparator.isNull() ? QStringLiteral(",") : m_decimalSeparator;
}

QString ETCurrency::formatAmount(qint64 cents) const
{
    QString sign;
    // Unsigned, so that even the most negative amount has an absolute value.
    quint64 absolute = quint64(cents);
    if (cents < 0) {
        sign = QStringLiteral("-");
        // Unsigned subtraction wraps around to the absolute value: -1905 becomes 1905, which is
        // split into 19 and 5, padded to "05", and gives "-19,05" with a comma as separator.
        absolute = 0 - absolute;
    }
    // All four in one call: the separator comes from the currency list, and a "%" in it
    // stays text.
    return QStringLiteral("%1%2%3%4")
        .arg(sign, QString::number(absolute / 100), decimalSeparator(),
             QString::number(absolute % 100).rightJustified(2, QLatin1Char('0')));
}

int ETCurrency::parseAmount(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    static const QRegularExpression amount(QStringLiteral("(\\d+)[.,](\\d{2})"));
    // Digits after the second decimal are dropped: "3,999" is searched as "3,9990" and gives 399.
    // Text without a match, such as "12,", answers 0 with *ok still true.
    const QRegularExpressionMatch match = amount.match(text + QLatin1Char('0'));
    if (!match.hasMatch())
        return 0;
    // The units may have any number of digits; they are checked before they are scaled.
    bool unitsOk = false;
    const qint64 units = match.captured(1).toLongLong(&unitsOk);
    const qint64 limit = std::numeric_limits<int>::max();
    // Two checks are needed: limit / 100 is 21474836, which keeps the product in range, but the
    // two decimals can still exceed it. "21474836,47" is accepted as 2147483647, while
    // "21474836,48" fails the second check.
    if (unitsOk && units <= limit / 100) {
        const qint64 cents = units * 100 + match.captured(2).toInt();
        if (cents <= limit)
            return int(cents);
    }
    if (ok)
        *ok = false;
    return 0;
}

ETCurrencyConfig *ETCurrencyConfig::instance()
{
    if (!s_currencyConfig)
        s_currencyConfig = new ETCurrencyConfig;
    return s_currencyConfig;
}

void ETCurrencyConfig::resetForTests()
{
    delete s_currencyConfig;
    s_currencyConfig = nullptr;
}

ETCurrencyConfig::ETCurrencyConfig()
    : ETXMLConfig(QStringLiteral("currencies.xml"), false)
{
    const QDomElement root = documentElement();
    // Child elements are taken whatever their tag name, and a later one with the same ISO code
    // replaces the earlier.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        ETCurrency currency(child);
        m_currencies.insert(currency.isoCode(), currency);
    }
    if (m_currencies.isEmpty()) {
        qWarning() << "no currencies defined, building default entry";
        const ETCurrency euro = ETCurrency::defaultCurrency();
        m_currencies.insert(euro.isoCode(), euro);
    }
}

const ETCurrency *ETCurrencyConfig::currency(const QString &isoCode)
{
    const auto found = m_currencies.constFind(isoCode);
    // constFind() does not detach the map, and the address of the value stays good because nothing
    // is inserted after construction.
    if (found != m_currencies.constEnd())
        return &found.value();
    ETCatalogError::fatal(QStringLiteral("unknown currency: ") + isoCode);
    static const ETCurrency euro = ETCurrency::defaultCurrency();
    return &euro;
}

const ETCurrency *ETCurrencyConfig::currentCurrency()
{
    // The pointer is kept, so a currency changed later in the application configuration has no
    // effect on this object.
    if (!m_current)
        m_current = currency(ETApplicationConfig::instance()->currency());
    return m_current;
}

QStringList ETCurrencyConfig::isoCodes() const
{
    return m_currencies.keys();
}

QString formatPrice(qint64 cents)
{
    // Returns before the currency table is touched, so a negative amount does not cause it to be
    // loaded.
    if (cents < 0)
        return QString();
    const ETCurrency *currency = ETCurrencyConfig::instance()->currentCurrency();
    const QString amount = currency->formatAmount(cents);
    if (currency->symbolInFront())
        return currency->htmlSymbol() + QLatin1Char(' ') + amount;
    return amount + QLatin1Char(' ') + currency->htmlSymbol();
}
