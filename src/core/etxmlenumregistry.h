#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <Qt>

#include <type_traits>
#include <utility>

// The XML words of list attributes are separated by a comma and any white space after it.
// White space before a comma stays part of the word on purpose: such a word names nothing.
const QRegularExpression &etXmlEnumListSeparator();

// One two-way table between the words of an XML vocabulary and the values the program
// works with. T is an integer, an enumeration or a QFlags type.
//
// Names are matched without regard to letter case and written in upper case. Entries are
// kept in the order they were added, so that the word chosen for a value shared by two
// names, and the word order written for a flag set, are the same in every run.
template <typename T>
class ETXMLEnumMap
{
public:
    ETXMLEnumMap() = default;

    // Stores the name (upper-cased) with the value; a name already present gets the new
    // value in its old place.
    void add(const QString &name, T value)
    {
        const QString key = name.toUpper();
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) {
            m_entries[*found].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    // The name is kept in the letter case given: it is what an unknown value writes.
    void setDefault(const QString &name, T value)
    {
        m_defaultName = name;
        m_defaultValue = value;
    }

    QString defaultName() const { return m_defaultName; }
    T defaultValue() const { return m_defaultValue; }

    // Entries in the order they were added, names upper-cased.
    const QList<std::pair<QString, T>> &entries() const { return m_entries; }

    T valueForName(const QString &name) const
    {
        const auto found = m_index.constFind(name.toUpper());
        return found == m_index.constEnd() ? m_defaultValue : m_entries.at(*found).second;
    }

    QString nameForValue(T value) const
    {
        for (const auto &entry : m_entries) {
            if (entry.second == value)
                return entry.first;
        }
        return m_defaultName;
    }

    // OR of the values of a word list; a word that names nothing ORs in the default value.
    T flagsForNames(const QString &text) const
    {
        T flags{};
        for (const QString &part : splitList(text))
            flags |= valueForName(part);
        return flags;
    }

    QList<T> valuesForNames(const QString &text) const
    {
        QList<T> values;
        for (const QString &part : splitList(text))
            values.append(valueForName(part));
        return values;
    }

    // The names of the single-bit entries set in the flags, joined by ",". Mask entries
    // (several bits) are never written; their bits are written one by one instead, so
    // reading the text back gives the same flags.
    QString namesForFlags(T flags) const
    {
        const qint64 bits = toBits(flags);
        QStringList names;
        for (const auto &entry : m_entries) {
            const qint64 bit = toBits(entry.second);
            if (bit > 0 && (bit & (bit - 1)) == 0 && (bits & bit) != 0)
                names.append(nameForValue(entry.second));
        }
        return names.join(QLatin1Char(','));
    }

private:
    static QStringList splitList(const QString &text)
    {
        return text.split(etXmlEnumListSeparator(), Qt::KeepEmptyParts);
    }

    static qint64 toBits(T value)
    {
        if constexpr (std::is_integral_v<T>)
            return qint64(value);
        else if constexpr (std::is_enum_v<T>)
            return qint64(static_cast<std::underlying_type_t<T>>(value));
        else
            return qint64(value.toInt());
    }

    QList<std::pair<QString, T>> m_entries;
    QHash<QString, qsizetype> m_index;
    QString m_defaultName;
    T m_defaultValue{};
};

// The word tables of the program's XML vocabularies (product types, start screen,
// templates, calendar grid). Filled once on first use, read-only afterwards, never
// destroyed; lookups take no lock.
class ETXMLEnumRegistry
{
public:
    static ETXMLEnumRegistry *instance();

    int albumType(const QString &name) const;
    QString albumTypeName(int value) const;
    int action(const QString &name) const;
    int orientation(const QString &name) const;
    int coverMode(const QString &name) const;
    int pageType(const QString &name) const;
    QList<int> pageTypes(const QString &text) const;
    int calendarLayout(const QString &name) const;
    QString calendarLayoutName(int value) const;
    int renderFlags(const QString &text) const;
    QString renderFlagNames(int flags) const;
    int cellType(const QString &name) const;
    QString cellTypeName(int value) const;
    int calendarArea(const QString &name) const;
    QString calendarAreaName(int value) const;
    Qt::Alignment alignment(const QString &text) const;
    QString alignmentNames(Qt::Alignment flags) const;
    int borders(const QString &text) const;
    QString borderNames(int flags) const;
    int selectionCategory(const QString &name) const;
    int templateTypes(const QString &text) const;
    int placements(const QString &text) const;
    int spaceClasses(const QString &text) const;
    int bindings(const QString &text) const;

    // The tables themselves, for writers that need the other direction.
    const ETXMLEnumMap<int> &albumTypeTable() const { return m_albumTypes; }
    const ETXMLEnumMap<int> &actionTable() const { return m_actions; }
    const ETXMLEnumMap<int> &orientationTable() const { return m_orientations; }
    const ETXMLEnumMap<int> &coverModeTable() const { return m_coverModes; }
    const ETXMLEnumMap<int> &pageTypeTable() const { return m_pageTypes; }
    const ETXMLEnumMap<int> &calendarLayoutTable() const { return m_calendarLayouts; }
    const ETXMLEnumMap<int> &renderFlagTable() const { return m_renderFlags; }
    const ETXMLEnumMap<int> &cellTypeTable() const { return m_cellTypes; }
    const ETXMLEnumMap<int> &calendarAreaTable() const { return m_calendarAreas; }
    const ETXMLEnumMap<Qt::Alignment> &alignmentTable() const { return m_alignments; }
    const ETXMLEnumMap<int> &borderTable() const { return m_borders; }
    const ETXMLEnumMap<int> &selectionCategoryTable() const { return m_selectionCategories; }
    const ETXMLEnumMap<int> &templateTypeTable() const { return m_templateTypes; }
    const ETXMLEnumMap<int> &placementTable() const { return m_placements; }
    const ETXMLEnumMap<int> &spaceClassTable() const { return m_spaceClasses; }
    const ETXMLEnumMap<int> &bindingTable() const { return m_bindings; }

private:
    ETXMLEnumRegistry();
    ETXMLEnumRegistry(const ETXMLEnumRegistry &) = delete;
    ETXMLEnumRegistry &operator=(const ETXMLEnumRegistry &) = delete;

    ETXMLEnumMap<int> m_albumTypes;
    ETXMLEnumMap<int> m_actions;
    ETXMLEnumMap<int> m_orientations;
    ETXMLEnumMap<int> m_coverModes;
    ETXMLEnumMap<int> m_pageTypes;
    ETXMLEnumMap<int> m_calendarLayouts;
    ETXMLEnumMap<int> m_renderFlags;
    ETXMLEnumMap<int> m_cellTypes;
    ETXMLEnumMap<int> m_calendarAreas;
    ETXMLEnumMap<Qt::Alignment> m_alignments;
    ETXMLEnumMap<int> m_borders;
    ETXMLEnumMap<int> m_selectionCategories;
    ETXMLEnumMap<int> m_templateTypes;
    ETXMLEnumMap<int> m_placements;
    ETXMLEnumMap<int> m_spaceClasses;
    ETXMLEnumMap<int> m_bindings;
};
