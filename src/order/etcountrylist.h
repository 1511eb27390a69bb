#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

// One country of "countrylist.xml": the name shown and stored, the ISO code sent to the
// order server and the pattern of its postal codes.
struct ETCountry
{
    QString name;
    QString isoCode;
    QString zipPattern;
};

// The countries of "countrylist.xml" in file order, read once on first use. A missing or
// unreadable file gives an empty list, and every lookup then answers an empty text.
class ETCountryList
{
public:
    static ETCountryList *instance();

    void load();
    // Empties the list, then one country per child of the content element (the root itself
    // when it is named "content", else its child "content").
    void read(const QDomElement &root);

    QStringList names() const;
    // The ISO code of the first country of that name (exact); empty when none.
    QString isoCodeForName(const QString &name) const;

private:
    ETCountryList() = default;

    QList<ETCountry> m_countries;
};
