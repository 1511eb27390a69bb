#include "lumotest.h"
#include "lumotestutil.h"

#include "calendar/etcalendariumconfig.h"
#include "calendar/etcalendariumparameters.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

class TestCalendariumParameters : public QObject
{
    Q_OBJECT

private slots:
    void readLayout_data();
    void readLayout();
    void writtenAttributes_data();
    void writtenAttributes();
    void equality();
    void layoutFamilies_data();
    void layoutFamilies();
};

void TestCalendariumParameters::readLayout_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("monthOffset");
    QTest::addColumn<QString>("extra");
    QTest::newRow("nothing given") << "<calendararea/>" << 0 << "" << 0 << 0 << "";
    QTest::newRow("every attribute")
        << "<calendararea type=\"CALENDAR_ONE_ROW\" font=\"Arial\" fontsize=\"-3\" colorschema=\"Blau\" "
           "layoutschema=\"Leiste\" offsetmonth=\"2\" extrainformation=\" / \"/>"
        << 8 << "Arial" << -3 << 2 << "/";
    QTest::newRow("type in any case, blanks around it") << "<calendararea type=\" calendar_year \"/>" << 6 << ""
                                                        << 0 << 0 << "";
    QTest::newRow("unknown type and numbers that are none") << "<calendararea type=\"CALENDAR_SOMETHING\" "
                                                               "fontsize=\"gross\" offsetmonth=\"1x\"/>"
                                                            << 0 << "" << 0 << 0 << "";
}

void TestCalendariumParameters::readLayout()
{
    QFETCH(QString, xml);
    QFETCH(int, layoutType);
    QFETCH(QString, font);
    QFETCH(int, fontSize);
    QFETCH(int, monthOffset);
    QFETCH(QString, extra);
    ETCalendariumParameters parameters;
    // No schema list is read yet, so no schema is ever found.
    QVERIFY(!parameters.readLayout(LumoTest::parseElement(xml)));
    QCOMPARE(parameters.layoutType(), layoutType);
    QCOMPARE(parameters.fontName(), font);
    QCOMPARE(parameters.fontSize(), fontSize);
    QCOMPARE(parameters.monthOffset(), monthOffset);
    QCOMPARE(parameters.extraInformation(), extra);
}

void TestCalendariumParameters::writtenAttributes_data()
{
    QTest::addColumn<int>("monthOffset");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("attributes");
    const QStringList always{"colorschema", "font", "fontsize", "layoutschema"};
    QTest::newRow("offset 0, no extra information") << 0 << "" << always;
    QTest::newRow("offset and extra information") << -1 << "2"
                                                  << (always + QStringList{"extrainformation", "offsetmonth"});
}

void TestCalendariumParameters::writtenAttributes()
{
    QFETCH(int, monthOffset);
    QFETCH(QString, extra);
    QFETCH(QStringList, attributes);
    ETCalendariumParameters parameters;
    parameters.setLayoutType(1);
    parameters.setFontName(QStringLiteral("Liberation Serif"));
    parameters.setFontSize(2);
    parameters.setColorSchemaName(QStringLiteral("Rot"));
    parameters.setLayoutSchemaName(QStringLiteral("Woche"));
    parameters.setMonthOffset(monthOffset);
    parameters.setExtraInformation(extra);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("calendararea"));
    QVERIFY(parameters.writeLayout(element));
    QStringList written;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        written.append(map.item(i).nodeName());
    written.sort();
    attributes.sort();
    QCOMPARE(written, attributes);

    // The layout type comes back from the schema, not from the element; everything else
    // is read back as written.
    ETCalendariumParameters readBack;
    readBack.readLayout(element);
    readBack.setLayoutType(1);
    QCOMPARE(readBack, parameters);
}

void TestCalendariumParameters::equality()
{
    ETCalendariumParameters a;
    a.setLayoutType(2);
    a.setColorSchemaName(QStringLiteral("Grau"));
    ETCalendariumParameters b = a;
    QVERIFY(a == b);
    const QList<std::function<void(ETCalendariumParameters &)>> changes{
        [](ETCalendariumParameters &p) { p.setLayoutType(1); },
        [](ETCalendariumParameters &p) { p.setLayoutSchemaName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setColorSchemaName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setExtraInformation(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setMonthOffset(1); },
        [](ETCalendariumParameters &p) { p.setFontName(QStringLiteral("x")); },
        [](ETCalendariumParameters &p) { p.setFontSize(1); },
    };
    for (const auto &change : changes) {
        ETCalendariumParameters changed = a;
        change(changed);
        QVERIFY(changed != a);
    }
}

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

LUMO_TEST(TestCalendariumParameters)
#include "tst_calendariumparameters.moc"
