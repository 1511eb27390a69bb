#include "order/etcountrylist.h"

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"

ETCountryList *ETCountryList::instance()
{
    static ETCountryList *const list = [] {
        auto *created = new ETCountryList;
        created->load();
        return created;
    }();
    return list;
}

void ETCountryList::load()
{
    read(readXmlFile(QFileInfo(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("countrylist.xml"), true))));
}

void ETCountryList::read(const QDomElement &root)
{
    m_countries.clear();
    const QDomElement content =
        root.tagName() == QLatin1String("content") ? root : root.firstChildElement(QStringLiteral("content"));
    for (QDomNode node = content.firstChild(); !node.isNull(); node = node.nextSibling()) {
        m_countries.append({node.firstChildElement(QStringLiteral("name")).text(),
                            node.firstChildElement(QStringLiteral("iso_code")).text(),
                            node.firstChildElement(QStringLiteral("zip_pattern")).text()});
    }
}

QStringList ETCountryList::names() const
{
    QStringList result;
    for (const ETCountry &country : m_countries)
        result.append(country.name);
    return result;
}

QString ETCountryList::isoCodeForName(const QString &name) const
{
    for (const ETCountry &country : m_countries) {
        if (country.name == name)
            return country.isoCode;
    }
    return QString();
}
