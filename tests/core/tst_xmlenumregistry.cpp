/*
 * Checks that words from the XML files and their numeric values translate into each other, through
 * ETXMLEnumRegistry and its ETXMLEnumMap tables. The expected words sit in one static list,
 * tables(), which some _data slots turn into rows; table() then finds the registry's map for a
 * row's id and wraps it in a TableView, so one test body serves maps of different value types.
 * Rows for comma lists, flag texts and single calls are written by hand and dispatched by name
 * through a hash of lambdas. The last two tests build maps of their own. A new registry table
 * needs the same id in tables() and in table().
 */
#include "lumotest.h"

#include "core/etxmlenumregistry.h"

#include <functional>
#include <vector>

namespace {

// One expected entry of a map. An alias is a Word of its own with a shared value: "card" and
// "frame" both carry 1, and both expect "FRAME" back, so "card" reads in but is not written out.
struct Word
{
    const char *name;
    int value;
    const char *written; // what nameForValue gives for the value
};

// The expected content of one registry map, plus what it answers for input it doesn't know.
struct Table
{
    // Must equal a key in table(), and in the reader or writer hashes where hand-written rows use
    // it; it also becomes part of the row name in the test output.
    const char *id;
    std::vector<Word> words;
    // Compared in exactly this case, and it need not be one of the words: "any" for spaceClasses
    // is not in its list.
    const char *defaultName;
    // Independent of the value the default name has as a word. For orientations, "portrait" reads
    // as 1, while an unknown word gives 0.
    int defaultValue;
};

// The vocabularies exactly as the XML files use them. "written" is the first name that
// carries the value, upper-cased.
const std::vector<Table> &tables()
{
    // Built on the first call and kept, so the references handed out stay valid for the whole run.
    // Words are compared letter for letter, so a spelling here can change only together with the
    // registry's. Several values are sums of bits from the same table: "aligncenter" 132 is 4 +
    // 128, "CALENDAR_RENDER_COMMENTS" 983040 is 65536 + 131072 + 262144 + 524288, and the space
    // class "normal" 47 is 1 + 2 + 4 + 8 + 32, leaving out 16.
    static const std::vector<Table> all = {
        {"albumTypes",
         {{"ALB6", 6, "ALB6"}, {"ALB7", 7, "ALB7"}, {"ALB8", 8, "ALB8"}, {"ALB9", 9, "ALB9"},
          {"ALB13", 13, "ALB13"}, {"ALB14", 14, "ALB14"}, {"ALB15", 15, "ALB15"},
          {"ALB16", 16, "ALB16"}, {"ALB17", 17, "ALB17"}, {"ALB28", 28, "ALB28"},
          {"ALB29", 29, "ALB29"}, {"ALB30", 30, "ALB30"}, {"ALB31", 31, "ALB31"},
          {"ALB32", 32, "ALB32"}, {"CAL7", 107, "CAL7"}, {"CAL8", 108, "CAL8"},
          {"CAL9", 109, "CAL9"}, {"CAL10", 110, "CAL10"}, {"CAL11", 111, "CAL11"},
          {"CAL12", 112, "CAL12"}, {"CAL13", 113, "CAL13"}},
         "nicht benannter Typ", 100},
        {"actions",
         {{"new", 1, "NEW"}, {"open", 2, "OPEN"}, {"info", 3, "INFO"}, {"newgroup", 4, "NEWGROUP"},
          {"unbekannte Aktion.", 100, "UNBEKANNTE AKTION."}},
         "unbekannte Aktion.", 100},
        {"orientations",
         {{"portrait", 1, "PORTRAIT"}, {"landscape", 2, "LANDSCAPE"},
          {"landscape_large", 32, "LANDSCAPE_LARGE"}, {"quadratic", 4, "QUADRATIC"},
          {"portrait_slim", 8, "PORTRAIT_SLIM"}, {"landscape_slim", 16, "LANDSCAPE_SLIM"}},
         "portrait", 0},
        {"coverModes",
         {{"ignore_cover", 2, "IGNORE_COVER"}, {"cover_is_1", 1, "COVER_IS_1"},
          {"cover_is_0", 0, "COVER_IS_0"}, {"calendar_simplex", 3, "CALENDAR_SIMPLEX"},
          {"calendar_duplex", 4, "CALENDAR_DUPLEX"}},
         "cover_is_0", 0},
        {"pageTypes",
         {{"spine", 1, "SPINE"}, {"hardcoverfront", 2, "HARDCOVERFRONT"},
          {"clampcoverfront", 2, "HARDCOVERFRONT"}, {"hardcoverback", 4, "HARDCOVERBACK"},
          {"clampcoverback", 4, "HARDCOVERBACK"}, {"foilcoverfront", 8, "FOILCOVERFRONT"},
          {"foilcoverback", 8, "FOILCOVERFRONT"}, {"foilcover", 8, "FOILCOVERFRONT"},
          {"normal", 16, "NORMAL"}, {"normalpage", 16, "NORMAL"}, {"empty", 32, "EMPTY"},
          {"emptypage", 32, "EMPTY"}, {"normalpages", 16384, "NORMALPAGES"},
          {"simplexmonthcalendar", 32768, "SIMPLEXMONTHCALENDAR"},
          {"duplexmonthcalendar", 4096, "DUPLEXMONTHCALENDAR"},
          {"simplexyearcalendar", 8192, "SIMPLEXYEARCALENDAR"},
          {"calendarfront", 256, "CALENDARFRONT"}, {"calendercoverfront", 256, "CALENDARFRONT"},
          {"calendarback", 512, "CALENDARBACK"}, {"calendercoverback", 512, "CALENDARBACK"},
          {"cromolinen", 1024, "CROMOLINEN"}, {"leather", 2048, "LEATHER"},
          {"fullcover", 64, "FULLCOVER"}, {"barcodepage", 128, "BARCODEPAGE"}},
         "unknown", 0},
        {"calendarLayouts",
         {{"CALENDAR_ONE_WEEK_PER_ROW", 1, "CALENDAR_ONE_WEEK_PER_ROW"},
          {"CALENDAR_TWO_WEEKS", 2, "CALENDAR_TWO_WEEKS"},
          {"CALENDAR_MONTH_ONLY", 3, "CALENDAR_MONTH_ONLY"},
          {"CALENDAR_ONE_DAY_PER_ROW", 4, "CALENDAR_ONE_DAY_PER_ROW"},
          {"CALENDAR_ONE_COLUMN_PER_WEEK", 5, "CALENDAR_ONE_COLUMN_PER_WEEK"},
          {"CALENDAR_YEAR", 6, "CALENDAR_YEAR"}, {"CALENDAR_YEAR_ONLY", 7, "CALENDAR_YEAR_ONLY"},
          {"CALENDAR_ONE_ROW", 8, "CALENDAR_ONE_ROW"}},
         "CALENDAR_DEFAULT", 0},
        {"renderFlags",
         {{"CALENDAR_RENDER_YEAR_LONG", 1, "CALENDAR_RENDER_YEAR_LONG"},
          {"CALENDAR_RENDER_YEAR_SHORT", 2, "CALENDAR_RENDER_YEAR_SHORT"},
          {"CALENDAR_RENDER_MONTH_NUMBER", 16, "CALENDAR_RENDER_MONTH_NUMBER"},
          {"CALENDAR_RENDER_MONTH_SHORT", 32, "CALENDAR_RENDER_MONTH_SHORT"},
          {"CALENDAR_RENDER_MONTH_LONG", 64, "CALENDAR_RENDER_MONTH_LONG"},
          {"CALENDAR_RENDER_TITLE", 256, "CALENDAR_RENDER_TITLE"},
          {"CALENDAR_RENDER_DAYS", 512, "CALENDAR_RENDER_DAYS"},
          {"CALENDAR_RENDER_WEEK_OF_YEAR", 1024, "CALENDAR_RENDER_WEEK_OF_YEAR"},
          {"CALENDAR_RENDER_DAYS_OF_WEEK", 2048, "CALENDAR_RENDER_DAYS_OF_WEEK"},
          {"CALENDAR_RENDER_YEARS", 4096, "CALENDAR_RENDER_YEARS"},
          {"CALENDAR_RENDER_BORDERS", 8192, "CALENDAR_RENDER_BORDERS"},
          {"CALENDAR_RENDER_ALL_YEARS", 16384, "CALENDAR_RENDER_ALL_YEARS"},
          {"CALENDAR_RENDER_YEAR_SCHOOL", 32768, "CALENDAR_RENDER_YEAR_SCHOOL"},
          {"CALENDAR_RENDER_COMMENTS_SEPARATE", 65536, "CALENDAR_RENDER_COMMENTS_SEPARATE"},
          {"CALENDAR_RENDER_COMMENTS_ON_TOP", 131072, "CALENDAR_RENDER_COMMENTS_ON_TOP"},
          {"CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_HORIZONTAL", 262144,
           "CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_HORIZONTAL"},
          {"CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_VERTICAL", 524288,
           "CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_VERTICAL"},
          {"CALENDAR_RENDER_COMMENTS", 983040, "CALENDAR_RENDER_COMMENTS"},
          {"CALENDAR_RENDER_NOTHING", 0, "CALENDAR_RENDER_NOTHING"}},
         "CALENDAR_RENDER_NOTHING", 0},
        {"cellTypes",
         {{"CALENDAR_CELL_TYPE_TITLE", 1, "CALENDAR_CELL_TYPE_TITLE"},
          {"CALENDAR_CELL_TYPE_WEEKDAY", 2, "CALENDAR_CELL_TYPE_WEEKDAY"},
          {"CALENDAR_CELL_TYPE_SATURDAY", 3, "CALENDAR_CELL_TYPE_SATURDAY"},
          {"CALENDAR_CELL_TYPE_SUNDAY", 4, "CALENDAR_CELL_TYPE_SUNDAY"},
          {"CALENDAR_CELL_TYPE_SPECIAL_DAY", 5, "CALENDAR_CELL_TYPE_SPECIAL_DAY"},
          {"CALENDAR_CELL_TYPE_COMMENT", 6, "CALENDAR_CELL_TYPE_COMMENT"},
          {"CALENDAR_CELL_TYPE_EMPTY", 7, "CALENDAR_CELL_TYPE_EMPTY"},
          {"CALENDAR_CELL_TYPE_EXTRA_INFORMATION", 8, "CALENDAR_CELL_TYPE_EXTRA_INFORMATION"},
          {"CALENDAR_CELL_TYPE_HEAD_WEEKDAY", 9, "CALENDAR_CELL_TYPE_HEAD_WEEKDAY"},
          {"CALENDAR_CELL_TYPE_HEAD_SATURDAY", 10, "CALENDAR_CELL_TYPE_HEAD_SATURDAY"},
          {"CALENDAR_CELL_TYPE_HEAD_SUNDAY", 11, "CALENDAR_CELL_TYPE_HEAD_SUNDAY"},
          {"CALENDAR_CELL_TYPE_HEAD_EMPTY", 12, "CALENDAR_CELL_TYPE_HEAD_EMPTY"},
          {"CALENDAR_CELL_TYPE_DAY_OF_WEEK", 13, "CALENDAR_CELL_TYPE_DAY_OF_WEEK"},
          {"CALENDAR_CELL_TYPE_WEEK_OF_YEAR", 14, "CALENDAR_CELL_TYPE_WEEK_OF_YEAR"},
          {"CALENDAR_CELL_TYPE_MONTH", 15, "CALENDAR_CELL_TYPE_MONTH"},
          {"CALENDAR_CELL_TYPE_YEAR", 16, "CALENDAR_CELL_TYPE_YEAR"}},
         "CALENDAR_CELL_UNKNKWON", 0},
        {"calendarAreas",
         {{"CALENDAR_AREA_RECT", 0, "CALENDAR_AREA_RECT"},
          {"CALENDAR_AREA_CIRCLE", 1, "CALENDAR_AREA_CIRCLE"}},
         "CALENDAR_AREA_RECT", 0},
        {"alignments",
         {{"alignleft", 1, "ALIGNLEFT"}, {"alignleading", 1, "ALIGNLEFT"},
          {"alignright", 2, "ALIGNRIGHT"}, {"aligntrailing", 2, "ALIGNRIGHT"},
          {"alignhcenter", 4, "ALIGNHCENTER"}, {"alignjustify", 8, "ALIGNJUSTIFY"},
          {"alignabsolute", 16, "ALIGNABSOLUTE"}, {"alignhorizontal_mask", 31, "ALIGNHORIZONTAL_MASK"},
          {"aligntop", 32, "ALIGNTOP"}, {"alignbottom", 64, "ALIGNBOTTOM"},
          {"alignvcenter", 128, "ALIGNVCENTER"}, {"alignvertical_mask", 224, "ALIGNVERTICAL_MASK"},
          {"aligncenter", 132, "ALIGNCENTER"}},
         "unknown", 1},
        {"borders",
         {{"CALENDER_BORDER_LEFT", 1, "CALENDER_BORDER_LEFT"},
          {"CALENDER_BORDER_RIGHT", 2, "CALENDER_BORDER_RIGHT"},
          {"CALENDER_BORDER_TOP", 4, "CALENDER_BORDER_TOP"},
          {"CALENDER_BORDER_BOTTOM", 8, "CALENDER_BORDER_BOTTOM"},
          {"CALENDER_BORDER_ALL", 15, "CALENDER_BORDER_ALL"}},
         "CALENDER_BORDER_NONE", 0},
        {"selectionCategories",
         {{"layout", 2, "LAYOUT"}, {"background", 1, "BACKGROUND"}, {"invisible", 0, "INVISIBLE"}},
         "invisible", 0},
        {"templateTypes",
         {{"frame", 1, "FRAME"}, {"card", 1, "FRAME"}, {"game", 2, "GAME"}, {"fotobook", 4, "FOTOBOOK"},
          {"gift", 8, "GIFT"}, {"invisible", 32, "INVISIBLE"}, {"fotobookpreview", 64, "FOTOBOOKPREVIEW"},
          {"calendarpreview", 128, "CALENDARPREVIEW"}, {"yearcalendar", 128, "CALENDARPREVIEW"},
          {"calendar", 256, "CALENDAR"}},
         "unknown", 0},
        {"placements",
         {{"left", 1, "LEFT"}, {"right", 2, "RIGHT"}, {"middle", 4, "MIDDLE"}, {"fullpage", 8, "FULLPAGE"},
          {"top", 16, "TOP"}, {"bottom", 32, "BOTTOM"}, {"center", 64, "CENTER"}},
         "unknown", 1},
        {"spaceClasses",
         {{"200cm2", 1, "200CM2"}, {"300cm2", 2, "300CM2"}, {"400cm2", 4, "400CM2"},
          {"600cm2", 8, "600CM2"}, {"900cm2", 16, "900CM2"}, {"1200cm2", 32, "1200CM2"},
          {"normal", 47, "NORMAL"}, {"xl", 16, "900CM2"}},
         "any", 63},
        {"bindings",
         {{"clamp", 1, "CLAMP"}, {"hardcover", 2, "HARDCOVER"}, {"softcover", 4, "SOFTCOVER"},
          {"foil", 8, "FOIL"}, {"calendar_simplex", 16, "CALENDAR_SIMPLEX"},
          {"calendar_dupex", 32, "CALENDAR_DUPEX"}, {"calendar_one_page", 64, "CALENDAR_ONE_PAGE"},
          {"gift", 128, "GIFT"}, {"booklet", 256, "BOOKLET"}, {"cromolinen", 512, "CROMOLINEN"},
          {"leather", 1024, "LEATHER"}},
         "gift", 128},
    };
    return all;
}

// One view over every table, the alignment table's flag type turned into int.
struct TableView
{
    // An unknown word gives the table's default value instead of an error.
    std::function<int(const QString &)> valueForName;
    // Compares whole values, not bits; a value without a word gives the default name.
    std::function<QString(int)> nameForValue;
    // Counts entries, aliases included: templateTypes has 10 entries for 8 different values.
    std::function<qsizetype()> size;
    std::function<QString()> defaultName;
    std::function<int()> defaultValue;
};

// The lambdas fill the TableView by position, so their order must follow the field order; swapping
// size and defaultValue would still compile, as both return a number. They hold a reference to the
// map, not a copy, so the map has to outlive the view.
template <typename T>
TableView viewOf(const ETXMLEnumMap<T> &map)
{
    return {[&map](const QString &name) { return int(map.valueForName(name)); },
            [&map](int value) { return map.nameForValue(T(value)); },
            [&map]() { return map.entries().size(); },
            [&map]() { return map.defaultName(); },
            [&map]() { return int(map.defaultValue()); }};
}

// Qt::Alignment is a QFlags type, so this specialisation goes through toInt() and fromInt() where
// the general template uses plain casts. The order of the lambdas and the lifetime of the map
// matter here in the same way.
template <>
TableView viewOf(const ETXMLEnumMap<Qt::Alignment> &map)
{
    return {[&map](const QString &name) { return map.valueForName(name).toInt(); },
            [&map](int value) { return map.nameForValue(Qt::Alignment::fromInt(value)); },
            [&map]() { return map.entries().size(); },
            [&map]() { return map.defaultName(); },
            [&map]() { return map.defaultValue().toInt(); }};
}

// Gives the view for one table id. The hash holds functions that make views, so only the requested
// view is built, although the hash itself is set up again on each call.
TableView table(const QString &id)
{
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    const QHash<QString, std::function<TableView()>> views = {
        {"albumTypes", [r] { return viewOf(r->albumTypeTable()); }},
        {"actions", [r] { return viewOf(r->actionTable()); }},
        {"orientations", [r] { return viewOf(r->orientationTable()); }},
        {"coverModes", [r] { return viewOf(r->coverModeTable()); }},
        {"pageTypes", [r] { return viewOf(r->pageTypeTable()); }},
        {"calendarLayouts", [r] { return viewOf(r->calendarLayoutTable()); }},
        {"renderFlags", [r] { return viewOf(r->renderFlagTable()); }},
        {"cellTypes", [r] { return viewOf(r->cellTypeTable()); }},
        {"calendarAreas", [r] { return viewOf(r->calendarAreaTable()); }},
        {"alignments", [r] { return viewOf(r->alignmentTable()); }},
        {"borders", [r] { return viewOf(r->borderTable()); }},
        {"selectionCategories", [r] { return viewOf(r->selectionCategoryTable()); }},
        {"templateTypes", [r] { return viewOf(r->templateTypeTable()); }},
        {"placements", [r] { return viewOf(r->placementTable()); }},
        {"spaceClasses", [r] { return viewOf(r->spaceClassTable()); }},
        {"bindings", [r] { return viewOf(r->bindingTable()); }},
    };
    // For an id that is not a key, value() returns an empty std::function, and calling that throws
    // std::bad_function_call. Callers therefore have to pass an id from the list above.
    return views.value(id)();
}

// "CaLeNdAr" style: every other letter flipped, so neither side's case can be relied on.
QString mixedCase(const QString &word)
{
    // Works on a copy and flips the characters at even positions: "CALENDAR" becomes "cAlEnDaR"
    // and "normal" becomes "NoRmAl". Digits and underscores have no case and stay as they are, so
    // "ALB15" becomes "aLb15".
    QString mixed = word;
    for (qsizetype i = 0; i < mixed.size(); i += 2)
        mixed[i] = mixed[i].isUpper() ? mixed[i].toLower() : mixed[i].toUpper();
    return mixed;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot named like a test plus "_data" isn't a test: it fills the rows, and the test of that name
// then runs once per row. Renaming one of a pair without the other leaves the test without its
// data.
class TestXmlEnumRegistry : public QObject
{
    Q_OBJECT
private slots:
    void everyWordBothWays_data();
    void everyWordBothWays();
    void tablesHoldNothingElse_data();
    void tablesHoldNothingElse();
    void unknownWordsGiveDefaults_data();
    void unknownWordsGiveDefaults();
    void flagLists_data();
    void flagLists();
    void valueLists();
    void namesForFlags_data();
    void namesForFlags();
    void flagTextsReadBack();
    void registryOperations_data();
    void registryOperations();
    void mapAddsReplaceInPlace();
    void mapOverEnumType();
};

// Makes one row per word, aliases included, named after table and word, such as "templateTypes
// card", so a failure points at the entry. The const char pointers are stored as QString by the
// stream operator, which is why the text columns are declared as QString.
void TestXmlEnumRegistry::everyWordBothWays_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("written");
    for (const Table &t : tables()) {
        for (const Word &w : t.words)
            QTest::addRow("%s %s", t.id, w.name) << t.id << w.name << w.value << w.written;
    }
}

// Looks one word up in four spellings, then goes back from the value to the name. For an alias the
// way back leads to another word: "clampcoverback" reads as 4, and 4 is written "HARDCOVERBACK".
void TestXmlEnumRegistry::everyWordBothWays()
{
    QFETCH(QString, tableId);
    QFETCH(QString, word);
    QFETCH(int, value);
    QFETCH(QString, written);
    const TableView view = table(tableId);

    QCOMPARE(view.valueForName(word), value);
    QCOMPARE(view.valueForName(word.toLower()), value);
    QCOMPARE(view.valueForName(word.toUpper()), value);
    // Upper and lower case alone could pass with a map that tries just those two forms; a mixed
    // word needs a comparison that really ignores case.
    QCOMPARE(view.valueForName(mixedCase(word)), value);
    QCOMPARE(view.nameForValue(value), written);
    // Whatever name is written must read back to the same value, even where it isn't the word the
    // row began with.
    QCOMPARE(view.valueForName(view.nameForValue(value)), value);
}

// Complements the word test, which shows that the listed words work but can't see surplus entries.
// It also covers words that match the default: without its "CALENDAR_AREA_RECT" entry,
// calendarAreas would still answer 0 and "CALENDAR_AREA_RECT" by default, and only the count would
// differ.
void TestXmlEnumRegistry::tablesHoldNothingElse_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<int>("size");
    // The cast is needed because a value streamed into a row must have exactly the type its column
    // was declared with, here int.
    for (const Table &t : tables())
        QTest::newRow(t.id) << t.id << int(t.words.size());
}

void TestXmlEnumRegistry::tablesHoldNothingElse()
{
    QFETCH(QString, tableId);
    QFETCH(int, size);
    QCOMPARE(table(tableId).size(), size);
}

// Uses 999999 as a value that no table lists. It contains bits that do have names, among them 1
// and those of "CALENDAR_RENDER_COMMENTS", so expecting the default name also shows that
// nameForValue doesn't look at single bits.
void TestXmlEnumRegistry::unknownWordsGiveDefaults_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("unusedValue");
    for (const Table &t : tables())
        QTest::newRow(t.id) << t.id << t.defaultName << t.defaultValue << 999999;
}

// Sends an unknown word, a null string and an empty string through the same lookup; each has to
// end at the default value.
void TestXmlEnumRegistry::unknownWordsGiveDefaults()
{
    QFETCH(QString, tableId);
    QFETCH(QString, defaultName);
    QFETCH(int, defaultValue);
    QFETCH(int, unusedValue);
    const TableView view = table(tableId);

    // The defaults are compared directly first, so a wrong default is told apart from a lookup
    // that fails to use it.
    QCOMPARE(view.defaultName(), defaultName);
    QCOMPARE(view.defaultValue(), defaultValue);
    QCOMPARE(view.valueForName(QStringLiteral("bogus")), defaultValue);
    QCOMPARE(view.valueForName(QString()), defaultValue);
    QCOMPARE(view.valueForName(QStringLiteral("")), defaultValue);
    // The default name is written in the case it was given, not upper-cased.
    QCOMPARE(view.nameForValue(unusedValue), defaultName);
}

// Rows for texts that are split at commas, looked up part by part and combined with OR. White
// space after a comma is skipped, but a blank elsewhere stays in the word and makes it unknown. An
// unknown part adds the table's default value, which is harmless where that is 0 but sets a bit
// where it isn't.
void TestXmlEnumRegistry::flagLists_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");

    QTest::newRow("comma and blank") << "renderFlags" << "CALENDAR_RENDER_TITLE, CALENDAR_RENDER_DAYS" << 768;
    // The first part keeps its trailing blank and adds the default 0, so only 512 for the days is
    // left of 768.
    QTest::newRow("blank before comma spoils the word")
        << "renderFlags" << "CALENDAR_RENDER_TITLE ,CALENDAR_RENDER_DAYS" << 512;
    QTest::newRow("tab and newline after comma")
        << "renderFlags" << "calendar_render_title,\t\n CALENDAR_RENDER_DAYS" << 768;
    QTest::newRow("leading blank spoils the word") << "renderFlags" << " CALENDAR_RENDER_TITLE" << 0;
    QTest::newRow("other separator is one word")
        << "renderFlags" << "CALENDAR_RENDER_YEAR_LONG/CALENDAR_RENDER_DAYS" << 0;
    QTest::newRow("mask word") << "renderFlags" << "CALENDAR_RENDER_COMMENTS" << 983040;
    // alignments has default 1, so text without a known word still yields a bit.
    QTest::newRow("empty alignment is left") << "alignments" << "" << 1;
    QTest::newRow("aligncenter") << "alignments" << "aligncenter" << 132;
    // 2 for the right plus the default 1 for the unknown part gives 3.
    QTest::newRow("unknown alignment part adds left") << "alignments" << "alignright, bogus" << 3;
    // The empty part counts as an unknown word: 32 | 1 | 2 = 35.
    QTest::newRow("empty part between commas adds left") << "alignments" << "aligntop,,alignright" << 35;
    QTest::newRow("two borders") << "borders" << "CALENDER_BORDER_LEFT, calender_border_top" << 5;
    QTest::newRow("border none is unknown and adds 0") << "borders" << "CALENDER_BORDER_NONE" << 0;
    QTest::newRow("space normal") << "spaceClasses" << "normal" << 47;
    QTest::newRow("space unknown is any") << "spaceClasses" << "bogus" << 63;
    // "xl" is another word for 16, so the result is 16 | 1 = 17.
    QTest::newRow("space xl and 200") << "spaceClasses" << "xl, 200cm2" << 17;
    QTest::newRow("empty binding is gift") << "bindings" << "" << 128;
    QTest::newRow("two bindings") << "bindings" << "Clamp, FOIL" << 9;
    // 1 + 2 + 16 + 32 + 64 + 4 = 119; only the 8 of "fullpage" is missing from the table's bits.
    QTest::newRow("default placement list")
        << "placements" << "left,right,top,bottom,center,middle" << 119;
    QTest::newRow("unknown placement adds left") << "placements" << "right,somewhere" << 3;
    QTest::newRow("template types") << "templateTypes" << "card, Calendar" << 257;
    QTest::newRow("unknown template type adds 0") << "templateTypes" << "fotobook,poster" << 4;
}

// Calls the registry's own list functions, not the maps, so the link between a function and its
// table is checked too. Alignment goes through toInt() to share the int column.
void TestXmlEnumRegistry::flagLists()
{
    QFETCH(QString, tableId);
    QFETCH(QString, text);
    QFETCH(int, flags);
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    const QHash<QString, std::function<int(const QString &)>> readers = {
        {"renderFlags", [r](const QString &s) { return r->renderFlags(s); }},
        {"alignments", [r](const QString &s) { return r->alignment(s).toInt(); }},
        {"borders", [r](const QString &s) { return r->borders(s); }},
        {"spaceClasses", [r](const QString &s) { return r->spaceClasses(s); }},
        {"bindings", [r](const QString &s) { return r->bindings(s); }},
        {"placements", [r](const QString &s) { return r->placements(s); }},
        {"templateTypes", [r](const QString &s) { return r->templateTypes(s); }},
    };
    // Without this check a mistyped table id would call an empty std::function and throw; this way
    // the row fails with a readable message.
    QVERIFY(readers.contains(tableId));
    QCOMPARE(readers.value(tableId)(text), flags);
}

// Unlike flag lists, these calls return one value per part, in text order and not combined, so
// unknown and empty parts stay visible as the default value.
void TestXmlEnumRegistry::valueLists()
{
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    // The round brackets around the braced list are needed: QCOMPARE is a macro, and braces alone
    // don't keep the preprocessor from splitting at their commas.
    QCOMPARE(r->pageTypes(QStringLiteral("normal, cromolinen, bogus")), QList<int>({16, 1024, 0}));
    QCOMPARE(r->pageTypes(QStringLiteral("Spine,,FullCover")), QList<int>({1, 0, 64}));
    // A null text still counts as one part, so the list has one default entry and isn't empty.
    QCOMPARE(r->pageTypes(QString()), QList<int>({0}));
    QCOMPARE(r->spaceClassTable().valuesForNames(QStringLiteral("xl,bogus")), QList<int>({16, 63}));
}

// Rows for the way back from flags to text. Entries with exactly one bit are written when that bit
// is set, in table order and joined by a comma without a blank. Masks and zero words are left out,
// and so are bits without a word.
void TestXmlEnumRegistry::namesForFlags_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("names");

    QTest::newRow("two render flags")
        << "renderFlags" << 768 << "CALENDAR_RENDER_TITLE,CALENDAR_RENDER_DAYS";
    // The single word for the whole mask exists but isn't used, as it has more than one bit; the
    // four words below it are written instead.
    QTest::newRow("comment mask written bit by bit") << "renderFlags" << 983040
        << "CALENDAR_RENDER_COMMENTS_SEPARATE,CALENDAR_RENDER_COMMENTS_ON_TOP,"
           "CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_HORIZONTAL,"
           "CALENDAR_RENDER_MULTIPLE_COMMENTS_LAYOUT_VERTICAL";
    QTest::newRow("no render flags") << "renderFlags" << 0 << "";
    // 4, 8 and 1048576 have no render word and vanish without a trace; only 256 is written.
    QTest::newRow("unnamed bits dropped") << "renderFlags" << (4 | 8 | 1048576 | 256) << "CALENDAR_RENDER_TITLE";
    QTest::newRow("centre is two bits") << "alignments" << 132 << "ALIGNHCENTER,ALIGNVCENTER";
    // "alignleft" and "alignleading" are two entries for bit 1. Both match, and both are written
    // under the first name for that value, hence the repetition.
    QTest::newRow("left has two names, written twice") << "alignments" << 1 << "ALIGNLEFT,ALIGNLEFT";
    QTest::newRow("right and bottom") << "alignments" << 66 << "ALIGNRIGHT,ALIGNRIGHT,ALIGNBOTTOM";
    QTest::newRow("all borders") << "borders" << 15
        << "CALENDER_BORDER_LEFT,CALENDER_BORDER_RIGHT,CALENDER_BORDER_TOP,CALENDER_BORDER_BOTTOM";
    QTest::newRow("no borders") << "borders" << 0 << "";
    QTest::newRow("xl shares 900cm2") << "spaceClasses" << 16 << "900CM2,900CM2";
    QTest::newRow("bindings") << "bindings" << (2 | 1024) << "HARDCOVER,LEATHER";
}

// spaceClasses and bindings are reached through their maps here, the other three through the
// registry's own name functions.
void TestXmlEnumRegistry::namesForFlags()
{
    QFETCH(QString, tableId);
    QFETCH(int, flags);
    QFETCH(QString, names);
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    const QHash<QString, std::function<QString(int)>> writers = {
        {"renderFlags", [r](int f) { return r->renderFlagNames(f); }},
        {"alignments", [r](int f) { return r->alignmentNames(Qt::Alignment::fromInt(f)); }},
        {"borders", [r](int f) { return r->borderNames(f); }},
        {"spaceClasses", [r](int f) { return r->spaceClassTable().namesForFlags(f); }},
        {"bindings", [r](int f) { return r->bindingTable().namesForFlags(f); }},
    };
    QVERIFY(writers.contains(tableId));
    QCOMPARE(writers.value(tableId)(flags), names);
}

// Writes flags to text and reads them again. Repeated names do no harm, since OR ignores
// duplicates: 1 becomes "ALIGNLEFT,ALIGNLEFT" and reads as 1 | 1 = 1.
void TestXmlEnumRegistry::flagTextsReadBack()
{
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    // 1 to 15 covers each combination of the four border bits except none.
    for (int borders = 1; borders <= 15; ++borders)
        QCOMPARE(r->borders(r->borderNames(borders)), borders);

    // Leaves out 4, 8 and 128, which have no word. A new render word with a new bit has to be
    // added here as well.
    const int renderBits = 0xFFF73; // every named render bit
    // The last value adds 0x100000, a bit without a word. It is lost in the text, so the result is
    // compared with the flags cut down to renderBits.
    for (int flags : {1, 2 | 16, 768, 983040, renderBits, renderBits | 0x100000})
        QCOMPARE(r->renderFlags(r->renderFlagNames(flags)), flags & renderBits);

    // 33 is left and top, 66 right and bottom, and 255 sets the eight bits that have words. 0
    // isn't in the list, because text without words reads back as left, which is 1.
    for (int bits : {1, 2, 4, 8, 16, 132, 33, 66, 255})
        QCOMPARE(r->alignment(r->alignmentNames(Qt::Alignment::fromInt(bits))).toInt(), bits);
}

// Input and expected result are both text, so the same columns fit calls from word to number and
// from number to word. The operation column picks the lambda in registryOperations().
void TestXmlEnumRegistry::registryOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("orientation capital") << "orientation" << "Landscape" << "2";
    QTest::newRow("orientation unknown") << "orientation" << "diagonal" << "0";
    QTest::newRow("album type") << "albumType" << "alb15" << "15";
    // "ALB10" looks like an album word but is not in the table, so it gives the default 100.
    QTest::newRow("album type unknown") << "albumType" << "ALB10" << "100";
    QTest::newRow("album name") << "albumTypeName" << "6" << "ALB6";
    QTest::newRow("album name calendar") << "albumTypeName" << "113" << "CAL13";
    QTest::newRow("album name unknown") << "albumTypeName" << "5" << "nicht benannter Typ";
    QTest::newRow("action") << "action" << "NewGroup" << "4";
    QTest::newRow("action unknown") << "action" << "delete" << "100";
    QTest::newRow("cover mode") << "coverMode" << "Cover_Is_1" << "1";
    QTest::newRow("page type alias") << "pageType" << "CalenderCoverBack" << "512";
    QTest::newRow("calendar layout") << "calendarLayout" << "calendar_year_only" << "7";
    // The default name is not a word of this table; it gives 0 only because unknown words do.
    QTest::newRow("calendar layout default word") << "calendarLayout" << "CALENDAR_DEFAULT" << "0";
    QTest::newRow("calendar layout name of 0") << "calendarLayoutName" << "0" << "CALENDAR_DEFAULT";
    QTest::newRow("calendar layout name") << "calendarLayoutName" << "5" << "CALENDAR_ONE_COLUMN_PER_WEEK";
    QTest::newRow("cell type") << "cellType" << "calendar_cell_type_month" << "15";
    QTest::newRow("cell name of 0") << "cellTypeName" << "0" << "CALENDAR_CELL_UNKNKWON";
    QTest::newRow("cell name") << "cellTypeName" << "9" << "CALENDAR_CELL_TYPE_HEAD_WEEKDAY";
    QTest::newRow("area shape") << "calendarArea" << "calendar_area_circle" << "1";
    QTest::newRow("area shape name") << "calendarAreaName" << "1" << "CALENDAR_AREA_CIRCLE";
    QTest::newRow("area shape name unknown") << "calendarAreaName" << "7" << "CALENDAR_AREA_RECT";
    QTest::newRow("selection category") << "selectionCategory" << "Layout" << "2";
    QTest::newRow("selection category unknown") << "selectionCategory" << "foreground" << "0";
}

// Runs one registry function per row, chosen by name. Numeric inputs are parsed with toInt(),
// which gives 0 for text that isn't a number, so a mistyped number in a row would be tested as 0.
void TestXmlEnumRegistry::registryOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const ETXMLEnumRegistry *r = ETXMLEnumRegistry::instance();
    using Op = std::function<QString(const QString &)>;
    // The lambdas below capture this helper and r by reference, which works because the hash is
    // used only inside this function.
    auto number = [](int v) { return QString::number(v); };
    const QHash<QString, Op> operations = {
        {"orientation", [&](const QString &s) { return number(r->orientation(s)); }},
        {"albumType", [&](const QString &s) { return number(r->albumType(s)); }},
        {"albumTypeName", [&](const QString &s) { return r->albumTypeName(s.toInt()); }},
        {"action", [&](const QString &s) { return number(r->action(s)); }},
        {"coverMode", [&](const QString &s) { return number(r->coverMode(s)); }},
        {"pageType", [&](const QString &s) { return number(r->pageType(s)); }},
        {"calendarLayout", [&](const QString &s) { return number(r->calendarLayout(s)); }},
        {"calendarLayoutName", [&](const QString &s) { return r->calendarLayoutName(s.toInt()); }},
        {"cellType", [&](const QString &s) { return number(r->cellType(s)); }},
        {"cellTypeName", [&](const QString &s) { return r->cellTypeName(s.toInt()); }},
        {"calendarArea", [&](const QString &s) { return number(r->calendarArea(s)); }},
        {"calendarAreaName", [&](const QString &s) { return r->calendarAreaName(s.toInt()); }},
        {"selectionCategory", [&](const QString &s) { return number(r->selectionCategory(s)); }},
    };
    QVERIFY(operations.contains(operation));
    QCOMPARE(operations.value(operation)(input), expected);
}

// Uses a map of its own, starting empty, to show what add() does with a name that differs only in
// case: the value is replaced and no second entry appears.
void TestXmlEnumRegistry::mapAddsReplaceInPlace()
{
    ETXMLEnumMap<int> map;
    // Before setDefault() an unknown word gives 0 and an unknown value an empty name.
    QCOMPARE(map.valueForName(QStringLiteral("a")), 0);
    QCOMPARE(map.nameForValue(0), QString());

    map.add(QStringLiteral("one"), 1);
    map.add(QStringLiteral("two"), 2);
    // Same name as the first entry apart from case, so its value changes from 1 to 4. That leaves
    // 1 without a word, which is why it gives "None" below.
    map.add(QStringLiteral("ONE"), 4);
    map.setDefault(QStringLiteral("None"), 8);

    QCOMPARE(map.entries().size(), 2);
    QCOMPARE(map.entries().first().first, QStringLiteral("ONE"));
    QCOMPARE(map.valueForName(QStringLiteral("one")), 4);
    QCOMPARE(map.nameForValue(1), QStringLiteral("None"));
    // The replaced entry keeps its place, so it is still written first.
    QCOMPARE(map.namesForFlags(6), QStringLiteral("ONE,TWO"));
}

// A scoped enum has no implicit conversion to int and no bit operators of its own, so the map has
// to cast for itself. Template members are compiled only when used, so the calls below also check
// that they build for such a type.
void TestXmlEnumRegistry::mapOverEnumType()
{
    enum class Shade : quint8 { None = 0, Light = 1, Dark = 2 };
    ETXMLEnumMap<Shade> map;
    map.add(QStringLiteral("light"), Shade::Light);
    map.add(QStringLiteral("dark"), Shade::Dark);
    map.setDefault(QStringLiteral("none"), Shade::None);

    QCOMPARE(map.valueForName(QStringLiteral("DARK")), Shade::Dark);
    QCOMPARE(map.valueForName(QStringLiteral("grey")), Shade::None);
    QCOMPARE(map.nameForValue(Shade::Light), QStringLiteral("LIGHT"));
    QCOMPARE(map.namesForFlags(Shade::Dark), QStringLiteral("DARK"));
    QCOMPARE(map.valuesForNames(QStringLiteral("light, x")), QList<Shade>({Shade::Light, Shade::None}));
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so its moc output is
// included below, after the class definition it depends on.
LUMO_TEST(TestXmlEnumRegistry)
#include "tst_xmlenumregistry.moc"
