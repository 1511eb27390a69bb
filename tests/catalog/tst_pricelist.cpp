/*
 * Pins down how price lists answer and how products use them. A price entry covers one or all
 * discount levels, a group of input sources and a group of delivery types; ETPriceList finds the
 * price for a level by falling back to the nearest lower level that has an entry. TestPriceList
 * feeds it XML or single entries and compares the answers, among others with ExpandedPrices, a
 * plain written-out model. TestProductAbstract puts such a list into a product and adds the
 * choices kept in the shared ETOrderGroup. Both renew their resource folder around each test, as
 * reading prices also reports to the shared ETTransferConfig.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etpriceclass.h"
#include "catalog/etpricelist.h"
#include "catalog/etproductabstract.h"
#include "catalog/ettransferconfig.h"
#include "core/etxmlconfig.h"
#include "order/etordergroup.h"

#include <QDomDocument>
#include <QRandomGenerator>

using LumoTest::parseElement;

namespace {

ETPriceList readFixture(const QString &name)
{
    ETPriceList prices;
    prices.readPriceList(readXmlFile(QFileInfo(LumoTest::dataPath(QStringLiteral("catalog/") + name))));
    return prices;
}

// The lists as the price entries define them: every entry written out for each level,
// input source and delivery type it stands for. The stored form must answer alike.
class ExpandedPrices
{
public:
    // Expands one entry the way its attributes define it: an empty attribute means everything it
    // can cover, and an input or delivery other than 0 and 1 leaves that list empty and so adds
    // nothing. A bare entry writes 4 inputs x 5 deliveries x 100 levels = 2000 keys. Levels are
    // taken as given, without the limits that levelsOutsideTheTableStayInPlace() checks, so
    // callers must pass levels from 0 to 999. A later entry overwrites an earlier one under the
    // same key.
    void add(const QString &level, const QString &input, const QString &delivery, const ETPriceList::Entry &value)
    {
        // Input source 0 also stands for the asynchronous source 2 and for -1, while the CD (1) is
        // separate. Source 2 can be looked up but not named in an entry.
        QList<int> inputs;
        if (input.isEmpty())
            inputs = {0, 2, -1, 1};
        else if (input == QLatin1String("0"))
            inputs = {0, 2, -1};
        else if (input == QLatin1String("1"))
            inputs = {1};
        // The two delivery classes: 0 is the store alone, 1 covers the types 3, 1, 2 and 12.
        QList<int> deliveries;
        if (delivery.isEmpty())
            deliveries = {0, 3, 1, 2, 12};
        else if (delivery == QLatin1String("0"))
            deliveries = {0};
        else if (delivery == QLatin1String("1"))
            deliveries = {3, 1, 2, 12};
        QList<int> levels;
        if (level.isEmpty()) {
            for (int l = 0; l < 100; ++l)
                levels.append(l);
        } else {
            levels = {level.toInt()};
        }
        for (int i : inputs)
            for (int d : deliveries)
                for (int l : levels)
                    m_entries.insert(ETPriceList::key(d, i, l), value);
    }

    // Walks down from the wanted level to 0 and returns the first hit; with entries at 0 and 10,
    // level 57 gives the one at 10. A negative level skips the loop and finds nothing. The pointer
    // leads into the map, so use it before the next add().
    const ETPriceList::Entry *lookup(int input, int delivery, int level) const
    {
        for (int l = level; l >= 0; --l) {
            const auto found = m_entries.constFind(ETPriceList::key(delivery, input, l));
            if (found != m_entries.constEnd())
                return &found.value();
        }
        return nullptr;
    }

    bool contains(qint32 key) const { return m_entries.contains(key); }

private:
    QMap<qint32, ETPriceList::Entry> m_entries;
};

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, and for a slot with a _data
// partner around each of its rows.
class TestPriceList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void lookup_data();
    void lookup();
    void deliveryClassPricesButExactArticles();
    void entryWithoutAttributesCoversEverything();
    void unknownInputOrDeliveryAddsNothing();
    void laterEntriesWin();
    void levelsOutsideTheTableStayInPlace_data();
    void levelsOutsideTheTableStayInPlace();
    void readingTellsPaymentConfiguration_data();
    void readingTellsPaymentConfiguration();
    void storedFormAnswersLikeExpandedList();
    void copiesShareUntilChanged();
    void maxDiscountLevel_data();
    void maxDiscountLevel();
    void monotonicCheck_data();
    void monotonicCheck();
    void priceClass_data();
    void priceClass();
    void priceClassAssignKeepsValueOnBadText();

private:
    std::unique_ptr<CatalogResources> m_resources;
};

void TestPriceList::init()
{
    // Reading prices tells the payment configuration what exists; keep that in a folder
    // of the test's own.
    m_resources = std::make_unique<CatalogResources>();
    QVERIFY(m_resources->copyShipped(QStringLiteral("paymentinfo.xml")));
}

void TestPriceList::cleanup()
{
    // Destroyed here rather than by the next init(): there make_unique would build the new
    // resources first, and the assignment would then tear down the old ones after the new set-up.
    m_resources.reset();
}

void TestPriceList::keys_data()
{
    QTest::addColumn<int>("delivery");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("key");
    // A key is delivery * 1000000 + input * 1000 + level, so CD post level 7 is 3000000 + 1000 + 7
    // = 3001007, and source -1 can give negative keys.
    QTest::newRow("online store level 0") << 0 << 0 << 0 << 0;
    QTest::newRow("CD post level 7") << 3 << 1 << 7 << 3001007;
    QTest::newRow("input -1 makes the middle term negative") << 0 << -1 << 5 << -995;
    QTest::newRow("external debit") << 12 << 2 << 99 << 12002099;
}

void TestPriceList::keys()
{
    QFETCH(int, delivery);
    QFETCH(int, input);
    QFETCH(int, level);
    QFETCH(int, key);
    // key() takes the delivery type first, while price(), artId() and setEntry() take the input
    // source first; swapped arguments compile without complaint.
    QCOMPARE(ETPriceList::key(delivery, input, level), key);
}

void TestPriceList::lookup_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("delivery");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("artId");
    QTest::addColumn<int>("makerArtId");
    QTest::newRow("exact level 0") << 0 << 0 << 0 << 900 << 100 << 500;
    QTest::newRow("falls back to level 0") << 0 << 0 << 5 << 900 << 100 << 500;
    QTest::newRow("exact level 10") << 0 << 0 << 10 << 800 << 110 << 510;
    // No level from 11 to 57 has an entry, so the search ends at 10 and gives 800, not the 900 of
    // level 0.
    QTest::newRow("level 57 answers level 10") << 0 << 0 << 57 << 800 << 110 << 510;
    QTest::newRow("level 99") << 0 << 0 << 99 << 800 << 110 << 510;
    QTest::newRow("online entries serve input -1") << -1 << 0 << 3 << 900 << 100 << 500;
    QTest::newRow("online entries serve asynchronous") << 2 << 0 << 12 << 800 << 110 << 510;
    QTest::newRow("post class entry for bill") << 0 << 3 << 0 << 950 << 200 << 600;
    QTest::newRow("post class entry for external debit") << 0 << 12 << 40 << 950 << 200 << 600;
    QTest::newRow("CD store") << 1 << 0 << 4 << 700 << 300 << 700;
    // A miss is -1 for the price and for makerArtId but 0 for artId, so callers have to test them
    // differently.
    QTest::newRow("no CD post price") << 1 << 3 << 0 << -1 << 0 << -1;
    QTest::newRow("negative level finds nothing") << 0 << 0 << -1 << -1 << 0 << -1;
    QTest::newRow("unknown delivery type") << 0 << 5 << 0 << -1 << 0 << -1;
}

void TestPriceList::lookup()
{
    QFETCH(int, input);
    QFETCH(int, delivery);
    QFETCH(int, level);
    QFETCH(int, price);
    QFETCH(int, artId);
    QFETCH(int, makerArtId);
    const ETPriceList prices = readFixture(QStringLiteral("prices-levels.xml"));
    QCOMPARE(prices.price(input, delivery, level), price);
    QCOMPARE(prices.artId(input, delivery, level), artId);
    QCOMPARE(prices.makerArtId(input, delivery, level), makerArtId);
}

void TestPriceList::deliveryClassPricesButExactArticles()
{
    ETPriceList prices;
    // Only delivery type 3 gets a post entry, so 12 has no article of its own. priceForDelivery()
    // still gives 450, since it prices by delivery class, while artId() needs the exact type and
    // gives 0.
    prices.setEntry(0, 3, 0, 450, 77, 78);
    prices.setEntry(0, 0, 0, 400, 66, 67);
    QCOMPARE(prices.priceForDelivery(0, 12, 0), 450);
    QCOMPARE(prices.artId(0, 12, 0), 0);
    QCOMPARE(prices.priceForDelivery(0, 0, 0), 400);
    // Delivery type -1 means that none is chosen: the larger of store 400 and post 450 is used,
    // and once the store price rises to 500, that one.
    QCOMPARE(prices.priceForDelivery(0, -1, 0), 450);
    prices.setEntry(0, 0, 0, 500, 66, 67);
    QCOMPARE(prices.priceForDelivery(0, -1, 0), 500);
    QCOMPARE(prices.priceForDelivery(1, -1, 0), -1);
}

void TestPriceList::entryWithoutAttributesCoversEverything()
{
    ETPriceList prices;
    prices.readPriceList(parseElement("<prices><p/></prices>"));
    for (int input : {-1, 0, 1, 2}) {
        for (int delivery : {0, 1, 2, 3, 12}) {
            for (int level = 0; level < 100; ++level) {
                const qint32 key = ETPriceList::key(delivery, input, level);
                QVERIFY2(prices.contains(key), qPrintable(QString::number(key)));
                const ETPriceList::Entry entry = prices.entry(key);
                // A missing price attribute reads as 0, a real price, and not as the -1 of a
                // missing entry.
                QCOMPARE(entry.price, 0);
                QCOMPARE(entry.artId, 0);
                QCOMPARE(entry.makerArtId, 0);
            }
            // The entry covers exactly levels 0 to 99. Level 100 would still get a price through
            // the fall-back to 99, but contains() asks for the stored key.
            QVERIFY(!prices.contains(ETPriceList::key(delivery, input, 100)));
            QVERIFY(!prices.contains(ETPriceList::key(delivery, input, -1)));
        }
    }
    QVERIFY(!prices.contains(ETPriceList::key(4, 0, 0)));
    QCOMPARE(prices.price(0, 0, 57), 0);
}

void TestPriceList::unknownInputOrDeliveryAddsNothing()
{
    ETPriceList prices;
    // 2 and 3 are valid in lookups but not in entries: source 2 is reached through input_source 0
    // and delivery type 3 through delivery_type 1. One unknown attribute is enough to drop the
    // entry, though the other is left out and would cover everything.
    prices.readPriceList(parseElement("<prices><p input_source=\"2\" price=\"5\"/>"
                                      "<p delivery_type=\"3\" price=\"5\"/></prices>"));
    QVERIFY(prices.isEmpty());
    QCOMPARE(prices.price(2, 0, 0), -1);
}

void TestPriceList::laterEntriesWin()
{
    ETPriceList prices;
    prices.readPriceList(parseElement("<prices>"
                                      "<p discount_level=\"3\" input_source=\"0\" delivery_type=\"0\" price=\"30\"/>"
                                      "<p input_source=\"0\" delivery_type=\"0\" price=\"99\"/>"
                                      "<p discount_level=\"5\" input_source=\"0\" delivery_type=\"0\" price=\"50\"/>"
                                      "</prices>"));
    // The level-3 entry was overwritten by the later all-levels entry.
    QCOMPARE(prices.price(0, 0, 3), 99);
    QCOMPARE(prices.price(0, 0, 5), 50);
    // Level 6 does not fall back to the 50 at level 5, because the all-levels entry gave level 6
    // its own 99.
    QCOMPARE(prices.price(0, 0, 6), 99);
    // A second "prices" element read into the same list wins as well.
    prices.readPriceList(parseElement("<prices><p discount_level=\"6\" input_source=\"0\" delivery_type=\"0\" "
                                      "price=\"60\"/></prices>"));
    QCOMPARE(prices.price(0, 0, 6), 60);
    // Reading adds to what is there: 60 replaced the 99 at level 6 alone, and level 7 keeps its
    // own.
    QCOMPARE(prices.price(0, 0, 7), 99);
}

// A level has three digits in the key, so it has to stay within 0 to 999 or it would spill into
// the digits of the source or delivery type. Levels outside are moved to the nearest end: 1000 and
// 1000000 land at 999, -1 and -1000 at 0.
void TestPriceList::levelsOutsideTheTableStayInPlace_data()
{
    QTest::addColumn<QByteArray>("entry");
    // Where the entry must land: input sources, delivery types and level.
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<QList<int>>("deliveries");
    QTest::addColumn<int>("level");

    const QList<int> online{0, 2, -1};
    const QList<int> post{3, 1, 2, 12};
    QTest::newRow("level 999, the last in place")
        << QByteArray("discount_level=\"999\" input_source=\"0\" delivery_type=\"0\"") << online << QList<int>{0}
        << 999;
    QTest::newRow("level 1000 would be the CD's level 0")
        << QByteArray("discount_level=\"1000\" input_source=\"0\" delivery_type=\"0\"") << online << QList<int>{0}
        << 999;
    QTest::newRow("level a million would be the next delivery type")
        << QByteArray("discount_level=\"1000000\" input_source=\"0\" delivery_type=\"0\"") << online
        << QList<int>{0} << 999;
    // Without the limit, key(3, 1, -1) = 3000000 + 1000 - 1 = 3000999 = key(3, 0, 999), a level of
    // the online post prices.
    QTest::newRow("level -1 would be the online level 999")
        << QByteArray("discount_level=\"-1\" input_source=\"1\" delivery_type=\"1\"") << QList<int>{1} << post << 0;
    QTest::newRow("level -1000 would be the input source below")
        << QByteArray("discount_level=\"-1000\" input_source=\"0\" delivery_type=\"0\"") << online << QList<int>{0}
        << 0;
}

void TestPriceList::levelsOutsideTheTableStayInPlace()
{
    QFETCH(QByteArray, entry);
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, deliveries);
    QFETCH(int, level);
    ETPriceList prices;
    // Three regular entries at level 0 surround the odd one, so a misplaced key shows up as a
    // changed answer; CD post is left without a price and has to answer -1. The odd entry comes
    // last, so it wins where it lands, and no other entry uses its price 5 or its art_id 99.
    prices.readPriceList(parseElement("<prices>"
                                      "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"100\" art_id=\"1\"/>"
                                      "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"1\" price=\"300\" art_id=\"3\"/>"
                                      "<p discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"1990\" art_id=\"11\"/>"
                                      "<p "
                                      + entry + " price=\"5\" art_id=\"99\"/></prices>"));
    for (int input : {-1, 0, 1, 2}) {
        for (int delivery : {0, 1, 2, 3, 12}) {
            const bool isOnline = input != 1;
            // What the three entries in place answer.
            const int price = delivery == 0 ? (isOnline ? 100 : 1990) : (isOnline ? 300 : -1);
            const int artId = delivery == 0 ? (isOnline ? 1 : 11) : (isOnline ? 3 : 0);
            const bool landed = inputs.contains(input) && deliveries.contains(delivery);
            // These levels tell the two ends apart: an entry moved to level 0 shows at all three,
            // one moved to 999 shows only at 999.
            for (int lookup : {0, 99, 999}) {
                const QByteArray where = QStringLiteral("input %1 delivery %2 level %3").arg(input).arg(delivery).arg(lookup).toLatin1();
                const bool hit = landed && lookup >= level;
                QVERIFY2(prices.price(input, delivery, lookup) == (hit ? 5 : price), where);
                QVERIFY2(prices.artId(input, delivery, lookup) == (hit ? 99 : artId), where);
            }
        }
    }
}

void TestPriceList::readingTellsPaymentConfiguration_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QList<bool>>("flags");
    QTest::newRow("no attributes") << QByteArray("<p/>") << QList<bool>{true, true, true, true};
    QTest::newRow("CD store") << QByteArray("<p input_source=\"1\" delivery_type=\"0\"/>")
                              << QList<bool>{false, true, true, false};
    QTest::newRow("online post") << QByteArray("<p input_source=\"0\" delivery_type=\"1\"/>")
                                 << QList<bool>{true, false, false, true};
    QTest::newRow("unknown input source") << QByteArray("<p input_source=\"2\" delivery_type=\"7\"/>")
                                          << QList<bool>{false, false, false, false};
}

void TestPriceList::readingTellsPaymentConfiguration()
{
    QFETCH(QByteArray, entry);
    QFETCH(QList<bool>, flags);
    ETPriceList prices;
    // Reading has a side effect on the shared payment configuration. The flags expected to be
    // false can hold only if they start cleared for each row, so the rows depend on the new set-up
    // in init(). Their order is online, CD, delivery class 0, delivery class 1.
    prices.readPriceList(parseElement("<prices>" + entry + "</prices>"));
    const ETTransferConfig *config = ETTransferConfig::instance();
    QCOMPARE(QList<bool>({config->hasOnlinePrices(), config->hasCdPrices(), config->hasDeliveryClass0Prices(),
                          config->hasDeliveryClass1Prices()}),
             flags);
}

void TestPriceList::storedFormAnswersLikeExpandedList()
{
    // Random sequences of entries of every shape, compared key by key and lookup by lookup
    // with the fully written-out list.
    const QStringList levels = {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("7"),
                                QStringLiteral("50"), QStringLiteral("99"), QStringLiteral("120")};
    const QStringList inputs = {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    const QStringList deliveries = {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x")};
    QRandomGenerator random(4711);
    for (int round = 0; round < 40; ++round) {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("prices"));
        document.appendChild(root);
        ExpandedPrices expected;
        const int count = 1 + random.bounded(8);
        for (int i = 0; i < count; ++i) {
            const QString level = levels.at(random.bounded(levels.size()));
            const QString input = inputs.at(random.bounded(inputs.size()));
            const QString delivery = deliveries.at(random.bounded(deliveries.size()));
            const ETPriceList::Entry value{int(random.bounded(1000)), int(random.bounded(1000)),
                                           int(random.bounded(1000))};
            // The child is called price here and p in the other tests: the attributes decide, not
            // the tag.
            QDomElement child = document.createElement(QStringLiteral("price"));
            if (!level.isEmpty())
                child.setAttribute(QStringLiteral("discount_level"), level);
            if (!input.isEmpty())
                child.setAttribute(QStringLiteral("input_source"), input);
            if (!delivery.isEmpty())
                child.setAttribute(QStringLiteral("delivery_type"), delivery);
            child.setAttribute(QStringLiteral("art_id"), value.artId);
            child.setAttribute(QStringLiteral("lumo_art_id"), value.makerArtId);
            child.setAttribute(QStringLiteral("price"), value.price);
            root.appendChild(child);
            expected.add(level, input, delivery, value);
        }
        ETPriceList prices;
        prices.readPriceList(root);
        for (int input : {-1, 0, 1, 2}) {
            for (int delivery : {0, 1, 2, 3, 12}) {
                // Each level used above is probed together with its neighbours, such as 49, 50 and
                // 51, to catch a boundary that is off by one; 500 checks the fall-back far above
                // the last entry.
                for (int level : {-1, 0, 1, 2, 6, 7, 8, 49, 50, 51, 98, 99, 100, 119, 120, 121, 500}) {
                    const ETPriceList::Entry *want = expected.lookup(input, delivery, level);
                    const QByteArray where = QStringLiteral("round %1 input %2 delivery %3 level %4")
                                                 .arg(round).arg(input).arg(delivery).arg(level).toLatin1();
                    QVERIFY2(prices.price(input, delivery, level) == (want ? want->price : -1), where);
                    QVERIFY2(prices.artId(input, delivery, level) == (want ? want->artId : 0), where);
                    QVERIFY2(prices.makerArtId(input, delivery, level) == (want ? want->makerArtId : -1), where);
                    // price() falls back and contains() does not, so this also tells levels that
                    // are stored from levels that merely inherit. For level -1 the key runs into
                    // the source below, for instance key(0, 1, -1) = 999, and both sides must
                    // still agree.
                    const qint32 key = ETPriceList::key(delivery, input, level);
                    QVERIFY2(prices.contains(key) == expected.contains(key), where);
                }
            }
        }
    }
}

void TestPriceList::copiesShareUntilChanged()
{
    ETPriceList original;
    original.setEntry(0, 0, 0, 100, 1, 2);
    ETPriceList copy = original;
    QCOMPARE(copy.price(0, 0, 0), 100);
    copy.setEntry(0, 0, 0, 200, 1, 2);
    QCOMPARE(original.price(0, 0, 0), 100);
    QCOMPARE(copy.price(0, 0, 0), 200);
    copy.clear();
    QVERIFY(copy.isEmpty());
    QVERIFY(!original.isEmpty());
}

// The expected value is the highest level, up to 99, at which a price above 0 is still found, with
// a positive level-0 price as the condition. CD by post does not count.
void TestPriceList::maxDiscountLevel_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<int>("maxLevel");
    QTest::newRow("positive level-0 price reaches 99 by fall-back")
        << QByteArray("<p discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"100\"/>") << 99;
    QTest::newRow("no level-0 price") << QByteArray("<p discount_level=\"2\" price=\"100\"/>") << 0;
    QTest::newRow("free product") << QByteArray("<p price=\"0\"/>") << 0;
    // Levels 1 to 20 fall back to 100; the 0 at level 21 ends the range, so the result is 20.
    QTest::newRow("price ends at level 20")
        << QByteArray("<p discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"100\"/>"
                      "<p discount_level=\"21\" input_source=\"1\" delivery_type=\"0\" price=\"0\"/>")
        << 20;
    QTest::newRow("only a CD post price") << QByteArray("<p input_source=\"1\" delivery_type=\"1\" price=\"5\"/>") << 0;
}

void TestPriceList::maxDiscountLevel()
{
    QFETCH(QByteArray, entries);
    QFETCH(int, maxLevel);
    ETPriceList prices;
    prices.readPriceList(parseElement("<prices>" + entries + "</prices>"));
    QCOMPARE(prices.maxDiscountLevel(), maxLevel);
}

void TestPriceList::monotonicCheck_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("priceValues");
    QTest::addColumn<int>("levelCount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("warning");
    // levelCount is the highest level looked at and not a number of levels: with 1 the row
    // "rising" still compares level 0 with level 1. Equal neighbours such as 900 and 900 pass.
    QTest::newRow("falling") << QList<int>{0, 1, 2} << QList<int>{900, 900, 850} << 2 << true << QString();
    QTest::newRow("rising") << QList<int>{0, 1} << QList<int>{900, 950} << 1 << false
                            << QStringLiteral("Preis nicht monoton fallend");
    QTest::newRow("no level 0") << QList<int>{1} << QList<int>{900} << 1 << false
                                << QStringLiteral("Rabattstufe 0 fehlt");
    // Levels 1 and 2 inherit 900, 4 and 5 inherit 800, so the sequence 900, 900, 900, 800, 800,
    // 800 does not rise.
    QTest::newRow("hole filled by fall-back") << QList<int>{0, 3} << QList<int>{900, 800} << 5 << true << QString();
    QTest::newRow("negative level count") << QList<int>{} << QList<int>{} << -1 << true << QString();
}

void TestPriceList::monotonicCheck()
{
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, priceValues);
    QFETCH(int, levelCount);
    QFETCH(bool, ok);
    QFETCH(QString, warning);
    ETPriceList prices;
    for (int i = 0; i < levels.size(); ++i)
        prices.setEntry(0, 0, levels.at(i), priceValues.at(i), 1, 1);
    // ignoreMessage() has to come before the call and is also an expectation: the test fails if
    // the warning does not appear.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(prices.checkPricesMonotonic(0, 0, levelCount), ok);
}

void TestPriceList::priceClass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("endsWithZero");
    QTest::newRow("free content") << QStringLiteral("10") << QStringLiteral("10") << true;
    QTest::newRow("priced content") << QStringLiteral("11") << QStringLiteral("11") << false;
    // Only texts of exactly two characters are kept. Others leave the value empty, and
    // endsWithZero() is false even for the text 0 because it looks at the stored value.
    QTest::newRow("three characters") << QStringLiteral("100") << QString() << false;
    QTest::newRow("one character") << QStringLiteral("0") << QString() << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestPriceList::priceClass()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, endsWithZero);
    const ETPriceClass priceClass(text);
    QCOMPARE(priceClass.toString(), stored);
    QCOMPARE(priceClass.endsWithZero(), endsWithZero);
    const ETPriceClass copy = priceClass;
    QCOMPARE(copy.toString(), stored);
}

void TestPriceList::priceClassAssignKeepsValueOnBadText()
{
    ETPriceClass priceClass(QStringLiteral("01"));
    // assign() rejects a text of the wrong length and keeps 01, whereas the constructor has no
    // earlier value and ends up empty.
    priceClass.assign(QStringLiteral("5"));
    QCOMPARE(priceClass.toString(), QStringLiteral("01"));
    priceClass.assign(QStringLiteral("20"));
    QCOMPARE(priceClass.toString(), QStringLiteral("20"));
}

LUMO_TEST(TestPriceList)

namespace {

// Online store costs 29 from level 0 and 19 from level 5, online post 35, CD store 25, and there
// is no CD post price. The art_id values all differ, so a test can tell which entry answered.
const QByteArray PrintElement = "<product format_id=\"11\" visible_name=\"Abzug 10x15 &amp; mehr\">"
                                "<prices>"
                                "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"29\" art_id=\"110\"/>"
                                "<p discount_level=\"5\" input_source=\"0\" delivery_type=\"0\" price=\"19\" art_id=\"115\"/>"
                                "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"1\" price=\"35\" art_id=\"120\"/>"
                                "<p discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"25\" art_id=\"130\"/>"
                                "</prices>"
                                "<order_txt_lines head=\"[PHOTOPRODUCT]\"><l>TYPE=PRINT10</l><l>SCALE=10x15</l></order_txt_lines>"
                                "</product>";

// A product kind whose prices do not follow the discount level (as the image DVD).
class FlatProduct : public ETProductAbstract
{
public:
    FlatProduct(int keyAccountId, const QDomElement &element)
        : ETProductAbstract(keyAccountId, element)
    {
        // Has to come after the base constructor, which leaves ListProductFlags set. With no flags
        // price() stays at level 0 and artId() follows the level, the reverse of a list product.
        setFlags(0);
    }
};

} // namespace

class TestProductAbstract : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsElement();
    void formatIdDefaults_data();
    void formatIdDefaults();
    void orderTextWithoutLines();
    void priceFollowsLevelArticleDoesNot_data();
    void priceFollowsLevelArticleDoesNot();
    void basketChoicesPriceTheProduct();
    void maxPriceAndPriceText();
    void missingPriceHasNoText();
    void orderable_data();
    void orderable();
    void pricesStayApartPerKeyAccount();
    void repeatedElementAddsPricesReloadReplaces();
    void copySharesPrices();
    void checkPricesLogsFailingWays();
    void nullProduct();

private:
    std::unique_ptr<CatalogResources> m_resources;
};

void TestProductAbstract::init()
{
    m_resources = std::make_unique<CatalogResources>();
    for (const char *name : {"paymentinfo.xml", "default.xml", "currencies.xml", "transferlist.1.xml", "transferlist.2.xml"})
        QVERIFY(m_resources->copyShipped(QLatin1String(name)));
    // The chosen delivery type and input source live in a shared object, which
    // basketChoicesPriceTheProduct() changes; without the reset here and in cleanup() the prices
    // of later tests would depend on it.
    ETOrderGroup::resetForTests();
}

void TestProductAbstract::cleanup()
{
    m_resources.reset();
    ETOrderGroup::resetForTests();
}

void TestProductAbstract::readsElement()
{
    const ETProductAbstract product(1, parseElement(PrintElement));
    QCOMPARE(product.visibleName(), QStringLiteral("Abzug 10x15 & mehr"));
    QCOMPARE(product.keyAccountId(), 1);
    QCOMPARE(product.formatId(), 11);
    QCOMPARE(product.flags(), ETProductAbstract::ListProductFlags);
    QCOMPARE(product.orderTxtHead(), QStringLiteral("[PHOTOPRODUCT]"));
    QCOMPARE(product.orderTxtType(), QStringLiteral("PRINT10"));
    // The name is matched without regard to case but in full: scale finds SCALE=10x15, SCAL finds
    // nothing.
    QCOMPARE(product.orderTxtValue(QStringLiteral("scale")), QStringLiteral("10x15"));
    QCOMPARE(product.orderTxtValue(QStringLiteral("SCAL")), QString());
    // Head first, then the lines from the element, then a DESCRIPTION line made from the visible
    // name. orderTxtKey() joins the same lines with hyphens, so a change to one of them changes
    // the key.
    QCOMPARE(product.orderTxtLines(),
             QStringList({QStringLiteral("[PHOTOPRODUCT]"), QStringLiteral("TYPE=PRINT10"), QStringLiteral("SCALE=10x15"),
                          QStringLiteral("DESCRIPTION=Abzug 10x15 & mehr")}));
    QCOMPARE(product.orderTxtKey(), QStringLiteral("[PHOTOPRODUCT]-TYPE=PRINT10-SCALE=10x15-DESCRIPTION=Abzug 10x15 & mehr"));
    QCOMPARE(product.htmlTextLines(), QStringList({QStringLiteral("Abzug 10x15 &amp; mehr")}));
    QCOMPARE(product.keyAccountType(), quint32(1));
    QVERIFY(!product.isPrintFun());
    QCOMPARE(product.printSize(), QSize(-1, -1));
    QVERIFY(!product.downloadInfo());
}

void TestProductAbstract::formatIdDefaults_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<int>("formatId");
    QTest::newRow("absent") << QByteArray() << -1;
    QTest::newRow("no number") << QByteArray("format_id=\"elf\"") << -1;
    QTest::newRow("zero") << QByteArray("format_id=\"0\"") << 0;
}

void TestProductAbstract::formatIdDefaults()
{
    QFETCH(QByteArray, attribute);
    QFETCH(int, formatId);
    const ETProductAbstract product(1, parseElement("<product " + attribute + "/>"));
    QCOMPARE(product.formatId(), formatId);
}

void TestProductAbstract::orderTextWithoutLines()
{
    const ETProductAbstract product(1, parseElement("<product visible_name=\"Tasse\"/>"));
    QCOMPARE(product.orderTxtLines(), QStringList({QString(), QStringLiteral("DESCRIPTION=Tasse")}));
    QCOMPARE(product.orderTxtType(), QString());
}

void TestProductAbstract::priceFollowsLevelArticleDoesNot_data()
{
    QTest::addColumn<bool>("followsLevel");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("artId");
    // Price and article treat the level in opposite ways. At level 7 the list product takes price
    // 19 from the level-5 entry but article 110 from level 0; the flat product takes 29 from level
    // 0 but article 115 from the level-5 entry.
    QTest::newRow("priced by level, level 0") << true << 0 << 29 << 110;
    QTest::newRow("priced by level, level 7") << true << 7 << 19 << 110;
    QTest::newRow("flat price, level 7") << false << 7 << 29 << 115;
    QTest::newRow("flat price, level 3") << false << 3 << 29 << 110;
}

void TestProductAbstract::priceFollowsLevelArticleDoesNot()
{
    QFETCH(bool, followsLevel);
    QFETCH(int, level);
    QFETCH(int, price);
    QFETCH(int, artId);
    const QDomElement element = parseElement(PrintElement);
    std::unique_ptr<ETProductAbstract> product = followsLevel ? std::make_unique<ETProductAbstract>(1, element)
                                                              : std::make_unique<FlatProduct>(1, element);
    // The product takes the level first, then input source and delivery type, unlike ETPriceList,
    // where the level comes last.
    QCOMPARE(product->price(level, 0, 0), price);
    QCOMPARE(product->artId(level, 0, 0), artId);
}

void TestProductAbstract::basketChoicesPriceTheProduct()
{
    // The overload with only a level takes source and delivery type from the order group at the
    // time of the call, so one product changes its price as the choices change.
    const ETProductAbstract product(1, parseElement(PrintElement));
    // No delivery chosen yet: the larger of store and post.
    QCOMPARE(product.price(0), 35);
    ETOrderGroup::instance()->setDeliveryType(0);
    QCOMPARE(product.price(5), 19);
    ETOrderGroup::instance()->setDeliveryType(12);
    QCOMPARE(product.price(0), 35);
    QCOMPARE(product.artId(0), 120);
    ETOrderGroup::instance()->setInputSource(1);
    // Delivery is set back to the store, because the CD has no post price in PrintElement.
    ETOrderGroup::instance()->setDeliveryType(0);
    QCOMPARE(product.price(0), 25);
    QCOMPARE(product.artIdAtOrderLevel(), 130);
}

void TestProductAbstract::maxPriceAndPriceText()
{
    const ETProductAbstract product(1, parseElement(PrintElement));
    QCOMPARE(product.maxPrice(0), 35);
    // Level 5 lowers the store price to 19, but post still costs 35 and the larger counts.
    QCOMPARE(product.maxPrice(5), 35);
    QCOMPARE(product.priceText(false, false), QStringLiteral("0,35"));
    QCOMPARE(product.priceText(false, true), QStringLiteral("0,35*"));
    QVERIFY(product.priceText(true, false).contains(QStringLiteral("0,35")));
}

void TestProductAbstract::missingPriceHasNoText()
{
    const ETProductAbstract product(1, parseElement("<product visible_name=\"ohne Preis\"/>"));
    QCOMPARE(product.maxPrice(0), -1);
    // A price of -1 must not be formatted as an amount; the text stays empty, without even the
    // asterisk.
    QCOMPARE(product.priceText(false, true), QString());
    QCOMPARE(product.priceText(true, false), QString());
}

void TestProductAbstract::orderable_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("orderable");
    // What counts is an article for the store, online or on CD. This entry has no price attribute
    // and passes, while the last row has a price but no article and fails.
    QTest::newRow("online store article") << QByteArray("<p input_source=\"0\" delivery_type=\"0\" art_id=\"5\"/>") << true;
    QTest::newRow("CD store article") << QByteArray("<p input_source=\"1\" delivery_type=\"0\" art_id=\"5\"/>") << true;
    QTest::newRow("post article only") << QByteArray("<p input_source=\"0\" delivery_type=\"1\" art_id=\"5\"/>") << false;
    QTest::newRow("price without article") << QByteArray("<p price=\"100\"/>") << false;
}

void TestProductAbstract::orderable()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, orderable);
    const ETProductAbstract product(1, parseElement("<product><prices>" + entry + "</prices></product>"));
    QCOMPARE(product.isOrderable(), orderable);
}

void TestProductAbstract::pricesStayApartPerKeyAccount()
{
    // The same format id in the lists of two key accounts: two products, each with the
    // prices of its own list.
    const ETProductAbstract prints(1, parseElement(PrintElement));
    QByteArray bookList = PrintElement;
    bookList.replace("price=\"29\"", "price=\"99\"");
    const ETProductAbstract other(2, parseElement(bookList));
    QVERIFY(prints.hasFormat(1, 11));
    QVERIFY(!prints.hasFormat(2, 11));
    QVERIFY(other.hasFormat(2, 11));
    QCOMPARE(prints.price(0, 0, 0), 29);
    QCOMPARE(other.price(0, 0, 0), 99);
    QCOMPARE(other.keyAccountType(), quint32(8));
}

void TestProductAbstract::repeatedElementAddsPricesReloadReplaces()
{
    ETProductAbstract product(1, parseElement(PrintElement));
    // addPrices() merges: 27 replaces 29 under the same key, and the CD price of 25 stays. After
    // replacePrices() below only the new entries are left, so the CD store then answers -1.
    product.addPrices(parseElement("<product format_id=\"11\"><prices>"
                                   "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"27\" art_id=\"111\"/>"
                                   "</prices></product>"));
    QCOMPARE(product.price(0, 0, 0), 27);
    QCOMPARE(product.price(0, 1, 0), 25);
    product.replacePrices(parseElement("<product format_id=\"11\"><prices>"
                                       "<p discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"26\"/>"
                                       "</prices></product>"));
    QCOMPARE(product.price(0, 0, 0), 26);
    QCOMPARE(product.price(0, 1, 0), -1);
}

void TestProductAbstract::copySharesPrices()
{
    const ETProductAbstract product(1, parseElement(PrintElement));
    ETProductAbstract copy(product);
    QCOMPARE(copy.price(0, 0, 0), 29);
    QCOMPARE(copy.orderTxtKey(), product.orderTxtKey());
    // Assignment takes over the key account and the empty price list of the new product, while the
    // original keeps its 29.
    copy = ETProductAbstract(2, QStringLiteral("Gutschein"));
    QCOMPARE(copy.keyAccountId(), 2);
    QCOMPARE(copy.price(0, 0, 0), -1);
    QCOMPARE(product.price(0, 0, 0), 29);
}

void TestProductAbstract::checkPricesLogsFailingWays()
{
    // Key account 1 has discount levels, so levels 0..3 are checked; the CD store price is
    // given at level 0 only and falls back, the online post price rises at level 2.
    const ETProductAbstract product(1, parseElement("<product visible_name=\"Test\"><prices>"
                                                    "<p input_source=\"0\" delivery_type=\"0\" price=\"30\"/>"
                                                    "<p input_source=\"1\" delivery_type=\"0\" discount_level=\"0\" price=\"30\"/>"
                                                    "<p input_source=\"0\" delivery_type=\"1\" discount_level=\"0\" price=\"30\"/>"
                                                    "<p input_source=\"0\" delivery_type=\"1\" discount_level=\"2\" price=\"40\"/>"
                                                    "</prices></product>"));
    // Needs a name, so that it lasts until checkPrices() has run; an unnamed temporary would be
    // gone at the end of this line.
    const LumoTest::DebugLinesOn debugLines;
    QTest::ignoreMessage(QtDebugMsg, "Prüfe Product Test");
    // Credit card and debit by post, online and asynchronous.
    for (const char *failing : {"^Untersuche net creditcardfail$", "^Untersuche net debitfail$",
                                "^Untersuche asynchron creditcardfail$", "^Untersuche asynchron debitfail$"}) {
        // One ignoreMessage() accounts for one message, so the same warning is expected four
        // times, once for each failing way. Store prices stay at 30 on all levels and add none.
        QTest::ignoreMessage(QtWarningMsg, "Preis nicht monoton fallend");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(failing)));
    }
    product.checkPrices();
}

void TestProductAbstract::nullProduct()
{
    ETProductAbstract *placeholder = ETProductAbstract::nullProduct();
    QCOMPARE(placeholder, ETProductAbstract::nullProduct());
    QVERIFY(placeholder->isNullProduct());
    QCOMPARE(placeholder->visibleName(), QStringLiteral("Null Product"));
    QCOMPARE(placeholder->flags(), 0);
    // The same visible name does not make a null product: isNullProduct() is true for the one
    // shared object, not for a look-alike.
    const ETProductAbstract other(1, QStringLiteral("Null Product"));
    QVERIFY(!other.isNullProduct());
}

LUMO_TEST(TestProductAbstract)
#include "tst_pricelist.moc"
