/*
 * Tests the basket: how order items are sorted into orders by key account, how quantities and
 * values choose discount and transfer levels, and how coupons, the image DVD, budget prints and
 * selection behave. Each test and each data row gets a new order fixture, whose lists supply the
 * prices and limits that the expected numbers come from. Tests reach the basket through its
 * singleton, add lines for photos the test class owns, and then compare orders, lines and signal
 * counts. Lines are destroyed by deferred deletion, so tests that check or depend on destruction
 * flush the pending deletes first. The last test leaves the fixture's lists and checks the shipped
 * ones.
 */
#include "lumotest.h"
#include "orderfixture.h"

#include "catalog/etcoupon.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "items/etimagelist.h"
#include "items/etitemdvd.h"
#include "order/etdvdoptions.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etordercontroller.h"

#include <QDate>
#include <QDomDocument>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

// Objects released with deleteLater() are destroyed only when an event loop handles the request,
// and a test function does not return to one while it runs. This handles the pending requests of
// all receivers at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Wraps the given attributes in the smallest document the coupon reader is given here and returns
// the coupon by value. Nothing is checked, so a test that needs a usable coupon has to look at
// isValid() itself.
ETCoupon basketCoupon(const QString &attributes)
{
    QDomDocument document;
    document.setContent(
        QStringLiteral("<content><coupons><coupon %1 campaign_no=\"K\"/></coupons></content>").arg(attributes));
    ETCoupon coupon;
    coupon.readXml(document.documentElement(), QStringLiteral("coupons"));
    return coupon;
}

} // namespace

// Test class whose private slots are run by Qt Test in the order of their declaration, with init()
// and cleanup() around each of them and around each data row.
class TestBasket : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newBasket();
    void discountLevels_data();
    void discountLevels();
    void commonProductTest();
    void transferLevels_data();
    void transferLevels();
    void totalsAgainstIndependentSum();
    void missingFeeIsUnknownAndBlocksOrdering();
    void inputSourceUnchangedIsSilent();
    void couponPlacement_data();
    void couponPlacement();
    void invalidCouponKeepsStoredOne();
    void imageDvdOnce();
    void budgetPrintsBothWays();
    void hasSelectedOrders_data();
    void hasSelectedOrders();
    void removeSentOrders();
    void moveToAnotherOrderGoesFirst();
    void refusedProductKeepsLine();
    void bulkChangeRecalculatesOnce();
    void orderItemRules();
    void orderTextBlock();
    void priceTooltip_data();
    void priceTooltip();
    void removedLineIsDestroyedWithItsItem();
    void orderControllerPerType();
    void controllerInsertsUntilFirstRefusal();
    void controllerRecalculatesEveryTenthItem();
    void controllerRefusesUncoveredType_data();
    void controllerRefusesUncoveredType();
    void shippedListsPriceEveryPaymentType();

private:
    OrderTestPhoto *photo(bool valid = true, int surcharge = 0);
    // Looks the order up through the singleton on each call, so it also finds the right one after
    // the fixture has been reloaded, when an earlier pointer may be stale.
    ETOrder *order(int keyAccountId) { return ETOrderGroup::instance()->orderForKeyAccount(keyAccountId); }
    void addPrints(const QString &productName, int lines, unsigned quantity);

    std::unique_ptr<OrderFixture> m_fixture;
    // Owns the photos that the lines refer to by plain pointer. Holding them by unique_ptr keeps
    // their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<OrderTestPhoto>> m_photos;
};

// A failed check here makes Qt Test skip the test function, so the tests can rely on a valid
// fixture.
void TestBasket::init()
{
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
}

// The order matters: the basket goes first, then the lines still waiting for deletion, and the
// photos last, so no line outlives the photo it points to.
void TestBasket::cleanup()
{
    m_fixture.reset();
    flushDeletes();
    m_photos.clear();
}

// The returned pointer is borrowed and valid until cleanup(). Each call makes a new photo, even
// with equal arguments.
OrderTestPhoto *TestBasket::photo(bool valid, int surcharge)
{
    m_photos.push_back(std::make_unique<OrderTestPhoto>(valid, surcharge));
    return m_photos.back().get();
}

// Adds one line for each new photo, each with the full quantity: 4 lines of 5 are 20 pieces. The
// product decides which order receives the line. A failed QVERIFY ends only this helper and not
// the calling test, although the test is still recorded as failed.
void TestBasket::addPrints(const QString &productName, int lines, unsigned quantity)
{
    for (int i = 0; i < lines; ++i)
        QVERIFY(ETOrderGroup::instance()->addItem(photo(), m_fixture->product(productName), quantity, -1));
}

// Pins down the starting state the other tests build on: one empty order per key account in
// ascending order, with the first one current.
void TestBasket::newBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    QCOMPARE(basket->orders().size(), 4);
    QList<int> ids;
    for (const ETOrder *o : basket->orders()) {
        ids.append(o->keyAccountId());
        QCOMPARE(o->count(), 0);
        // The order's number is its key account plus 200000, so key account 5 gives 200005.
        QCOMPARE(o->id(), o->keyAccountId() + 200000);
    }
    QCOMPARE(ids, QList<int>({1, 2, 5, 6}));
    QCOMPARE(basket->currentOrder(), order(1));
    QCOMPARE(basket->inputSource(), 0);
    QCOMPARE(basket->deliveryType(), -1);
    // The date is formatted with the application's configured locale, so the expected text is
    // built with the same one and not with the system's.
    QCOMPARE(basket->title(),
             QStringLiteral("Bestellung vom ")
                 + ETApplicationConfig::instance()->locale().toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(basket->isEmpty());
    QVERIFY(!basket->imageDVD());
    QCOMPARE(basket->dvdOptions()->title(), QStringLiteral("Meine Bilder"));
    QCOMPARE(basket->dvdOptions()->secondsPerImage(), 5);
    QCOMPARE(basket->dvdOptions()->sortOrder(), int(ETDVDOptions::ByCaptureDate));
}

// The rows lie just below or on the limits of 25 and 100 pieces, where an off-by-one in the
// comparison would show. The u suffix is needed because the column is declared unsigned and Qt
// Test checks the type of each value.
void TestBasket::discountLevels_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<unsigned>("quantity");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("unitPrice");
    QTest::newRow("24, levels to 3") << "A" << 24u << 0 << 100;
    QTest::newRow("25, levels to 3") << "A" << 25u << 1 << 90;
    QTest::newRow("99, levels to 3") << "A" << 99u << 2 << 80;
    QTest::newRow("100, levels to 3") << "A" << 100u << 3 << 70;
    QTest::newRow("500, levels to 3") << "A" << 500u << 3 << 70;
    // The level follows the quantity table; the price falls back to the product's highest level.
    QTest::newRow("99, levels to 2") << "B" << 99u << 2 << 160;
    QTest::newRow("100, levels to 2") << "B" << 100u << 3 << 160;
}

// The level is checked both on the order and through the basket, which takes the key account
// number.
void TestBasket::discountLevels()
{
    QFETCH(QString, product);
    QFETCH(unsigned, quantity);
    QFETCH(int, level);
    QFETCH(int, unitPrice);
    ETOrderGroup::instance()->setDeliveryType(0);
    addPrints(product, 1, quantity);
    QCOMPARE(order(1)->discountLevel(), level);
    QCOMPARE(ETOrderGroup::instance()->discountLevel(1), level);
    QCOMPARE(order(1)->orderItems().first()->unitPrice(), unitPrice);
    // The reduced price applies to all pieces and not just to those above the limit: 25 pieces of
    // "A" cost 25 x 90 = 2250 cents.
    QCOMPARE(order(1)->totalPrice(), qint64(unitPrice) * quantity);
}

// Checks which lines count for the quantity discount: one print product must be common to the
// whole order, while the DVD adds a piece without disturbing this.
void TestBasket::commonProductTest()
{
    // 20 prints and a DVD: the DVD is no candidate but counts toward the 21 pieces.
    addPrints(QStringLiteral("A"), 4, 5);
    ETOrderGroup::instance()->setImageDVD(true);
    QCOMPARE(order(1)->commonProduct(), m_fixture->product(QStringLiteral("A")));
    QCOMPARE(order(1)->totalAmount(), 21);
    QCOMPARE(order(1)->discountLevel(), 0);
    // The first line goes from 5 to 9 pieces: 9 + 15 prints + 1 DVD = 25, which is exactly level
    // 1. The 24 prints alone would stay at level 0.
    order(1)->orderItems().first()->setAmount(9);
    QCOMPARE(order(1)->totalAmount(), 25);
    QCOMPARE(order(1)->discountLevel(), 1);

    // Two print products: no quantity discount at all.
    addPrints(QStringLiteral("B"), 1, 100);
    // The order now holds 125 pieces, enough for level 3, but no longer a single print product.
    QVERIFY(!order(1)->commonProduct());
    QCOMPARE(order(1)->discountLevel(), 0);
}

// Product "C" costs 1 cent and has a price for level 0 only, so the quantity is also the order
// value in cents. No quantity discount can shift it away from the limit being tested.
void TestBasket::transferLevels_data()
{
    QTest::addColumn<unsigned>("cents");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("fee");
    QTest::newRow("999") << 999u << 0 << 495;
    QTest::newRow("1000") << 1000u << 1 << 295;
    QTest::newRow("2500") << 2500u << 2 << 95;
}

// Follows the chain from order value to transfer level to fee: 1000 cents reach level 1, and the
// fee drops from 495 to 295.
void TestBasket::transferLevels()
{
    QFETCH(unsigned, cents);
    QFETCH(int, level);
    QFETCH(int, fee);
    addPrints(QStringLiteral("C"), 1, cents);
    QCOMPARE(order(1)->totalPrice(), qint64(cents));
    QCOMPARE(order(1)->transferLevel(), level);
    QCOMPARE(ETOrderGroup::instance()->processingFee(order(1)), fee);
    // Every fee is known here; the empty orders do not count.
    QCOMPARE(ETOrderGroup::instance()->totalProcessingFee(), qint64(fee));
}

// Calculates the totals a second time from the line data alone: 300 + 1575 + 200 + 2000 + 650 =
// 4725 cents for 17 pieces in two orders.
void TestBasket::totalsAgainstIndependentSum()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setDeliveryType(0);
    struct Line {
        QString product;
        unsigned quantity;
        int surcharge;
    };
    const QList<Line> lines = {{"A", 3, 0}, {"B", 7, 25}, {"A", 2, 0}, {"Karte", 4, 0}, {"Karte", 1, 150}};
    // The base prices hold for all lines because neither order reaches 25 pieces, so no discount
    // level applies.
    const QMap<QString, int> unitPrices = {{"A", 100}, {"B", 200}, {"Karte", 500}};
    qint64 expected = 0;
    int pieces = 0;
    for (const Line &line : lines) {
        QVERIFY(basket->addItem(photo(true, line.surcharge), m_fixture->product(line.product), line.quantity, -1));
        // The surcharge is charged per piece: 7 x (200 + 25) = 1575 cents for the second line.
        expected += qint64(unitPrices.value(line.product) + line.surcharge) * line.quantity;
        pieces += int(line.quantity);
    }
    QCOMPARE(basket->totalPrice(), expected);
    QCOMPARE(basket->totalAmount(), pieces);
    QCOMPARE(basket->count(), lines.size());
    QCOMPARE(order(1)->count() + order(6)->count(), int(lines.size()));
    // Card order: fee 0 and every price known.
    QVERIFY(basket->canOrder(order(6)));
    QCOMPARE(basket->processingFee(order(6)), 0);
}

// Keeps two kinds of missing amounts apart. A missing fee blocks its own order but not the others,
// and a missing line price makes the order's value unknown while the known lines can still be
// summed.
void TestBasket::missingFeeIsUnknownAndBlocksOrdering()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("Buch")), 1, -1));
    addPrints(QStringLiteral("A"), 1, 3);
    basket->setOrderSelected(2, true);
    basket->setOrderSelected(1, true);
    QVERIFY(!basket->knownProcessingFee(order(2)).has_value());
    QVERIFY(!basket->canOrder(order(2)));
    QVERIFY(basket->canOrder(order(1)));
    // Both orders are selected, but only the one without a fee is reported.
    QCOMPARE(basket->unpricedSelectedOrders(), QList<ETOrder *>{order(2)});
    // The unknown fee never enters the sum of fees.
    QCOMPARE(basket->totalProcessingFee(), qint64(495));

    // A line without price: the order's value is unknown, the known lines still sum.
    QDomDocument document;
    document.setContent(QStringLiteral("<product format_id=\"99\" visible_name=\"ohne Preis\"/>"));
    ETProductAbstract unpriced(1, document.documentElement());
    QVERIFY(order(1)->addItem(photo(), &unpriced, 2, -1));
    // -1 stands for an unknown total and is not multiplied by the 2 pieces. It does not enter the
    // order's sum either, which stays at 3 x 100 = 300.
    QCOMPARE(order(1)->orderItems().last()->totalPrice(), qint64(-1));
    QCOMPARE(order(1)->totalPrice(), qint64(300));
    QVERIFY(order(1)->hasUnknownPrices());
    QVERIFY(!basket->canOrder(order(1)));
    // The line points to the product on this function's stack. It must be removed and really
    // destroyed before that product goes out of scope.
    order(1)->removeAll();
    flushDeletes();
}

// The spies are created after the line is added, so the signals from adding it are not counted.
void TestBasket::inputSourceUnchangedIsSilent()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A"), 1, 1);
    QSignalSpy changed(basket, &ETOrderGroup::inputSourceChanged);
    QSignalSpy prices(basket, &ETOrderGroup::newPrices);
    // 0 is already the source of a new basket, so nothing may be emitted.
    basket->setInputSource(0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(prices.count(), 0);
    basket->setInputSource(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    // Four price signals come from one change, as many as the basket has orders, although only one
    // of them holds a line.
    QCOMPARE(prices.count(), 4);
}

// In the tie, 10 prints and 2 cards are worth 1000 cents each and the coupon takes 500 off either.
// With 4 cards, 10 percent is 200 cents on the cards against 100 on the prints. A placedOn of 0
// means that no order gets the coupon.
void TestBasket::couponPlacement_data()
{
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<int>("printQuantity");
    QTest::addColumn<int>("cardQuantity");
    QTest::addColumn<int>("placedOn");
    QTest::newRow("tie goes to the earlier order") << "type=\"value\" price=\"-500\"" << 10 << 2 << 1;
    QTest::newRow("larger discount wins") << "type=\"percent\" price=\"10\"" << 10 << 4 << 6;
    QTest::newRow("zero discount is placed nowhere") << "type=\"value\" price=\"0\"" << 10 << 2 << 0;
    QTest::newRow("empty basket") << "type=\"value\" price=\"-500\"" << 0 << 0 << 0;
}

// Goes through all orders afterwards, so it also notices a coupon that was placed on a second
// order.
void TestBasket::couponPlacement()
{
    QFETCH(QString, coupon);
    QFETCH(int, printQuantity);
    QFETCH(int, cardQuantity);
    QFETCH(int, placedOn);
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (printQuantity)
        addPrints(QStringLiteral("A"), 1, unsigned(printQuantity));
    if (cardQuantity)
        QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("Karte")), unsigned(cardQuantity), -1));
    const ETCoupon accepted = basketCoupon(coupon);
    QVERIFY(accepted.isValid());
    // Qt Test fails a test whose announced message does not appear. The line therefore also
    // requires the warning, and has to stand before the call that causes it.
    if (!placedOn)
        QTest::ignoreMessage(QtWarningMsg, "no order to apply coupon to?!");
    basket->applyCoupon(accepted);
    for (const ETOrder *o : basket->orders()) {
        const bool placed = o->keyAccountId() == placedOn;
        QCOMPARE(o->coupon().isValid(), placed);
        // The stored coupon must refer back to the order that holds it.
        if (placed)
            QCOMPARE(o->coupon().order(), o);
    }
}

// Handing an invalid coupon to an order does not delete the one it has; only clearCoupons() does
// that here. The value is compared with that of a newly read coupon with the same attributes.
void TestBasket::invalidCouponKeepsStoredOne()
{
    addPrints(QStringLiteral("A"), 1, 10);
    ETOrderGroup::instance()->applyCoupon(basketCoupon(QStringLiteral("type=\"value\" price=\"-300\"")));
    QVERIFY(order(1)->coupon().isValid());
    order(1)->setCoupon(ETCoupon());
    QCOMPARE(order(1)->coupon().value(), basketCoupon(QStringLiteral("type=\"value\" price=\"-300\"")).value());
    ETOrderGroup::instance()->clearCoupons();
    QVERIFY(!order(1)->coupon().isValid());
}

// The image DVD is a switch and not a counter: setting it twice still leaves one print line and
// one DVD line, worth 100 + 995 cents together.
void TestBasket::imageDvdOnce()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A"), 1, 1);
    basket->setImageDVD(true);
    basket->setImageDVD(true);
    QVERIFY(basket->imageDVD());
    QCOMPARE(order(1)->count(), 2);
    QVERIFY(order(1)->dvdOrderItem());
    QCOMPARE(order(1)->dvdOrderItem()->product(), m_fixture->product(QStringLiteral("Bilder-DVD")));
    QCOMPARE(order(1)->dvdOrderItem()->item()->visibleDescription(), QStringLiteral("Vistrel DVD"));
    QCOMPARE(order(1)->totalPrice(), qint64(100 + 995));

    // Switching the DVD off takes its line out without the container's removal signal, unlike
    // remove(), which emits it once in removedLineIsDestroyedWithItsItem().
    QSignalSpy removed(order(1), &ETItemContainer::itemRemovedFromContainer);
    basket->setImageDVD(false);
    QCOMPARE(removed.count(), 0);
    QVERIFY(!order(1)->dvdOrderItem());
    QCOMPARE(order(1)->count(), 1);

    // Emptying clears the switch even when the DVD was off.
    basket->setImageDVD(true);
    basket->removeAll();
    QVERIFY(!basket->imageDVD());
    QVERIFY(basket->isEmpty());
}

// Conversion replaces the product of each print line by its counterpart in the other key account
// and moves the line there, keeping the quantity.
void TestBasket::budgetPrintsBothWays()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A"), 2, 3);
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("Karte")), 1, -1));
    QVERIFY(basket->hasOrderItems());
    QVERIFY(!basket->hasBudgetPrints());

    basket->convertToBudgetPrints();
    flushDeletes();
    QCOMPARE(order(5)->count(), 2);
    QCOMPARE(order(1)->count(), 0);
    // The card does not stay behind: after the conversion only the two budget print lines are
    // left.
    QCOMPARE(order(6)->count(), 0);
    // Budget prints do not count as order items for this query, so it is false although order 5
    // holds two lines.
    QVERIFY(!basket->hasOrderItems());
    QVERIFY(basket->hasBudgetPrints());
    for (const ETOrderItem *line : order(5)->orderItems()) {
        QCOMPARE(line->product(), m_fixture->product(QStringLiteral("A budget")));
        QCOMPARE(line->order(), order(5));
        QCOMPARE(line->amount(), 3u);
    }

    basket->convertBudgetPrintsToStandard();
    QCOMPARE(order(5)->count(), 0);
    QCOMPARE(order(1)->count(), 2);
    for (const ETOrderItem *line : order(1)->orderItems())
        QCOMPARE(line->product(), m_fixture->product(QStringLiteral("A")));
}

// An order counts as selected only if its flag is set and it holds at least one line. The second
// row sets the flag on an empty order to separate the two conditions.
void TestBasket::hasSelectedOrders_data()
{
    QTest::addColumn<bool>("selectFull");
    QTest::addColumn<bool>("selectEmpty");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing selected") << false << false << false;
    QTest::newRow("only an empty order selected") << false << true << false;
    QTest::newRow("an order with items selected") << true << false << true;
}

void TestBasket::hasSelectedOrders()
{
    QFETCH(bool, selectFull);
    QFETCH(bool, selectEmpty);
    QFETCH(bool, expected);
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A"), 1, 1);
    basket->setOrderSelected(1, selectFull);
    basket->setOrderSelected(6, selectEmpty);
    QCOMPARE(basket->hasSelectedOrders(), expected);
    QCOMPARE(basket->selectedOrders().size(), expected ? 1 : 0);
    // The flag itself is kept on the empty order, even though selectedOrders() leaves that order
    // out.
    QCOMPARE(basket->isOrderSelected(6), selectEmpty);
}

// Only the selected order is emptied. The DVD line was in it, so the DVD switch must go off as
// well, while the card in the unselected order stays.
void TestBasket::removeSentOrders()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A"), 2, 1);
    QVERIFY(basket->addItem(photo(), m_fixture->product(QStringLiteral("Karte")), 1, -1));
    basket->setImageDVD(true);
    basket->setOrderSelected(1, true);
    basket->removeAllOfSelection(true);
    flushDeletes();
    QCOMPARE(order(1)->count(), 0);
    QVERIFY(!basket->imageDVD());
    QCOMPARE(order(6)->count(), 1);
    QCOMPARE(basket->ordersForProductTypes(255).size(), 4);
    // Product types are combined as bits: 1 for prints and 64 for cards. Order 1 is listed
    // although it is now empty, in contrast to nonEmptyOrders() below.
    QCOMPARE(basket->ordersForProductTypes(1 | 64), QList<ETOrder *>({order(1), order(6)}));
    QCOMPARE(basket->nonEmptyOrders(), QList<ETOrder *>{order(6)});
}

// Assigning a product of another key account moves the existing line object instead of making a
// new one, so its pointer and id remain valid.
void TestBasket::moveToAnotherOrderGoesFirst()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    addPrints(QStringLiteral("A budget"), 2, 1);
    addPrints(QStringLiteral("A"), 3, 1);
    ETOrderItem *moving = order(1)->orderItems().at(1);
    QSignalSpy moved(order(1), &ETOrder::orderItemMoved);
    moving->setProduct(m_fixture->product(QStringLiteral("A budget")));
    QCOMPARE(moved.count(), 1);
    // The moved line goes in front of the two lines already in the target order, not behind them.
    QCOMPARE(order(5)->orderItems().first(), moving);
    QCOMPARE(order(5)->count(), 3);
    QCOMPARE(order(1)->count(), 2);
    QCOMPARE(moving->order(), order(5));
    // The QObject parent changes too, so the line is now destroyed with its new order.
    QCOMPARE(moving->parent(), order(5));
    // The index counts across all orders: the two lines left in order 1 take 0 and 1, order 2 is
    // empty, and the first line of order 5 is therefore 2.
    QCOMPARE(basket->findIndex(moving), 2);
    QCOMPARE(basket->findOrderItem(moving->id()), moving);
    QVERIFY(basket->contains(moving->id()));
}

// The test photo accepts any product but the image DVD. The refused change must leave product and
// order as they were and only log a warning.
void TestBasket::refusedProductKeepsLine()
{
    addPrints(QStringLiteral("A"), 1, 2);
    ETOrderItem *line = order(1)->orderItems().first();
    QTest::ignoreMessage(QtWarningMsg, "ETOrderItem::setProduct: Kann Produkt nicht ändern");
    line->setProduct(m_fixture->product(QStringLiteral("Bilder-DVD")));
    QCOMPARE(line->product(), m_fixture->product(QStringLiteral("A")));
    QCOMPARE(line->order(), order(1));
}

// Changing all lines together gives one price signal and not one for each of the 10 lines. The new
// total of 10 x 3 = 30 pieces has to be in the discount level as well.
void TestBasket::bulkChangeRecalculatesOnce()
{
    addPrints(QStringLiteral("A"), 10, 1);
    QSignalSpy prices(order(1), &ETOrder::newPrices);
    order(1)->setAmountForAll(3);
    QCOMPARE(prices.count(), 1);
    QCOMPARE(order(1)->totalAmount(), 30);
    QCOMPARE(order(1)->discountLevel(), 1);
    // The spy keeps counting, so it is emptied before the second bulk change is measured.
    prices.clear();
    order(1)->setProductForAll(m_fixture->product(QStringLiteral("B")));
    QCOMPARE(prices.count(), 1);
    // All lines share one product now, so they merge into a single entry holding the sum of their
    // pieces.
    QCOMPARE(order(1)->amountsPerProduct().size(), 1);
    QCOMPARE(order(1)->amountsPerProduct().first().second, 30);
}

// Collects the rules of a single line: a picture that is not valid, rotation, cropping, quality
// and the filtering of mixed item lists.
void TestBasket::orderItemRules()
{
    ETOrder *prints = order(1);
    QTest::ignoreMessage(QtWarningMsg, "Item konnte nicht in Warenkorb eingefügt werden.");
    ETOrderItem *broken = prints->addItem(photo(false), m_fixture->product(QStringLiteral("A")), 3, -1);
    // An invalid picture is refused by the order, and stays at 0 pieces as a line.
    QVERIFY(!broken);
    // A line can exist outside an order. With an invalid picture its quantity is held at 0, both
    // on construction and when it is set later.
    ETOrderItem standalone(photo(false), m_fixture->product(QStringLiteral("A")), 3);
    QCOMPARE(standalone.amount(), 0u);
    standalone.setAmount(5);
    QCOMPARE(standalone.amount(), 0u);

    ETOrderItem *line = prints->addItem(photo(), m_fixture->product(QStringLiteral("A")), 1, -1);
    QVERIFY(line);
    QSignalSpy changed(line, &ETOrderItem::changed);
    for (int i = 0; i < 4; ++i)
        line->incrementQuarterTurns();
    // The turns are counted on and do not wrap: four quarter turns give 4 and not 0.
    QCOMPARE(line->quarterTurns(), 4);
    line->setCropping(1);
    line->setCropping(2);
    QCOMPARE(line->cropType(), 2);
    // Four turns and two cropping calls make only five signals, so one of the cropping calls is
    // silent.
    QCOMPARE(changed.count(), 5);
    QCOMPARE(line->quality(), 4);
    QCOMPARE(prints->countImages(), 1);
    QVERIFY(!prints->hasLowQualityItems());

    // The basket's lines among other items, in order.
    ETAbstractItem *picture = photo();
    // The plain photo is dropped and the lines keep their sequence. The line that belongs to no
    // order is kept too.
    QCOMPARE(toOrderItemList({picture, line, &standalone}), ETOrderItemList({line, &standalone}));
    QVERIFY(toOrderItemList({picture}).isEmpty());
}

// A picture's line writes no text block of its own, while a line for a designed product writes a
// full one.
void TestBasket::orderTextBlock()
{
    ETOrderItem *print = order(1)->addItem(photo(), m_fixture->product(QStringLiteral("A")), 1, -1);
    QVERIFY(print);
    QCOMPARE(print->toOrderTxt(), QString());

    // A designed product's line: product lines, item lines, quantity and optimisation.
    QDomDocument document;
    // The line break is written as character references because an XML parser turns literal line
    // breaks in an attribute into spaces. The name therefore really contains CR and LF.
    document.setContent(QStringLiteral("<product format_id=\"41\" visible_name=\"Buch&#13;&#10;[EVIL]\"><prices>"
                                       "<price price=\"10\" art_id=\"1\"/></prices><order_txt_lines head=\"[BOOK]\">"
                                       "<line>TYPE=BOOK</line></order_txt_lines></product>"));
    ETProductAbstract book(2, document.documentElement());
    // Turns the test photo into a designed item by overriding two methods. It adds no signals or
    // slots, so it needs no Q_OBJECT.
    struct NotAPhoto : OrderTestPhoto {
        bool isImage() const override { return false; }
        QStringList orderTextLines() override { return {QStringLiteral("PAGES=24")}; }
    };
    NotAPhoto designed;
    ETOrderItem line(&designed, &book, 2);
    line.setEnableOptimization(false);
    // The name's line break is removed here, so the bracketed part stays on the DESCRIPTION line
    // and cannot read as a section head. The item's own lines follow the product's, and the last
    // line comes from switching optimisation off above.
    QCOMPARE(line.toOrderTxt(), QStringLiteral("\n[BOOK]\nTYPE=BOOK\nDESCRIPTION=Buch[EVIL]\nPAGES=24\nQTY=2\nOPTIMIZE=0\n"));
    // The table row keeps the line break that the order text drops.
    QCOMPARE(line.toHtmlRow(3, QString()), QStringLiteral("<tr><td>3</td><td>Buch\r\n[EVIL]</td><td>2</td><td></td></tr>"));
}

// The same three prints at 100 cents are shown with unit price and total when ordering online, but
// with the quantity alone when CD is the only way to order.
void TestBasket::priceTooltip_data()
{
    QTest::addColumn<QByteArray>("orderWays");
    QTest::addColumn<QString>("expected");
    QTest::newRow("online") << QByteArray("net") << QStringLiteral("Menge: 3 Stk. à 1,00 Euro\n(Gesamtpreis: 3,00 Euro)");
    QTest::newRow("cd only") << QByteArray("cd") << QStringLiteral("Menge: 3 Stk.");
}

void TestBasket::priceTooltip()
{
    QFETCH(QByteArray, orderWays);
    QFETCH(QString, expected);
    // This configuration names a single key account, so after the reload the basket is built for
    // prints only.
    QVERIFY(m_fixture->resources().write(
        QStringLiteral("default.xml"),
        "<config><currency>EUR</currency><orderways>" + orderWays + "</orderways><keyaccount type=\"foto\">1</keyaccount></config>"));
    // Products and orders are fetched only after the reload, because pointers taken earlier would
    // belong to the lists and basket it replaces.
    m_fixture->reload();
    ETOrderGroup::instance()->setDeliveryType(0);
    ETOrderItem *line = order(1)->addItem(photo(), m_fixture->product(QStringLiteral("A")), 3, -1);
    QVERIFY(line);
    QCOMPARE(line->priceText(), expected);
}

// Shows two kinds of ownership: a DVD item is destroyed together with its line, whereas a photo
// survives because the test class owns it.
void TestBasket::removedLineIsDestroyedWithItsItem()
{
    auto *dvd = new ETItemDVD(1);
    // A QPointer becomes null when its object is destroyed, so destruction can be checked without
    // touching freed memory.
    QPointer<ETItemDVD> item(dvd);
    ETOrderItem *added = order(1)->addItem(dvd, m_fixture->product(QStringLiteral("Bilder-DVD")), 1, -1);
    QVERIFY(added);
    QPointer<ETOrderItem> line(added);
    QSignalSpy removed(order(1), &ETItemContainer::itemRemovedFromContainer);
    QVERIFY(order(1)->remove(added));
    QCOMPARE(removed.count(), 1);
    // remove() reports the removal at once, but line and item are gone only after the pending
    // deletes have been handled.
    flushDeletes();
    QVERIFY(line.isNull());
    QVERIFY(item.isNull());

    // Photos belong to their lists: emptying the basket leaves them.
    addPrints(QStringLiteral("A"), 3, 1);
    // The pointers are collected before the basket is emptied, since afterwards the order no
    // longer lists these lines.
    const QList<QPointer<ETOrderItem>> lines = [this] {
        QList<QPointer<ETOrderItem>> pointers;
        for (ETOrderItem *l : order(1)->orderItems())
            pointers.append(l);
        return pointers;
    }();
    ETOrderGroup::instance()->removeAll();
    flushDeletes();
    for (const QPointer<ETOrderItem> &l : lines)
        QVERIFY(l.isNull());
    // Reading from the last photo shows that it is still alive after its line was destroyed.
    QCOMPARE(m_photos.back()->visibleDescription(), QStringLiteral("Testbild"));
}

// The basket makes one controller per product type and hands out the same one on later calls, so
// the settings of a controller persist between calls.
void TestBasket::orderControllerPerType()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETOrderController *books = basket->orderController(8);
    QVERIFY(books);
    QCOMPARE(books->orderProductType(), 8);
    QCOMPARE(basket->orderController(8), books);
    QVERIFY(basket->orderController(64) != books);
}

// The third of five photos is invalid. The two before it stay in the order and the two valid ones
// after it are not tried, so the result is 2 lines and not 4.
void TestBasket::controllerInsertsUntilFirstRefusal()
{
    ETOrderController *prints = ETOrderGroup::instance()->orderController(1);
    prints->setDefaultProduct(m_fixture->product(QStringLiteral("B")));
    const ETOrderableItemList items = {photo(), photo(), photo(false), photo(), photo()};
    QTest::ignoreMessage(QtWarningMsg, "Item konnte nicht in Warenkorb eingefügt werden.");
    // Recorded boxes are static state, so what earlier tests left has to be cleared before they
    // are counted. The answer is queued in advance because the box opens inside addItems().
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!prints->addItems(0, items, false, true));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QCOMPARE(ETRequesterController::recordedBoxes().first().title, QStringLiteral("Kopieren fehlgeschlagen"));
    ETRequesterController::clearAnswers();
    QCOMPARE(order(1)->count(), 2);
    QCOMPARE(order(1)->totalAmount(), 2);
    // The controller's default product "B" was used, as the call itself names no product.
    QCOMPARE(order(1)->orderItems().first()->product(), m_fixture->product(QStringLiteral("B")));
    QCOMPARE(prints->countText(), QStringLiteral("Anzahl Bilder: 2, Anzahl Fotos 2"));
}

// Recalculating after each item would give 25 signals. The controller recalculates only now and
// then during a long insertion, and once more at the end so that the final prices are right.
void TestBasket::controllerRecalculatesEveryTenthItem()
{
    ETOrderController *prints = ETOrderGroup::instance()->orderController(1);
    prints->setDefaultAmount(3);
    ETOrderableItemList items;
    for (int i = 0; i < 25; ++i)
        items.append(photo());
    QSignalSpy prices(order(1), &ETOrder::newPrices);
    QVERIFY(prints->addItems(0, items, false, true));
    // After the 1st, 11th and 21st item and once at the end.
    QCOMPARE(prices.count(), 4);
    QCOMPARE(order(1)->count(), 25);
    QCOMPARE(order(1)->totalAmount(), 75);
    // 25 photos with a default amount of 3 are 75 pieces, between the limits of 50 and 100.
    QCOMPARE(order(1)->discountLevel(), 2);
}

// The silent column varies as well, because the refusal has to be shown in both cases.
void TestBasket::controllerRefusesUncoveredType_data()
{
    QTest::addColumn<int>("productType");
    QTest::addColumn<bool>("silent");
    // The fixture's key accounts take prints, books, budget prints and cards.
    QTest::newRow("gifts") << 2 << true;
    QTest::newRow("calendars with progress") << 4 << false;
}

// The default product is a print, which the basket could take. The refusal therefore follows from
// the controller's product type, for which no order exists.
void TestBasket::controllerRefusesUncoveredType()
{
    QFETCH(int, productType);
    QFETCH(bool, silent);
    ETOrderController *controller = ETOrderGroup::instance()->orderController(productType);
    QVERIFY(controller);
    controller->setDefaultProduct(m_fixture->product(QStringLiteral("B")));
    ETRequesterController::clearRecordedBoxes();
    // The warning names the product type, so the expected text is built for each row.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("ETOrderGroup::orderForProductType(%1) == NULL").arg(productType)));
    const ETOrderableItemList items = {photo(), photo()};
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!controller->addItems(2, items, false, silent));
    ETRequesterController::clearAnswers();
    QVERIFY(ETOrderGroup::instance()->isEmpty());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    // Two photos are passed but only one box appears: the refusal concerns the whole call and not
    // each item.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, int(ETRequesterController::Warning));
    QCOMPARE(boxes.first().text, QStringLiteral("Produkte dieser Art können nicht bestellt werden."));
}

void TestBasket::shippedListsPriceEveryPaymentType()
{
    // The delivery type holds the payment type once the payment screen ran; the shipped
    // lists give post prices and articles under every payment type of the post class.
    CatalogResources shipped;
    for (const char *name : {"default.xml", "currencies.xml", "productlist.1.xml", "transferlist.1.xml"})
        QVERIFY(shipped.copyShipped(QString::fromLatin1(name)));
    // The singletons still hold what init() loaded. They are reset after the shipped files have
    // been copied, so that the next access reads those.
    CatalogResources::resetSingletons();
    ETProductRegistry::resetForTests();
    ETProductRegistry::instance()->readProductList(1, ETProductRegistry::instance()->productListElement(1));
    ETProductAbstract *print = ETProductRegistry::instance()->productWithName(QStringLiteral("10x15 cm"), 1);
    QVERIFY(print);
    // The message of each check names the payment type, since otherwise a failure inside the loop
    // would not tell which one lacks a price or article.
    for (int payment : {1, 2, 3, 12}) {
        QVERIFY2(print->artId(0, 0, payment) > 0, qPrintable(QString::number(payment)));
        QVERIFY2(print->price(0, 0, payment) > 0, qPrintable(QString::number(payment)));
    }
    QVERIFY(print->artId(0, 0, 0) > 0);
    // Empties the registry of the shipped products before the local resource directory goes out of
    // scope.
    ETProductRegistry::resetForTests();
}

// The test class is defined in this source file, so its moc code has to be included below, after
// the class.
LUMO_TEST(TestBasket)
#include "tst_basket.moc"
