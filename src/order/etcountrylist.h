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
// unreadable file gives an empty list, and every lookup then answers an empty text. Names
// are compared exactly; the first country of a name answers for it.
class ETCountryList
{
public:
    // More countries than this are not read.
    static constexpr int maxCountries = 1000;

    static ETCountryList *instance();
    // Test-only: the next instance() reads the file anew.
    static void resetForTests();

    void load();
    // Empties the list, then one country per child of the content element (the root itself
    // when it is named "content", else its child "content"). A postcode pattern that does
    // not compile is logged and read as none.
    void read(const QDomElement &root);

    QStringList names() const;
    // The country of the configured primary ISO code; else the first country; empty when
    // the list is empty.
    QString defaultCountryName() const;
    // The ISO code of the first country of that name; empty when none.
    QString isoCodeForName(const QString &name) const;
    // The postcode pattern of the first country of that name; empty when none.
    QString zipPatternForName(const QString &name) const;
    // One line "name, ISO code, pattern" per country.
    QString toText() const;

private:
    ETCountryList() = default;

    const ETCountry *countryNamed(const QString &name) const;

    QList<ETCountry> m_countries;
};
