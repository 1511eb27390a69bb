/*
 * Turns an XML country file into a list and answers lookups from a country's name to its ISO code
 * and postcode pattern by linear search. instance() makes and loads the list under a mutex on the
 * first call; read() replaces the whole content. The lookups take no lock, so the list must not be
 * read anew while another thread may be using it.
 */
#include "order/etcountrylist.h"

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "order/etcustomerconfig.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// The upload thread reads the list too (the ISO codes of the customer's countries).
QMutex s_countryListMutex;
ETCountryList *s_countryList = nullptr;

} // namespace

ETCountryList *ETCountryList::instance()
{
    // The lock covers load() too, so a second thread gets the list only once it is filled. The
    // mutex is not recursive: nothing that load() calls may come back to instance().
    QMutexLocker lock(&s_countryListMutex);
    if (!s_countryList) {
        s_countryList = new ETCountryList;
        s_countryList->load();
    }
    return s_countryList;
}

void ETCountryList::resetForTests()
{
    QMutexLocker lock(&s_countryListMutex);
    delete s_countryList;
    s_countryList = nullptr;
}

void ETCountryList::load()
{
    read(readXmlFile(QFileInfo(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("countrylist.xml"), true))));
}

void ETCountryList::read(const QDomElement &root)
{
    m_countries.clear();
    // A null root has no such child, so the loop below does not run and the list stays empty.
    const QDomElement content =
        root.tagName() == QLatin1String("content") ? root : root.firstChildElement(QStringLiteral("content"));
    for (QDomNode node = content.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Tested before the append: the 1000th country is still taken, the 1001st child ends the
        // reading with one warning.
        if (m_countries.size() >= maxCountries) {
            qWarning().noquote() << QStringLiteral("countrylist.xml: more than %1 countries, the rest is not read")
                                        .arg(maxCountries);
            break;
        }
        ETCountry country{node.firstChildElement(QStringLiteral("name")).text(),
                          node.firstChildElement(QStringLiteral("iso_code")).text(),
                          node.firstChildElement(QStringLiteral("zip_pattern")).text()};
        // A pattern that does not compile checks nothing; read as none, it leaves the
        // postcode field the pattern it had.
        const QRegularExpression pattern(country.zipPattern);
        // An empty pattern compiles, so a country without a zip_pattern passes here unlogged.
        if (!pattern.isValid()) {
            qWarning().noquote() << QStringLiteral("countrylist.xml: the postcode pattern of %1 does not compile: %2")
                                        .arg(country.name, pattern.errorString());
            country.zipPattern.clear();
        }
        m_countries.append(country);
    }
}

QStringList ETCountryList::names() const
{
    QStringList result;
    for (const ETCountry &country : m_countries)
        result.append(country.name);
    return result;
}

QString ETCountryList::defaultCountryName() const
{
    if (m_countries.isEmpty())
        return QString();
    const QString primary = ETCustomerConfig::instance()->primaryCountry();
    // A configured code that no country carries falls through to the first country, just as no
    // code does. The comparison is case-sensitive: "de" does not find "DE".
    if (!primary.isEmpty()) {
        for (const ETCountry &country : m_countries) {
            if (country.isoCode == primary)
                return country.name;
        }
    }
    return m_countries.first().name;
}

// The pointer leads into m_countries and holds only until read() changes the list; the callers
// copy the text out at once.
const ETCountry *ETCountryList::countryNamed(const QString &name) const
{
    for (const ETCountry &country : m_countries) {
        if (country.name == name)
            return &country;
    }
    return nullptr;
}

QString ETCountryList::isoCodeForName(const QString &name) const
{
    const ETCountry *country = countryNamed(name);
    return country ? country->isoCode : QString();
}

QString ETCountryList::zipPatternForName(const QString &name) const
{
    const ETCountry *country = countryNamed(name);
    return country ? country->zipPattern : QString();
}

QString ETCountryList::toText() const
{
    QString text;
    for (const ETCountry &country : m_countries)
        text += QStringLiteral("%1, %2, %3\n").arg(country.name, country.isoCode, country.zipPattern);
    return text;
}
