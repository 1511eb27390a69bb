/*
 * Fills the two-way tables between the words in the program's XML files and the numbers the code
 * works with, then answers each lookup from one of them. The constructor loads all the tables
 * through one helper, entry by entry and then the fall-back pair. After that, the public methods
 * only pass their argument to a table, so what a lookup does with a list or an unknown word is
 * decided by the table method it calls and the default set here. Some methods take one word,
 * others a comma-separated list that is ORed into flags or returned as a list of values. The order
 * and the defaults in the constructor are therefore part of the file format.
 */
#include "core/etxmlenumregistry.h"

#include <initializer_list>

// Lives outside the table template so that every instantiation splits lists with the same
// expression. White space after a comma goes with the separator, but white space at the very start
// or end of the text stays in its word, which then names nothing.
const QRegularExpression &etXmlEnumListSeparator()
{
    static const QRegularExpression separator(QStringLiteral(",\\s*"));
    return separator;
}

namespace {

// Entries go in as listed, and that order counts: where two words share a value, the earlier one
// is written for it. Repeating a word would not add an entry but overwrite the value of the first
// one.
template <typename T>
void fill(ETXMLEnumMap<T> &map, std::initializer_list<std::pair<const char *, T>> entries,
          const char *defaultName, T defaultValue)
{
    for (const auto &entry : entries)
        map.add(QString::fromUtf8(entry.first), entry.second);
    // The default name is not entered as a word. Unless it is also listed above, it reads back
    // only because unknown words give the default value: "any" gives 63 in the space classes just
    // as a misspelt word would.
    map.setDefault(QString::fromUtf8(defaultName), defaultValue);
}

// The alignment words carry the toolkit's old flag values; Qt 6 widened its vertical mask
// by the baseline bit, so the numbers are spelled out rather than taken from Qt::.
Qt::Alignment align(int bits)
{
    return Qt::Alignment::fromInt(bits);
}

} // namespace

ETXMLEnumRegistry *ETXMLEnumRegistry::instance()
{
    // Built once, thread-safe by the language's static initialisation; kept until exit.
    static ETXMLEnumRegistry *const registry = new ETXMLEnumRegistry;
    return registry;
}

ETXMLEnumRegistry::ETXMLEnumRegistry()
{
    // Calendars are the number in their name plus 100, so CAL7 (107) stays apart from ALB7 (7).
    // 100 itself is used by no entry and marks an unknown type.
    fill<int>(m_albumTypes,
              {{"ALB6", 6}, {"ALB7", 7}, {"ALB8", 8}, {"ALB9", 9},
               {"ALB13", 13}, {"ALB14", 14}, {"ALB15", 15}, {"ALB16", 16}, {"ALB17", 17},
               {"ALB28", 28}, {"ALB29", 29}, {"ALB30", 30}, {"ALB31", 31}, {"ALB32", 32},
               {"CAL7", 107}, {"CAL8", 108}, {"CAL9", 109}, {"CAL10", 110}, {"CAL11", 111},
               {"CAL12", 112}, {"CAL13", 113}},
              "nicht benannter Typ", 100);

    // The unknown action is both an entry and the default, so value 100 is written in upper case
    // from the entry, while a value not in the table is written as spelled in the default.
    fill<int>(m_actions,
              {{"new", 1}, {"open", 2}, {"info", 3}, {"newgroup", 4}, {"unbekannte Aktion.", 100}},
              "unbekannte Aktion.", 100);

    // An unknown orientation word means no orientation at all, hence 0 and not portrait.
    fill<int>(m_orientations,
              {{"portrait", 1}, {"landscape", 2}, {"landscape_large", 32}, {"quadratic", 4},
               {"portrait_slim", 8}, {"landscape_slim", 16}},
              "portrait", 0);

    fill<int>(m_coverModes,
              {{"ignore_cover", 2}, {"cover_is_1", 1}, {"cover_is_0", 0}, {"calendar_simplex", 3},
               {"calendar_duplex", 4}},
              "cover_is_0", 0);

    // Several words share a value, and the first listed is the one written: 2 becomes
    // HARDCOVERFRONT, even if it was read from "clampcoverfront".
    fill<int>(m_pageTypes,
              {{"spine", 1}, {"hardcoverfront", 2}, {"clampcoverfront", 2}, {"hardcoverback", 4},
               {"clampcoverback", 4}, {"foilcoverfront", 8}, {"foilcoverback", 8}, {"foilcover", 8},
               {"normal", 16}, {"normalpage", 16}, {"empty", 32}, {"emptypage", 32},
               {"normalpages", 16384}, {"simplexmonthcalendar", 32768}, {"duplexmonthcalendar", 4096},
               {"simplexyearcalendar", 8192}, {"calendarfront", 256}, {"calendercoverfront", 256},
               {"calendarback", 512}, {"calendercoverback", 512}, {"cromolinen", 1024},
               {"leather", 2048}, {"fullcover", 64}, {"barcodepage", 128}},
              "unknown", 0);

    fill<int>(m_calendarLayouts,
              {{"CALENDAR_ONE_WEEK_PER_ROW", 1}, {"CALENDAR_TWO_WEEKS", 2}, {"CALENDAR_MONTH_ONLY", 3},
               {"CALENDAR_ONE_DAY_PER_ROW", 4}, {"CALENDAR_ONE_COLUMN_PER_WEEK", 5}, {"CALENDAR_YEAR", 6},
               {"CALENDAR_YEAR_ONLY", 7}, {"CALENDAR_ONE_ROW", 8}},
              "CALENDAR_DEFAULT", 0);

    // CALENDAR_RENDER_COMMENTS is the sum of the four comment flags above it (65536 + 131072 +
    // 262144 + 524288 = 983040). A new comment flag would have to be added to this mask too.
    fill<int>(m_renderFlags,
              {{"CALENDAR_RENDER_YEAR_LONG", 1}, {"CALENDAR_RENDER_YEAR_SHORT", 2},
               {"CALENDAR_RENDER_MONTH_NUMBER", 16}, {"CALENDAR_RENDER_MONTH_SHORT", 32},
               {"CALENDAR_RENDER_MONTH_LONG", 64}, {"CALENDAR_RENDER_TITLE", 256},
               {"CALENDAR_RENDER_DAYS", 512}, {"CALENDAR_RENDER_WEEK_OF_YEAR", 1024},
               {"CALENDAR_RENDER_DAYS_OF_WEEK", 2048}, {"CALENDAR_RENDER_YEARS", 4096},
               {"CALENDAR_RENDER_BORDERS", 8192}, {"CALENDAR_RENDER_ALL_YEARS", 16384},
               {"CALENDAR_RENDER_YEAR_SCHOOL", 32768}, {"CALENDAR_RENDER_COMMENTS_SEPARATE", 65536},
               {"CALENDAR_RENDER_COMMENTS_ON_TOP", 131072},
               {"CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_HORIZONTAL", 262144},
               {"CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_VERTICAL", 524288},
               {"CALENDAR_RENDER_COMMENTS", 983040}, {"CALENDAR_RENDER_NOTHING", 0}},
              "CALENDAR_RENDER_NOTHING", 0);

    // "UNKNKWON" is the word the calendar files have always carried for 0.
    fill<int>(m_cellTypes,
              {{"CALENDAR_CELL_TYPE_TITLE", 1}, {"CALENDAR_CELL_TYPE_WEEKDAY", 2},
               {"CALENDAR_CELL_TYPE_SATURDAY", 3}, {"CALENDAR_CELL_TYPE_SUNDAY", 4},
               {"CALENDAR_CELL_TYPE_SPECIAL_DAY", 5}, {"CALENDAR_CELL_TYPE_COMMENT", 6},
               {"CALENDAR_CELL_TYPE_EMPTY", 7}, {"CALENDAR_CELL_TYPE_EXTRA_INFORMATION", 8},
               {"CALENDAR_CELL_TYPE_HEAD_WEEKDAY", 9}, {"CALENDAR_CELL_TYPE_HEAD_SATURDAY", 10},
               {"CALENDAR_CELL_TYPE_HEAD_SUNDAY", 11}, {"CALENDAR_CELL_TYPE_HEAD_EMPTY", 12},
               {"CALENDAR_CELL_TYPE_DAY_OF_WEEK", 13}, {"CALENDAR_CELL_TYPE_WEEK_OF_YEAR", 14},
               {"CALENDAR_CELL_TYPE_MONTH", 15}, {"CALENDAR_CELL_TYPE_YEAR", 16}},
              "CALENDAR_CELL_UNKNKWON", 0);

    fill<int>(m_calendarAreas, {{"CALENDAR_AREA_RECT", 0}, {"CALENDAR_AREA_CIRCLE", 1}},
              "CALENDAR_AREA_RECT", 0);

    // An unknown or empty alignment word means left alignment.
    fill<Qt::Alignment>(m_alignments,
                        {{"alignleft", align(1)}, {"alignleading", align(1)}, {"alignright", align(2)},
                         {"aligntrailing", align(2)}, {"alignhcenter", align(4)},
                         {"alignjustify", align(8)}, {"alignabsolute", align(16)},
                         {"alignhorizontal_mask", align(31)}, {"aligntop", align(32)},
                         {"alignbottom", align(64)}, {"alignvcenter", align(128)},
                         {"alignvertical_mask", align(224)}, {"aligncenter", align(132)}},
                        "unknown", align(1));

    // CALENDER_BORDER_ALL is the OR of the four sides, 1 + 2 + 4 + 8 = 15. The word for no border
    // is only the default name and gives 0 like any unknown word.
    fill<int>(m_borders,
              {{"CALENDER_BORDER_LEFT", 1}, {"CALENDER_BORDER_RIGHT", 2}, {"CALENDER_BORDER_TOP", 4},
               {"CALENDER_BORDER_BOTTOM", 8}, {"CALENDER_BORDER_ALL", 15}},
              "CALENDER_BORDER_NONE", 0);

    fill<int>(m_selectionCategories, {{"layout", 2}, {"background", 1}, {"invisible", 0}},
              "invisible", 0);

    fill<int>(m_templateTypes,
              {{"frame", 1}, {"card", 1}, {"game", 2}, {"fotobook", 4}, {"gift", 8}, {"invisible", 32},
               {"fotobookpreview", 64}, {"calendarpreview", 128}, {"yearcalendar", 128},
               {"calendar", 256}},
              "unknown", 0);

    // Unlike most flag tables here, the default is a real bit: an unknown word in a list adds
    // "left", so "top, xyz" gives 16 | 1 = 17, and an empty text gives 1.
    fill<int>(m_placements,
              {{"left", 1}, {"right", 2}, {"middle", 4}, {"fullpage", 8}, {"top", 16}, {"bottom", 32},
               {"center", 64}},
              "unknown", 1);

    // "normal" is every class but 900cm2; "xl" is 900cm2 alone.
    fill<int>(m_spaceClasses,
              {{"200cm2", 1}, {"300cm2", 2}, {"400cm2", 4}, {"600cm2", 8}, {"900cm2", 16},
               {"1200cm2", 32}, {"normal", 47}, {"xl", 16}},
              "any", 63);

    // An unknown word adds the gift bit: "hardcover, xyz" gives 2 | 128 = 130.
    fill<int>(m_bindings,
              {{"clamp", 1}, {"hardcover", 2}, {"softcover", 4}, {"foil", 8}, {"calendar_simplex", 16},
               {"calendar_dupex", 32}, {"calendar_one_page", 64}, {"gift", 128}, {"booklet", 256},
               {"cromolinen", 512}, {"leather", 1024}},
              "gift", 128);
}

int ETXMLEnumRegistry::albumType(const QString &name) const
{
    return m_albumTypes.valueForName(name);
}

QString ETXMLEnumRegistry::albumTypeName(int value) const
{
    return m_albumTypes.nameForValue(value);
}

int ETXMLEnumRegistry::action(const QString &name) const
{
    return m_actions.valueForName(name);
}

int ETXMLEnumRegistry::orientation(const QString &name) const
{
    return m_orientations.valueForName(name);
}

int ETXMLEnumRegistry::coverMode(const QString &name) const
{
    return m_coverModes.valueForName(name);
}

// Takes the whole text as one word; a list such as "normal, spine" names nothing here and gives 0.
int ETXMLEnumRegistry::pageType(const QString &name) const
{
    return m_pageTypes.valueForName(name);
}

// Keeps one value per word in the order of the text, duplicates and unknown words (0) included:
// "normal, spine" gives 16 and 1.
QList<int> ETXMLEnumRegistry::pageTypes(const QString &text) const
{
    return m_pageTypes.valuesForNames(text);
}

int ETXMLEnumRegistry::calendarLayout(const QString &name) const
{
    return m_calendarLayouts.valueForName(name);
}

QString ETXMLEnumRegistry::calendarLayoutName(int value) const
{
    return m_calendarLayouts.nameForValue(value);
}

int ETXMLEnumRegistry::renderFlags(const QString &text) const
{
    return m_renderFlags.flagsForNames(text);
}

// Zero gives an empty text, not CALENDAR_RENDER_NOTHING, since only single bits are written; the
// empty text reads back as 0.
QString ETXMLEnumRegistry::renderFlagNames(int flags) const
{
    return m_renderFlags.namesForFlags(flags);
}

int ETXMLEnumRegistry::cellType(const QString &name) const
{
    return m_cellTypes.valueForName(name);
}

QString ETXMLEnumRegistry::cellTypeName(int value) const
{
    return m_cellTypes.nameForValue(value);
}

int ETXMLEnumRegistry::calendarArea(const QString &name) const
{
    return m_calendarAreas.valueForName(name);
}

QString ETXMLEnumRegistry::calendarAreaName(int value) const
{
    return m_calendarAreas.nameForValue(value);
}

// An unknown word adds the left bit to the others instead of being skipped. "alignright,
// alignvcenter" gives 2 | 128 = 130.
Qt::Alignment ETXMLEnumRegistry::alignment(const QString &text) const
{
    return m_alignments.flagsForNames(text);
}

// Combined words come back as their parts: 132, read from "aligncenter", is written
// ALIGNHCENTER,ALIGNVCENTER.
QString ETXMLEnumRegistry::alignmentNames(Qt::Alignment flags) const
{
    return m_alignments.namesForFlags(flags);
}

int ETXMLEnumRegistry::borders(const QString &text) const
{
    return m_borders.flagsForNames(text);
}

QString ETXMLEnumRegistry::borderNames(int flags) const
{
    return m_borders.namesForFlags(flags);
}

int ETXMLEnumRegistry::selectionCategory(const QString &name) const
{
    return m_selectionCategories.valueForName(name);
}

int ETXMLEnumRegistry::templateTypes(const QString &text) const
{
    return m_templateTypes.flagsForNames(text);
}

int ETXMLEnumRegistry::placements(const QString &text) const
{
    return m_placements.flagsForNames(text);
}

// An empty text counts as one unknown word and gives 63, all six classes, so a missing restriction
// admits every size. An unknown word in a list widens it to all classes as well.
int ETXMLEnumRegistry::spaceClasses(const QString &text) const
{
    return m_spaceClasses.flagsForNames(text);
}

int ETXMLEnumRegistry::bindings(const QString &text) const
{
    return m_bindings.flagsForNames(text);
}
