/*
 * Loads the calendar names of every language in one file and picks among them at each call by the
 * application's current locale. A change of locale thus shows in the next lookup without a reload.
 * Day and month lookups share one search, the week label has its own, and the layout families are
 * fixed at construction, independent of the file.
 */
#include "calendar/etcalendariumconfig.h"

#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"

#include <QLocale>

namespace {

// A missing child is a null element, whose attribute is an empty string. The entry still exists
// then, so a lookup returns the empty name and not its fallback word.
QString calendariumNameOf(const QDomElement &parent, const QString &child)
{
    return parent.firstChildElement(child).attribute(QStringLiteral("name"));
}

ETCalendariumNameEntry calendariumNameEntry(const QDomElement &element, const QString &language,
                                            const QString &country, int index)
{
    ETCalendariumNameEntry entry;
    entry.language = language;
    entry.country = country;
    entry.shortName = calendariumNameOf(element, QStringLiteral("shortname"));
    entry.longName = calendariumNameOf(element, QStringLiteral("longname"));
    entry.index = index;
    return entry;
}

} // namespace

ETCalendariumConfig::ETCalendariumConfig()
    : m_layoutGroups({{1, 2, 4, 5, 8}, {3}, {6, 7}})
{
}

ETCalendariumConfig *ETCalendariumConfig::instance()
{
    // The initialiser runs once, and the names are loaded before a caller gets the pointer. load()
    // must not call instance(): re-entering the initialisation of a local static is undefined.
    static ETCalendariumConfig *const s_instance = [] {
        auto *created = new ETCalendariumConfig;
        created->load();
        return created;
    }();
    return s_instance;
}

QLocale ETCalendariumConfig::locale()
{
    return ETApplicationConfig::instance()->locale();
}

void ETCalendariumConfig::load()
{
    readFile(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("international/CalendarWeekNames.xml")));
}

void ETCalendariumConfig::readFile(const QString &path)
{
    // Without clearing, a second read would append behind the old lists, and the old names would
    // keep winning because lookups take the first match.
    m_weekLabels.clear();
    m_dayNames.clear();
    m_monthNames.clear();
    const QDomElement root = readXmlFile(QFileInfo(path));
    for (QDomElement language = root.firstChildElement(QStringLiteral("Language")); !language.isNull();
         language = language.nextSiblingElement(QStringLiteral("Language"))) {
        const QString country = language.attribute(QStringLiteral("country"));
        const QString code = language.attribute(QStringLiteral("language"));

        const QDomElement week = childNamed(language, QStringLiteral("weekname")).toElement();
        if (!week.isNull())
            m_weekLabels.append(calendariumNameEntry(week, code, country, 0));

        const auto readList = [&](const QString &listName, const QString &itemName, QList<NameList> &lists) {
            const QDomElement list = childNamed(language, listName).toElement();
            if (list.isNull())
                return;
            NameList names{code, country, {}};
            // The position in the file alone sets the index: the third "month" gets i = 2 and
            // index 3, March. Leaving one out would shift all that follow.
            const QDomNodeList items = list.elementsByTagName(itemName);
            for (int i = 0; i < items.size(); ++i)
                names.entries.append(calendariumNameEntry(items.at(i).toElement(), code, country, i + 1));
            lists.append(names);
        };
        readList(QStringLiteral("daysofweek"), QStringLiteral("day"), m_dayNames);
        readList(QStringLiteral("monthnames"), QStringLiteral("month"), m_monthNames);
    }
}

// Joins language and country to match the locale's name, so "de" and "DE" answer "de_DE"; another
// country with the same language does not match. If a matching list lacks the index, the search
// goes on to later lists with the same key before it gives the fallback, as for month 13 in lists
// of twelve.
QString ETCalendariumConfig::lookUp(const QList<NameList> &lists, int index, bool longName,
                                    const QString &fallback) const
{
    const QString key = locale().name();
    for (const NameList &list : lists) {
        if (list.language + QLatin1Char('_') + list.country != key)
            continue;
        for (const ETCalendariumNameEntry &entry : list.entries) {
            if (entry.index == index)
                return longName ? entry.longName : entry.shortName;
        }
    }
    return fallback;
}

QString ETCalendariumConfig::dayName(int index) const
{
    return lookUp(m_dayNames, index, true, QStringLiteral("unknown"));
}

QString ETCalendariumConfig::dayShortName(int index) const
{
    return lookUp(m_dayNames, index, false, QStringLiteral("nn"));
}

QString ETCalendariumConfig::monthName(int index) const
{
    return lookUp(m_monthNames, index, true, QStringLiteral("unknown"));
}

QString ETCalendariumConfig::monthShortName(int index) const
{
    return lookUp(m_monthNames, index, false, QStringLiteral("nn"));
}

QString ETCalendariumConfig::weekLabel() const
{
    const QString key = locale().name();
    for (const ETCalendariumNameEntry &entry : m_weekLabels) {
        if (entry.language + QLatin1Char('_') + entry.country == key)
            return entry.shortName;
    }
    return QStringLiteral("KW");
}

QSet<int> ETCalendariumConfig::layoutGroup(int layoutType) const
{
    for (const QSet<int> &group : m_layoutGroups) {
        if (group.contains(layoutType))
            return group;
    }
    return {};
}

bool ETCalendariumConfig::sameLayoutGroup(int a, int b) const
{
    // Types without a family all yield the empty set, so without the emptiness test 0 and 9 would
    // count as related. With it, 1 and 8 match, 3 and 6 do not, and neither does 0 with itself.
    const QSet<int> group = layoutGroup(a);
    return !group.isEmpty() && group == layoutGroup(b);
}
