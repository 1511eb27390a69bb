/*
 * Checks how calendar colour schemas, layout schemas and language-dependent names are read from
 * XML, and that the shipped files fit together. Several tests write a small fixture into one
 * temporary directory, let a fresh model or the shared config read it, and compare the getters
 * with expected values; others parse a single element directly. Cell types appear as numbers in
 * the getters: in these fixtures 2 is a weekday, 4 a Sunday and 0 the key for cells without a
 * type. The names test must reload the config singleton afterwards, because the shipped-files test
 * reads the same instance.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "calendartesthelpers.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "calendar/etcalendariumconfig.h"
#include "calendar/etcalendariumlayoutschemalistmodel.h"
#include "calendar/etcalendariumparameters.h"
#include "core/etxmlhelpers.h"
#include "ui/etrequestercontroller.h"

#include <QAbstractItemModelTester>
#include <QDomDocument>
#include <QLocale>
#include <QTemporaryDir>

namespace {

QString calendarSchemaFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &xml)
{
    const QString path = dir.filePath(name);
    LumoTest::writeFile(path, xml);
    return path;
}

} // namespace

// QtTest runs initTestCase() first and then the slots in the order declared. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestCalendariumSchemas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colorSchemasMergeByName();
    void colorSchemaDefaultsAndAbsentColours();
    void colorListColours_data();
    void colorListColours();
    void unreadableFilesLeaveEmptyLists_data();
    void unreadableFilesLeaveEmptyLists();
    void layoutSchemasMergeByName();
    void layoutAttributes_data();
    void layoutAttributes();
    void layoutCellDefaults();
    void names_data();
    void names();
    void shippedFiles();

private:
    QTemporaryDir m_dir;
};

void TestCalendariumSchemas::initTestCase()
{
    CalendarTest::useShippedResources();
    QVERIFY(m_dir.isValid());
}

void TestCalendariumSchemas::colorSchemasMergeByName()
{
    const QString path = calendarSchemaFixture(m_dir, "merge.xml", R"(<s>
  <calendararea schema="A" outlinecolor="#ff0000" bgcolor="#00ff00">
    <cell type="CALENDAR_CELL_TYPE_WEEKDAY" bgcolor="#111111" textcolor="#222222"/>
    <cell type="CALENDAR_CELL_TYPE_SUNDAY" textcolor="#333333"/>
  </calendararea>
  <other schema="B"/>
  <calendararea schema=""/>
  <calendararea/>
  <calendararea schema="   "/>
  <calendararea schema="A" gridcolor="blue">
    <cell type="calendar_cell_type_sunday" textcolor="#444444"/>
    <cell textcolor="#555555"/>
  </calendararea>
  <calendararea schema=" C "/>
</s>)");
    ETCalendariumColorSchemaListModel model;
    // Has to stand before readFile(): QtTest matches messages that come after this call, and fails
    // the test if the warning does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "Namenloses Schema in calendar_schema.xml");
    model.readFile(path);
    QAbstractItemModelTester tester(&model);
    QCOMPARE(model.rowCount(), 2);
    // " C " is found as C, so names are trimmed on reading. It takes row 1 because the second A
    // went into row 0 instead of adding one.
    QCOMPARE(model.indexOfSchema(QStringLiteral("C")), 1);
    QCOMPARE(model.indexOfSchema(QStringLiteral("Gibt es nicht")), -1);
    QVERIFY(!model.findSchema(QStringLiteral("Gibt es nicht")));
    const ETCalendariumColorSchema *a = model.findSchema(QStringLiteral("A"));
    QVERIFY(a);
    // The later element's area colours win, absent ones absent again.
    QCOMPARE(a->gridColor(), QColor(Qt::blue));
    QVERIFY(!a->outlineColor().isValid());
    // A plain QColor() is invalid too but has alpha 255, so the alpha is what tells an absent
    // outline from an unreadable one.
    QCOMPARE(a->outlineColor().alpha(), 0);
    // Cells of both remain, the later one's winning for its type.
    QCOMPARE(a->backgroundColor(2), QColor(0x11, 0x11, 0x11));
    // The second element spells the type in lower case and still replaces #333333 by #444444, so
    // cell types match without regard to case.
    QCOMPARE(a->textColor(4), QColor(0x44, 0x44, 0x44));
    // The cell without a type is filed under key 0.
    QCOMPARE(a->cellColors().value(0).text, QColor(0x55, 0x55, 0x55));
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("A"));
    QVERIFY(!model.data(model.index(5)).isValid());
}

void TestCalendariumSchemas::colorSchemaDefaultsAndAbsentColours()
{
    // A schema that has read nothing answers for its cells with black on white, whereas a cell
    // element read without colours gives absent ones, as the second half of this test shows.
    const ETCalendariumColorSchema fresh;
    QVERIFY(fresh.name().isEmpty());
    QVERIFY(!fresh.gridColor().isValid());
    QCOMPARE(fresh.backgroundColor(2), QColor(Qt::white));
    QCOMPARE(fresh.textColor(2), QColor(Qt::black));
    QCOMPARE(fresh.borderColor(2), QColor(Qt::black));

    ETCalendariumColorSchema schema;
    schema.read(LumoTest::parseElement(QStringLiteral(
        "<calendararea schema=\"X\" outlinecolor=\"kein\"><cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\"/></calendararea>")));
    // Absent: no colour (alpha 0); unreadable or absent grid: invalid with alpha 255.
    QCOMPARE(schema.backgroundColor(2).alpha(), 0);
    QVERIFY(!schema.backgroundColor(2).isValid());
    QVERIFY(!schema.outlineColor().isValid());
    QCOMPARE(schema.outlineColor().alpha(), 255);
    QVERIFY(!schema.gridColor().isValid());
    QCOMPARE(schema.gridColor().alpha(), 255);
    QCOMPARE(schema.backgroundColor().alpha(), 0);
}

// The colours in which a list row is drawn. The weekday cell comes first, a missing background is
// taken from the day-of-week cell, and text that would vanish against its background turns black.
void TestCalendariumSchemas::colorListColours_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");
    QTest::newRow("no cells: white with black") << "" << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("weekday colours") << "<cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" bgcolor=\"#102030\" "
                                        "textcolor=\"#ffff00\"/>"
                                     << QColor(0x10, 0x20, 0x30) << QColor(Qt::yellow);
    QTest::newRow("weekday without background: the day-of-week one")
        << "<cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" textcolor=\"#ff0000\"/>"
           "<cell type=\"CALENDAR_CELL_TYPE_DAY_OF_WEEK\" bgcolor=\"#00ff00\"/>"
        << QColor(Qt::green) << QColor(Qt::red);
    QTest::newRow("weekday without background and no day-of-week cell")
        << "<cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" textcolor=\"#ff0000\"/>" << QColor(Qt::white)
        << QColor(Qt::red);
    // Here the day-of-week entry exists but has no bgcolor, so the background is absent instead of
    // the default white. The empty QColor() in the table stands for that.
    QTest::newRow("white text on nothing is drawn black")
        << "<cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" textcolor=\"#ffffff\"/>"
           "<cell type=\"CALENDAR_CELL_TYPE_DAY_OF_WEEK\"/>"
        << QColor() << QColor(Qt::black);
    QTest::newRow("text like background is drawn black")
        << "<cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" bgcolor=\"#336699\" textcolor=\"#336699\"/>"
        << QColor(0x33, 0x66, 0x99) << QColor(Qt::black);
}

void TestCalendariumSchemas::colorListColours()
{
    QFETCH(QString, cells);
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    const QString path = calendarSchemaFixture(
        m_dir, "colours.xml", QStringLiteral("<s><calendararea schema=\"S\">%1</calendararea></s>").arg(cells).toUtf8());
    ETCalendariumColorSchemaListModel model;
    model.readFile(path);
    QCOMPARE(model.rowCount(), 1);
    const QColor shown = model.data(model.index(0), Qt::BackgroundRole).value<QColor>();
    // An absent background arrives with alpha 0, while the table's QColor() has alpha 255.
    // Comparing the two directly would fail, so just the alpha is checked.
    if (background.isValid())
        QCOMPARE(shown, background);
    else
        QCOMPARE(shown.alpha(), 0);
    QCOMPARE(model.data(model.index(0), Qt::ForegroundRole).value<QColor>(), foreground);
}

void TestCalendariumSchemas::unreadableFilesLeaveEmptyLists_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // The area's start tag with its name is complete before the text breaks off, so a reader that
    // kept what it had seen so far would show a row A.
    QTest::newRow("truncated") << QByteArray("<s><calendararea schema=\"A\"><cell");
    QTest::newRow("too deep") << (QByteArray("<s>") + QByteArray("<a>").repeated(5000));
    // These are 73,400,320 blanks in a well-formed root element, so what sets this row apart is
    // its size and not its syntax.
    QTest::newRow("huge") << (QByteArray("<s>") + QByteArray(70 * 1024 * 1024, ' ') + QByteArray("</s>"));
}

void TestCalendariumSchemas::unreadableFilesLeaveEmptyLists()
{
    QFETCH(QByteArray, content);
    const QString path = calendarSchemaFixture(m_dir, "broken.xml", content);
    // Read errors are logged here instead of shown.
    ETRequesterController::setBatchMode(true);
    ETCalendariumColorSchemaListModel colours;
    colours.readFile(path);
    QCOMPARE(colours.rowCount(), 0);
    ETCalendariumLayoutSchemaListModel layouts;
    layouts.readFile(path);
    QCOMPARE(layouts.rowCount(), 0);
    ETCalendariumLayoutSchemaListModel missing;
    missing.readFile(m_dir.filePath("missing.xml"));
    QCOMPARE(missing.rowCount(), 0);
    // Batch mode is set by a static call and would otherwise last into the tests that follow.
    ETRequesterController::setBatchMode(false);
    QFile::remove(path);
}

void TestCalendariumSchemas::layoutSchemasMergeByName()
{
    const QString path = calendarSchemaFixture(m_dir, "layouts.xml", R"(<l>
  <calendararea schema="W" type="CALENDAR_ONE_WEEK_PER_ROW" offsetmonth="1" gridshow="true">
    <cell type="CALENDAR_CELL_TYPE_WEEKDAY" bordersize="3"/>
    <cell type="CALENDAR_CELL_TYPE_SUNDAY" bordersize="4"/>
  </calendararea>
  <calendararea schema=" "/>
  <calendararea schema="W" type="CALENDAR_TWO_WEEKS" offsetmonth="2">
    <cell type="CALENDAR_CELL_TYPE_SUNDAY" bordersize="5"/>
  </calendararea>
</l>)");
    ETCalendariumLayoutSchemaListModel model;
    QTest::ignoreMessage(QtWarningMsg, "Namenloses Schema in calendar_layout.xml");
    model.readFile(path);
    QAbstractItemModelTester tester(&model);
    QCOMPARE(model.rowCount(), 1);
    const ETCalendariumLayoutSchema *schema = model.findSchema(QStringLiteral("W"));
    QVERIFY(schema);
    QVERIFY(!model.findSchema(QStringLiteral("w")));
    // offsetmonth adds up over elements of the same name: 1 + 2 = 3. The type does not add up but
    // is taken from the later element.
    QCOMPARE(schema->monthOffset(), 3);
    QCOMPARE(schema->layoutType(), 2);
    // The second W has no gridshow, which counts as false; the "true" of the first is not kept.
    QVERIFY(!schema->gridShown());
    QCOMPARE(schema->borderSize(2), 3);
    QCOMPARE(schema->borderSize(4), 5);
    QCOMPARE(model.data(model.index(0), Qt::EditRole).toString(), QStringLiteral("W"));
}

// The rows put attributes on the area or on its one weekday cell. Alignments are Qt's bits: 0x84
// is AlignHCenter (0x04) with AlignVCenter (0x80), and 0x81 is AlignLeft (0x01) with AlignVCenter.
void TestCalendariumSchemas::layoutAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("renderFlags");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("sides");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("shape");
    QTest::newRow("defaults") << "" << "" << 0x201 << 0x84 << 0 << false << 0;
    // An empty renderinfo is a list without flags and gives 0; a missing one, as in the row above,
    // gives the default 0x201.
    QTest::newRow("empty renderinfo") << "renderinfo=\"\"" << "" << 0 << 0x84 << 0 << false << 0;
    QTest::newRow("flag list in any case")
        << "renderinfo=\"CALENDAR_RENDER_TITLE, calendar_render_month_long\"" << "" << 0x140 << 0x84 << 0 << false << 0;
    QTest::newRow("unknown flag contributes nothing")
        << "renderinfo=\"CALENDAR_RENDER_YEAR_LONG,NICHTS\"" << "" << 0x1 << 0x84 << 0 << false << 0;
    QTest::newRow("alignment list") << "" << "textalign=\"alignleft, alignvcenter\"" << 0x201 << 0x81 << 0 << false << 0;
    QTest::newRow("unknown alignment is left") << "" << "textalign=\"schief\"" << 0x201 << 0x1 << 0 << false << 0;
    QTest::newRow("border list") << "" << "bordertype=\"CALENDER_BORDER_LEFT, CALENDER_BORDER_BOTTOM\"" << 0x201
                                 << 0x84 << 9 << false << 0;
    // Unlike flags and area types, this value is compared with its case.
    QTest::newRow("gridshow only exactly true") << "gridshow=\"TRUE\"" << "" << 0x201 << 0x84 << 0 << false << 0;
    QTest::newRow("grid and circle") << "gridshow=\"true\" areatype=\"calendar_area_circle\"" << "" << 0x201 << 0x84
                                     << 0 << true << 1;
}

void TestCalendariumSchemas::layoutAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, cell);
    QFETCH(int, renderFlags);
    QFETCH(int, alignment);
    QFETCH(int, sides);
    QFETCH(bool, grid);
    QFETCH(int, shape);
    ETCalendariumLayoutSchema schema;
    QVERIFY(schema.read(LumoTest::parseElement(
        QStringLiteral("<calendararea schema=\"S\" %1><cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" %2/></calendararea>")
            .arg(attributes, cell))));
    QCOMPARE(schema.renderFlags(), renderFlags);
    QCOMPARE(schema.cellAlignment(2), alignment);
    QCOMPARE(schema.borderSides(2), sides);
    QCOMPARE(schema.gridShown(), grid);
    QCOMPARE(schema.areaShape(), shape);
}

void TestCalendariumSchemas::layoutCellDefaults()
{
    ETCalendariumLayoutSchema schema;
    // 0x2 holds before anything is read. Reading an element without renderinfo changes it to
    // 0x201, as the "defaults" row of layoutAttributes() shows.
    QCOMPARE(schema.renderFlags(), 0x2);
    QVERIFY(schema.read(LumoTest::parseElement(QStringLiteral(
        "<calendararea schema=\"S\"><cell type=\"CALENDAR_CELL_TYPE_WEEKDAY\" bordersize=\"x\"/>"
        "<cell type=\"CALENDAR_CELL_ALL\" bordersize=\"9\"/>"
        "<cell type=\"CALENDAR_CELL_TYPE_SUNDAY\" maxfontsize=\"30\"><font face=\"Liberation Serif\" size=\"20\"/>"
        "<font face=\"Liberation Mono\" fontsize=\"14\" bold=\"true\"/></cell></calendararea>"))));
    // No entry: Arial 12, border 2, no sides, alignment 0; an entry without a font: the
    // application's default font.
    QCOMPARE(schema.cellFont(9), QFont(QStringLiteral("Arial"), 12));
    // CALENDAR_CELL_ALL asks for a border of 9, but type 9 has no entry of its own and still
    // answers 2: the entry for all cells is not passed on to it.
    QCOMPARE(schema.borderSize(9), 2);
    QCOMPARE(schema.borderSides(9), 0);
    QCOMPARE(schema.cellAlignment(9), 0);
    QCOMPARE(schema.cellFont(2), QFont());
    // "x" is not a number and becomes 0. The default of 2 is for types without an entry.
    QCOMPARE(schema.borderSize(2), 0);
    QCOMPARE(schema.cellSettings().value(0).borderSize, 9);
    const QFont sunday = schema.cellFont(4);
    // Of the two font elements the last one decides, here with 14 points and bold.
    QCOMPARE(sunday.family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(sunday.pointSize(), 14);
    QVERIFY(sunday.bold());
    QCOMPARE(schema.cellSettings().value(4).maxFontSize, 30);
}

// "unknown", "nn" and "KW" are the defaults for a missing long name, short name and week label.
// Day 7 is asked for because the German list has six day elements, so that the seventh falls off
// its end.
void TestCalendariumSchemas::names_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    // day 1 long, day 1 short, day 7 long, day 7 short, month 1 long, month 1 short, week
    QTest::newRow("first element has it") << "de_DE"
                                          << QStringList{"Montag", "Mo", "unknown", "nn", "Januar", "Jan", "KW"};
    // Two elements match en_US, and the first one wins where it has a value: day 1 stays Monday
    // instead of Other. Day 7 and CW come from the second.
    QTest::newRow("a second element supplies what the first lacks")
        << "en_US" << QStringList{"Monday", "Mo", "Sunday", "Su", "unknown", "nn", "CW"};
    // The French element has the label S but no country, so it does not match fr_FR and the label
    // falls back to KW.
    QTest::newRow("no country never matches") << "fr_FR"
                                               << QStringList{"unknown", "nn", "unknown", "nn", "unknown", "nn", "KW"};
}

void TestCalendariumSchemas::names()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    const QString path = calendarSchemaFixture(m_dir, "names.xml", R"(<n>
  <Language language="de" country="DE">
    <weekname><shortname/><longname name="Kalenderwoche"/></weekname>
    <daysofweek><day><shortname name="Mo"/><longname name="Montag"/></day>
      <day/><day/><day/><day/><day/></daysofweek>
    <monthnames><group><month><shortname name="Jan"/><longname name="Januar"/></month></group></monthnames>
  </Language>
  <Language language="en" country="US">
    <daysofweek><day><shortname name="Mo"/><longname name="Monday"/></day></daysofweek>
  </Language>
  <Language language="en" country="US">
    <weekname><shortname name="CW"/></weekname>
    <daysofweek><day><shortname name="XX"/><longname name="Other"/></day><day/><day/><day/><day/><day/>
      <day><shortname name="Su"/><longname name="Sunday"/></day></daysofweek>
  </Language>
  <Language language="fr"><weekname><shortname name="S"/></weekname></Language>
</n>)");
    ETCalendariumConfig *config = ETCalendariumConfig::instance();
    config->readFile(path);
    QStringList actual;
    {
        const CalendarTest::ApplicationLocale language(locale);
        actual = QStringList{config->dayName(1),   config->dayShortName(1),   config->dayName(7), config->dayShortName(7),
                             config->monthName(1), config->monthShortName(1), config->weekLabel()};
    }
    // Done before the comparison because a failing QCOMPARE leaves the function at once, and
    // shippedFiles() needs the shipped names back in this instance.
    config->load();
    // A week label whose short name is missing is empty, not the default.
    if (locale == QLatin1String("de_DE"))
        expected[6] = QString();
    QCOMPARE(actual, expected);
}

void TestCalendariumSchemas::shippedFiles()
{
    // Every layout type has a shipped schema, and the shipped names cover the three
    // languages.
    QSet<int> types;
    const ETCalendariumLayoutSchemaListModel *layouts = ETCalendariumLayoutSchemaListModel::instance();
    for (int row = 0; row < layouts->rowCount(); ++row)
        types.insert(layouts->schemaAt(row)->layoutType());
    // The set is exact: a missing type fails, and so does a ninth one. Several schemas of one type
    // count once.
    QCOMPARE(types, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(ETCalendariumColorSchemaListModel::instance()->rowCount() >= 3);
    for (const char *name : {"de_DE", "en_US", "fr_FR"}) {
        const CalendarTest::ApplicationLocale language(QString::fromLatin1(name));
        // "nn" and "unknown" are what the config answers for a missing name, so any other text
        // means that a name was found.
        for (int day = 1; day <= 7; ++day)
            QVERIFY(ETCalendariumConfig::instance()->dayShortName(day) != QLatin1String("nn"));
        for (int month = 1; month <= 12; ++month)
            QVERIFY(ETCalendariumConfig::instance()->monthName(month) != QLatin1String("unknown"));
    }
    {
        // The shipped configuration's language names the grids' language.
        const QLocale systemBefore;
        // The default locale is set to C, which has no German month names, so "März" has to come
        // from the language in the configuration.
        ETApplicationConfig::resetForTests();
        QLocale::setDefault(QLocale::c());
        const QString march = ETCalendariumConfig::instance()->monthName(3);
        // Restored before the comparison, since a failing QCOMPARE would return with the C locale
        // still set.
        QLocale::setDefault(systemBefore);
        QCOMPARE(march, QStringLiteral("März"));
    }

    // The shipped calendar template names schemas that exist.
    QFile templates(LumoTest::shippedResource(QStringLiteral("photofun/categories/basis.xml")));
    QVERIFY(templates.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(bool(document.setContent(&templates)));
    const QDomElement slot = findChildByAttribute(document.documentElement(), QStringLiteral("name"),
                                                  QStringLiteral("Kalendarium"))
                                 .firstChildElement(QStringLiteral("calendararea"));
    QVERIFY(!slot.isNull());
    ETCalendariumParameters parameters;
    QVERIFY(parameters.readLayout(slot));
    QCOMPARE(parameters.layoutType(), 1);
}

// The class has Q_OBJECT and is declared in a source file, so the moc output is included below,
// where the class is already known.
LUMO_TEST(TestCalendariumSchemas)
#include "tst_calendariumschemas.moc"
