/*
 * Keeps one record of customer texts for the whole program, created at the first instance() call,
 * and formats the address from it.
 */
#include "wizard/etcustomer.h"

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
    // The next instance() call then builds a new record; pointers obtained earlier must not be
    // used any more.
    s_customer = nullptr;
}

QString ETCustomer::value(const QString &key) const
{
    // Reading and writing both lower the key, so "ZIP" and "zip" mean one entry.
    return m_fields.value(key.toLower());
}

void ETCustomer::setValue(const QString &key, const QString &text)
{
    if (text.isEmpty())
        m_fields.remove(key.toLower());
    else
        m_fields.insert(key.toLower(), text);
}

QString ETCustomer::addressHtml() const
{
    // Escapes each value, so that a name containing "<" shows as text instead of acting as markup.
    const auto field = [this](const char *key) { return value(QString::fromLatin1(key)).toHtmlEscaped(); };
    QString html = field("salutation") + QLatin1Char(' ') + field("firstname") + QLatin1Char(' ') + field("lastname")
        + QStringLiteral("<br>");
    if (!value(QStringLiteral("company_name")).isEmpty())
        html += field("company_name") + QStringLiteral("<br>");
    html += field("street") + QStringLiteral("<br>");
    html += field("zip") + QLatin1Char(' ') + field("city") + QStringLiteral("<br>");
    return html;
}
