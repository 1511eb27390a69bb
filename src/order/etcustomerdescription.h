#pragma once

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// The vocabulary of the customer record: one descriptor per customer field with its key, its
// group, its label, the size and pattern of its line edit and its name in the order protocol.
// The record, the form field handlers, the wizard's screens and the request builders refer
// to fields by these keys. Keys are compared exactly (case-sensitively) here.
class ETCustomerDescription
{
    Q_DECLARE_TR_FUNCTIONS(ETCustomerDescription)

public:
    // 0 form-only, 1 account and billing address, 2 credit card, 3 bank debit, 4 extras,
    // 5 shipping address.
    enum Group { FormOnly = 0, Account = 1, CreditCard = 2, Bank = 3, Extras = 4, Shipping = 5 };

    // Null for the closing entry, which stands for every key the table does not hold.
    QString key;
    int group = FormOnly;
    // German source text, translated only when shown; null for the closing entry.
    const char *labelText = nullptr;
    // Width of the field's line edit in characters (0 for fields that are no line edits)
    // and the most characters it takes.
    int displayWidth = 20;
    int maximumLength = 40;
    // The pattern the whole input must match, as written in the table; empty for none.
    QString pattern;
    // Empty for a field that is never exchanged with the order server.
    QString protocol;
    // The pattern anchored at both ends, so that nothing may follow a match (not even a
    // line break); invalid when the field has no pattern.
    QRegularExpression anchoredPattern;

    // The table in its order, without the closing entry.
    static const QList<ETCustomerDescription> &table();
    // The descriptor of the key; the closing entry when there is none.
    static const ETCustomerDescription &find(const QString &key);
    // The descriptor whose key equals this one but for case; the closing entry when none.
    // The record keeps its keys lower-cased and finds its fields through this.
    static const ETCustomerDescription &findIgnoringCase(const QString &key);

    static int width(const QString &key);
    static int maxLength(const QString &key);
    // A copy of the field's anchored pattern; none for most fields.
    static std::optional<QRegularExpression> validator(const QString &key);
    // "sentinel" for a key outside the table.
    static QString protocolName(const QString &key);
    // The label translated now; empty for a key outside the table.
    static QString label(const QString &key);
    // The translated label, or the key itself for a key outside the table.
    static QString labelOrKey(const QString &key);
    // The key of the first field whose (untranslated) label is the text; empty when none.
    static QString keyForLabel(const QString &text);

    static QStringList keysOfGroup(int group);
    static QStringList accountKeys();
    static QStringList creditCardKeys();
    static QStringList bankKeys();
    static QStringList shippingKeys();
    // The keys of the record: groups 1, 3, 2, 5, 4, each in table order (41 keys).
    static QStringList allKeys();
};
