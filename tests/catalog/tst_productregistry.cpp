/*
 * Tests the product registry: how it loads one product list per key account, merges repeated
 * entries, answers lookups and picks defaults. Before each test a small catalogue with empty lists
 * is written and the singletons are reset; a test then writes its own lists, or copies the lookup
 * fixtures, and calls loadProductLists() to bring them in. Writing must come before loading,
 * because the registry sees a changed list only through a load. The registry, the key account
 * manager and the template registry are process-wide state, so tests stay independent only through
 * the resets. The last test leaves the small catalogue and checks the shipped lists against the
 * start screen layout.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproduct.h"
#include "catalog/etproductcalendar.h"
#include "catalog/etproductcontent.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductimagedvd.h"
#include "catalog/etproductnameorder.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etnullitem.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Sets the eight low bits, which covers the type masks used in these tests: 1, 2, 4, 32 and the
// combination 33.
constexpr quint32 AllTypes = 255;
// Must agree with the keyaccount entries init() writes to default.xml, and each id needs a
// productlist file among the lookup fixtures. The gap at 4 is intended to stay in step with both.
const QList<int> FixtureKeyAccounts = {1, 2, 3, 5, 6};

// Pastes its arguments into the XML unescaped, so name, type and extra must already be valid
// markup. The extra part becomes a sibling of prices and order_txt_lines; that is where a test
// puts size or printfun_info to get a book or a calendar instead of a plain product.
QByteArray productElement(int formatId, const QByteArray &name, const QByteArray &type, const QByteArray &prices,
                          const QByteArray &extra = QByteArray())
{
    return "<product format_id=\"" + QByteArray::number(formatId) + "\" visible_name=\"" + name + "\"><prices>"
        + prices + "</prices><order_txt_lines head=\"[PHOTOPRODUCT]\"><l>TYPE=" + type + "</l></order_txt_lines>"
        + extra + "</product>";
}

// One price entry at level 0; delivery class 0 is pick-up, 1 mail.
QByteArray priceEntry(int inputSource, int deliveryClass, int price)
{
    // Discount level and article id are fixed, so two entries differ only by input source,
    // delivery class and price. Entries with the same source and class count as the same price,
    // and the later one wins.
    return "<p discount_level=\"0\" input_source=\"" + QByteArray::number(inputSource) + "\" delivery_type=\""
        + QByteArray::number(deliveryClass) + "\" price=\"" + QByteArray::number(price) + "\" art_id=\"7\"/>";
}

// Keeps the input order, since callers compare order as well as content. The pointers are
// dereferenced unchecked and must not be null.
QStringList namesOf(const QList<ETProductAbstract *> &products)
{
    QStringList names;
    for (const ETProductAbstract *product : products)
        names.append(product->visibleName());
    return names;
}

// Reduces types to plain integers, so an expected result can be written as a literal such as {6,
// 15}.
QList<int> codesOf(const QList<ETProductType> &types)
{
    QList<int> codes;
    for (const ETProductType &type : types)
        codes.append(type.code());
    return codes;
}

// The shipped resource directory as the program finds it without -R, with every
// catalogue singleton reading from it anew and the registry built as at start-up.
class ShippedResources
{
public:
    // The directories are switched before the caches are dropped, so whatever is created next
    // reads the shipped files. Discarding the registry makes the next instance() load the lists by
    // itself, which the start screen test relies on: it makes no call to loadProductLists().
    ShippedResources()
    {
        // default.xml only serves to locate the directory; absolutePath() strips the file name.
        const QString directory = QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).absolutePath();
        ETPlatformIndependent::setResourceDirectory(directory);
        ETPlatformIndependent::setResourceDirectoryCopy(directory);
        reset();
        ETProductRegistry::discardForTests();
    }
    // Runs even when a failed QVERIFY returns early from the test, so the shipped paths cannot
    // leak into the next one. The paths are restored first, then the singletons that were filled
    // from them are dropped.
    ~ShippedResources()
    {
        ETPlatformIndependent::resetForTests();
        reset();
        ETProductRegistry::resetForTests();
    }

private:
    // Shared by constructor and destructor: the type configurations must be dropped on the way in,
    // to read the shipped files, and on the way out, to forget them.
    static void reset()
    {
        CatalogResources::resetSingletons();
        ETProductTypeConfigFotoBook::resetForTests();
        ETProductTypeConfigCalendar::resetForTests();
    }
};

} // namespace

// Qt Test runs init() before and cleanup() after every test function, and for data-driven tests
// around every row. A slot ending in _data supplies the rows for the slot of the same name, so the
// two must be renamed together.
class TestProductRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsListsInKeyAccountOrder();
    void repeatedFormatIdMergesIntoFirstProduct();
    void sameFormatIdInTwoKeyAccountsStaysApart();
    void reloadReplacesPricesWithoutDuplicates();
    void timestamp_data();
    void timestamp();
    void startsUpFromTheLists();
    void singleLookups();
    void emptyRegistry();
    void nameLists_data();
    void nameLists();
    void defaults();
    void defaultProductRemembersFormatElevenAtFirstCall();
    void fotoBookQueries();
    void scales();
    void nameOrder_data();
    void nameOrder();
    void nameOrderIndependentOfInput();
    void shippedListsServeTheStartScreen();

private:
    bool writeList(int keyAccountId, const QByteArray &products, const QByteArray &rootAttributes = QByteArray());
    // Returns null if a fixture cannot be read or copied. QVERIFY cannot be used inside, as it
    // returns without a value, so callers have to check the result themselves. The registry is the
    // singleton and stays its own owner.
    ETProductRegistry *loadLookupLists();

    // Created anew by init() and released by cleanup(); writeList() and loadLookupLists()
    // dereference it without a check and work only in between.
    std::unique_ptr<CatalogResources> m_resources;
};

void TestProductRegistry::init()
{
    m_resources = std::make_unique<CatalogResources>();
    QVERIFY(m_resources->isValid());
    // The defaultImageSize of 10 is a format id: the fixtures contain product 10, and it is the
    // default print until a test sets another one.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               "<config><currency>EUR</currency><defaultImageSize>10</defaultImageSize>"
                               "<keyaccount type=\"foto\">1</keyaccount><keyaccount type=\"book\">2</keyaccount>"
                               "<keyaccount type=\"printfun\">3</keyaccount><keyaccount type=\"poster\">5</keyaccount>"
                               "<keyaccount type=\"fun\">6</keyaccount></config>"));
    for (const char *name : {"paymentinfo.xml", "currencies.xml"})
        QVERIFY(m_resources->copyShipped(QLatin1String(name)));
    // Every account gets an empty list, so a test may write just the ones it needs and still load
    // without a warning about files that cannot be opened.
    for (int id : FixtureKeyAccounts) {
        QVERIFY(m_resources->write(QStringLiteral("transferlist.%1.xml").arg(id), "<transferlist/>"));
        QVERIFY(writeList(id, QByteArray()));
    }
    // Reset only once the files are in place, so nothing from the previous test or from a
    // half-written catalogue remains.
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
}

void TestProductRegistry::cleanup()
{
    // The registries are emptied while the resources they were filled from still exist; releasing
    // m_resources comes last.
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    m_resources.reset();
}

// Replaces the whole file, so products from an earlier call are gone from the list, though not
// from a registry that has loaded them. rootAttributes is pasted as it stands, for example
// timestamp="202402011200".
bool TestProductRegistry::writeList(int keyAccountId, const QByteArray &products, const QByteArray &rootAttributes)
{
    return m_resources->write(QStringLiteral("productlist.%1.xml").arg(keyAccountId),
                              "<?xml version=\"1.0\"?>\n<productlist " + rootAttributes + ">" + products
                                  + "</productlist>\n");
}

// Overwrites the empty lists from init() with the lookup fixtures and then loads them explicitly,
// because an already existing registry would not notice the new files.
ETProductRegistry *TestProductRegistry::loadLookupLists()
{
    for (int id : FixtureKeyAccounts) {
        QFile fixture(LumoTest::dataPath(QStringLiteral("catalog/registry/productlist.%1.xml").arg(id)));
        if (!fixture.open(QIODevice::ReadOnly)
            || !m_resources->write(QStringLiteral("productlist.%1.xml").arg(id), fixture.readAll()))
            return nullptr;
    }
    ETProductRegistry *registry = ETProductRegistry::instance();
    registry->loadProductLists();
    return registry;
}

void TestProductRegistry::readsListsInKeyAccountOrder()
{
    const QByteArray price = priceEntry(0, 0, 100);
    // The printfun_info element decides the class: ALB6_26 yields a photo book, while product 8
    // below has none and becomes a plain ETProduct.
    QVERIFY(writeList(2, productElement(7, "Buch", "ALB6_26", price, "<size name=\"A4\" pages=\"26\"/><printfun_info type=\"ALB6_26\"/>")));
    QVERIFY(writeList(1, "<!-- a comment is no product -->" + productElement(8, "Abzug", "PRINT", price)));
    // Elements without format id never stand for each other; an unknown kind is skipped.
    QVERIFY(writeList(3, "<product visible_name=\"Ohne Nummer\"/><product visible_name=\"Ohne Nummer\"/>"
                         + productElement(9, "Kalender 14", "CAL14", price, "<printfun_info type=\"CAL14\"/>")));
    // Takes away one of the files init() wrote, to show that a missing list produces a warning and
    // an empty account but does not stop the other lists from loading.
    QVERIFY(QFile::remove(m_resources->path() + QStringLiteral("/productlist.6.xml")));

    // Each ignoreMessage() covers one message, and the test fails if that message does not appear.
    // The unknown calendar accounts for two warnings, one for its kind and one for the null
    // product that results. The missing list is expected twice, once for the direct
    // productListElement() call and once for the load.
    QTest::ignoreMessage(QtWarningMsg, "Unknown print fun product: CAL14");
    QTest::ignoreMessage(QtWarningMsg, "Empty Product cannot be inserted to productlist");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("konnte Datei .*/productlist\\.6\\.xml nicht öffnen")));
    ETProductRegistry *registry = ETProductRegistry::instance();
    QVERIFY(registry->productListElement(6).isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("konnte Datei .*/productlist\\.6\\.xml nicht öffnen")));
    registry->loadProductLists();

    // Key account 1 comes first although its list was written later.
    QCOMPARE(registry->firstProduct()->visibleName(), QStringLiteral("Abzug"));
    QVERIFY(dynamic_cast<ETProduct *>(registry->productWithFormatId(8)));
    QCOMPARE(registry->productWithFormatId(7)->keyAccountId(), 2);
    QVERIFY(dynamic_cast<ETProductFotoBook *>(registry->productWithFormatId(7)));
    QVERIFY(!registry->productWithFormatId(9));
    // Both nameless-number products must be listed even though their names are equal too. Their
    // format id reads as -1, which therefore must not be treated as a key when merging.
    QCOMPARE(registry->productNames(4, true, 7), QStringList({QStringLiteral("Ohne Nummer"), QStringLiteral("Ohne Nummer")}));
    QCOMPARE(registry->productWithName(QStringLiteral("Ohne Nummer"), 4)->formatId(), -1);
    QVERIFY(!registry->containsKeyAccount(6));
    QVERIFY(!registry->hasPrintFunProduct(6));
}

// Within one list the first element fixes name, TYPE and class of the product; later elements with
// the same format id contribute prices only.
void TestProductRegistry::repeatedFormatIdMergesIntoFirstProduct()
{
    QVERIFY(writeList(1, productElement(1234, "Erster", "FIRST", priceEntry(0, 0, 100) + priceEntry(0, 1, 110))
                             + productElement(1234, "Zweiter", "SECOND", priceEntry(0, 0, 120) + priceEntry(1, 0, 130),
                                              "<printfun_info type=\"CAL9\"/>")));
    ETProductRegistry *registry = ETProductRegistry::instance();
    registry->loadProductLists();
    ETProductAbstract *product = registry->productWithFormatId(1234);
    QVERIFY(product);
    QCOMPARE(product->visibleName(), QStringLiteral("Erster"));
    QCOMPARE(product->orderTxtType(), QStringLiteral("FIRST"));
    // The second element carries calendar information, but by then the product already exists as a
    // plain one and keeps its class.
    QVERIFY(!dynamic_cast<ETProductCalendar *>(product));
    QVERIFY(!registry->productWithName(QStringLiteral("Zweiter"), AllTypes));
    QVERIFY(registry->productsWithType(QStringLiteral("SECOND")).isEmpty());
    // The second element's entries are merged: equal keys overwritten, the rest kept.
    QCOMPARE(product->price(0, 0, 0), 120);
    // The arguments are discount level, input source and delivery. Asking with delivery 3 returns
    // the price written with delivery class 1, so 110 is the first element's mail price, which the
    // second element did not touch. The 130 below was added by the second element under input
    // source 1.
    QCOMPARE(product->price(0, 0, 3), 110);
    QCOMPARE(product->price(0, 1, 0), 130);
}

void TestProductRegistry::sameFormatIdInTwoKeyAccountsStaysApart()
{
    QVERIFY(writeList(1, productElement(77, "Abzug", "PRINT", priceEntry(0, 0, 15))));
    QVERIFY(writeList(2, productElement(77, "Buch", "ALB6_26", priceEntry(0, 0, 2995) + priceEntry(1, 0, 3095),
                                        "<size name=\"A4\" pages=\"26\"/><printfun_info type=\"ALB6_26\"/>")));
    ETProductRegistry *registry = ETProductRegistry::instance();
    registry->loadProductLists();

    // The id alone is ambiguous here, and the product from key account 1 is the one returned. The
    // book can only be reached by another property, such as its name.
    ETProductAbstract *print = registry->productWithFormatId(77);
    QVERIFY(print);
    QCOMPARE(print->keyAccountId(), 1);
    QCOMPARE(print->price(0, 0, 0), 15);
    // -1 means there is no such price. Had the two products been merged, the book's 3095 would
    // show up here.
    QCOMPARE(print->price(0, 1, 0), -1);

    ETProductAbstract *book = registry->productWithName(QStringLiteral("Buch"), AllTypes);
    QVERIFY(book);
    QVERIFY(book != print);
    QCOMPARE(book->keyAccountId(), 2);
    QVERIFY(dynamic_cast<ETProductFotoBook *>(book));
    QCOMPARE(book->price(0, 0, 0), 2995);
    QCOMPARE(book->price(0, 1, 0), 3095);

    // A reload keeps them apart as well.
    registry->loadProductLists();
    QCOMPARE(registry->productNames(AllTypes, true, 7).size(), 2);
    // The pointers taken before the reload are used again on purpose: a reload must update
    // existing products in place, not replace the objects.
    QCOMPARE(print->price(0, 0, 0), 15);
    QCOMPARE(book->price(0, 0, 0), 2995);
}

// Covers a list update while the program runs: prices are replaced as a whole, but product
// objects, their names and products absent from the new list survive.
void TestProductRegistry::reloadReplacesPricesWithoutDuplicates()
{
    QVERIFY(writeList(1, productElement(11, "10x15", "PRINT", priceEntry(0, 0, 15) + priceEntry(1, 0, 17))
                             + productElement(10, "9x13", "PRINT", priceEntry(0, 0, 12))));
    ETProductRegistry *registry = ETProductRegistry::instance();
    registry->loadProductLists();
    ETProductAbstract *print = registry->productWithFormatId(11);
    QVERIFY(print);

    // The update renames nothing, drops the CD price, lowers the online price, adds a mail
    // price in a repeated element and brings a new format.
    QVERIFY(writeList(1, productElement(11, "10x15 neu", "PRINT", priceEntry(0, 0, 14))
                             + productElement(12, "13x18", "PRINT", priceEntry(0, 0, 39))
                             + productElement(11, "10x15", "PRINT", priceEntry(0, 1, 19))));
    // The second round loads the unchanged file again and must give the same result, which shows
    // that neither products nor prices pile up.
    for (int round = 0; round < 2; ++round) {
        registry->loadProductLists();
        QCOMPARE(registry->productWithFormatId(11), print);
        // The name from the first load stays, although the new list begins with "10x15 neu" for
        // this format.
        QCOMPARE(print->visibleName(), QStringLiteral("10x15"));
        // Old prices must be cleared once per load, not once per element: 14 comes from the first
        // element of format 11 and 19 from the repeated one, and both are there. The 17 from the
        // former list is gone, hence -1.
        QCOMPARE(print->price(0, 0, 0), 14);
        QCOMPARE(print->price(0, 0, 3), 19);
        QCOMPARE(print->price(0, 1, 0), -1);
        // A product the new list leaves out keeps what it had.
        QCOMPARE(registry->productWithFormatId(10)->price(0, 0, 0), 12);
        QCOMPARE(registry->productNames(1, true, 7),
                 QStringList({QStringLiteral("9x13"), QStringLiteral("10x15"), QStringLiteral("13x18")}));
    }
}

void TestProductRegistry::timestamp_data()
{
    QTest::addColumn<QByteArray>("rootAttributes");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new time stamp") << QByteArray("timestamp=\"202402011200\"") << "202402011200";
    QTest::newRow("empty time stamp") << QByteArray("timestamp=\"\"") << "202401011200";
    QTest::newRow("no time stamp") << QByteArray() << "202401011200";
}

void TestProductRegistry::timestamp()
{
    QFETCH(QByteArray, rootAttributes);
    QFETCH(QString, stored);
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // Seeds an older stamp, so that the rows can tell a replaced value from one that was kept. A
    // missing and an empty attribute must both leave it alone.
    manager->setProductListTimestamp(1, QStringLiteral("202401011200"));
    QVERIFY(writeList(1, QByteArray(), rootAttributes));
    ETProductRegistry *registry = ETProductRegistry::instance();
    // Reads a single account directly instead of loading all lists. Account 2 is checked
    // afterwards to show that stamps are held per account.
    registry->readProductList(1, registry->productListElement(1));
    QCOMPARE(manager->productListTimestamp(1), stored);
    QCOMPARE(manager->productListTimestamp(2), QString());
}

void TestProductRegistry::startsUpFromTheLists()
{
    // After a discard, instance() loads the lists itself, so the load in the helper is already the
    // second one.
    ETProductRegistry::discardForTests();
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);
    // Loading twice (at start-up and in the helper) adds nothing twice.
    QCOMPARE(registry->productsWithType(QStringLiteral("PRINT")).size(), 2);
    QCOMPARE(registry->defaultImageProduct(1), registry->productWithFormatId(10));
    QCOMPARE(registry->defaultImageAmount(), 1);
    QCOMPARE(ETKeyAccountManager::instance()->productListTimestamp(1), QStringLiteral("20240101"));
}

void TestProductRegistry::singleLookups()
{
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);

    QCOMPARE(registry->productWithFormatId(11)->visibleName(), QStringLiteral("10x15"));
    QVERIFY(!registry->productWithFormatId(999));

    // Posters belong to type bit 32. Mask 1 misses them here, while 33 = 32 + 1 includes them.
    QVERIFY(!registry->productWithName(QStringLiteral("Poster"), 1));
    QCOMPARE(registry->productWithName(QStringLiteral("Poster"), 33)->formatId(), 20);

    // Two products have TYPE PRINT, 10 and 11. The first in registry order wins, not the lower id;
    // firstProduct() further down is 11 as well.
    QCOMPARE(registry->productWithType(QStringLiteral("PRINT"), AllTypes)->formatId(), 11);
    QVERIFY(!registry->productWithType(QStringLiteral("POSTER"), 1));
    // The content product has no TYPE value, yet an empty code finds nothing.
    QVERIFY(registry->productWithFormatId(104)->orderTxtType().isEmpty());
    QVERIFY(!registry->productWithType(QString(), AllTypes));

    // Products 30 and 31 share this head, so only the type mask tells them apart.
    QCOMPARE(registry->productWithHead(QStringLiteral("[ACCESSOIRE]"), 1)->formatId(), 30);
    QCOMPARE(registry->productWithHead(QStringLiteral("[ACCESSOIRE]"), 32)->formatId(), 31);
    QVERIFY(!registry->productWithHead(QString(), AllTypes));

    ETProductAbstract *poster = registry->productWithFormatId(20);
    QCOMPARE(registry->productWithOrderTxtKey(poster->orderTxtKey()), poster);
    // The head on its own is not a complete order text key and must not match the many products
    // that share it.
    QVERIFY(!registry->productWithOrderTxtKey(QStringLiteral("[PHOTOPRODUCT]")));

    QCOMPARE(registry->imageDvdProduct(1)->formatId(), 30);
    QCOMPARE(registry->imageDvdProduct(32)->formatId(), 31);
    // Masks 1 and 32 each find a DVD, but their combination finds none: this lookup compares the
    // type as a whole, unlike productWithName(), where one shared bit is enough.
    QVERIFY(!registry->imageDvdProduct(33));

    // 302 is the A5 card, although scales() gets A6 ahead of A5 for the same type, so this lookup
    // is not interchangeable with taking the first entry of productsForType().
    QCOMPARE(registry->productForTypeName(ETProductType(QStringLiteral("PCR1"), ETProductType::GiftCode))->formatId(), 302);
    QVERIFY(!registry->productForTypeName(ETProductType(QStringLiteral("MEM1"), ETProductType::GiftCode)));
    QCOMPARE(registry->calendarProduct(ETProductType(109))->formatId(), 202);
    QVERIFY(!registry->calendarProduct(ETProductType(110)));

    // Code 6 and the name "A4" denote the same type and must lead to the same product. Type and
    // content key both have to match, as the two failing lookups below show by changing one at a
    // time.
    QCOMPARE(registry->contentProduct(ETProductType(6), QStringLiteral("11"))->formatId(), 104);
    QCOMPARE(registry->contentProduct(ETProductType(QStringLiteral("A4")), QStringLiteral("11"))->formatId(), 104);
    QVERIFY(!registry->contentProduct(ETProductType(15), QStringLiteral("11")));
    QVERIFY(!registry->contentProduct(ETProductType(6), QStringLiteral("21")));

    auto *calendarTemplate = new ETPhotoFunTemplate;
    calendarTemplate->setName(QStringLiteral("Wandkalender"));
    calendarTemplate->setProductTypeName(QStringLiteral("CAL9"));
    ETPhotoFunTemplateRegistry::instance()->append(calendarTemplate);
    // A CAL9 template leads to 201, whereas calendarProduct() gives 202 for code 109, which is 100
    // plus the calendar number 9. Do not swap one lookup for the other.
    QCOMPARE(registry->productForTemplate(calendarTemplate)->formatId(), 201);
    QVERIFY(!registry->productForTemplate(nullptr));

    QCOMPARE(registry->firstProduct()->formatId(), 11);
    QCOMPARE(registry->activeKeyAccountProductName(), QStringLiteral("10x15"));

    // The two questions are independent: account 1 has ordinary products only, 3 print fun
    // products only, and 6 both. Asking whether an account has anything at all takes both calls.
    QVERIFY(registry->containsKeyAccount(1));
    QVERIFY(!registry->hasPrintFunProduct(1));
    QVERIFY(!registry->containsKeyAccount(3));
    QVERIFY(registry->hasPrintFunProduct(3));
    QVERIFY(registry->containsKeyAccount(6));
    QVERIFY(registry->hasPrintFunProduct(6));
    QVERIFY(registry->isPhotoKeyAccount(1));
    QVERIFY(registry->isPhotoKeyAccount(5));
    QVERIFY(!registry->isPhotoKeyAccount(2));
    QVERIFY(!registry->isPhotoKeyAccount(99));
}

// No list is loaded and the ones on disk are empty. Lookups must answer with null, an empty string
// or an empty list, and the two that callers expect to succeed also warn.
void TestProductRegistry::emptyRegistry()
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    QVERIFY(!registry->firstProduct());
    QVERIFY(!registry->defaultImageProduct(AllTypes));
    QTest::ignoreMessage(QtWarningMsg, "Der Aktive Keyaccount hat kein Produkt!");
    QCOMPARE(registry->activeKeyAccountProductName(), QString());
    // defaults() shows that this item takes the first product on offer, so the failure below is
    // due to the empty registry and not to the item.
    ETNullItem item;
    QTest::ignoreMessage(QtWarningMsg, "ETProductRegistry::defaultProduct: kein passendes Produkt gefunden!!");
    QVERIFY(!registry->defaultProduct(&item, AllTypes));
    QVERIFY(registry->productNames(AllTypes, false, 7).isEmpty());
    QVERIFY(registry->fotoBookTypes().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, "Empty Product cannot be inserted to productlist");
    registry->addProduct(nullptr);
    QVERIFY(!registry->firstProduct());
}

void TestProductRegistry::nameLists_data()
{
    QTest::addColumn<int>("typeMask");
    QTest::addColumn<bool>("exactType");
    QTest::addColumn<int>("flagMask");
    QTest::addColumn<QStringList>("names");
    const QStringList printsAndPoster = {QStringLiteral("9x13"), QStringLiteral("10x15"), QStringLiteral("Poster")};
    // Without exactType, bit 1 and bit 32 are treated as one group, so either mask lists prints
    // and posters. With it, only the bits given count, but one shared bit suffices: 33 again finds
    // both.
    QTest::newRow("prints list posters too") << 1 << false << 7 << printsAndPoster;
    QTest::newRow("posters list prints too") << 32 << false << 7 << printsAndPoster;
    QTest::newRow("prints only") << 1 << true << 7 << QStringList({QStringLiteral("9x13"), QStringLiteral("10x15")});
    QTest::newRow("shared bit") << 33 << true << 7 << printsAndPoster;
    // Names without a leading number are ordered by length: 9, 10 and 14 characters.
    QTest::newRow("shortest name first")
        << 2 << false << 2 << QStringList({QStringLiteral("Postkarte"), QStringLiteral("Memo-Spiel"), QStringLiteral("Postkarte groß")});
    // A product must share at least one bit with flagMask, so 0 excludes everything whatever the
    // type mask says.
    QTest::newRow("no flag bit") << 255 << false << 0 << QStringList();
}

void TestProductRegistry::nameLists()
{
    QFETCH(int, typeMask);
    QFETCH(bool, exactType);
    QFETCH(int, flagMask);
    QFETCH(QStringList, names);
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);
    QCOMPARE(registry->productNames(quint32(typeMask), exactType, flagMask), names);
}

void TestProductRegistry::defaults()
{
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);
    // The image DVDs have no flags and are never a default.
    QCOMPARE(namesOf(registry->productsOfType(33, 7)),
             QStringList({QStringLiteral("9x13"), QStringLiteral("10x15"), QStringLiteral("Poster")}));
    // The configured format 10 is of no use for mask 2, so that query falls back to a product of
    // its own type. Changing the default print must leave this answer alone.
    QCOMPARE(registry->defaultImageProduct(1)->formatId(), 10);
    QCOMPARE(registry->defaultImageProduct(2)->visibleName(), QStringLiteral("Postkarte"));

    // The text may be a format id or a visible name. Text matching neither, such as "999" or
    // "Unbekannt", leaves the previous default in place.
    registry->setDefaultImageProduct(QStringLiteral("11"));
    QCOMPARE(registry->defaultImageProduct(1)->formatId(), 11);
    QCOMPARE(registry->defaultImageProduct(2)->visibleName(), QStringLiteral("Postkarte"));
    registry->setDefaultImageProduct(QStringLiteral("999"));
    QCOMPARE(registry->defaultImageProduct(1)->formatId(), 11);
    registry->setDefaultImageProduct(QStringLiteral("Poster"));
    QCOMPARE(registry->defaultImageProduct(1)->formatId(), 20);
    registry->setDefaultImageProduct(QStringLiteral("Unbekannt"));
    QCOMPARE(registry->defaultImageProduct(1)->formatId(), 20);

    ETImage photo(QFileInfo(QStringLiteral("/nowhere/urlaub.jpg")), 4711);
    ETNullItem anything;
    QCOMPARE(registry->defaultProduct(&photo, 1)->formatId(), 20);
    // The cast selects the pointer overload. Null clears the default, and a photo then gets format
    // 11, not the configured 10.
    registry->setDefaultImageProduct(static_cast<ETProductAbstract *>(nullptr));
    QCOMPARE(registry->defaultProduct(&photo, 1)->formatId(), 11);
    // Not a photo, or not asked for prints: the first product the item takes.
    QCOMPARE(registry->defaultProduct(&anything, 1)->formatId(), 11);
    // Same item, other mask: the answer is the first product of that type the item accepts,
    // without regard to the default print.
    QCOMPARE(registry->defaultProduct(&anything, 4)->formatId(), 201);
    // A photo takes plain prints only: a fun print, never a photo product.
    QCOMPARE(registry->defaultProduct(&photo, 2)->visibleName(), QStringLiteral("Postkarte"));
    QTest::ignoreMessage(QtWarningMsg, "ETProductRegistry::defaultProduct: kein passendes Produkt gefunden!!");
    QVERIFY(!registry->defaultProduct(&photo, 4));

    QCOMPARE(registry->defaultImageAmount(), 1);
    registry->setDefaultImageAmount(3);
    QCOMPARE(registry->defaultImageAmount(), 3);
}

// The fallback to format 11 is looked up once, at the first defaultProduct() call, and its result
// is kept even if it is null. Code that needs the fallback must therefore load the lists before
// asking for a default.
void TestProductRegistry::defaultProductRemembersFormatElevenAtFirstCall()
{
    // A photo that takes no product: only format 11, which is not asked, could be its answer.
    class PickyPhoto : public ETImage
    {
    public:
        using ETImage::ETImage;
        bool acceptsProduct(ETProductAbstract *) override { return false; }
    };
    ETProductRegistry *registry = ETProductRegistry::instance();
    PickyPhoto photo(QFileInfo(QStringLiteral("/nowhere/urlaub.jpg")), 4711);
    QTest::ignoreMessage(QtWarningMsg, "ETProductRegistry::defaultProduct: kein passendes Produkt gefunden!!");
    // The registry is still empty, so this first call remembers that there is no format 11. After
    // the load the product exists, yet the second call still comes back with nothing.
    QVERIFY(!registry->defaultProduct(&photo, 1));
    QVERIFY(loadLookupLists());
    QVERIFY(registry->productWithFormatId(11));
    QTest::ignoreMessage(QtWarningMsg, "ETProductRegistry::defaultProduct: kein passendes Produkt gefunden!!");
    QVERIFY(!registry->defaultProduct(&photo, 1));
}

void TestProductRegistry::fotoBookQueries()
{
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);
    const ETProductType a4(6);
    const ETProductType hardcover(15);
    const ETProductType withoutBooks(9);

    // Two of the three books have type 6, which leaves one for type 15. Type 9 is valid but has no
    // book and serves as the empty case.
    QCOMPARE(registry->fotoBookProducts().size(), 3);
    QCOMPARE(registry->fotoBookProductsOfType(a4).size(), 2);
    QCOMPARE(codesOf(registry->fotoBookTypes()), QList<int>({6, 15}));

    // 26 pages add two (total 28); the ALB9 book of 36 pages adds none.
    QCOMPARE(registry->productForType(a4)->formatId(), 101);
    // The smallest book that can hold the pages is chosen: 28 still fits 101 (26 + 2), 29 needs
    // 102 with 36 pages, and 37 is beyond both. minPages() reports the bare 26, without the two
    // extra pages.
    QCOMPARE(registry->fotoBookProduct(a4, 28)->formatId(), 101);
    QCOMPARE(registry->fotoBookProduct(a4, 29)->formatId(), 102);
    QVERIFY(!registry->fotoBookProduct(a4, 37));
    QCOMPARE(registry->minPages(a4), 26);
    QCOMPARE(registry->maxPages(a4), 36);

    // For a type without books the minimum is -1 and the maximum 0. The queries over several types
    // further down use the opposite pair, 0 and -1, so a caller has to know which one it asked.
    QCOMPARE(registry->minPages(withoutBooks), -1);
    QCOMPARE(registry->maxPages(withoutBooks), 0);
    QVERIFY(!registry->productForType(withoutBooks));

    // Types without books must be skipped. If type 9 took part with its maximum of 0, the smallest
    // maximum would be 0 instead of 36.
    QCOMPARE(registry->largestMinPages({a4, hardcover, withoutBooks}), 40);
    QCOMPARE(registry->smallestMaxPages({a4, hardcover, withoutBooks}), 36);
    QVERIFY(registry->hasFotoBook({withoutBooks, hardcover}));
    QCOMPARE(registry->largestMinPages({withoutBooks}), 0);
    QCOMPARE(registry->smallestMaxPages({withoutBooks}), -1);
    QVERIFY(!registry->hasFotoBook({withoutBooks}));
    QVERIFY(!registry->hasFotoBook({}));
}

void TestProductRegistry::scales()
{
    ETProductRegistry *registry = loadLookupLists();
    QVERIFY(registry);
    const QList<ETProductAbstract *> cards = registry->productsForType(ETProductType(QStringLiteral("PCR1"), ETProductType::GiftCode));
    QVERIFY(cards == registry->productsWithType(QStringLiteral("PCR1")));
    // The scales come in the order of the products, so A6 precedes A5 and firstProductScale()
    // gives A6.
    QCOMPARE(productScales(cards), QStringList({QStringLiteral("A6"), QStringLiteral("A5")}));
    QCOMPARE(firstProductScale(cards), QStringLiteral("A6"));
    QCOMPARE(productWithScale(cards, QStringLiteral("A5"))->formatId(), 302);
    QVERIFY(!productWithScale(cards, QStringLiteral("A4")));
    QCOMPARE(firstProductScale({}), QString());
}

// The order compares leading numbers first, then the length of the whole name, then letters
// without regard to case; names with a number precede those without. Each row states the result in
// both directions, so that equal names (false, false) differ from a reversed order.
void TestProductRegistry::nameOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aFirst");
    QTest::addColumn<bool>("bFirst");
    QTest::newRow("by number") << "9x13" << "10x15" << true << false;
    QTest::newRow("larger number later") << "13x18" << "10x15" << false << true;
    QTest::newRow("equal numbers, shorter first") << "10x15" << "10x15 matt" << true << false;
    // Both numbers are 7, so length decides over the full names: "7 Zwerge" has 8 characters, "007
    // Agent" has 9.
    QTest::newRow("leading zeros") << "007 Agent" << "7 Zwerge" << false << true;
    // The first number has 24 digits and would overflow any built-in integer type conversion, so
    // it has to be compared as digits.
    QTest::newRow("numbers beyond 64 bits") << "123456789012345678901234x" << "99x" << false << true;
    QTest::newRow("shorter before letters") << "Zzzzzz" << "Aaaaaaaa" << true << false;
    QTest::newRow("equal length by letters") << "abc" << "ABD" << true << false;
    QTest::newRow("case does not count") << "Abc" << "abc" << false << false;
    QTest::newRow("numbered names first") << "100" << "abcd" << true << false;
}

void TestProductRegistry::nameOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aFirst);
    QFETCH(bool, bFirst);
    QCOMPARE(compareProductNames(a, b), aFirst);
    QCOMPARE(compareProductNames(b, a), bFirst);
}

void TestProductRegistry::nameOrderIndependentOfInput()
{
    // "20x30" < "100" by number, "100" < "abcd" and "abcd" < "20x30" by length would be a
    // circle; every input order must sort alike.
    const QStringList sorted = {QStringLiteral("9x13"),  QStringLiteral("10x15"), QStringLiteral("10x15 matt"),
                                QStringLiteral("20x30"), QStringLiteral("100"),   QStringLiteral("Abc"),
                                QStringLiteral("abcd"),  QStringLiteral("Poster")};
    QStringList input = sorted;
    // next_permutation() stops after the lexicographically last arrangement, so the input must
    // start from the first one. The eight distinct names then give 8! = 40320 orders.
    std::sort(input.begin(), input.end());
    do {
        // Sorts a copy, because input has to keep its arrangement for next_permutation(). The sort
        // is stable, so two names wrongly treated as equal would keep their input order and fail
        // the comparison.
        QStringList names = input;
        std::stable_sort(names.begin(), names.end(), compareProductNames);
        QCOMPARE(names, sorted);
    } while (std::next_permutation(input.begin(), input.end()));
}

void TestProductRegistry::shippedListsServeTheStartScreen()
{
    // Must be created before the first instance() call, and as a named local: its destructor
    // switches back to the normal paths when the test ends.
    const ShippedResources shipped;
    ETProductRegistry *registry = ETProductRegistry::instance();

    QFile layoutFile(LumoTest::shippedResource(QStringLiteral("startscreen/layout.xml")));
    QVERIFY(layoutFile.open(QIODevice::ReadOnly));
    QDomDocument layout;
    QVERIFY(layout.setContent(&layoutFile));
    QStringList ids;
    const QDomNodeList entries = layout.elementsByTagName(QStringLiteral("product"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        // Only entries that start a new product name a TYPE to look up. The id attribute may hold
        // several values separated by commas, and values already collected are dropped.
        const QString action = entry.attribute(QStringLiteral("action"));
        if (action != QLatin1String("new") && action != QLatin1String("newgroup"))
            continue;
        for (const QString &id : entry.attribute(QStringLiteral("id")).split(QLatin1Char(','))) {
            if (id != QLatin1String("foto") && id != QLatin1String("budgetfoto") && !ids.contains(id))
                ids.append(id);
        }
    }
    // Keeps the loop below from passing with little or nothing to check, for instance if the
    // layout used other attribute names.
    QVERIFY(ids.size() >= 10);
    for (const QString &id : std::as_const(ids)) {
        const ETProductAbstract *product = registry->productWithType(id, AllTypes);
        QVERIFY2(product, qPrintable(id));
        QVERIFY2(product->maxPrice(0) > 0, qPrintable(id));
        QVERIFY2(!product->priceText(true, false).isEmpty(), qPrintable(id));
        // Orderable for pick-up, so that no entry is marked "(*)".
        QVERIFY2(product->isOrderable(), qPrintable(id));
        if (id.startsWith(QLatin1String("CAL"))) {
            const auto *calendar = dynamic_cast<const ETProductCalendar *>(product);
            QVERIFY2(calendar, qPrintable(id));
            // The calendar code is 100 plus the number after "CAL": CAL9 gives 109. A suffix that
            // is not a number would turn into 0 and expect 100.
            QCOMPARE(calendar->productType().code(), 100 + id.mid(3).toInt());
        }
    }

    // Every book format is one "fotobook.xml" knows and offers a next larger book.
    const QList<ETProductType> bookTypes = registry->fotoBookTypes();
    QVERIFY(!bookTypes.isEmpty());
    for (const ETProductType &type : bookTypes) {
        QVERIFY2(type.category() == ETProductType::FotoBookCategory, qPrintable(type.name()));
        QVERIFY2(!type.usablePrintSize().isEmpty(), qPrintable(type.name()));
        // A next larger book can be offered only if the type has at least two; the page price text
        // checked next has to mention it.
        QVERIFY2(registry->fotoBookProductsOfType(type).size() >= 2, qPrintable(type.name()));
        QVERIFY2(registry->productForType(type)->pagePriceText().contains(QStringLiteral("weitere")),
                 qPrintable(type.name()));
    }

    // The configured default print exists, and every key account has products.
    const ETProductAbstract *defaultPrint = registry->defaultImageProduct(1);
    QVERIFY(defaultPrint);
    QCOMPARE(defaultPrint->formatId(), ETApplicationConfig::instance()->defaultImageSize());
    QCOMPARE(defaultPrint->keyAccountType(), quint32(1));
    // Both questions are needed, since containsKeyAccount() is false for an account that holds
    // print fun products only.
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        QVERIFY2(registry->containsKeyAccount(id) || registry->hasPrintFunProduct(id), qPrintable(QString::number(id)));
    QVERIFY(registry->imageDvdProduct(1));
    // Mask 1 without exactType brings in the posters too. They follow the numbered prints, and
    // being equally long they are ordered by their text.
    QCOMPARE(registry->productNames(1, false, 7),
             QStringList({QStringLiteral("9x13 cm"), QStringLiteral("10x15 cm"), QStringLiteral("13x18 cm"),
                          QStringLiteral("20x30 cm"), QStringLiteral("Poster 30x45"), QStringLiteral("Poster 50x75")}));
}

// Registers the class with the test runner. The moc include after it is required because a class
// with Q_OBJECT is defined in a source file, not in a header.
LUMO_TEST(TestProductRegistry)
#include "tst_productregistry.moc"
