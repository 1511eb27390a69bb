/*
 * Checks how a coupon is read from the XML of a coupon answer and what discount it gives on an
 * order. Most tests build the coupon with readCoupon() and the order with makeOrder(), then
 * compare the discount for a given delivery type, for the type set in the order group, or for the
 * best way. init() supplies a small private configuration with a single fee, so the expected cents
 * can be worked out by hand. The last test leaves that configuration and uses the shipped lists.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproduct.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QDomDocument>

#include <memory>
#include <vector>

namespace {

// A picture that can be ordered with any product.
class CouponTestItem : public ETOrderableItem
{
public:
    // The tests here use the default surcharge of 0, so the items of an order cost unit price
    // times quantity.
    explicit CouponTestItem(int surcharge = 0)
        : ETOrderableItem(QStringLiteral("Testbild"))
        , m_surcharge(surcharge)
    {
    }

    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    bool acceptsProduct(ETProductAbstract *) override { return true; }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }
    int surchargeSum() override { return m_surcharge; }

protected:
    void createIcon() override { setIcon(brokenImageIcon()); }

private:
    int m_surcharge;
};

// Key account 1 (photo prints) with a fee of 295 cents (article 9000) for online orders
// picked up at a store; no fee for the other ways.
const QByteArray CouponDefaultXml = "<config><currency>EUR</currency><keyaccount type=\"foto\">1</keyaccount></config>";
const QByteArray CouponTransferList =
    "<transferlist><transfers><transfer discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"295\" "
    "art_id=\"9000\"/></transfers></transferlist>";

// Wraps the element as content, coupons, coupon and returns the content element; readXml() is then
// given the name of the list below it. The document belongs to the caller so that the tree lives
// while it is read.
QDomElement couponAnswer(QDomDocument &document, const QString &couponElement)
{
    document.setContent(QStringLiteral("<content><coupons>%1</coupons></content>").arg(couponElement));
    return document.documentElement();
}

// A coupon read from a "coupon" element with these attributes and children.
ETCoupon readCoupon(const QString &attributes, const QString &children = QString())
{
    // The document ends with this function, so the returned coupon can rely only on what readXml()
    // took from it.
    QDomDocument document;
    ETCoupon coupon;
    coupon.readXml(couponAnswer(document, QStringLiteral("<coupon %1>%2</coupon>").arg(attributes, children)),
                   QStringLiteral("coupons"));
    return coupon;
}

} // namespace

class TestCoupon : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reading_data();
    void reading();
    void conditionsAppendAndAreBounded();
    void discountOneWay_data();
    void discountOneWay();
    void bestWay();
    void priceFollowsOrder();
    void exampleAnswerOnShippedLists();

private:
    // An order of key account 1 holding, per entry, a print of that unit price and quantity
    // (each its own product with article id 1000 + index).
    ETOrder *makeOrder(const QList<int> &unitPrices, const QList<int> &quantities);

    // The order is declared last and therefore destroyed first. It was given plain pointers to the
    // items and products, which have to outlive it.
    std::unique_ptr<CatalogResources> m_resources;
    std::vector<std::unique_ptr<ETProduct>> m_products;
    std::vector<std::unique_ptr<CouponTestItem>> m_items;
    std::unique_ptr<ETOrder> m_order;
};

void TestCoupon::init()
{
    // The constructor has already reset the singletons; the reset after writing drops anything
    // they may have read before both files existed.
    m_resources = std::make_unique<CatalogResources>();
    QVERIFY(m_resources->write(QStringLiteral("default.xml"), CouponDefaultXml));
    QVERIFY(m_resources->write(QStringLiteral("transferlist.1.xml"), CouponTransferList));
    CatalogResources::resetSingletons();
    ETOrderGroup::resetForTests();
    // Tests start with delivery type 0, the one with the 295 cents fee. Those that want no fee
    // switch to 3.
    ETOrderGroup::instance()->setDeliveryType(0);
}

void TestCoupon::cleanup()
{
    // The order goes before the items and products it refers to.
    m_order.reset();
    m_items.clear();
    m_products.clear();
    m_resources.reset();
    ETOrderGroup::resetForTests();
}

// makeOrder({1000, 300}, {1, 2}) orders article 1000 once for 1000 cents and article 1001 twice
// for 300 each, 1600 cents in all. Both lists need the same length. The result is null as soon as
// an item is refused, so callers check it, and it stays owned by m_order, which the next call
// replaces.
ETOrder *TestCoupon::makeOrder(const QList<int> &unitPrices, const QList<int> &quantities)
{
    m_order = std::make_unique<ETOrder>(1);
    for (qsizetype i = 0; i < unitPrices.size(); ++i) {
        QDomDocument document;
        // The running number fills the format id, the name and the article id alike, so a
        // condition with art_id 1001 picks the second print.
        document.setContent(QStringLiteral("<product format_id=\"%1\" visible_name=\"Abzug %1\"><prices>"
                                           "<price price=\"%2\" art_id=\"%1\"/></prices></product>")
                                .arg(1000 + i)
                                .arg(unitPrices.at(i)));
        m_products.push_back(std::make_unique<ETProduct>(1, document.documentElement()));
        m_items.push_back(std::make_unique<CouponTestItem>());
        if (!m_order->addItem(m_items.back().get(), m_products.back().get(), unsigned(quantities.at(i)), -1))
            return nullptr;
    }
    return m_order.get();
}

void TestCoupon::reading_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("children");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("values"); // value, percent, free quantity, minimum quantity
    QTest::addColumn<QList<int>>("articles");
    // The price attribute has two meanings: a value coupon reads it as cents, a percent coupon as
    // the percentage. The other fields stay 0.
    QTest::newRow("value") << "type=\"value\" price=\"-500\" campaign_no=\"K1\"" << "" << int(ETCoupon::Value) << true
                           << QList<int>{-500, 0, 0, 0} << QList<int>{};
    QTest::newRow("percent") << "type=\"percent\" price=\"10\" campaign_no=\"K1\"" << "" << int(ETCoupon::Percent)
                             << true << QList<int>{0, 10, 0, 0} << QList<int>{};
    QTest::newRow("quantity") << "type=\"quantity\" free_quantity=\"2\" minimum_quantity=\"10\" campaign_no=\"K1\""
                              << "" << int(ETCoupon::Quantity) << true << QList<int>{0, 0, 2, 10} << QList<int>{};
    // A missing campaign number makes the coupon invalid, but its value and conditions are still
    // read.
    QTest::newRow("without campaign number") << "type=\"value\" price=\"-500\""
                                             << "<condition art_id=\"7\"/>" << int(ETCoupon::Value) << false
                                             << QList<int>{-500, 0, 0, 0} << QList<int>{7};
    // Validity asks whether the attribute is present, not whether it has content.
    QTest::newRow("empty campaign number is given") << "type=\"value\" price=\"-5\" campaign_no=\"\"" << ""
                                                    << int(ETCoupon::Value) << true << QList<int>{-5, 0, 0, 0}
                                                    << QList<int>{};
    // Type names are compared with their case. An unknown type leaves the price and the conditions
    // unread, so article 7 does not appear.
    QTest::newRow("type differs in case") << "type=\"Value\" price=\"-500\" campaign_no=\"K1\""
                                          << "<condition art_id=\"7\"/>" << int(ETCoupon::Unknown) << false
                                          << QList<int>{0, 0, 0, 0} << QList<int>{};
    // Only condition elements with a usable number count: 0, a missing attribute and "x" are
    // dropped, and so is the element with another name. Duplicates are kept, hence 12 twice.
    QTest::newRow("conditions") << "type=\"value\" price=\"-1\" campaign_no=\"K\""
                                << "<condition art_id=\"0\"/><condition/><condition art_id=\"12\"/>"
                                   "<other art_id=\"13\"/><condition art_id=\"12\"/><condition art_id=\"x\"/>"
                                << int(ETCoupon::Value) << true << QList<int>{-1, 0, 0, 0} << QList<int>{12, 12};
    // The text "10%" is not a number as a whole and reads as 0, yet the coupon stays valid.
    QTest::newRow("malformed number") << "type=\"percent\" price=\"10%\" campaign_no=\"K\"" << ""
                                      << int(ETCoupon::Percent) << true << QList<int>{0, 0, 0, 0} << QList<int>{};
}

void TestCoupon::reading()
{
    QFETCH(QString, attributes);
    QFETCH(QString, children);
    QFETCH(int, type);
    QFETCH(bool, valid);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, articles);
    // The expectation must be registered before the coupon is read, and a message that fails to
    // appear fails the test. The fixed text is enough because just one row has an unknown type,
    // "Value".
    if (type == ETCoupon::Unknown)
        QTest::ignoreMessage(QtWarningMsg, "Unbekannter Gutscheintyp: Value");
    const ETCoupon coupon = readCoupon(attributes, children);
    QCOMPARE(coupon.type(), type);
    QCOMPARE(coupon.isValid(), valid);
    // The extra parentheses keep the commas in the braces from splitting the macro arguments.
    QCOMPARE((QList<int>{coupon.value(), coupon.percent(), coupon.freeQuantity(), coupon.minimumQuantity()}), values);
    QCOMPARE(coupon.articleIds(), articles);
    // Product group and visible name do not depend on the XML; they are the same for each row,
    // even an unknown type.
    QCOMPARE(coupon.productGroup(), quint32(16));
    QCOMPARE(coupon.visibleName(), QStringLiteral("Coupon"));
}

void TestCoupon::conditionsAppendAndAreBounded()
{
    // Reading twice into one coupon adds the new conditions to the old ones, giving 1 and 2. To
    // start over, assign a fresh coupon.
    ETCoupon coupon;
    QDomDocument first;
    coupon.readXml(couponAnswer(first, QStringLiteral("<coupon type=\"value\" campaign_no=\"A\"><condition art_id=\"1\"/></coupon>")),
                   QStringLiteral("coupons"));
    QDomDocument second;
    coupon.readXml(couponAnswer(second, QStringLiteral("<coupon type=\"value\" campaign_no=\"A\"><condition art_id=\"2\"/></coupon>")),
                   QStringLiteral("coupons"));
    QCOMPARE(coupon.articleIds(), (QList<int>{1, 2}));

    QString many;
    // Offers five conditions too many, numbered from 1. The first 10000 are kept, so the last id
    // kept equals MaxConditions; a limit other than 10000 would also need the message below
    // changed.
    for (int i = 1; i <= ETCoupon::MaxConditions + 5; ++i)
        many += QStringLiteral("<condition art_id=\"%1\"/>").arg(i);
    QTest::ignoreMessage(QtWarningMsg, "Coupon B: more than 10000 conditions; the rest is ignored");
    const ETCoupon bounded = readCoupon(QStringLiteral("type=\"value\" campaign_no=\"B\""), many);
    QCOMPARE(bounded.articleIds().size(), ETCoupon::MaxConditions);
    QCOMPARE(bounded.articleIds().last(), ETCoupon::MaxConditions);
}

void TestCoupon::discountOneWay_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("children");
    QTest::addColumn<QList<int>>("unitPrices");
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<int>("deliveryType");
    QTest::addColumn<int>("discount");
    const QString noFee; // delivery type 3 has no fee; 0 has 295
    // Items and fee together are 1200 + 295 = 1495 cents, so the full 500 can be taken off. On the
    // next row they are only 200 + 295 = 495, and the discount stops there.
    QTest::newRow("value on 1200") << "type=\"value\" price=\"-500\"" << noFee << QList<int>{1200} << QList<int>{1} << 0
                                   << -500;
    QTest::newRow("value above items and fee") << "type=\"value\" price=\"-500\"" << noFee << QList<int>{200}
                                               << QList<int>{1} << 0 << -495;
    // Ten per cent of 1495 is 149.5; the fraction of a cent is cut off, not rounded up. In the
    // same way 33 per cent of 101 is 33.33 and gives 33.
    QTest::newRow("percent of items and fee") << "type=\"percent\" price=\"10\"" << noFee << QList<int>{1200}
                                              << QList<int>{1} << 0 << -149;
    QTest::newRow("percent 33 of 100") << "type=\"percent\" price=\"33\"" << noFee << QList<int>{100} << QList<int>{1}
                                       << 3 << -33;
    QTest::newRow("percent 33 of 101 truncates") << "type=\"percent\" price=\"33\"" << noFee << QList<int>{101}
                                                 << QList<int>{1} << 3 << -33;
    // Free prints are taken off at their unit price: 2 x 19 = 38. No more can be free than were
    // ordered, so the next two rows give 1 x 19 = 19 and 3 x 19 = 57.
    QTest::newRow("two free of five prints") << "type=\"quantity\" free_quantity=\"2\"" << noFee << QList<int>{19}
                                             << QList<int>{5} << 3 << -38;
    QTest::newRow("two free of one print") << "type=\"quantity\" free_quantity=\"2\"" << noFee << QList<int>{19}
                                           << QList<int>{1} << 3 << -19;
    QTest::newRow("ten free of three") << "type=\"quantity\" free_quantity=\"10\"" << noFee << QList<int>{19}
                                       << QList<int>{3} << 3 << -57;
    QTest::newRow("none free") << "type=\"quantity\" free_quantity=\"0\"" << noFee << QList<int>{19} << QList<int>{5}
                               << 3 << 0;
    // With conditions, only the listed articles count. Article 4711 is not in the order, and the
    // fee is not covered either, so nothing is left to discount.
    QTest::newRow("restricted to articles not ordered") << "type=\"value\" price=\"-500\""
                                                        << "<condition art_id=\"4711\"/>" << QList<int>{1200}
                                                        << QList<int>{1} << 0 << 0;
    // Only article 1001 is covered: 2 x 300 = 600, and half of that is 300. The print for 1000
    // cents stays at full price.
    QTest::newRow("restricted to the second print") << "type=\"percent\" price=\"50\""
                                                    << "<condition art_id=\"1001\"/>" << QList<int>{1000, 300}
                                                    << QList<int>{1, 2} << 3 << -300;
    // Article 9000 is the fee itself. It is the only covered amount, so 500 is limited to 295.
    QTest::newRow("restricted to the fee") << "type=\"value\" price=\"-500\"" << "<condition art_id=\"9000\"/>"
                                           << QList<int>{1200} << QList<int>{1} << 0 << -295;
    // A coupon never raises a price.
    QTest::newRow("positive value") << "type=\"value\" price=\"500\"" << noFee << QList<int>{1200} << QList<int>{1}
                                    << 0 << 0;
    QTest::newRow("negative percent") << "type=\"percent\" price=\"-10\"" << noFee << QList<int>{1200}
                                      << QList<int>{1} << 0 << 0;
    QTest::newRow("unknown type") << "type=\"gift\"" << noFee << QList<int>{1200} << QList<int>{1} << 0 << 0;
}

void TestCoupon::discountOneWay()
{
    QFETCH(QString, attributes);
    QFETCH(QString, children);
    QFETCH(QList<int>, unitPrices);
    QFETCH(QList<int>, quantities);
    QFETCH(int, deliveryType);
    QFETCH(int, discount);
    const ETOrder *order = makeOrder(unitPrices, quantities);
    QVERIFY(order);
    if (attributes.contains(QLatin1String("gift")))
        QTest::ignoreMessage(QtWarningMsg, "Unbekannter Gutscheintyp: gift");
    const ETCoupon coupon = readCoupon(attributes + QStringLiteral(" campaign_no=\"K\""), children);
    // The delivery type passed in has to decide here: the order group still has type 0 from
    // init(), even in rows that ask for 3.
    QCOMPARE(coupon.discountAt(order, 0, deliveryType), discount);
    // discountFor() with false takes the delivery type from the order group, so the group has to
    // be set first. It must then agree with discountAt().
    ETOrderGroup::instance()->setDeliveryType(deliveryType);
    QCOMPARE(coupon.discountFor(order, false), discount);
    // A coupon applies exactly when it takes something off; a discount of 0 counts as not
    // applying.
    QCOMPARE(coupon.appliesTo(order, false), discount < 0);
}

void TestCoupon::bestWay()
{
    // The fee only exists for online orders picked up at a store.
    const ETOrder *order = makeOrder({100}, {1});
    QVERIFY(order);
    ETOrderGroup::instance()->setDeliveryType(3);
    const ETCoupon coupon = readCoupon(QStringLiteral("type=\"value\" price=\"-1000\" campaign_no=\"K\""));
    // The group's way has no fee, so the coupon can take at most the 100 cents of the print.
    QCOMPARE(coupon.discountFor(order, false), -100);
    // With true the best way counts instead of the group's: 100 + 295 = 395 at store pickup, still
    // below the 1000 of the coupon.
    QCOMPARE(coupon.discountFor(order, true), -395);
    QVERIFY(coupon.appliesTo(order, true));
}

void TestCoupon::priceFollowsOrder()
{
    ETOrder *order = makeOrder({1200}, {1});
    QVERIFY(order);
    ETCoupon coupon = readCoupon(QStringLiteral("type=\"value\" price=\"-500\" campaign_no=\"K\""));
    coupon.setCode(QStringLiteral("SOMMER"));
    // Without an order there is nothing to reduce, so the price is 0 whatever arguments are
    // passed.
    QCOMPARE(coupon.price(0, 0, 0), 0);
    QCOMPARE(coupon.price(7), 0);
    coupon.setOrder(order);
    // With an order set, the price is the discount on that order, and an odd argument such as 99
    // makes no difference. The coupon hands back the same order pointer, so the order must remain
    // alive while prices are asked.
    QCOMPARE(coupon.price(99, 0, 0), -500);
    QCOMPARE(coupon.price(0), -500);

    // Copies carry every term and the order; an empty coupon resets.
    ETCoupon copy(coupon);
    QCOMPARE(copy.code(), QStringLiteral("SOMMER"));
    QCOMPARE(copy.campaignNumber(), QStringLiteral("K"));
    QCOMPARE(copy.order(), order);
    QCOMPARE(copy.price(0), -500);
    copy = ETCoupon();
    QVERIFY(!copy.isValid());
    QCOMPARE(copy.price(0), 0);
    // Null, not just empty: an empty campaign number would still count as given.
    QVERIFY(copy.campaignNumber().isNull());
}

void TestCoupon::exampleAnswerOnShippedLists()
{
    // The private folder has to go first, because its destructor restores the default directory
    // and would undo the two calls below. cleanup() then finds m_resources already empty.
    m_resources.reset();
    const QString shipped = LumoTest::shippedResource(QString());
    ETPlatformIndependent::setResourceDirectory(shipped);
    ETPlatformIndependent::setResourceDirectoryCopy(shipped);
    CatalogResources::resetSingletons();
    // Drops the registry so that instance() below builds it anew while the shipped directory is
    // set.
    ETProductRegistry::discardForTests();
    ETOrderGroup::instance()->setDeliveryType(3);

    const QDomElement answer = readXmlFile(QFileInfo(LumoTest::dataPath(QStringLiteral("catalog/couponcheck-answer.xml"))));
    ETCoupon coupon;
    coupon.readXml(answer.firstChildElement(QStringLiteral("content")), QStringLiteral("coupons"));
    QVERIFY(coupon.isValid());
    QCOMPARE(coupon.articleIds(), (QList<int>{1011, 9002}));

    // Ten 10x15 prints (15 cents each by mail) and a 9x13 print the coupon does not cover,
    // plus the mail fee of 3,95: ten per cent of 1,50 + 3,95.
    ETOrder order(1);
    CouponTestItem prints;
    CouponTestItem other;
    ETProductRegistry *registry = ETProductRegistry::instance();
    QVERIFY(order.addItem(&prints, registry->productWithFormatId(11), 10, -1));
    QVERIFY(order.addItem(&other, registry->productWithFormatId(10), 1, -1));
    // The covered sum is 150 + 395 = 545 cents; ten per cent is 54.5, cut to 54.
    QCOMPARE(coupon.discountAt(&order, 0, 3), -54);
    // Picked up at a store there is no mail fee.
    QCOMPARE(coupon.discountAt(&order, 0, 0), -15);
    ETProductRegistry::discardForTests();
    // This test set the directories itself, so it also restores them and then makes the singletons
    // forget the shipped lists.
    ETPlatformIndependent::resetForTests();
    CatalogResources::resetSingletons();
}

LUMO_TEST(TestCoupon)
#include "tst_coupon.moc"
