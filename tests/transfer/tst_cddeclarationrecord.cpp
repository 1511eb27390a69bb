#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"

#include "order/etorderrichtextbuilder.h"
#include "transfer/etcddeclarationrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int cdRecordKeyAccount = 7;

// A CD order declaration as the basket writes it: the session, a print of a.jpg with its
// prepared file, and the account number of a direct debit.
QString cdRecordDeclaration(int quantity = 2, const QString &file = QStringLiteral("I.jpg"),
                            const QString &session = QStringLiteral("s-1"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<cdorderdeclaration_request ordertxt=\"yes\"><ocsid>%3</ocsid><payment_id>2</payment_id>"
                          "<orderposition quantity=\"%1\" art_id=\"1010\" pos=\"0\"><parts><part filename=\"%2\" "
                          "text=\"a.jpg\" filesize=\"7293\"/></parts></orderposition>"
                          "<debit_account_number>1234567890</debit_account_number></cdorderdeclaration_request>")
        .arg(quantity)
        .arg(file, session);
}

} // namespace

// The records of CD order declarations, as the next start reads them from the disk: which
// order each was, what became of it, and the files of a registered order.
class TestCDDeclarationRecord : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void readBackAtTheNextStart();
    void whichOrderItWas_data();
    void whichOrderItWas();
    void damagedRecordStillTells_data();
    void damagedRecordStillTells();
    void hugeRowsAreShownCut();
    void registeredOrderKeepsItsFiles();
    void keptFilesAreTakenAsWritten_data();
    void keptFilesAreTakenAsWritten();
};

void TestCDDeclarationRecord::cleanup()
{
    QDir(ETCDDeclarationRecord::directory()).removeRecursively();
    ETCDDeclarationRecord::forgetForTests();
}

void TestCDDeclarationRecord::readBackAtTheNextStart()
{
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount).isEmpty());
    // Rows as the confirmation builds them; markup of an address is text of the record.
    const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>2 x 10x15<br>\n</td></tr>"
                                        "<tr><td>Rechnungsadresse:</td><td>Erika &amp; &lt;Co&gt;</td></tr>");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QString first = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), rows);
    const QString second = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(3), rows);
    QVERIFY(first != second);
    ETCDDeclarationRecord::forgetForTests();
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdRecordKeyAccount);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.first().name, first);
    QCOMPARE(kept.first().keyAccount, cdRecordKeyAccount);
    QCOMPARE(kept.first().state, ETCDDeclarationRecord::State::Sent);
    QCOMPARE(kept.first().orderRows, rows);
    QVERIFY(!kept.first().damaged);
    QVERIFY(kept.first().sent >= before && kept.first().sent <= QDateTime::currentDateTimeUtc());
    // The account number never reaches the disk.
    QVERIFY(!FileTree::read(ETCDDeclarationRecord::path(first)).contains("1234567890"));
    QCOMPARE(ETCDDeclarationRecord::match(kept.first(), cdRecordDeclaration()), ETCDDeclarationRecord::Match::Same);
    QCOMPARE(ETCDDeclarationRecord::match(kept.last(), cdRecordDeclaration()), ETCDDeclarationRecord::Match::Other);
    // Another key account's order has none.
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount + 1).isEmpty());

    // Settled, it goes, in this run and the next.
    ETCDDeclarationRecord::remove(first);
    QCOMPARE(ETCDDeclarationRecord::records(cdRecordKeyAccount).size(), 1);
    ETCDDeclarationRecord::forgetForTests();
    QCOMPARE(ETCDDeclarationRecord::records(cdRecordKeyAccount).size(), 1);
    QCOMPARE(ETCDDeclarationRecord::records(cdRecordKeyAccount).first().name, second);
}

void TestCDDeclarationRecord::whichOrderItWas_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<int>("match");
    const auto same = int(ETCDDeclarationRecord::Match::Same);
    const auto other = int(ETCDDeclarationRecord::Match::Other);
    // A new preparation names its files anew, a new session has another id, the account
    // number is asked again, the customer may pay otherwise: the same products, counts and
    // pictures are the same order.
    QTest::newRow("the same") << cdRecordDeclaration() << same;
    QTest::newRow("prepared anew") << cdRecordDeclaration(2, QStringLiteral("I_4.jpg")) << same;
    QTest::newRow("another session") << cdRecordDeclaration(2, QStringLiteral("I.jpg"), QStringLiteral("s-2")) << same;
    QTest::newRow("another account number")
        << cdRecordDeclaration().replace(QStringLiteral("1234567890"), QStringLiteral("99")) << same;
    QTest::newRow("another count") << cdRecordDeclaration(6) << other;
    QTest::newRow("another picture") << cdRecordDeclaration().replace(QStringLiteral("a.jpg"), QStringLiteral("b.jpg"))
                                     << other;
    QTest::newRow("another payment")
        << cdRecordDeclaration().replace(QStringLiteral("<payment_id>2"), QStringLiteral("<payment_id>3")) << same;
    QTest::newRow("a picture more")
        << cdRecordDeclaration().replace(QStringLiteral("</parts>"),
                                         QStringLiteral("<part filename=\"I_1.jpg\" text=\"b.jpg\" filesize=\"1\"/></parts>"))
        << other;
    QTest::newRow("the picture prepared otherwise")
        << cdRecordDeclaration().replace(QStringLiteral("7293"), QStringLiteral("7294")) << other;
    QTest::newRow("no declaration") << QString() << int(ETCDDeclarationRecord::Match::Unknown);
}

void TestCDDeclarationRecord::whichOrderItWas()
{
    QFETCH(QString, declaration);
    QFETCH(int, match);
    ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::forgetForTests();
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdRecordKeyAccount);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(int(ETCDDeclarationRecord::match(kept.first(), declaration)), match);
}

void TestCDDeclarationRecord::damagedRecordStillTells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // The record's place holds a link to a file with this content instead.
    QTest::addColumn<bool>("link");
    // Whether what the order held can still be read.
    QTest::addColumn<bool>("rows");
    const QByteArray whole = "<cdorder keyaccount=\"7\" sent=\"2024-05-01T10:00:00Z\"><rows>x</rows></cdorder>";
    QTest::newRow("cut short") << "7-1" << whole.left(40) << false << false;
    QTest::newRow("another key account's") << "7-1" << QByteArray(whole).replace("\"7\"", "\"8\"") << false << false;
    QTest::newRow("not a record") << "7-1" << QByteArray("<upload_resume keyaccount=\"7\"/>") << false << false;
    QTest::newRow("too large") << "7-1" << QByteArray(ETCDDeclarationRecord::maxRecordBytes + 1, ' ') + whole << false
                               << false;
    QTest::newRow("a link in its place") << "7-1" << whole << true << false;
    QTest::newRow("empty") << "7-1" << QByteArray() << false << false;
    // A declaration nested beyond the bounds of every document: read no further than that.
    const QByteArray deep = QByteArray("&lt;a&gt;").repeated(100000) + QByteArray("&lt;/a&gt;").repeated(100000);
    QTest::newRow("declaration nested deep")
        << "7-1" << QByteArray(whole).replace("</rows>", "</rows><declaration>" + deep + "</declaration>") << false << true;
    // The earlier version kept no declaration: which order it was is not known.
    QTest::newRow("of the earlier version") << "7" << whole << false << true;
}

void TestCDDeclarationRecord::damagedRecordStillTells()
{
    // What is there says that a declaration may have arrived: the order is not declared
    // again without a word because its record cannot be read.
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, link);
    QFETCH(bool, rows);
    QTemporaryDir elsewhere;
    const QString path = ETCDDeclarationRecord::path(name);
    QVERIFY(QDir().mkpath(ETCDDeclarationRecord::directory()));
    if (link) {
        QVERIFY(LumoTest::writeFile(elsewhere.filePath(QStringLiteral("other.xml")), content));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("other.xml")), path));
    } else {
        QVERIFY(LumoTest::writeFile(path, content));
    }
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdRecordKeyAccount);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().keyAccount, cdRecordKeyAccount);
    QCOMPARE(kept.first().orderRows.isEmpty(), !rows);
    QCOMPARE(kept.first().sent.isValid(), rows);
    QVERIFY(kept.first().declaration.isEmpty());
    QCOMPARE(ETCDDeclarationRecord::match(kept.first(), cdRecordDeclaration()), ETCDDeclarationRecord::Match::Unknown);
    QVERIFY(!ETCDDeclarationRecord::canMakeCd(kept.first()));

    // Settled, it goes; a link goes as a link.
    ETCDDeclarationRecord::remove(name);
    QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount).isEmpty());
    if (link)
        QCOMPARE(FileTree::read(elsewhere.filePath(QStringLiteral("other.xml"))), content);
}

// Rows of megabytes (within the bound of a record) would be laid out in the box at the start
// for minutes: what is shown of them is cut, and says so; the record keeps them whole.
void TestCDDeclarationRecord::hugeRowsAreShownCut()
{
    const QString rows = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>2 x 10x15<br></td></tr>"
                                        "<tr><td><b>Rechnungsadresse:</b></td><td>")
        + QStringLiteral("Erika ").repeated(2 * 1024 * 1024) + QStringLiteral("</td></tr>");
    ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), rows);
    ETCDDeclarationRecord::forgetForTests();
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdRecordKeyAccount);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().orderRows, rows);
    // Every box and page shows kept rows through the table.
    const QString shown = ETOrderRichTextBuilder::table(kept.first().orderRows);
    QVERIFY2(shown.size() < 2 * ETOrderRichTextBuilder::maxShownRowsLength, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.contains(QStringLiteral("<b>Bestellte Produkte:</b></td><td>2 x 10x15</td>")));
    QVERIFY(shown.contains(QStringLiteral("Erika Erika")));
    QVERIFY(shown.contains(QStringLiteral("<td colspan=\"2\">…</td>")));
}

void TestCDDeclarationRecord::registeredOrderKeepsItsFiles()
{
    // The CD folder as the registration left it: the server's order text and the prepared
    // files, one of them in a folder.
    QTemporaryDir cd;
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\nORDERID=100002\r\n"));
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("I.jpg")), "print"));
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("book/page1.pdf")), "page"));
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    // The prepared files go with the run; the record keeps its own.
    QVERIFY(QDir(cd.path()).removeRecursively());
    ETCDDeclarationRecord::forgetForTests();

    const std::optional<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::record(name);
    QVERIFY(kept);
    QCOMPARE(kept->state, ETCDDeclarationRecord::State::Registered);
    QCOMPARE(kept->orderNumber, QStringLiteral("100002"));
    QCOMPARE(kept->folderName, QStringLiteral("LU1_100002"));
    QVERIFY(ETCDDeclarationRecord::canMakeCd(*kept));
    QTemporaryDir again;
    QVERIFY(ETCDDeclarationRecord::putKeptFiles(*kept, again.path()));
    QCOMPARE(FileTree::entries(again.path()), (QStringList{"I.jpg", "book", "book/page1.pdf", "order.txt"}));
    QCOMPARE(FileTree::read(again.filePath(QStringLiteral("order.txt"))), QByteArray("[ORDER]\r\nORDERID=100002\r\n"));
    // The customer's alone.
    QCOMPARE(FileTree::fileModes(ETCDDeclarationRecord::directory()).value(name + QStringLiteral(".xml")), 0600u);
    QCOMPARE(QFileInfo(ETCDDeclarationRecord::keptFolder(name)).permissions() & 0x0077, QFile::Permissions());

    // Made, it goes with its files.
    ETCDDeclarationRecord::remove(name);
    QVERIFY(!QFileInfo::exists(ETCDDeclarationRecord::keptFolder(name)));
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount).isEmpty());
}

void TestCDDeclarationRecord::keptFilesAreTakenAsWritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a kept file is a link") << "link";
    QTest::newRow("a kept file is missing") << "missing";
    QTest::newRow("the record names a file outside") << "outside";
    QTest::newRow("the kept folder is a link") << "folder link";
}

void TestCDDeclarationRecord::keptFilesAreTakenAsWritten()
{
    // Of its own folder the program takes only the plain files the record names: nothing a
    // link leads to, nothing outside.
    QFETCH(QString, change);
    QTemporaryDir cd;
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.jpg"));
    QVERIFY(LumoTest::writeFile(secret, "not for the CD"));
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\n"));
    QVERIFY(LumoTest::writeFile(cd.filePath(QStringLiteral("I.jpg")), "print"));
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    ETCDDeclarationRecord::forgetForTests();
    const QString kept = ETCDDeclarationRecord::keptFolder(name);
    if (change == QLatin1String("link")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
        QVERIFY(QFile::link(secret, kept + QStringLiteral("/I.jpg")));
    } else if (change == QLatin1String("missing")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
    } else if (change == QLatin1String("outside")) {
        const QString path = ETCDDeclarationRecord::path(name);
        QVERIFY(LumoTest::writeFile(
            path, FileTree::read(path).replace("<file>I.jpg</file>", "<file>../../" + secret.toUtf8() + "</file>")));
    } else {
        QVERIFY(QDir(kept).removeRecursively());
        QVERIFY(LumoTest::writeFile(outside.filePath(QStringLiteral("k/order.txt")), "[ORDER]\r\n"));
        QVERIFY(QFile::copy(secret, outside.filePath(QStringLiteral("k/I.jpg"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("k")), kept));
    }
    const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
    QVERIFY(record);
    QTemporaryDir target;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is missing, a link or no file")));
    QVERIFY(!ETCDDeclarationRecord::putKeptFiles(*record, target.path()));
    for (const QString &entry : FileTree::entries(target.path()))
        QVERIFY2(FileTree::read(target.filePath(entry)) != "not for the CD", qPrintable(entry));
    // Settled, the link goes as a link.
    ETCDDeclarationRecord::remove(name);
    QVERIFY(!QFileInfo::exists(kept) && !QFileInfo(kept).isSymLink());
    QCOMPARE(FileTree::read(secret), QByteArray("not for the CD"));
}

LUMO_TEST(TestCDDeclarationRecord)
#include "tst_cddeclarationrecord.moc"
