/*
 * Holds the constant table of customer fields and answers questions about a field by its key. The
 * table, the two hash indexes over it and the closing entry are function-local statics, built on
 * first use and not changed afterwards, so references and pointers into them stay valid while the
 * program runs. Lookups go through find(), or findIgnoringCase() for keys in another case. A miss
 * yields the closing entry instead of null, so callers read its fields without a check. Labels are
 * stored as source text and translated when they are asked for.
 */
#include "order/etcustomerdescription.h"

#include <QHash>

namespace {

// Key, pattern and protocol name are copied into strings, but the label stays a bare pointer. It
// has to be a literal that outlives the table, since nothing here copies its text.
ETCustomerDescription customerField(const char *key, int group, const char *label, int width, int maxLength,
                                    const char *pattern, const char *protocol)
{
    ETCustomerDescription field;
    field.key = QString::fromLatin1(key);
    field.group = group;
    field.labelText = label;
    field.displayWidth = width;
    field.maximumLength = maxLength;
    // A null pattern leaves the pattern string empty, which is how validator() recognises a field
    // without one. The expression is built here once per field, so validator() can hand out copies
    // without assembling the anchored text again.
    if (pattern) {
        field.pattern = QString::fromLatin1(pattern);
        field.anchoredPattern = QRegularExpression(QRegularExpression::anchoredPattern(field.pattern));
    }
    field.protocol = QString::fromLatin1(protocol);
    return field;
}

// Apart from its protocol name the entry keeps the member defaults: null key and label, form-only
// group, width 20 and maximum length 40. An unknown key therefore still gets sizes for a line
// edit. The entry is kept outside the table, so loops over table() do not meet it.
const ETCustomerDescription &customerClosingEntry()
{
    static const ETCustomerDescription closing = [] {
        ETCustomerDescription entry;
        entry.protocol = QStringLiteral("sentinel");
        return entry;
    }();
    return closing;
}

} // namespace

const QList<ETCustomerDescription> &ETCustomerDescription::table()
{
    // The order of the rows matters: keysOfGroup() returns keys in it, and keyForLabel() takes the
    // first match. The shipping rows repeat the labels and protocol names of their billing
    // counterparts, so neither identifies a field; the key does. Keys have to stay distinct even
    // when lower-cased, because a later duplicate would replace the earlier row in the hash index.
    static const QList<ETCustomerDescription> descriptors = {
        customerField("email", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "E-Mail-Adresse"), 20, 129, nullptr, "email"),
        customerField("password", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Passwort"), 20, 32, nullptr, "password"),
        customerField("passwordCheck", FormOnly, QT_TRANSLATE_NOOP("ETCustomerDescription", "Passwort bestätigen"), 20, 32, nullptr, ""),
        customerField("securityQ", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Sicherheits-Frage"), 20, 256, nullptr, "sec_question"),
        customerField("securityA", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Geheime Antwort"), 20, 256, nullptr, "sec_answer"),
        customerField("salutation", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Anrede"), 20, 20, nullptr, "salutation"),
        customerField("title", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Titel"), 20, 20, nullptr, "title"),
        customerField("firstname", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Vorname"), 20, 25, nullptr, "firstname"),
        customerField("lastname", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Name"), 20, 25, nullptr, "lastname"),
        customerField("street", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Straße, Hausnummer"), 20, 80, nullptr, "street"),
        customerField("zip", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Postleitzahl"), 20, 10, nullptr, "zip"),
        customerField("city", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Ort"), 20, 25, nullptr, "city"),
        customerField("city_part", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Stadteil"), 20, 40, nullptr, "city_part"),
        customerField("country", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Land"), 20, 20, nullptr, "country"),
        customerField("phone", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Telefon"), 20, 20, nullptr, "phone"),
        customerField("cellularphone", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Mobil"), 20, 20, nullptr, "cellularphone"),
        customerField("fax", FormOnly, QT_TRANSLATE_NOOP("ETCustomerDescription", "Fax"), 20, 20, nullptr, "fax"),
        customerField("company_name", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Adresszusatz"), 20, 60, nullptr, "company_name"),
        customerField("state_province", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Bundesland"), 20, 40, nullptr, "state_province"),
        customerField("pseudo_coupon", Extras, QT_TRANSLATE_NOOP("ETCustomerDescription", "Gutscheincode"), 20, 40, nullptr, "couponcode"),
        customerField("account", Bank, QT_TRANSLATE_NOOP("ETCustomerDescription", "Kontonummer"), 10, 10, "\\d{5,10}", "debit_account_number"),
        customerField("bankleitzahl", Bank, QT_TRANSLATE_NOOP("ETCustomerDescription", "Bankleitzahl"), 8, 8, "\\d{8}", "debit_bankcode"),
        customerField("bankname", Bank, QT_TRANSLATE_NOOP("ETCustomerDescription", "Name der Bank"), 27, 27, nullptr, "debit_bankname"),
        customerField("accountowner", Bank, QT_TRANSLATE_NOOP("ETCustomerDescription", "Kontoinhaber"), 27, 27, nullptr, "debit_holder"),
        customerField("cardtype", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Kartentyp"), 0, 0, nullptr, "cc_brand"),
        customerField("cardnumber", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Kartennummer"), 16, 16, "\\d{15,16}", "cc_number"),
        customerField("validuntil", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Gültig bis"), 0, 0, nullptr, "cc_valid_month/cc_valid_year"),
        customerField("cardowner", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Karteninhaber"), 20, 40, nullptr, "cc_holder"),
        customerField("cardvalidationcode", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Kartenprüfnummer CVV / CVC"), 4, 4, "\\d{3,4}", "cc_validation_code"),
        customerField("cardissuernumber", CreditCard, QT_TRANSLATE_NOOP("ETCustomerDescription", "Herausgeber (1-2 Ziffern, nur bei bestimmten Karten)"), 4, 4, "\\d{1,2}", "cc_issuer_number"),
        customerField("favorite_loc_id", Extras, QT_TRANSLATE_NOOP("ETCustomerDescription", "Lieblingsfiliale"), 10, 10, nullptr, "favorite_loc_id"),
        customerField("accept_news_letter", Account, QT_TRANSLATE_NOOP("ETCustomerDescription", "Ich möchte Infos über aktuelle Produkte und Dienstleistungen aus dem Fotobereich erhalten"), 0, 0, nullptr, "accept_news_letter"),
        customerField("shipsalutation", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Anrede"), 20, 20, nullptr, "salutation"),
        customerField("shiptitle", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Titel"), 20, 20, nullptr, "title"),
        customerField("shipfirstname", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Vorname"), 20, 25, nullptr, "firstname"),
        customerField("shiplastname", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Name"), 20, 25, nullptr, "lastname"),
        customerField("shipstreet", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Straße, Hausnummer"), 20, 80, nullptr, "street"),
        customerField("shipzip", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Postleitzahl"), 20, 10, nullptr, "zip"),
        customerField("shipcity", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Ort"), 20, 25, nullptr, "city"),
        customerField("shipcity_part", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Stadteil"), 20, 40, nullptr, "city_part"),
        customerField("shipcountry", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Land"), 20, 20, nullptr, "country"),
        customerField("shipcompany_name", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Adresszusatz"), 20, 60, nullptr, "company_name"),
        customerField("shipstate_province", Shipping, QT_TRANSLATE_NOOP("ETCustomerDescription", "Bundesland"), 20, 40, nullptr, "state_province"),
    };
    return descriptors;
}

const ETCustomerDescription &ETCustomerDescription::find(const QString &key)
{
    // The index stores pointers into the list of table(). That works because the list is static
    // and const; if table() returned a copy, they would dangle.
    static const QHash<QString, const ETCustomerDescription *> byKey = [] {
        QHash<QString, const ETCustomerDescription *> map;
        for (const ETCustomerDescription &descriptor : table())
            map.insert(descriptor.key, &descriptor);
        return map;
    }();
    // For an unknown key value() gives a null pointer, and the closing entry takes its place.
    const ETCustomerDescription *found = byKey.value(key);
    return found ? *found : customerClosingEntry();
}

const ETCustomerDescription &ETCustomerDescription::findIgnoringCase(const QString &key)
{
    // Both sides are lower-cased, the stored key here and the requested one at the lookup.
    // "securityq" and "SECURITYQ" thus both reach "securityQ", where find() would miss.
    static const QHash<QString, const ETCustomerDescription *> byLowerKey = [] {
        QHash<QString, const ETCustomerDescription *> map;
        for (const ETCustomerDescription &descriptor : table())
            map.insert(descriptor.key.toLower(), &descriptor);
        return map;
    }();
    const ETCustomerDescription *found = byLowerKey.value(key.toLower());
    return found ? *found : customerClosingEntry();
}

// The width does not limit the input: "email" shows 20 characters but takes 129. An unknown key
// gives 20.
int ETCustomerDescription::width(const QString &key)
{
    return find(key).displayWidth;
}

// An unknown key gives 40, the default of the closing entry.
int ETCustomerDescription::maxLength(const QString &key)
{
    return find(key).maximumLength;
}

// No value stands both for a field without a pattern and for an unknown key. For "account" the
// pattern \d{5,10} refuses "1234", accepts "12345" and refuses "12345x", since the anchors demand
// that the whole input matches.
std::optional<QRegularExpression> ETCustomerDescription::validator(const QString &key)
{
    const ETCustomerDescription &descriptor = find(key);
    if (descriptor.pattern.isEmpty())
        return std::nullopt;
    return descriptor.anchoredPattern;
}

// The name does not tell the address: "city" and "shipcity" both give "city", so the caller has to
// know which address it is handling. "passwordCheck" gives an empty name.
QString ETCustomerDescription::protocolName(const QString &key)
{
    return find(key).protocol;
}

// The translation is looked up at the call, not when the table is built, so a translator installed
// later takes effect. The table marks its texts under the context "ETCustomerDescription", the one
// tr() searches here; the two have to stay the same.
QString ETCustomerDescription::label(const QString &key)
{
    const char *text = find(key).labelText;
    return text ? tr(text) : QString();
}

QString ETCustomerDescription::labelOrKey(const QString &key)
{
    const char *text = find(key).labelText;
    return text ? tr(text) : key;
}

QString ETCustomerDescription::keyForLabel(const QString &text)
{
    for (const ETCustomerDescription &descriptor : table()) {
        // The source texts hold umlauts and are decoded as UTF-8. A translated label finds nothing
        // unless it equals the source text. "Ort" gives "city" and not "shipcity", because the
        // billing rows stand first.
        if (QString::fromUtf8(descriptor.labelText) == text)
            return descriptor.key;
    }
    return QString();
}

// A number that no row uses gives an empty list. Group 0 gives "passwordCheck" and "fax", without
// the closing entry.
QStringList ETCustomerDescription::keysOfGroup(int group)
{
    QStringList keys;
    for (const ETCustomerDescription &descriptor : table()) {
        if (descriptor.group == group)
            keys.append(descriptor.key);
    }
    return keys;
}

QStringList ETCustomerDescription::accountKeys()
{
    return keysOfGroup(Account);
}

QStringList ETCustomerDescription::creditCardKeys()
{
    return keysOfGroup(CreditCard);
}

QStringList ETCustomerDescription::bankKeys()
{
    return keysOfGroup(Bank);
}

QStringList ETCustomerDescription::shippingKeys()
{
    return keysOfGroup(Shipping);
}

QStringList ETCustomerDescription::allKeys()
{
    // The form-only fields "passwordCheck" and "fax" are left out, so the sizes add up as 18 + 4 +
    // 6 + 11 + 2 = 41. The sequence comes from this expression and not from the enum numbers: bank
    // keys precede credit card keys.
    return keysOfGroup(Account) + keysOfGroup(Bank) + keysOfGroup(CreditCard) + keysOfGroup(Shipping)
        + keysOfGroup(Extras);
}
