#include "filetreeutil.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "rawnames.h"
#include "unprivilegedcase.h"

#include "core/etfiledigest.h"
#include "core/etfilehandler.h"
#include "core/etfolderjournal.h"
#include "core/etnamealias.h"
#include "core/etsafefile.h"
#include "core/etxmlhelpers.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using FolderFiles = QMap<QString, QByteArray>;

// The folder's files and their bytes; the journal of the run under test and the folder in
// which it holds second names of its files left out.
FolderFiles folderFiles(const QString &folder)
{
    FolderFiles files;
    for (const QString &name : FileTree::entries(folder)) {
        if (!name.startsWith(ETFolderJournal::fileName()))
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

// The journal's lines with "{name}" standing for the file of that name in the folder as the
// journal writes it ("{.}": the folder itself; a name that is missing: no file at all).
QByteArray journalOf(const QString &folder, const QByteArray &lines)
{
    static const QRegularExpression file(QStringLiteral("\\{([^}]*)\\}"));
    QString text = QString::fromUtf8(lines);
    QRegularExpressionMatch match;
    while ((match = file.match(text)).hasMatch()) {
        struct stat found {};
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + match.captured(1));
        const bool there = ::lstat(path.constData(), &found) == 0;
        text.replace(match.capturedStart(), match.capturedLength(),
                     !there ? QStringLiteral("0:0:0")
                            : QStringLiteral("%1:%2:%3")
                                  .arg(quint64(found.st_dev))
                                  .arg(quint64(found.st_ino))
                                  .arg(match.captured(1) == QLatin1String(".")
                                           ? 0
                                           : qint64(found.st_mtim.tv_sec) * 1000000000 + found.st_mtim.tv_nsec));
    }
    return text.toUtf8();
}

// A run in the folder made the file with these bytes, noted it, and was killed. With
// `wholeSecond` the file has a time of whole seconds before it is noted, as on a file system
// that keeps no fraction of a second.
bool killedOnceMade(const QString &folder, const QString &path, const QByteArray &bytes, bool wholeSecond = false)
{
    ETFolderJournal killed;
    QString error;
    QFile made(path);
    const struct timespec whole[] = {{1722679200, 0}, {1722679200, 0}};
    return killed.begin(folder, &error) && made.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        && made.write(bytes) == bytes.size() && made.flush() && (!wholeSecond || ::futimens(made.handle(), whole) == 0)
        && killed.noteMade(path, made.handle());
}

// The folder in which the run of the folder's journal holds second names of its files; empty
// where there is none.
QString holdFolderOf(const QString &folder)
{
    const QStringList found = QDir(folder).entryList({ETFolderJournal::fileName() + QStringLiteral("-held-*")},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return found.size() == 1 ? folder + QLatin1Char('/') + found.first() : QString();
}

// The name of the hold folder in a pattern.
const QString heldPattern = QStringLiteral("\\.lumo-journal-held-[A-Za-z0-9]{6}");

// The log names the file whose path ends as the pattern says as left where it is, not the run's.
void expectLeftAsNotTheRuns(const QString &tail)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^.*/%1 is not known as a file the run made; it is "
                                                                         "left as it is$")
                                                              .arg(tail)));
}

// The file system below the folder gives no second names, as FAT does (till the test's fault is
// taken away).
void giveNoSecondNames(const QString &folder)
{
    ETSafeFile::Fault fault{folder + QLatin1Char('/'), -1};
    fault.withoutHardLinks = true;
    ETSafeFile::setFaultForTests(fault);
}

// The run keeps the earlier order aside and puts its own ("neue Bestellung") in its place, as
// a batch run does. The spare's path; empty where a step failed.
QString replacedAside(ETFolderJournal &run, const QString &order)
{
    int keepError = 0;
    const QString spare = run.noteTarget(order) ? ETSafeFile::keepAside(order, &keepError, &run) : QString();
    QFile made(order + QStringLiteral(".neu"));
    const QByteArray bytes = "neue Bestellung";
    if (spare.isEmpty() || !made.open(QIODevice::WriteOnly | QIODevice::NewOnly) || made.write(bytes) != bytes.size()
        || !made.flush() || !run.noteMade(order, made.handle())
        || ::rename(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(order).constData()) != 0)
        return {};
    return spare;
}

// The file shows a later time, as a FAT through FUSE shows a file once its name changed.
bool showsLater(const QString &path)
{
    struct stat kept {};
    if (::stat(QFile::encodeName(path).constData(), &kept) != 0)
        return false;
    const struct timespec later[] = {kept.st_atim, {kept.st_mtim.tv_sec + 2, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0) == 0;
}

// Writes the bytes into the file in place, keeping its inode.
bool writtenInto(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
}

// A run of a few files has fewer steps at which it can be killed.
constexpr int killedRunMostSteps = 200;

// The three order files of a batch run, of the texts "<words> FC" and "<words> FT" and the empty
// Offline2.clt.
FolderFiles orderOf(const QByteArray &words)
{
    return {{QStringLiteral("00000000.txt"), words + " FC"}, {QStringLiteral("Offline2.clt"), QByteArray()},
            {QStringLiteral("order.txt"), words + " FT"}};
}

// A run in the folder writes the order of orderOf(words), as a batch run does.
bool ordered(const QString &folder, const QByteArray &words)
{
    ETFolderJournal run;
    QString error;
    QList<ETFileHandler::FileContent> files;
    const FolderFiles order = orderOf(words);
    for (auto it = order.cbegin(); it != order.cend(); ++it)
        files.append({QFileInfo(folder + QLatin1Char('/') + it.key()), it.value()});
    return run.begin(folder, &error) && ETFileHandler().writeFiles(files, nullptr, nullptr, nullptr, &run);
}

// Does the work in a child of the test that dies before its step `step` below the prefix
// (ETSafeFile::killPointForTests()), as a program killed there would. True where it was
// killed; false where the work ended first.
bool killedAt(int step, const QString &prefix, const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ETSafeFile::setKillAtForTests(step, prefix);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The names beside a target of the form the run gives its spares.
QStringList sparesIn(const QString &folder)
{
    return FileTree::entries(folder).filter(QRegularExpression(QStringLiteral("^[^/]*\\.[A-Za-z0-9]{6}$")))
        .filter(QRegularExpression(QStringLiteral("^(?!\\.lumo-journal)")));
}

} // namespace

// What the next run makes of the journal a killed run left in its folder.
class TestFolderJournal : public QObject
{
    Q_OBJECT

    // How the journal over the customer's files came to be.
    enum Plant { MadeNameHeHas, MadeFileHeReplaced, HisOrderInTheRunsPlace, PlantedSpare, CopiedJournal };
    // What the customer changed after a killed run.
    enum Change {
        RemoveHold = 1,
        MoveSecondNamesOut = 2,
        WriteIntoSpare = 4,
        AppendToOrder = 8,
        ReplaceOrder = 16,
        TouchOrder = 32
    };

private slots:
    void followsUpAKilledRun_data();
    void followsUpAKilledRun();
    void refusesWhatItMayNotFollow_data();
    void refusesWhatItMayNotFollow();
    void aHoldLineNamesOnlyTheRunsFolder_data();
    void aHoldLineNamesOnlyTheRunsFolder();
    void takesNothingOfTheCustomers_data();
    void takesNothingOfTheCustomers();
    void aFolderReachedThroughALinkIsFollowedUp();
    void namesTheFolderHeldStay();
    void noNameIsTakenByItsForm_data();
    void noNameIsTakenByItsForm();
    void withoutSecondNamesTheBytesTell_data();
    void withoutSecondNamesTheBytesTell();
    void heldFolderKeepsWhatIsNotTheRuns_data();
    void heldFolderKeepsWhatIsNotTheRuns();
    void theBytesTellWhatTheTimeCannot_data();
    void theBytesTellWhatTheTimeCannot();
    void aFileSystemWithoutModesTakesTheRun_data();
    void aFileSystemWithoutModesTakesTheRun();
    void aFollowUpEndsWhatItCannotProve_data();
    void aFollowUpEndsWhatItCannotProve();
    void aSpareIsProvedByItsBytes_data();
    void aSpareIsProvedByItsBytes();
    void aHoldFolderThatCannotGoWaits_data();
    void aHoldFolderThatCannotGoWaits();
    void aNoteReadsNoFileTheProgramWrote();
    void aFollowUpCarriesOnAsItBegan_data();
    void aFollowUpCarriesOnAsItBegan();
    void aShareThatShowsLinksAsOtherFilesGetsNoSpares();
    void oneRunAtATime();
    void anEarlierFileThatCannotComeBackWaits();
    void aFileThatCannotGoWaitsWithWhatProvesIt();
};

void TestFolderJournal::followsUpAKilledRun_data()
{
    QTest::addColumn<FolderFiles>("left");
    // Second names the killed run gave: the spare's name for the file of the target's.
    QTest::addColumn<FolderFiles>("links");
    // "{name}": the file of that name as the killed run noted it.
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<FolderFiles>("after");
    const FolderFiles customer{{QStringLiteral("batchbook.xml"), "<BatchBook/>"}, {QStringLiteral("p01.jpg"), "Bild"}};
    const auto with = [&customer](const FolderFiles &more) {
        FolderFiles files = customer;
        files.insert(more);
        return files;
    };
    const FolderFiles earlier = with({{QStringLiteral("order.txt"), "früher FT"}, {QStringLiteral("00000000.txt"), "früher FC"}});
    // Killed between the renames: order.txt has its new file, 00000000.txt not yet, its spare
    // a second name of its earlier file; the new Offline2.clt is in place, the project copy
    // made, a temporary file of it left.
    const FolderFiles halfWay = with({{QStringLiteral("order.txt"), "neu FT"},
                                      {QStringLiteral("order.txt.Ab3dE9"), "früher FT"},
                                      {QStringLiteral("00000000.txt"), "früher FC"},
                                      {QStringLiteral("00000000.txt.q1w2e3"), "neu FC"},
                                      {QStringLiteral("Offline2.clt"), ""},
                                      {QStringLiteral("data_1.qpb"), "<fotobook/>"},
                                      {QStringLiteral("data_1.qpb.r4t5z6"), "<fotobook"}});
    const FolderFiles spareOfTheCd{{QStringLiteral("00000000.txt.Zz9yX8"), "00000000.txt"}};
    // Each temporary file is noted with its name before it got the name.
    const QByteArray lines = "made data_1.qpb\nmade data_1.qpb {data_1.qpb}\n"
                             "made data_1.qpb.r4t5z6 {data_1.qpb.r4t5z6}\n"
                             "target Offline2.clt\ntarget 00000000.txt\ntarget order.txt\n"
                             "made Offline2.clt {Offline2.clt}\n"
                             "aside 00000000.txt 00000000.txt.Zz9yX8 {00000000.txt.Zz9yX8}\n"
                             "made 00000000.txt {00000000.txt.q1w2e3}\n"
                             "made 00000000.txt.q1w2e3 {00000000.txt.q1w2e3}\n"
                             "aside order.txt order.txt.Ab3dE9 {order.txt.Ab3dE9}\n"
                             "made order.txt {order.txt}\n";
    QTest::newRow("killed between the renames")
        << halfWay << spareOfTheCd << "lumo-journal 2 R {.}\n" + lines << earlier;
    // Every file had its name; the spares were still there.
    FolderFiles inPlace = halfWay;
    inPlace.insert(QStringLiteral("00000000.txt"), "neu FC");
    inPlace.insert(QStringLiteral("00000000.txt.Zz9yX8"), "früher FC");
    inPlace.remove(QStringLiteral("00000000.txt.q1w2e3"));
    inPlace.remove(QStringLiteral("data_1.qpb.r4t5z6"));
    QByteArray inPlaceLines = lines;
    inPlaceLines.replace("{00000000.txt.q1w2e3}", "{00000000.txt}");
    QTest::newRow("killed with every file in place")
        << inPlace << FolderFiles() << "lumo-journal 2 D {.}\n" + inPlaceLines << earlier;
    // One spare had gone already: the run is finished instead.
    FolderFiles oneSpareGone = inPlace;
    oneSpareGone.remove(QStringLiteral("00000000.txt.Zz9yX8"));
    FolderFiles finished = oneSpareGone;
    finished.remove(QStringLiteral("order.txt.Ab3dE9"));
    QTest::newRow("killed while the spares went")
        << oneSpareGone << FolderFiles() << "lumo-journal 2 D {.}\n" + inPlaceLines << finished;
    // The spare's name was someone else's first; a line cut by a power loss names nothing made.
    const FolderFiles foreign = with({{QStringLiteral("order.txt"), "früher FT"},
                                      {QStringLiteral("order.txt.Ab3dE9"), "gehört jemand anderem"}});
    QTest::newRow("a name someone else had") << foreign << FolderFiles()
                                             << QByteArray("lumo-journal 2 R {.}\ntarget order.txt\n"
                                                           "aside order.txt order.txt.Ab3dE9 {order.txt}\n"
                                                           "foreign order.txt.Ab3dE9\nmade p01.j")
                                             << foreign;
    QTest::newRow("killed while its first line was written") << customer << FolderFiles() << QByteArray("lumo-jou")
                                                             << customer;
    // Names in the journal are its folder's own, whatever bytes they hold.
    const QByteArray odd = "Bestellung \n1.txt";
    QTest::newRow("a name of blanks and line ends")
        << with({{QFile::decodeName(odd), "neu"}}) << FolderFiles()
        << "lumo-journal 2 R {.}\nmade " + odd.toPercentEncoding() + " {" + odd + "}\n" << customer;
}

void TestFolderJournal::followsUpAKilledRun()
{
    QFETCH(FolderFiles, left);
    QFETCH(FolderFiles, links);
    QFETCH(QByteArray, journal);
    QFETCH(FolderFiles, after);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), left));
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        QCOMPARE(ETSafeFile::addName(dir.filePath(QString::fromUtf8(it.value())), dir.filePath(it.key())), 0);
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journalOf(dir.path(), journal)));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), after);
    // The next run's journal in its place, the owner's alone.
    struct stat own {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(ETFolderJournal::fileName())).constData(), &own), 0);
    QCOMPARE(int(own.st_mode & 07777), 0600);
    const QByteArray begun = FileTree::read(dir.filePath(ETFolderJournal::fileName()));
    QCOMPARE(begun.left(begun.indexOf('\n') + 1), journalOf(dir.path(), "lumo-journal 3 R {.}\n"));
    QVERIFY(next.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), after.keys());
}

// A folder whose name is in other bytes is written through the program's own alias, a link
// that may be made anew: the next run knows the folder by itself, not by the link.
void TestFolderJournal::aFolderReachedThroughALinkIsFollowedUp()
{
    QTemporaryDir dir;
    const QByteArray native = QFile::encodeName(dir.path()) + "/Best\xe4tigt";
    QCOMPARE(::mkdir(native.constData(), 0700), 0);
    // Qt cannot remove a name in other bytes.
    const auto removeNames = qScopeGuard([native] { RawNames::removeTree(native); });
    const QString folder = ETNameAlias::pathOf(native);
    QVERIFY(ETNameAlias::originOf(folder).isValid());
    const FolderFiles customer{{QStringLiteral("p01.jpg"), "Bild"}};
    QVERIFY(writeFolder(folder, customer));
    QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/order.txt"), "neu FT"));
    QVERIFY(LumoTest::writeFile(folder + QLatin1Char('/') + ETFolderJournal::fileName(),
                                journalOf(folder, "lumo-journal 2 R {.}\nmade order.txt {order.txt}\n")));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(folder, &error), qPrintable(error));
    QCOMPARE(folderFiles(folder), customer);
    QVERIFY(next.takeBack());
}

void TestFolderJournal::refusesWhatItMayNotFollow_data()
{
    QTest::addColumn<QByteArray>("journal");
    // Where the journal's bytes lie: in the journal (0), behind a link of its name (1), in a
    // file elsewhere that the journal's name is a second name of (2).
    QTest::addColumn<int>("asLink");
    QTest::addColumn<QString>("error");
    QTest::newRow("a line it does not know")
        << QByteArray("lumo-journal 2 R {.}\nmade data.qpb\nremove p01.jpg\n") << 0 << "is damaged at line 3";
    QTest::newRow("a name leading out of the folder")
        << QByteArray("lumo-journal 2 R {.}\nmade ..%2Foutside.txt\n") << 0 << "is damaged at line 2";
    QTest::newRow("a name of the folder itself") << QByteArray("lumo-journal 2 R {.}\nmade ..\n") << 0
                                                 << "is damaged at line 2";
    QTest::newRow("a file it cannot tell") << QByteArray("lumo-journal 2 R {.}\nmade p01.jpg 8:1:x\n") << 0
                                           << "is damaged at line 2";
    QTest::newRow("another program's file") << QByteArray("Einkaufsliste\n") << 0 << "is no journal of this program";
    // Names without their files prove nothing.
    QTest::newRow("a journal that names no files") << QByteArray("lumo-journal 1 R\nmade p01.jpg\n") << 0
                                                   << "is no journal of this program";
    QTest::newRow("a link in its place") << QByteArray("lumo-journal 2 R {.}\nmade p01.jpg {p01.jpg}\n") << 1
                                         << "cannot write";
    QTest::newRow("a second name of a file elsewhere")
        << QByteArray("lumo-journal 2 R {.}\nmade p01.jpg {p01.jpg}\n") << 2 << "is no journal of this user's runs";
    QTest::newRow("a proof it does not know") << QByteArray("lumo-journal 3 R {.}\nmade p01.jpg {p01.jpg} kept:1\n") << 0
                                              << "is damaged at line 2";
    QTest::newRow("a proof in a journal of the earlier kind")
        << QByteArray("lumo-journal 2 R {.}\nmade p01.jpg {p01.jpg} held:1\n") << 0 << "is damaged at line 2";
    QTest::newRow("a second folder of second names")
        << QByteArray("lumo-journal 3 R {.}\nhold .lumo-journal-held-Ab3dE9 {.}\nhold .lumo-journal-held-Zz9yX8 {.}\n") << 0
        << "is damaged at line 3";
    // Only a name the run gave beside a target may come back in the target's place.
    QTest::newRow("a spare that is no name beside its target")
        << QByteArray("lumo-journal 2 R {.}\ntarget data.qpb\naside data.qpb p01.jpg {p01.jpg}\n") << 0
        << "is damaged at line 3";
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
    journal = journalOf(dir.path(), journal);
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
    QCOMPARE(FileTree::read(dir.filePath(QStringLiteral("p01.jpg"))), QByteArray("Bild"));
    QVERIFY(!QFileInfo::exists(outside));
}

void TestFolderJournal::takesNothingOfTheCustomers_data()
{
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("logged");
    QTest::newRow("a name made, killed before the file was")
        << int(MadeNameHeHas) << "^.*/p00\\.jpg is not known as a file the run made; it is left as it is$";
    QTest::newRow("a file made, his own in its place since")
        << int(MadeFileHeReplaced) << "^.*/p00\\.jpg is not known as a file the run made; it is left as it is$";
    // The run writes the name anew: his file goes then, and the line says so.
    QTest::newRow("a file made in a target's place, his own in its place since")
        << int(HisOrderInTheRunsPlace)
        << "^.*/order\\.txt is not known as a file the run made; it is left as it is and goes when this run writes "
           ".*/order\\.txt anew$";
    QTest::newRow("an earlier file kept aside, another file of the spare's name")
        << int(PlantedSpare)
        << "^.*/order\\.txt\\.Ab3dE9 is not the earlier file of .*/order\\.txt that was kept aside; it is left as it is$";
    QTest::newRow("a journal copied from another folder")
        << int(CopiedJournal)
        << "^.*/\\.lumo-journal was written in another folder; it is not followed, and this run's journal takes its place$";
}

// A journal that came along with the customer's files, or one whose names the customer's
// files have taken since, costs him nothing: only a name that still names the very file the
// run made or kept aside is taken back. What the run then writes anew replaces his file of
// that name, as the line said.
void TestFolderJournal::takesNothingOfTheCustomers()
{
    QFETCH(int, plant);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const FolderFiles his{{QStringLiteral("p00.jpg"), "sein Bild"}, {QStringLiteral("order.txt"), "seine Bestellung"}};
    const QString picture = dir.filePath(QStringLiteral("p00.jpg"));
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    const QString spare = dir.filePath(QStringLiteral("order.txt.Ab3dE9"));
    FolderFiles after = his;
    if (plant == CopiedJournal) {
        // A run killed elsewhere, the journal and files of its names copied here.
        QTemporaryDir elsewhere;
        {
            ETFolderJournal killed;
            QString error;
            QVERIFY2(killed.begin(elsewhere.path(), &error), qPrintable(error));
            QVERIFY(killed.noteMade(elsewhere.filePath(QStringLiteral("p00.jpg"))));
            QVERIFY(LumoTest::writeFile(elsewhere.filePath(QStringLiteral("p00.jpg")), "Seite"));
        }
        QVERIFY(QFile::copy(elsewhere.filePath(ETFolderJournal::fileName()), dir.filePath(ETFolderJournal::fileName())));
        QVERIFY(writeFolder(dir.path(), his));
    } else {
        QVERIFY(writeFolder(dir.path(), his));
        ETFolderJournal killed;
        QString error;
        QVERIFY2(killed.begin(dir.path(), &error), qPrintable(error));
        if (plant == MadeNameHeHas) {
            QVERIFY(QFile::remove(picture));
            QVERIFY(killed.noteMade(picture));
            // Killed before it made the file; his picture came since.
            QVERIFY(LumoTest::writeFile(picture, "sein Bild"));
        } else if (plant == MadeFileHeReplaced) {
            QVERIFY(QFile::remove(picture));
            QFile made(picture);
            QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            QVERIFY(killed.noteMade(picture, made.handle()));
            struct stat run {};
            QCOMPARE(::fstat(made.handle(), &run), 0);
            made.close();
            // A file system gives the inode of a file removed to the next one made, here his,
            // and where it keeps whole seconds his file has the time of the run's: the run
            // holds its file, whose inode stays taken.
            QVERIFY(QFile::remove(picture));
            QVERIFY(LumoTest::writeFile(picture, "sein Bild"));
            const struct timespec times[] = {run.st_atim, run.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(picture).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        } else if (plant == HisOrderInTheRunsPlace) {
            // The run's order where there was none; "mv order.txt.sed order.txt" since.
            QVERIFY(QFile::remove(order));
            QVERIFY(killed.noteTarget(order));
            QFile made(order);
            QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            QVERIFY(killed.noteMade(order, made.handle()));
            made.close();
            QVERIFY(LumoTest::replaceFile(order, "seine Bestellung"));
        } else {
            QVERIFY(killed.noteTarget(order));
            // Killed before the spare was made; a file of its name came since.
            QVERIFY(killed.noteAside(order, spare));
            QVERIFY(LumoTest::writeFile(spare, "nicht die frühere Bestellung"));
            after.insert(QStringLiteral("order.txt.Ab3dE9"), "nicht die frühere Bestellung");
        }
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), after);
    // The run goes on and writes its own files over them as it should.
    QVERIFY(ETFileHandler().writeFiles({{QFileInfo(order), "neue Bestellung"}}, nullptr, nullptr, nullptr, &next));
    after.insert(QStringLiteral("order.txt"), "neue Bestellung");
    QCOMPARE(folderFiles(dir.path()), after);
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
        // Killed with its temporary file written beside the target, noted before its name.
        QFile temporary(order + QStringLiteral(".q1w2e3"));
        QVERIFY(temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(temporary.write("neu"), 3);
        QVERIFY(temporary.flush());
        QVERIFY(killed.noteMade(temporary.fileName(), temporary.handle()));
    }
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), held);
    QVERIFY(next.takeBack());
}

void TestFolderJournal::noNameIsTakenByItsForm_data()
{
    QTest::addColumn<FolderFiles>("left");
    // Files the customer made after the run was killed, before the next one.
    QTest::addColumn<FolderFiles>("since");
    QTest::addColumn<QByteArray>("journal");
    // The names the log says it left; the rest of the folder after the next run is `left`
    // without the run's temporary file "order.txt.q1w2e3", and `since`.
    QTest::addColumn<QStringList>("told");
    // The files of `left` have a time of whole seconds, as on a file system that keeps no
    // fraction of a second.
    QTest::addColumn<bool>("wholeSeconds");
    const FolderFiles earlier{{QStringLiteral("order.txt"), "früher FT"}, {QStringLiteral("Offline2.clt"), ""},
                              {QStringLiteral("data_1.qpb"), "<fotobook/>"}};
    FolderFiles withTemporary = earlier;
    withTemporary.insert(QStringLiteral("order.txt.q1w2e3"), "neu FT");
    const FolderFiles copies{{QStringLiteral("order.txt.backup"), "früher FT"},
                             {QStringLiteral("Offline2.clt.orig01"), ""},
                             {QStringLiteral("data_1.qpb.before"), "<fotobook/>"}};
    // A journal of the earlier kind, which held no second names, proves a file by its inode
    // and a time to the nanosecond.
    const QByteArray temporaryByItsTime = "target order.txt\nmade order.txt.q1w2e3 {order.txt.q1w2e3}\n";
    QTest::newRow("his copies of the earlier order")
        << withTemporary << copies << "lumo-journal 2 R {.}\n" + temporaryByItsTime << QStringList() << false;
    QTest::newRow("a picture made with another time, and his copy of it")
        << FolderFiles{{QStringLiteral("p00.jpg"), "sein Bild"}}
        << FolderFiles{{QStringLiteral("p00.jpg.backup"), "sein Bild"}}
        << QByteArray("lumo-journal 2 R {.}\nmade p00.jpg 8:1:5\n") << QStringList{QStringLiteral("p00.jpg")} << false;
    // Killed while it wrote a temporary file the file system could make only by its name:
    // the journal knew the name, not yet the file.
    QTest::newRow("a temporary file it cannot tell")
        << withTemporary << copies << QByteArray("lumo-journal 2 R {.}\ntarget order.txt\nmade order.txt.q1w2e3\n")
        << QStringList{QStringLiteral("order.txt.q1w2e3")} << false;
    // A file made since in a freed inode within the same second has the inode and the time.
    QTest::newRow("a file of the earlier kind's journal, by a time of whole seconds")
        << withTemporary << copies << "lumo-journal 2 R {.}\n" + temporaryByItsTime
        << QStringList{QStringLiteral("order.txt.q1w2e3")} << true;
    // Neither held by a second name nor known by its bytes.
    QTest::newRow("a file noted without a proof")
        << withTemporary << copies << "lumo-journal 3 R {.}\n" + temporaryByItsTime
        << QStringList{QStringLiteral("order.txt.q1w2e3")} << false;
}

// What the journal did not prove the killed run's stays, whatever its name's form: a copy the
// customer made beside a target after the run was killed, a name the journal names with
// another file; the log names what the journal names and the next run leaves.
void TestFolderJournal::noNameIsTakenByItsForm()
{
    QFETCH(FolderFiles, left);
    QFETCH(FolderFiles, since);
    QFETCH(QByteArray, journal);
    QFETCH(QStringList, told);
    QFETCH(bool, wholeSeconds);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), left));
    for (auto it = left.cbegin(); wholeSeconds && it != left.cend(); ++it) {
        const struct timespec times[] = {{1722679200, 0}, {1722679200, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(it.key())).constData(), times, 0), 0);
    }
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journalOf(dir.path(), journal)));
    QVERIFY(writeFolder(dir.path(), since));
    for (const QString &name : std::as_const(told))
        expectLeftAsNotTheRuns(QRegularExpression::escape(name));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    FolderFiles after = left;
    if (!told.contains(QStringLiteral("order.txt.q1w2e3")))
        after.remove(QStringLiteral("order.txt.q1w2e3"));
    after.insert(since);
    QCOMPARE(folderFiles(dir.path()), after);
    QVERIFY(next.takeBack());
}

void TestFolderJournal::withoutSecondNamesTheBytesTell_data()
{
    QTest::addColumn<bool>("writtenOver");
    QTest::newRow("the run's file as it wrote it") << false;
    // In its place, with its time put back: a write within the same second, where the file
    // system keeps whole seconds.
    QTest::newRow("other bytes in the run's file, of its time") << true;
}

// Where the file system gives no second names (FAT), the run notes the bytes of each file it
// makes: a name whose inode and time are the run's file's, but not its bytes, stays.
void TestFolderJournal::withoutSecondNamesTheBytesTell()
{
    QFETCH(bool, writtenOver);
    QTemporaryDir dir;
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1};
    fault.withoutHardLinks = true;
    ETSafeFile::setFaultForTests(fault);
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    QVERIFY(killedOnceMade(dir.path(), order, "neue Bestellung"));
    if (writtenOver) {
        struct stat run {};
        QCOMPARE(::stat(QFile::encodeName(order).constData(), &run), 0);
        QFile his(order);
        QVERIFY(his.open(QIODevice::WriteOnly));
        QCOMPARE(his.write("eine Bestellung"), 15);
        his.close();
        const struct timespec times[] = {run.st_atim, run.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(order).constData(), times, 0), 0);
        expectLeftAsNotTheRuns(QStringLiteral("order\\.txt"));
    }
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    const FolderFiles his = writtenOver ? FolderFiles{{QStringLiteral("order.txt"), "eine Bestellung"}} : FolderFiles();
    QCOMPARE(folderFiles(dir.path()), his);
    QVERIFY(next.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), his.keys());
}

void TestFolderJournal::oneRunAtATime()
{
    QTemporaryDir dir;
    ETFolderJournal first;
    QString error;
    QVERIFY2(first.begin(dir.path(), &error), qPrintable(error));
    QVERIFY(first.noteMade(dir.filePath(QStringLiteral("data.qpb"))));
    QVERIFY(ETSafeFile::writeFile(dir.filePath(QStringLiteral("data.qpb")), "<fotobook/>"));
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
    const QByteArray journal = journalOf(dir.path(), "lumo-journal 2 R {.}\ntarget order.txt\n"
                                                     "aside order.txt order.txt.Ab3dE9 {order.txt.Ab3dE9}\n"
                                                     "made order.txt {order.txt}\n");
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

// A file of the killed run's that cannot go (its folder was made read-only since) stays, and
// so do the journal and the second name that proves the file the run's: the next run that
// can takes it back.
void TestFolderJournal::aFileThatCannotGoWaitsWithWhatProvesIt()
{
    LUMO_RUN_UNPRIVILEGED();
    QTemporaryDir dir;
    QVERIFY(killedOnceMade(dir.path(), dir.filePath(QStringLiteral("data_1.qpb")), "<fotobook/>"));
    const QStringList left = FileTree::entries(dir.path());
    const auto writable = [&dir] {
        return QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const auto writableAgain = qScopeGuard(writable);
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^.*/data_1\\.qpb could not be removed \\(.*\\); it is "
                                                                         "left as it is until a later run can remove it$")));
    {
        ETFolderJournal next;
        QString error;
        QVERIFY(!next.begin(dir.path(), &error));
        QCOMPARE(error, QStringLiteral("what an unfinished run left in %1 could not all be taken back")
                            .arg(QFileInfo(dir.path()).canonicalFilePath()));
    }
    QCOMPARE(FileTree::entries(dir.path()), left);
    QVERIFY(writable());
    ETFolderJournal later;
    QString error;
    QVERIFY2(later.begin(dir.path(), &error), qPrintable(error));
    QCOMPARE(folderFiles(dir.path()), FolderFiles());
    QVERIFY(later.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), QStringList());
}

void TestFolderJournal::aHoldLineNamesOnlyTheRunsFolder_data()
{
    // The folder the line names, made with two files of his in it, its mode and whether it is
    // another user's.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersFolder");
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("a folder of his as the run's") << "Bilder" << 0700 << false
                                                 << QByteArray("lumo-journal 3 R {.}\nhold Bilder {Bilder}\n");
    QTest::newRow("a folder of his, named before it was made")
        << "Bilder" << 0700 << false << QByteArray("lumo-journal 3 R {.}\nhold Bilder\n");
    const QByteArray ofTheForm = "lumo-journal 3 R {.}\nhold .lumo-journal-held-Ab3dE9 {.lumo-journal-held-Ab3dE9}\n";
    QTest::newRow("a folder of the run's form, open to others") << ".lumo-journal-held-Ab3dE9" << 0755 << false << ofTheForm;
    QTest::newRow("a folder of the run's form, another user's") << ".lumo-journal-held-Ab3dE9" << 0700 << true << ofTheForm;
}

// A journal is the customer's file: a line that would have the run clear a folder of his, or
// one the run did not make as it makes its own (the user's alone), is refused as a damaged
// line is, and nothing in the folder is touched.
void TestFolderJournal::aHoldLineNamesOnlyTheRunsFolder()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(bool, othersFolder);
    QFETCH(QByteArray, journal);
    if (othersFolder && ::geteuid() != 0)
        QSKIP("only the administrator can give a folder to another user");
    QTemporaryDir dir;
    const FolderFiles his{{QStringLiteral("p01.jpg"), "Bild"},
                          {folder + QStringLiteral("/inner.jpg"), "sein Bild"},
                          {folder + QStringLiteral("/1"), "seine Notiz"}};
    QVERIFY(writeFolder(dir.path(), his));
    const QByteArray path = QFile::encodeName(dir.filePath(folder));
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (othersFolder)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    journal = journalOf(dir.path(), journal);
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journal));
    const QStringList before = FileTree::entries(dir.path());
    ETFolderJournal next;
    QString told;
    QVERIFY(!next.begin(dir.path(), &told));
    QVERIFY2(told.endsWith(QStringLiteral("/.lumo-journal is damaged at line 2; it is left as it is")), qPrintable(told));
    QCOMPARE(FileTree::entries(dir.path()), before);
    for (auto it = his.cbegin(); it != his.cend(); ++it)
        QCOMPARE(FileTree::read(dir.filePath(it.key())), it.value());
    QCOMPARE(FileTree::read(dir.filePath(ETFolderJournal::fileName())), journal);
    struct stat kept {};
    QCOMPARE(::stat(path.constData(), &kept), 0);
    QCOMPARE(int(kept.st_mode & 07777), mode);
}

void TestFolderJournal::heldFolderKeepsWhatIsNotTheRuns_data()
{
    // What the customer put into the hold folder of a killed run, by its path there.
    QTest::addColumn<QString>("planted");
    // His file took the name of the second name that held the run's file.
    QTest::addColumn<bool>("replacing");
    QTest::newRow("a picture moved in") << "Urlaub.jpg" << false;
    QTest::newRow("a folder of pictures moved in") << "Alben/Urlaub.jpg" << false;
    QTest::newRow("his file in the place of a second name") << "1" << true;
}

// The hold folder holds the run's second names, numbered, each of a file the journal noted.
// Whatever else lies in it after a kill is not the run's: it stays, and so does the folder
// that holds it, and the log names it.
void TestFolderJournal::heldFolderKeepsWhatIsNotTheRuns()
{
    QFETCH(QString, planted);
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    QVERIFY(killedOnceMade(dir.path(), order, "neue Bestellung"));
    const QString hold = holdFolderOf(dir.path());
    QVERIFY(!hold.isEmpty());
    QCOMPARE(FileTree::entries(hold), QStringList{QStringLiteral("1")});
    const QString his = hold + QLatin1Char('/') + planted;
    if (replacing)
        QVERIFY(QFile::remove(his));
    QVERIFY(LumoTest::writeFile(his, "sein Urlaub"));
    expectLeftAsNotTheRuns(heldPattern + QLatin1Char('/') + QRegularExpression::escape(planted.section(QLatin1Char('/'), 0, 0)));
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    // Without its second name the bytes noted with it prove the run's file.
    QCOMPARE(folderFiles(dir.path()), FolderFiles());
    QStringList held{planted};
    if (planted.contains(QLatin1Char('/')))
        held.prepend(planted.section(QLatin1Char('/'), 0, 0));
    QCOMPARE(FileTree::entries(hold), held);
    QCOMPARE(FileTree::read(his), QByteArray("sein Urlaub"));
    QVERIFY(next.takeBack());
    QCOMPARE(FileTree::read(his), QByteArray("sein Urlaub"));
}

void TestFolderJournal::theBytesTellWhatTheTimeCannot_data()
{
    // The run's file has a time of whole seconds, as on a file system that keeps no fraction.
    QTest::addColumn<bool>("wholeSecond");
    QTest::addColumn<bool>("writtenOver");
    QTest::newRow("the run's file as it wrote it, whole seconds") << true << false;
    QTest::newRow("his bytes written into it within its second") << true << true;
    QTest::newRow("the run's file as it wrote it, a time to the nanosecond") << false << false;
    // "touch -d" or a copy that keeps times; a clock of 10 ms or 100 ns steps leaves the same.
    QTest::newRow("his bytes written into it, its time set back to the nanosecond") << false << true;
}

// The customer's bytes written into the run's file within one step of the file system's
// clock, or with its time set back, leave its inode, its second name and its time as they
// were: the bytes the run noted beside its second name tell that the file is his now.
void TestFolderJournal::theBytesTellWhatTheTimeCannot()
{
    QFETCH(bool, wholeSecond);
    QFETCH(bool, writtenOver);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("data_1.qpb"));
    QVERIFY(killedOnceMade(dir.path(), copy, "<fotobook/>", wholeSecond));
    if (writtenOver) {
        struct stat run {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &run), 0);
        QVERIFY(wholeSecond || run.st_mtim.tv_nsec != 0);
        QFile his(copy);
        QVERIFY(his.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(his.write("CUSTOMER-EDIT\n"), 14);
        his.close();
        const struct timespec times[] = {run.st_atim, run.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
        expectLeftAsNotTheRuns(QStringLiteral("data_1\\.qpb"));
    }
    ETFolderJournal next;
    QString error;
    QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
    const FolderFiles his{{QStringLiteral("data_1.qpb"), "CUSTOMER-EDIT\n"}};
    QCOMPARE(folderFiles(dir.path()), writtenOver ? his : FolderFiles());
    QVERIFY(next.takeBack());
}

void TestFolderJournal::aFileSystemWithoutModesTakesTheRun_data()
{
    // What the file system answers a mode change.
    QTest::addColumn<int>("error");
    QTest::newRow("not implemented (a FAT through FUSE)") << ENOSYS;
    QTest::newRow("not permitted (FAT)") << EPERM;
    QTest::newRow("not supported (a share)") << EOPNOTSUPP;
}

// A file system that keeps no modes cannot give the journal its mode: that is no reason to
// refuse the run. Nor could a hold folder show there that it is the run's own: the run's
// files are proved by their bytes, and a killed run is taken back all the same.
void TestFolderJournal::aFileSystemWithoutModesTakesTheRun()
{
    QFETCH(int, error);
    QTemporaryDir dir;
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1, error};
    fault.withoutModes = true;
    ETSafeFile::setFaultForTests(fault);
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    QVERIFY(killedOnceMade(dir.path(), order, "neue Bestellung"));
    QCOMPARE(holdFolderOf(dir.path()), QString());
    ETFolderJournal next;
    QString told;
    QVERIFY2(next.begin(dir.path(), &told), qPrintable(told));
    QCOMPARE(folderFiles(dir.path()), FolderFiles());
    QVERIFY(ETFileHandler().writeFiles({{QFileInfo(order), "Bestellung"}}, nullptr, nullptr, nullptr, &next));
    QCOMPARE(FileTree::entries(dir.path()), QStringList{QStringLiteral("order.txt")});
}

void TestFolderJournal::aFollowUpEndsWhatItCannotProve_data()
{
    // What the customer did after the run was killed (Change flags).
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("withoutSecondNames");
    // The folder after the follow-up; "{spare}" stands for the spare's name.
    QTest::addColumn<FolderFiles>("after");
    // The line the log says of the spare, a pattern; none where empty.
    QTest::addColumn<QString>("told");
    const QString earlier = QStringLiteral("order.txt");
    const QString spare = QStringLiteral("{spare}");
    // The bytes noted with each second name prove the files: the earlier order comes back.
    QTest::newRow("the hold folder removed") << int(RemoveHold) << false << FolderFiles{{earlier, "frühere Bestellung"}}
                                             << QString();
    // "mv .lumo-journal-held-…/* .": the names are his now, the earlier file's and the run's.
    QTest::newRow("the second names moved out of the hold folder")
        << int(MoveSecondNamesOut) << false
        << FolderFiles{{earlier, "frühere Bestellung"}, {QStringLiteral("1"), "frühere Bestellung"},
                       {QStringLiteral("2"), "neue Bestellung"}}
        << QString();
    // Killed while the spare was a second name of the earlier order, which he then wrote into
    // in place ("echo … >> order.txt.XXXXXX"): the spare keeps its name, so that his line is
    // still there once the next run writes the order anew, and the log says so.
    QTest::newRow("the earlier order appended to while the spare was a second name of it")
        << int(AppendToOrder) << false
        << FolderFiles{{earlier, "frühere Bestellung\nnachgetragen"}, {spare, "frühere Bestellung\nnachgetragen"}}
        << "^.*/order\\.txt\\.[A-Za-z0-9]{6} is a second name of .*/order\\.txt, the earlier file that was kept aside, "
           "written into since; it is left as it is and keeps what it holds when .*/order\\.txt is written anew: "
           "compare it with .*/order\\.txt then and remove the one not needed$";
    // Only its time changed ("touch order.txt"): its bytes are those noted, the extra name goes.
    QTest::newRow("the earlier order's time changed while the spare was a second name of it")
        << int(TouchOrder) << false << FolderFiles{{earlier, "frühere Bestellung"}} << QString();
    // "sed -i" made his order a new file in the place of the run's.
    QTest::newRow("his order in place, the hold folder removed")
        << int(ReplaceOrder | RemoveHold) << false << FolderFiles{{earlier, "seine Bestellung"}, {spare, "frühere Bestellung"}}
        << "^The earlier file .*/order\\.txt is kept as .*/order\\.txt\\.[A-Za-z0-9]{6}: .*/order\\.txt holds a file the run "
           "did not make, which goes when this run writes .*/order\\.txt anew$";
    QTest::newRow("his order in place, the spare written into, without second names")
        << int(ReplaceOrder | WriteIntoSpare) << true
        << FolderFiles{{earlier, "seine Bestellung"}, {spare, "frühere Bestellung, geändert"}}
        << "^.*/order\\.txt\\.[A-Za-z0-9]{6} may be the earlier file of .*/order\\.txt that was kept aside, which the run "
           "cannot prove; it is left as it is and keeps what it holds when .*/order\\.txt is written anew: compare it with "
           ".*/order\\.txt then and remove the one not needed$";
}

// A killed run had kept the earlier order aside and put its own in place, or was about to;
// the customer changed what it left. The follow-up always ends and its journal goes, so that
// the next run goes through: the earlier order comes back where its bytes prove it, a spare
// that is a second name of the file in place loses that name while the file holds the bytes
// noted of it, and one it cannot prove stays under its name with a line that says what to do
// with it.
void TestFolderJournal::aFollowUpEndsWhatItCannotProve()
{
    QFETCH(int, change);
    QFETCH(bool, withoutSecondNames);
    QFETCH(FolderFiles, after);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    if (withoutSecondNames)
        giveNoSecondNames(dir.path());
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    QVERIFY(LumoTest::writeFile(order, "frühere Bestellung"));
    QString spare;
    {
        ETFolderJournal killed;
        QString error;
        QVERIFY2(killed.begin(dir.path(), &error), qPrintable(error));
        int keepError = 0;
        spare = change & (AppendToOrder | TouchOrder)
            ? (killed.noteTarget(order) ? ETSafeFile::keepAside(order, &keepError, &killed) : QString())
            : replacedAside(killed, order);
        QVERIFY(!spare.isEmpty());
    }
    const QString hold = holdFolderOf(dir.path());
    QVERIFY(!hold.isEmpty() || !(change & (RemoveHold | MoveSecondNamesOut)));
    if (change & RemoveHold)
        QVERIFY(QDir(hold).removeRecursively());
    if (change & MoveSecondNamesOut) {
        for (const QString &name : FileTree::entries(hold))
            QVERIFY(QFile::rename(hold + QLatin1Char('/') + name, dir.filePath(name)));
    }
    if (change & WriteIntoSpare)
        QVERIFY(writtenInto(spare, "frühere Bestellung, geändert"));
    if (change & AppendToOrder) {
        QFile appended(spare);
        QVERIFY(appended.open(QIODevice::Append));
        QCOMPARE(appended.write("\nnachgetragen"), 13);
    }
    if (change & TouchOrder)
        QVERIFY(showsLater(order));
    if (change & ReplaceOrder) {
        QVERIFY(LumoTest::replaceFile(order, "seine Bestellung"));
    }
    if (!told.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(told));
    {
        ETFolderJournal next;
        QString error;
        QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
        FolderFiles expected;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            expected.insert(it.key() == QLatin1String("{spare}") ? QFileInfo(spare).fileName() : it.key(), it.value());
        QCOMPARE(folderFiles(dir.path()), expected);
        QVERIFY(next.takeBack());
    }
    // Neither the killed run's journal nor its hold folder is left to refuse a later run.
    QCOMPARE(QDir(dir.path()).entryList({ETFolderJournal::fileName() + QLatin1Char('*')},
                                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestFolderJournal::aSpareIsProvedByItsBytes_data()
{
    // Written into after it was kept aside: no longer what the run kept.
    QTest::addColumn<bool>("writtenInto");
    QTest::addColumn<bool>("killed");
    QTest::newRow("another time, the run ends") << false << false;
    QTest::newRow("another time, the run killed and taken back") << false << true;
    QTest::newRow("written into, the run ends") << true << false;
    QTest::newRow("written into, the run killed") << true << true;
}

// Where the file system gives no second names, the earlier order kept aside is proved by its
// inode and bytes: a spare shown with another time once it was renamed (a FAT through FUSE)
// still goes at the run's end, or comes back when a killed run is taken back. One written
// into since stays, and the log names it.
void TestFolderJournal::aSpareIsProvedByItsBytes()
{
    QFETCH(bool, writtenInto);
    QFETCH(bool, killed);
    QTemporaryDir dir;
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    giveNoSecondNames(dir.path());
    const QString order = dir.filePath(QStringLiteral("order.txt"));
    QVERIFY(LumoTest::writeFile(order, "frühere Bestellung"));
    const QByteArray spareBytes = writtenInto ? QByteArray("frühere Bestellung, geändert") : "frühere Bestellung";
    auto run = std::make_unique<ETFolderJournal>();
    QString error;
    QVERIFY2(run->begin(dir.path(), &error), qPrintable(error));
    const QString spare = replacedAside(*run, order);
    QVERIFY(!spare.isEmpty());
    QVERIFY(showsLater(spare));
    if (writtenInto) {
        QVERIFY(::writtenInto(spare, spareBytes));
        // Killed, the run's order goes and the next run writes it anew beside the spare.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^.*/order\\.txt\\.[A-Za-z0-9]{6} may be the earlier file of "
                                                               ".*/order\\.txt that was kept aside, which the run "
                                                               "cannot prove; it is left as it is%1$")
                                                    .arg(killed ? QStringLiteral(" and keeps what it holds when "
                                                                                 ".*/order\\.txt is written anew: compare "
                                                                                 "it with .*/order\\.txt then and remove "
                                                                                 "the one not needed")
                                                                : QStringLiteral(": compare it with .*/order\\.txt and "
                                                                                 "remove the one not needed"))));
    }
    if (killed) {
        run.reset();
        ETFolderJournal next;
        QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
        const FolderFiles after = writtenInto ? FolderFiles{{QFileInfo(spare).fileName(), spareBytes}}
                                              : FolderFiles{{QStringLiteral("order.txt"), "frühere Bestellung"}};
        QCOMPARE(folderFiles(dir.path()), after);
        QVERIFY(next.takeBack());
        QCOMPARE(folderFiles(dir.path()).size(), 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(ETFolderJournal::fileName())));
        return;
    }
    QVERIFY(run->finish());
    FolderFiles expected{{QStringLiteral("order.txt"), "neue Bestellung"}};
    if (writtenInto)
        expected.insert(QFileInfo(spare).fileName(), spareBytes);
    QCOMPARE(folderFiles(dir.path()), expected);
}

void TestFolderJournal::aHoldFolderThatCannotGoWaits_data()
{
    QTest::addColumn<QByteArray>("journal");
    // The earlier run's hold folder, made as the run makes it; none when empty.
    QTest::addColumn<QString>("earlierHold");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("logged");
    // Killed once its hold folder was made, before the note of it with the folder.
    QTest::newRow("an earlier run's empty hold folder")
        << QByteArray("lumo-journal 3 R {.}\nhold .lumo-journal-held-Ab3dE9\n") << ".lumo-journal-held-Ab3dE9"
        << "^what an unfinished run left in .* could not all be taken back$"
        << "^.*/\\.lumo-journal-held-Ab3dE9 could not be removed \\(.*\\); it is left as it is until a later run can "
           "remove it$";
    // Killed while its first line was written: nothing to follow; this run's hold folder is
    // what cannot be made.
    QTest::newRow("this run's hold folder")
        << QByteArray("lumo-jou") << QString()
        << "^cannot make the folder .*/\\.lumo-journal-held-[A-Za-z0-9]{6}: Permission denied$" << QString();
}

// The folder was made read-only after a kill. An earlier run's hold folder that cannot go
// keeps the journal that names it as it was, so that it goes once the folder is writable
// again, and the failing step is named as it is.
void TestFolderJournal::aHoldFolderThatCannotGoWaits()
{
    LUMO_RUN_UNPRIVILEGED();
    QFETCH(QByteArray, journal);
    QFETCH(QString, earlierHold);
    QFETCH(QString, error);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    if (!earlierHold.isEmpty())
        QCOMPARE(::mkdir(QFile::encodeName(dir.filePath(earlierHold)).constData(), 0700), 0);
    journal = journalOf(dir.path(), journal);
    QVERIFY(LumoTest::writeFile(dir.filePath(ETFolderJournal::fileName()), journal));
    const auto writable = [&dir] {
        return QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const auto writableAgain = qScopeGuard(writable);
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    {
        ETFolderJournal next;
        QString told;
        QVERIFY(!next.begin(dir.path(), &told));
        QVERIFY2(QRegularExpression(error).match(told).hasMatch(), qPrintable(told));
    }
    if (!earlierHold.isEmpty())
        QCOMPARE(FileTree::read(dir.filePath(ETFolderJournal::fileName())), journal);
    QVERIFY(writable());
    ETFolderJournal later;
    QString told;
    QVERIFY2(later.begin(dir.path(), &told), qPrintable(told));
    QVERIFY(later.takeBack());
    QCOMPARE(FileTree::entries(dir.path()), QStringList());
}

// A file the program writes is noted with the size and SHA-256 of the bytes its writer wrote,
// never read back for them, and a run's end does not read the earlier files it kept aside
// either: a picture written over its placeholder, the order files of a run and of a run over
// them, a save over a project and its backup (also where the save checks whether the earlier
// file may become the backup) read nothing, where each comes long after the last change of
// the files before it. The bytes so noted prove the picture where its second name has gone
// (the follow-up of a killed run reads what it proves). Only an earlier file the process did
// not write, kept aside, is read for its note, once, and an empty one not at all.
void TestFolderJournal::aNoteReadsNoFileTheProgramWrote()
{
    const LumoTest::LaterLooks later;
    QTemporaryDir dir;
    int read = ETFileDigest::filesReadForTests();
    const QString picture = dir.filePath(QStringLiteral("I_1.jpg"));
    {
        ETFolderJournal killed;
        QString error;
        QVERIFY2(killed.begin(dir.path(), &error), qPrintable(error));
        QCOMPARE(ETSafeFile::makeEmptyFile(picture, [&](int handle) { return killed.noteMade(picture, handle); }), 0);
        QVERIFY(ETSafeFile::writeFile(picture, QByteArray(300000, 'j')));
    }
    QCOMPARE(ETFileDigest::filesReadForTests(), read);
    QVERIFY(QDir(holdFolderOf(dir.path())).removeRecursively());
    {
        ETFolderJournal next;
        QString error;
        QVERIFY2(next.begin(dir.path(), &error), qPrintable(error));
        QCOMPARE(folderFiles(dir.path()), FolderFiles());
        QVERIFY(next.takeBack());
    }
    read = ETFileDigest::filesReadForTests();

    const auto run = [&dir](const QByteArray &text) {
        ETFolderJournal journal;
        QString error;
        QList<ETFileHandler::FileContent> files;
        for (const char *name : {"Offline2.clt", "00000000.txt", "order.txt"})
            files.append({QFileInfo(dir.filePath(QLatin1String(name))), name[0] == 'O' ? QByteArray() : text + name});
        return journal.begin(dir.path(), &error) && ETFileHandler().writeFiles(files, nullptr, nullptr, &error, &journal);
    };
    QVERIFY(run("erste Bestellung "));
    QVERIFY(run("zweite Bestellung "));
    QCOMPARE(ETFileDigest::filesReadForTests(), read);
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("order.txt")), "von Hand"));
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("00000000.txt")), "von Hand"));
    QVERIFY(run("dritte Bestellung "));
    QCOMPARE(ETFileDigest::filesReadForTests(), read + 2);
    QCOMPARE(FileTree::entries(dir.path()),
             (QStringList{QStringLiteral("00000000.txt"), QStringLiteral("Offline2.clt"), QStringLiteral("order.txt")}));
    QCOMPARE(FileTree::read(dir.filePath(QStringLiteral("order.txt"))), QByteArray("dritte Bestellung order.txt"));
    read = ETFileDigest::filesReadForTests();

    const QString project = dir.filePath(QStringLiteral("Reise.qpb"));
    for (const char *title : {"Reise", "Reise 2", "Reise 3"})
        QVERIFY(saveXmlBytes(QByteArray("<fotobook title=\"") + title + "\"/>\n", QFileInfo(project)));
    QCOMPARE(ETFileDigest::filesReadForTests(), read);
    QCOMPARE(FileTree::read(project + QLatin1Char('~')), QByteArray("<fotobook title=\"Reise 2\"/>\n"));
}

void TestFolderJournal::aFollowUpCarriesOnAsItBegan_data()
{
    // The run that wrote the new order over the earlier one said that its files were in place
    // and was killed before its first spare went, or once so many had gone.
    QTest::addColumn<int>("sparesGone");
    // "mv order.txt.sed order.txt" after the run was killed.
    QTest::addColumn<bool>("hisOrderInPlace");
    // The killed run is finished: its order, else the earlier one, once the follow-ups ended.
    QTest::addColumn<bool>("finished");
    QTest::newRow("every spare there: taken back") << 0 << false << false;
    QTest::newRow("his order in the place of the run's: taken back") << 0 << true << false;
    QTest::newRow("a spare gone: finished") << 1 << false << true;
}

// The follow-up of the killed run is itself killed, at each of its steps in turn, and the next
// one follows up: whatever the first had done, the next carries out what it decided, so that
// the order files are the earlier ones whole or the new ones whole, never some of each, and an
// earlier order told kept is kept. The run then writes its order, and that earlier order is
// still there, named again, beside it.
void TestFolderJournal::aFollowUpCarriesOnAsItBegan()
{
    QFETCH(int, sparesGone);
    QFETCH(bool, hisOrderInPlace);
    QFETCH(bool, finished);
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString order = folder + QStringLiteral("/order.txt");
    const QString journal = folder + QLatin1Char('/') + ETFolderJournal::fileName();
    // The folder holds the earlier order, and the journal of the run killed at that step.
    const auto killedRun = [&folder](int at) {
        return QDir(folder).removeRecursively() && QDir().mkpath(folder) && writeFolder(folder, orderOf("frühere"))
            && killedAt(at, folder + QLatin1Char('/'), [&folder] { return ordered(folder, "neue"); });
    };
    // The step of the row's kill: the first one after the run said "done" (before it, a kill
    // leaves a journal that does not say so; from it on, one that does, or none once the run
    // ended), and as many after it as spares are to be gone.
    int runKilledAt = 0;
    for (int last = killedRunMostSteps; runKilledAt < last;) {
        const int step = (runKilledAt + last) / 2;
        if (killedRun(step) && !FileTree::read(journal).startsWith("lumo-journal 3 D "))
            runKilledAt = step + 1;
        else
            last = step;
    }
    runKilledAt += sparesGone;
    const QByteArray his = "seine Bestellung";
    const auto followedUp = [&folder] {
        ETFolderJournal next;
        QString error;
        return next.begin(folder, &error) && next.takeBack();
    };
    bool killed = true;
    int step = 0;
    for (; killed; ++step) {
        QVERIFY(killedRun(runKilledAt));
        QVERIFY(FileTree::read(journal).startsWith("lumo-journal 3 D "));
        QCOMPARE(sparesIn(folder).size(), 3 - sparesGone);
        if (hisOrderInPlace) {
            QVERIFY(LumoTest::replaceFile(order, his));
        }
        killed = killedAt(step, folder + QLatin1Char('/'), followedUp);
        const QString told = QStringLiteral("the follow-up killed at its step %1").arg(step);
        LumoTest::MessageRecorder lines;
        ETFolderJournal next;
        QString error;
        QVERIFY2(next.begin(folder, &error), qPrintable(told + QStringLiteral(": ") + error));
        FolderFiles expected = orderOf(finished ? "neue" : "frühere");
        if (hisOrderInPlace)
            expected.insert(QStringLiteral("order.txt"), his);
        const QStringList spares = sparesIn(folder);
        QString kept;
        if (hisOrderInPlace) {
            QCOMPARE(spares.size(), 1);
            kept = folder + QLatin1Char('/') + spares.first();
            expected.insert(spares.first(), orderOf("frühere").value(QStringLiteral("order.txt")));
        }
        QVERIFY2(folderFiles(folder) == expected, qPrintable(told));
        // Once the first follow-up had begun its own journal the earlier run was followed up
        // whole, and the next one has nothing to say of it.
        const QStringList said = lines.texts(QtWarningMsg);
        for (const QString &line : said)
            QVERIFY2(line.startsWith(QStringLiteral("An earlier run in ")) || line.contains(QStringLiteral(" is kept as ")),
                     qPrintable(told + QStringLiteral(": ") + line));
        if (hisOrderInPlace && !said.isEmpty())
            QVERIFY2(said.contains(QStringLiteral("The earlier file %1 is kept as %2: %1 holds a file the run did not make, "
                                                  "which goes when this run writes %1 anew")
                                       .arg(order, kept)),
                     qPrintable(told + QStringLiteral(": ") + said.join(u'\n')));
        QList<ETFileHandler::FileContent> files;
        const FolderFiles written = orderOf("neue");
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            files.append({QFileInfo(folder + QLatin1Char('/') + it.key()), it.value()});
        QVERIFY(ETFileHandler().writeFiles(files, nullptr, nullptr, nullptr, &next));
        // His order went as the line said; the earlier order it named stays.
        expected = written;
        if (hisOrderInPlace)
            expected.insert(QFileInfo(kept).fileName(), orderOf("frühere").value(QStringLiteral("order.txt")));
        QVERIFY2(folderFiles(folder) == expected, qPrintable(told));
        QCOMPARE(QDir(folder).entryList({ETFolderJournal::fileName() + QLatin1Char('*')},
                                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
    // The follow-up's own steps: its decision, the earlier files put back or the spares
    // removed, the folder's sync, the second names and their folder removed.
    QVERIFY2(step > 8, qPrintable(QString::number(step)));
}

// A share that shows each name of a file as a file of its own (another inode) gives no second
// name that proves a file: the run proves its files by their bytes and keeps the earlier ones
// aside by moving them. A run leaves no spare and says nothing; a run killed at any step of its
// order files is followed up to the earlier order whole or the new one whole, with no spare;
// only a temporary file made by its name before the journal knew its file is left and named,
// as on any share that makes no file without a name.
void TestFolderJournal::aShareThatShowsLinksAsOtherFilesGetsNoSpares()
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const auto noFault = qScopeGuard([] {
        ETSafeFile::setFaultForTests(std::nullopt);
        ETSafeFile::setNamedTemporaryFilesForTests(false);
    });
    ETSafeFile::Fault fault{folder + QLatin1Char('/'), -1};
    fault.linksShowOtherInodes = true;
    ETSafeFile::setFaultForTests(fault);
    ETSafeFile::setNamedTemporaryFilesForTests(true);
    {
        LumoTest::MessageRecorder lines;
        for (const char *words : {"erste", "zweite"}) {
            QVERIFY(ordered(folder, words));
            QCOMPARE(folderFiles(folder), orderOf(words));
            QCOMPARE(FileTree::entries(folder), orderOf(words).keys());
        }
        QCOMPARE(lines.texts(QtWarningMsg), QStringList());
    }
    bool killed = true;
    int step = 0;
    for (; killed; ++step) {
        QVERIFY(writeFolder(folder, orderOf("frühere")));
        killed = killedAt(step, folder + QLatin1Char('/'), [&folder] { return ordered(folder, "neue"); });
        LumoTest::MessageRecorder lines;
        ETFolderJournal next;
        QString error;
        QVERIFY2(next.begin(folder, &error), qPrintable(error));
        FolderFiles left = folderFiles(folder);
        const QString told = QStringLiteral("killed at step %1: %2").arg(step).arg(left.keys().join(u", "));
        const QStringList said = lines.texts(QtWarningMsg);
        // A temporary file of the new order, made by its name, whose file the journal had not
        // noted yet, stays and is named.
        for (const QString &name : left.keys()) {
            if (orderOf("neue").contains(name))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            QVERIFY2(said.contains(QStringLiteral("%1 is not known as a file the run made; it is left as it is").arg(path)),
                     qPrintable(told));
            QVERIFY2(orderOf("neue").values().contains(left.take(name)), qPrintable(told));
            QVERIFY(QFile::remove(path));
        }
        QVERIFY2(left == orderOf("frühere") || left == orderOf("neue"), qPrintable(told));
        for (const QString &line : said)
            QVERIFY2(line.startsWith(QStringLiteral("An earlier run in ")) || line.contains(QStringLiteral(" is not known as ")),
                     qPrintable(line));
        QVERIFY(next.takeBack());
        QCOMPARE(FileTree::entries(folder), orderOf("neue").keys());
    }
    QVERIFY2(step > 10, qPrintable(QString::number(step)));
}

LUMO_TEST(TestFolderJournal)
#include "tst_folderjournal.moc"
