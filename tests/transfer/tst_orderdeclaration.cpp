/*
 * Checks the XML that ETOrderXMLBuilder writes for one order of the basket, both online and for
 * the CD, against whole expected documents and element by element. init() fills the shared objects
 * whose values appear in the XML (customer, basket title, session, selected store); each test then
 * adds products, sets source and delivery type, and builds the text. The helpers parse that text
 * again and turn it into sorted lines, so that attribute order and indentation do not count. The
 * optimizer argument is always null here, and the order positions come from a small test product.
 * Products belong to the test class and have to outlive the basket lines that point to them.
 */
#include "lumotest.h"

#include "../order/orderfixture.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "order/etcustomer.h"
#include "order/etfotobookoptimizer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "transfer/etorderxmlbuilder.h"

#include <QDomDocument>
#include <QScopeGuard>

#include <memory>
#include <vector>

namespace {

// A designed product stand-in: writes one order position with its quantity and number.
class DeclarationTestProduct : public OrderTestPhoto
{
    Q_OBJECT

public:
    // The base class is a photo; answering false here makes this a product that writes its own
    // position in writeOrderXml().
    bool isImage() const override { return false; }
    // Writes the quantity and position exactly as the caller passes them, so the tests see how the
    // builder counts. The product argument is ignored.
    void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *, int position) override
    {
        QDomElement element = document.createElement(QStringLiteral("orderposition"));
        element.setAttribute(QStringLiteral("quantity"), quantity);
        element.setAttribute(QStringLiteral("pos"), position);
        parent.appendChild(element);
    }
};

// Keeps document order and repeated names, so a comparison also finds a misplaced or doubled
// element. Text nodes are skipped, and a null root gives an empty list.
QStringList declarationChildNames(const QDomElement &root)
{
    QStringList names;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    return names;
}

// QDom nodes are reference counted, so the returned root and the tree below it stay valid after
// the local document is gone.
QDomElement declarationRoot(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    return document.documentElement();
}

// Attribute order varies between runs: compare the sorted form.
void declarationCanonicalLines(const QDomElement &element, int depth, QStringList *lines)
{
    // Collected as name="value" strings first, because the map returns them in no dependable
    // order.
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.append(map.item(i).nodeName() + QStringLiteral("=\"") + map.item(i).nodeValue() + QLatin1Char('"'));
    // This sort makes two runs comparable: quantity="2" pos="0" and pos="0" quantity="2" both
    // become pos="0" quantity="2".
    attributes.sort();
    // One leading space for each level keeps the nesting visible in the flat list. An order
    // position below the root becomes " orderposition pos="0" quantity="2"".
    QString line = QString(depth, QLatin1Char(' ')) + element.tagName();
    if (!attributes.isEmpty())
        line += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    // Only elements without child elements show their text. text() joins the text of all
    // descendants, so cc_info would otherwise repeat brand, holder and number in one string.
    if (element.firstChildElement().isNull() && !element.text().isEmpty())
        line += QStringLiteral(" : ") + element.text();
    // The parent's line goes in before those of its children, and children are not sorted: the
    // order of elements is part of what is compared.
    lines->append(line);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        declarationCanonicalLines(child, depth + 1, lines);
}

// Both sides of a comparison pass through the parser, so escapes are resolved too: "S&lt;1>" is
// compared as "S<1>".
QStringList declarationCanonical(const QString &text)
{
    QStringList lines;
    declarationCanonicalLines(declarationRoot(text), 0, &lines);
    return lines;
}

// Builds a coupon through its own XML reader. The attributes are pasted in as raw XML text, so the
// caller must quote them correctly. The code is set separately after reading, since the XML built
// here carries none.
ETCoupon declarationCoupon(const QString &code, const QString &attributes)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<content><coupons><coupon %1/></coupons></content>").arg(attributes));
    ETCoupon coupon;
    coupon.readXml(document.documentElement(), QStringLiteral("coupons"));
    coupon.setCode(code);
    return coupon;
}

} // namespace

// The order declarations of a basket order, online and for the order CD.
class TestOrderDeclaration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void goldenCreditCardOrder();
    void goldenCDOrder();
    void shippingAndPayment_data();
    void shippingAndPayment();
    void positionsSkipEmptyLines();
    void couponOnlyWhenValid();
    void titleOnlyForPrints();

private:
    // Puts two pieces of product "A" into the basket and returns the order of key account 1, or
    // null if the basket refuses the item.
    ETOrder *printOrder();
    // A product for the basket; the basket does not own it, the test does.
    DeclarationTestProduct *newProduct();

    // Made anew by init() for each test function and each data row.
    std::unique_ptr<OrderFixture> m_fixture;
    // Members are destroyed in reverse order, which would take the products before the fixture.
    // cleanup() therefore empties both by hand, fixture first.
    std::vector<std::unique_ptr<DeclarationTestProduct>> m_products;
};

// Sets values that can be recognised in the XML. Card data is filled in for every test, also for
// those that expect none in the declaration, so its absence there means that the builder left it
// out.
void TestOrderDeclaration::init()
{
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    ETCustomer *customer = ETCustomer::instance();
    customer->clear();
    customer->setValue(QStringLiteral("cardtype"), QStringLiteral("VISA"));
    customer->setValue(QStringLiteral("cardowner"), QStringLiteral("Erika Muster"));
    customer->setValue(QStringLiteral("cardnumber"), QStringLiteral("4111111111111111"));
    // One field here, two elements in the declaration: "12/28" becomes cc_valid_month 12 and
    // cc_valid_year 28.
    customer->setValue(QStringLiteral("validuntil"), QStringLiteral("12/28"));
    customer->setValue(QStringLiteral("cardvalidationcode"), QStringLiteral("123"));
    customer->setValue(QStringLiteral("shiplastname"), QStringLiteral("Muster"));
    customer->setValue(QStringLiteral("shipzip"), QStringLiteral("50667"));
    // The ampersand here and the angle brackets in the session id below test that the builder
    // escapes text.
    ETOrderGroup::instance()->setSubjectOfFotoIndex(QStringLiteral("Urlaub & Meer"));
    // Only key account 1 gets a session. positionsSkipEmptyLines() relies on account 2 having
    // none.
    ETKeyAccountManager::instance()->setSession(1, QStringLiteral("S<1>"), QDateTime::currentDateTime().addSecs(3600));
    ETStore::clearStores();
    ETStore::appendStore(new ETStore(4711, QStringLiteral("Foto Eck"), QStringLiteral("Ring 2"), QStringLiteral("50667"),
                                     QStringLiteral("Köln")));
    // The selection goes by the store's one-line text, not its number, so the store has to be in
    // the list first. Its number 4711 then appears as loc_id.
    ETStore::setSelectedStoreName(ETStore::stores().constFirst()->oneLineText());
}

// Runs after failed tests too. The shared objects outlive each test, so whatever init() or a test
// put into them is taken out here.
void TestOrderDeclaration::cleanup()
{
    ETStore::setSelectedStoreName(QString());
    ETStore::clearStores();
    ETCustomer::instance()->clear();
    ETCustomer::instance()->setShippingAddressMode(0);
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    // The basket's lines go before the products they name.
    m_fixture.reset();
    m_products.clear();
}

// The returned pointer stays valid until cleanup(): when the vector grows, it moves the
// unique_ptrs, not the products they own.
DeclarationTestProduct *TestOrderDeclaration::newProduct()
{
    m_products.push_back(std::make_unique<DeclarationTestProduct>());
    return m_products.back().get();
}

// Each call adds another new product. The quantity of 2 and the first position number 0 show up in
// the expected documents as quantity="2" pos="0".
ETOrder *TestOrderDeclaration::printOrder()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (!basket->addItem(newProduct(), m_fixture->product(QStringLiteral("A")), 2, -1))
        return nullptr;
    return basket->orderForKeyAccount(1);
}

// Online order, paid by card (delivery type 1) and sent to a new address (shipping mode 1): the
// case with a title, an address element and a payment block all at once.
void TestOrderDeclaration::goldenCreditCardOrder()
{
    ETOrder *order = printOrder();
    QVERIFY(order);
    ETOrderGroup::instance()->setInputSource(0);
    ETOrderGroup::instance()->setDeliveryType(1);
    ETCustomer::instance()->setShippingAddressMode(1);
    const QString expected = QStringLiteral(
        "<orderdeclaration_request>\n"
        " <ocsid>S&lt;1></ocsid>\n"
        " <input_source>0</input_source>\n"
        " <delivery_type>1</delivery_type>\n"
        " <loc_id>4711</loc_id>\n"
        " <transfer_id>9000</transfer_id>\n"
        " <transfer_discount>0</transfer_discount>\n"
        " <payment_id>1</payment_id>\n"
        " <title>Urlaub &amp; Meer</title>\n"
        " <shipping_address lastname=\"Muster\" zip=\"50667\" iso_country=\"%1\"/>\n"
        " <orderposition quantity=\"2\" pos=\"0\"/>\n"
        " <cc_info>\n"
        "  <cc_brand>VISA</cc_brand>\n"
        "  <cc_holder>Erika Muster</cc_holder>\n"
        "  <cc_number>4111111111111111</cc_number>\n"
        "  <cc_valid_month>12</cc_valid_month>\n"
        "  <cc_valid_year>28</cc_valid_year>\n"
        "  <cc_validation_code>123</cc_validation_code>\n"
        " </cc_info>\n"
        "</orderdeclaration_request>\n");
    const QString document = ETOrderXMLBuilder().orderDeclarationRequest(nullptr, order);
    // The country is taken from the result, so the test does not fix its value. The attribute
    // itself is still required: without it the result has no iso_country at all, while the
    // expected line reads iso_country="".
    const QString iso = declarationRoot(document).firstChildElement(QStringLiteral("shipping_address"))
                            .attribute(QStringLiteral("iso_country"));
    QCOMPARE(declarationCanonical(document), declarationCanonical(expected.arg(iso)));
}

// The CD form has its own root name and the ordertxt attribute, and leaves out the title although
// init() set one. Mode 2 asks for the known address, yet with input source 1 no trace of an
// address may appear.
void TestOrderDeclaration::goldenCDOrder()
{
    ETOrder *order = printOrder();
    QVERIFY(order);
    ETOrderGroup::instance()->setInputSource(1);
    ETOrderGroup::instance()->setDeliveryType(0);
    ETCustomer::instance()->setShippingAddressMode(2);
    const QString expected = QStringLiteral(
        "<cdorderdeclaration_request ordertxt=\"yes\">\n"
        " <ocsid>S&lt;1></ocsid>\n"
        " <input_source>1</input_source>\n"
        " <delivery_type>0</delivery_type>\n"
        " <loc_id>4711</loc_id>\n"
        " <transfer_id>9000</transfer_id>\n"
        " <transfer_discount>0</transfer_discount>\n"
        " <payment_id>0</payment_id>\n"
        " <orderposition quantity=\"2\" pos=\"0\"/>\n"
        "</cdorderdeclaration_request>\n");
    const QString document = ETOrderXMLBuilder().cdOrderDeclarationRequest(nullptr, order);
    QCOMPARE(declarationCanonical(document), declarationCanonical(expected));
    QCOMPARE(document.count(QStringLiteral("<ocsid>")), 1);
}

// The first three columns are settings, the other four what the XML must show. Shipping mode 1
// means a new address, 2 the known one and 0 none. A known address is expected as an attribute of
// the root, a new one as an element of its own. The values of each row must follow the order of
// the columns.
void TestOrderDeclaration::shippingAndPayment_data()
{
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<int>("deliveryType");
    QTest::addColumn<int>("shippingMode");
    QTest::addColumn<bool>("existingAddress");
    QTest::addColumn<bool>("newAddress");
    // Expected delivery_type: 0 for collection at the store and 1 for every other delivery type
    // used here, so type 12 gives 1.
    QTest::addColumn<int>("deliveryElement");
    // Name of the payment element that closes the declaration; empty when there is none.
    QTest::addColumn<QString>("paymentBlock");

    QTest::newRow("card, known address") << 0 << 1 << 2 << true << false << 1 << "cc_info";
    QTest::newRow("card, new address") << 0 << 1 << 1 << false << true << 1 << "cc_info";
    QTest::newRow("card, no address") << 0 << 1 << 0 << false << false << 1 << "cc_info";
    QTest::newRow("debit, new address") << 0 << 2 << 1 << false << true << 1 << "debit_info";
    // Type 12 shares the debit_info block with type 2 but must also bring an
    // external_debit_zipcode.
    QTest::newRow("external debit, known address") << 0 << 12 << 2 << true << false << 1 << "debit_info";
    // With collection at the store no address is written, whatever the shipping mode says.
    QTest::newRow("store, known address") << 0 << 0 << 2 << false << false << 0 << "";
    QTest::newRow("store, new address") << 0 << 0 << 1 << false << false << 0 << "";
    // Delivered, so delivery_type is 1, but neither an address nor a payment block is expected.
    QTest::newRow("bill, new address") << 0 << 3 << 1 << false << false << 1 << "";
    // Input source 1 suppresses both forms of the address but not the card data.
    QTest::newRow("CD, card, new address") << 1 << 1 << 1 << false << false << 1 << "cc_info";
    QTest::newRow("CD, card, known address") << 1 << 1 << 2 << false << false << 1 << "cc_info";
}

// Builds each row four times from the same order: both request forms, each with certificate checks
// on and off. The form is independent of the row's input source, so the rows also show that the
// address follows the input source, while the ordertxt attribute follows the method called.
void TestOrderDeclaration::shippingAndPayment()
{
    QFETCH(int, inputSource);
    QFETCH(int, deliveryType);
    QFETCH(int, shippingMode);
    QFETCH(bool, existingAddress);
    QFETCH(bool, newAddress);
    QFETCH(int, deliveryElement);
    QFETCH(QString, paymentBlock);

    ETOrder *order = printOrder();
    QVERIFY(order);
    ETOrderGroup::instance()->setInputSource(inputSource);
    ETOrderGroup::instance()->setDeliveryType(deliveryType);
    ETCustomer::instance()->setShippingAddressMode(shippingMode);
    // A failed QCOMPARE returns from the function at once; the guard switches the checks back on
    // in that case too, so later tests do not run without them.
    const auto restore = qScopeGuard([] { ETApplicationConfig::instance()->validateServerCertificate = true; });
    // Without certificate checks (-Y) the declaration is the same but for the card or bank data.
    for (const auto &[cd, verify] : {std::pair(false, true), std::pair(true, true), std::pair(false, false),
                                     std::pair(true, false)}) {
        ETApplicationConfig::instance()->validateServerCertificate = verify;
        const QString text = cd ? ETOrderXMLBuilder().cdOrderDeclarationRequest(nullptr, order)
                                : ETOrderXMLBuilder().orderDeclarationRequest(nullptr, order);
        const QDomElement root = declarationRoot(text);
        // A missing attribute reads as an empty string, so when no known address is expected a
        // value such as "no" would fail.
        QCOMPARE(root.attribute(QStringLiteral("use_existing_shipping_address")),
                 existingAddress ? QStringLiteral("yes") : QString());
        QCOMPARE(root.hasAttribute(QStringLiteral("ordertxt")), cd);
        QCOMPARE(root.elementsByTagName(QStringLiteral("shipping_address")).count(), newAddress ? 1 : 0);
        QCOMPARE(root.firstChildElement(QStringLiteral("input_source")).text(), QString::number(inputSource == 0 ? 0 : 1));
        QCOMPARE(root.firstChildElement(QStringLiteral("delivery_type")).text(), QString::number(deliveryElement));
        // payment_id carries the delivery type unchanged, while delivery_type is reduced to 0 or
        // 1: type 12 gives payment_id 12 and delivery_type 1.
        QCOMPARE(root.firstChildElement(QStringLiteral("payment_id")).text(), QString::number(deliveryType));
        const QString last = root.lastChildElement().tagName();
        // The payment block has to be the last element. Without one, either because the row has
        // none or because certificate checks are off, the declaration ends with the order
        // position.
        QCOMPARE(last, paymentBlock.isEmpty() || !verify ? QStringLiteral("orderposition") : paymentBlock);
        QCOMPARE(root.elementsByTagName(QStringLiteral("external_debit_zipcode")).count(),
                 deliveryType == 12 && verify ? 1 : 0);
        // Searches the raw text, so the card number is found wherever it might be written. The
        // customer has one in every row, but it may appear only for type 1 with checks on.
        QCOMPARE(text.contains(QLatin1String("4111111111111111")), deliveryType == 1 && verify);
        QCOMPARE(text.count(QStringLiteral("<ocsid>")), 1);
    }
}

// A line with amount 0 stays in the order but gets no position, and the numbering closes the gap.
// Quantities 2, 1 and 1 with the middle one set to 0 give pos 0 with quantity 2 and pos 1 with
// quantity 1, not pos 2.
void TestOrderDeclaration::positionsSkipEmptyLines()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(3);
    // A new product for each pass, so that the basket makes three separate lines, as the size
    // check below confirms.
    for (unsigned quantity : {2u, 1u, 1u})
        QVERIFY(basket->addItem(newProduct(), m_fixture->product(QStringLiteral("Buch")), quantity, -1));
    ETOrder *order = basket->orderForKeyAccount(2);
    QVERIFY(order);
    QCOMPARE(order->orderItems().size(), 3);
    order->orderItems().at(1)->setAmount(0);

    const QDomElement root = declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, order));
    // The full list also proves what is absent: no title, no coupon and, for type 3, no payment
    // block.
    QCOMPARE(declarationChildNames(root),
             QStringList({"ocsid", "input_source", "delivery_type", "loc_id", "transfer_id", "transfer_discount",
                          "payment_id", "orderposition", "orderposition"}));
    const QDomNodeList positions = root.elementsByTagName(QStringLiteral("orderposition"));
    QCOMPARE(positions.at(0).toElement().attribute(QStringLiteral("pos")), QStringLiteral("0"));
    QCOMPARE(positions.at(0).toElement().attribute(QStringLiteral("quantity")), QStringLiteral("2"));
    QCOMPARE(positions.at(1).toElement().attribute(QStringLiteral("pos")), QStringLiteral("1"));
    QCOMPARE(positions.at(1).toElement().attribute(QStringLiteral("quantity")), QStringLiteral("1"));
    // No session for this key account: the element stays empty.
    QCOMPARE(root.firstChildElement(QStringLiteral("ocsid")).text(), QString());

    // A key account the program does not know has no fee table.
    ETOrder unknown(99);
    // This order lives outside the basket and has no items. Key account 1 gives 9000 at this place
    // in the expected documents above.
    QCOMPARE(declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, &unknown))
                 .firstChildElement(QStringLiteral("transfer_id")).text(),
             QStringLiteral("-1"));
}

// Code and campaign number are present both times; only the coupon's type decides whether they are
// written. An unknown type drops both elements, not just one.
void TestOrderDeclaration::couponOnlyWhenValid()
{
    ETOrder *order = printOrder();
    QVERIFY(order);
    ETOrderGroup::instance()->setInputSource(0);
    ETOrderGroup::instance()->setDeliveryType(0);
    order->setCoupon(declarationCoupon(QStringLiteral("SOMMER"), QStringLiteral("type=\"bogus\" campaign_no=\"77\"")));
    QDomElement root = declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, order));
    QVERIFY(root.firstChildElement(QStringLiteral("couponid")).isNull());
    QVERIFY(root.firstChildElement(QStringLiteral("campaign_no")).isNull());

    // Replaces the first coupon on the same order, so the change in the XML comes from the coupon
    // alone.
    order->setCoupon(declarationCoupon(QStringLiteral("SOMMER"), QStringLiteral("type=\"value\" price=\"100\" campaign_no=\"77\"")));
    root = declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, order));
    const QStringList names = declarationChildNames(root);
    // Takes the three names after transfer_discount, which pins the coupon elements between it and
    // payment_id. Were transfer_discount missing, indexOf() would give -1 and mid() the first
    // three names, which fail the comparison as well.
    QCOMPARE(names.mid(names.indexOf(QStringLiteral("transfer_discount")) + 1, 3),
             QStringList({"couponid", "campaign_no", "payment_id"}));
    QCOMPARE(root.firstChildElement(QStringLiteral("couponid")).text(), QStringLiteral("SOMMER"));
    QCOMPARE(root.firstChildElement(QStringLiteral("campaign_no")).text(), QStringLiteral("77"));
}

// The title is set once for the whole basket, so the builder has to decide for each order whether
// it belongs there. Both orders are in the basket together when the prints are checked.
void TestOrderDeclaration::titleOnlyForPrints()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(0);
    QVERIFY(basket->addItem(newProduct(), m_fixture->product(QStringLiteral("Buch")), 1, -1));
    ETOrder *book = basket->orderForKeyAccount(2);
    QVERIFY(declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, book))
                .firstChildElement(QStringLiteral("title")).isNull());
    ETOrder *prints = printOrder();
    QVERIFY(prints);
    QCOMPARE(declarationRoot(ETOrderXMLBuilder().orderDeclarationRequest(nullptr, prints))
                 .firstChildElement(QStringLiteral("title")).text(),
             QStringLiteral("Urlaub & Meer"));
    // The same order with input source 0 still gets no title here: leaving it out depends on the
    // CD form, not on the input source.
    QVERIFY(declarationRoot(ETOrderXMLBuilder().cdOrderDeclarationRequest(nullptr, prints))
                .firstChildElement(QStringLiteral("title")).isNull());
}

// Two classes in this source file use Q_OBJECT, so the generated moc code is included at its end,
// where both are fully defined.
LUMO_TEST(TestOrderDeclaration)
#include "tst_orderdeclaration.moc"
