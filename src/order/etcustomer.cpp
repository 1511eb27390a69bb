#include "order/etcustomer.h"

#include "order/etcountrylist.h"
#include "order/etcustomerdescription.h"

#include <QDebug>

namespace {

ETCustomer *s_customer = nullptr;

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

ETCustomer::ETCustomer()
{
    for (const QString &key : ETCustomerDescription::allKeys())
        m_values.insert(key.toLower(), QString());
}

QString ETCustomer::value(const QString &key) const
{
    return m_values.value(key.toLower());
}

void ETCustomer::setValue(const QString &key, const QString &value)
{
    m_values.insert(key.toLower(), value);
}

void ETCustomer::clear()
{
    for (const QString &key : ETCustomerDescription::allKeys())
        m_values.insert(key.toLower(), QString());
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
        const QDomElement field = content.firstChildElement(ETCustomerDescription::find(key).protocolName);
        if (field.isNull()) {
            qWarning().noquote() << "Feld nicht gefunden: " + key;
            continue;
        }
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
            const QString name = ETCustomerDescription::find(key).protocolName;
            if (!data.hasAttribute(name)) {
                qWarning().noquote() << "Feld nicht gefunden: " + key;
                continue;
            }
            setValue(key, data.attribute(name));
        }
    }
}

void ETCustomer::writeShippingAddress(QDomDocument &, QDomElement &element) const
{
    for (const QString &key : ETCustomerDescription::shippingKeys()) {
        const QString text = value(key);
        if (!text.isEmpty())
            element.setAttribute(ETCustomerDescription::find(key).protocolName, text);
    }
    element.setAttribute(QStringLiteral("iso_country"), shipIsoCountry());
}

QString ETCustomer::addressHtml() const
{
    const auto field = [this](const char *key) { return value(QString::fromLatin1(key)).toHtmlEscaped(); };
    QString html = field("salutation") + QLatin1Char(' ') + field("firstname") + QLatin1Char(' ') + field("lastname")
        + QStringLiteral("<br>");
    if (!value(QStringLiteral("company_name")).isEmpty())
        html += field("company_name") + QStringLiteral("<br>");
    html += field("street") + QStringLiteral("<br>");
    html += field("zip") + QLatin1Char(' ') + field("city") + QStringLiteral("<br>");
    return html;
}

void ETCustomer::dumpValues() const
{
    static const QStringList secret = {QStringLiteral("password"), QStringLiteral("passwordcheck"),
                                       QStringLiteral("securitya"), QStringLiteral("cardnumber"),
                                       QStringLiteral("cardvalidationcode"), QStringLiteral("account")};
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const bool masked = secret.contains(it.key()) && !it.value().isEmpty();
        qDebug().noquote() << it.key() + QStringLiteral(" => ") + (masked ? QStringLiteral("****") : it.value());
    }
}
