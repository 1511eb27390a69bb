#include "filetreeutil.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etfilehandler.h"
#include "core/etfolderjournal.h"
#include "core/etsafefile.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using FolderFiles = QMap<QString, QByteArray>;

// The folder's files and their bytes; the journal of the run under test left out.
FolderFiles folderFiles(const QString &folder)
{
    FolderFiles files;
    for (const QString &name : FileTree::entries(folder)) {
        if (name != ETFolderJournal::fileName())
            files.insert(name, FileTree::read(folder + QLatin1Char('/') + name));
    }
    return files;
}

bool writeFolder(const QString &folder, const FolderFiles &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!LumoTest::writeFile(folder + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

} // namespace

// What the next run makes of the journal a killed run left in its folder.
class TestFolderJournal : public QObject
{
    Q_OBJECT

private slots:
    void followsUpAKilledRun_data();
    void followsUpAKilledRun();
    void refusesWhatItMayNotFollow_data();
    void refusesWhatItMayNotFollow();
    void namesTheFolderHeldStay();
    void oneRunAtATime();
    void anEarlierFileThatCannotComeBackWaits();
};

void TestFolderJournal::followsUpAKilledRun_data()
{
    QTest::addColumn<FolderFiles>("left");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<FolderFiles>("after");
    const FolderFiles customer{{QStringLiteral("batchbook.xml"), "<BatchBook/>"}, {QStringLiteral("p01.jpg"), "Bild"}};
    const auto with = [&customer](const FolderFiles &more) {
        FolderFiles files = customer;
        files.insert(more);
        return files;
    };
    const FolderFiles earlier = with({{QStringLiteral("order.txt"), "früher FT"}, {QStringLiteral("00000000.txt"), "früher FC"}});
    // Killed between the renames: order.txt has its new file, 00000000.txt not yet; the new
    // Offline2.clt is in place, the project copy made, a temporary file of it left.
    const FolderFiles halfWay = with({{QStringLiteral("order.txt"), "neu FT"},
                                      {QStringLiteral("order.txt.Ab3dE9"), "früher FT"},
                                      {QStringLiteral("00000000.txt"), "früher FC"},
                                      {QStringLiteral("00000000.txt.Zz9yX8"), "früher FC"},
                                      {QStringLiteral("00000000.txt.q1w2e3"), "neu FC"},
                                      {QStringLiteral("Offline2.clt"), ""},
                                      {QStringLiteral("data_1.qpb"), "<fotobook/>"},
                                      {QStringLiteral("data_1.qpb.r4t5z6"), "<fotobook"}});
    const QByteArray lines = "made data_1.qpb\n"
                             "target Offline2.clt\ntarget 00000000.txt\ntarget order.txt\n"
                             "made Offline2.clt\n"
                             "aside 00000000.txt 00000000.txt.Zz9yX8\n"
                             "aside order.txt order.txt.Ab3dE9\n";
    QTest::newRow("killed between the renames") << halfWay << "lumo-journal 1 R\n" + lines << earlier;
    // Every file had its name; the spares were still there.
    FolderFiles inPlace = halfWay;
    inPlace.insert(QStringLiteral("00000000.txt"), "neu FC");
    inPlace.remove(QStringLiteral("00000000.txt.q1w2e3"));
    inPlace.remove(QStringLiteral("data_1.qpb.r4t5z6"));
    QTest::newRow("killed with every file in place") << inPlace << "lumo-journal 1 D\n" + lines << earlier;
    // One spare had gone already: the run is finished instead.
    FolderFiles oneSpareGone = inPlace;
    oneSpareGone.remove(QStringLiteral("00000000.txt.Zz9yX8"));
    FolderFiles finished = oneSpareGone;
    finished.remove(QStringLiteral("order.txt.Ab3dE9"));
    QTest::newRow("killed while the spares went") << oneSpareGone << "lumo-journal 1 D\n" + lines << finished;
    // The spare's name was someone else's first; a line cut by a power loss names nothing made.
    const FolderFiles foreign = with({{QStringLiteral("order.txt"), "früher FT"},
                                      {QStringLiteral("order.txt.Ab3dE9"), "gehört jemand anderem"}});
    QTest::newRow("a name someone else had") << foreign
                                             << QByteArray("lumo-journal 1 R\ntarget order.txt\n"
                                                           "aside order.txt order.txt.Ab3dE9\n"
                                                           "foreign order.txt.Ab3dE9\nmade p01.j")
                                             << foreign;
    QTest::newRow("killed while its first line was written") << customer << QByteArray("lumo-jou") << customer;
    // Names in the journal are its folder's own, whatever bytes they hold.
    const QByteArray odd = "Bestellung \n1.txt";
    QTest::newRow("a name of blanks and line ends")
        << with({{QFile::decodeName(odd), "neu"}})
        << "lumo-journal 1 R\nmade " + odd.toPercentEncoding() + "\n" << customer;
}

void TestFolderJournal::followsUpAKilledRun()
{
    QFETCH(FolderFiles, left);
    QFETCH(QByteArray, journal);
    QFETCH(FolderFiles, after);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), left));
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journal));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), after);
    // The next run's journal in its place, the owner's alone.
    struct stat own {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(ETFolderJournal::fileName())).constData(), &own), 0);
    QCOMPARE(int(own.st_mode & 07777), 0600);
    QCOMPARE(FileTree::read(dir.filePath(ETFolderJournal::fileName())), QByteArray("lumo-journal 1 R\n"));
    QVERIFY(next.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), after.keys());
}

void TestFolderJournal::refusesWhatItMayNotFollow_data()
{
    QTest::addColumn<QByteArray>("journal");
    // Where the journal's bytes lie: in the journal (0), behind a link of its name (1), in a
    // file elsewhere that the journal's name is a second name of (2).
    QTest::addColumn<int>("asLink");
    QTest::addColumn<QString>("error");
    QTest::newRow("a line it does not know") << QByteArray("lumo-journal 1 R\nmade data.qpb\nremove p01.jpg\n") << 0
                                             << "is damaged at line 3";
    QTest::newRow("a name leading out of the folder") << QByteArray("lumo-journal 1 R\nmade ..%2Foutside.txt\n") << 0
                                                      << "is damaged at line 2";
    QTest::newRow("a name of the folder itself") << QByteArray("lumo-journal 1 R\nmade ..\n") << 0
                                                 << "is damaged at line 2";
    QTest::newRow("another program's file") << QByteArray("Einkaufsliste\n") << 0 << "is no journal of this program";
    QTest::newRow("a link in its place") << QByteArray("lumo-journal 1 R\nmade p01.jpg\n") << 1
                                         << "cannot write";
    QTest::newRow("a second name of a file elsewhere") << QByteArray("lumo-journal 1 R\nmade p01.jpg\n") << 2
                                                       << "is no journal of this user's runs";
    // Only a name the run gave beside a target may come back in the target's place.
    QTest::newRow("a spare that is no name beside its target")
        << QByteArray("lumo-journal 1 R\ntarget data.qpb\naside data.qpb p01.jpg\n") << 0 << "is damaged at line 3";
}

// A journal that is damaged, not the program's or a link is left as it is, and so is every
// file: nothing is taken on a guess.
void TestFolderJournal::refusesWhatItMayNotFollow()
{
    QFETCH(QByteArray, journal);
    QFETCH(int, asLink);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const FolderFiles files{{QStringLiteral("p01.jpg"), "Bild"}, {QStringLiteral("data.qpb"), "<fotobook/>"}};
    QVERIFY(writeFolder(dir.path(), files));
    const QString outside = dir.filePath(QStringLiteral("../outside.txt"));
    const QString journalPath = dir.filePath(ETFolderJournal::fileName());
    const QString linkTarget = dir.filePath(QStringLiteral("elsewhere/journal"));
    QVERIFY(LumoTest::writeFile(asLink ? linkTarget : journalPath, journal));
    if (asLink == 1)
        QVERIFY(QFile::link(linkTarget, journalPath));
    if (asLink == 2)
        QCOMPARE(::link(QFile::encodeName(linkTarget).constData(), QFile::encodeName(journalPath).constData()), 0);
    const QStringList before = FileTree::entries(dir.path());
    ETFolderJournal next;
    QString told;
    QVERIFY(!next.begin(dir.path(), &told));
    QVERIFY2(told.contains(error), qPrintable(told));
    QCOMPARE(FileTree::entries(dir.path()), before);
    QCOMPARE(FileTree::read(asLink ? linkTarget : journalPath), journal);
    QVERIFY(!QFileInfo::exists(outside));
}

// Names of the form the run gives its temporary files and spares, which the folder held
// before the run, are someone else's: neither a refused run nor the next after a killed one
// takes them.
void TestFolderJournal::namesTheFolderHeldStay()
{
    QTemporaryDir dir;
    const FolderFiles held{{QStringLiteral("order.txt"), "früher"},
                           {QStringLiteral("order.txt.backup"), "Sicherung des Kunden"},
                           {QStringLiteral("order.txt.Ab3dE9"), "auch des Kunden"}};
    QVERIFY(writeFolder(dir.path(), held));
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    {
        ETFolderJournal refused;
        QString error;
        QVERIFY2(refused.begin(dir.path(), &error), qPrintable(error));
        const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
        // The new file is named beside the target, then the rename fails.
        ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1, EIO};
        fault.nameChangesBeforeFailure = 2;
        ETSafeFile::setFaultForTests(fault);
        QVERIFY(!ETFileHandler().writeFiles({{QFileInfo(order), "neu"}}, nullptr, nullptr, nullptr, &refused));
    }
    QCOMPARE(folderFiles(dir.path()), held);
    QVERIFY(!QFileInfo::exists(dir.filePath(ETFolderJournal::fileName())));
    {
        ETFolderJournal killed;
        QString error;
        QVERIFY2(killed.begin(dir.path(), &error), qPrintable(error));
        QVERIFY(killed.noteTarget(order));
        // Killed with its temporary file written beside the target.
        QVERIFY(LumoTest::writeFile(order + QStringLiteral(".q1w2e3"), "neu"));
    }
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), held);
    QVERIFY(next.takeBack());
}

void TestFolderJournal::oneRunAtATime()
{
    QTemporaryDir dir;
    ETFolderJournal first;
    QString error;
    QVERIFY2(first.begin(dir.path(), &error), qPrintable(error));
    QVERIFY(first.noteMade(dir.filePath(QStringLiteral("data.qpb"))));
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("data.qpb")), "<fotobook/>"));
    ETFolderJournal second;
    QVERIFY(!second.begin(dir.path(), &error));
    QCOMPARE(error, QStringLiteral("another run is writing in %1").arg(QFileInfo(dir.path()).canonicalFilePath()));
    // The first run's file is its own still.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("data.qpb"))));
    QVERIFY(first.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), QStringList());
    QVERIFY2(second.begin(dir.path(), &error), qPrintable(error));
    QVERIFY(second.finish());
    QCOMPARE(FileTree::entries(dir.path()), QStringList());
}

// A spare that cannot get its name back stays, and so does the journal that names it: the
// next run that can puts it back.
void TestFolderJournal::anEarlierFileThatCannotComeBackWaits()
{
    QTemporaryDir dir;
    const FolderFiles left{{QStringLiteral("order.txt"), "neu"}, {QStringLiteral("order.txt.Ab3dE9"), "früher"}};
    QVERIFY(writeFolder(dir.path(), left));
    const QByteArray journal = "lumo-journal 1 R\ntarget order.txt\naside order.txt order.txt.Ab3dE9\n";
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journal));
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1, EIO};
    fault.nameChangesBeforeFailure = 0;
    fault.failureLasts = true;
    ETSafeFile::setFaultForTests(fault);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The earlier file .*/order\\.txt could not be put "
                                                                         "back \\(.*\\); it is kept as .*/order\\.txt\\.Ab3dE9$")));
    {
        ETFolderJournal next;
        QString error;
        QVERIFY(!next.begin(dir.path(), &error));
        QCOMPARE(error, QStringLiteral("what an unfinished run left in %1 could not all be taken back")
                            .arg(QFileInfo(dir.path()).canonicalFilePath()));
    }
    QCOMPARE(folderFiles(dir.path()), left);
    QCOMPARE(FileTree::read(dir.filePath(ETFolderJournal::fileName())), journal);
    ETSafeFile::setFaultForTests(std::nullopt);
    ETFolderJournal later;
    QString error;
    QVERIFY2(later.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), (FolderFiles{{QStringLiteral("order.txt"), "früher"}}));
    QVERIFY(later.takeBack());
}

LUMO_TEST(TestFolderJournal)
#include "tst_folderjournal.moc"
