#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"

#include "transfer/etcddeclarationrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int cdRecordKeyAccount = 7;

} // namespace

// The record of a CD order declaration whose answer did not come back, as the next start
// reads it from the disk.
class TestCDDeclarationRecord : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void readBackAtTheNextStart();
    void damagedRecordStillTells_data();
    void damagedRecordStillTells();
    void removedForGood();
};

void TestCDDeclarationRecord::cleanup()
{
    QDir(ETCDDeclarationRecord::directory()).removeRecursively();
    ETCDDeclarationRecord::forgetForTests();
}

void TestCDDeclarationRecord::readBackAtTheNextStart()
{
    QVERIFY(!ETCDDeclarationRecord::record(cdRecordKeyAccount));
    // Rows as the confirmation builds them; markup of an address is text of the record.
    const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>2 x 10x15<br>\n</td></tr>"
                                        "<tr><td>Rechnungsadresse:</td><td>Erika &amp; &lt;Co&gt;</td></tr>");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, rows);
    ETCDDeclarationRecord::forgetForTests();
    const std::optional<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::record(cdRecordKeyAccount);
    QVERIFY(kept);
    QCOMPARE(kept->keyAccount, cdRecordKeyAccount);
    QCOMPARE(kept->orderRows, rows);
    QVERIFY(kept->sent >= before && kept->sent <= QDateTime::currentDateTimeUtc());
    // Another key account's order has none.
    QVERIFY(!ETCDDeclarationRecord::record(cdRecordKeyAccount + 1));
}

void TestCDDeclarationRecord::damagedRecordStillTells_data()
{
    QTest::addColumn<QByteArray>("content");
    // The record's place holds a link to a file with this content instead.
    QTest::addColumn<bool>("link");
    const QByteArray whole = "<cdorder keyaccount=\"7\" sent=\"2024-05-01T10:00:00Z\"><rows>x</rows></cdorder>";
    QTest::newRow("cut short") << whole.left(40) << false;
    QTest::newRow("another key account's") << QByteArray(whole).replace("\"7\"", "\"8\"") << false;
    QTest::newRow("not a record") << QByteArray("<upload_resume keyaccount=\"7\"/>") << false;
    QTest::newRow("too large") << QByteArray(ETCDDeclarationRecord::maxRecordBytes + 1, ' ') + whole << false;
    QTest::newRow("a link in its place") << whole << true;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCDDeclarationRecord::damagedRecordStillTells()
{
    // What is there says that a declaration may have arrived: the order is not declared
    // again without a word because its record cannot be read.
    QFETCH(QByteArray, content);
    QFETCH(bool, link);
    QTemporaryDir elsewhere;
    const QString path = ETCDDeclarationRecord::path(cdRecordKeyAccount);
    QVERIFY(QDir().mkpath(ETCDDeclarationRecord::directory()));
    if (link) {
        QVERIFY(LumoTest::writeFile(elsewhere.filePath(QStringLiteral("other.xml")), content));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("other.xml")), path));
    } else {
        QVERIFY(LumoTest::writeFile(path, content));
    }
    const std::optional<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::record(cdRecordKeyAccount);
    QVERIFY(kept);
    QCOMPARE(kept->keyAccount, cdRecordKeyAccount);
    QVERIFY(kept->orderRows.isEmpty());
    QVERIFY(!kept->sent.isValid());

    // Settled, it goes; a link goes as a link.
    ETCDDeclarationRecord::remove(cdRecordKeyAccount);
    QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    QVERIFY(!ETCDDeclarationRecord::record(cdRecordKeyAccount));
    if (link)
        QCOMPARE(FileTree::read(elsewhere.filePath(QStringLiteral("other.xml"))), content);
}

void TestCDDeclarationRecord::removedForGood()
{
    // Noted, then answered: neither this run nor the next asks about it.
    ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, QStringLiteral("<tr><td>x</td></tr>"));
    QVERIFY(ETCDDeclarationRecord::record(cdRecordKeyAccount));
    ETCDDeclarationRecord::remove(cdRecordKeyAccount);
    QVERIFY(!ETCDDeclarationRecord::record(cdRecordKeyAccount));
    ETCDDeclarationRecord::forgetForTests();
    QVERIFY(!ETCDDeclarationRecord::record(cdRecordKeyAccount));
}

LUMO_TEST(TestCDDeclarationRecord)
#include "tst_cddeclarationrecord.moc"
