#pragma once

#include "core/etxmlconfig.h"

#include <QMap>
#include <QString>

class QDomElement;

// One currency of "currencies.xml". Texts whose element is missing or empty stay null, so
// the accessors can tell them from given texts.
class ETCurrency
{
public:
    ETCurrency() = default;
    // From a currency element: attribute "isocode", children "name", "short", "long",
    // "symbol", "decimalsep" and "symbolinfront".
    explicit ETCurrency(const QDomElement &element);
    // The euro, used when the table defines no currency.
    static ETCurrency defaultCurrency();

    QString isoCode() const { return m_isoCode; }
    QString shortName() const { return m_short; }
    QString longName() const { return m_long; }
    QString name() const { return m_name; }
    // The symbol, or the short name when no symbol is given.
    QString symbolText() const;
    // The HTML entity of the euro and the pound whatever the file says, else symbolText().
    QString htmlSymbol() const;
    // symbolText() as rich text.
    QString richSymbol() const;
    // "," when none is given.
    QString decimalSeparator() const;
    bool symbolInFront() const { return m_symbolInFront; }

    // The amount without symbol: "-19,99", "0,05".
    QString formatAmount(qint64 cents) const;
    // Cents of a typed amount: the first "<units>[.,]<two digits>" after a "0" is appended,
    // so "12,5" is 1250 and "12" is 0. A sign is ignored. An amount beyond the int range is
    // invalid: 0, and *ok false.
    static int parseAmount(const QString &text, bool *ok = nullptr);

private:
    QString m_short;
    QString m_long;
    QString m_name;
    QString m_symbol;
    QString m_isoCode;
    QString m_decimalSeparator;
    bool m_symbolInFront = false;
};

// The currency table "currencies.xml" (no fall-back) and the currency in use.
class ETCurrencyConfig : public ETXMLConfig
{
public:
    static ETCurrencyConfig *instance();
    // Test-only: the next instance() reads the table again and fixes the currency anew.
    static void resetForTests();

    // The currency of the code. A code missing from the table ends the program (prices
    // cannot be shown); should that return, the euro answers.
    const ETCurrency *currency(const QString &isoCode);
    // The currency the application configuration names, fixed by the first call.
    const ETCurrency *currentCurrency();
    // Ascending.
    QStringList isoCodes() const;

private:
    ETCurrencyConfig();

    QMap<QString, ETCurrency> m_currencies;
    const ETCurrency *m_current = nullptr;
};

// The amount in the current currency with its symbol, for rich-text display (the symbol
// may be an HTML entity); empty for a negative amount.
QString formatPrice(qint64 cents);
