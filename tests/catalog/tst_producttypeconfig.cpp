/*
 * Checks what the photo book, calendar and gift configurations read from their XML files: sizes,
 * orientation, page sequences, spines, related types and default templates. Each test function
 * builds its own fixture, puts a shipped, edge-case or inline XML file in place, and then asks a
 * product type or the configuration instance. Since the configurations are shared instances, the
 * file has to be written before the first query. Orientations, bindings, page types and positions
 * are passed as plain bit values, so a number such as 6 can mean two choices at once.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "producttypefixture.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etthemelist.h"

#include <QFile>

// Needed to use the margins as a column type in the test tables. The macro has to stand at global
// scope and before the first use, hence its place above the unnamed namespace.
Q_DECLARE_METATYPE(ETPhotoFunPageGeometry::Margins)

namespace {

using Margins = ETPhotoFunPageGeometry::Margins;

// Reads a file from the catalog test data. One that cannot be opened yields an empty array.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(LumoTest::dataPath(QStringLiteral("catalog/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the edge-case data in place under the name "fotobook.xml", which the configuration reads.
// It returns a bool instead of using QVERIFY, because QVERIFY leaves only the function it stands
// in and the calling test would carry on.
bool useEdgeFixture(ProductTypeFixture &fixture)
{
    return fixture.resources().write(QStringLiteral("fotobook.xml"), fixtureBytes(QStringLiteral("fotobook-edges.xml")));
}

// Compared as a complete message, since ignoreMessage() matches a plain string in full and not as
// a pattern.
const QString IllegalPageType = QStringLiteral("Illegaler Seitentyp in fotobook.xml");

} // namespace

// Tests on the edge-case data fix the parsing rules, and those on the shipped files fix the real
// product data. A change to a shipped XML file can therefore require new values in the "shipped"
// tables without any change to the code.
class TestProductTypeConfig : public QObject
{
    Q_OBJECT

private slots:
    void orientation_data();
    void orientation();
    void entriesAndTypeList();
    void pageGeometry_data();
    void pageGeometry();
    void spineSize();
    void spineWithoutPageCountWarns();
    void pageTypes_data();
    void pageTypes();
    void unknownPageTypesAreSkipped();
    void typeClassNumber_data();
    void typeClassNumber();
    void productWith();
    void relatedTypesAreOffered();
    void defaultTemplatesLaterWins();
    void missingFileGivesDefaults();
    void shippedPhotoBooks_data();
    void shippedPhotoBooks();
    void shippedCalendars_data();
    void shippedCalendars();
    void giftWithoutTemplate();
    void giftFromTemplate();
    void giftOfSeveralSides();
};

void TestProductTypeConfig::orientation_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("orientation");
    // Without a usable attribute the orientation follows from width and height. A ratio of 1.5 is
    // plain landscape (2), while 700 x 300, about 2.33, already counts as slim (16); portrait
    // works the same way with 1 and 8.
    QTest::newRow("300 x 200 landscape") << 7 << 2;
    QTest::newRow("200 x 300 portrait") << 8 << 1;
    QTest::newRow("210 x 210 quadratic") << 9 << 4;
    QTest::newRow("100 x 300 portrait slim") << 13 << 8;
    QTest::newRow("700 x 300 landscape slim") << 14 << 16;
    // A known orientation attribute takes precedence over the size; an unknown one is ignored and
    // the size decides, as in the row below.
    QTest::newRow("attribute wins") << 15 << 32;
    QTest::newRow("unknown attribute is derived") << 16 << 8;
    QTest::newRow("no usable size") << 17 << 2;
    // A height of 0 must not lead to a division by zero; the result is slim landscape.
    QTest::newRow("height 0") << 28 << 16;
    QTest::newRow("entry with an empty page structure") << 32 << 2;
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, all orientation bits at once: a product without an entry is
    // not restricted to any orientation.
    QTest::newRow("no entry at all") << 107 << 63;
}

void TestProductTypeConfig::orientation()
{
    QFETCH(int, code);
    QFETCH(int, orientation);
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    // The calendar file exists but has no entries, so the row for 107 tests a missing entry and
    // not a missing file.
    QVERIFY(fixture.resources().write(QStringLiteral("calendar.xml"), ProductTypeFixture::entries(QByteArray())));
    QCOMPARE(ETProductType(code).orientation(), orientation);
}

void TestProductTypeConfig::entriesAndTypeList()
{
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    // The type list and the lookup by name follow different rules: 29 is absent from the list, yet
    // its size can still be queried.
    const QList<ETProductType> types = ETProductTypeConfigFotoBook::instance()->types();
    QCOMPARE(types.size(), 13);
    QCOMPARE(types.first(), ETProductType(6));
    QVERIFY(!types.contains(ETProductType(29)));
    // Found by name although it stands before the first album.
    QCOMPARE(ETProductType(29).usablePrintSize(), QSize(500, 500));
}

void TestProductTypeConfig::pageGeometry_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Margins>("bleed");
    QTest::addColumn<int>("clamp");
    // Inner pages and full covers have separate base sizes in the data; the cover is 40 wider and
    // 60 higher than the page.
    const QSize page(2970, 2100);
    const QSize cover(3010, 2160);
    // The last two margins depend on the side: a left page has 30 and 0, a right page 0 and 30. A
    // page in any other position keeps the bleed on all four sides. The clamp of 100 applies to
    // normal pages only; the cover and spine rows expect 0.
    QTest::newRow("normal left") << 16 << 1 << page << Margins{30, 30, 30, 0} << 100;
    QTest::newRow("normal right") << 16 << 2 << page << Margins{30, 30, 0, 30} << 100;
    QTest::newRow("normal alone") << 16 << 8 << page << Margins{30, 30, 30, 30} << 100;
    QTest::newRow("normal top") << 16 << 16 << page << Margins{30, 30, 30, 30} << 100;
    QTest::newRow("normal other position") << 16 << 4 << page << Margins{30, 30, 30, 30} << 100;
    QTest::newRow("front cover left") << 2 << 1 << page << Margins{30, 30, 30, 0} << 0;
    QTest::newRow("full cover left") << 64 << 1 << cover << Margins{150, 150, 150, 0} << 0;
    QTest::newRow("full cover alone") << 64 << 32 << cover << Margins{150, 150, 150, 150} << 0;
    // Position 4 is not one of the positions with a cover bleed of 150, so a full cover falls back
    // to the general 30 there. Its size remains that of the cover.
    QTest::newRow("full cover other position") << 64 << 4 << cover << Margins{30, 30, 30, 30} << 0;
    // 3919 is a combination of page type bits: 1, 2, 4, 8, 64, 256, 512, 1024 and 2048, but not 16
    // or 32. Although bit 64 is set, the mask gets the size of an inner page together with the
    // wide cover bleed.
    QTest::newRow("cover mask right") << 3919 << 2 << page << Margins{150, 150, 0, 150} << 0;
    // The spine takes its width from the entry for 24 pages and its height from the cover, and it
    // has no bleed on the two sides where the covers adjoin.
    QTest::newRow("spine") << 1 << 4 << QSize(64, 2160) << Margins{150, 150, 0, 0} << 0;
}

void TestProductTypeConfig::pageGeometry()
{
    QFETCH(int, pageType);
    QFETCH(int, position);
    QFETCH(QSize, size);
    QFETCH(Margins, bleed);
    QFETCH(int, clamp);
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    // The page count of 24 matters only for the spine row, which needs an entry for that number to
    // get its width of 64.
    const ETPhotoFunPageGeometry geometry = ETProductType(6).pageGeometry(pageType, position, 24);
    QCOMPARE(geometry.size(), size);
    QCOMPARE(geometry.bleedMargins(), bleed);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE(geometry.safetyMargins(), (Margins{50, 50, 50, 50}));
    QCOMPARE(geometry.horizontalClamp(), clamp);
    // The orientation is that of the product and not of the single page: even the spine, 64 wide
    // and 2160 high, reports landscape.
    QCOMPARE(geometry.orientation(), 2);
    // The outer size adds the bleed to the page but not the safety margins: a normal page standing
    // alone is 2970 + 60 = 3030 wide and 2100 + 60 = 2160 high.
    QCOMPARE(geometry.outerSize(), QSize(size.width() + bleed.left + bleed.right, size.height() + bleed.top + bleed.bottom));
}

void TestProductTypeConfig::spineSize()
{
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    const ETProductType type(6);
    // The first spine of a page count wins; the page count is compared as decimal text.
    QCOMPARE(type.pageGeometry(1, 4, 24).size(), QSize(64, 2160));
    QCOMPARE(type.maxFontHeight(24), 44);
    QCOMPARE(type.spineTextWidth(24), 1700);
    // A page count without a matching entry gives width 0 but keeps the cover height, so the size
    // is empty without being QSize(0, 0).
    QCOMPARE(type.pageGeometry(1, 4, 26).size(), QSize(0, 2160));
    QCOMPARE(type.maxFontHeight(30), 0);
}

void TestProductTypeConfig::spineWithoutPageCountWarns()
{
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    // Only the start of the message is fixed by the pattern; whatever follows the method name may
    // change freely.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Fehler ETProductTypeConfig::usablePrintSize")));
    // The entry for -1 pages answers; its element name is not checked.
    QCOMPARE(ETProductTypeConfigFotoBook::instance()->usablePrintSize(ETProductType(6), 1, -1), QSize(7, 2160));
}

// The expected lists are complete sequences in book order, covers included.
void TestProductTypeConfig::pageTypes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QList<int>>("types");
    // The front cover and the spine come first, then one entry of type 16 for each of the 24
    // pages, and the back cover last: 27 entries in all.
    QList<int> book{2, 1};
    for (int i = 0; i < 24; ++i)
        book.append(16);
    book.append(4);
    QTest::newRow("hardcover of 24 pages") << 6 << 24 << book;
    // Only the inner pages scale with the page count; with 0 pages the covers and the spine
    // remain.
    QTest::newRow("hardcover of 0 pages") << 6 << 0 << QList<int>{2, 1, 4};
    // Here the pages come in pairs of 32 and 16, and an odd count is rounded up to whole pairs: 5
    // pages need 3 pairs, so 6 entries.
    QTest::newRow("monthly simplex of 5") << 30 << 5 << QList<int>{32, 16, 32, 16, 32, 16};
    QList<int> months;
    for (int i = 0; i < 12; ++i)
        months << 32 << 16;
    // 24 pages are 12 pairs, one for each month, which again makes 24 entries.
    QTest::newRow("monthly simplex of 24") << 30 << 24 << months;
    QTest::newRow("monthly simplex of 0") << 30 << 0 << QList<int>{};
    // An entry without a page list and a product whose entry gives no pages both return an empty
    // list without any warning being expected.
    QTest::newRow("no pages element") << 7 << 24 << QList<int>{};
    QTest::newRow("no entry") << 29 << 24 << QList<int>{};
}

void TestProductTypeConfig::pageTypes()
{
    QFETCH(int, code);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, types);
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    QCOMPARE(ETProductType(code).pageTypes(pageCount), types);
}

void TestProductTypeConfig::unknownPageTypesAreSkipped()
{
    ProductTypeFixture fixture;
    QVERIFY(useEdgeFixture(fixture));
    // "bogus" and the empty name after the trailing comma.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(IllegalPageType));
    // One ignoreMessage() call covers one message only, so two unknown names need two calls.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(IllegalPageType));
    QCOMPARE(ETProductType(31).pageTypes(3), QList<int>({64, 16}));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(IllegalPageType));
    // When no known name is left, the result is an empty list and not a default page.
    QCOMPARE(ETProductType(32).pageTypes(3), QList<int>());
}

// The number returned is a separate code and not the size class bit: 400cm2 gives 6 here, while
// productWith() selects the same class with 4.
void TestProductTypeConfig::typeClassNumber_data()
{
    QTest::addColumn<QByteArray>("space");
    QTest::addColumn<int>("number");
    QTest::newRow("200cm2") << QByteArray("200cm2") << 4;
    QTest::newRow("300cm2") << QByteArray("300cm2") << 5;
    QTest::newRow("400cm2") << QByteArray("400cm2") << 6;
    QTest::newRow("600cm2") << QByteArray("600cm2") << 8;
    QTest::newRow("xl") << QByteArray("xl") << 12;
    QTest::newRow("1200cm2") << QByteArray("1200cm2") << 14;
    // More than one class has no number of its own and gives 1, the same as "normal".
    QTest::newRow("two classes") << QByteArray("300cm2, 600cm2") << 1;
    QTest::newRow("normal") << QByteArray("normal") << 1;
    // Blanks are accepted after the comma, not before it. The result is 1 and not 8, so the
    // correctly written second class is not picked on its own.
    QTest::newRow("space before comma is unknown") << QByteArray("300cm2 ,600cm2") << 1;
}

void TestProductTypeConfig::typeClassNumber()
{
    QFETCH(QByteArray, space);
    QFETCH(int, number);
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().write(QStringLiteral("fotobook.xml"),
                                      ProductTypeFixture::entries("<album name=\"ALB6\" space=\"" + space + "\"/>")));
    QCOMPARE(ETProductType(6).typeClassNumber(), number);
}

// The arguments of productWith() are masks for size class, binding and orientation, in that order,
// and an album has to match all three.
void TestProductTypeConfig::productWith()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().write(
        QStringLiteral("fotobook.xml"),
        ProductTypeFixture::entries("<album name=\"ALB14\" space=\"600cm2\" binding=\"softcover\" orientation=\"landscape\"/>"
                                    "<album name=\"ALB15\" space=\"600cm2\" binding=\"hardcover\" orientation=\"landscape\"/>"
                                    "<album name=\"ALB17\" space=\"400cm2\" binding=\"hardcover\" orientation=\"quadratic\"/>")));
    const ETProductTypeConfigFotoBook *config = ETProductTypeConfigFotoBook::instance();
    // 8 stands for 600cm2 and 2 for hardcover and landscape; the softcover 14 fails on the binding
    // and the square book 17 on size and orientation.
    QCOMPARE(config->productWith(8, 2, 2), ETProductType(15));
    QCOMPARE(config->productWith(4, 2, 63), ETProductType(17));
    // No album has size class 1, so the unknown type 100 comes back, without a warning.
    QCOMPARE(config->productWith(1, 2, 63), ETProductType(100));
    QTest::ignoreMessage(QtWarningMsg, "ETProductTypeConfig::productWith has more than one result... taking the first one.");
    // 6 is 4 + 2, softcover or hardcover, and 63 admits all sizes and orientations. All three
    // albums match, and the first one in the file, 14, is returned after the warning.
    QCOMPARE(config->productWith(63, 6, 63), ETProductType(14));
    // Changing the binding keeps size class and orientation, so 14 leads to 15 and not to the
    // other hardcover, 17.
    QCOMPARE(ETProductType(14).withBinding(2), ETProductType(15));
    QCOMPARE(ETProductType(15).binding(), 2);
}

void TestProductTypeConfig::relatedTypesAreOffered()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("fotobook.xml")));
    // A related type has to be offered as a book as well as described in the XML, so without these
    // three books the lists below would be empty. The square hardcover is on offer too but differs
    // in size.
    fixture.addFotoBook(QStringLiteral("A4HARD"), 24, 2995);
    fixture.addFotoBook(QStringLiteral("A4SOFT"), 24, 1995);
    fixture.addFotoBook(QStringLiteral("QUADHARD"), 24, 2495);
    const ETProductType hard(15);
    // A4 types that the catalogue offers: the softcover and the hardcover itself.
    QCOMPARE(hard.relatedTypes(0xffff), QList<ETProductType>({ETProductType(14), ETProductType(15)}));
    // The bindings follow the order of the related types, softcover (4) before hardcover (2),
    // although the hardcover was added to the catalogue first.
    QCOMPARE(hard.relatedBindings(0xffff), QList<int>({4, 2}));
    // The argument is a mask of bindings; with 4 only the softcover passes, and even the type
    // itself is left out.
    QCOMPARE(hard.relatedTypes(4), QList<ETProductType>({ETProductType(14)}));
    QCOMPARE(hard.relatedBindingNames(4).size(), 1);
}

void TestProductTypeConfig::defaultTemplatesLaterWins()
{
    ProductTypeFixture fixture;
    // Only "normal" is registered as a theme. "winter" is named in the XML below but stays
    // unknown, which the check for it relies on.
    ETThemeList::instance()->addTheme(ETTheme(QStringLiteral("normal")));
    ETPhotoFunTemplate *first = fixture.addTemplate(QStringLiteral("first"), 1);
    ETPhotoFunTemplate *second = fixture.addTemplate(QStringLiteral("second"), 2);
    ETPhotoFunTemplate *cover = fixture.addTemplate(QStringLiteral("cover"), 1);
    // The entries cover several cases: a missing theme or alignment, lists with a blank after the
    // comma, a template that does not exist, an entry without a page type, and a second block of
    // defaults after another element.
    QVERIFY(fixture.resources().write(
        QStringLiteral("fotobook.xml"),
        ProductTypeFixture::entries("<album name=\"ALB15\"><defaults>"
                                    "<default pageType=\"normalpage\" alignment=\"left\" templates=\"first\"/>"
                                    "<default theme=\"normal, winter\" pageType=\"normalpage\" alignment=\"left, right\" "
                                    "templates=\"missing, second\"/>"
                                    "<default pageType=\"hardcoverfront\" templates=\"cover\"/>"
                                    "<default templates=\"first\"/>"
                                    "</defaults><spines/><defaults>"
                                    "<default pageType=\"spine\" alignment=\"middle\" templates=\"first,cover\"/>"
                                    "</defaults></album>")));
    const ETProductType type(15);
    // Both entries apply to a normal left page, and the later one replaces the earlier instead of
    // adding to it. Its unknown template "missing" is dropped, which leaves "second" alone.
    QCOMPARE(type.defaultTemplates(QStringLiteral("normal"), 16, 1), QList<ETPhotoFunTemplate *>({second}));
    QCOMPARE(type.defaultTemplates(QStringLiteral("normal"), 16, 2), QList<ETPhotoFunTemplate *>({second}));
    QCOMPARE(type.defaultTemplates(QStringLiteral("winter"), 16, 1), QList<ETPhotoFunTemplate *>());
    // The default alignment list covers every position but "fullpage".
    QCOMPARE(type.defaultTemplates(QStringLiteral("normal"), 2, 64), QList<ETPhotoFunTemplate *>({cover}));
    QCOMPARE(type.defaultTemplates(QStringLiteral("normal"), 2, 8), QList<ETPhotoFunTemplate *>());
    // This entry stands in the second block, so reading must not stop after the first. Both
    // templates are kept, in the order in which they are listed.
    QCOMPARE(type.defaultTemplates(QStringLiteral("normal"), 1, 4), QList<ETPhotoFunTemplate *>({first, cover}));
    // 14 has no album in this file; it gets an empty list and does not borrow the defaults of 15.
    QCOMPARE(ETProductType(14).defaultTemplates(QStringLiteral("normal"), 16, 1), QList<ETPhotoFunTemplate *>());
}

// No XML file is written here, so the answers come from built-in defaults. Masks such as
// orientation and size classes are then wide open at 63, while sizes, pages and flags are empty or
// false.
void TestProductTypeConfig::missingFileGivesDefaults()
{
    ProductTypeFixture fixture;
    const ETProductType type(15);
    QCOMPARE(type.orientation(), 63);
    QCOMPARE(type.binding(), 128);
    // QSize(0, 0) is not the same as a default-constructed QSize, which is -1 by -1, so code that
    // compares sizes has to expect zeros here.
    QCOMPARE(type.usablePrintSize(), QSize(0, 0));
    QCOMPARE(type.pageTypes(24), QList<int>());
    QCOMPARE(type.productionPageNumbering(), 0);
    QVERIFY(!type.hasBarcodeOnCover());
    QVERIFY(!type.hasCover());
    QCOMPARE(ETProductTypeConfigFotoBook::instance()->sizeClasses(type), 63);
    QVERIFY(ETProductTypeConfigFotoBook::instance()->types().isEmpty());
}

void TestProductTypeConfig::shippedPhotoBooks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("binding");
    QTest::addColumn<int>("spine24");
    QTest::addColumn<int>("spine60");
    // The covers as the page model reads them, before the inner pages: back, spine, front.
    QTest::addColumn<QList<int>>("covers");
    using L = QList<int>;
    // Sizes are in tenths of a millimetre: A4 landscape is 2970 x 2100. The clamp and booklet
    // bindings have no spine, hence the widths of 0; where there is one, it grows with the page
    // count, for example from 64 at 24 pages to 100 at 60.
    QTest::newRow("A4 clamp") << 6 << QSize(2970, 2100) << 2 << 1 << 0 << 0 << L{4, 2};
    QTest::newRow("A5 clamp") << 7 << QSize(2100, 1480) << 2 << 1 << 0 << 0 << L{4, 2};
    QTest::newRow("square clamp") << 8 << QSize(2100, 2100) << 4 << 1 << 0 << 0 << L{4, 2};
    QTest::newRow("A6") << 9 << QSize(1480, 1050) << 2 << 8 << 0 << 0 << L{8, 8};
    QTest::newRow("booklet") << 13 << QSize(2100, 1480) << 2 << 256 << 0 << 0 << L{};
    QTest::newRow("A4 soft") << 14 << QSize(2970, 2100) << 2 << 4 << 22 << 40 << L{64, 1, 64};
    QTest::newRow("A4 hard") << 15 << QSize(2970, 2100) << 2 << 2 << 64 << 100 << L{4, 1, 2};
    QTest::newRow("square soft") << 16 << QSize(2100, 2100) << 4 << 4 << 22 << 40 << L{64, 1, 64};
    QTest::newRow("square hard") << 17 << QSize(2100, 2100) << 4 << 2 << 64 << 100 << L{4, 1, 2};
    QTest::newRow("A4 booklet") << 28 << QSize(2970, 2100) << 2 << 256 << 0 << 0 << L{};
    QTest::newRow("square booklet") << 29 << QSize(2100, 2100) << 4 << 256 << 0 << 0 << L{};
    QTest::newRow("XL chromo") << 30 << QSize(3000, 3000) << 4 << 512 << 64 << 100 << L{1024, 1, 1024};
    QTest::newRow("XL leather") << 31 << QSize(3000, 3000) << 4 << 1024 << 64 << 100 << L{2048, 1, 2048};
    QTest::newRow("XL hard") << 32 << QSize(3000, 3000) << 4 << 2 << 64 << 100 << L{4, 1, 2};
}

void TestProductTypeConfig::shippedPhotoBooks()
{
    QFETCH(int, code);
    QFETCH(QSize, usable);
    QFETCH(int, orientation);
    QFETCH(int, binding);
    QFETCH(int, spine24);
    QFETCH(int, spine60);
    QFETCH(QList<int>, covers);
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("fotobook.xml")));
    const ETProductType type(code);
    QCOMPARE(type.usablePrintSize(), usable);
    QCOMPARE(type.orientation(), orientation);
    QCOMPARE(type.binding(), binding);
    QCOMPARE(type.pageGeometry(1, 4, 24).size().width(), spine24);
    QCOMPARE(type.pageGeometry(1, 4, 60).size().width(), spine60);
    const ETPhotoFunPageGeometry normal = type.pageGeometry(16, 1, 24);
    QCOMPARE(normal.size(), usable);
    QCOMPARE(normal.bleedMargins(), (Margins{30, 30, 30, 0}));
    QCOMPARE(normal.safetyMargins(), (Margins{50, 50, 50, 50}));
    // The parentheses matter: QList<int>(24, 16) is a list of 24 entries of 16, while braces would
    // make a list of the two numbers 24 and 16. In the shipped data the back cover precedes the
    // inner pages, unlike in the edge-case data.
    QCOMPARE(type.pageTypes(24), covers + QList<int>(24, 16));
    QCOMPARE(type.hasCover(), !covers.isEmpty());
    QVERIFY(type.defaultSellingPages() > 0);
    // 1 is the answer for "normal" or for several classes, so a larger number shows that the
    // shipped album names exactly one known class.
    QVERIFY(type.typeClassNumber() > 1);
    QCOMPARE(type.productTypeConfig(), ETProductTypeConfigFotoBook::instance());
}

void TestProductTypeConfig::shippedCalendars_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("pageCounts");
    QTest::addColumn<bool>("onePage");
    QTest::addColumn<bool>("simplex");
    QTest::addColumn<int>("pagesOfMinimum");
    // The empty page above the title, the title, 24 pages of months, the last sheet.
    QTest::newRow("table planner") << 107 << QList<int>{24} << false << false << 27;
    QTest::newRow("family calendar") << 108 << QList<int>{24} << false << false << 27;
    QTest::newRow("decorative A4") << 109 << QList<int>{24} << false << true << 27;
    QTest::newRow("kitchen") << 112 << QList<int>{24} << false << true << 27;
    QTest::newRow("year calendar") << 113 << QList<int>{1} << true << true << 1;
}

void TestProductTypeConfig::shippedCalendars()
{
    QFETCH(int, code);
    QFETCH(QList<int>, pageCounts);
    QFETCH(bool, onePage);
    QFETCH(bool, simplex);
    QFETCH(int, pagesOfMinimum);
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("calendar.xml")));
    const ETProductType type(code);
    QCOMPARE(ETProductTypeConfigCalendar::instance()->pageCounts(type), pageCounts);
    // The page count comes from the calendar file, so it is available with no books registered; a
    // photo book would report 0 here.
    QCOMPARE(type.minPages(), pageCounts.first());
    QCOMPARE(type.isOnePage(), onePage);
    QCOMPARE(type.isSimplex(), simplex);
    QCOMPARE(ETProductTypeConfigCalendar::instance()->isDuplex(type), !simplex);
    QCOMPARE(type.pageTypes(type.minPages()).size(), pagesOfMinimum);
    QCOMPARE(type.hasSpirals(), !onePage);
    // A calendar is related only to itself, whatever the binding mask, and asking for another
    // binding returns the same type.
    QCOMPARE(type.relatedTypes(0xffff), QList<ETProductType>({ETProductType(code)}));
    QCOMPARE(type.withBinding(1), type);
    QVERIFY(!type.usablePrintSize().isEmpty());
}

void TestProductTypeConfig::giftWithoutTemplate()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("gift.xml")));
    const ETProductType mug(QStringLiteral("MUG1"), ETProductType::GiftCode);
    // With neither product nor template known, the size is a 1 x 1 placeholder. The page geometry
    // does not use it directly but gives a page of 1000 x 1000.
    QCOMPARE(mug.usablePrintSize(), QSize(1, 1));
    const ETPhotoFunPageGeometry geometry = mug.pageGeometry(16, 8, 1);
    QCOMPARE(geometry.size(), QSize(1000, 1000));
    QCOMPARE(geometry.bleedMargins(), Margins());
    // The requested number of pages has no influence: asked for 5, the gift still has its single
    // normal page.
    QCOMPARE(mug.pageTypes(5), QList<int>({16}));
    QCOMPARE(mug.minPages(), 1);
    QVERIFY(mug.isOnePage());
    QCOMPARE(mug.binding(), 0);
}

void TestProductTypeConfig::giftFromTemplate()
{
    ProductTypeFixture fixture;
    QVERIFY(fixture.resources().copyShipped(QStringLiteral("gift.xml")));
    QDomDocument document;
    document.setContent(QByteArray("<product visible_name=\"Tasse\"><order_txt_lines><l>TYPE=MUG1</l></order_txt_lines>"
                                   "</product>"));
    // The product's order line "TYPE=MUG1" carries the same name as the gift type and the template
    // added next; the size of 1600 x 1000 is that of the template.
    ETProductRegistry::instance()->addProduct(new ETProductAbstract(2, document.documentElement()));
    ETPhotoFunTemplate *mugTemplate = fixture.addTemplate(QStringLiteral("mug"), 1, QStringLiteral("MUG1"), 1600, 1000);
    const ETProductType mug(QStringLiteral("MUG1"), ETProductType::GiftCode);
    QCOMPARE(mug.usablePrintSize(), QSize(1600, 1000));
    // The shipped entry names no orientation: derived from the template's size.
    QCOMPARE(mug.orientation(), 2);
    QCOMPARE(mug.pageGeometry(16, 8, 1).size(), QSize(1600, 1000));
    // Asked again for the same gift, the geometry comes from the cache.
    mugTemplate->setTotalSize(QSize(10, 10));
    QCOMPARE(mug.pageGeometry(16, 8, 1).size(), QSize(1600, 1000));
    // The usable size is read from the template on each of these calls, so it follows the change
    // at once, while the geometry keeps the first size.
    QCOMPARE(mug.usablePrintSize(), QSize(10, 10));
}

// A gift with an entry of its own name (a folding card) has the sides and the layouts of
// that entry; every other gift keeps the one page of "UNKNOWN".
void TestProductTypeConfig::giftOfSeveralSides()
{
    ProductTypeFixture fixture;
    ETThemeList::instance()->addTheme(ETTheme(QStringLiteral("normal")));
    // The template is registered before the defaults are queried, because names without a template
    // are dropped from the list.
    ETPhotoFunTemplate *inside = fixture.addTemplate(QStringLiteral("innen"), 1);
    QVERIFY(fixture.resources().write(
        QStringLiteral("gift.xml"),
        ProductTypeFixture::entries("<album name=\"UNKNOWN\"><pages>normalpage</pages></album>"
                                    "<album name=\"KLAPP\"><pages>normalpage, normalpage</pages><defaults>"
                                    "<default pageType=\"normalpage\" alignment=\"bottom\" templates=\"innen\"/>"
                                    "</defaults></album>")));
    const ETProductType folding(QStringLiteral("KLAPP"), ETProductType::GiftCode);
    const ETProductType mug(QStringLiteral("MUG1"), ETProductType::GiftCode);
    // The number of sides comes from the page list of the entry, where "normalpage" appears twice.
    // The mug has no entry named "MUG1" and gets the one page of "UNKNOWN".
    QCOMPARE(folding.pageTypes(folding.minPages()), QList<int>({16, 16}));
    QCOMPARE(mug.pageTypes(mug.minPages()), QList<int>({16}));
    // Its sides are shown together, one above the other.
    QVERIFY(!folding.isSimplex());
    QVERIFY(mug.isSimplex());
    // Two sides do not make it a product of several pages: isOnePage() stays true, and isSimplex()
    // is what tells the card from the mug.
    QVERIFY(folding.isOnePage());
    // 32 is the bottom position, the only one the entry names. The top position, 16, and the mug,
    // whose entry has no defaults, get an empty list.
    QCOMPARE(folding.defaultTemplates(QStringLiteral("normal"), 16, 32), QList<ETPhotoFunTemplate *>({inside}));
    QCOMPARE(folding.defaultTemplates(QStringLiteral("normal"), 16, 16), QList<ETPhotoFunTemplate *>());
    QCOMPARE(mug.defaultTemplates(QStringLiteral("normal"), 16, 32), QList<ETPhotoFunTemplate *>());
}

// As with any QObject class declared in a .cpp file, the moc include has to stay below the class
// definition.
LUMO_TEST(TestProductTypeConfig)
#include "tst_producttypeconfig.moc"
