#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "keptorderrecords.h"
#include "smallext4.h"
#include "unprivilegedcase.h"

#include "core/etfiledigest.h"
#include "core/etsafefile.h"
#include "order/etoptimizejob.h"
#include "order/etorderrichtextbuilder.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etcdkeptorders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMessageBox>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A registered order whose CD folder held its order text and one print, as the next start
// finds it; its name, empty when the files could not be written.
QString cdRecordRegistered(const QTemporaryDir &cd)
{
    if (!LumoTest::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\n")
        || !LumoTest::writeFile(cd.filePath(QStringLiteral("I.jpg")), "print"))
        return QString();
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    ETCDDeclarationRecord::forgetForTests();
    return name;
}

} // namespace

// The records of CD order declarations, as the next start reads them from the disk: which
// order each was, what became of it, and the files of a registered order.
class TestCDDeclarationRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readBackAtTheNextStart();
    void whichOrderItWas_data();
    void whichOrderItWas();
    void damagedRecordStillTells_data();
    void damagedRecordStillTells();
    void recordIsToldAsFarAsItCanBeRead_data();
    void recordIsToldAsFarAsItCanBeRead();
    void hugeRowsAreShownCut();
    void rowsInABoxFitTheScreen_data();
    void rowsInABoxFitTheScreen();
    void registeredOrderKeepsItsFiles();
    void keptFilesAreTakenAsWritten_data();
    void keptFilesAreTakenAsWritten();
    void recordStillMakesItsCdAsFarAsItNotes_data();
    void recordStillMakesItsCdAsFarAsItNotes();
    void recordChangedOnTheDiskIsReadAgain();
    void keptFileWrittenAgainInItsSecondIsReadAgain();
    void keepingReadsNoFileTheProgramWrote_data();
    void keepingReadsNoFileTheProgramWrote();
};

void TestCDDeclarationRecord::init()
{
    KeptOrderRecords::removeAll();
}

void TestCDDeclarationRecord::cleanup()
{
    KeptOrderRecords::removeAll();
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
    QVERIFY(ETCDDeclarationRecord::keptCd(kept.first()) != ETCDDeclarationRecord::KeptCd::Whole);

    // Settled, it goes; a link goes as a link.
    ETCDDeclarationRecord::remove(name);
    QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount).isEmpty());
    if (link)
        QCOMPARE(FileTree::read(elsewhere.filePath(QStringLiteral("other.xml"))), content);
}

void TestCDDeclarationRecord::recordIsToldAsFarAsItCanBeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("told");
    QTest::newRow("registered, its date unreadable")
        << QByteArray("<cdorder keyaccount=\"7\" sent=\"gestern\" state=\"registered\" ordernumber=\"100002\" "
                      "folder=\"LU1_100002\"><rows>x</rows></cdorder>")
        << "Ihre CD-Bestellung Nr. 100002 ist beim Server angemeldet, ihre CD wurde aber nicht erstellt. Wann sie "
           "angemeldet wurde, ist nicht bekannt.";
    QTest::newRow("registered without a number, its date unreadable")
        << QByteArray("<cdorder keyaccount=\"7\" state=\"registered\"><rows>x</rows></cdorder>")
        << "Eine Ihrer CD-Bestellungen ist beim Server angemeldet, ihre CD wurde aber nicht erstellt. Wann sie "
           "angemeldet wurde, ist nicht bekannt.";
    QTest::newRow("sent, its rows unreadable")
        << QByteArray("<cdorder keyaccount=\"7\" sent=\"2024-05-01T10:00:00Z\"/>")
        << "Was sie umfasste, lässt sich nicht mehr lesen. Bitte prüfen Sie";
}

// A record tells what it can still tell, and says what it cannot: no gap where its date was.
void TestCDDeclarationRecord::recordIsToldAsFarAsItCanBeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QVERIFY(LumoTest::writeFile(ETCDDeclarationRecord::path(QStringLiteral("7-1")), content));
    const QList<ETCDDeclarationRecord::Record> kept = ETCDDeclarationRecord::records(cdRecordKeyAccount);
    QCOMPARE(kept.size(), 1);
    const QString text = ETCDKeptOrders::describe(kept.first(), ETCDDeclarationRecord::keptCd(kept.first()));
    QVERIFY2(text.contains(told), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("vom  ")) && !text.contains(QRegularExpression(QStringLiteral("\\.[A-Z]"))),
             qPrintable(text));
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

void TestCDDeclarationRecord::rowsInABoxFitTheScreen_data()
{
    const QString products = QStringLiteral("<tr><td><b>Bestellte Produkte:</b></td><td>%1</td></tr>");
    const QString address = QStringLiteral("<tr><td><b>Rechnungsadresse:</b></td><td>Frau Erika Muster<br>Domplatz "
                                           "1<br>50667 Köln</td></tr><tr><td colspan=\"2\"><hr></td></tr>");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("cut");
    QTest::newRow("an order of some products")
        << products.arg(QStringLiteral("2 x 10x15<br>1 x 20x30<br>3 x 13x18<br>")) + address << false;
    QTest::newRow("64 K characters in lines of 1000")
        << products.arg((QStringLiteral("x").repeated(1000) + QStringLiteral("<br>")).repeated(64)) + address << true;
    QTest::newRow("a thousand products")
        << products.arg(QStringLiteral("1 x 10x15<br>").repeated(1000)) + address << true;
    QTest::newRow("ten thousand products")
        << products.arg(QStringLiteral("1 x 10x15<br>").repeated(10000)) + address << true;
    QTest::newRow("a thousand rows") << QStringLiteral("<tr><td>a</td><td>b</td></tr>").repeated(1000) << true;
    QTest::newRow("one line of 64 K") << products.arg(QStringLiteral("Erika ").repeated(11000)) << true;
}

// A record's rows in a box leave the box within the screen, its buttons on it: what does not
// fit is cut, and the cut is shown; an order of some products is shown whole. The address
// after the products stays whole, in a box and on a page, however many products come before.
void TestCDDeclarationRecord::rowsInABoxFitTheScreen()
{
    QFETCH(QString, rows);
    QFETCH(bool, cut);
    const QString shown = ETOrderRichTextBuilder::boxTable(rows);
    const QString address = QStringLiteral("<tr><td><b>Rechnungsadresse:</b></td><td>Frau Erika Muster<br>Domplatz "
                                           "1<br>50667 Köln</td></tr><tr><td colspan=\"2\"><hr></td></tr>");
    if (rows.endsWith(address)) {
        QVERIFY2(shown.endsWith(address + QStringLiteral("</table>")), qPrintable(shown.right(400)));
        QVERIFY(ETOrderRichTextBuilder::table(rows).endsWith(address + QStringLiteral("</table>")));
    }
    // The box that asks before another order is registered shows two of them: the registered
    // order's rows and the basket's. It fits a screen of 1600 x 1000, buttons and all.
    const QString text = QStringLiteral("<qt>Ihre CD-Bestellung Nr. 100002 vom 01.05.24 10:00 ist beim Server "
                                        "angemeldet, ihre CD wurde aber nicht erstellt. Sie umfasste:")
        + shown + QStringLiteral("<p>Die Bestellung, die jetzt angemeldet werden soll, ist eine andere:") + shown
        + QStringLiteral("<p>Wollen Sie diese Bestellung anmelden?</qt>");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Achtung"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    // The box takes its size as it is shown.
    box.show();
    const QSize size = box.size();
    QVERIFY2(size.width() <= 1600 && size.height() <= 1000,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QCOMPARE(shown.contains(QStringLiteral("…")), cut);
    if (!cut)
        QCOMPARE(shown, ETOrderRichTextBuilder::table(rows));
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
    QCOMPARE(ETCDDeclarationRecord::keptCd(*kept), ETCDDeclarationRecord::KeptCd::Whole);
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
    QTest::newRow("a kept file is cut short") << "truncated";
    QTest::newRow("a kept file is another of another size") << "replaced";
    QTest::newRow("a kept file holds other bytes of its size") << "other bytes";
    QTest::newRow("a kept file cannot be read") << "unreadable";
    QTest::newRow("a kept file is a folder") << "folder";
    QTest::newRow("the record names a file outside") << "outside";
    QTest::newRow("the kept folder is a link") << "folder link";
}

void TestCDDeclarationRecord::keptFilesAreTakenAsWritten()
{
    // Of its own folder the program takes only the plain files the record names: nothing a
    // link leads to, nothing outside.
    QFETCH(QString, change);
    // The administrator reads a file of mode 000.
    if (change == QLatin1String("unreadable"))
        LUMO_RUN_UNPRIVILEGED();
    QTemporaryDir cd;
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.jpg"));
    QVERIFY(LumoTest::writeFile(secret, "not for the CD"));
    const QString name = cdRecordRegistered(cd);
    QVERIFY(!name.isEmpty());
    const QString kept = ETCDDeclarationRecord::keptFolder(name);
    if (change == QLatin1String("link")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
        QVERIFY(QFile::link(secret, kept + QStringLiteral("/I.jpg")));
    } else if (change == QLatin1String("missing")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
    } else if (change == QLatin1String("truncated")) {
        QVERIFY(QFile::resize(kept + QStringLiteral("/I.jpg"), 2));
    } else if (change == QLatin1String("replaced")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
        QVERIFY(LumoTest::writeFile(kept + QStringLiteral("/I.jpg"), "a longer print"));
    } else if (change == QLatin1String("other bytes")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
        QVERIFY(LumoTest::writeFile(kept + QStringLiteral("/I.jpg"), "other"));
    } else if (change == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(kept + QStringLiteral("/I.jpg"), QFile::Permissions()));
    } else if (change == QLatin1String("folder")) {
        QVERIFY(QFile::remove(kept + QStringLiteral("/I.jpg")));
        QVERIFY(QDir(kept).mkdir(QStringLiteral("I.jpg")));
        QVERIFY(LumoTest::writeFile(kept + QStringLiteral("/I.jpg/x"), "print"));
    } else if (change == QLatin1String("outside")) {
        const QString path = ETCDDeclarationRecord::path(name);
        QVERIFY(LumoTest::writeFile(
            path, FileTree::read(path).replace(">I.jpg</file>", ">../../" + secret.toUtf8() + "</file>")));
    } else {
        QVERIFY(QDir(kept).removeRecursively());
        QVERIFY(LumoTest::writeFile(outside.filePath(QStringLiteral("k/order.txt")), "[ORDER]\r\n"));
        QVERIFY(QFile::copy(secret, outside.filePath(QStringLiteral("k/I.jpg"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("k")), kept));
    }
    const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
    QVERIFY(record);
    QTemporaryDir target;
    const QRegularExpression told(QStringLiteral("is missing, a link or no file|cannot be read or does not hold"));
    QTest::ignoreMessage(QtWarningMsg, told);
    QCOMPARE(ETCDDeclarationRecord::keptCd(*record), ETCDDeclarationRecord::KeptCd::Damaged);
    QTest::ignoreMessage(QtWarningMsg, told);
    QVERIFY(!ETCDDeclarationRecord::putKeptFiles(*record, target.path()));
    QTest::ignoreMessage(QtWarningMsg, told);
    const QString text = ETCDKeptOrders::describe(*record, ETCDDeclarationRecord::keptCd(*record));
    QVERIFY2(text.contains(QStringLiteral("nicht mehr vollständig")), qPrintable(text));
    for (const QString &entry : FileTree::entries(target.path()))
        QVERIFY2(FileTree::read(target.filePath(entry)) != "not for the CD", qPrintable(entry));
    // Settled, the link goes as a link.
    ETCDDeclarationRecord::remove(name);
    QVERIFY(!QFileInfo::exists(kept) && !QFileInfo(kept).isSymLink());
    QCOMPARE(FileTree::read(secret), QByteArray("not for the CD"));
}

void TestCDDeclarationRecord::recordStillMakesItsCdAsFarAsItNotes_data()
{
    // What is taken out of the record as the registration wrote it.
    QTest::addColumn<QString>("without");
    QTest::newRow("of a build that noted no sizes") << " size=\"[0-9]+\"| sha256=\"[0-9a-f]+\"";
    QTest::newRow("of a build that noted no bytes") << " sha256=\"[0-9a-f]+\"";
    QTest::newRow("without a readable date") << " sent=\"[^\"]*\"";
}

// A record without what earlier builds did not note (the sizes, the bytes of its kept files),
// or whose date cannot be read, still makes its CD from its kept files: its files are checked
// as far as it notes them, and it is told as far as it can be read.
void TestCDDeclarationRecord::recordStillMakesItsCdAsFarAsItNotes()
{
    QFETCH(QString, without);
    QTemporaryDir cd;
    const QString name = cdRecordRegistered(cd);
    QVERIFY(!name.isEmpty());
    const QString path = ETCDDeclarationRecord::path(name);
    const QByteArray bytes = FileTree::read(path);
    // The print's size and bytes as the registration noted them.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("print", QCryptographicHash::Sha256).toHex());
    for (const QString &noted : {QStringLiteral("size=\"5\""), QStringLiteral("sha256=\"%1\"").arg(digest)})
        QVERIFY2(QString::fromUtf8(bytes).contains(QRegularExpression(QStringLiteral("<file [^>]*%1[^>]*>I.jpg</file>").arg(noted))),
                 bytes.constData());
    QVERIFY(LumoTest::writeFile(path, QString::fromUtf8(bytes).remove(QRegularExpression(without)).toUtf8()));
    const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
    QVERIFY(record);
    QCOMPARE(record->fileSizes.contains(-1), without.contains(QStringLiteral("size")));
    QCOMPARE(record->fileDigests.contains(QByteArray()), without.contains(QStringLiteral("sha256")));
    QCOMPARE(record->sent.isValid(), !without.contains(QStringLiteral("sent")));
    QCOMPARE(ETCDDeclarationRecord::keptCd(*record), ETCDDeclarationRecord::KeptCd::Whole);
    const QString told = ETCDKeptOrders::describe(*record, ETCDDeclarationRecord::keptCd(*record));
    QVERIFY2(told.contains(QStringLiteral("ohne die Bestellung noch einmal anzumelden"))
                 && !told.contains(QStringLiteral("lässt sich nicht verwenden")),
             qPrintable(told));
    QCOMPARE(told.contains(QStringLiteral("Wann sie angemeldet wurde, ist nicht bekannt.")),
             !record->sent.isValid());
    QTemporaryDir target;
    QVERIFY(ETCDDeclarationRecord::putKeptFiles(*record, target.path()));
    QCOMPARE(FileTree::read(target.filePath(QStringLiteral("I.jpg"))), QByteArray("print"));
}

// Records are kept between looks, but a record another hand wrote (another run of the
// program) is read as it now is.
void TestCDDeclarationRecord::recordChangedOnTheDiskIsReadAgain()
{
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::forgetForTests();
    QCOMPARE(ETCDDeclarationRecord::records(cdRecordKeyAccount).value(0).state, ETCDDeclarationRecord::State::Sent);
    const QString path = ETCDDeclarationRecord::path(name);
    const QByteArray bytes = FileTree::read(path);
    QVERIFY(LumoTest::writeFile(path, QByteArray(bytes).replace("<cdorder ", "<cdorder state=\"registered\" ")));
    QCOMPARE(ETCDDeclarationRecord::records(cdRecordKeyAccount).value(0).state,
             ETCDDeclarationRecord::State::Registered);
    QVERIFY(QFile::remove(path));
    QVERIFY(ETCDDeclarationRecord::records(cdRecordKeyAccount).isEmpty());
}

// A kept file written again with other bytes of its size within the same second as the check
// before its CD looked at it, on a file system that keeps whole seconds, shows the stamp the
// check saw: the check does not stand for it, and the next reads it again.
void TestCDDeclarationRecord::keptFileWrittenAgainInItsSecondIsReadAgain()
{
    const QString records = ETCDDeclarationRecord::directory();
    auto disk = std::make_unique<LumoTest::SmallExt4>(records);
    const auto imageGone = qScopeGuard([&disk, &records] {
        disk.reset();
        QFile::remove(records + QStringLiteral(".img"));
    });
    if (!disk->ready())
        QSKIP(LumoTest::SmallExt4::unavailable);
    // Tried anew where a second turned between the check and the other write.
    for (int attempt = 0;; ++attempt) {
        QVERIFY2(attempt < 50, "every other write came in another second");
        QTemporaryDir cd;
        const QString name = cdRecordRegistered(cd);
        QVERIFY(!name.isEmpty());
        const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
        QVERIFY(record);
        QVERIFY(ETCDDeclarationRecord::keptCd(*record) == ETCDDeclarationRecord::KeptCd::Whole);
        const QByteArray kept = QFile::encodeName(ETCDDeclarationRecord::keptFolder(name) + QStringLiteral("/I.jpg"));
        struct stat checked {};
        struct stat again {};
        QVERIFY(::lstat(kept.constData(), &checked) == 0);
        const int handle = ::open(kept.constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(handle >= 0);
        const bool written = ::pwrite(handle, "PRINT", 5, 0) == 5;
        ::close(handle);
        QVERIFY(written && ::lstat(kept.constData(), &again) == 0);
        if (again.st_size == checked.st_size && again.st_mtim.tv_sec == checked.st_mtim.tv_sec
            && again.st_ctim.tv_sec == checked.st_ctim.tv_sec) {
            QCOMPARE(again.st_mtim.tv_nsec + again.st_ctim.tv_nsec, 0);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read or does not hold")));
            QCOMPARE(ETCDDeclarationRecord::keptCd(*record), ETCDDeclarationRecord::KeptCd::Damaged);
            break;
        }
        ETCDDeclarationRecord::remove(name);
    }
}

void TestCDDeclarationRecord::keepingReadsNoFileTheProgramWrote_data()
{
    // Who wrote the prepared print, where it is copied because no second name can be made,
    // and how many files keeping the CD folder reads for their bytes.
    QTest::addColumn<bool>("writtenByTheProgram");
    QTest::addColumn<bool>("copiedToTheCd");
    QTest::addColumn<bool>("copiedToTheRecord");
    QTest::addColumn<int>("read");
    QTest::newRow("written, linked") << true << false << false << 0;
    QTest::newRow("written, copied to the CD") << true << true << false << 0;
    QTest::newRow("written, copied to the record") << true << false << true << 0;
    // An earlier run's print is hashed as it is copied; linked, its bytes are not known.
    QTest::newRow("an earlier run's, copied to the CD") << false << true << false << 0;
    QTest::newRow("an earlier run's, linked") << false << false << false << 1;
}

// The registration keeps the files of the CD folder with the bytes the program wrote into
// them, as its writers noted them, and reads back only a file it did not write (where it
// comes long after the files' last changes, as a registration after the upload does); the
// check before a kept CD is made reads them all.
void TestCDDeclarationRecord::keepingReadsNoFileTheProgramWrote()
{
    QFETCH(bool, writtenByTheProgram);
    QFETCH(bool, copiedToTheCd);
    QFETCH(bool, copiedToTheRecord);
    QFETCH(int, read);
    const LumoTest::LaterLooks later;
    QTemporaryDir pool;
    QTemporaryDir cd;
    const QString print = pool.filePath(QStringLiteral("I.jpg"));
    const QByteArray printBytes(300000, 'j');
    QVERIFY(writtenByTheProgram ? ETOptimizeJob::writePoolPicture(printBytes, QFileInfo(print), nullptr)
                                : LumoTest::writeFile(print, printBytes));
    // The server's order text, as its answer is written into the CD folder.
    QVERIFY(ETSafeFile::writeFile(cd.filePath(QStringLiteral("order.txt")), "[ORDER]\r\nORDERID=100002\r\n", nullptr,
                                  std::nullopt, true));
    const auto withoutLinksBelow = [](const QString &prefix) {
        ETSafeFile::Fault fault{prefix, -1};
        fault.withoutHardLinks = true;
        ETSafeFile::setFaultForTests(fault);
    };
    const auto faultGone = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    if (copiedToTheCd)
        withoutLinksBelow(cd.path());
    QVERIFY(ETCDFilesGenerator::putEntry(print, cd.filePath(QStringLiteral("I.jpg"))));
    struct stat onCd {};
    QVERIFY(::stat(QFile::encodeName(cd.filePath(QStringLiteral("I.jpg"))).constData(), &onCd) == 0);
    QCOMPARE(onCd.st_nlink, nlink_t(copiedToTheCd ? 1 : 2));
    // The files a keeping makes lie in a hidden folder of its own beside the records.
    ETSafeFile::setFaultForTests(std::nullopt);
    if (copiedToTheRecord)
        withoutLinksBelow(ETCDDeclarationRecord::directory() + QStringLiteral("/."));

    const int before = ETFileDigest::filesReadForTests();
    const QString name = ETCDDeclarationRecord::noteGoingOut(cdRecordKeyAccount, cdRecordDeclaration(), QString());
    ETCDDeclarationRecord::noteRegistered(name, QStringLiteral("100002"), QStringLiteral("LU1_100002"), cd.path());
    QCOMPARE(ETFileDigest::filesReadForTests() - before, read);
    ETSafeFile::setFaultForTests(std::nullopt);
    struct stat kept {};
    QVERIFY(::stat(QFile::encodeName(ETCDDeclarationRecord::keptFolder(name) + QStringLiteral("/I.jpg")).constData(),
                   &kept) == 0);
    QCOMPARE(kept.st_ino == onCd.st_ino, !copiedToTheRecord);

    // The record notes the bytes the files hold, and its check reads each of them.
    ETCDDeclarationRecord::forgetForTests();
    const std::optional<ETCDDeclarationRecord::Record> record = ETCDDeclarationRecord::record(name);
    QVERIFY(record);
    QCOMPARE(record->files.size(), 2);
    const qsizetype at = record->files.indexOf(QStringLiteral("I.jpg"));
    QVERIFY(at >= 0);
    QCOMPARE(record->fileDigests.value(at), QCryptographicHash::hash(printBytes, QCryptographicHash::Sha256));
    QCOMPARE(record->fileSizes.value(at), printBytes.size());
    const int beforeCheck = ETFileDigest::filesReadForTests();
    QCOMPARE(ETCDDeclarationRecord::keptCd(*record), ETCDDeclarationRecord::KeptCd::Whole);
    QCOMPARE(ETFileDigest::filesReadForTests() - beforeCheck, 2);
}

LUMO_TEST(TestCDDeclarationRecord)
#include "tst_cddeclarationrecord.moc"
