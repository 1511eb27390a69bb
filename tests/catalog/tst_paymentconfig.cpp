/*
 * Checks how ETTransferConfig turns a payment list in XML into answers about which ways of paying
 * are offered. Apart from names(), a test first lays out the files, through CatalogResources or by
 * hand in a temporary folder, and then builds a config or asks for the shared instance, because
 * the files must be in place before the list is read. The answers combine the listed ids, the
 * input source (0 net, 1 CD, 2 asynchronous) and the kinds of prices reported as read.
 */
#include "catalogresources.h"
#include "lumotest.h"

#include "catalog/ettransferconfig.h"
#include "core/etplatformindependent.h"
#include "lumotestutil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Both helpers paste their arguments in as raw XML, so ids and names have to be valid markup
// already. An empty argument gives an empty payment list, which the row "none" of
// paymentChoiceNeeded_data() relies on.
QByteArray paymentInfo(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><paymentinfo><paymentlist>" + entries + "</paymentlist></paymentinfo>";
}

QByteArray entry(const QByteArray &id, const QByteArray &name)
{
    return "<payment><id>" + id + "</id><name>" + name + "</name></payment>";
}

} // namespace

class TestPaymentConfig : public QObject
{
    Q_OBJECT

private slots:
    void readsPaymentList();
    void rulesPerInputSource_data();
    void rulesPerInputSource();
    void paymentChoiceNeeded_data();
    void paymentChoiceNeeded();
    void names();
    void missingFileFallsBackToDefault();
    void temporaryCopyIsReadSeparately();
    void receivedListsAreReadFromTheUserData();
    void shippedFileLoads();
};

void TestPaymentConfig::readsPaymentList()
{
    CatalogResources resources;
    // Of the six entries three ids survive. Id 7 is dropped although it has a name, id 3 because
    // its name is empty, and the second entry for 2 replaces Lastschrift with Bankeinzug.
    QVERIFY(resources.write(QStringLiteral("paymentinfo.xml"),
                            paymentInfo(entry("2", "Lastschrift") + entry("7", "Scheck") + entry("3", "")
                                        + entry("13", "Dreizehn") + entry("0", "Filiale")
                                        + entry("2", "Bankeinzug"))));
    const ETTransferConfig config;
    QCOMPARE(config.paymentList().keys(), QList<int>({0, 2, 13}));
    QCOMPARE(config.paymentList().value(2), QStringLiteral("Bankeinzug"));
    QVERIFY(config.isPaymentListed(13));
    QVERIFY(!config.isPaymentListed(7));
    QVERIFY(!config.isPaymentListed(3));
    // Id 13 is listed under the name from the file, yet it has no internal type name, so the two
    // kinds of name must not be mixed up.
    QCOMPARE(ETTransferConfig::paymentTypeName(13), QString());
}

void TestPaymentConfig::rulesPerInputSource_data()
{
    // Outlet (0) and debit (2) are listed.
    QTest::addColumn<bool>("onlinePrices");
    QTest::addColumn<bool>("cdPrices");
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<int>("paymentCode");
    QTest::addColumn<bool>("paymentAllowed");
    QTest::addColumn<bool>("storeSelection");
    QTest::addColumn<bool>("deliveryPayment");

    QTest::newRow("online, no prices read") << false << false << 0 << 2 << false << false << false;
    QTest::newRow("online, debit listed") << true << false << 0 << 2 << true << true << true;
    QTest::newRow("online, outlet listed") << true << false << 0 << 0 << true << true << true;
    // Card (1) is missing from the list, which blocks that one payment; store selection and
    // delivery payment take no payment code and stay true.
    QTest::newRow("online, card not listed") << true << false << 0 << 1 << false << true << true;
    QTest::newRow("asynchronous like online") << true << false << 2 << 2 << true << true << true;
    QTest::newRow("asynchronous, no online prices") << false << true << 2 << 0 << false << false << false;
    // Debit is listed and both kinds of prices are read, and still the CD refuses it; outlet (0)
    // passes there once CD prices are read.
    QTest::newRow("CD, debit never") << true << true << 1 << 2 << false << true << false;
    QTest::newRow("CD, outlet with CD prices") << false << true << 1 << 0 << true << true << false;
    QTest::newRow("CD, outlet without CD prices") << true << false << 1 << 0 << false << false << false;
}

void TestPaymentConfig::rulesPerInputSource()
{
    QFETCH(bool, onlinePrices);
    QFETCH(bool, cdPrices);
    QFETCH(int, inputSource);
    QFETCH(int, paymentCode);
    QFETCH(bool, paymentAllowed);
    QFETCH(bool, storeSelection);
    QFETCH(bool, deliveryPayment);

    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("paymentinfo.xml"),
                            paymentInfo(entry("0", "Filiale") + entry("2", "Lastschrift"))));
    ETTransferConfig config;
    if (onlinePrices)
        config.setOnlinePricesRead();
    if (cdPrices)
        config.setCdPricesRead();
    QCOMPARE(config.isPaymentAllowed(inputSource, paymentCode), paymentAllowed);
    QCOMPARE(config.isStoreSelectionAllowed(inputSource), storeSelection);
    QCOMPARE(config.isDeliveryPaymentAllowed(inputSource), deliveryPayment);
}

void TestPaymentConfig::paymentChoiceNeeded_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<bool>("needed");
    QTest::newRow("one type online") << entry("1", "Karte") << 0 << false;
    QTest::newRow("two types online") << entry("1", "Karte") + entry("3", "Rechnung") << 0 << true;
    QTest::newRow("two types asynchronous") << entry("1", "Karte") + entry("3", "Rechnung") << 2 << true;
    // The CD takes no part in the choice: the same two entries that need one for sources 0 and 2
    // need none here.
    QTest::newRow("two types on CD") << entry("1", "Karte") + entry("3", "Rechnung") << 1 << false;
    QTest::newRow("none") << QByteArray() << 0 << false;
}

void TestPaymentConfig::paymentChoiceNeeded()
{
    QFETCH(QByteArray, entries);
    QFETCH(int, inputSource);
    QFETCH(bool, needed);
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("paymentinfo.xml"), paymentInfo(entries)));
    const ETTransferConfig config;
    QCOMPARE(config.isPaymentChoiceNeeded(inputSource), needed);
}

void TestPaymentConfig::names()
{
    // An unassigned code such as 4 gives an empty string, but -1 has a name of its own, unknown.
    // For input sources -1 is just another code without a name.
    const QList<QPair<int, QString>> payments = {
        {-1, "unknown"}, {0, "outlet"}, {1, "creditcard"}, {2, "debit"}, {3, "bill"}, {12, "externaldebit"}, {4, ""}};
    for (const auto &[code, name] : payments)
        QCOMPARE(ETTransferConfig::paymentTypeName(code), name);
    const QList<QPair<int, QString>> sources = {{0, "net"}, {1, "CD"}, {2, "asynchron"}, {-1, ""}, {3, ""}};
    for (const auto &[code, name] : sources)
        QCOMPARE(ETTransferConfig::inputSourceName(code), name);
}

void TestPaymentConfig::missingFileFallsBackToDefault()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            "<default><currency>EUR</currency><paymentlist>" + entry("3", "Rechnung")
                                + "</paymentlist></default>"));
    ETTransferConfig *config = ETTransferConfig::instance();
    QCOMPARE(config->paymentList().keys(), QList<int>{3});
    // Nothing priced yet: nothing is allowed, whatever the list says.
    QVERIFY(!config->isPaymentAllowed(0, 3));
    config->setOnlinePricesRead();
    QVERIFY(config->isPaymentAllowed(0, 3));
}

void TestPaymentConfig::temporaryCopyIsReadSeparately()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("paymentinfo.xml"), paymentInfo(entry("0", "Filiale"))));
    QVERIFY(resources.write(QStringLiteral("paymentinfo_tmp.xml"),
                            paymentInfo(entry("1", "Karte") + entry("12", "Fremdkonto"))));
    // The argument true selects paymentinfo_tmp.xml. The shared instance goes on reading
    // paymentinfo.xml, so a fetched list can be looked at without disturbing the one in use.
    const ETTransferConfig fetched(true);
    QCOMPARE(fetched.paymentList().keys(), QList<int>({1, 12}));
    QCOMPARE(ETTransferConfig::instance()->paymentList().keys(), QList<int>{0});
}

void TestPaymentConfig::receivedListsAreReadFromTheUserData()
{
    // The program's own resources beside the per-user data, as without -R.
    QTemporaryDir shipped;
    QVERIFY(LumoTest::writeFile(shipped.filePath(QStringLiteral("paymentinfo.xml")), paymentInfo(entry("0", "Filiale"))));
    QVERIFY(LumoTest::writeFile(shipped.filePath(QStringLiteral("default.xml")), "<config/>"));
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(shipped.path());
    const QString data = ETPlatformIndependent::userDataDirectory();
    // Leftovers have to go first: a paymentinfo.xml in the user data would win over the shipped
    // one, and a failed QVERIFY or QCOMPARE returns before the removal at the end is reached.
    QFile::remove(data + QStringLiteral("/paymentinfo.xml"));
    QFile::remove(data + QStringLiteral("/paymentinfo_tmp.xml"));

    // Nothing received yet: the shipped list stands in.
    QCOMPARE(ETTransferConfig().paymentList().keys(), QList<int>{0});
    QCOMPARE(ETTransferConfig(true).paymentList().keys(), QList<int>());
    // What the server sent is read where it was saved.
    QVERIFY(LumoTest::writeFile(data + QStringLiteral("/paymentinfo.xml"), paymentInfo(entry("1", "Karte") + entry("2", "Lastschrift"))));
    QVERIFY(LumoTest::writeFile(data + QStringLiteral("/paymentinfo_tmp.xml"), paymentInfo(entry("12", "Fremdkonto"))));
    QCOMPARE(ETTransferConfig().paymentList().keys(), QList<int>({1, 2}));
    QCOMPARE(ETTransferConfig(true).paymentList().keys(), QList<int>{12});

    QFile::remove(data + QStringLiteral("/paymentinfo.xml"));
    QFile::remove(data + QStringLiteral("/paymentinfo_tmp.xml"));
    // The temporary folder disappears when shipped goes out of scope, so the resource directory
    // set above must not outlast this test.
    ETPlatformIndependent::resetForTests();
}

void TestPaymentConfig::shippedFileLoads()
{
    CatalogResources resources;
    QVERIFY(resources.copyShipped(QStringLiteral("paymentinfo.xml")));
    const ETTransferConfig config;
    // Only the shape is checked, so the shipped list can change as long as outlet stays, at least
    // one more type is listed and no name is empty.
    QVERIFY(config.isPaymentListed(0));
    QVERIFY(config.paymentList().size() > 1);
    for (const QString &name : config.paymentList())
        QVERIFY(!name.isEmpty());
}

LUMO_TEST(TestPaymentConfig)
#include "tst_paymentconfig.moc"
