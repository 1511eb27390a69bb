/*
 * Checks the value type that stands for a product: how a text or a number becomes a product code,
 * what names, category and template kind follow from that code, and when two values are equal. The
 * later tests ask such a value for data that comes from outside it. They first build a fixture and
 * give it XML, templates or books, then query the type, which forwards to the configuration of its
 * category or to the books on offer.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "producttypefixture.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproducttype.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"

// Qt Test runs these private slots in order of declaration. A slot ending in "_data" is not a test
// itself; it fills the table for the slot of the same name without the suffix.
class TestProductType : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void codeTables_data();
    void codeTables();
    void photoBookDisplayTextsParseBack();
    void equality();
    void configurationByCategory();
    void copyBindsAgain();
    void unknownCategoryUsesPhotoBookConfiguration();
    void sizeRatio();
    void autoBookLayout();
    void priceTexts();
    void priceTextsWithoutBooks();
};

void TestProductType::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("article code") << QStringLiteral("ALB15") << 15;
    QTest::newRow("article code with suffix") << QStringLiteral("ALB15_24") << 15;
    QTest::newRow("unknown album number") << QStringLiteral("ALB2") << 100;
    // "ALB130" must not be cut to "ALB13", which is a known code; the whole number counts, so the
    // result is the unknown type 100.
    QTest::newRow("three-digit album") << QStringLiteral("ALB130") << 100;
    QTest::newRow("lower case") << QStringLiteral("alb15") << 100;
    // Calendar numbers are offset by 100: "CAL7" becomes 107 and "CAL13" becomes 113. "CAL14" is
    // past the last known one and yields 100, not 114.
    QTest::newRow("calendar") << QStringLiteral("CAL7") << 107;
    QTest::newRow("year calendar") << QStringLiteral("CAL13") << 113;
    QTest::newRow("unknown calendar") << QStringLiteral("CAL14") << 100;
    QTest::newRow("square format") << QStringLiteral("21x21cm") << 8;
    QTest::newRow("square prefix") << QStringLiteral("21x21") << 8;
    QTest::newRow("square prefix with rest") << QStringLiteral("21x21 Spezial") << 8;
    QTest::newRow("A4") << QStringLiteral("A4") << 6;
    QTest::newRow("A5") << QStringLiteral("A5") << 7;
    QTest::newRow("A6") << QStringLiteral("A6") << 9;
    QTest::newRow("A4 hard") << QStringLiteral("A4HARD") << 15;
    QTest::newRow("quad booklet") << QStringLiteral("QUADBOOKLET") << 29;
    // The display text and the parseable name of 30 differ: "XL-CHROMOLINEN" is what toString()
    // returns, while "XL_CHROMO" is what the parser accepts.
    QTest::newRow("display text of 30") << QStringLiteral("XL-CHROMOLINEN") << 100;
    QTest::newRow("name of 30") << QStringLiteral("XL_CHROMO") << 30;
    QTest::newRow("leather") << QStringLiteral("XL-LEATHER") << 31;
    QTest::newRow("calendar display text") << QStringLiteral("KITCHEN_CALENDAR") << 100;
    QTest::newRow("format names are case-sensitive") << QStringLiteral("a4") << 100;
    QTest::newRow("empty") << QString() << 100;
}

void TestProductType::parse()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    const ETProductType type(text);
    QCOMPARE(type.code(), code);
    // The name keeps the input text unchanged, even where the code fell back to 100 or a suffix
    // such as "_24" was ignored.
    QCOMPARE(type.name(), text);
}

void TestProductType::codeTables_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("articleCode");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("templateKind");
    // Plain literals work in the QString columns because QTestData converts a const char pointer
    // to QString when it is streamed in.
    QTest::newRow("A4") << 6 << "ALB6" << "A4" << 1 << 4;
    QTest::newRow("square") << 8 << "ALB8" << "21x21cm" << 1 << 4;
    QTest::newRow("XL chromo") << 30 << "ALB30" << "XL-CHROMOLINEN" << 1 << 4;
    QTest::newRow("table planner") << 107 << "CAL7" << "TABLE_PLANER" << 2 << 256;
    QTest::newRow("year calendar") << 113 << "CAL13" << "YEAR_CALENDAR" << 2 << 256;
    QTest::newRow("unknown") << 100 << "UNKNOWN" << "unknown type" << 8 << 0;
    // Code 200 has no article code of its own, so its name is "UNKNOWN", and the display text is
    // built from that name behind the prefix "Geschenk: ".
    QTest::newRow("gift") << 200 << "UNKNOWN" << "Geschenk: UNKNOWN" << 4 << 8;
    QTest::newRow("other") << 55 << "UNKNOWN" << "ETProductType::toString(): keine Ahnung" << 8 << 0;
}

void TestProductType::codeTables()
{
    QFETCH(int, code);
    QFETCH(QString, articleCode);
    QFETCH(QString, display);
    QFETCH(int, category);
    QFETCH(int, templateKind);
    const ETProductType type(code);
    QCOMPARE(type.name(), articleCode);
    QCOMPARE(type.articleCode(), articleCode);
    QCOMPARE(type.toString(), display);
    QCOMPARE(int(type.category()), category);
    QCOMPARE(type.templateKind(), templateKind);
}

void TestProductType::photoBookDisplayTextsParseBack()
{
    // 30 is left out on purpose of the round trip: its display text parses to 100, as the parse
    // table shows.
    for (int code : {6, 7, 8, 9, 13, 14, 15, 16, 17, 28, 29, 31, 32}) {
        const ETProductType type(code);
        QCOMPARE(ETProductType(type.toString()).code(), code);
    }
    QCOMPARE(productTypeTexts({ETProductType(6), ETProductType(112)}),
             QStringList({QStringLiteral("A4"), QStringLiteral("KITCHEN_CALENDAR")}));
}

void TestProductType::equality()
{
    // Gifts share the code 200, so the name has to take part in their comparison; otherwise a mug
    // would equal a puzzle.
    const ETProductType mug(QStringLiteral("MUG1"), ETProductType::GiftCode);
    const ETProductType puzzle(QStringLiteral("PUZ1"), ETProductType::GiftCode);
    QVERIFY(mug != puzzle);
    QVERIFY(mug == ETProductType(mug));
    QCOMPARE(mug.toString(), QStringLiteral("Geschenk: MUG1"));
    // For photo books the code alone decides: the names "ALB15_24" and "ALB15" differ, yet both
    // have code 15 and compare equal.
    QVERIFY(ETProductType(QStringLiteral("ALB15_24")) == ETProductType(15));
    QVERIFY(ETProductType(QStringLiteral("A4HARD")) == ETProductType(QStringLiteral("ALB15")));
    QVERIFY(ETProductType(6) != ETProductType(7));
    // A type built from the gift code alone is named "UNKNOWN", not after any gift.
    QVERIFY(ETProductType(ETProductType::GiftCode) != mug);
}

void TestProductType::configurationByCategory()
{
    ProductTypeFixture fixture;
    QCOMPARE(ETProductType(15).productTypeConfig(), ETProductTypeConfigFotoBook::instance());
    QCOMPARE(ETProductType(110).productTypeConfig(), ETProductTypeConfigCalendar::instance());
    QCOMPARE(ETProductType(QStringLiteral("MUG1"), 200).productTypeConfig(), ETProductTypeConfigGift::instance());
}

void TestProductType::copyBindsAgain()
{
    ProductTypeFixture fixture;
    const ETProductType original(QStringLiteral("CAL9"));
    // Asking the original first binds its configuration before the copy is made, so the copy is
    // taken from an already bound value.
    ETProductTypeConfig *bound = original.productTypeConfig();
    const ETProductType copy(original);
    QCOMPARE(copy.productTypeConfig(), bound);
}

void TestProductType::unknownCategoryUsesPhotoBookConfiguration()
{
    ProductTypeFixture fixture;
    const ETProductType unknown(QStringLiteral("Zauberbuch"));
    const LumoTest::DebugLinesOn debugLines;
    // The expectation has to be registered before the call that logs. Qt Test fails the test if
    // the announced message never arrives.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("kennt den Produkttypen nicht")));
    QCOMPARE(unknown.productTypeConfig(), ETProductTypeConfigFotoBook::instance());
    // Bound once: no second warning from the same value.
    QCOMPARE(unknown.productTypeConfig(), ETProductTypeConfigFotoBook::instance());
}

void TestProductType::sizeRatio()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("fotobook.xml")));
    // The ratio is the argument's size divided by the type's own: 17 measures 2100 x 2100 and 15
    // measures 2970 x 2100, giving 2100/2970 across and 2100/2100 = 1 down.
    const QPointF ratio = ETProductType(15).sizeRatio(ETProductType(17));
    QCOMPARE(ratio.x(), 2100.0 / 2970.0);
    QCOMPARE(ratio.y(), 1.0);
}

void TestProductType::autoBookLayout()
{
    ProductTypeFixture fixture;
    // The layouts are listed out of order and one name has no template, which shows that unknown
    // names are dropped and the image counts come back ascending.
    QVERIFY(fixture.resources().write(QStringLiteral("fotobook.xml"),
                                      ProductTypeFixture::entries("<album name=\"ALB15\"><onesteplayouts>"
                                                                  "<l>four</l><l>missing</l><l>one</l><l>two</l>"
                                                                  "</onesteplayouts></album>")));
    fixture.addTemplate(QStringLiteral("one"), 1);
    ETPhotoFunTemplate *two = fixture.addTemplate(QStringLiteral("two"), 2);
    fixture.addTemplate(QStringLiteral("four"), 4);
    const ETProductType type(15);
    QCOMPARE(type.autoBookLayouts().size(), 3);
    QCOMPARE(type.autoBookImageCounts(), QList<int>({1, 2, 4}));
    QCOMPARE(type.autoBookLayout(2), two);
    // There is no fallback to a neighbouring layout: with 1, 2 and 4 images available, a request
    // for 3 returns null.
    QCOMPARE(type.autoBookLayout(3), nullptr);
}

void TestProductType::priceTexts()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("currencies.xml")));
    // Books are added out of page order, and the square book at 24,95 must not affect the A4
    // results. Prices are given in hundredths, so 2995 reads "29,95".
    fixture.addFotoBook(QStringLiteral("A4HARD"), 36, 4495);
    fixture.addFotoBook(QStringLiteral("A4HARD"), 24, 2995);
    fixture.addFotoBook(QStringLiteral("A4HARD"), 26, 3295);
    fixture.addFotoBook(QStringLiteral("QUADHARD"), 24, 2495);
    const ETProductType type(15);
    QCOMPARE(type.minPages(), 24);
    QCOMPARE(type.maxPages(), 36);
    // The step is the distance between the two smallest page counts, 26 - 24 = 2, and not the gap
    // of 10 between 26 and 36.
    QCOMPARE(type.pageStep(), 2);
    QCOMPARE(type.priceText(false, false, 0), QStringLiteral("29,95"));
    // No book has 27 pages, so the next smaller one, 26 pages at 32,95, gives the price. 0 pages
    // selects the smallest book, and 40 lies above the largest, which leaves the text empty.
    QCOMPARE(type.priceText(false, true, 27), QStringLiteral("32,95*"));
    QCOMPARE(type.priceText(false, false, 40), QString());
    QVERIFY(type.priceText(true, false, 0).contains(QStringLiteral("29,95")));
    // The price of one step is the difference between the two smallest books: 3295 - 2995 = 300,
    // shown as "3,00".
    QCOMPARE(type.pageStepPriceText(false, false), QStringLiteral("3,00"));
}

void TestProductType::priceTextsWithoutBooks()
{
    // With no books registered the page numbers are 0 and the price texts empty, even with both
    // flags set, so no currency text or asterisk stands alone.
    ProductTypeFixture fixture;
    const ETProductType type(15);
    QCOMPARE(type.minPages(), 0);
    QCOMPARE(type.pageStep(), 0);
    QCOMPARE(type.priceText(true, true, 0), QString());
    QCOMPARE(type.pageStepPriceText(true, true), QString());
}

// The class is declared in a .cpp file, so its meta-object code is included below, after the full
// class definition it depends on.
LUMO_TEST(TestProductType)
#include "tst_producttype.moc"
