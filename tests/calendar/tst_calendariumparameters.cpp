/*
 * Checks how the settings of one calendar grid travel between an XML element and an object, and
 * what is derived from them. An element is read into a fresh object and its getters are compared;
 * another object is written to an element and read back. The remaining slots cover equality, the
 * font and border worked out from a cell type's settings, and which layout types belong to the
 * same group. Schema names are resolved from resources that initTestCase() sets up, so it has to
 * run before a schema is looked up.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "calendartesthelpers.h"

#include "calendar/etcalendariumconfig.h"
#include "calendar/etcalendariumparameters.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

// Qt Test calls initTestCase() first and runs a slot once for each row of the function that has
// its name plus _data.
class TestCalendariumParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readLayout_data();
    void readLayout();
    void writtenAttributes_data();
    void writtenAttributes();
    void equality();
    void cellFont_data();
    void cellFont();
    void cellBorderNeedsSidesAndColour();
    void layoutFamilies_data();
    void layoutFamilies();
};

void TestCalendariumParameters::initTestCase()
{
    CalendarTest::useShippedResources();
}

void TestCalendariumParameters::readLayout_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("monthOffset");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("gridShown");
    // The defaults that the other rows build on: type 0, no font, size step 0, offset 0, no extra
    // information and no grid.
    QTest::newRow("nothing given") << "<calendararea/>" << false << 0 << "" << 0 << 0 << "" << false;
    // CALENDAR_YEAR alone would give type 6, as a later row shows; 4 is the type of Tagesliste.
    // The extra information "2" comes from that schema too, since the element has none.
    QTest::newRow("both schemas: the layout comes from the schema")
        << "<calendararea type=\"CALENDAR_YEAR\" colorschema=\"Blau\" layoutschema=\"Tagesliste\"/>" << true << 4
        << "" << 0 << 0 << "2" << false;
    QTest::newRow("element overrides offset and extra information")
        << "<calendararea colorschema=\"Blau\" layoutschema=\"Tagesliste\" offsetmonth=\"2\" extrainformation=\"5\"/>"
        << true << 4 << "" << 0 << 2 << "5" << false;
    // An empty extrainformation attribute counts as not given, so the "2" of the schema stays.
    QTest::newRow("an offset of 0 does not reset, empty extra information does not clear")
        << "<calendararea colorschema=\"Blau\" layoutschema=\"Tagesliste\" offsetmonth=\"0\" extrainformation=\"\"/>"
        << true << 4 << "" << 0 << 0 << "2" << false;
    // The lookup ends at the unknown colour schema. Monatsblatt therefore sets neither its type 1
    // nor its grid, and type 8 from CALENDAR_ONE_ROW stands. Font, size, offset and the trimmed
    // extra information are still taken.
    QTest::newRow("unknown colours: the layout schema is not looked up, the rest is taken")
        << "<calendararea type=\"CALENDAR_ONE_ROW\" font=\"Arial\" fontsize=\"-3\" colorschema=\"Lila\" "
           "layoutschema=\"Monatsblatt\" offsetmonth=\"2\" extrainformation=\" / \"/>"
        << false << 8 << "Arial" << -3 << 2 << "/" << false;
    QTest::newRow("unknown layout schema") << "<calendararea type=\"CALENDAR_YEAR\" colorschema=\"Blau\" "
                                              "layoutschema=\"Gibt es nicht\"/>"
                                           << false << 6 << "" << 0 << 0 << "" << false;
    // Blanks and case do not matter for the type. A number has to be readable as a whole: "1x"
    // gives offset 0, not 1.
    QTest::newRow("type in any case, numbers that are none")
        << "<calendararea type=\" calendar_year \" fontsize=\"gross\" offsetmonth=\"1x\"/>" << false << 6 << "" << 0
        << 0 << "" << false;
    QTest::newRow("grid from the schema") << "<calendararea colorschema=\"Klassisch\" layoutschema=\"Monatsblatt\"/>"
                                          << true << 1 << "" << 0 << 0 << "" << true;
}

// The getters are compared even where found is false, because a failed schema lookup still leaves
// the element's other values in the object.
void TestCalendariumParameters::readLayout()
{
    QFETCH(QString, xml);
    QFETCH(bool, found);
    QFETCH(int, layoutType);
    QFETCH(QString, font);
    QFETCH(int, fontSize);
    QFETCH(int, monthOffset);
    QFETCH(QString, extra);
    QFETCH(bool, gridShown);
    ETCalendariumParameters parameters;
    QCOMPARE(parameters.readLayout(LumoTest::parseElement(xml)), found);
    QCOMPARE(parameters.layoutType(), layoutType);
    QCOMPARE(parameters.fontName(), font);
    QCOMPARE(parameters.fontSize(), fontSize);
    QCOMPARE(parameters.monthOffset(), monthOffset);
    QCOMPARE(parameters.extraInformation(), extra);
    QCOMPARE(parameters.gridShown(), gridShown);
}

void TestCalendariumParameters::writtenAttributes_data()
{
    QTest::addColumn<int>("monthOffset");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("attributes");
    // Expected in both rows. There is no type attribute among them: the layout type is found again
    // through the layout schema.
    const QStringList always{"font", "fontsize", "colorschema", "layoutschema"};
    QTest::newRow("offset 0, no extra information") << 0 << "" << always;
    // A negative offset differs from 0 and is therefore written. The order of the list is free, as
    // the test sorts it.
    QTest::newRow("offset and extra information") << -1 << "3"
                                                  << (always + QStringList{"extrainformation", "offsetmonth"});
}

void TestCalendariumParameters::writtenAttributes()
{
    QFETCH(int, monthOffset);
    QFETCH(QString, extra);
    QFETCH(QStringList, attributes);
    ETCalendariumParameters parameters;
    // A false result ends the test here. Without its schemas the read back below would fail for a
    // reason that has nothing to do with writing.
    QVERIFY(parameters.setColorSchema(QStringLiteral("Sand")));
    QVERIFY(parameters.setLayoutSchema(QStringLiteral("Wochenspalten")));
    parameters.setFontName(QStringLiteral("Liberation Serif"));
    parameters.setFontSize(2);
    parameters.setMonthOffset(monthOffset);
    parameters.setExtraInformation(extra);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("calendararea"));
    QVERIFY(parameters.writeLayout(element));
    // The document writer puts attributes in name order, so only the set is seen.
    QStringList written;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        written.append(map.item(i).nodeName());
    // QDomNamedNodeMap promises no order. Comparing two sorted lists still finds a missing
    // attribute as well as one too many.
    written.sort();
    attributes.sort();
    QCOMPARE(written, attributes);

    ETCalendariumParameters readBack;
    QVERIFY(readBack.readLayout(element));
    QCOMPARE(readBack, parameters);
    // Type 5 is in none of the written attributes, so readLayout() has to get it from
    // Wochenspalten again.
    QCOMPARE(readBack.layoutType(), 5);
}

void TestCalendariumParameters::equality()
{
    // The starting object needs real schemas: Monatsblatt has type 1 and shows the grid, so
    // setLayoutType(2) and setGridShown(false) below do change something. In a default object the
    // grid is off already.
    ETCalendariumParameters a;
    QVERIFY(a.setColorSchema(QStringLiteral("Blau")));
    QVERIFY(a.setLayoutSchema(QStringLiteral("Monatsblatt")));
    // Each entry changes a value that takes part in the comparison. A member added to the
    // comparison needs an entry here to be covered.
    const QList<std::function<void(ETCalendariumParameters &)>> changes{
        [](ETCalendariumParameters &p) { p.setLayoutType(2); },
        [](ETCalendariumParameters &p) { p.setLayoutSchemaName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setColorSchemaName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setExtraInformation(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setMonthOffset(1); },
        [](ETCalendariumParameters &p) { p.setRenderFlags(0x1); },
        [](ETCalendariumParameters &p) { p.layout().setGridShown(false); },
        [](ETCalendariumParameters &p) { p.layout().setAreaShape(1); },
        [](ETCalendariumParameters &p) { p.setFontName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setFontSize(1); },
    };
    for (const auto &change : changes) {
        // Each change gets a fresh copy. On a shared one the first difference would hide that a
        // later value is not compared.
        ETCalendariumParameters changed = a;
        change(changed);
        QVERIFY(changed != a);
    }
    // Colours and cell settings are not compared.
    ETCalendariumParameters recoloured = a;
    // Two objects that are equal can therefore still look different when drawn, so == does not
    // tell whether a repaint is needed.
    recoloured.colors().setCellColors(2, {Qt::red, Qt::green, Qt::blue});
    recoloured.colors().setOutlineColor(Qt::red);
    ETCalendariumCellSettings settings;
    settings.font = QFont(QStringLiteral("Liberation Serif"), 40);
    recoloured.layout().setCellSettings(2, settings);
    QVERIFY(recoloured == a);
}

// The expected size is points * (1 + step / 10) for steps from -7 to 12, with 1 point as the lower
// limit. A step outside that range is ignored, not cut to the nearest end.
void TestCalendariumParameters::cellFont_data()
{
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("step 0") << 12.0 << 0 << "" << 12.0;
    // 12 * (1 - 0.7) = 3.6, and in the next row 10 * (1 + 1.2) = 22.
    QTest::newRow("step -7") << 12.0 << -7 << "" << 3.6;
    QTest::newRow("step 12") << 10.0 << 12 << "" << 22.0;
    QTest::newRow("step 13 leaves the size") << 12.0 << 13 << "" << 12.0;
    QTest::newRow("step -8 leaves the size") << 12.0 << -8 << "" << 12.0;
    // 2 * 0.3 would be 0.6 points, which is raised to 1.
    QTest::newRow("never below 1 point") << 2.0 << -7 << "" << 1.0;
    QTest::newRow("family replaced") << 12.0 << 0 << "Liberation Serif" << 12.0;
}

void TestCalendariumParameters::cellFont()
{
    QFETCH(qreal, points);
    QFETCH(int, step);
    QFETCH(QString, family);
    QFETCH(qreal, expected);
    ETCalendariumParameters parameters;
    ETCalendariumCellSettings settings;
    settings.font = QFont(QStringLiteral("Liberation Sans"));
    settings.font.setPointSizeF(points);
    // Settings belong to one cell type, here 2, while size step and font name are set for the
    // whole grid; cellFont() has to combine the two.
    parameters.layout().setCellSettings(2, settings);
    parameters.setFontSize(step);
    parameters.setFontName(family);
    const QFont font = parameters.cellFont(2);
    // 3.6 has no exact binary form, hence a tolerance instead of equality.
    QVERIFY(qAbs(font.pointSizeF() - expected) < 0.001);
    QCOMPARE(font.family(), family.isEmpty() ? QStringLiteral("Liberation Sans") : family);
    // A type without settings is Arial 12.
    QCOMPARE(parameters.layout().cellFont(9), QFont(QStringLiteral("Arial"), 12));
    // Measured at 200 dots per inch: 12 points are 33.3 pixels of em.
    ETCalendariumParameters plain;
    // At 96 dots per inch the em would be 12 / 72 * 96 = 16 pixels, so a limit of 30 tells the two
    // resolutions apart without depending on the exact height of the font.
    QVERIFY(plain.cellFontMetrics(9).height() > 30);
}

void TestCalendariumParameters::cellBorderNeedsSidesAndColour()
{
    ETCalendariumParameters parameters;
    // The third colour is the one for text, so the black given there brings type 3 neither a
    // border nor a background.
    parameters.colors().setCellColors(2, {Qt::white, Qt::black, Qt::black});
    parameters.colors().setCellColors(3, {QColor(), QColor(), Qt::black});
    // Type 2 has its colours but no sides yet, so this check has to come before setCellSettings().
    QVERIFY(!parameters.hasCellBorder(2));
    ETCalendariumCellSettings sides;
    // 15 sets all four side bits, 1 + 2 + 4 + 8.
    sides.borderSides = 15;
    parameters.layout().setCellSettings(2, sides);
    parameters.layout().setCellSettings(3, sides);
    QVERIFY(parameters.hasCellBorder(2));
    // An invalid colour is no border, and no background.
    QVERIFY(!parameters.hasCellBorder(3));
    QVERIFY(!parameters.hasCellBackground(3));
    QVERIFY(parameters.hasCellBackground(2));
    // A type without colours has a white background and a black border.
    QVERIFY(parameters.hasCellBackground(11));
}

// The groups seen here are 1 with 8, 4 with 5, 6 with 7, and 3 by itself.
void TestCalendariumParameters::layoutFamilies_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("week row and one row") << 1 << 8 << true;
    QTest::newRow("day list and week columns") << 4 << 5 << true;
    QTest::newRow("week row and month only") << 1 << 3 << false;
    QTest::newRow("month only and itself") << 3 << 3 << true;
    QTest::newRow("the two year layouts") << 6 << 7 << true;
    QTest::newRow("year and week row") << 6 << 1 << false;
    // The relation is not plain equality: 0 is not even in a group with itself, and the same holds
    // for the unknown 9.
    QTest::newRow("default layout has no family") << 0 << 0 << false;
    QTest::newRow("into the default layout") << 3 << 0 << false;
    QTest::newRow("unknown layout") << 9 << 9 << false;
}

void TestCalendariumParameters::layoutFamilies()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, same);
    QCOMPARE(ETCalendariumConfig::instance()->sameLayoutGroup(a, b), same);
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included at the end, after the class is known.
LUMO_TEST(TestCalendariumParameters)
#include "tst_calendariumparameters.moc"
