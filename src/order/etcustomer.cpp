/*
 * Keeps the customer's field values in one map and moves them between the settings file, the
 * desktop keyring, the server's XML answers and the address texts. The field table says which keys
 * exist and, through customerStorageOf(), where each may be stored. Texts from outside go in
 * through setValue(), which cleans them and lower-cases the key, and come out through value().
 * Call readSettings() before writeSettings(): writing takes an empty field as cleared and deletes
 * what was stored for it.
 */
#include "order/etcustomer.h"

#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etordertextvalue.h"
#include "core/etredaction.h"
#include "order/etcountrylist.h"
#include "order/etcustomerconfig.h"
#include "order/etcustomerdescription.h"
#include "platform/keyring/etkeyring.h"

#include <QDebug>

namespace {

ETCustomer *s_customer = nullptr;

const QString s_customerSettingsPrefix = QStringLiteral("customer_data/");
// The bank fields put into the keyring, separated by blanks, so that a customer who never
// gave any does not wait for the keyring each time his data is read.
const QString s_customerKeyringList = QStringLiteral("customer_data/keyring");

enum class CustomerStorage {
    Settings, // the settings file
    Keyring,  // the desktop keyring
    Never,    // nowhere; a copy an older version left in the settings file is deleted
    Untouched // the coupon code: neither read nor written
};

// The keys tested by name come before the table's groups, so no group can override them;
// passwordCheck has to be among them, as it is no field of the record. The comparison is
// case-sensitive: pass keys as the table spells them, not lower-cased as in m_values.
CustomerStorage customerStorageOf(const QString &key)
{
    if (key == QLatin1String("pseudo_coupon"))
        return CustomerStorage::Untouched;
    if (key == QLatin1String("password") || key == QLatin1String("passwordCheck") || key == QLatin1String("securityA"))
        return CustomerStorage::Never;
    switch (ETCustomerDescription::find(key).group) {
    case ETCustomerDescription::CreditCard:
        return CustomerStorage::Never;
    case ETCustomerDescription::Bank:
        return CustomerStorage::Keyring;
    // A group added to the table lands here, in the settings file, unless it gets a case of its
    // own.
    default:
        return CustomerStorage::Settings;
    }
}

// The record's keys and "passwordCheck", which is no field of the record but was stored by
// older versions.
QStringList customerStoredKeys()
{
    return ETCustomerDescription::allKeys() << QStringLiteral("passwordCheck");
}

QStringList customerKeyringKeys(ETConfig *settings)
{
    return settings->stringValue(s_customerKeyringList).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void customerStoreKeyringKeys(ETConfig *settings, const QStringList &keys)
{
    if (keys.isEmpty())
        settings->removeValue(s_customerKeyringList);
    else
        settings->setStringValue(s_customerKeyringList, keys.join(QLatin1Char(' ')));
}

} // namespace

ETCustomer *ETCustomer::instance()
{
    if (!s_customer)
        s_customer = new ETCustomer;
    return s_customer;
}

void ETCustomer::resetForTests()
{
    delete s_customer;
    s_customer = nullptr;
}

// Every key of the table is present from the start, though empty, so contains() in readSettings()
// can tell a field of the record from passwordCheck.
ETCustomer::ETCustomer()
{
    for (const QString &key : ETCustomerDescription::allKeys())
        m_values.insert(key.toLower(), QString());
    ETCustomerConfig::initMandatoryFields();
}

QString ETCustomer::value(const QString &key) const
{
    return m_values.value(key.toLower());
}

void ETCustomer::setValue(const QString &key, const QString &value)
{
    m_values.insert(key.toLower(), orderTextValue(value));
}

// Only the memory is emptied: stored values stay until writeSettings() runs, and the shipping
// address mode is kept.
void ETCustomer::clear()
{
    for (const QString &key : ETCustomerDescription::allKeys())
        m_values.insert(key.toLower(), QString());
}

// Works in two passes. The first reads the settings file, takes bank values found there out of it
// and holds them in legacyBankValues; the second fetches the bank values from the keyring and
// moves the held ones into it.
void ETCustomer::readSettings()
{
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    settings->openSettings();
    QStringList inKeyring = customerKeyringKeys(settings);
    QMap<QString, QString> legacyBankValues;
    for (const QString &key : customerStoredKeys()) {
        const QString name = s_customerSettingsPrefix + key;
        switch (customerStorageOf(key)) {
        case CustomerStorage::Settings:
            setValue(key, settings->stringValue(name));
            break;
        case CustomerStorage::Keyring:
            if (settings->contains(name)) {
                legacyBankValues.insert(key, settings->stringValue(name));
                settings->removeValue(name);
            }
            break;
        case CustomerStorage::Never:
            if (settings->contains(name))
                settings->removeValue(name);
            // The constructor does not insert passwordCheck; without this test, reading would make
            // it an entry of the record.
            if (m_values.contains(key.toLower()))
                setValue(key, QString());
            break;
        case CustomerStorage::Untouched:
            break;
        }
    }
    settings->closeSettings();

    // The keyring only after the settings file is closed: it may wait for the desktop.
    ETKeyring *keyring = ETKeyring::instance();
    bool movedIntoKeyring = false;
    for (const QString &key : ETCustomerDescription::bankKeys()) {
        const QString name = s_customerSettingsPrefix + key;
        QString stored = inKeyring.contains(key) ? keyring->read(name) : QString();
        const QString legacy = legacyBankValues.value(key);
        // The keyring wins: with "A" in it and "B" from the settings file, "A" stays and "B" is
        // dropped, its entry being removed already. Only an empty keyring answer lets the old
        // value move over.
        if (stored.isEmpty() && !legacy.isEmpty()) {
            keyring->write(name, legacy);
            if (!inKeyring.contains(key))
                inKeyring.append(key);
            // The old text is used directly, not read back, so this session has it even when the
            // keyring did not keep it.
            movedIntoKeyring = true;
            stored = legacy;
        }
        setValue(key, stored);
    }
    if (movedIntoKeyring)
        customerStoreKeyringKeys(settings, inKeyring);
}

// Has the same two passes as readSettings(), but a bank value still in the settings file is
// deleted without being moved, so readSettings() must have taken it over before.
void ETCustomer::writeSettings()
{
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    settings->openSettings();
    QStringList inKeyring = customerKeyringKeys(settings);
    for (const QString &key : customerStoredKeys()) {
        const QString name = s_customerSettingsPrefix + key;
        switch (customerStorageOf(key)) {
        case CustomerStorage::Settings:
            if (value(key).isEmpty())
                settings->removeValue(name);
            else
                settings->setStringValue(name, value(key));
            break;
        case CustomerStorage::Keyring:
        case CustomerStorage::Never:
            settings->removeValue(name);
            break;
        case CustomerStorage::Untouched:
            break;
        }
    }
    settings->closeSettings();

    ETKeyring *keyring = ETKeyring::instance();
    const QStringList before = inKeyring;
    for (const QString &key : ETCustomerDescription::bankKeys()) {
        const QString name = s_customerSettingsPrefix + key;
        const QString text = value(key);
        // Only a listed key is removed from the keyring. For an empty bank field that was never
        // stored removeAll() returns 0, and the keyring is not asked.
        if (text.isEmpty()) {
            if (inKeyring.removeAll(key) > 0)
                keyring->remove(name);
            continue;
        }
        // A key not yet listed is written without a look; a listed one is read first and written
        // only when the text differs. Entering "12" for the first time writes it, saving "12"
        // again only reads.
        if (!inKeyring.contains(key)) {
            inKeyring.append(key);
            keyring->write(name, text);
        } else if (keyring->read(name) != text) {
            keyring->write(name, text);
        }
    }
    if (inKeyring != before)
        customerStoreKeyringKeys(settings, inKeyring);
}

QString ETCustomer::isoCountry() const
{
    return ETCountryList::instance()->isoCodeForName(value(QStringLiteral("country")));
}

QString ETCustomer::shipIsoCountry() const
{
    return ETCountryList::instance()->isoCodeForName(value(QStringLiteral("shipcountry")));
}

void ETCustomer::readFields(const QDomElement &content)
{
    const QStringList shipping = ETCustomerDescription::shippingKeys();
    for (const QString &key : ETCustomerDescription::allKeys()) {
        if (shipping.contains(key))
            continue;
        const QDomElement field = content.firstChildElement(ETCustomerDescription::protocolName(key));
        if (field.isNull()) {
            // An answer carries the fields its form has (no password, no card of a customer
            // who pays otherwise); the value stays.
            qCDebug(lumoOrder).noquote() << "Feld nicht gefunden: " + key;
            continue;
        }
        // An element that is present but empty does overwrite the value, unlike one that is
        // absent.
        setValue(key, field.text());
    }
}

void ETCustomer::readAddresses(const QDomElement &content)
{
    const QDomElement addresses = content.firstChildElement(QStringLiteral("addresses"));
    for (QDomNode node = addresses.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement data = node.firstChildElement(QStringLiteral("address_data"));
        if (data.attribute(QStringLiteral("type")) != QLatin1String("shipping"))
            continue;
        for (const QString &key : ETCustomerDescription::shippingKeys()) {
            const QString name = ETCustomerDescription::protocolName(key);
            if (!data.hasAttribute(name)) {
                qCDebug(lumoOrder).noquote() << "Feld nicht gefunden: " + key;
                continue;
            }
            // With several shipping addresses each overwrites the attributes it carries, so the
            // later one wins field by field.
            setValue(key, data.attribute(name));
        }
    }
}

void ETCustomer::writeShippingAddress(QDomDocument &, QDomElement &element) const
{
    for (const QString &key : ETCustomerDescription::shippingKeys()) {
        const QString text = value(key);
        if (!text.isEmpty())
            element.setAttribute(ETCustomerDescription::protocolName(key), text);
    }
    // Worked out from the shipping country's name, not stored in the record. A name the country
    // list does not have gives an empty attribute.
    element.setAttribute(QStringLiteral("iso_country"), shipIsoCountry());
}

QString ETCustomer::addressHtml() const
{
    // Escapes each value before the joining, so the line breaks added below stay markup while a
    // less-than sign in a name shows as text.
    const auto field = [this](const char *key) { return value(QString::fromLatin1(key)).toHtmlEscaped(); };
    QString html = field("salutation") + QLatin1Char(' ') + field("firstname") + QLatin1Char(' ') + field("lastname")
        + QStringLiteral("<br>");
    if (!value(QStringLiteral("company_name")).isEmpty())
        html += field("company_name") + QStringLiteral("<br>");
    html += field("street") + QStringLiteral("<br>");
    html += field("zip") + QLatin1Char(' ') + field("city") + QStringLiteral("<br>");
    return html;
}

QString ETCustomer::addressText() const
{
    // Unlike addressHtml() this leaves the company out. An empty field still keeps its line, so
    // the text has five lines in every case.
    const auto field = [this](const char *key) { return value(QString::fromLatin1(key)); };
    return field("salutation") + QLatin1Char('\n') + field("firstname") + QLatin1Char(' ') + field("lastname")
        + QLatin1Char('\n') + field("street") + QLatin1Char('\n') + field("zip") + QLatin1Char(' ') + field("city")
        + QLatin1Char('\n') + field("country");
}

void ETCustomer::dumpValues() const
{
    // The map holds lower-cased keys, so the table is searched ignoring case for the protocol name
    // that decides about the masking.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        // The password check holds the password; it has no protocol name of its own.
        const QString element = it.key() == QLatin1String("passwordcheck")
            ? QStringLiteral("password")
            : ETCustomerDescription::findIgnoringCase(it.key()).protocol;
        qCDebug(lumoOrder).noquote() << it.key() + QStringLiteral(" => ") + redactElementText(element, it.value());
    }
}
