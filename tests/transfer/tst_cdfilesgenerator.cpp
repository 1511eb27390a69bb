/*
 * Checks how the content folder of an order CD is assembled inside a pool directory, for two
 * layouts: one order text covering the whole CD, or a subfolder with its own order text per order.
 * A scripted order content stands in for the basket and the server: it writes tiny files into the
 * pool, answers as its fields tell it to, and logs the calls it gets, so a test can compare folder
 * contents, message boxes and call order. Each test function and data row starts with a fresh
 * temporary directory. Batch mode, recorded boxes and the burner registry are process-wide, so
 * they are set before and put back after each run.
 */
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "isoimagereader.h"
#include "unprivilegedcase.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etdirectorychecksum.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etversionconfig.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnerrecdevisoonly.h"
#include "transfer/etcdburnhelper.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etcdordercontent.h"
#include "ui/etrequestercontroller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The order preparation of a test basket: every order writes its files into the pool; the
// server answers a folder name per order.
class CdTestOrderContent : public ETCDOrderContent
{
public:
    // The script for one order. The defaults describe an order that succeeds: it has one step,
    // registers, writes its order text and leaves nothing unprepared. A failure test changes just
    // the field it is about.
    struct TestOrder
    {
        Order order;
        // Returned by addOrder(). When the orders add up to 0 steps, the generator is expected not
        // to call run(), so such an order must not list files that a test needs on the CD.
        int steps = 1;
        // Since the content is the name itself, the name's length is the file size: "I.jpg" has 5
        // bytes and "I_1.jpg" has 7.
        QStringList files; // name → written with its name as content
        // What registerOrder() hands out as the folder name. The layout with a single order text
        // registers nothing, so its tests may leave this empty.
        QString serverName;
        // The registration fails and the runner says why.
        bool registers = true;
        // An earlier registration may have arrived, and the customer says not to send it again.
        bool declined = false;
        // The server holds the order already: its CD is made from what was kept.
        bool kept = false;
        // When false, registerOrder() still answers Registered but leaves no order.txt, so the
        // generator has to look for the file itself instead of relying on the answer.
        bool writesOrderText = true;
        // Lines the run leaves without their files.
        QStringList unprepared;
    };

    // This has to be the directory given to the generator wherever an order has files. The
    // full-disk test can use two different ones because its order has none.
    explicit CdTestOrderContent(const QString &pool) : m_pool(pool) {}

    // The selection is recorded but does not filter: every scripted order is returned. Tests check
    // separately which selection was asked for.
    QList<Order> orders(Selection selection) const override
    {
        selections << selection;
        QList<Order> result;
        for (const TestOrder &o : testOrders)
            result << o.order;
        return result;
    }
    // Queues the order even when it has 0 steps, so that declaration() and preparedFiles() know it
    // although run() may never be called for it.
    int addOrder(int keyAccountId) override
    {
        calls << QStringLiteral("add %1").arg(keyAccountId);
        const TestOrder &o = find(keyAccountId);
        m_queued << keyAccountId;
        return o.steps;
    }
    // Writes the files of every queued order and leaves the queue as it is; emptying it is the job
    // of clearJobs(). A scripted failure returns before the first file is written, so the pool
    // then gains nothing.
    bool run() override
    {
        calls << QStringLiteral("run");
        if (failRun)
            return false;
        for (int id : std::as_const(m_queued)) {
            for (const QString &name : find(id).files) {
                if (!LumoTest::writeFile(m_pool + QLatin1Char('/') + name, name.toUtf8()))
                    return false;
                // A file the run wrote but the program cannot read back.
                if (name == unreadable)
                    QFile::setPermissions(m_pool + QLatin1Char('/') + name, QFile::WriteOwner);
            }
        }
        return true;
    }
    bool isCancelled() const override { return false; }
    // Needs both flags: reportsFailure has no effect while failRun is off.
    bool failureReported() const override { return failRun && reportsFailure; }
    // Lists paths from the queue, not from the disk: a file is named here whether or not run() has
    // written it.
    QStringList preparedFiles() const override
    {
        QStringList paths;
        for (int id : m_queued) {
            for (const QString &name : find(id).files)
                paths << m_pool + QLatin1Char('/') + name;
        }
        return paths;
    }
    QString orderText() const override { return text; }
    QStringList summaryPages() const override { return {QStringLiteral("<table></table>")}; }
    // Searches for itself instead of using find(), so an unknown id gives an empty list and not a
    // failed assertion.
    QStringList unpreparedItems(int keyAccountId) const override
    {
        for (const TestOrder &o : testOrders) {
            if (o.order.keyAccountId == keyAccountId)
                return o.unprepared;
        }
        return {};
    }
    // Answers only while the order is queued. After clearJobs() the result is empty, so a caller
    // that needs the declaration later has to fetch it before clearing.
    QString declaration(int keyAccountId) const override
    {
        return m_queued.contains(keyAccountId) ? QStringLiteral("<declaration of %1/>").arg(keyAccountId) : QString();
    }
    // A declined order stops even if it is also marked as kept. The record "kept 1" made here
    // comes back as the argument of putKeptOrder(), which logs it unchanged.
    Plan plan(int keyAccountId, const QString &declaration) override
    {
        calls << QStringLiteral("ask %1").arg(keyAccountId);
        declarations << declaration;
        const TestOrder &o = find(keyAccountId);
        Plan planned;
        planned.kind = o.declined ? Plan::Stop : o.kept ? Plan::UseKept : Plan::Register;
        planned.keptRecord = o.kept ? QStringLiteral("kept %1").arg(keyAccountId) : QString();
        return planned;
    }
    // The call is logged before it can fail, so a refused registration still shows up as "register
    // 1". The order text is written before the folder name is given, which is why the failure rows
    // with a bad name still expect "1/order.txt".
    Registration registerOrder(int keyAccountId, const QString &folder, const QString &, QString *folderName) override
    {
        calls << QStringLiteral("register %1").arg(keyAccountId);
        const TestOrder &o = find(keyAccountId);
        if (!o.registers)
            return Registration::Told;
        // The text is marked SERVER=1, while putKeptOrder() writes KEPT=1, so the two sources can
        // be told apart.
        if (o.writesOrderText && !LumoTest::writeFile(folder + QStringLiteral("/order.txt"), "[ORDER]\r\nSERVER=1\r\n"))
            return Registration::Failed;
        *folderName = o.serverName;
        return Registration::Registered;
    }
    // Logs the record itself, so "kept 1" in the calls proves that the record from plan() was
    // passed through. I_kept.jpg is a name no scripted order prepares, which makes the kept files
    // recognisable on the CD.
    Registration putKeptOrder(const QString &record, const QString &folder, QString *folderName) override
    {
        calls << record;
        if (!LumoTest::writeFile(folder + QStringLiteral("/order.txt"), "[ORDER]\r\nKEPT=1\r\n")
            || !LumoTest::writeFile(folder + QStringLiteral("/I_kept.jpg"), "kept"))
            return Registration::Failed;
        *folderName = QStringLiteral("kept_order");
        return Registration::Registered;
    }
    void cdMade(bool) override {}
    void resetJobs() override { calls << QStringLiteral("reset"); }
    // Forgets the queued ids only. The scripted orders and the files already written to the pool
    // stay, so the same content can serve another generator.
    void clearJobs() override
    {
        calls << QStringLiteral("clear");
        m_queued.clear();
    }

    QList<TestOrder> testOrders;
    // The log in call order, with the id where there is one: "add 1", "run", "ask 1", "register
    // 1". Tests compare it as a whole or search it for single entries.
    QStringList calls;
    // The declarations the plans were asked for.
    QStringList declarations;
    // Mutable because orders() is const and still has to record what it was asked.
    mutable QList<Selection> selections;
    bool failRun = false;
    // The failing run's job told the customer what it could not write.
    bool reportsFailure = false;
    // Name of the file that run() makes write-only for its owner right after writing it.
    QString unreadable;
    // Uses plain line feeds; the generator is expected to write the text with CRLF line ends.
    QString text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nORDERID=\n");

private:
    // The id must belong to a scripted order. The returned reference points into testOrders and is
    // valid only until that list is changed.
    const TestOrder &find(int id) const
    {
        for (const TestOrder &o : testOrders) {
            if (o.order.keyAccountId == id)
                return o;
        }
        Q_ASSERT(false);
        return testOrders.first();
    }

    QString m_pool;
    // The ids in the order they were added. run(), preparedFiles() and declaration() all read this
    // list, so adding an order twice without clearJobs() makes its files appear twice.
    QList<int> m_queued;
};

// Fills just the id and a type name such as "Konto 1", which the generator shows in its task text
// "Konto 1 vorbereiten".
CdTestOrderContent::TestOrder cdTestOrder(int id, const QStringList &files, const QString &serverName)
{
    CdTestOrderContent::TestOrder o;
    o.order.keyAccountId = id;
    o.order.typeName = QStringLiteral("Konto %1").arg(id);
    o.files = files;
    o.serverName = serverName;
    return o;
}

// Maps each relative path to its size, with -1 for a folder, so that a folder cannot be mistaken
// for an empty file such as Offline2.clt with size 0.
QMap<QString, qint64> cdFolderListing(const QString &root)
{
    QMap<QString, qint64> result;
    for (const QString &entry : FileTree::entries(root)) {
        const QFileInfo info(root + QLatin1Char('/') + entry);
        result.insert(entry, info.isDir() ? -1 : info.size());
    }
    return result;
}

// Boxes accumulate until clearRecordedBoxes(), so a test that runs several generators has to clear
// them in between to count those of one attempt.
QStringList cdBoxTexts()
{
    QStringList texts;
    for (const ETRequesterController::Box &box : ETRequesterController::recordedBoxes())
        texts << box.text;
    return texts;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so rows do not
// share a pool. A slot ending in _data supplies the rows for the slot of the same name without
// that ending.
class TestCDFilesGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void storeCd();
    void storeCdFailures();
    void storeCdRefusesAnIncompleteOrderText_data();
    void storeCdRefusesAnIncompleteOrderText();
    void storeCdLeavesTheServicesContentOut();
    void storeCdBuiltTwice();
    void unreadablePreparedFile_data();
    void unreadablePreparedFile();
    void preparedFileThatCannotBeCopied_data();
    void preparedFileThatCannotBeCopied();
    void mailedInCd();
    void mailedInCdStopsAtTheFirstFailure_data();
    void mailedInCdStopsAtTheFirstFailure();
    void mailedInCdNotSentAgainIsNoCd();
    void mailedInCdOfAnOrderRegisteredBefore();
    void unwritableContentFolder();
    void fullDiskBuildsNoCd_data();
    void fullDiskBuildsNoCd();

private:
    // Owns the directory tree of the current test. Images and extracted copies are put beside the
    // pool, not in it, so they do not mix with the files under test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pool;
};

void TestCDFilesGenerator::initTestCase()
{
    // The shipped configuration names the key accounts that "_debug.txt" lists.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    // The singletons are dropped after the resource directory is set, so that instances made from
    // here on find the shipped files.
    ETApplicationConfig::resetForTests();
    ETVersionConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
}

void TestCDFilesGenerator::cleanupTestCase()
{
    // Later tests make their own configuration singletons.
    ETKeyAccountManager::resetForTests();
    ETVersionConfig::resetForTests();
    ETApplicationConfig::resetForTests();
}

void TestCDFilesGenerator::init()
{
    // Replacing the directory for each run keeps files, links and permissions of one test away
    // from the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_pool = m_dir->filePath(QStringLiteral("pool"));
    // A failed check in init() makes Qt Test skip the test function, so no test runs without its
    // pool.
    QVERIFY(QDir().mkpath(m_pool));
    // What the basket keeps in the pool must outlive the CD.
    QVERIFY(LumoTest::writeFile(m_pool + QStringLiteral("/basket/book.qpb"), "project"));
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    // No drive of the machine is scanned: the registry holds the image-file entry only.
    ETCDBurner::resetRegistryForTests(false);
}

void TestCDFilesGenerator::cleanup()
{
    // Qt Test calls this after a failed test as well, so the process-wide settings are put back
    // even when a check left the test early.
    ETRequesterController::setBatchMode(false);
    ETRequesterController::clearRecordedBoxes();
    ETCDBurner::resetRegistryForTests(false);
    m_dir.reset();
}

// Follows a store CD through its whole life: the generator fills its folder, the folder is
// compared file by file, checked by the program, imaged, extracted again and finally removed. The
// later steps build on the listing expected in the middle.
void TestCDFilesGenerator::storeCd()
{
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg")}, QString())
                       << cdTestOrder(2, {QStringLiteral("page.pdf"), QStringLiteral("data.qpb")}, QString());
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nORDERID=\nFILE=I.jpg\nIFILE2=I_1.jpg\nALPDF1=page.pdf\n");
    ETCDFilesGeneratorOneOrderTxt generator(QDir(m_pool), &content);
    QVERIFY(generator.isValid());
    const QString folder = generator.directory().absolutePath();
    // The content folder lies inside the pool and so normally on the same file system, which hard
    // links to the prepared files require.
    QVERIFY(folder.startsWith(m_pool + QLatin1Char('/')));
    // The spies have to be connected before generate(), because they record only signals emitted
    // after their creation.
    QSignalSpy tasks(&generator, &ETCDFilesGenerator::taskChanged);
    QSignalSpy started(&generator, &ETCDFilesGenerator::actionStarted);
    QSignalSpy finished(&generator, &ETCDFilesGenerator::actionFinished);
    QSignalSpy steps(&generator, &ETCDFilesGenerator::progressStepsChanged);

    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QVERIFY(generator.generate(&helper));
    QCOMPARE(cdBoxTexts(), QStringList());

    QCOMPARE(tasks.size(), 3);
    QCOMPARE(tasks.at(0).value(0).toString(), QStringLiteral("Stelle Daten zusammen..."));
    QCOMPARE(tasks.at(1).value(0).toString(), QStringLiteral("Produkte vorbereiten"));
    QCOMPARE(tasks.at(2).value(0).toString(), QStringLiteral("Daten zusammengestellt."));
    // Both orders return 1 step, so 1 + 1 = 2 is announced.
    QCOMPARE(steps.at(1).value(0).toInt(), 2);
    QCOMPARE(started.size(), 2);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().value(0).toUInt(), 1u);
    // Both orders are added first and then share a single run. Nothing is asked about or
    // registered for this kind of CD.
    QCOMPARE(content.calls, (QStringList{"add 1", "add 2", "run"}));
    QCOMPARE(content.selections, QList<ETCDOrderContent::Selection>{ETCDOrderContent::AllOrders});

    // The CD as the store receives it.
    const QByteArray orderText("[ORDER]\r\nCUSTOMERID=CC\r\nORDERID=\r\nFILE=I.jpg\r\nIFILE2=I_1.jpg\r\nALPDF1=page.pdf\r\n");
    QMap<QString, qint64> listing = cdFolderListing(folder);
    // These three sizes are not fixed by the test's own input, so they are read from the folder
    // and only required to be plausible. All the other sizes are compared exactly.
    const qint64 debugSize = listing.value(QStringLiteral("_debug.txt"));
    const qint64 summarySize = listing.value(QStringLiteral("order.html"));
    const qint64 checksumSize = listing.value(QStringLiteral("checksum.txt"));
    QVERIFY(debugSize > 0 && summarySize > 0 && checksumSize > 5);
    // The whole map is compared, so an extra file fails the test just as a missing one does. The
    // prepared files have the length of their names, for example 8 bytes for "page.pdf", and the
    // padding is 1048576 bytes, which is 1 MiB.
    const QMap<QString, qint64> expected{{QStringLiteral("00000000.txt"), orderText.size()},
                                         {QStringLiteral("order.txt"), orderText.size()},
                                         {QStringLiteral("order.html"), summarySize},
                                         {QStringLiteral("checksum.txt"), checksumSize},
                                         {QStringLiteral("_debug.txt"), debugSize},
                                         {QStringLiteral("Offline2.clt"), 0},
                                         {QStringLiteral("zzz.pad"), 1048576},
                                         {QStringLiteral("I.jpg"), 5},
                                         {QStringLiteral("I_1.jpg"), 7},
                                         {QStringLiteral("page.pdf"), 8},
                                         {QStringLiteral("data.qpb"), 8}};
    QCOMPARE(listing, expected);
    QCOMPARE(FileTree::read(folder + QStringLiteral("/00000000.txt")), orderText);
    QCOMPARE(FileTree::read(folder + QStringLiteral("/order.txt")), orderText);
    // Checks the content too: the padding has to be zero bytes throughout, not merely a file of
    // the right length.
    QCOMPARE(FileTree::read(folder + QStringLiteral("/zzz.pad")), QByteArray(1048576, '\0'));
    QCOMPARE(FileTree::read(folder + QStringLiteral("/I_1.jpg")), QByteArray("I_1.jpg"));

    const QString debug = QString::fromUtf8(FileTree::read(folder + QStringLiteral("/_debug.txt")));
    QVERIFY(debug.endsWith(QStringLiteral("\r\n")));
    // Trimming removes the final CRLF; otherwise the split would give an empty last line and with
    // it an empty key.
    const QStringList debugLines = debug.trimmed().split(QStringLiteral("\r\n"));
    QStringList keys;
    for (const QString &line : debugLines)
        keys << line.section(QLatin1Char('='), 0, 0);
    // The keys are compared as an ordered list, in which KeyAccount occurs once for each
    // configured account.
    QStringList expectedKeys{QStringLiteral("OSName"), QStringLiteral("OSVersion")};
    const QList<int> keyAccounts = ETKeyAccountManager::instance()->keyAccountIds();
    // With no accounts the loop below would check nothing and the test would still pass.
    QVERIFY(!keyAccounts.isEmpty());
    for (int id : keyAccounts) {
        expectedKeys << QStringLiteral("KeyAccount");
        QVERIFY(debugLines.contains(QStringLiteral("KeyAccount=%1").arg(id)));
    }
    expectedKeys << QStringLiteral("ProgramName") << QStringLiteral("ProgramVersion")
                 << QStringLiteral("CDWriterLibrary") << QStringLiteral("CDWriterModel")
                 << QStringLiteral("CDWriterSpeed") << QStringLiteral("CDWriterMaxSpeed");
    QCOMPARE(keys, expectedKeys);
    QVERIFY(debugLines.contains(QStringLiteral("OSName=Linux")));
    QVERIFY(debugLines.contains(QStringLiteral("CDWriterModel=ISO-Datei erzeugen")));

    // The program's own check accepts the folder as it goes onto the CD.
    QProcess check;
    // Runs the real program as a separate process on the finished folder; exit code 0 means that
    // it accepted the content.
    check.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), folder});
    QVERIFY(check.waitForFinished(LumoTest::busyMachineWaitMs));
    QCOMPARE(check.exitCode(), 0);

    // Imaged and read back.
    const QString image = m_dir->filePath(QStringLiteral("store.iso"));
    QVERIFY(helper.buildIso(folder, image));
    // The reader gives paths from the root of the image, so "I.jpg" becomes "/I.jpg" while the
    // sizes stay the same.
    QMap<QString, qint64> onDisc;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        onDisc.insert(QLatin1Char('/') + it.key(), it.value());
    QCOMPARE(IsoImageReader::listing(image, false), onDisc);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(IsoImageReader::extract(image, out));
    // The checksum was made for the content folder and is verified on the extracted copy, so
    // damage done while imaging or reading back would show here.
    QVERIFY(verifyDirectoryChecksum(out));

    // Afterwards only the content folder is gone.
    const QMap<QString, uint> modes = FileTree::fileModes(m_pool);
    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder));
    // The CD held links to the prepared files: they stay as they were.
    QCOMPARE(FileTree::fileModes(m_pool), modes);
    // The log held no reset after generate(), so this one comes from cleanUp().
    QCOMPARE(content.calls.last(), QStringLiteral("reset"));
    QCOMPARE(FileTree::read(m_pool + QStringLiteral("/basket/book.qpb")), QByteArray("project"));
    QCOMPARE(FileTree::read(m_pool + QStringLiteral("/I.jpg")), QByteArray("I.jpg"));
}

// Three generators use the same content one after the other: a run that fails silently, a run
// whose job has already told the customer, and an order without steps. The flags are switched and
// the boxes cleared between them.
void TestCDFilesGenerator::storeCdFailures()
{
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, QString());
    content.failRun = true;
    ETCDFilesGeneratorOneOrderTxt failing(QDir(m_pool), &content);
    // The burn helper may be null. The CD is built all the same; the tests that look at the burner
    // lines of _debug.txt pass a real one.
    QVERIFY(!failing.generate(nullptr));
    QCOMPARE(cdBoxTexts().size(), 1);
    QVERIFY(cdBoxTexts().first().contains(QStringLiteral("Festplatte")));
    // True whether the generator showed the box itself or, as in the next case, the job did. The
    // caller learns from it that no further message is needed.
    QVERIFY(failing.failureTold());
    QVERIFY(FileTree::entries(failing.directory().absolutePath()).isEmpty());
    failing.cleanUp();

    // A job that named the file it could not write has said all: no second, vaguer box.
    ETRequesterController::clearRecordedBoxes();
    content.reportsFailure = true;
    ETCDFilesGeneratorOneOrderTxt told(QDir(m_pool), &content);
    QVERIFY(!told.generate(nullptr));
    QCOMPARE(cdBoxTexts(), QStringList());
    QVERIFY(told.failureTold());
    told.cleanUp();
    content.reportsFailure = false;

    // Orders without steps are not run, and an empty pool still gives the order texts.
    ETRequesterController::clearRecordedBoxes();
    content.failRun = false;
    content.testOrders.first().steps = 0;
    // The failed runs returned before writing I.jpg, so preparedFiles() must no longer name it.
    content.testOrders.first().files.clear();
    content.calls.clear();
    ETCDFilesGeneratorOneOrderTxt empty(QDir(m_pool), &content);
    QVERIFY(empty.generate(nullptr));
    // With 0 steps in total no "run" follows the "add 1".
    QCOMPARE(content.calls, QStringList{"add 1"});
    QVERIFY(QFileInfo(empty.directory().filePath(QStringLiteral("00000000.txt"))).isFile());
    empty.cleanUp();
}

// Each row supplies file lines that are appended to the order text. The run writes I.jpg and
// page.pdf in every row, so a row fails because of what its lines name or, in the first one,
// because of an unprepared item.
void TestCDFilesGenerator::storeCdRefusesAnIncompleteOrderText_data()
{
    QTest::addColumn<QString>("fileLines");
    QTest::addColumn<QStringList>("unprepared");
    // The file line itself is fine here; the unprepared item alone has to stop the CD.
    QTest::newRow("book without its files") << "FILE=I.jpg\n" << QStringList{"Fotobuch"};
    QTest::newRow("print not written") << "FILE=I.jpg\nFILE=I_2.jpg\n" << QStringList();
    QTest::newRow("page PDF not written") << "ALPDF2=page_1.pdf\n" << QStringList();
    QTest::newRow("DVD picture not written") << "IFILE3=I_7.jpg\n" << QStringList();
    // An empty name joined to the folder's path would give the folder itself, which exists, so
    // looking for mere existence would not catch this row.
    QTest::newRow("empty file line") << "FILE=\n" << QStringList();
    // Seen from the content folder this path leads to the I.jpg in the pool, which does exist. The
    // line has to be refused for leaving the folder.
    QTest::newRow("file outside the CD") << "FILE=../I.jpg\n" << QStringList();
    // The test creates a folder of this name inside the content folder, so the entry exists but is
    // not a file.
    QTest::newRow("folder named as file") << "FILE=basket\n" << QStringList();
}

void TestCDFilesGenerator::storeCdRefusesAnIncompleteOrderText()
{
    QFETCH(QString, fileLines);
    QFETCH(QStringList, unprepared);
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, QString())
                       << cdTestOrder(2, {QStringLiteral("page.pdf")}, QString());
    // Set on the second order, so the generator has to ask about more than the first one.
    content.testOrders[1].unprepared = unprepared;
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\n") + fileLines;
    // The content folder holds a folder of the name a line gives.
    ETCDFilesGeneratorOneOrderTxt generator(QDir(m_pool), &content);
    // Possible before generate() because the constructor has already created the content folder.
    QVERIFY(generator.directory().mkdir(QStringLiteral("basket")));
    QVERIFY(!generator.generate(nullptr));
    QCOMPARE(cdBoxTexts().size(), 1);
    QVERIFY(cdBoxTexts().first().contains(QStringLiteral("Festplatte")));
    // No order text and no information file: nothing passes for a finished CD.
    for (const QString &name : {QStringLiteral("00000000.txt"), QStringLiteral("order.txt"),
                                QStringLiteral("checksum.txt"), QStringLiteral("zzz.pad")})
        QVERIFY2(!QFileInfo::exists(generator.directory().filePath(name)), qPrintable(name));
    generator.cleanUp();
}

void TestCDFilesGenerator::storeCdLeavesTheServicesContentOut()
{
    // A book with the service's PDF background and content: those files are the service's
    // own and never on the CD.
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(2, {QStringLiteral("I.jpg"), QStringLiteral("page.pdf")}, QString());
    // Two lines start with $CONTENT and have no prepared file, while I.jpg and page.pdf do. The CD
    // must be built although a missing plain name would stop it, as
    // storeCdRefusesAnIncompleteOrderText() shows.
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\n[FOTOBOOK]\nFILE=I.jpg\nALPDF1=$CONTENT/00/bg/muster_left.pdf\n"
                                  "ALPDFPAGE1=3\nALPDF2=page.pdf\nALPDF3=$CONTENT/3/clip/stern.pdf\n");
    ETCDFilesGeneratorOneOrderTxt generator(QDir(m_pool), &content);
    QVERIFY(generator.generate(nullptr));
    QCOMPARE(cdBoxTexts(), QStringList());
    // The service's line stays in the order text unchanged; only the file it names is left out.
    QVERIFY(FileTree::read(generator.directory().filePath(QStringLiteral("order.txt"))).contains("ALPDF1=$CONTENT/00/bg/muster_left.pdf\r\n"));
    generator.cleanUp();
}

void TestCDFilesGenerator::storeCdBuiltTwice()
{
    // The burn failed and the customer tries again: the second CD is made from the same pool.
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg")}, QString())
                       << cdTestOrder(2, {QStringLiteral("page.pdf"), QStringLiteral("data.qpb")}, QString());
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nFILE=I.jpg\nIFILE2=I_1.jpg\nALPDF1=page.pdf\n");
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QMap<QString, uint> modes;
    QMap<QString, qint64> firstImage;
    // Each round has its own generator and therefore its own content folder, while the pool and
    // the content object are shared. Everything the first round leaves behind is what the second
    // one has to cope with.
    for (int round = 1; round <= 2; ++round) {
        ETCDFilesGeneratorOneOrderTxt generator(QDir(m_pool), &content);
        QVERIFY(generator.generate(&helper));
        // The modes of round 1 are the reference. Comparing right after this is meaningful in
        // round 2 only, where it shows that building again changed nothing.
        if (round == 1)
            modes = FileTree::fileModes(m_pool);
        QCOMPARE(FileTree::fileModes(m_pool), modes);
        const QString image = m_dir->filePath(QStringLiteral("store%1.iso").arg(round));
        QVERIFY(helper.buildIso(generator.directory().absolutePath(), image));
        const QString out = m_dir->filePath(QStringLiteral("out%1").arg(round));
        QVERIFY(IsoImageReader::extract(image, out));
        QVERIFY(verifyDirectoryChecksum(out));
        QCOMPARE(FileTree::read(out + QStringLiteral("/I_1.jpg")), QByteArray("I_1.jpg"));
        if (round == 1)
            firstImage = IsoImageReader::listing(image, false);
        QCOMPARE(IsoImageReader::listing(image, false), firstImage);
        // Removing the CD's links leaves the prepared files as they were.
        generator.cleanUp();
        QCOMPARE(FileTree::fileModes(m_pool), modes);
        // 0400 is the read bit of the owner. Equal modes alone would also hold if the file had
        // become unreadable before the first snapshot; the message prints the mode in octal.
        QVERIFY2(modes.value(QStringLiteral("I.jpg")) & 0400, qPrintable(QString::number(modes.value(QStringLiteral("I.jpg")), 8)));
        content.calls.clear();
        // Empties the queue for the next round. With 1 and 2 still queued, adding them again would
        // give 1, 2, 1, 2, and preparedFiles() would list every file twice.
        content.clearJobs();
    }
    QCOMPARE(cdBoxTexts(), QStringList());
}

// The flag picks the generator: true for the single order text, false for a folder per order. The
// rows are used again by preparedFileThatCannotBeCopied_data().
void TestCDFilesGenerator::unreadablePreparedFile_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("store CD") << true;
    QTest::newRow("mailed-in CD") << false;
}

void TestCDFilesGenerator::unreadablePreparedFile()
{
    QFETCH(bool, store);
    // Root can read a file whatever its permission bits say, so the test has to run as an ordinary
    // user.
    LUMO_RUN_UNPRIVILEGED();
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg")}, QStringLiteral("4711_1"));
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nFILE=I.jpg\nFILE2=I_1.jpg\n");
    // Only the second of the two files loses its read permission, so one good file comes before
    // the bad one.
    content.unreadable = QStringLiteral("I_1.jpg");
    const QString probePath = m_dir->filePath(QStringLiteral("probe"));
    QVERIFY(LumoTest::writeFile(probePath, "p"));
    // Tries out, on a file of its own, whether a missing read permission really prevents reading
    // here. If the probe opens, the case cannot be produced and the test is skipped.
    QVERIFY(QFile::setPermissions(probePath, QFile::WriteOwner));
    if (QFile probe(probePath); probe.open(QIODevice::ReadOnly))
        QSKIP("The user may read files without read permission");
    std::unique_ptr<ETCDFilesGenerator> generator;
    if (store)
        generator = std::make_unique<ETCDFilesGeneratorOneOrderTxt>(QDir(m_pool), &content);
    else
        generator = std::make_unique<ETCDFilesGeneratorManyOrderTxt>(QDir(m_pool), &content);
    // Has to be announced before generate(). Qt Test also fails the test if the announced warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot put .*I_1.jpg")));
    // A file that cannot be read would go onto the CD empty or not at all.
    QVERIFY(!generator->generate(nullptr));
    QCOMPARE(cdBoxTexts().size(), 1);
    // Says something for the mailed-in row only: the files are put into the folder before
    // registration, so a bad file stops the CD while the server still knows nothing of it.
    QVERIFY(!content.calls.contains(QStringLiteral("register 1")));
    for (const QString &name : {QStringLiteral("00000000.txt"), QStringLiteral("checksum.txt"), QStringLiteral("zzz.pad")})
        QVERIFY2(!QFileInfo::exists(generator->directory().filePath(name)), qPrintable(name));
    generator->cleanUp();
    // Succeeds only if the prepared file still exists, so it also shows that clean-up did not
    // remove it from the pool.
    QVERIFY(QFile::setPermissions(m_pool + QStringLiteral("/I_1.jpg"), QFile::ReadOwner | QFile::WriteOwner));
}

void TestCDFilesGenerator::preparedFileThatCannotBeCopied_data()
{
    unreadablePreparedFile_data();
}

// Where no second name of a prepared file can be made on the CD, its copy is written; a copy
// the disk has no room for is told with the file and why.
void TestCDFilesGenerator::preparedFileThatCannotBeCopied()
{
    QFETCH(bool, store);
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg")}, QStringLiteral("4711_1"));
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nFILE=I.jpg\nFILE2=I_1.jpg\n");
    std::unique_ptr<ETCDFilesGenerator> generator;
    if (store)
        generator = std::make_unique<ETCDFilesGeneratorOneOrderTxt>(QDir(m_pool), &content);
    else
        generator = std::make_unique<ETCDFilesGeneratorManyOrderTxt>(QDir(m_pool), &content);
    // The fault is tied to the path of the content folder, which is known only once the generator
    // exists. The prepared files are written outside that folder.
    ETSafeFile::Fault full{generator->directory().absolutePath() + QLatin1Char('/'), 0, ENOSPC};
    full.copiesToo = true;
    // A hard link takes no room for the file's data, so as long as links worked the full disk
    // would not be noticed. Ruling them out forces the copy.
    full.withoutHardLinks = true;
    ETSafeFile::setFaultForTests(full);
    // A failing check returns from the test function at once. The guard removes the process-wide
    // fault on every way out, so it cannot reach the next test.
    const auto faultGone = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot put .*I.jpg into .* the disk is full$")));
    // Both messages name I.jpg, the first file put on the CD. The generator stops there, so no
    // warning and no second box for I_1.jpg is expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("I.jpg: the disk is full$")));
    QVERIFY(!generator->generate(nullptr));
    const QStringList boxes = cdBoxTexts();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(QStringLiteral("I.jpg konnte nicht geschrieben werden, weil der Datenträger voll ist")),
             qPrintable(boxes.first()));
    QVERIFY(generator->failureTold());
    QVERIFY(!content.calls.contains(QStringLiteral("register 1")));
    generator->cleanUp();
}

void TestCDFilesGenerator::mailedInCd()
{
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, QStringLiteral("4711_1001"))
                       << cdTestOrder(2, {}, QStringLiteral("4711_1002"));
    // With neither steps nor files, the second order has nothing to prepare but still needs its
    // folder and order text on the CD.
    content.testOrders[1].steps = 0;
    ETCDFilesGeneratorManyOrderTxt generator(QDir(m_pool), &content);
    QSignalSpy tasks(&generator, &ETCDFilesGenerator::taskChanged);
    QVERIFY(generator.generate(nullptr));
    QCOMPARE(cdBoxTexts(), QStringList());
    // Every order is prepared before any is registered, and asked about with the declaration
    // of what was prepared. The second order adds no steps: it is not run, but registered all
    // the same.
    QCOMPARE(content.calls, (QStringList{"add 1", "run", "reset", "clear", "add 2", "reset", "clear", "ask 1", "ask 2",
                                         "register 1", "register 2"}));
    // The queue was already cleared when the plans were asked for, and a cleared order has an
    // empty declaration. These texts prove that the generator fetched them beforehand and kept
    // them.
    QCOMPARE(content.declarations, (QStringList{"<declaration of 1/>", "<declaration of 2/>"}));
    QCOMPARE(content.selections, QList<ETCDOrderContent::Selection>{ETCDOrderContent::SelectedOrders});
    QCOMPARE(tasks.at(1).value(0).toString(), QStringLiteral("Konto 1 vorbereiten"));

    const QString folder = generator.directory().absolutePath();
    // The folders carry the names from the server, not the ids they were prepared under. This kind
    // of CD has an order.txt per folder and no common 00000000.txt, order.html or checksum.txt.
    const QStringList expected{"4711_1001", "4711_1001/I.jpg", "4711_1001/order.txt", "4711_1002",
                               "4711_1002/order.txt", "Offline2.clt", "_debug.txt", "zzz.pad"};
    QCOMPARE(FileTree::entries(folder), expected);

    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(FileTree::read(m_pool + QStringLiteral("/basket/book.qpb")), QByteArray("project"));
}

// The first order is the one that fails in each row. The expected entries show how far the work
// got: an order's folder is called by its id, "1" or "2", until registration supplies the final
// name.
void TestCDFilesGenerator::mailedInCdStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<bool>("registers");
    QTest::addColumn<bool>("writesOrderText");
    QTest::addColumn<QStringList>("unprepared");
    QTest::addColumn<QStringList>("entries");
    // Whether the customer was told why (so that no advice on burning follows).
    QTest::addColumn<bool>("told");
    const QStringList none;
    // The second order's folder is there even though the first registration fails, because all
    // orders are prepared before the first is registered.
    const QStringList second{"2", "2/I_1.jpg"};
    QTest::newRow("registration fails") << "4711_1" << false << true << none << QStringList{"1", "1/I.jpg"} + second
                                        << true;
    QTest::newRow("no order text") << "4711_1" << true << false << none << QStringList{"1", "1/I.jpg"} + second
                                   << false;
    QTest::newRow("empty name") << "" << true << true << none << QStringList{"1", "1/I.jpg", "1/order.txt"} + second
                                << false;
    // As a folder name this would take the order's files out of the content folder.
    QTest::newRow("climbs out") << "../x" << true << true << none
                                << QStringList{"1", "1/I.jpg", "1/order.txt"} + second << false;
    // This name would stay below the content folder but has two parts; a server name has to be a
    // single folder name.
    QTest::newRow("path") << "a/b" << true << true << none << QStringList{"1", "1/I.jpg", "1/order.txt"} + second
                          << false;
    // Contains no slash, so looking for separators alone would let it through.
    QTest::newRow("dot dot") << ".." << true << true << none << QStringList{"1", "1/I.jpg", "1/order.txt"} + second
                             << false;
    // A name of 65 characters is refused, whereas a short one such as "4711_1002" is accepted in
    // mailedInCd().
    QTest::newRow("too long") << QString(65, QLatin1Char('a')) << true << true << none
                              << QStringList{"1", "1/I.jpg", "1/order.txt"} + second << false;
    // A line the run left without its files: the order is neither put on the CD nor registered,
    // and the next is not prepared.
    QTest::newRow("line not prepared") << "4711_1" << true << true << QStringList{"Fotobuch"} << QStringList{"1"}
                                       << true;
}

void TestCDFilesGenerator::mailedInCdStopsAtTheFirstFailure()
{
    QFETCH(QString, serverName);
    QFETCH(bool, registers);
    QFETCH(bool, writesOrderText);
    QFETCH(QStringList, unprepared);
    QFETCH(QStringList, entries);
    QFETCH(bool, told);
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, serverName)
                       << cdTestOrder(2, {QStringLiteral("I_1.jpg")}, QStringLiteral("4711_2"));
    content.testOrders[0].registers = registers;
    content.testOrders[0].writesOrderText = writesOrderText;
    content.testOrders[0].unprepared = unprepared;
    ETCDFilesGeneratorManyOrderTxt generator(QDir(m_pool), &content);
    QVERIFY(!generator.generate(nullptr));
    QCOMPARE(generator.failureTold(), told);
    // The second order is not registered; the jobs are reset.
    QVERIFY(!content.calls.contains(QStringLiteral("register 2")));
    // Only an unprepared item stops the work before the second order is added. In the other rows
    // the failure comes at registration, when both orders have already been prepared.
    QCOMPARE(content.calls.contains(QStringLiteral("add 2")), unprepared.isEmpty());
    QVERIFY(content.calls.contains(QStringLiteral("reset")));
    QCOMPARE(content.calls.contains(QStringLiteral("register 1")), unprepared.isEmpty());
    QCOMPARE(FileTree::entries(generator.directory().absolutePath()), entries);
    // The filter keeps the entries with "pool" in their path. If both lists are equal, nothing was
    // created beside the pool.
    QCOMPARE(FileTree::entries(m_dir->path()), FileTree::entries(m_dir->path()).filter(QStringLiteral("pool")));
    generator.cleanUp();
}

void TestCDFilesGenerator::mailedInCdNotSentAgainIsNoCd()
{
    // The second order's earlier registration may have arrived, and the customer does not
    // send it again: asked before anything is registered, so that the first order is not
    // registered for a CD that is not made.
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, QStringLiteral("4711_1"))
                       << cdTestOrder(2, {QStringLiteral("I_1.jpg")}, QStringLiteral("4711_2"));
    // The refusal sits on the second order on purpose: a generator that asked and registered order
    // by order would have registered the first one by then.
    content.testOrders[1].declined = true;
    ETCDFilesGeneratorManyOrderTxt generator(QDir(m_pool), &content);
    QVERIFY(!generator.generate(nullptr));
    QCOMPARE(content.calls.filter(QRegularExpression(QStringLiteral("^(ask|register)"))),
             (QStringList{"ask 1", "ask 2"}));
    // His own word: nothing more is said, neither here nor by the burn screen.
    QVERIFY(generator.failureTold());
    QCOMPARE(cdBoxTexts(), QStringList());
    // Both folders still carry their ids, since no registration supplied a name.
    QCOMPARE(FileTree::entries(generator.directory().absolutePath()), (QStringList{"1", "1/I.jpg", "2", "2/I_1.jpg"}));
    generator.cleanUp();
}

void TestCDFilesGenerator::mailedInCdOfAnOrderRegisteredBefore()
{
    // The server holds the first order from an earlier registration: its CD carries the files
    // kept with that one, under its name, in place of those prepared now; nothing is sent.
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {QStringLiteral("I.jpg")}, QStringLiteral("4711_1"))
                       << cdTestOrder(2, {QStringLiteral("I_1.jpg")}, QStringLiteral("4711_2"));
    content.testOrders[0].kept = true;
    ETCDFilesGeneratorManyOrderTxt generator(QDir(m_pool), &content);
    QVERIFY(generator.generate(nullptr));
    // The record returned by plan() reached putKeptOrder(), which logs it in place of a "register"
    // entry.
    QVERIFY(content.calls.contains(QStringLiteral("kept 1")));
    QCOMPARE(content.calls.filter(QStringLiteral("register")), QStringList{"register 2"});
    // The first order appears as "kept_order" with I_kept.jpg. Neither its id folder "1" nor the
    // newly prepared I.jpg is left, while the second order went the usual way.
    QCOMPARE(FileTree::entries(generator.directory().absolutePath()),
             (QStringList{"4711_2", "4711_2/I_1.jpg", "4711_2/order.txt", "Offline2.clt", "_debug.txt", "kept_order",
                          "kept_order/I_kept.jpg", "kept_order/order.txt", "zzz.pad"}));
    generator.cleanUp();
}

void TestCDFilesGenerator::unwritableContentFolder()
{
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {}, QString());
    // With nothing to prepare, writing the order text is the step that fails.
    content.testOrders.first().steps = 0;
    ETCDFilesGeneratorOneOrderTxt generator(QDir(m_pool), &content);
    // A folder where the order text must go: the file cannot be written.
    QVERIFY(generator.directory().mkdir(QStringLiteral("00000000.txt")));
    QVERIFY(!generator.generate(nullptr));
    // One warning, naming the file.
    const QStringList boxes = cdBoxTexts();
    QCOMPARE(boxes.size(), 1);
    // The box names the file together with its content folder and not by the bare file name alone.
    QVERIFY(boxes.first().contains(generator.directory().dirName() + QStringLiteral("/00000000.txt")));
    QVERIFY(!QFileInfo::exists(generator.directory().filePath(QStringLiteral("zzz.pad"))));
    generator.cleanUp();
    // The folder goes away even though it contains a subfolder that the generator did not create.
    QVERIFY(!QFileInfo::exists(generator.directory().absolutePath()));
}

void TestCDFilesGenerator::fullDiskBuildsNoCd_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestCDFilesGenerator::fullDiskBuildsNoCd()
{
    // The order texts were committed empty or cut, and the checksum vouched for them.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    const QString base = m_dir->filePath(QStringLiteral("platte"));
    // Declared before the generator, so it is destroyed after it. Both are gone before cleanup()
    // removes the temporary directory around them.
    LumoTest::FullDisk disk(kind, base);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    CdTestOrderContent content(m_pool);
    content.testOrders << cdTestOrder(1, {}, QString());
    content.testOrders.first().steps = 0;
    content.text = QStringLiteral("[ORDER]\nCUSTOMERID=CC\nORDERID=\n");
    ETCDFilesGeneratorOneOrderTxt generator(QDir(base), &content);
    QVERIFY(generator.isValid());
    // The disk is filled only after the constructor has made the content folder, so the failure
    // falls on writing the order text and not on creating the folder.
    QVERIFY(disk.makeFull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Order CD: cannot write .*00000000.txt")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("00000000.txt: the disk is full$")));
    QVERIFY(!generator.generate(nullptr));
    const QStringList boxes = cdBoxTexts();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(QStringLiteral("00000000.txt konnte nicht geschrieben werden, weil der "
                                                   "Datenträger voll ist")),
             qPrintable(boxes.first()));
    // Hidden files are listed too, so a temporary file left over from the failed write would be
    // found, as would an empty or cut order text.
    QCOMPARE(generator.directory().entryList(QDir::Files | QDir::Hidden), QStringList());
    generator.cleanUp();
}

LUMO_TEST(TestCDFilesGenerator)
#include "tst_cdfilesgenerator.moc"
