/*
 * Checks how products come out of their XML elements: the print area read from a size, the class
 * the factory picks, the album code and page counts found in a type text, and the price text of a
 * photo book. Inputs mostly come as rows of a _data function, are pasted into a small XML element
 * and go through a constructor or the factory, and the result is compared with the row. Expected
 * warnings are announced before the call that raises them. init() and cleanup() surround each row
 * with fresh resource files and a reset registry, which the price texts need because they look up
 * neighbouring books there.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcurrency.h"
#include "catalog/etprintarea.h"
#include "catalog/etproduct.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductfactory.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductgame.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"

using LumoTest::parseElement;

namespace {

// The most derived kind of a product, by name.
QString kindOf(const ETProductAbstract *product)
{
    // Null is a regular result here: the factory gives it for a type it refuses, and "none" lets a
    // row expect that like a kind.
    if (!product)
        return QStringLiteral("none");
    // A dynamic_cast to a base class succeeds as well, so a class has to be tested before its
    // bases. With the plain ETProduct test moved up, a kind derived from it would come out as
    // "product".
    if (dynamic_cast<const ETProductContent *>(product))
        return QStringLiteral("content");
    if (dynamic_cast<const ETProductCalendar *>(product))
        return QStringLiteral("calendar");
    if (dynamic_cast<const ETProductGame *>(product))
        return QStringLiteral("game");
    if (dynamic_cast<const ETProductFotoBook *>(product))
        return QStringLiteral("fotobook");
    if (dynamic_cast<const ETProductImageDVD *>(product))
        return QStringLiteral("imagedvd");
    if (dynamic_cast<const ETProduct *>(product))
        return QStringLiteral("product");
    return QStringLiteral("other");
}

// A photo book with level-0 prices for every way; an empty price gives none.
QString bookElement(const QString &typeText, const QString &sizeAttributes, const QString &orderType = QString(),
                    int price = -1)
{
    // Negative prices leave the prices element out, as the default of -1 does, while 0 still
    // writes one.
    const QString prices = price < 0 ? QString() : QStringLiteral("<prices><p price=\"%1\" art_id=\"1\"/></prices>").arg(price);
    // The type text stands in two places, the TYPE order line and printfun_info. orderType
    // replaces only the first, so a row can make the two disagree.
    const QString type = orderType.isEmpty() ? typeText : orderType;
    // All four texts go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign in an inserted text is not taken for a marker. Null size attributes drop the
    // size element; an empty text that is not null would still write one.
    return QStringLiteral("<product>%1<order_txt_lines><l>TYPE=%2</l></order_txt_lines>%3"
                          "<printfun_info type=\"%4\"/></product>")
        .arg(prices, type,
             sizeAttributes.isNull() ? QString() : QStringLiteral("<size %1/>").arg(sizeAttributes), typeText);
}

// Print areas that may be turned, as a photo print with free orientation would be.
class TurnablePrintArea : public ETPrintArea
{
public:
    using ETPrintArea::ETPrintArea;
    // A plain ETPrintArea answers false and keeps its sides as they are, so the swap in
    // orientedSize() shows only with this override.
    bool mayRotate() const override { return true; }
};

} // namespace

class TestProductKinds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printAreaFromSize_data();
    void printAreaFromSize();
    void printAreaGeometry();
    void factoryChoosesKind_data();
    void factoryChoosesKind();
    void kindsReadTheirElements();
    void kindsBuiltInCode();
    void otherProductByHead_data();
    void otherProductByHead();
    void albumCode_data();
    void albumCode();
    void pagePriceText_data();
    void pagePriceText();

private:
    // Lives from init() to cleanup(). Qt Test runs the _data functions outside that pair, so they
    // cannot use it.
    std::unique_ptr<CatalogResources> m_resources;
};

void TestProductKinds::init()
{
    m_resources = std::make_unique<CatalogResources>();
    // A failed check in init() keeps Qt Test from running the test function, so the tests can rely
    // on these files being there.
    QVERIFY(m_resources->isValid());
    // The test products are built with key account 1 or 2, so both are declared here.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               "<config><currency>EUR</currency><keyaccount type=\"foto\">1</keyaccount>"
                               "<keyaccount type=\"book\">2</keyaccount></config>"));
    for (const char *name : {"paymentinfo.xml", "currencies.xml"})
        QVERIFY(m_resources->copyShipped(QLatin1String(name)));
    for (const char *name : {"transferlist.1.xml", "transferlist.2.xml"})
        QVERIFY(m_resources->write(QLatin1String(name), "<transferlist/>"));
    // pagePriceText() adds nine books to the shared registry on each row. Without a reset the
    // books of one row could still be found in the next.
    ETProductRegistry::resetForTests();
}

void TestProductKinds::cleanup()
{
    // Undoes init() in reverse order: the registry is reset while the resources still exist, and
    // they are released afterwards.
    ETProductRegistry::resetForTests();
    m_resources.reset();
}

void TestProductKinds::printAreaFromSize_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("refused");
    const QRect empty(0, 0, 0, 0);
    // With a positive dots_per_mm the sides are multiplied: 150 * 12 = 1800 and 100 * 12 = 1200.
    QTest::newRow("millimetres in dots") << "width=\"150\" height=\"100\" dots_per_mm=\"12\""
                                         << QRect(0, 0, 1800, 1200) << false;
    // A dots_per_mm of 0 means the numbers are dots already. Only then do left and top count; the
    // next row drops left="5" because it has a factor of 2.
    QTest::newRow("dots with offset") << "width=\"150\" height=\"100\" dots_per_mm=\"0\" left=\"5\" top=\"7\""
                                      << QRect(5, 7, 150, 100) << false;
    QTest::newRow("offset ignored with dots per mm") << "width=\"10\" height=\"20\" dots_per_mm=\"2\" left=\"5\""
                                                     << QRect(0, 0, 20, 40) << false;
    QTest::newRow("nothing given") << QString() << empty << false;
    // Text that is no number silently reads as 0 and leaves the other side alone, whereas a number
    // that is too large further down empties the whole area and warns.
    QTest::newRow("text is no number") << "width=\"breit\" height=\"100\"" << QRect(0, 0, 0, 100) << false;
    // These two rows sit at the upper limit of int and must still pass: 2147483647 * 1, and
    // 1073741823 * 2 = 2147483646.
    QTest::newRow("largest width") << "width=\"2147483647\" height=\"1\" dots_per_mm=\"1\""
                                   << QRect(0, 0, 2147483647, 1) << false;
    QTest::newRow("largest dots") << "width=\"1073741823\" height=\"3\" dots_per_mm=\"2\""
                                  << QRect(0, 0, 2147483646, 6) << false;
    // Both factors fit an int but their product does not: 2000000 * 2000 = 4000000000, above
    // 2147483647. The height and the negative factor are tried the same way below.
    QTest::newRow("dots beyond int in width") << "width=\"2000000\" height=\"10\" dots_per_mm=\"2000\""
                                              << empty << true;
    QTest::newRow("dots beyond int in height") << "width=\"10\" height=\"300000000\" dots_per_mm=\"10\""
                                               << empty << true;
    QTest::newRow("negative dots beyond int") << "width=\"2000000\" height=\"10\" dots_per_mm=\"-2000\""
                                              << empty << true;
    // The square of 2147483647 is about 4.6e18, which a 64-bit product still holds, so the range
    // can be checked after multiplying.
    QTest::newRow("huge numbers in dots") << "width=\"2147483647\" height=\"2147483647\" dots_per_mm=\"2147483647\""
                                          << empty << true;
    QTest::newRow("width beyond int") << "width=\"3000000000\" height=\"10\"" << empty << true;
    // This number does not even fit 64 bits. It has to be refused like the others and must not
    // read as 0, which would pass the sides through as dots.
    QTest::newRow("dots per mm beyond 64 bits") << "width=\"10\" height=\"10\" dots_per_mm=\"99999999999999999999\""
                                                << empty << true;
    // Offset and width fit an int one by one, but their sum 2147483000 + 1000 = 2147484000 does
    // not, so the far edge is checked too.
    QTest::newRow("edge beyond int") << "width=\"1000\" height=\"10\" left=\"2147483000\"" << empty << true;
    QTest::newRow("top beyond int") << "width=\"10\" height=\"10\" top=\"-3000000000\"" << empty << true;
}

void TestProductKinds::printAreaFromSize()
{
    QFETCH(QString, attributes);
    QFETCH(QRect, rect);
    QFETCH(bool, refused);
    // The message has to be announced before the area is built. Qt Test also fails the test if an
    // announced message never comes, so this line proves the warning as well as hiding it.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Print area beyond the int range")));
    const ETPrintArea area(parseElement(QStringLiteral("<size %1/>").arg(attributes)));
    QCOMPARE(area.rect(), rect);
    QCOMPARE(area.size(), rect.size());
    // A product without "size" child reads from a null element.
    QCOMPARE(ETPrintArea(QDomElement()).rect(), QRect(0, 0, 0, 0));
}

void TestProductKinds::printAreaGeometry()
{
    const ETPrintArea landscape(QSize(1800, 1200));
    QCOMPARE(landscape.area(), qint64(1800) * 1200);
    // 60000 * 50000 = 3000000000 is beyond a 32-bit int, so area() has to multiply in 64 bits.
    QCOMPARE(ETPrintArea(QSize(60000, 50000)).area(), qint64(3000000000));
    QVERIFY(!landscape.mayRotate());
    // The reference is portrait, yet the landscape size comes back unchanged because this area may
    // not turn.
    QCOMPARE(landscape.orientedSize(QSize(100, 300)), QSize(1800, 1200));

    const TurnablePrintArea turnable(QSize(1800, 1200));
    // Only the orientation of the reference matters, not its measures: 100x300 is portrait, so
    // 1800x1200 becomes 1200x1800.
    QCOMPARE(turnable.orientedSize(QSize(100, 300)), QSize(1200, 1800));
    QCOMPARE(turnable.orientedSize(QSize(300, 100)), QSize(1800, 1200));
    // A square reference counts as landscape.
    QCOMPARE(turnable.orientedSize(QSize(200, 200)), QSize(1800, 1200));

    QVERIFY(ETPrintArea::isPortrait(QSize(1, 2)));
    QVERIFY(!ETPrintArea::isPortrait(QSize(2, 2)));
    // The comparison goes by area: 5 * 30 = 150 beats 10 * 10 = 100. In the next line both have
    // 150, and a tie goes to the first argument.
    QCOMPARE(ETPrintArea::larger(QSize(10, 10), QSize(5, 30)), QSize(5, 30));
    QCOMPARE(ETPrintArea::larger(QSize(10, 15), QSize(5, 30)), QSize(10, 15));
}

void TestProductKinds::factoryChoosesKind_data()
{
    QTest::addColumn<QString>("printFunInfo");
    QTest::addColumn<QString>("kind");
    // A null text leaves the printfun_info element out and gives a plain product. The "empty type"
    // row below has the element with an empty type, and that is refused.
    QTest::newRow("no print-fun info") << QString() << "product";
    for (const char *plain : {"PLC1", "PCR1", "PCR2", "EC1S10", "PC1S10"})
        QTest::newRow(plain) << QStringLiteral("type=\"%1\"").arg(QLatin1String(plain)) << "product";
    QTest::newRow("CAL7") << "type=\"CAL7\"" << "calendar";
    QTest::newRow("CAL13") << "type=\"CAL13\"" << "calendar";
    // CAL13 is still a calendar and CAL14 is not. The two rows after this one show that case
    // counts and that the whole text has to match, not just its start.
    QTest::newRow("CAL14") << "type=\"CAL14\"" << "none";
    QTest::newRow("cal9 lower case") << "type=\"cal9\"" << "none";
    QTest::newRow("CAL9 with suffix") << "type=\"CAL9X\"" << "none";
    QTest::newRow("ALB6_24") << "type=\"ALB6_24\"" << "fotobook";
    QTest::newRow("ALB32_40") << "type=\"ALB32_40\"" << "fotobook";
    QTest::newRow("ALB60") << "type=\"ALB60\"" << "fotobook";
    // The factory refuses this type, although ETProductFotoBook itself can read it when built
    // directly, as albumCode() does with the same text.
    QTest::newRow("ALB5_20") << "type=\"ALB5_20\"" << "none";
    QTest::newRow("ALB1") << "type=\"ALB1\"" << "none";
    QTest::newRow("IDVD1") << "type=\"IDVD1\"" << "imagedvd";
    QTest::newRow("MEM1") << "type=\"MEM1\"" << "game";
    QTest::newRow("empty type") << "type=\"\"" << "none";
    // The type alone would name a calendar; the content attributes take precedence over it.
    QTest::newRow("content whatever the type") << "type=\"CAL9\" productClass=\"11\" linkedType=\"CAL9\"" << "content";
}

void TestProductKinds::factoryChoosesKind()
{
    QFETCH(QString, printFunInfo);
    QFETCH(QString, kind);
    const QString info = printFunInfo.isNull() ? QString() : QStringLiteral("<printfun_info %1/>").arg(printFunInfo);
    const QDomElement element = parseElement(QStringLiteral("<product format_id=\"5\">%1</product>").arg(info));
    if (kind == QLatin1String("none")) {
        // printfun_info is the only child of the product, so the first child is the element whose
        // type the warning repeats. A text given to ignoreMessage() has to match the message
        // exactly.
        const QString type = element.firstChildElement().attribute(QStringLiteral("type"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Unknown print fun product: ") + type));
    }
    const std::unique_ptr<ETProductAbstract> product = createProductFromXml(2, element);
    QCOMPARE(kindOf(product.get()), kind);
    if (product) {
        QCOMPARE(product->keyAccountId(), 2);
        QCOMPARE(product->formatId(), 5);
    }
}

void TestProductKinds::kindsReadTheirElements()
{
    const ETProduct card(1, parseElement("<product><size width=\"148\" height=\"105\" dots_per_mm=\"8\"/>"
                                         "<printfun_info type=\"PCR1\"/></product>"));
    // 148 * 8 = 1184 and 105 * 8 = 840.
    QCOMPARE(card.printSize(), QSize(1184, 840));
    QVERIFY(!card.isPrintFun());
    // A missing size element reads as 0x0, which differs from the QSize(-1, -1) of products that
    // never read a size, such as the content below.
    QCOMPARE(ETProduct(1, parseElement("<product/>")).printSize(), QSize(0, 0));

    const ETProductCalendar calendar(1, parseElement("<product><size width=\"210\" height=\"297\"/>"
                                                     "<printfun_info type=\"CAL9\"/></product>"));
    QCOMPARE(calendar.typeText(), QStringLiteral("CAL9"));
    // Calendar codes are the calendar number plus 100: CAL9 gives 109, and CAL11 in
    // kindsBuiltInCode() gives 111.
    QCOMPARE(calendar.productType().code(), 109);
    QCOMPARE(calendar.printSize(), QSize(210, 297));
    QVERIFY(calendar.isPrintFun());
    QVERIFY(!calendar.isOtherProduct());

    const ETProductGame game(1, parseElement("<product><printfun_info type=\"MEM1\"/></product>"));
    QCOMPARE(game.printSize(), QSize(0, 0));

    const ETProductImageDVD dvd(1, parseElement("<product><printfun_info type=\"IDVD1\"/></product>"));
    QCOMPARE(dvd.flags(), 0);
    QVERIFY(!dvd.isPrintFun());

    const ETProductContent content(2, parseElement("<product visible_name=\"Umschlag\"><printfun_info type=\"THEME\" "
                                                   "productClass=\"11\" linkedType=\"ALB15\"/></product>"));
    // The content name is the productClass, not the visible name "Umschlag".
    QCOMPARE(content.contentName(), QStringLiteral("11"));
    QCOMPARE(content.typeText(), QStringLiteral("THEME"));
    QCOMPARE(content.linkedType().code(), 15);
    QVERIFY(!content.isPrintFun());
    QCOMPARE(content.printSize(), QSize(-1, -1));
    // A match needs both the linked type and the content name. The type is compared by its code,
    // so the size name A4HARD matches ALB15, as both stand for 15; the last two checks change one
    // part at a time.
    QVERIFY(content.matches(ETProductType(15), QStringLiteral("11")));
    QVERIFY(content.matches(ETProductType(QStringLiteral("A4HARD")), QStringLiteral("11")));
    QVERIFY(!content.matches(ETProductType(15), QStringLiteral("21")));
    QVERIFY(!content.matches(ETProductType(6), QStringLiteral("11")));
}

void TestProductKinds::kindsBuiltInCode()
{
    const ETProductPrintFun printFun(1, QStringLiteral("Spiel"));
    // The constructor argument does not become the type text: "Spiel" still yields MEM1.
    QCOMPARE(printFun.typeText(), QStringLiteral("MEM1"));
    QCOMPARE(printFun.printSize(), QSize(-1, -1));
    const ETProductGame game(1, QStringLiteral("Spiel"));
    // Built in code there is no size element to read, so game and calendar supply 3000x3000
    // themselves, while the ETProductPrintFun above stays at the invalid size.
    QCOMPARE(game.printSize(), QSize(3000, 3000));
    const ETProductCalendar calendar(1, QStringLiteral("CAL11"));
    QCOMPARE(calendar.productType().code(), 111);
    QCOMPARE(calendar.printSize(), QSize(3000, 3000));
    QCOMPARE(ETProductImageDVD(1, QStringLiteral("DVD")).flags(), 0);
}

void TestProductKinds::otherProductByHead_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<bool>("other");
    QTest::newRow("accessory") << "[ACCESSOIRE]" << false;
    QTest::newRow("photo product") << "[PHOTOPRODUCT]" << false;
    // Heads are compared with their case, so the lower case twin of the row above counts as
    // another product.
    QTest::newRow("lower case") << "[photoproduct]" << true;
    QTest::newRow("storage") << "[STORAGE]" << true;
    // The null text still ends up in the element as head="", so this row covers an empty head
    // rather than an absent attribute.
    QTest::newRow("no head") << QString() << true;
}

void TestProductKinds::otherProductByHead()
{
    QFETCH(QString, head);
    QFETCH(bool, other);
    const ETProduct product(1, parseElement(QStringLiteral("<product><order_txt_lines head=\"%1\"/></product>").arg(head)));
    QCOMPARE(product.isOtherProduct(), other);
}

void TestProductKinds::albumCode_data()
{
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("orderType");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("totalPages");
    QTest::addColumn<bool>("warns");
    // The type text splits into album 6 and 24 pages. Most books add two extra pages to the total,
    // hence 26.
    QTest::newRow("code and pages from the album") << "ALB6_24" << QString() << QString() << 6 << 24 << 26 << false;
    // Code 9 overrides the 20 pages of the text with 36 and adds no extra pages, so both counts
    // are 36.
    QTest::newRow("album 9 sets 36 pages") << "ALB9_20" << QString() << QString() << 9 << 36 << 36 << false;
    QTest::newRow("album 9 alone") << "ALB9" << QString() << QString() << 9 << 36 << 36 << false;
    // Album 5 maps to code 9 and so takes over its fixed 36 pages too.
    QTest::newRow("album 5 is an A6 book") << "ALB5_20" << QString() << QString() << 9 << 36 << 36 << false;
    QTest::newRow("albums 1 and 2 are A4") << "ALB2_30" << QString() << QString() << 6 << 30 << 32 << false;
    // Without a page part the count is 0, and the total still gets its two extra pages.
    QTest::newRow("album 3 is A5") << "ALB3" << QString() << QString() << 7 << 0 << 2 << false;
    QTest::newRow("album 4 is square") << "ALB4_22" << QString() << QString() << 8 << 22 << 24 << false;
    QTest::newRow("album 29 keeps its number") << "ALB29_24" << QString() << QString() << 29 << 24 << 26 << false;
    // An album number without a code of its own yields 100, but its pages are read all the same
    // and there is no warning.
    QTest::newRow("album 60 stays unknown") << "ALB60_24" << QString() << QString() << 100 << 24 << 26 << false;
    // The size name makes this code 15, so the 30 pages of the text are kept instead of 36. The
    // total gets no extra pages because the TYPE line still names album 9.
    QTest::newRow("size name wins over album")
        << "ALB9_30" << "name=\"A4HARD\"" << QString() << 15 << 30 << 30 << false;
    QTest::newRow("pages attribute wins")
        << "ALB6_24" << "name=\"A4\" pages=\"40\"" << QString() << 6 << 40 << 42 << false;
    // Only the TYPE line differs from the first row: code 6 and 24 pages stay, but ALB9 there
    // brings the total from 26 down to 24.
    QTest::newRow("order type decides the extra pages")
        << "ALB6_24" << QString() << "ALB9_24" << 6 << 24 << 24 << false;
    QTest::newRow("lower case is no album") << "alb6_24" << QString() << QString() << 100 << 0 << 2 << true;
    // The text cannot be split and a warning comes, yet code 13 and 20 pages still come from the
    // size element.
    QTest::newRow("no album keeps the size")
        << "BOOK" << "name=\"BOOKLET\" pages=\"20\"" << QString() << 13 << 20 << 22 << true;
}

void TestProductKinds::albumCode()
{
    QFETCH(QString, typeText);
    QFETCH(QString, size);
    QFETCH(QString, orderType);
    QFETCH(int, code);
    QFETCH(int, pages);
    QFETCH(int, totalPages);
    QFETCH(bool, warns);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Konnte Album nicht richtig auseinandernehmen: ") + typeText));
    const ETProductFotoBook book(2, parseElement(bookElement(typeText, size, orderType)));
    QCOMPARE(book.typeText(), typeText);
    QCOMPARE(book.productType().code(), code);
    QCOMPARE(book.pages(), pages);
    QCOMPARE(book.totalPages(), totalPages);
}

void TestProductKinds::pagePriceText_data()
{
    // Without a next book the text is the formatted own price alone (morePages 0).
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("morePages");
    QTest::addColumn<int>("pagePrice");
    // The next book has 26 pages for 3195, so 2 more pages cost 3195 - 2995 = 200. The book's own
    // count is its total of 26 less the two extra pages.
    QTest::newRow("smallest book") << "ALB6_24" << 2995 << 24 << 2 << 200;
    // The page price is for the whole step, not for one page: 36 - 26 = 10 pages cost 4195 - 3195
    // = 1000.
    QTest::newRow("next larger book") << "ALB6_26" << 3195 << 26 << 10 << 1000;
    QTest::newRow("largest book") << "ALB6_36" << 4195 << 0 << 0 << 0;
    // A book without the two extra pages still subtracts them for its own count.
    QTest::newRow("book without extra pages") << "ALB9_30" << 995 << 28 << 6 << 200;
    QTest::newRow("own price missing") << "ALB15_26" << -1 << 0 << 0 << 0;
    // ALB15_28 has a price and more pages, but it is another album type and must not stand in for
    // the unpriced ALB14_28.
    QTest::newRow("next price missing") << "ALB14_26" << 1995 << 0 << 0 << 0;
}

void TestProductKinds::pagePriceText()
{
    QFETCH(QString, asked);
    QFETCH(int, price);
    QFETCH(int, pages);
    QFETCH(int, morePages);
    QFETCH(int, pagePrice);
    ETProductRegistry *registry = ETProductRegistry::instance();
    // A price of -1 makes bookElement() leave the prices out, which gives the two books without a
    // price.
    const struct {
        const char *type;
        const char *size;
        int price;
    } books[] = {
        {"ALB6_24", "name=\"A4\" pages=\"24\"", 2995}, {"ALB6_26", "name=\"A4\" pages=\"26\"", 3195},
        {"ALB6_36", "name=\"A4\" pages=\"36\"", 4195}, {"ALB9_30", "name=\"A6\" pages=\"30\"", 995},
        {"ALB9_36", "name=\"A6\" pages=\"36\"", 1195}, {"ALB15_26", "name=\"A4HARD\" pages=\"26\"", -1},
        {"ALB15_28", "name=\"A4HARD\" pages=\"28\"", 4195}, {"ALB14_26", "name=\"A4SOFT\" pages=\"26\"", 1995},
        {"ALB14_28", "name=\"A4SOFT\" pages=\"28\"", -1},
    };
    for (const auto &book : books) {
        registry->addProduct(new ETProductFotoBook(
            2, parseElement(bookElement(QLatin1String(book.type), QLatin1String(book.size), QString(), book.price))));
    }
    const auto *book = dynamic_cast<ETProductFotoBook *>(registry->productWithType(asked, 255));
    // The cast gives null both for a type that was not found and for a product of another kind, so
    // this has to come before the book is used.
    QVERIFY(book);
    const QString expected = morePages == 0
        ? formatPrice(price)
        : QStringLiteral("%1 für %2 Seiten, weitere %3 Seiten je %4")
              .arg(formatPrice(price), QString::number(pages), QString::number(morePages), formatPrice(pagePrice));
    QCOMPARE(book->pagePriceText(), expected);
    // Both sides of the comparison above use formatPrice(), so a mistake in it would cancel out.
    // This checks the text on its own: 2995 has to start with "29,".
    if (price >= 0)
        QVERIFY(expected.startsWith(QString::number(price / 100) + QLatin1Char(',')));
}

LUMO_TEST(TestProductKinds)
#include "tst_productkinds.moc"
