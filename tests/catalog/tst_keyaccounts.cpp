/*
 * Checks how ETKeyAccountManager reads the key accounts from default.xml and then keeps sessions,
 * order ids, timestamps and fees for each of them. Reading also registers product groups with
 * ETProductGroupBuilder, so many tests compare both sides. init() gives each test a new resource
 * folder and a recording exit handler, and readFixture() writes the configuration before it asks
 * for the manager. That order matters, because the manager is a shared instance that works on what
 * it has read. Message boxes are answered from a queue and recorded, which lets a fatal error be
 * tested without ending the program.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccount.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "core/etkeyaccounttexts.h"
#include "core/etshutdown.h"
#include "ui/etrequestercontroller.h"

namespace {

// The key account elements go in as raw XML next to a fixed currency, so a test only has to spell
// out the part it is about.
QByteArray defaultXml(const QByteArray &keyAccounts)
{
    return "<?xml version=\"1.0\"?><config><currency>EUR</currency>" + keyAccounts + "</config>";
}

// Asks the program for the display name, so the tests hold whatever names the product groups
// carry.
QString groupName(int typeBit)
{
    return ETHumanReadable::instance()->productGroupName(typeBit);
}

} // namespace

class TestKeyAccounts : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, as cleanup() runs after it, so no row
    // sees the folder or the exit codes of another.
    void init();
    void cleanup();

    void readsTypesAndGroups_data();
    void readsTypesAndGroups();
    void unknownTypeMakesNoRecord();
    void idThatIsNoNumber();
    void firstOfTwoEqualIdsAnswers();
    void emptyListIsFatal();
    void shippedKeyAccounts();
    void commandLineIdsReplaceList();
    void sessions();
    void expiredSession();
    void sessionOfUnknownKeyAccount();
    void orderIds();
    void timestampsAndFees();
    void feeOfTypeWithoutKeyAccount();
    void groupsInDisplayOrder();
    void groupAskedBeforeReadingReadsKeyAccounts();
    void brandingTexts();

private:
    // Returns nullptr if the file cannot be written, so callers check the pointer before using it.
    // The manager is the shared instance and is not owned by the test.
    ETKeyAccountManager *readFixture(const QByteArray &keyAccounts);

    // Held by pointer so that init() can put a new folder in place for each test and cleanup() can
    // let it go.
    std::unique_ptr<CatalogResources> m_resources;
    // Filled by the exit handler that init() sets. An empty list means that no exit was requested.
    QList<int> m_exitCodes;
};

void TestKeyAccounts::init()
{
    m_resources = std::make_unique<CatalogResources>();
    // When a check in init() fails, Qt Test skips the test function, so no test runs on an
    // unusable folder.
    QVERIFY(m_resources->isValid());
    m_exitCodes.clear();
    ETShutdown::resetForTests();
    // The handler takes the place of the real exit: a test of a fatal error runs on and can
    // compare the requested code afterwards.
    ETShutdown::setExitHandler([this](int code) { m_exitCodes.append(code); });
    // Boxes and queued answers are static and outlive a test. Left in place, they would spoil the
    // box count of the next test or answer the wrong box.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::clearAnswers();
}

void TestKeyAccounts::cleanup()
{
    // The handler captured this object, and emptyListIsFatal() leaves the program marked as
    // ending. Neither may carry over into later tests.
    ETShutdown::resetForTests();
    m_resources.reset();
}

ETKeyAccountManager *TestKeyAccounts::readFixture(const QByteArray &keyAccounts)
{
    if (!m_resources->write(QStringLiteral("default.xml"), defaultXml(keyAccounts)))
        return nullptr;
    return ETKeyAccountManager::instance();
}

// The type bit identifies a type, the group number does not: book and card share number 4, foto
// and budgetfoto share number 1.
void TestKeyAccounts::readsTypesAndGroups_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("typeBit");
    QTest::addColumn<int>("groupNumber");
    QTest::newRow("foto") << "foto" << 1 << 1;
    QTest::newRow("fun") << "fun" << 2 << 3;
    QTest::newRow("printfun") << "printfun" << 4 << 5;
    QTest::newRow("book") << "book" << 8 << 4;
    QTest::newRow("poster") << "poster" << 32 << 2;
    QTest::newRow("card") << "card" << 64 << 4;
    QTest::newRow("budgetfoto") << "budgetfoto" << 128 << 1;
}

void TestKeyAccounts::readsTypesAndGroups()
{
    QFETCH(QString, type);
    QFETCH(int, typeBit);
    QFETCH(int, groupNumber);
    // The id stands between line breaks and blanks on purpose, since a configuration may be
    // indented. It still has to read as 4711.
    ETKeyAccountManager *manager =
        readFixture("<keyaccount type=\"" + type.toLatin1() + "\">\n  4711\n</keyaccount>");
    QVERIFY(manager);
    QCOMPARE(manager->keyAccountIds(), QList<int>{4711});
    QCOMPARE(manager->keyAccountType(4711), quint32(typeBit));
    // Despite its name, lookupKeyAccount() answers the group number of the type and not a key
    // account id.
    QCOMPARE(manager->lookupKeyAccount(4711), groupNumber);
    QCOMPARE(manager->keyAccountForType(quint32(typeBit)), 4711);
    QCOMPARE(manager->typeName(4711), groupName(typeBit));
    QCOMPARE(manager->keyAccountForTypeName(groupName(typeBit)), 4711);
    QCOMPARE(manager->defaultKeyAccount(), 4711);
    // Reading the configuration also enters the id in the product group of its type. The test
    // makes no separate call for that.
    QCOMPARE(ETProductGroupBuilder::group(typeBit).keyAccountId, 4711);
    // Unknown ids answer with their defaults.
    QCOMPARE(manager->keyAccountType(1), quint32(0));
    QCOMPARE(manager->lookupKeyAccount(1), -1);
    QCOMPARE(manager->typeName(1), QString());
}

void TestKeyAccounts::unknownTypeMakesNoRecord()
{
    // Type names are case-sensitive, so Foto is unknown although foto is valid. An entry without a
    // type attribute is reported with an empty name, which is why the second message ends in a
    // blank.
    QTest::ignoreMessage(QtWarningMsg, "unknown keyaccount type Foto");
    QTest::ignoreMessage(QtWarningMsg, "unknown keyaccount type ");
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"Foto\">15</keyaccount>"
                                               "<keyaccount>16</keyaccount>"
                                               "<keyaccount type=\"foto\">17</keyaccount>"
                                               "<keyaccountname>no key account</keyaccountname>");
    QVERIFY(manager);
    // Only 17 remains. The keyaccountname element shows that the tag name has to match as a whole
    // and not just at its start.
    QCOMPARE(manager->keyAccountIds(), QList<int>{17});
    QVERIFY(!manager->keyAccount(15));
    // The id of the last unknown entry is still entered under type bit 0.
    QCOMPARE(ETProductGroupBuilder::group(0).keyAccountId, 16);
    // 3 joins the bits of foto and fun. Types are compared for equality and not bit by bit, so the
    // foto account 17 is not found and the answer is 0.
    QCOMPARE(manager->keyAccountForType(3), 0);
}

// An entry with a known type but an unreadable id still makes a record. It counts in keyAccounts()
// and typeNames(), but keyAccountIds() leaves it out.
void TestKeyAccounts::idThatIsNoNumber()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"card\">abc</keyaccount>"
                                               "<keyaccount type=\"book\">12</keyaccount>");
    QVERIFY(manager);
    QCOMPARE(manager->keyAccounts().size(), 2);
    QCOMPARE(manager->keyAccountIds(), QList<int>{12});
    QCOMPARE(manager->typeNames(), QStringList({groupName(64), groupName(8)}));
    // The card entry comes first but has no usable id, so the default moves on to the book with
    // 12.
    QCOMPARE(manager->defaultKeyAccount(), 12);

    // Without the reset the manager would keep its first list. The old pointer must not be used
    // afterwards, so readFixture() fetches the instance again.
    ETKeyAccountManager::resetForTests();
    manager = readFixture("<keyaccount type=\"card\">x</keyaccount>");
    QCOMPARE(manager->defaultKeyAccount(), 0);
    // One record exists, even without a usable id, so this is not the fatal case of
    // emptyListIsFatal(). The default is simply 0 and no exit is requested.
    QVERIFY(m_exitCodes.isEmpty());
}

// Both records are kept, but lookups by id stop at the first. The type is therefore 32 for poster,
// and order id 555 lands in record 0 while record 1 keeps 0.
void TestKeyAccounts::firstOfTwoEqualIdsAnswers()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"poster\">9</keyaccount>"
                                               "<keyaccount type=\"fun\">9</keyaccount>");
    QVERIFY(manager);
    QCOMPARE(manager->keyAccountIds(), QList<int>({9, 9}));
    QCOMPARE(manager->keyAccountType(9), quint32(32));
    manager->setOrderId(9, 555);
    QCOMPARE(manager->keyAccounts().at(0)->orderId, 555);
    QCOMPARE(manager->keyAccounts().at(1)->orderId, 0);
}

void TestKeyAccounts::emptyListIsFatal()
{
    ETKeyAccountManager *manager = readFixture("");
    QVERIFY(manager);
    QVERIFY(manager->keyAccounts().isEmpty());

    // The answer has to be queued before the call, because the box opens and is answered inside
    // defaultKeyAccount().
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QTest::ignoreMessage(QtCriticalMsg, "no keyaccounts?");
    QCOMPARE(manager->defaultKeyAccount(), 0);

    // Exit code 1 is requested once. The recording handler returns, so defaultKeyAccount() carries
    // on and hands back 0.
    QCOMPARE(m_exitCodes, QList<int>{1});
    QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("no keyaccounts?"));

    // The program is ending now: the next call opens no box and asks for no second exit.
    QTest::ignoreMessage(QtCriticalMsg, "no keyaccounts?");
    // On the second call a warning with the same text stands in for the box.
    QTest::ignoreMessage(QtWarningMsg, "Fehler: no keyaccounts?");
    QCOMPARE(manager->defaultKeyAccount(), 0);
    QCOMPARE(m_exitCodes, QList<int>{1});
    boxes = ETRequesterController::recordedBoxes();
    // The suppressed box is recorded too, so the list grows to 2. Its answer is Ok although only
    // one answer was queued and the first box had used it.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().answer, int(ETRequesterController::Ok));
}

void TestKeyAccounts::shippedKeyAccounts()
{
    QVERIFY(m_resources->copyShipped(QStringLiteral("default.xml")));
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    QCOMPARE(manager->keyAccountIds(), QList<int>({1, 2, 3, 4}));
    QCOMPARE(manager->keyAccountType(1), quint32(1));
    QCOMPARE(manager->keyAccountType(2), quint32(8));
    QCOMPARE(manager->keyAccountType(3), quint32(4));
    QCOMPARE(manager->keyAccountType(4), quint32(2));
    // The order is that of display and not that of the key accounts: book, type 8, belongs to
    // account 2 but comes last.
    QCOMPARE(ETProductGroupBuilder::sortedGroups(), QList<int>({1, 2, 4, 8}));
}

void TestKeyAccounts::commandLineIdsReplaceList()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"book\">3</keyaccount>");
    QVERIFY(manager);
    // Ids from the command line replace the configured list, and the 0 among them is dropped.
    manager->setCommandLineKeyAccounts({5, 0, 7});
    QCOMPARE(manager->keyAccountIds(), QList<int>({5, 7}));
    QCOMPARE(manager->keyAccountType(7), quint32(1));
    QCOMPARE(manager->lookupKeyAccount(5), 1);
    // The group number is the running number among the accepted ids: 5 gets 1 and 7 gets 2, since
    // the 0 between them does not count.
    QCOMPARE(manager->lookupKeyAccount(7), 2);
    // The product groups keep what the configuration registered.
    QCOMPARE(ETProductGroupBuilder::group(8).keyAccountId, 3);
    QCOMPARE(ETProductGroupBuilder::group(1).keyAccountId, 0);
}

void TestKeyAccounts::sessions()
{
    const LumoTest::DebugLinesOn debugLines;
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>"
                                               "<keyaccount type=\"book\">2</keyaccount>");
    QVERIFY(manager);
    QCOMPARE(manager->sessionState(1), 0);
    // hasLiveSession() asks the key accounts in turn and logs each one without a session, so two
    // messages are expected while neither account has one.
    QTest::ignoreMessage(QtDebugMsg, "Warning: No valid Session for keyaccount 1");
    QTest::ignoreMessage(QtDebugMsg, "Warning: No valid Session for keyaccount 2");
    QVERIFY(!manager->hasLiveSession());

    // The timeout lies ten minutes ahead, far enough not to run out during the test. Setting a
    // session also raises the state from 0 to 1.
    manager->setSession(2, QStringLiteral("s-2"), QDateTime::currentDateTime().addSecs(600));
    QCOMPARE(manager->sessionState(2), 1);
    QCOMPARE(manager->sessionId(2), QStringLiteral("s-2"));
    QVERIFY(manager->hasSession(2));
    QCOMPARE(manager->keyAccountsWithSession(), QList<int>{2});
    QTest::ignoreMessage(QtDebugMsg, "Warning: No valid Session for keyaccount 1");
    QVERIFY(manager->hasLiveSession());

    // The state can be set by itself to another number, and the session stays in place.
    manager->setSessionState(2, 7);
    QCOMPARE(manager->sessionState(2), 7);

    QTest::ignoreMessage(QtDebugMsg, "Clear Session ID 2");
    manager->clearSessionId(2);
    QCOMPARE(manager->sessionState(2), 0);
    QVERIFY(manager->keyAccountsWithSession().isEmpty());
    // Clearing resets the state and ends the session but leaves the timeout in the record. A valid
    // timeout alone therefore does not mean there is a session.
    QCOMPARE(manager->keyAccount(2)->sessionTimeout.isValid(), true);
}

void TestKeyAccounts::expiredSession()
{
    const LumoTest::DebugLinesOn debugLines;
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>");
    QVERIFY(manager);
    // The timeout already lies one second in the past, so the session is expired from the start
    // and the test need not wait.
    manager->setSession(1, QStringLiteral("old"), QDateTime::currentDateTime().addSecs(-1));
    QTest::ignoreMessage(QtDebugMsg, "Warning: No valid Session for keyaccount 1");
    QCOMPARE(manager->sessionId(1), QString());
    // The state stays 1 although sessionId() no longer gives out the id. Expiry shows in
    // sessionId() and keyAccountsWithSession(), not in the state.
    QCOMPARE(manager->sessionState(1), 1);
    QVERIFY(manager->keyAccountsWithSession().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, "Session timeout time invalid for keyaccount 1");
    manager->setSession(1, QStringLiteral("no timeout"), QDateTime());
    // An invalid timeout brings a warning, yet the id is stored, as the record itself shows. It
    // does not count as a live session, though.
    QCOMPARE(manager->keyAccount(1)->sessionId, QStringLiteral("no timeout"));
    QVERIFY(manager->keyAccountsWithSession().isEmpty());
}

// Setting a session for an id without a record warns and creates none. Queries then answer as for
// an account without a session.
void TestKeyAccounts::sessionOfUnknownKeyAccount()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>");
    const LumoTest::DebugLinesOn debugLines;
    QVERIFY(manager);
    QTest::ignoreMessage(QtWarningMsg, "There is no keyaccount data for keyaccount 99");
    manager->setSession(99, QStringLiteral("s"), QDateTime::currentDateTime().addSecs(60));
    QTest::ignoreMessage(QtDebugMsg, "Warning: No valid Session for keyaccount 99");
    QVERIFY(!manager->hasSession(99));
    QCOMPARE(manager->sessionState(99), 0);
    // Clearing logs the same line as for a known key account and needs no record.
    QTest::ignoreMessage(QtDebugMsg, "Clear Session ID 99");
    manager->clearSessionId(99);
}

void TestKeyAccounts::orderIds()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>"
                                               "<keyaccount type=\"book\">2</keyaccount>"
                                               "<keyaccount type=\"card\">3</keyaccount>");
    QVERIFY(manager);
    // A known key account without an order gives the text 0 and an unknown one an empty string, so
    // the two can be told apart.
    QCOMPARE(manager->orderIdText(1), QStringLiteral("0"));
    QCOMPARE(manager->orderIdText(99), QString());
    manager->setOrderId(1, 1234);
    manager->setOrderId(2, -5);
    manager->setOrderId(3, 42);
    // Only positive numbers are listed: -5 is left out here, and so is the 0 among the second
    // order ids below.
    QCOMPARE(manager->orderIds(), QStringList({"1234", "42"}));
    manager->setSecondOrderId(2, 8);
    manager->setSecondOrderId(3, 0);
    QCOMPARE(manager->secondOrderIds(), QList<int>{8});
    manager->clearOrderIds();
    manager->clearSecondOrderIds();
    QVERIFY(manager->orderIds().isEmpty());
    QVERIFY(manager->secondOrderIds().isEmpty());
    // Clearing sets the number back to 0, also for the account that held -5 and was never listed.
    QCOMPARE(manager->orderIdText(2), QStringLiteral("0"));
}

void TestKeyAccounts::timestampsAndFees()
{
    // The fee element is called price here and t in the discount tests, and both are read. It
    // names no level, source or delivery type, so the fee of 495 holds for the combination asked
    // below.
    QVERIFY(m_resources->write(QStringLiteral("transferlist.2.xml"),
                               "<transferlist timestamp=\"20240102030405\">"
                               "<transfers><price price=\"495\" art_id=\"7001\"/></transfers>"
                               "</transferlist>"));
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>"
                                               "<keyaccount type=\"book\">2</keyaccount>");
    QVERIFY(manager);
    QVERIFY(manager->discountInfo(2));
    QCOMPARE(manager->transferListTimestamp(2), QStringLiteral("20240102030405"));
    // Key account 1 is known but has no transfer list, while 99 is not known at all. Both give an
    // empty timestamp, so the answer does not tell the cases apart.
    QCOMPARE(manager->transferListTimestamp(1), QString());
    QCOMPARE(manager->transferListTimestamp(99), QString());
    // The type bit leads to the key account and from there to its fees: 8 is book, which is
    // account 2 with 495. Type 1 leads to account 1, which has no fees and gives -1.
    QCOMPARE(manager->transferPriceForType(8, 0, 3, 0), 495);
    QCOMPARE(manager->transferPriceForType(1, 0, 3, 0), -1);

    // This timestamp is set from outside and kept apart from that of the transfer list, which
    // comes from the file.
    manager->setProductListTimestamp(1, QStringLiteral("20240101"));
    QCOMPARE(manager->productListTimestamp(1), QStringLiteral("20240101"));
    QCOMPARE(manager->productListTimestamp(2), QString());
    QCOMPARE(manager->productListTimestamp(99), QString());
}

void TestKeyAccounts::feeOfTypeWithoutKeyAccount()
{
    ETKeyAccountManager *manager = readFixture("<keyaccount type=\"foto\">1</keyaccount>");
    QVERIFY(manager);
    // Type 64 has no key account here and resolves to 0, so the warning names key account 0. The
    // line break at the end belongs to the text that is matched.
    QTest::ignoreMessage(QtWarningMsg, "no transfer/discount info for keyaccount 0\n");
    QCOMPARE(manager->transferPriceForType(64, 0, 0, 0), -1);
    QTest::ignoreMessage(QtWarningMsg, "no transfer/discount info for keyaccount 5\n");
    // The pointer is null for an unknown key account, so callers have to check it before use.
    QVERIFY(!manager->discountInfo(5));
}

void TestKeyAccounts::groupsInDisplayOrder()
{
    QVERIFY(readFixture("<keyaccount type=\"book\">8</keyaccount>"
                        "<keyaccount type=\"foto\">1</keyaccount>"
                        "<keyaccount type=\"poster\">32</keyaccount>"));
    // groupTypes() goes by ascending type bit, whatever the order in the file. sortedGroups() goes
    // by display index, so poster with 20 comes before book with 30.
    QCOMPARE(ETProductGroupBuilder::groupTypes(), QList<int>({1, 8, 32}));
    QCOMPARE(ETProductGroupBuilder::sortedGroups(), QList<int>({1, 32, 8}));
    QVERIFY(ETProductGroupBuilder::hasGroup(32));
    QVERIFY(!ETProductGroupBuilder::hasGroup(4));
    QCOMPARE(ETProductGroupBuilder::displayIndex(32), 20);
    QCOMPARE(ETProductGroupBuilder::displayIndex(8), 30);
    // The display index belongs to the type itself and is also known for types 4 and 128, which
    // have no group here.
    QCOMPARE(ETProductGroupBuilder::displayIndex(4), 10);
    QCOMPARE(ETProductGroupBuilder::displayIndex(128), 50);
}

void TestKeyAccounts::groupAskedBeforeReadingReadsKeyAccounts()
{
    // Writes the file without readFixture(), which would already create the manager. The first
    // question to the product groups has to set off the reading by itself.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               defaultXml("<keyaccount type=\"printfun\">21</keyaccount>"
                                          "<keyaccount type=\"printfun\">22</keyaccount>")));
    // With two key accounts of the same type the product group keeps the last one entered, 22,
    // whereas the manager finds the first record, 21.
    QCOMPARE(ETProductGroupBuilder::groupKeyAccount(4), 22);
    QCOMPARE(ETKeyAccountManager::instance()->keyAccountForType(4), 21);
}

void TestKeyAccounts::brandingTexts()
{
    // Without translations.
    ETKeyAccountTexts *texts = ETKeyAccountTexts::instance();
    QCOMPARE(texts->text(0), QStringLiteral("Lumo Color"));
    QCOMPARE(texts->text(1), QStringLiteral("bei Ihrem Händler"));
    // The CDs sent by mail go to the laboratory, not to a placeholder.
    QVERIFY(texts->text(7).startsWith(QStringLiteral("Anschrift:<br>Lumo Color Fotolabor<br>")));
    // An index without a text gives an empty string.
    QCOMPARE(texts->text(8), QString());
    // The name of the CD image and the file filter carry the brand too, so they are checked
    // together with the texts.
    QCOMPARE(texts->isoFileName(), QStringLiteral("lumo.iso"));
    QCOMPARE(texts->projectFileFilter(), QStringLiteral("Meine Lumo Meravel (*.qpb)"));
}

LUMO_TEST(TestKeyAccounts)
#include "tst_keyaccounts.moc"
