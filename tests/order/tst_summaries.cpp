/*
 * Checks what a customer reads about the basket: the HTML block of each order, the numbered
 * overview pages and the order confirmation. Tests fill the shared ETOrderGroup through add(),
 * render the order of one key account with block() and cut the result into rows with
 * summaryRows(), so that they compare visible text, links and colours rather than raw markup.
 * Basket, customer and key accounts are shared instance() objects, so init() and cleanup()
 * surround every test with a new fixture. Tests that write their own configuration reload the
 * fixture first and fill the basket afterwards.
 */
#include "lumotest.h"
#include "orderfixture.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "core/etapplicationconfig.h"
#include "catalog/etstore.h"
#include "order/etcustomer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderhtmlbuilder.h"
#include "order/etorderitem.h"
#include "order/etorderrichtextbuilder.h"
#include "order/etordersummarybuilder.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// One table row of a summary as the basket screen sees it.
struct SummaryRow {
    // Empty when the row's tag carries no bgColor attribute.
    QString color;
    // Tags and &nbsp; are gone, but other entities stay as written, which is why the expected
    // texts contain "&euro;" and not the sign itself.
    QString text;
    QStringList links;
};

// The rows of an HTML block: background colour, visible text and link targets.
QList<SummaryRow> summaryRows(const QString &html)
{
    // The lazy middle group ends a row at the first closing tag, so a table nested inside a row
    // would be cut short. The dot has to match line breaks too, as a row may span several lines.
    static const QRegularExpression rowPattern(QStringLiteral("<tr([^>]*)>(.*?)</tr>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression colorPattern(QStringLiteral("bgColor=\"([^\"]*)\""));
    static const QRegularExpression linkPattern(QStringLiteral("href=\"([^\"]*)\""));
    static const QRegularExpression tagPattern(QStringLiteral("<[^>]*>"));
    QList<SummaryRow> rows;
    for (auto it = rowPattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch row = it.next();
        SummaryRow parsed;
        parsed.color = colorPattern.match(row.captured(1)).captured(1);
        QString text = row.captured(2);
        // The links must be collected before the text is cleaned: replace() below works in place
        // and removes the very tags that hold the targets.
        for (auto links = linkPattern.globalMatch(text); links.hasNext();)
            parsed.links.append(links.next().captured(1));
        // Each tag becomes a blank so that neighbouring cells do not run together, and
        // simplified() then trims and collapses the blanks. For example
        // "<td>A</td><td>7&nbsp;x</td>" ends as "A 7 x".
        parsed.text = text.replace(tagPattern, QStringLiteral(" ")).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).simplified();
        rows.append(parsed);
    }
    return rows;
}

// Makes a coupon through the XML reader, as a coupon of type "value". The value is in hundredths
// and negative for a discount: -300 is later shown as -3,00.
ETCoupon summaryCoupon(int value)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<content><coupons><coupon type=\"value\" price=\"%1\" campaign_no=\"K\"/>"
                                       "</coupons></content>")
                            .arg(value));
    ETCoupon coupon;
    coupon.readXml(document.documentElement(), QStringLiteral("coupons"));
    return coupon;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and also around each data row, so no
// row sees the basket another one filled.
class TestSummaries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printOrderRows();
    void funOrderLinks();
    void withoutLinks();
    void outsideTextsEscaped();
    void hiddenPricesForCdOrders();
    void headingReadableOnWhite_data();
    void headingReadableOnWhite();
    void couponAboveTotal();
    void unknownFeeShown();
    void parseLink_data();
    void parseLink();
    void numberedOverviewPages();
    void confirmationRows();
    void confirmationNumbers_data();
    void confirmationNumbers();
    void confirmationAddresses();
    void confirmationCountry7();

private:
    void add(const QString &product, unsigned quantity);
    QString block(int keyAccountId, bool links = true);

    std::unique_ptr<OrderFixture> m_fixture;
    // Basket lines are created from raw pointers to these photos, so they must outlive the
    // basket's contents. Holding them by pointer keeps their addresses when the vector grows.
    std::vector<std::unique_ptr<OrderTestPhoto>> m_photos;
};

void TestSummaries::init()
{
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    // Type 0 is the pick-up way that the price and address tests start from; they switch to 3 for
    // a way that is not pick-up.
    ETOrderGroup::instance()->setDeliveryType(0);
    ETCustomer::resetForTests();
}

void TestSummaries::cleanup()
{
    // The order matters: the fixture goes first, then objects waiting for deletion, and the photos
    // last, because basket lines were made from pointers to them.
    m_fixture.reset();
    // No event loop runs between tests, so objects released with deleteLater() would otherwise
    // live on into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_photos.clear();
    ETCustomer::resetForTests();
}

// Uses a new photo for each call, so two calls with one product are two separate additions. The
// product decides which order receives the line: A and B go to key account 1, Buch to 2, Karte to
// 6. A failing QVERIFY here marks the test as failed but leaves only this helper, not the calling
// test.
void TestSummaries::add(const QString &product, unsigned quantity)
{
    m_photos.push_back(std::make_unique<OrderTestPhoto>());
    QVERIFY(ETOrderGroup::instance()->addItem(m_photos.back().get(), m_fixture->product(product), quantity, -1));
}

// Renders the order as it stands at the moment of the call, so a block taken before a later add()
// does not show it. The caller owns the builder that create() returns.
QString TestSummaries::block(int keyAccountId, bool links)
{
    std::unique_ptr<ETOrderSummaryBuilder> builder(
        ETOrderSummaryBuilder::create(ETOrderGroup::instance()->orderForKeyAccount(keyAccountId), links));
    return builder->build();
}

void TestSummaries::printOrderRows()
{
    // An order without lines gives no block at all, not even headings or a fee.
    QCOMPARE(block(1), QString());
    // A is added on both sides of B to show that prints are summed by product and keep the order
    // of first appearance: 3 + 4 = 7 pieces at 1,00 make 7,00.
    add(QStringLiteral("A"), 3);
    add(QStringLiteral("B"), 2);
    add(QStringLiteral("A"), 4);
    const QList<SummaryRow> rows = summaryRows(block(1));
    // Type, columns, two products, fee, total.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(2).text, QStringLiteral("A 7 x 1,00 &euro; 7,00 &euro; (Bearbeiten) (Alle Löschen)"));
    // The two links concern the whole print order, so they stand in the first product row only;
    // the row of B has none.
    QCOMPARE(rows.at(2).links, QStringList({QStringLiteral("#goto-5"), QStringLiteral("#deleteall-1")}));
    QCOMPARE(rows.at(2).color, ETOrderSummaryBuilder::rowColor(false));
    QCOMPARE(rows.at(3).text, QStringLiteral("B 2 x 2,00 &euro; 4,00 &euro;"));
    QVERIFY(rows.at(3).links.isEmpty());
    QCOMPARE(rows.at(3).color, QStringLiteral("#ffffff"));
    // Without this check the colour comparisons above would also pass if all product rows were
    // white.
    QVERIFY(ETOrderSummaryBuilder::rowColor(false) != QStringLiteral("#ffffff"));
    // 11 euros of prints reach transfer level 1 (fee 2,95); the total is the independent sum.
    QCOMPARE(rows.at(4).text, QStringLiteral("Bearbeitungspauschale: 1 x 2,95 &euro; 2,95 &euro;"));
    QCOMPARE(rows.at(5).text, QStringLiteral("Gesamt: 1 x 13,95 &euro; 13,95 &euro;"));
    QCOMPARE(rows.at(5).color, QStringLiteral("#dddddd"));
}

// Unlike prints, cards are not summed by product: two additions of Karte stay two rows, each with
// links that carry the id of its own line.
void TestSummaries::funOrderLinks()
{
    add(QStringLiteral("Karte"), 1);
    add(QStringLiteral("Karte"), 2);
    add(QStringLiteral("Buch"), 1);
    const QList<ETOrderItem *> cards = ETOrderGroup::instance()->orderForKeyAccount(6)->orderItems();
    const QList<SummaryRow> rows = summaryRows(block(6));
    // Two heading rows, two card lines and two closing rows.
    QCOMPARE(rows.size(), 2 + 2 + 2);
    // Builds the expected targets in the order in which they appear in the row; "less" is left out
    // for a quantity of one.
    const auto links = [](int id, bool less) {
        QStringList expected = {QStringLiteral("#more-%1").arg(id)};
        if (less)
            expected.append(QStringLiteral("#less-%1").arg(id));
        expected << QStringLiteral("#delete-%1").arg(id) << QStringLiteral("#edit-%1").arg(id);
        return expected;
    };
    // Cards are not saved; a single card cannot be lessened.
    QCOMPARE(rows.at(2).links, links(cards.at(0)->id(), false));
    QCOMPARE(rows.at(3).links, links(cards.at(1)->id(), true));
    QCOMPARE(rows.at(3).text, QStringLiteral("Karte (+1) (-1) 2 x 5,00 &euro; 10,00 &euro; (Löschen) (Bearbeiten)"));
    QVERIFY(rows.at(1).text.contains(QStringLiteral("Anzahl ändern")));
    // A book can be saved.
    const int bookId = ETOrderGroup::instance()->orderForKeyAccount(2)->orderItems().first()->id();
    QVERIFY(summaryRows(block(2)).at(2).links.contains(QStringLiteral("#save-%1").arg(bookId)));
}

void TestSummaries::withoutLinks()
{
    add(QStringLiteral("A"), 3);
    add(QStringLiteral("Karte"), 2);
    const QString prints = block(1, false);
    const QString cards = block(6, false);
    QVERIFY(!prints.contains(QStringLiteral("href")));
    QVERIFY(!cards.contains(QStringLiteral("href")));
    // The cell for the links stays, filled with a blank, so the row keeps its number of columns.
    QVERIFY(prints.contains(QStringLiteral("<td> </td></tr>")));
    QVERIFY(summaryRows(cards).at(1).text.contains(QStringLiteral("Anzahl")));
    // With nothing to click, the column heading must not promise that the quantity can be changed.
    QVERIFY(!summaryRows(cards).at(1).text.contains(QStringLiteral("ändern")));
}

// The XML reader turns the entities into real characters, so the product's name does contain
// "<b>&x". Escaping is therefore the duty of each builder when it writes HTML, and both the basket
// block and the confirmation are checked for it.
void TestSummaries::outsideTextsEscaped()
{
    QDomDocument document;
    document.setContent(QStringLiteral("<product format_id=\"61\" visible_name=\"&lt;b&gt;&amp;x\"><prices>"
                                       "<price price=\"100\" art_id=\"61\"/></prices></product>"));
    ETProductAbstract hostile(6, document.documentElement());
    QCOMPARE(hostile.visibleName(), QStringLiteral("<b>&x"));
    m_photos.push_back(std::make_unique<OrderTestPhoto>());
    // The product is not one of the fixture's, so it goes straight into the order instead of
    // through add().
    ETOrder *cards = ETOrderGroup::instance()->orderForKeyAccount(6);
    QVERIFY(cards->addItem(m_photos.back().get(), &hostile, 1, -1));
    const QString html = block(6);
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;&amp;x")));
    QVERIFY(!html.contains(QStringLiteral("<b>&x")));

    cards->setSelected(true);
    const QString confirmation = ETOrderRichTextBuilder().build();
    QVERIFY(confirmation.contains(QStringLiteral("1 x &lt;b&gt;&amp;x<br>")));
    QVERIFY(!confirmation.contains(QStringLiteral("<b>&x")));
    // The line was made from a pointer to the local product, so the order is emptied while that
    // product still exists.
    cards->removeAll();
}

// A heading colour too pale for a white page is replaced by the highlight colour. By the WCAG
// formula the mid grey reaches about 1.05 / (0.32 + 0.05) = 2.8 against white and is replaced,
// while the dark blue is kept.
void TestSummaries::headingReadableOnWhite_data()
{
    QTest::addColumn<QByteArray>("outer");
    QTest::addColumn<QString>("heading");
    // The shipped look's "outer" is a light background grey: the accent takes over.
    QTest::newRow("shipped light grey") << QByteArray() << QStringLiteral("#1c6ea4");
    QTest::newRow("dark outer kept") << QByteArray("#2a3b4c") << QStringLiteral("#2a3b4c");
    QTest::newRow("white") << QByteArray("#ffffff") << QStringLiteral("#1c6ea4");
    // Contrast just under 3 to white.
    QTest::newRow("mid grey") << QByteArray("#9a9a9a") << QStringLiteral("#1c6ea4");
}

void TestSummaries::headingReadableOnWhite()
{
    QFETCH(QByteArray, outer);
    QFETCH(QString, heading);
    // An empty value leaves the fixture's own look in place; the other rows write one whose
    // highlight is the expected replacement colour.
    if (!outer.isEmpty()) {
        QVERIFY(m_fixture->resources().write(
            QStringLiteral("appearance.xml"),
            "<appearance><colors><config role=\"outer\" color=\"" + outer
                + "\"/><config role=\"highlight\" color=\"#1c6ea4\"/></colors></appearance>"));
        m_fixture->reload();
    }
    QCOMPARE(ETOrderSummaryBuilder::headingColor().name(), heading);
    add(QStringLiteral("A"), 1);
    QVERIFY(block(1).contains(QStringLiteral("<font color=\"%1\"").arg(heading)));
}

// Prices disappear when the configuration asks for it for CD orders, CD is the order way and the
// delivery type is pick-up. The last step changes only the delivery type, which is enough to bring
// them back without a reload.
void TestSummaries::hiddenPricesForCdOrders()
{
    QVERIFY(m_fixture->resources().write(
        QStringLiteral("default.xml"), "<config><currency>EUR</currency><orderways>cd</orderways>"
                                       "<hidepricesforcdorders enabled=\"yes\"/><keyaccount type=\"foto\">1</keyaccount>"
                                       "<keyaccount type=\"card\">6</keyaccount></config>"));
    m_fixture->reload();
    // Set again because init() chose it under the configuration that the reload has just replaced.
    ETOrderGroup::instance()->setDeliveryType(0);
    QVERIFY(!ETOrderSummaryBuilder::pricesShown());
    add(QStringLiteral("A"), 3);
    add(QStringLiteral("Karte"), 2);
    for (int keyAccountId : {1, 6}) {
        const QString html = block(keyAccountId);
        QVERIFY(!html.contains(QStringLiteral("&euro;")));
        const QList<SummaryRow> rows = summaryRows(html);
        // Without prices there is no total row, so the fee comes last and its price cells are
        // empty. The row before it must not be a second fee row.
        QCOMPARE(rows.last().text, QStringLiteral("Bearbeitungspauschale 1 x"));
        QVERIFY(!rows.at(rows.size() - 2).text.startsWith(QStringLiteral("Bearbeitungspauschale")));
    }
    // A way that is not pick-up shows them again.
    ETOrderGroup::instance()->setDeliveryType(3);
    QVERIFY(ETOrderSummaryBuilder::pricesShown());
}

// The coupon is worth 50,00 but the card costs 5,00, so only -5,00 is taken off and the total
// stops at zero instead of going negative.
void TestSummaries::couponAboveTotal()
{
    add(QStringLiteral("Karte"), 1);
    ETOrderGroup::instance()->applyCoupon(summaryCoupon(-5000));
    const QList<SummaryRow> rows = summaryRows(block(6));
    QCOMPARE(rows.at(rows.size() - 2).text, QStringLiteral("Gutschein: 1 x -5,00 &euro; -5,00 &euro;"));
    QCOMPARE(rows.last().text, QStringLiteral("Gesamt: 1 x 0,00 &euro; 0,00 &euro;"));
}

// A fee that is not known must not be counted as zero, so it makes the total unknown as well.
void TestSummaries::unknownFeeShown()
{
    add(QStringLiteral("Buch"), 1);
    const QList<SummaryRow> rows = summaryRows(block(2));
    QCOMPARE(rows.at(rows.size() - 2).text, QStringLiteral("Bearbeitungspauschale: 1 x unbekannt unbekannt"));
    QCOMPARE(rows.last().text, QStringLiteral("Gesamt: 1 x unbekannt unbekannt"));
}

// A number of -1 means that the id of the basket's line is expected. Refused links carry 0 here,
// which is not compared.
void TestSummaries::parseLink_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("number");
    // "LINE" stands for the id of the basket's line.
    QTest::newRow("edit") << "#edit-LINE" << int(ETOrderSummaryLink::Edit) << -1;
    QTest::newRow("less") << "#less-LINE" << int(ETOrderSummaryLink::Less) << -1;
    QTest::newRow("goto prints") << "#goto-5" << int(ETOrderSummaryLink::Goto) << 5;
    QTest::newRow("goto budget") << "#goto-6" << int(ETOrderSummaryLink::Goto) << 6;
    // Only modes 5 and 6 can be reached by a link, so a well-formed number alone is not enough.
    QTest::newRow("goto other mode") << "#goto-7" << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("delete all of a key account") << "#deleteall-1" << int(ETOrderSummaryLink::DeleteAll) << 1;
    QTest::newRow("delete all of no key account") << "#deleteall-3" << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("line not held") << "#edit-999999" << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("order id is no line") << "#delete-200001" << int(ETOrderSummaryLink::None) << 0;
    // The whole target has to match; this and the next row differ from a valid link by a single
    // character.
    QTest::newRow("trailing text") << "#edit-LINE " << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("leading zero") << "#edit-0LINE" << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("unknown action") << "#print-LINE" << int(ETOrderSummaryLink::None) << 0;
    QTest::newRow("other scheme") << "javascript:edit-LINE" << int(ETOrderSummaryLink::None) << 0;
    // The number is beyond the largest 32-bit int, 2147483647, and must be refused rather than
    // wrapped into some other id.
    QTest::newRow("overlong number") << "#edit-12345678901" << int(ETOrderSummaryLink::None) << 0;
}

void TestSummaries::parseLink()
{
    QFETCH(QString, target);
    QFETCH(int, action);
    QFETCH(int, number);
    add(QStringLiteral("A"), 2);
    const int lineId = ETOrderGroup::instance()->orderForKeyAccount(1)->orderItems().first()->id();
    // Data functions run before init() fills anything, so the id exists only now. Targets without
    // the placeholder pass unchanged.
    target.replace(QStringLiteral("LINE"), QString::number(lineId));
    const ETOrderSummaryLink link = ETOrderSummaryBuilder::parseLink(target);
    QCOMPARE(int(link.action), action);
    if (link.isValid())
        QCOMPARE(link.number, number < 0 ? lineId : number);
}

void TestSummaries::numberedOverviewPages()
{
    for (int i = 0; i < 20; ++i)
        add(QStringLiteral("A"), 1);
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("Karte"), 1);
    ETOrderHTMLBuilder builder;
    QVERIFY(builder.build(nullptr));
    QCOMPARE(builder.pages().size(), 2);
    QVERIFY(builder.pages().at(0).startsWith(QStringLiteral("<table><tr><td>1</td><td>A</td><td>1</td>")));
    QVERIFY(builder.pages().at(1).startsWith(QStringLiteral("<table><tr><td>26</td><td>Karte</td>")));
    QVERIFY(builder.pages().at(1).contains(QStringLiteral("<td>30</td>")));
    QCOMPARE(ETOrderGroup::instance()->currentOrder(), ETOrderGroup::instance()->orderForKeyAccount(6));
}

// The first order is worth 3 x 1,00 plus a fee of 4,95, that is 7,95, and the coupon of 3,00
// leaves 4,95 to pay. The second shows neither coupon nor amount to pay, since the coupon is used
// up.
void TestSummaries::confirmationRows()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    add(QStringLiteral("A"), 3);
    add(QStringLiteral("Karte"), 2);
    basket->setOrderSelected(1, true);
    basket->setOrderSelected(6, true);
    // Both orders get the full discount: the earlier one takes the coupon.
    basket->applyCoupon(summaryCoupon(-300));
    // Only the print order gets a number; the card order shows what is printed when none is
    // stored.
    ETKeyAccountManager::instance()->setOrderId(1, 4711);
    const QList<SummaryRow> rows = summaryRows(ETOrderRichTextBuilder().build());
    QStringList texts;
    for (const SummaryRow &row : rows)
        texts.append(row.text);
    // In the program's language, whatever the system's locale.
    const QString date = ETApplicationConfig::instance()->locale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The empty texts are spacer rows that close each order. No store is selected, so the address
    // row has its label only.
    QCOMPARE(texts, QStringList({QStringLiteral("Auftragsbestätigung:"),
                                 QStringLiteral("Auftragsnummer: 004711"),
                                 QStringLiteral("Bestellte Produkte: 3 x A"),
                                 QStringLiteral("Auftragswert: 7,95 EUR (inkl. Mwst.)"),
                                 QStringLiteral("Gutschein: -3,00 EUR (inkl. Mwst.)"),
                                 QStringLiteral("Zu Zahlen: 4,95 EUR (inkl. Mwst.)"),
                                 QString(),
                                 QStringLiteral("Auftragsnummer: 000000"),
                                 QStringLiteral("Bestellte Produkte: 2 x Karte"),
                                 QStringLiteral("Auftragswert: 10,00 EUR (inkl. Mwst.)"),
                                 QString(),
                                 QStringLiteral("Liefer-/Abholadresse:"),
                                 QStringLiteral("Auftragsdatum: ") + date,
                                 QStringLiteral("Wir danken für Ihre Bestellung.")}));
}

// Numbers are filled with zeros to six digits, but longer ones are never cut.
void TestSummaries::confirmationNumbers_data()
{
    QTest::addColumn<int>("orderId");
    QTest::addColumn<QString>("shown");
    QTest::newRow("four digits") << 4711 << "004711";
    QTest::newRow("seven digits") << 1234567 << "1234567";
    QTest::newRow("none stored") << 0 << "000000";
}

void TestSummaries::confirmationNumbers()
{
    QFETCH(int, orderId);
    QFETCH(QString, shown);
    if (orderId)
        ETKeyAccountManager::instance()->setOrderId(1, orderId);
    QCOMPARE(ETOrderRichTextBuilder::orderNumberText(1), shown);
}

void TestSummaries::confirmationAddresses()
{
    add(QStringLiteral("A"), 1);
    ETStore::appendStore(new ETStore(7, QStringLiteral("Foto <Eck>"), QStringLiteral("Hauptstr. 1"), QStringLiteral("12345"),
                                     QStringLiteral("Ort")));
    // The store is chosen by its one-line text, not by its id, so the text must come from the
    // store itself.
    ETStore::setSelectedStoreName(ETStore::stores().first()->oneLineText());
    // One builder serves both halves of the test: it has to read delivery type and customer at
    // each build, not when it is constructed.
    ETOrderRichTextBuilder forOrder(ETOrderGroup::instance()->orderForKeyAccount(1));
    const QString pickUp = forOrder.buildForOrder();
    QVERIFY(pickUp.contains(QStringLiteral("Liefer-/Abholadresse:")));
    QVERIFY(pickUp.contains(QStringLiteral("Foto &lt;Eck&gt;<br>Hauptstr. 1<br>12345 Ort<br>")));
    QVERIFY(!pickUp.contains(QStringLiteral("Auftragsbestätigung")));

    ETOrderGroup::instance()->setDeliveryType(3);
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Frau"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Eva"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("<Muster>"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Weg 2"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("54321"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Stadt"));
    const QString billing = forOrder.buildForOrder();
    QVERIFY(billing.contains(QStringLiteral("<b>Rechnungsadresse:</b></td><td>Frau Eva &lt;Muster&gt;<br>Weg 2<br>54321 Stadt<br>")));
    // The address had three lines, for name, street and town; the company adds a fourth, each
    // ended by a break.
    customer->setValue(QStringLiteral("company_name"), QStringLiteral("Firma"));
    QCOMPARE(customer->addressHtml().count(QStringLiteral("<br>")), 4);
}

// Same basket value as in the confirmation above, 3,00 plus 4,95, but with country 7 the currency
// stands before the amount.
void TestSummaries::confirmationCountry7()
{
    QVERIFY(m_fixture->resources().write(QStringLiteral("default.xml"),
                                         "<config><currency>EUR</currency><country>7</country>"
                                         "<keyaccount type=\"foto\">1</keyaccount></config>"));
    m_fixture->reload();
    ETOrderGroup::instance()->setDeliveryType(0);
    add(QStringLiteral("A"), 3);
    ETOrderGroup::instance()->setOrderSelected(1, true);
    QVERIFY(ETOrderRichTextBuilder().build().contains(QStringLiteral("EUR 7,95 (inkl. Mwst.)")));
}

LUMO_TEST(TestSummaries)
#include "tst_summaries.moc"
