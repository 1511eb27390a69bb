/*
 * Checks how ETDiscountInfo turns a key account's transferlist XML into thresholds, quantity
 * minimums, fees and delivery ways. A typical test sets up a resource folder, writes the list into
 * it, builds a model, which reads the file in its constructor, and then compares the model's
 * answers. The folder and the file therefore have to exist before the model does. Expected log
 * messages are announced just before the call that emits them. The last tests turn to the shipped
 * lists and to the static functions that combine the models of several key accounts.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"

namespace {

// The number is part of the file name the model looks for, so it has to agree with the
// transferlist.7.xml that the tests write.
constexpr int KeyAccount = 7;

// Both arguments go into the XML unescaped, so callers pass ready markup. Without root attributes
// a blank stays before the closing bracket, which is still well-formed.
QByteArray transferList(const QByteArray &children, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\"?><transferlist " + rootAttributes + ">" + children + "</transferlist>";
}

// Gives levels 1 and 2 only, since level 0 is what an order has before it reaches a threshold.
// consistency() renames the tags by text replacement and so relies on the element name used here.
QByteArray thresholds(int first, int second)
{
    return "<threshold level=\"1\">" + QByteArray::number(first) + "</threshold><threshold level=\"2\">"
        + QByteArray::number(second) + "</threshold>";
}

// Fees 495, 295 and 0 at transfer levels 0, 1 and 2 for every payment way.
const QByteArray FallingFees = "<transfers>"
                               "<t discount_level=\"0\" price=\"495\" art_id=\"11\"/>"
                               "<t discount_level=\"1\" price=\"295\" art_id=\"12\"/>"
                               "<t discount_level=\"2\" price=\"0\" art_id=\"13\"/>"
                               "</transfers>";

// A resource folder with the shipped payment configuration, which the price reader asks.
class TransferListFolder : public CatalogResources
{
public:
    // Copying in the constructor puts the file in place before a test body can build its model.
    TransferListFolder() { copyShipped(QStringLiteral("paymentinfo.xml")); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, whose body then runs once for each row with a folder and a model of its own.
class TestDiscountInfo : public QObject
{
    Q_OBJECT

private slots:
    void transferLevels_data();
    void transferLevels();
    void quantityCountedModel();
    void zeroThresholdIsUnreachable();
    void thresholdLevelAttribute_data();
    void thresholdLevelAttribute();
    void outOfRangeQueriesWarn();
    void consistency_data();
    void consistency();
    void countStopsAboveTenThousand();
    void discountLevel_data();
    void discountLevel();
    void feesByDeliveryClass();
    void feeLevelsOutsideTheTableStayInPlace();
    void transferWays();
    void missingFileLeavesEmptyModel();
    void reloadKeepsTimestampWhenNewFileHasNone();
    void reportLogsConsistency();
    void shippedListsAreConsistent_data();
    void shippedListsAreConsistent();
    void modelsOfAllKeyAccounts();
};

// The rows sit on both sides of each threshold to show that the limit is inclusive: 2999 stays at
// level 0, while 3000 already reaches level 1.
void TestDiscountInfo::transferLevels_data()
{
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("fee");
    QTest::newRow("just below the first threshold") << qint64(2999) << 0 << 495;
    QTest::newRow("at the first threshold") << qint64(3000) << 1 << 295;
    QTest::newRow("between") << qint64(5999) << 1 << 295;
    QTest::newRow("at the second threshold") << qint64(6000) << 2 << 0;
    QTest::newRow("far above") << qint64(1000000) << 2 << 0;
    // This amount does not fit into a 32-bit int, which is why the column is qint64 and the
    // literal is converted before it is streamed.
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << 2 << 0;
    QTest::newRow("nothing spent") << qint64(0) << 0 << 495;
}

void TestDiscountInfo::transferLevels()
{
    QFETCH(qint64, spent);
    QFETCH(int, level);
    QFETCH(int, fee);
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList(thresholds(3000, 6000) + FallingFees)));
    const ETDiscountInfo model(KeyAccount);
    // The 999 pieces must not matter, because the list is not marked as discounted and money alone
    // decides. Were pieces counted, every row would end at level 0, as the list has no quantity
    // minimums.
    QCOMPARE(model.bestTransferLevel(spent, 999), level);
    // The level found is fed straight into the fee lookup, as in 3000 spent, level 1, fee 295.
    // FallingFees names no input source or delivery type, so its fees also hold for payment way 3.
    QCOMPARE(model.transferPrice(0, 3, model.bestTransferLevel(spent, 999)), fee);
    QCOMPARE(model.thresholdCount(), 2);
}

// The attribute discounted="yes" on the transfers element makes the two-argument
// bestTransferLevel() go by pieces instead of money, even when the element holds no fees.
void TestDiscountInfo::quantityCountedModel()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList(thresholds(3000, 6000) + "<homog_min level=\"1\">10</homog_min>"
                                         "<homog_min level=\"2\">50</homog_min>"
                                         "<transfers discounted=\"yes\"/>")));
    const ETDiscountInfo model(KeyAccount);
    QVERIFY(model.isQuantityCounted());
    QCOMPARE(model.bestTransferLevel(0, 10), 1);
    // A large amount does not help here: 9 pieces are one short of the first minimum of 10, so the
    // level stays 0.
    QCOMPARE(model.bestTransferLevel(1000000, 9), 0);
    QCOMPARE(model.bestTransferLevel(0, 50), 2);
    // The older form counts money whatever the model says.
    const LumoTest::DebugLinesOn debugLines;
    // ignoreMessage() not only swallows the message but fails the test if it never arrives, so the
    // deprecation notice is checked as well. It is a debug message, hence the debugLines object
    // before it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Deprecated: do not use bestTransferLevel")));
    QCOMPARE(model.bestTransferLevel(6000), 2);
}

// A threshold written as 0 would be met by any order. The model stores Unreachable instead and
// leaves the level out of thresholdCount().
void TestDiscountInfo::zeroThresholdIsUnreachable()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList("<threshold level=\"1\">0</threshold>")));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.threshold(1), ETDiscountInfo::Unreachable);
    QCOMPARE(model.thresholdCount(), 0);
    QCOMPARE(model.bestTransferLevel(1999999999, 0), 0);
    // Unreachable is still an ordinary number in the comparison: 1999999999 stays below it, but
    // 2000000000 reaches level 1.
    QCOMPARE(model.bestTransferLevel(2000000000, 0), 1);
}

// Valid threshold levels end at 99. A level that was never set answers 0, whereas one set to 0 or
// to unreadable text answers Unreachable, so the two cases can be told apart.
void TestDiscountInfo::thresholdLevelAttribute_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<int>("level1");
    QTest::addColumn<int>("level99");
    QTest::newRow("no level attribute sets level 1") << QByteArray("<threshold>4000</threshold>") << 4000 << 0;
    QTest::newRow("level 100 is ignored") << QByteArray("<threshold level=\"100\">4000</threshold>") << 0 << 0;
    QTest::newRow("level -1 is ignored") << QByteArray("<threshold level=\"-1\">4000</threshold>") << 0 << 0;
    QTest::newRow("level 99") << QByteArray("<threshold level=\"99\">4000</threshold>") << 0 << 4000;
    // The text is no number and reads as 0, which then becomes Unreachable just like a threshold
    // written as 0.
    QTest::newRow("malformed value reads 0") << QByteArray("<threshold level=\"1\">viel</threshold>")
                                             << ETDiscountInfo::Unreachable << 0;
}

void TestDiscountInfo::thresholdLevelAttribute()
{
    QFETCH(QByteArray, element);
    QFETCH(int, level1);
    QFETCH(int, level99);
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList(element)));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.threshold(1), level1);
    // Level 99 is read in every row to show that level 100 is dropped and not moved to the last
    // valid level. Fee levels behave differently, see feeLevelsOutsideTheTableStayInPlace().
    QCOMPARE(model.threshold(99), level99);
}

// A query outside 0 to 99 warns and answers 0. The texts are matched in full, umlauts included, so
// a new wording in the model has to be repeated here.
void TestDiscountInfo::outOfRangeQueriesWarn()
{
    TransferListFolder resources;
    const ETDiscountInfo model(KeyAccount);
    QTest::ignoreMessage(QtWarningMsg, "Ein myThreshold Level kann nicht größer gleich 100 bzw kleiner 0 sein");
    QCOMPARE(model.threshold(100), 0);
    // level() asks the quantity minimums and threshold() the money thresholds. Each has its own
    // wording, so the log tells which table was asked.
    QTest::ignoreMessage(QtWarningMsg, "Ein DiscountInfo Level kann nicht größer gleich 100 bzw kleiner 0 sein");
    QCOMPARE(model.level(-1), 0);
}

// Consistent means strictly rising from level 1 without a gap. Equal neighbours fail, while a
// single level or no level at all passes.
void TestDiscountInfo::consistency_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<bool>("consistent");
    QTest::newRow("rising") << thresholds(3000, 6000) << true;
    QTest::newRow("falling") << thresholds(5000, 4000) << false;
    QTest::newRow("equal") << thresholds(5000, 5000) << false;
    QTest::newRow("one level") << QByteArray("<threshold level=\"1\">5000</threshold>") << true;
    // The values rise from 5000 to 7000, but level 2 between them is unset, and that alone makes
    // the list inconsistent.
    QTest::newRow("gap") << QByteArray("<threshold level=\"1\">5000</threshold><threshold level=\"3\">7000</threshold>")
                         << false;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestDiscountInfo::consistency()
{
    QFETCH(QByteArray, elements);
    QFETCH(bool, consistent);
    TransferListFolder resources;
    QByteArray minimums = elements;
    // Reuses the row for the quantity minimums. The replacement hits opening and closing tags
    // alike, so a threshold element of 5000 becomes a homog_min element of 5000, and one model can
    // answer both checks.
    minimums.replace("threshold", "homog_min");
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList(elements + minimums)));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.thresholdsConsistent(), consistent);
    QCOMPARE(model.levelsConsistent(), consistent);
}

// thresholdCount() passes over thresholds as high as 20000, yet they still take effect: 25000
// spent reaches level 1 although the count is 0. The count is therefore not a bound for the levels
// bestTransferLevel() can return.
void TestDiscountInfo::countStopsAboveTenThousand()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList(thresholds(20000, 30000) + "<homog_min level=\"1\">20000</homog_min>")));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.thresholdCount(), 0);
    QCOMPARE(model.bestTransferLevel(25000, 0), 1);
    // Quantities have no such limit.
    QCOMPARE(model.levelCount(), 1);
}

void TestDiscountInfo::discountLevel_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("level0Price");
    QTest::addColumn<int>("level");
    QTest::newRow("product priced at level 0 only, 100 pieces") << 100 << 29 << 2;
    QTest::newRow("just below the first minimum") << 9 << 29 << 0;
    QTest::newRow("at the first minimum") << 10 << 29 << 1;
    QTest::newRow("at the second minimum") << 50 << 29 << 2;
    // 100 pieces would reach level 2 by the minimums, but without a positive price at level 0 the
    // answer is 0.
    QTest::newRow("no positive level-0 price") << 100 << 0 << 0;
}

void TestDiscountInfo::discountLevel()
{
    QFETCH(int, quantity);
    QFETCH(int, level0Price);
    QFETCH(int, level);
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList("<homog_min level=\"1\">10</homog_min><homog_min level=\"2\">50</homog_min>")));
    const ETDiscountInfo model(KeyAccount);
    ETPriceList prices;
    // Only level 0 gets a price. The first row still expects level 2, so the level follows from
    // the quantity minimums and is not cut back to the levels that have a price.
    prices.setEntry(0, 0, 0, level0Price, 1, 1);
    QCOMPARE(model.discountLevel(quantity, prices), level);
}

// Payment way 0 uses the fees of delivery type 0, while the other ways asked here, 2, 12 and even
// -1, use those of delivery type 1.
void TestDiscountInfo::feesByDeliveryClass()
{
    TransferListFolder resources;
    // Two transfers blocks add up: the level 3 fee of the second block joins the level 0 fees of
    // the first and does not replace them.
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList("<transfers>"
                                         "<t discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" price=\"100\" art_id=\"1\"/>"
                                         "<t discount_level=\"0\" input_source=\"0\" delivery_type=\"1\" price=\"400\" art_id=\"2\"/>"
                                         "</transfers>"
                                         "<transfers>"
                                         "<t discount_level=\"3\" input_source=\"0\" delivery_type=\"1\" price=\"300\" art_id=\"3\"/>"
                                         "</transfers>")));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.transferPrice(0, 0, 0), 100);
    QCOMPARE(model.transferPrice(0, 2, 0), 400);
    QCOMPARE(model.transferPrice(0, -1, 0), 400);
    // Level 5 has no fee of its own, so the lookup goes down to level 3 and finds 300 with article
    // 3, not the 400 of level 0.
    QCOMPARE(model.transferPrice(0, 12, 5), 300);
    QCOMPARE(model.transferArtId(0, 12, 5), 3);
    // Input source 1 has no entry at all. The fee is then -1, because 0 is a real fee meaning free
    // of charge, and the article id is 0.
    QCOMPARE(model.transferPrice(1, 0, 0), -1);
    QCOMPARE(model.transferArtId(1, 0, 0), 0);
}

// The fee table covers levels 0 to 999. A level outside is moved to the nearer end, so 1000 is
// stored at 999 and -1 at 0.
void TestDiscountInfo::feeLevelsOutsideTheTableStayInPlace()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList("<transfers>"
                                         "<t discount_level=\"0\" input_source=\"0\" delivery_type=\"1\" price=\"400\" art_id=\"2\"/>"
                                         "<t discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" price=\"1990\" art_id=\"11\"/>"
                                         "<t discount_level=\"1000\" input_source=\"0\" delivery_type=\"0\" price=\"5\" art_id=\"99\"/>"
                                         "<t discount_level=\"-1\" input_source=\"1\" delivery_type=\"1\" price=\"7\" art_id=\"98\"/>"
                                         "</transfers>")));
    const ETDiscountInfo model(KeyAccount);
    // Each fee stays with its own input source and payment way, at the nearest level there is.
    QCOMPARE(model.transferPrice(1, 0, 0), 1990);
    QCOMPARE(model.transferArtId(1, 0, 0), 11);
    // The only fee for this pair lies at level 999. The search goes down from the level asked,
    // never up, so level 0 finds nothing.
    QCOMPARE(model.transferPrice(0, 0, 0), -1);
    QCOMPARE(model.transferPrice(0, 0, 999), 5);
    // The fee 5 at level 999 belongs to delivery type 0. Payment way 2 passes it by and falls back
    // to the 400 at level 0.
    QCOMPARE(model.transferPrice(0, 2, 999), 400);
    QCOMPARE(model.transferArtId(0, 2, 999), 2);
    QCOMPARE(model.transferPrice(1, 2, 0), 7);
}

// An entry opens a delivery way through its article id, and no price is needed. The third entry
// has article id 0 and so adds no bit for input source 1 with delivery type 0.
void TestDiscountInfo::transferWays()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList("<transfers>"
                                         "<t discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" art_id=\"1\"/>"
                                         "<t discount_level=\"0\" input_source=\"1\" delivery_type=\"1\" art_id=\"2\"/>"
                                         "<t discount_level=\"0\" input_source=\"1\" delivery_type=\"0\" art_id=\"0\"/>"
                                         "</transfers>")));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.transferWays(), ETDiscountInfo::OnlineOutlet | ETDiscountInfo::CdDebit);
}

void TestDiscountInfo::missingFileLeavesEmptyModel()
{
    TransferListFolder resources;
    // The pattern is not anchored, so the warning may contain any folder in front of the file
    // name.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("transferlist\\.7\\.xml")));
    const ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.thresholdCount(), 0);
    QCOMPARE(model.levelCount(), 0);
    // Without a list every query gives its neutral answer: level and counts 0, fee -1, article id
    // 0. Callers need no separate check for a missing file.
    QCOMPARE(model.bestTransferLevel(100000, 100), 0);
    QCOMPARE(model.transferPrice(0, 0, 0), -1);
    QCOMPARE(model.transferArtId(0, 0, 0), 0);
    QVERIFY(model.timestamp().isEmpty());
}

// reload() replaces the thresholds and the counting mode, but a file without a timestamp leaves
// the earlier timestamp standing.
void TestDiscountInfo::reloadKeepsTimestampWhenNewFileHasNone()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"),
                            transferList(thresholds(3000, 6000) + "<transfers discounted=\"yes\"/>",
                                         "timestamp=\"202401011200\"")));
    ETDiscountInfo model(KeyAccount);
    QCOMPARE(model.timestamp(), QStringLiteral("202401011200"));
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList("<threshold>1000</threshold>")));
    model.reload();
    QCOMPARE(model.timestamp(), QStringLiteral("202401011200"));
    QVERIFY(!model.isQuantityCounted());
    QCOMPARE(model.threshold(1), 1000);
    // The first file had 6000 at level 2. The 0 shows that old levels are cleared before the new
    // file is read, not merged with it.
    QCOMPARE(model.threshold(2), 0);
}

void TestDiscountInfo::reportLogsConsistency()
{
    TransferListFolder resources;
    QVERIFY(resources.write(QStringLiteral("transferlist.7.xml"), transferList(thresholds(5000, 4000))));
    const ETDiscountInfo model(KeyAccount);
    const LumoTest::DebugLinesOn debugLines;
    // 5000 followed by 4000 is falling, hence Fail with two levels counted. The list has no
    // quantity minimums, and an empty table passes as ok.
    QTest::ignoreMessage(QtDebugMsg, "2 Transferlevels. Konsistenzcheck: Fail");
    QTest::ignoreMessage(QtDebugMsg, "0 Discountlevels. Konsistenzcheck: ok");
    model.priceModelReport();
}

void TestDiscountInfo::shippedListsAreConsistent_data()
{
    QTest::addColumn<int>("keyAccount");
    QTest::newRow("photo prints") << 1;
    QTest::newRow("photo books") << 2;
}

// Tests the shipped data rather than the reader, so an editing mistake in one of these lists shows
// up here.
void TestDiscountInfo::shippedListsAreConsistent()
{
    QFETCH(int, keyAccount);
    TransferListFolder resources;
    const QString name = QStringLiteral("transferlist.%1.xml").arg(keyAccount);
    QVERIFY(resources.copyShipped(name));
    const ETDiscountInfo model(keyAccount);
    QVERIFY(!model.timestamp().isEmpty());
    QVERIFY(model.thresholdCount() > 0);
    QVERIFY(model.levelCount() > 0);
    QVERIFY(model.thresholdsConsistent());
    QVERIFY(model.levelsConsistent());
    // Goes through both input sources with the payment ways. A failure names its pair, for example
    // 1/12 for input source 1 and payment way 12.
    for (int input : {0, 1}) {
        for (int payment : {0, 1, 2, 3, 12})
            QVERIFY2(model.transferPricesConsistent(input, payment), qPrintable(QStringLiteral("%1/%2").arg(input).arg(payment)));
    }
    // 15 has the four lowest bits set, so the comparison fails as soon as a shipped list loses one
    // delivery way.
    QCOMPARE(model.transferWays(), 15);
    // Shipping falls as the order grows; store pick-up online costs nothing.
    QVERIFY(model.transferPrice(0, 3, 0) > model.transferPrice(0, 3, model.thresholdCount()));
    QCOMPARE(model.transferPrice(0, 0, 0), 0);
}

// The static functions join the ways of the key accounts listed in default.xml. Key account 1
// contributes only OnlineOutlet and key account 2 only CdDebit, so the result needs both files.
void TestDiscountInfo::modelsOfAllKeyAccounts()
{
    TransferListFolder resources;
    QVERIFY(resources.copyShipped(QStringLiteral("default.xml")));
    QVERIFY(resources.write(QStringLiteral("transferlist.1.xml"),
                            transferList("<transfers><t discount_level=\"0\" input_source=\"0\" delivery_type=\"0\" "
                                         "art_id=\"5\"/></transfers>")));
    QVERIFY(resources.write(QStringLiteral("transferlist.2.xml"),
                            transferList("<transfers><t discount_level=\"0\" input_source=\"1\" delivery_type=\"1\" "
                                         "art_id=\"6\"/></transfers>")));
    QCOMPARE(ETDiscountInfo::allTransferWays(), ETDiscountInfo::OnlineOutlet | ETDiscountInfo::CdDebit);
    QVERIFY(ETDiscountInfo::outletTransferPossible());
    QVERIFY(ETDiscountInfo::debitTransferPossible());

    // An empty list takes away the only entry for OnlineOutlet. reloadAll() has to follow before
    // the ways are asked again.
    QVERIFY(resources.write(QStringLiteral("transferlist.1.xml"), transferList(QByteArray())));
    ETDiscountInfo::reloadAll();
    // QCOMPARE wants the same type on both sides. A lone enumerator has its enum type and needs
    // the cast, whereas two joined by | already give an int.
    QCOMPARE(ETDiscountInfo::allTransferWays(), int(ETDiscountInfo::CdDebit));
    QVERIFY(!ETDiscountInfo::outletTransferPossible());
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for
// Q_OBJECT to link.
LUMO_TEST(TestDiscountInfo)
#include "tst_discountinfo.moc"
