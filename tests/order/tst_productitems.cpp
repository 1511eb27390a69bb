/*
 * Checks how order items deal with catalogue products and the basket: which products an item
 * accepts, what it writes into an order, and who frees item, document and job. Before a test,
 * init() builds a fixture and products of four classes; gift documents get their product through a
 * small model subclass. The basket is the one ETOrderGroup instance, whose orders are looked up by
 * key account. Deletion is watched with QPointers, after the posted DeferredDelete events have
 * been sent by hand, since control does not return to an event loop inside a test.
 */
#include "lumotest.h"
#include "orderfixture.h"

#include "catalog/etproduct.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"
#include "document/etphotofunmodel.h"
#include "items/etitemcalendar.h"
#include "items/etitemcard.h"
#include "items/etitemdvd.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "order/etoptimizejob.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QDomDocument>
#include <QPointer>

#include <memory>

namespace {

// The caller supplies the document, and a second call replaces its content: init() loads first the
// card's and then the book's XML into the same one.
QDomElement productElement(QDomDocument &document, const QString &xml)
{
    document.setContent(xml);
    return document.documentElement();
}

// A gift document whose catalogue product is given.
class ProductItemsGiftModel : public ETPhotoFunModelGift
{
public:
    // Keeps the pointer as given. Null is allowed and stands for a gift whose product cannot be
    // found, as keyAccountOfMissingProduct() needs it.
    explicit ProductItemsGiftModel(ETProductAbstract *product)
        : m_product(product)
    {
    }
    ETProductAbstract *product() const override { return m_product; }

private:
    // Not owned: the product has to outlive the document and the item holding it.
    ETProductAbstract *m_product;
};

} // namespace

// QtTest runs init() and cleanup() around each data row, not just around each function, so every
// row works with products of its own.
class TestProductItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void acceptsProduct_data();
    void acceptsProduct();
    void productItemAnswers();
    void keyAccountOfMissingProduct();
    void orderXmlCreatesJobFirst();
    void dvdWritesNoOrderXml();
    void removedLineFreesDocumentAndJob();
    void refusedLineLeavesItemToCaller_data();
    void refusedLineLeavesItemToCaller();
    void fillAndEmptyBasket();

private:
    std::unique_ptr<OrderFixture> m_fixture;
    // These products belong to the test, not to the catalogue, and outlive the items that the test
    // functions create.
    std::unique_ptr<ETProduct> m_print;
    std::unique_ptr<ETProductCalendar> m_calendar;
    std::unique_ptr<ETProductFotoBook> m_book;
    std::unique_ptr<ETProductImageDVD> m_dvd;
};

// A failed QVERIFY here leaves init() early with the products still null; QtTest then skips the
// test function instead of running it on null pointers.
void TestProductItems::init()
{
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    QDomDocument document;
    // The first argument is the key account: keyAccountOfMissingProduct() finds 1 supported for a
    // gift with this product and 2 refused.
    m_print = std::make_unique<ETProduct>(
        1, productElement(document, QStringLiteral("<product format_id=\"70\" visible_name=\"Karte\"/>")));
    m_calendar = std::make_unique<ETProductCalendar>(1, QStringLiteral("Wandkalender"));
    m_book = std::make_unique<ETProductFotoBook>(
        2, productElement(document, QStringLiteral("<product format_id=\"71\" visible_name=\"Buch\">"
                                                   "<printfun_info type=\"BOOK\"/><size pages=\"24\"/></product>")));
    m_dvd = std::make_unique<ETProductImageDVD>(1, QStringLiteral("DVD"));
}

// The order matters. The fixture goes first, then the objects waiting for deleteLater() are freed,
// and the products follow last, because a document still waiting may point to one of them.
void TestProductItems::cleanup()
{
    m_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_print.reset();
    m_calendar.reset();
    m_book.reset();
    m_dvd.reset();
}

void TestProductItems::acceptsProduct_data()
{
    QTest::addColumn<QString>("kind");
    // Accepted: print, calendar, photo book, image DVD, the gift's own product.
    QTest::addColumn<QList<bool>>("accepted");
    // The five flags follow the order of the products list in acceptsProduct(), so a new product
    // has to be added at the same place in both. A calendar takes the second entry alone.
    QTest::newRow("calendar") << "calendar" << QList<bool>{false, true, false, false, false};
    QTest::newRow("photo book") << "book" << QList<bool>{false, false, true, false, false};
    // A card takes both plain ETProduct objects, the print and the gift's own product, but not the
    // calendar, book or DVD classes.
    QTest::newRow("card") << "card" << QList<bool>{true, false, false, false, true};
    // A gift takes just the product its document returns. The print is refused although it is of
    // the same class.
    QTest::newRow("gift") << "gift" << QList<bool>{false, false, false, false, true};
    QTest::newRow("image DVD") << "dvd" << QList<bool>{false, false, false, true, false};
}

void TestProductItems::acceptsProduct()
{
    QFETCH(QString, kind);
    QFETCH(QList<bool>, accepted);
    QDomDocument document;
    // Declared before the item, so that the item and its gift document, which points to this
    // product, are destroyed first.
    ETProduct own(1, productElement(document, QStringLiteral("<product format_id=\"72\" visible_name=\"Tasse\"/>")));
    std::unique_ptr<ETOrderableItem> item;
    // The item takes over the document created with new. The last branch catches any kind not
    // named before it, so a misspelt row would be tested as a DVD.
    if (kind == QLatin1String("calendar"))
        item = std::make_unique<ETItemCalendar>(new ETPhotoFunModelCalendar);
    else if (kind == QLatin1String("book"))
        item = std::make_unique<ETItemFotoBook>(new ETPhotoFunModelFotoBook);
    else if (kind == QLatin1String("card"))
        item = std::make_unique<ETItemCard>(new ETPhotoFunModelCard);
    else if (kind == QLatin1String("gift"))
        item = std::make_unique<ETItemGift>(new ProductItemsGiftModel(&own));
    else
        item = std::make_unique<ETItemDVD>(1);
    const QList<ETProductAbstract *> products = {m_print.get(), m_calendar.get(), m_book.get(), m_dvd.get(), &own};
    for (int i = 0; i < products.size(); ++i)
        QVERIFY2(item->acceptsProduct(products.at(i)) == accepted.at(i), qPrintable(products.at(i)->visibleName()));
}

void TestProductItems::productItemAnswers()
{
    // The document has no content, so the answers below are those of an item with nothing to show
    // or to charge for.
    ETItemFotoBook book(new ETPhotoFunModelFotoBook);
    QCOMPARE(book.visibleDescription(), QStringLiteral("fotobuuuch"));
    QVERIFY(book.isValid());
    // A book's own id does not count as one it contains.
    QVERIFY(!book.containsId(book.id()));
    QVERIFY(book.fullImage().isNull());
    // The colour is compared with the one for class 4, so number and colour cannot drift apart
    // unnoticed.
    QCOMPARE(book.quality(m_print.get()), 4);
    QCOMPARE(book.qualityColor(m_print.get()), ETOrderableItem::colorOfQualityClass(4));
    QCOMPARE(book.orderHtmlLines(QStringLiteral("I.jpg")), QStringList());
    // An empty document uses no premium content.
    QCOMPARE(book.surchargeSum(), 0);
    QCOMPARE(book.surchargeRows(QStringLiteral("#ffffff"), 1), QString());
    QCOMPARE(ETItemCalendar(new ETPhotoFunModelCalendar).visibleDescription(), QStringLiteral("calendaar"));
    QCOMPARE(ETItemCard(new ETPhotoFunModelCard).visibleDescription(), QStringLiteral("grusskarte"));
}

void TestProductItems::keyAccountOfMissingProduct()
{
    // With no product the question has to be answered with no, without reaching through the null
    // pointer.
    ETItemGift missing(new ProductItemsGiftModel(nullptr));
    QVERIFY(!missing.supportsKeyAccount(1));
    ETItemGift present(new ProductItemsGiftModel(m_print.get()));
    QVERIFY(present.supportsKeyAccount(1));
    QVERIFY(!present.supportsKeyAccount(2));
    // A DVD has no product to ask and answers from the key account given to its constructor, here
    // 5.
    ETItemDVD dvd(5);
    QVERIFY(dvd.supportsKeyAccount(5));
    QVERIFY(!dvd.supportsKeyAccount(1));
}

void TestProductItems::orderXmlCreatesJobFirst()
{
    // The order way is chosen before an order position is written.
    ETOrderGroup::instance()->setDeliveryType(0);
    ETItemGift gift(new ProductItemsGiftModel(m_fixture->product(QStringLiteral("Karte"))));
    QVERIFY(!gift.hasOptimizeJob());
    QDomDocument document;
    QDomElement positions = document.createElement(QStringLiteral("orderpositions"));
    document.appendChild(positions);
    // Quantity 2 and position 7 come back as attributes below. The call itself has to create the
    // job, since none existed the line before.
    gift.writeOrderXml(document, positions, 2, gift.product(), 7);
    QVERIFY(gift.hasOptimizeJob());
    const QDomElement position = positions.firstChildElement(QStringLiteral("orderposition"));
    QVERIFY(!position.isNull());
    QCOMPARE(position.attribute(QStringLiteral("quantity")), QStringLiteral("2"));
    QCOMPARE(position.attribute(QStringLiteral("pos")), QStringLiteral("7"));
    QCOMPARE(position.attribute(QStringLiteral("art_id")), QStringLiteral("6000"));
    ETOptimizeJob *job = gift.optimizeJob();
    // A second position reuses the job. A new one would lose the preparation already done and
    // leave the pointer taken above dangling.
    gift.writeOrderXml(document, positions, 1, gift.product(), 8);
    QCOMPARE(gift.optimizeJob(), job);

    ETItemFotoBook book(new ETPhotoFunModelFotoBook);
    QVERIFY(!book.hasOptimizeJob());
    // An empty book: its job's block names no page.
    QCOMPARE(book.orderTextLines(), QStringList{QStringLiteral("ALMAXPAGE=0\nALPAGENUMBER=0\nALPOSITIONING=2\n")});
    QVERIFY(book.hasOptimizeJob());
}

void TestProductItems::dvdWritesNoOrderXml()
{
    ETItemDVD dvd(1);
    QCOMPARE(dvd.visibleDescription(), QStringLiteral("Vistrel DVD"));
    // The item knows no product of its own, and even the matching one passed to writeOrderXml()
    // below brings no position into the order.
    QVERIFY(!dvd.product());
    QDomDocument document;
    QDomElement positions = document.createElement(QStringLiteral("orderpositions"));
    document.appendChild(positions);
    dvd.writeOrderXml(document, positions, 1, m_dvd.get(), 1);
    QVERIFY(!positions.hasChildNodes());
    QCOMPARE(dvd.orderTextLines(), QStringList());
}

void TestProductItems::removedLineFreesDocumentAndJob()
{
    auto *model = new ProductItemsGiftModel(m_fixture->product(QStringLiteral("Karte")));
    QPointer<ETPhotoFunModel> document(model);
    auto *gift = new ETItemGift(model);
    // Asking for the job creates it, so there is one to be freed when the line is removed.
    QPointer<ETOptimizeJob> job(gift->optimizeJob());
    ETOrderGroup *basket = ETOrderGroup::instance();
    // From here on the basket's line owns the item, and through it the document and the job.
    QVERIFY(basket->addItem(gift, gift->product(), 1, -1));
    ETOrder *cards = basket->orderForKeyAccount(6);
    QCOMPARE(cards->count(), 1);
    // The line took the item's own product, priced from the card list.
    QCOMPARE(cards->totalPrice(), qint64(500));
    QDomDocument xml;
    QDomElement positions = xml.createElement(QStringLiteral("orderpositions"));
    xml.appendChild(positions);
    cards->orderItems().first()->buildZARO(xml, positions, 1);
    QCOMPARE(positions.elementsByTagName(QStringLiteral("orderposition")).size(), 1);

    cards->remove(cards->orderItems().first());
    // The removal may leave deletions posted; without this call the QPointers could still be set
    // at the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(document.isNull());
    QVERIFY(job.isNull());
}

void TestProductItems::refusedLineLeavesItemToCaller_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("gift offered to the prints' key account") << "gift elsewhere";
    QTest::newRow("gift whose product left the list") << "gift without product";
    QTest::newRow("image DVD in the book order") << "dvd";
}

void TestProductItems::refusedLineLeavesItemToCaller()
{
    // Run under the sanitizer build: a refused line that freed the item would make the
    // caller's own clean-up a double delete.
    QFETCH(QString, kind);
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETOrderableItem *item = nullptr;
    QPointer<ETPhotoFunModel> document;
    bool added = true;
    if (kind == QLatin1String("dvd")) {
        // Key account 2 matches the order it is offered to, but the product is the one listed for
        // key account 1.
        item = new ETItemDVD(2);
        ETProductAbstract *dvdProduct = ETProductRegistry::instance()->imageDvdProduct(1);
        QVERIFY(dvdProduct);
        // Offered to the order directly, which answers with the new line or null; the basket's
        // addItem() answers with a bool.
        added = basket->orderForKeyAccount(2)->addItem(item, dvdProduct, 1, -1) != nullptr;
    } else {
        const bool withProduct = kind == QLatin1String("gift elsewhere");
        auto *model = new ProductItemsGiftModel(withProduct ? m_fixture->product(QStringLiteral("Karte")) : nullptr);
        document = model;
        item = new ETItemGift(model);
        // The line keeps the gift's own product (or none), which the offered order does
        // not sell.
        added = basket->addItem(item, m_fixture->product(withProduct ? QStringLiteral("A") : QStringLiteral("Karte")),
                                1, -1);
    }
    // Catches a deletion that the refusal merely posted: sending the events below would carry it
    // out and clear this pointer.
    QPointer<ETOrderableItem> watched(item);
    QVERIFY(!added);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(basket->isEmpty());
    QVERIFY(watched);
    // Tells the gift rows from the DVD row, as a DVD item has no document to give back.
    if (auto *product = qobject_cast<ETItemPrintFun *>(item)) {
        QVERIFY(document);
        QCOMPARE(product->model(), document.data());
        // What the editor does with a refused product: it takes its document back and
        // frees the item.
        std::unique_ptr<ETPhotoFunModel> keptByEditor(product->takeModel());
        delete item;
        QVERIFY(document);
        QVERIFY(!document->parent());
    } else {
        delete item;
    }
}

void TestProductItems::fillAndEmptyBasket()
{
    // Run under the sanitizer build: every line, item, document and job goes with emptying.
    ETOrderGroup *basket = ETOrderGroup::instance();
    QList<QPointer<QObject>> watched;
    // Several rounds show that the basket can be filled again after emptying. A round watches five
    // gifts, their five documents and one DVD line, 33 objects in the end.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i) {
            auto *gift = new ETItemGift(new ProductItemsGiftModel(m_fixture->product(QStringLiteral("Karte"))));
            // Creates the job, so that emptying has one to free with the gift.
            gift->optimizeJob();
            watched.append(gift);
            watched.append(gift->model());
            QVERIFY(basket->addItem(gift, gift->product(), 1, -1));
        }
        basket->setImageDVD(true);
        watched.append(basket->orderForKeyAccount(1)->dvdOrderItem());
        basket->removeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(basket->isEmpty());
    }
    for (const QPointer<QObject> &object : watched)
        QVERIFY(object.isNull());
}

LUMO_TEST(TestProductItems)
#include "tst_productitems.moc"
