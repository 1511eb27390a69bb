#include "../items/photofixture.h"
#include "fulldisk.h"
#include "hostilepictures.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "picturefixtures.h"
#include "rawnames.h"
#include "smallext4.h"
#include "tifffixtures.h"
#include "unprivilegedcase.h"

#include "core/etfolderjournal.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exit code of a run that did not end by itself (killed, or still running at the end of
// the wait).
constexpr int BatchRunKilled = -1000;

struct BatchRun
{
    int exitCode = BatchRunKilled;
    QString output;
};

// -1 becomes 255 as a process exit code.
constexpr int BatchExitFailure = 255;

// A batch run has fewer steps at which it can be killed.
constexpr int killedRunMostSteps = 120;

// No display and no platform named: the batch run must not need one.
QProcessEnvironment batchEnvironment(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

BatchRun runBatch(const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(batchEnvironment(environment));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(LumoTest::lumoBinary(), arguments);
    BatchRun run;
    if (!process.waitForFinished(180000)) {
        process.kill();
        return run;
    }
    // A killed run keeps the exit code that no run gives, and what it said before.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The A4 book's products get these page counts, its batch layouts these names.
bool editAlbum(const QString &resources, const QList<int> &pages, const QStringList &layouts)
{
    const QString listPath = resources + QStringLiteral("/productlist.2.xml");
    QByteArray list = readAll(listPath);
    // The A4 products stand together from the first one on, which is the model of the new ones.
    const qsizetype start = list.indexOf("<product format_id=\"101\"");
    if (start < 0)
        return false;
    qsizetype end = start;
    for (;;) {
        const qsizetype close = list.indexOf("</product>", end);
        if (close < 0)
            return false;
        if (!list.mid(end, close - end).contains("<size name=\"A4\" "))
            break;
        end = list.indexOf("<product ", close);
        if (end < 0)
            return false;
    }
    if (end == start)
        return false;
    const QByteArray model = list.mid(start, list.indexOf("</product>", start) + 11 - start);
    const QRegularExpressionMatch modelPages = QRegularExpression(QStringLiteral("pages=\"(\\d+)\""))
                                                   .match(QString::fromUtf8(model));
    if (!modelPages.hasMatch())
        return false;
    const QByteArray own = modelPages.captured(1).toUtf8();
    QByteArray products;
    for (int count : pages) {
        const QByteArray number = QByteArray::number(count);
        QByteArray product = model;
        product.replace("ALB6_" + own, "ALB6_" + number);
        product.replace(own + " Seiten", number + " Seiten");
        product.replace("pages=\"" + own + "\"", "pages=\"" + number + "\"");
        product.replace("format_id=\"101\"", "format_id=\"" + QByteArray::number(9000 + count) + "\"");
        products += product + "\n ";
    }
    list.replace(start, end - start, products);

    const QString bookPath = resources + QStringLiteral("/fotobook.xml");
    QByteArray books = readAll(bookPath);
    const qsizetype album = books.indexOf("<album name=\"ALB6\"");
    const qsizetype from = books.indexOf("<onesteplayouts>", album);
    const qsizetype to = books.indexOf("</onesteplayouts>", from) + int(qstrlen("</onesteplayouts>"));
    if (album < 0 || from < 0)
        return false;
    QByteArray named = "<onesteplayouts>";
    for (const QString &layout : layouts)
        named += "<layout>" + layout.toUtf8() + "</layout>";
    books.replace(from, to - from, named + "</onesteplayouts>");
    return LumoTest::writeFile(listPath, list) && LumoTest::writeFile(bookPath, books);
}

// One text of the folder's description replaced by another.
bool editDescription(const QString &folder, const QByteArray &from, const QByteArray &to)
{
    const QString path = folder + QStringLiteral("/batchbook.xml");
    return LumoTest::writeFile(path, readAll(path).replace(from, to));
}

// The page elements of a project file, each from its "<svg" on.
QList<QByteArray> projectPages(const QByteArray &project)
{
    QList<QByteArray> pages;
    for (qsizetype at = project.indexOf("<svg"); at >= 0;) {
        const qsizetype next = project.indexOf("<svg", at + 4);
        pages.append(project.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    return pages;
}

// The page type a page element names in its tag.
int pageTypeOf(const QByteArray &page)
{
    static const QRegularExpression type(QStringLiteral(" type=\"(\\d+)\""));
    const QRegularExpressionMatch match = type.match(QString::fromUtf8(page.left(page.indexOf('>'))));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The frames (their clip rectangles) of the project's areas that show the picture.
QList<QSize> framesShowing(const QByteArray &project, const QByteArray &picture)
{
    static const QRegularExpression frame(
        QStringLiteral("areatype=\"2\".*?<rect height=\"(\\d+)\" width=\"(\\d+)\"(.*?)(?=areatype=|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<QSize> frames;
    for (auto it = frame.globalMatch(QString::fromUtf8(project)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(3).contains(QString::fromUtf8("xlink:href=\"" + picture + "\"")))
            frames.append(QSize(match.captured(2).toInt(), match.captured(1).toInt()));
    }
    return frames;
}

// The run said one line, which holds the text and no markup of a box.
void verifyToldOnce(const QString &output, const QString &text)
{
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 1 && lines.first().contains(text), qPrintable(output.right(2000)));
    QVERIFY2(!lines.first().contains(QRegularExpression(QStringLiteral("</?[a-z]+>"))), qPrintable(lines.first()));
}

// No key of the order text is written twice within its section.
void verifyKeysOnce(const QByteArray &order)
{
    QString section;
    QSet<QString> keys;
    for (const QString &line : QString::fromUtf8(order).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char('('))) {
            section = line;
            keys.clear();
            continue;
        }
        if (!line.contains(QLatin1Char('=')))
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0);
        QVERIFY2(!keys.contains(key), qPrintable(section + QLatin1Char(' ') + line));
        keys.insert(key);
    }
}

// Every line the run said carries the option's word.
void verifyEveryLineTold(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QLatin1String("-Q: ")), qPrintable(line));
}

using LumoTest::SmallExt4;
using LumoTest::systemTool;

// Each row twice, as the column "wholeSeconds" says: on the small ext4, whose times are whole
// seconds, and in the test's folder, whose file system keeps fractions of a second.
void addRowsOnBothDisks(const char *column, const QList<std::pair<const char *, int>> &rows)
{
    QTest::addColumn<bool>("wholeSeconds");
    QTest::addColumn<int>(column);
    for (const bool whole : {true, false}) {
        for (const auto &[name, value] : rows)
            QTest::addRow("%s, %s", name, whole ? "whole seconds" : "fractions of a second") << whole << value;
    }
}

constexpr const char *noSmallExt4 = SmallExt4::unavailable;

} // namespace

// The batch photo book as the service starts it: "lumo -Q <folder>", without a display,
// with the shipped resources or a copy with other page counts and layouts.
class TestBatchBookRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheOrderIntoTheFolder();
    void folderNamedInOtherBytes();
    void everyBookTypeOrders_data();
    void everyBookTypeOrders();
    void pageCounts_data();
    void pageCounts();
    void picturesAreLaidOutAsTheyShow_data();
    void picturesAreLaidOutAsTheyShow();
    void failuresEndTheRun_data();
    void failuresEndTheRun();
    void linksInTheFolderAreRefused_data();
    void linksInTheFolderAreRefused();
    void filesTheFolderHeldStay_data();
    void filesTheFolderHeldStay();
    void textChunksCostNothing();
    void fullDiskEndsTheRun_data();
    void fullDiskEndsTheRun();
    void writeFailuresAreToldByTheirCause_data();
    void writeFailuresAreToldByTheirCause();
    void killedRunIsTakenBackByTheNext_data();
    void killedRunIsTakenBackByTheNext();
    void customersCopiesAfterAKilledRunStay();
    void aFileInTheKilledRunsFreedInodeStays();
    void aFolderThatCannotBeSyncedFailsTheRun_data();
    void aFolderThatCannotBeSyncedFailsTheRun();
    void anotherUsersJournalStays();
    void aFollowUpTakesOnlyWhatItProves_data();
    void aFollowUpTakesOnlyWhatItProves();
    void aKilledRunsFollowUpAlwaysEnds_data();
    void aKilledRunsFollowUpAlwaysEnds();
    void aFileSystemWithoutModesTakesTheRun_data();
    void aFileSystemWithoutModesTakesTheRun();
    void aKilledFollowUpIsCarriedOnAsDecided_data();
    void aKilledFollowUpIsCarriedOnAsDecided();
    void aFollowUpKilledAtEachOfItsStepsEndsWhole_data();
    void aFollowUpKilledAtEachOfItsStepsEndsWhole();
    void aShareThatShowsLinksAsOtherFilesGetsNoSpares_data();
    void aShareThatShowsLinksAsOtherFilesGetsNoSpares();

private:
    // What the customer did after a killed run, or in place of one.
    enum Plant { PictureInTheHoldFolder, JournalNamingHisFolder, BytesInTheRunsCopy };
    // What the customer changed of what a killed run left.
    enum Change { AppendToTheSpare, TouchTheEarlierOrder, HisOrderInPlace, HoldFolderRemoved };
    // A follow-up killed half way, as the customer saw it.
    enum KilledFollowUp { KilledAsItPutTheOrderBack, KilledOnceItToldHisOrderKept };

    // Pictures p00 ... a minute apart and the description naming them.
    void writeBatch(int pictures, const QByteArray &pageDefaults = "layout=\"2PerPage\"",
                    const QByteArray &dealer = "4711", const QByteArray &type = "A4 Upright");
    QString resources(const QList<int> &pages, const QStringList &layouts);
    // The batch folder is one on a small ext4 mounted for the case while `disk` lives; false
    // where none can be made here.
    bool onSmallExt4(std::unique_ptr<SmallExt4> &disk);
    // The batch folder, on the disk where there is one, holds the pictures, the description and
    // the order of a first run.
    void orderedOnce(const SmallExt4 *disk);
    // orderedOnce() on the disk the row's "wholeSeconds" names (addRowsOnBothDisks), the small
    // ext4 mounted while `disk` lives; false where that disk cannot be made here, and the test
    // skips.
    bool orderedOnceOnTheRowsDisk(std::unique_ptr<SmallExt4> &disk);
    // The earlier order ("EARLIER ORDER", "EARLIER CD") in the folder, and a run killed once its
    // order was in place and it had said so, before its first spare went: its journal says
    // "done", and the three spares of the earlier order files are there.
    void killedOnceDone();
    // The order files' spares in the folder.
    QStringList spares() const;

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

void TestBatchBookRun::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_folder = m_root->filePath(QStringLiteral("auftrag"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestBatchBookRun::cleanup()
{
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_root.reset();
}

void TestBatchBookRun::writeBatch(int pictures, const QByteArray &pageDefaults, const QByteArray &dealer,
                                  const QByteArray &type)
{
    QByteArray images;
    const QDateTime start(QDate(2024, 8, 3), QTime(10, 0));
    for (int i = 0; i < pictures; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 13) % 360, 150, 200));
        QVERIFY(LumoTest::writeFile(m_folder + QLatin1Char('/') + name,
                                    PhotoFixture::datedJpeg(picture, start.addSecs(60 * i))));
        images += "<image><file src=\"" + name.toUtf8() + "\"/><rotate angle=\"0\"/></image>";
    }
    QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/batchbook.xml"),
                                "<?xml version=\"1.0\"?><BatchBook><order-section keyaccountid=\"2\"><dealer>" + dealer +
                                    "</dealer><envelope>0815</envelope><photobook type=\"" + type + "\" quantity=\"2\" "
                                    "covercolor=\"Blue\"><pagedefault " + pageDefaults + " bgcolor=\"Grey\"/><images>" +
                                    images + "</images></photobook></order-section></BatchBook>"));
}

bool TestBatchBookRun::onSmallExt4(std::unique_ptr<SmallExt4> &disk)
{
    disk = std::make_unique<SmallExt4>(m_root->filePath(QStringLiteral("ext4")));
    if (!disk->ready())
        return false;
    m_folder = m_root->filePath(QStringLiteral("ext4/auftrag"));
    return true;
}

void TestBatchBookRun::orderedOnce(const SmallExt4 *disk)
{
    QVERIFY(!disk || disk->givesFreedInodesAtOnce());
    QVERIFY(QDir().mkpath(m_folder));
    writeBatch(8);
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
}

bool TestBatchBookRun::orderedOnceOnTheRowsDisk(std::unique_ptr<SmallExt4> &disk)
{
    QFETCH(bool, wholeSeconds);
    if (wholeSeconds && !onSmallExt4(disk))
        return false;
    orderedOnce(disk.get());
    return true;
}

void TestBatchBookRun::killedOnceDone()
{
    QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/order.txt"), "EARLIER ORDER\r\n"));
    QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/00000000.txt"), "EARLIER CD\r\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The steps below the spare names of Offline2.clt: its spare made, its new file named beside
    // it, and its spare removed once the journal says "done".
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("2:%1/Offline2.clt.").arg(m_folder));
    QCOMPARE(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode, BatchRunKilled);
    QVERIFY(readAll(m_folder + QStringLiteral("/.lumo-journal")).startsWith("lumo-journal 3 D "));
    QCOMPARE(spares().size(), 3);
}

QStringList TestBatchBookRun::spares() const
{
    return QDir(m_folder).entryList({QStringLiteral("order.txt.??????"), QStringLiteral("00000000.txt.??????"),
                                     QStringLiteral("Offline2.clt.??????")},
                                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString TestBatchBookRun::resources(const QList<int> &pages, const QStringList &layouts)
{
    const QString copy = m_root->filePath(QStringLiteral("Resources"));
    if (!copyTree(LumoTest::shippedResource(QString()), copy) || !editAlbum(copy, pages, layouts))
        return QString();
    return copy;
}

void TestBatchBookRun::writesTheOrderIntoTheFolder()
{
    writeBatch(120, "layout=\"2PerPage\"", "47\n11");
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Nobody follows the progress of a batch run: it is not reported.
    QVERIFY2(!run.output.contains(QLatin1String("no receiver")), qPrintable(run.output.left(2000)));
    const QDir folder(m_folder);
    for (const QString &file : {QStringLiteral("00000000.txt"), QStringLiteral("order.txt"),
                                QStringLiteral("Offline2.clt"), QStringLiteral("data.qpb"), QStringLiteral("p00.jpg")})
        QVERIFY2(folder.exists(file), qPrintable(file));
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("Offline2.clt"))).size(), 0);
    const QByteArray order = readAll(folder.filePath(QStringLiteral("order.txt")));
    const QByteArray cd = readAll(folder.filePath(QStringLiteral("00000000.txt")));
    // Every line ends in CR LF; the dealer's line break does not start a line of its own.
    QVERIFY(!order.isEmpty());
    QCOMPARE(order.count('\n'), order.count("\r\n"));
    QVERIFY(order.contains("\r\nCUSTOMERID=FT4711\r\n"));
    QVERIFY(cd.contains("\r\nCUSTOMERID=FC4711\r\n"));
    QVERIFY(order.contains("\r\nORDERID=0815\r\n"));
    QVERIFY(order.contains("\r\nQTY=2\r\n"));
    QVERIFY(!order.contains("\r\n11\r\n"));
    // The book: 120 pictures at two a page want 60 pages, the A4 book ends at 58; the last
    // pages take three and every picture is in.
    const QByteArray project = readAll(folder.filePath(QStringLiteral("data.qpb")));
    QVERIFY(project.contains("normalpages=\"58\""));
    for (int i = 0; i < 120; ++i)
        QVERIFY2(project.contains(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')).toUtf8()), qPrintable(QString::number(i)));
    QVERIFY(project.contains("templatename=\"574,"));
    QVERIFY(project.contains("templatename=\"clamp-0000ff,"));
    // The covers lead the book, the back cover first; the front cover shows the title's nine
    // pictures. The pages added to the smallest book follow the covers.
    const QList<QByteArray> pages = projectPages(project);
    QCOMPARE(pages.size(), 60);
    QCOMPARE(pageTypeOf(pages.at(0)), 4);
    QCOMPARE(pageTypeOf(pages.at(1)), 2);
    QCOMPARE(pages.at(1).count("areatype=\"2\""), 9);
    QCOMPARE(pages.at(1).count("xlink:href=\"p"), 9);
    QCOMPARE(pageTypeOf(pages.last()), 16);
    // Every page described once: the covers as page 0, the inner pages 1 to 58 one further on
    // (the clamp book counts its cover as page 1).
    QCOMPARE(order.count("\r\nALREARID59="), 1);
    QVERIFY(!order.contains("\r\nALREARID60="));
    verifyKeysOnce(order);
}

// The folder's name reaches the run as its bytes, as a shell gives it: the book is built from
// its pictures and the order lands in it.
void TestBatchBookRun::folderNamedInOtherBytes()
{
    writeBatch(8);
    const auto removeNames = qScopeGuard([this] { RawNames::removeTree(m_root->path()); });
    const QByteArray folder = QFile::encodeName(m_root->path()) + "/auftrag_\xe4\xff";
    QVERIFY(RawNames::moveTo(m_folder, folder));
    const RawNames::Run run = RawNames::run(LumoTest::lumoBinary(), {"-Q", folder}, m_root->path(), batchEnvironment());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QList<QByteArray> made = RawNames::entries(folder);
    for (const char *file : {"00000000.txt", "order.txt", "Offline2.clt", "data.qpb", "batchbook.xml", "p07.jpg"})
        QVERIFY2(made.contains(file), file);
    QVERIFY(RawNames::readFile(folder + "/order.txt").contains("\r\nCUSTOMERID=FT4711\r\n"));
}

void TestBatchBookRun::everyBookTypeOrders_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("covers");
    QTest::newRow("A4 Upright") << QByteArray("A4 Upright") << "ALB6_" << true;
    QTest::newRow("A4 Square") << QByteArray("A4 Square") << "ALB8_" << true;
    QTest::newRow("Quad") << QByteArray("Quad") << "ALB8_" << true;
    QTest::newRow("A5") << QByteArray("A5") << "ALB13_" << false;
    QTest::newRow("Booklet") << QByteArray("Booklet") << "ALB13_" << false;
}

void TestBatchBookRun::everyBookTypeOrders()
{
    // Every book type the description may name, with the shipped resources.
    QFETCH(QByteArray, type);
    QFETCH(QString, product);
    QFETCH(bool, covers);
    writeBatch(12, "layout=\"1PerPage\"", "4711", type);
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output.right(2000)));
    QVERIFY2(!run.output.contains(QLatin1String("no receiver")), qPrintable(run.output.left(2000)));
    const QByteArray order = readAll(m_folder + QStringLiteral("/order.txt"));
    QVERIFY2(order.contains("\r\nTYPE=" + product.toUtf8()), order.constData());
    verifyKeysOnce(order);
    // Every file the order text names lies in the folder.
    static const QRegularExpression fileLine(QStringLiteral("\r\n(?:FILE\\d*|ALPDF\\d+)=([^\r\n]*)"));
    int files = 0;
    for (auto it = fileLine.globalMatch(QString::fromUtf8(order)); it.hasNext(); ++files) {
        const QString name = it.next().captured(1);
        QVERIFY2(QFileInfo(m_folder + QLatin1Char('/') + name).isFile(), qPrintable(name));
    }
    QVERIFY(files >= 12);
    // A book with covers leads with the back cover; the front cover shows the title.
    const QList<QByteArray> pages = projectPages(readAll(m_folder + QStringLiteral("/data.qpb")));
    QVERIFY(pages.size() > 2);
    if (covers) {
        QCOMPARE(pageTypeOf(pages.at(0)), 4);
        QCOMPARE(pageTypeOf(pages.at(1)), 2);
        QVERIFY(pages.at(1).count("xlink:href=\"p") >= 1);
    }
    QCOMPARE(pageTypeOf(pages.last()), 16);
}

void TestBatchBookRun::pageCounts_data()
{
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("normalPages");
    QTest::addColumn<int>("firstPlaced");
    QTest::newRow("24 to 100 pages, 30 needed: 32") << QList<int>{24, 26, 100} << 30 << 32 << 0;
    QTest::newRow("24 to 28 pages, 40 pictures: 28, the first 12 left out") << QList<int>{24, 26, 28} << 40 << 28 << 12;
    QTest::newRow("a page step would pass the largest count") << QList<int>{24, 28} << 40 << 28 << 12;
}

void TestBatchBookRun::pageCounts()
{
    QFETCH(QList<int>, pages);
    QFETCH(int, pictures);
    QFETCH(int, normalPages);
    QFETCH(int, firstPlaced);
    const QString copy = resources(pages, {QStringLiteral("autobook-1")});
    QVERIFY(!copy.isEmpty());
    writeBatch(pictures, "layout=\"1PerPage\"");
    const BatchRun run = runBatch({QStringLiteral("-R"), copy, QStringLiteral("-Q"), m_folder});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output.right(3000)));
    const QByteArray project = readAll(m_folder + QStringLiteral("/data.qpb"));
    QVERIFY2(project.contains("normalpages=\"" + QByteArray::number(normalPages) + "\""), project.left(300).constData());
    for (int i = 0; i < pictures; ++i) {
        const QByteArray name = QStringLiteral("\"p%1.jpg\"").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        QCOMPARE(project.contains(name), i >= firstPlaced);
    }
    if (firstPlaced > 0)
        QVERIFY(run.output.contains(QStringLiteral("%1 pictures do not fit into the book").arg(firstPlaced)));
    verifyEveryLineTold(run.output);
}

void TestBatchBookRun::picturesAreLaidOutAsTheyShow_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("wide, stored as it shows") << QSize(60, 40) << 1 << true;
    QTest::newRow("wide, stored sideways (6)") << QSize(40, 60) << 6 << true;
    QTest::newRow("wide, stored sideways (8)") << QSize(40, 60) << 8 << true;
    QTest::newRow("wide, stored upside down (3)") << QSize(60, 40) << 3 << true;
    QTest::newRow("upright, stored sideways (6)") << QSize(60, 40) << 6 << false;
    QTest::newRow("upright, stored as it shows") << QSize(40, 60) << 1 << false;
}

void TestBatchBookRun::picturesAreLaidOutAsTheyShow()
{
    // The lab shows the picture turned by its EXIF orientation: its frames on the page and on
    // the title have the shape it shows, not the shape of the stored pixels.
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(bool, landscape);
    writeBatch(1, "layout=\"1PerPage\"");
    QImage picture(stored, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/p00.jpg"),
                                PhotoFixture::datedJpeg(picture, QDateTime(QDate(2024, 8, 3), QTime(10, 0)),
                                                        orientation)));
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output.right(2000)));
    const QList<QSize> frames = framesShowing(readAll(m_folder + QStringLiteral("/data.qpb")), "p00.jpg");
    // The inner page and the nine frames of the title.
    QCOMPARE(frames.size(), 10);
    for (const QSize &frame : frames)
        QVERIFY2((frame.width() > frame.height()) == landscape, qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
}

using BatchSetup = std::function<QStringList(const QString &root, const QString &folder)>;
Q_DECLARE_METATYPE(BatchSetup)

void TestBatchBookRun::failuresEndTheRun_data()
{
    QTest::addColumn<BatchSetup>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no description") << BatchSetup([](const QString &, const QString &folder) {
        QFile::remove(folder + QStringLiteral("/batchbook.xml"));
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("input %1/batchbook.xml file not found");
    QTest::newRow("another kind of description") << BatchSetup([](const QString &, const QString &folder) {
        LumoTest::writeFile(folder + QStringLiteral("/batchbook.xml"), "<Order><order-section/></Order>");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("error reading %1/batchbook.xml");
    QTest::newRow("a picture from beside the folder") << BatchSetup([](const QString &root, const QString &folder) {
        QFile::copy(folder + QStringLiteral("/p00.jpg"), root + QStringLiteral("/x.jpg"));
        editDescription(folder, "src=\"p01.jpg\"", "src=\"../x.jpg\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("picture ../x.jpg not found in %1");
    QTest::newRow("the description as a picture") << BatchSetup([](const QString &, const QString &folder) {
        editDescription(folder, "src=\"p01.jpg\"", "src=\"batchbook.xml\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("batchbook.xml in %1 is not a picture");
    QTest::newRow("a text named like a picture") << BatchSetup([](const QString &, const QString &folder) {
        LumoTest::writeFile(folder + QStringLiteral("/notiz.jpg"), "Bitte die Bilder gut verpacken.\n");
        editDescription(folder, "src=\"p01.jpg\"", "src=\"notiz.jpg\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("notiz.jpg in %1 is not a picture");
    QTest::newRow("a picture name with a line break") << BatchSetup([](const QString &, const QString &folder) {
        QFile::copy(folder + QStringLiteral("/p01.jpg"), folder + QStringLiteral("/p\n01.jpg"));
        editDescription(folder, "src=\"p01.jpg\"", "src=\"p&#10;01.jpg\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("picture name with a line break in %1");
    QTest::newRow("a picture name ending in a blank") << BatchSetup([](const QString &, const QString &folder) {
        QFile::copy(folder + QStringLiteral("/p01.jpg"), folder + QStringLiteral("/p01.jpg "));
        editDescription(folder, "src=\"p01.jpg\"", "src=\"p01.jpg \"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("picture name ending in white space in %1: \"p01.jpg \"");
    // The header tells the size; the data stop a little into the picture.
    QTest::newRow("a picture cut short") << BatchSetup([](const QString &, const QString &folder) {
        const QByteArray picture = readAll(folder + QStringLiteral("/p01.jpg"));
        LumoTest::writeFile(folder + QStringLiteral("/p01.jpg"), picture.left(picture.indexOf("\xff\xda") + 20));
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("picture p01.jpg in %1 is damaged (Premature end of JPEG file)");
    // A header that claims more than the file's bytes can describe tells no size: refused
    // before anything is decoded.
    QTest::newRow("a picture claiming more than its bytes") << BatchSetup([](const QString &, const QString &folder) {
        LumoTest::writeFile(folder + QStringLiteral("/p01.jpg"), HostilePicture::claimingProgressiveJpeg());
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("p01.jpg in %1 is not a picture");
    QTest::newRow("a bitmap whose data cannot hold its size") << BatchSetup([](const QString &, const QString &folder) {
        LumoTest::writeFile(folder + QStringLiteral("/lauf.bmp"),
                            HostilePicture::bitmap(16384, 16384, HostilePicture::emptyRunLengthLines(7000), true));
        editDescription(folder, "src=\"p01.jpg\"", "src=\"lauf.bmp\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("lauf.bmp in %1 is not a picture");
    // Within the bound for its bytes, but a comment makes most of them: the data ends long
    // before the picture, where arithmetic coding has the library fill the rest in silently.
    const QByteArray grey = HostilePicture::arithmeticJpeg(QSize(4096, 4096));
    if (!grey.isEmpty()) {
        QTest::newRow("an arithmetic picture whose data ends early")
            << BatchSetup([grey](const QString &, const QString &folder) {
                   LumoTest::writeFile(folder + QStringLiteral("/p01.jpg"), HostilePicture::paddedJpeg(grey, 700));
                   return QStringList{QStringLiteral("-Q"), folder};
               })
            << QStringLiteral("picture p01.jpg in %1 is damaged (");
    }
    // The header tells the size; blocks of the data lie a gigabyte past the end of the file.
    const auto damagedTiff = [](const QString &name, const QSize &tile, bool planes, const QList<int> &pastTheEnd) {
        return BatchSetup([=](const QString &, const QString &folder) {
            TiffFixture::Shape shape;
            shape.size = QSize(64, 48);
            shape.tile = tile;
            shape.planes = planes;
            shape.pastTheEnd = pastTheEnd;
            LumoTest::writeFile(folder + QLatin1Char('/') + name, TiffFixture::tiff(shape, TiffFixture::flatSamples(shape)));
            editDescription(folder, "src=\"p01.jpg\"", "src=\"" + name.toUtf8() + "\"");
            return QStringList{QStringLiteral("-Q"), folder};
        });
    };
    // 4 by 3 tiles, the last row past the end.
    QTest::newRow("a tiled TIFF cut short") << damagedTiff(QStringLiteral("kacheln.tif"), QSize(16, 16), false,
                                                           {8, 9, 10, 11})
                                            << QStringLiteral("picture kacheln.tif in %1 is damaged");
    // Six strips a plane, the third plane past the end.
    QTest::newRow("a planar TIFF cut short") << damagedTiff(QStringLiteral("ebenen.tif"), QSize(), true,
                                                            {12, 13, 14, 15, 16, 17})
                                             << QStringLiteral("picture ebenen.tif in %1 is damaged");
    QTest::newRow("a book type it does not know") << BatchSetup([](const QString &, const QString &folder) {
        editDescription(folder, "type=\"A4 Upright\"", "type=\"A4 Landscape\"");
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("no batch layouts for the book type \"A4 Landscape\"; the types are A4 Upright, A4 Square, "
                         "Quad, A5, Booklet");
    QTest::newRow("no batch layouts") << BatchSetup([](const QString &root, const QString &folder) {
        const QString copy = root + QStringLiteral("/Resources");
        if (!copyTree(LumoTest::shippedResource(QString()), copy) || !editAlbum(copy, {24, 26}, {}))
            return QStringList();
        return QStringList{QStringLiteral("-R"), copy, QStringLiteral("-Q"), folder};
    }) << QStringLiteral("no batch layouts for the book type A4");
    QTest::newRow("order text cannot be written") << BatchSetup([](const QString &, const QString &folder) {
        QDir().mkpath(folder + QStringLiteral("/00000000.txt/besetzt"));
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("could not create 00000000.txt");
    QTest::newRow("order.txt cannot be written") << BatchSetup([](const QString &, const QString &folder) {
        QDir().mkpath(folder + QStringLiteral("/order.txt/besetzt"));
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("could not create order.txt");
    QTest::newRow("folder refuses files") << BatchSetup([](const QString &, const QString &folder) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return QStringList{QStringLiteral("-Q"), folder};
    }) << QStringLiteral("cannot write %1/.lumo-journal: Permission denied");
}

void TestBatchBookRun::failuresEndTheRun()
{
    QFETCH(BatchSetup, setup);
    QFETCH(QString, message);
    if (QTest::currentDataTag() == QLatin1String("folder refuses files"))
        LUMO_RUN_UNPRIVILEGED();
    writeBatch(8);
    const QStringList arguments = setup(m_root->path(), m_folder);
    QVERIFY(!arguments.isEmpty());
    if (QTest::currentDataTag() == QLatin1String("folder refuses files")) {
        QFile probe(m_folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("the folder takes files despite its mode");
        }
    }
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    const BatchRun run = runBatch(arguments);
    QCOMPARE(run.exitCode, BatchExitFailure);
    // Told once, in one line of plain text, and nothing else said.
    const QString told = message.contains(QLatin1String("%1")) ? message.arg(m_folder) : message;
    verifyToldOnce(run.output, told);
    // No half order: the folder holds what it held, the pictures among it.
    QCOMPARE(QDir(m_folder).entryList(everything), before);
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/p00.jpg")));
}

void TestBatchBookRun::linksInTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("Offline2.clt") << "Offline2.clt" << true;
    QTest::newRow("00000000.txt") << "00000000.txt" << true;
    QTest::newRow("order.txt") << "order.txt" << true;
    QTest::newRow("order.txt leading nowhere") << "order.txt" << false;
}

void TestBatchBookRun::linksInTheFolderAreRefused()
{
    // A link of an order file's name, placed in the folder, leads to a file outside: the run
    // refuses it and leaves the file as it was (or absent).
    QFETCH(QString, name);
    QFETCH(bool, targetExists);
    writeBatch(8);
    const QString target = m_root->filePath(QStringLiteral("fremd.txt"));
    const QByteArray content = "gehört jemand anderem\n";
    if (targetExists)
        QVERIFY(LumoTest::writeFile(target, content));
    QVERIFY(QFile::link(target, m_folder + QLatin1Char('/') + name));
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder});
    QCOMPARE(run.exitCode, BatchExitFailure);
    verifyToldOnce(run.output, QStringLiteral("could not create %1").arg(name));
    QVERIFY2(run.output.contains(QLatin1String("is a link")), qPrintable(run.output.right(2000)));
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(readAll(target), content);
    QVERIFY(QFileInfo(m_folder + QLatin1Char('/') + name).isSymLink());
}

void TestBatchBookRun::filesTheFolderHeldStay_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("fullFrom");
    QTest::addColumn<QString>("copy");
    const QStringList earlierOrder{QStringLiteral("data.qpb"), QStringLiteral("Offline2.clt"),
                                   QStringLiteral("00000000.txt"), QStringLiteral("order.txt")};
    QTest::newRow("a backup's name, no copy") << QStringList{QStringLiteral("data.qpb~")} << QString() << "data.qpb";
    QTest::newRow("a copy and the next copy's backup")
        << QStringList{QStringLiteral("data.qpb"), QStringLiteral("data_1.qpb~")} << QString() << "data_1.qpb";
    QTest::newRow("a backup's name, then order.txt fails")
        << QStringList{QStringLiteral("data.qpb~")} << "order.txt" << QString();
    QTest::newRow("an earlier order, then order.txt fails") << earlierOrder << "order.txt" << QString();
    QTest::newRow("an earlier order, then 00000000.txt fails") << earlierOrder << "00000000.txt" << QString();
}

void TestBatchBookRun::filesTheFolderHeldStay()
{
    // Whether the run ends well or not, a file the folder held keeps its content; a refused
    // run takes back what it made and nothing else.
    QFETCH(QStringList, held);
    QFETCH(QString, fullFrom);
    QFETCH(QString, copy);
    writeBatch(8);
    for (const QString &name : held)
        QVERIFY(LumoTest::writeFile(m_folder + QLatin1Char('/') + name, "gehört dem Kunden: " + name.toUtf8()));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!fullFrom.isEmpty())
        environment.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT"), m_folder + QLatin1Char('/') + fullFrom);
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QCOMPARE(run.exitCode, copy.isEmpty() ? BatchExitFailure : 0);
    for (const QString &name : held)
        QCOMPARE(readAll(m_folder + QLatin1Char('/') + name), "gehört dem Kunden: " + name.toUtf8());
    if (copy.isEmpty()) {
        QCOMPARE(QDir(m_folder).entryList(everything), before);
        return;
    }
    QVERIFY(readAll(m_folder + QLatin1Char('/') + copy).startsWith("<fotobook "));
    QVERIFY(readAll(m_folder + QStringLiteral("/order.txt")).contains("\r\nCUSTOMERID=FT4711\r\n"));
}

// A picture whose text chunks inflate to a gigabyte is asked its size by its header and read
// by the program's own reader: the run takes it at once.
void TestBatchBookRun::textChunksCostNothing()
{
    writeBatch(5);
    QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/text.png"), PictureFixture::textChunkPng()));
    QVERIFY(editDescription(m_folder, "</images>",
                            "<image><file src=\"text.png\"/><rotate angle=\"0\"/></image></images>"));
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output.right(2000)));
    QVERIFY(readAll(m_folder + QStringLiteral("/data.qpb")).contains("xlink:href=\"text.png\""));
}

void TestBatchBookRun::fullDiskEndsTheRun_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<qint64>("roomLeft");
    QTest::addColumn<QString>("fullFrom");
    QTest::addColumn<QString>("message");
    // The first file that did not fit is told in the batch mode's words: on a disk full to
    // the last byte the run's journal, else the project copy.
    QTest::newRow("tmpfs") << LumoTest::FullDisk::Mounted << qint64(0) << QString()
                           << QStringLiteral("-Q: cannot write %1/.lumo-journal: the disk is full");
    // Room for the journal's page, not for the project.
    QTest::newRow("tmpfs, a few KiB left") << LumoTest::FullDisk::Mounted << qint64(8192) << QString()
                                           << QStringLiteral("-Q: cannot write %1/data.qpb: the disk is full");
    QTest::newRow("injected") << LumoTest::FullDisk::Injected << qint64(0) << QString()
                              << QStringLiteral("-Q: cannot write %1/data.qpb: the disk is full");
    // The last file written: the run had said nothing and ended with 0.
    QTest::newRow("injected at order.txt") << LumoTest::FullDisk::Injected << qint64(0) << "order.txt"
                                           << "-Q: could not create order.txt: the disk is full";
}

void TestBatchBookRun::fullDiskEndsTheRun()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(qint64, roomLeft);
    QFETCH(QString, fullFrom);
    QFETCH(QString, message);
    LumoTest::FullDisk disk(kind, m_folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    writeBatch(8);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    QVERIFY(disk.makeFull(roomLeft));
    QProcessEnvironment environment = disk.environment();
    if (!fullFrom.isEmpty())
        environment.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT"), m_folder + QLatin1Char('/') + fullFrom);
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QCOMPARE(run.exitCode, BatchExitFailure);
    verifyToldOnce(run.output, message.contains(QLatin1String("%1")) ? message.arg(m_folder) : message);
    // Nothing of the run is left; the tmpfs holds its filling besides.
    QStringList after = QDir(m_folder).entryList(everything);
    after.removeAll(QStringLiteral(".filler"));
    QCOMPARE(after, before);
}

void TestBatchBookRun::writeFailuresAreToldByTheirCause_data()
{
    // The fault's variable: LUMO_TEST_WRITE_FAULT fails the files, LUMO_TEST_JOURNAL_FAULT
    // the journal's notes of them.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    const QString files = QStringLiteral("LUMO_TEST_WRITE_FAULT");
    const QString notes = QStringLiteral("LUMO_TEST_JOURNAL_FAULT");
    // <folder> and <cause> stand for the batch folder and the system's words for the error.
    QTest::newRow("input/output error at the project copy")
        << files << "data" << EIO << "-Q: cannot write <folder>/data.qpb: <cause>";
    QTest::newRow("no permission at the project copy")
        << files << "data" << EACCES << "-Q: cannot write <folder>/data.qpb: <cause>";
    QTest::newRow("input/output error at order.txt")
        << files << "order.txt" << EIO << "-Q: could not create order.txt: <cause>";
    // The user's share of the disk, not the disk, is full.
    QTest::newRow("quota used up at the project copy")
        << files << "data" << EDQUOT << "-Q: cannot write <folder>/data.qpb: the disk quota is used up";
    // The journal has no room for its note of the first order file: the journal is told.
    QTest::newRow("no room for the journal's note of Offline2.clt")
        << notes << "Offline2.clt" << ENOSPC << "-Q: cannot write <folder>/.lumo-journal: the disk is full";
    QTest::newRow("no room for the journal's note of the project copy")
        << notes << "data" << ENOSPC << "-Q: cannot write <folder>/.lumo-journal: the disk is full";
}

// A failed write is told in the batch mode's own words, with the cause the system gave.
void TestBatchBookRun::writeFailuresAreToldByTheirCause()
{
    QFETCH(QString, fault);
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(QString, message);
    writeBatch(8);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(fault, m_folder + QLatin1Char('/') + failing);
    environment.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT_ERROR"), QString::number(error));
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QCOMPARE(run.exitCode, BatchExitFailure);
    verifyToldOnce(run.output, QString(message)
                                   .replace(QStringLiteral("<folder>"), m_folder)
                                   .replace(QStringLiteral("<cause>"), QString::fromLocal8Bit(std::strerror(error))));
    QCOMPARE(QDir(m_folder).entryList(everything), before);
}

// A run killed at any link, rename, removal or folder sync of its files or note of its
// journal leaves the folder to the next run, whose follow-up takes back what the killed one
// left, or finishes a run whose files were all in place: nothing of the killed run is left, no
// spare, temporary file or numbered copy. The follow-up is the journal's own, as the next
// run's start does it, and the steps come in rows of ten, each timed on its own: one start of
// the program a step, so that the eighty or so steps hold on a machine whose processors are
// all busy ten times over. The last run, which is not killed, writes one whole order.
void TestBatchBookRun::killedRunIsTakenBackByTheNext_data()
{
    // The steps the run is killed at, from the first to before the last: each row is timed on
    // its own. The last row goes on until a run is not killed any more.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    for (int first = 0; first < 70; first += 10)
        QTest::addRow("steps %d to %d", first, first + 9) << first << first + 10;
    QTest::newRow("steps from 70 on") << 70 << killedRunMostSteps;
}

void TestBatchBookRun::killedRunIsTakenBackByTheNext()
{
    QFETCH(int, first);
    QFETCH(int, last);
    writeBatch(8);
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QString earlier = m_root->filePath(QStringLiteral("frueher"));
    QVERIFY(copyTree(m_folder, earlier));
    const QByteArray earlierCopy = readAll(earlier + QStringLiteral("/data.qpb"));
    const QByteArray earlierOrder = readAll(earlier + QStringLiteral("/order.txt"));
    const QStringList before = QDir(earlier).entryList(everything);
    QStringList whole = before;
    whole << QStringLiteral("data_1.qpb");
    whole.sort(Qt::CaseInsensitive);
    // The customer's earlier CD text is a second name of his own copy outside the folder.
    const QString archived = m_root->filePath(QStringLiteral("archiv.txt"));
    const QByteArray earlierCd = readAll(earlier + QStringLiteral("/00000000.txt"));
    QVERIFY(LumoTest::writeFile(archived, earlierCd));
    const auto namesOfArchived = [&archived] {
        struct stat copy {};
        return ::stat(QFile::encodeName(archived).constData(), &copy) == 0 ? int(copy.st_nlink) : 0;
    };
    for (int step = first; step < last; ++step) {
        QVERIFY(QDir(m_folder).removeRecursively());
        QVERIFY(copyTree(earlier, m_folder));
        QVERIFY(QFile::remove(m_folder + QStringLiteral("/00000000.txt")));
        QCOMPARE(::link(QFile::encodeName(archived).constData(), QFile::encodeName(m_folder + QStringLiteral("/00000000.txt")).constData()),
                 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("%1:%2/").arg(step).arg(m_folder));
        const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
        const QStringList leftByTheKilled = QDir(m_folder).entryList(everything);
        const QString told = QStringLiteral("step %1 left %2").arg(step).arg(leftByTheKilled.join(u", "));
        if (run.exitCode == 0) {
            verifyEveryLineTold(run.output);
            QCOMPARE(leftByTheKilled, whole);
            QCOMPARE(namesOfArchived(), 1);
            // Each order file went through a link, a rename and a folder sync, and every name
            // was noted before it was made.
            QVERIFY2(step > 20, qPrintable(QString::number(step)));
            return;
        }
        // Killed once its files were in place and a spare of its earlier files was gone, the
        // run is finished by the follow-up.
        const QByteArray journal = readAll(m_folder + QStringLiteral("/.lumo-journal"));
        const bool finished = journal.startsWith("lumo-journal 3 D")
            && leftByTheKilled.filter(QRegularExpression(QStringLiteral("\\.[A-Za-z0-9]{6}$"))).size()
                < journal.count("\naside ");
        {
            ETFolderJournal next;
            QString error;
            QVERIFY2(next.begin(m_folder, &error), qPrintable(told + QStringLiteral(": ") + error));
            QVERIFY(next.takeBack());
        }
        const QStringList after = QDir(m_folder).entryList(everything);
        QVERIFY2(after == (finished ? whole : before), qPrintable(told + QStringLiteral(", the follow-up %1").arg(after.join(u", "))));
        QCOMPARE(readAll(m_folder + QStringLiteral("/data.qpb")), earlierCopy);
        // His copy keeps its bytes; taken back, the CD text is his copy again, and no other
        // name of it is left in the folder, hidden or not.
        QCOMPARE(readAll(archived), earlierCd);
        QVERIFY2(namesOfArchived() == (finished ? 1 : 2), qPrintable(told));
        if (finished) {
            QVERIFY(readAll(m_folder + QStringLiteral("/data_1.qpb")).startsWith("<fotobook "));
            QVERIFY(readAll(m_folder + QStringLiteral("/00000000.txt")).contains("\r\nCUSTOMERID=FC4711\r\n"));
        } else {
            QCOMPARE(readAll(m_folder + QStringLiteral("/order.txt")), earlierOrder);
        }
    }
    QVERIFY2(last < killedRunMostSteps, "the run is still killed");
}

// Killed once its journal had noted order.txt; then the customer kept copies of the earlier
// order beside its files, in names of the form the run gives its spares. The next run takes
// back what the killed one made and nothing of his.
void TestBatchBookRun::customersCopiesAfterAKilledRunStay()
{
    writeBatch(8);
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Dies at the first link, rename or note below order.txt: keeping the earlier one aside.
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("0:%1/order.txt").arg(m_folder));
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode != 0);
    QVERIFY(readAll(m_folder + QStringLiteral("/.lumo-journal")).contains("\ntarget order.txt\n"));
    const QMap<QString, QString> copies{{QStringLiteral("order.txt.backup"), QStringLiteral("order.txt")},
                                        {QStringLiteral("Offline2.clt.orig01"), QStringLiteral("Offline2.clt")},
                                        {QStringLiteral("data.qpb.before"), QStringLiteral("data.qpb")},
                                        {QStringLiteral("data_1.qpb.before"), QStringLiteral("data_1.qpb")}};
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        QVERIFY(QFile::copy(m_folder + QLatin1Char('/') + it.value(), m_folder + QLatin1Char('/') + it.key()));
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        QVERIFY2(QFileInfo::exists(m_folder + QLatin1Char('/') + it.key()), qPrintable(it.key()));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList names = QDir(m_folder).entryList(everything);
    // The earlier order, the new project copy, his copies: nothing else.
    names = names.filter(QRegularExpression(QStringLiteral("^(?!p\\d\\d\\.jpg$)")));
    QStringList expected{QStringLiteral("00000000.txt"), QStringLiteral("Offline2.clt"), QStringLiteral("batchbook.xml"),
                         QStringLiteral("data.qpb"), QStringLiteral("data_1.qpb"), QStringLiteral("order.txt")};
    expected << copies.keys();
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(names, expected);
}

// Killed once the placeholder of its project copy had its name; the customer then put his
// own book under that name within the same second, on a file system that gave it the inode
// of the run's and keeps whole seconds. The run held its placeholder by a second name, so
// his file is another: the next run leaves it, says so, and takes the next number.
void TestBatchBookRun::aFileInTheKilledRunsFreedInodeStays()
{
    std::unique_ptr<SmallExt4> disk;
    if (!onSmallExt4(disk))
        QSKIP(noSmallExt4);
    QVERIFY(disk->givesFreedInodesAtOnce());
    QVERIFY(QDir().mkpath(m_folder));
    writeBatch(8);
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
    const QString copy = m_folder + QStringLiteral("/data_1.qpb");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Step 0 names the placeholder, step 1 would name the project written over it.
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("1:%1").arg(copy));
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode != 0);
    struct stat placeholder {};
    QCOMPARE(::lstat(QFile::encodeName(copy).constData(), &placeholder), 0);
    QVERIFY(QFile::remove(copy));
    QVERIFY(LumoTest::writeFile(copy, "sein Fotobuch"));
    const struct timespec times[] = {placeholder.st_atim, placeholder.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    QCOMPARE(readAll(copy), QByteArray("sein Fotobuch"));
    QVERIFY2(next.output.contains(QStringLiteral("-Q: %1 is not known as a file the run made; it is left as it is").arg(copy)),
             qPrintable(next.output));
    verifyEveryLineTold(next.output);
    QVERIFY(readAll(m_folder + QStringLiteral("/data_2.qpb")).startsWith("<fotobook "));
    // Neither the journal nor the second names it held are left.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything), QStringList());
}

void TestBatchBookRun::aFolderThatCannotBeSyncedFailsTheRun_data()
{
    // The folder's sync fails after the file of this name took it.
    QTest::addColumn<QString>("name");
    // An earlier order in the folder, which the run replaces.
    QTest::addColumn<bool>("earlierOrder");
    QTest::newRow("the journal's, at the start") << ".lumo-journal" << false;
    QTest::newRow("the project copy's") << "data.qpb" << false;
    QTest::newRow("the order files'") << "Offline2.clt" << false;
    QTest::newRow("the order files', over an earlier order") << "Offline2.clt" << true;
    // The last sync of the run: the order is in place, but that the earlier one has gone
    // may not outlast a power loss.
    QTest::newRow("the spares', once they went") << "Offline2.clt." << true;
}

// A name given or taken that may not outlast a power loss is a failure of the run: its exit
// code and its one line say so, and before the spares went, nothing of the run is left.
void TestBatchBookRun::aFolderThatCannotBeSyncedFailsTheRun()
{
    QFETCH(QString, name);
    QFETCH(bool, earlierOrder);
    writeBatch(8);
    if (earlierOrder) {
        QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
        QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/order.txt"), "frühere Bestellung"));
    }
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    const QByteArray earlierOrderText = readAll(m_folder + QStringLiteral("/order.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMO_TEST_SYNC_FAULT"), m_folder + QLatin1Char('/') + name);
    environment.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT_ERROR"), QString::number(EDQUOT));
    const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QCOMPARE(run.exitCode, BatchExitFailure);
    verifyToldOnce(run.output,
                   QStringLiteral("-Q: could not sync the folder %1: the disk quota is used up").arg(m_folder));
    if (!name.endsWith(QLatin1Char('.'))) {
        QCOMPARE(QDir(m_folder).entryList(everything), before);
        QCOMPARE(readAll(m_folder + QStringLiteral("/order.txt")), earlierOrderText);
        return;
    }
    // The new order, whole, with no spare, journal or second name beside it.
    QStringList expected = before;
    expected << QStringLiteral("data_1.qpb");
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(QDir(m_folder).entryList(everything), expected);
    QVERIFY(readAll(m_folder + QStringLiteral("/order.txt")).contains("\r\nCUSTOMERID=FT4711\r\n"));
}

// The administrator ran a batch in the customer's folder and left his journal there, which
// the customer may not open: the customer's run leaves it as it is and says why, as of any
// journal that is not his runs'.
void TestBatchBookRun::anotherUsersJournalStays()
{
    const struct passwd *nobody = ::getpwnam("nobody");
    const QString runuser = systemTool(QStringLiteral("runuser"));
    if (::geteuid() != 0 || !nobody || runuser.isEmpty())
        QSKIP("only the administrator can leave a journal in another user's folder");
    writeBatch(8);
    // The customer's home and folder are his; the way to them goes through the folders of the
    // test, which he may pass through while the case runs.
    const QString home = m_root->filePath(QStringLiteral("kunde"));
    QVERIFY(QDir().mkpath(home));
    QList<QPair<QByteArray, mode_t>> opened;
    const auto closeAgain = qScopeGuard([&opened] {
        for (const auto &[folder, mode] : std::as_const(opened))
            ::chmod(folder.constData(), mode);
    });
    const QString top = QDir(QDir::tempPath() + QStringLiteral("/..")).absolutePath();
    for (QString folder = m_root->path(); folder.startsWith(top); folder = QFileInfo(folder).absolutePath()) {
        struct stat found {};
        const QByteArray path = QFile::encodeName(folder);
        QCOMPARE(::stat(path.constData(), &found), 0);
        opened.append({path, found.st_mode & 07777});
        QCOMPARE(::chmod(path.constData(), (found.st_mode & 07777) | S_IXOTH), 0);
        if (folder == top)
            break;
    }
    for (const QString &path : QStringList{home, m_folder} + QDir(m_folder).entryList(QDir::Files)) {
        const QString full = QFileInfo(path).isAbsolute() ? path : m_folder + QLatin1Char('/') + path;
        QCOMPARE(::chown(QFile::encodeName(full).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    QVERIFY(QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const auto nobodyMay = [&runuser](const QString &test, const QString &path) {
        return QProcess::execute(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                           systemTool(QStringLiteral("test")), test, path})
            == 0;
    };
    if (!nobodyMay(QStringLiteral("-x"), LumoTest::lumoBinary()) || !nobodyMay(QStringLiteral("-w"), m_folder))
        QSKIP("the user \"nobody\" cannot reach the program or the test's folder here");
    const QString journal = m_folder + QStringLiteral("/.lumo-journal");
    const QByteArray his = "lumo-journal 3 R 1:2:0\nmade p00.jpg\n";
    QVERIFY(LumoTest::writeFile(journal, his));
    QVERIFY(QFile::setPermissions(journal, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = QDir(m_folder).entryList(everything);
    QProcessEnvironment environment = batchEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        environment.insert(QString::fromLatin1(name), home);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                            systemTool(QStringLiteral("env")), QStringLiteral("HOME=") + home, LumoTest::lumoBinary(),
                            QStringLiteral("-Q"), m_folder});
    QVERIFY(process.waitForFinished(180000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    QCOMPARE(process.exitCode(), BatchExitFailure);
    verifyToldOnce(output, QStringLiteral("-Q: %1 is no journal of this user's runs; it is left as it is").arg(journal));
    QCOMPARE(QDir(m_folder).entryList(everything), before);
    QCOMPARE(readAll(journal), his);
}

void TestBatchBookRun::aFollowUpTakesOnlyWhatItProves_data()
{
    addRowsOnBothDisks("plant", {{"his picture moved into the hold folder", PictureInTheHoldFolder},
                                 {"a journal naming his folder", JournalNamingHisFolder},
                                 {"his bytes written into the run's copy", BytesInTheRunsCopy}});
}

// What a follow-up takes is what the killed run's journal proves its own, nothing else: not
// a picture the customer moved into the hidden folder of the run's second names, not a folder
// of his that a journal names as that folder, and not the bytes he wrote into the run's copy
// with its time set back to what the run left (within its second, where the file system
// keeps whole seconds).
void TestBatchBookRun::aFollowUpTakesOnlyWhatItProves()
{
    QFETCH(int, plant);
    std::unique_ptr<SmallExt4> disk;
    if (!orderedOnceOnTheRowsDisk(disk))
        QSKIP(noSmallExt4);
    if (QTest::currentTestFailed())
        return;
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QString copy = m_folder + QStringLiteral("/data_1.qpb");
    const QString journal = m_folder + QStringLiteral("/.lumo-journal");
    if (plant == JournalNamingHisFolder) {
        const QString his = m_folder + QStringLiteral("/Bilder");
        QVERIFY(LumoTest::writeFile(his + QStringLiteral("/inner.jpg"), "sein Bild"));
        struct stat folder {};
        struct stat inner {};
        QCOMPARE(::stat(QFile::encodeName(m_folder).constData(), &folder), 0);
        QCOMPARE(::lstat(QFile::encodeName(his).constData(), &inner), 0);
        const QByteArray lines = QStringLiteral("lumo-journal 3 R %1:%2:0\nhold Bilder %3:%4:%5\n")
                                     .arg(quint64(folder.st_dev))
                                     .arg(quint64(folder.st_ino))
                                     .arg(quint64(inner.st_dev))
                                     .arg(quint64(inner.st_ino))
                                     .arg(qint64(inner.st_mtim.tv_sec) * 1000000000 + inner.st_mtim.tv_nsec)
                                     .toUtf8();
        QVERIFY(LumoTest::writeFile(journal, lines));
        const QStringList before = QDir(m_folder).entryList(everything);
        const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
        QCOMPARE(next.exitCode, BatchExitFailure);
        verifyToldOnce(next.output, QStringLiteral("-Q: %1 is damaged at line 2; it is left as it is").arg(journal));
        QCOMPARE(QDir(m_folder).entryList(everything), before);
        QCOMPARE(readAll(his + QStringLiteral("/inner.jpg")), QByteArray("sein Bild"));
        QCOMPARE(readAll(journal), lines);
        return;
    }
    // Killed once the placeholder of its copy had its name and its second name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("1:%1").arg(copy));
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode != 0);
    const QStringList holds = QDir(m_folder).entryList({QStringLiteral(".lumo-journal-held-*")}, everything);
    QCOMPARE(holds.size(), 1);
    const QString hold = m_folder + QLatin1Char('/') + holds.first();
    QString left;
    QByteArray his;
    if (plant == PictureInTheHoldFolder) {
        // "mv Urlaub.jpg .lumo-journal-held-…/"
        his = readAll(m_folder + QStringLiteral("/p00.jpg"));
        QVERIFY(LumoTest::writeFile(m_folder + QStringLiteral("/Urlaub.jpg"), his));
        left = hold + QStringLiteral("/Urlaub.jpg");
        QVERIFY(QFile::rename(m_folder + QStringLiteral("/Urlaub.jpg"), left));
    } else {
        // "printf 'CUSTOMER-EDIT\n' > data_1.qpb": the inode stays, and so does a time of
        // whole seconds within the second; a time of fractions is set back to the nanosecond
        // ("touch -d", a clock of coarser steps).
        struct stat placeholder {};
        QCOMPARE(::lstat(QFile::encodeName(copy).constData(), &placeholder), 0);
        his = "CUSTOMER-EDIT\n";
        QFile edited(copy);
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(edited.write(his), his.size());
        edited.close();
        const struct timespec times[] = {placeholder.st_atim, placeholder.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
        left = copy;
    }
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    QVERIFY2(next.output.contains(QStringLiteral("-Q: %1 is not known as a file the run made; it is left as it is").arg(left)),
             qPrintable(next.output));
    verifyEveryLineTold(next.output);
    QCOMPARE(readAll(left), his);
    QVERIFY(readAll(m_folder + (plant == PictureInTheHoldFolder ? QStringLiteral("/data_1.qpb") : QStringLiteral("/data_2.qpb")))
                .startsWith("<fotobook "));
    // The killed run's journal went; its hold folder stays only while it holds his picture.
    QStringList kept = QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything);
    QCOMPARE(kept, plant == PictureInTheHoldFolder ? holds : QStringList());
    if (plant == PictureInTheHoldFolder)
        QCOMPARE(QDir(hold).entryList(everything), QStringList{QStringLiteral("Urlaub.jpg")});
}

void TestBatchBookRun::aKilledRunsFollowUpAlwaysEnds_data()
{
    addRowsOnBothDisks("change", {{"a line appended to the spare while it was a second name of the earlier order",
                                   AppendToTheSpare},
                                  {"the earlier order's time changed while its spare was a second name of it",
                                   TouchTheEarlierOrder},
                                  {"his own order put in place", HisOrderInPlace},
                                  {"the hold folder removed", HoldFolderRemoved}});
}

// A run was killed and the customer changed what it left: he appended a line to the run's
// spare while it was still a second name of the earlier order ("echo … >> order.txt.XXXXXX"),
// changed only the earlier order's time ("touch order.txt"), put his own order in the place of
// the run's ("sed -i"), or removed the hidden folder of the run's second names. The follow-up,
// itself killed right after its take-back, before its own journal, leaves every byte of his
// and the earlier order under a name; the run after it goes through and writes its order, and
// whatever it keeps of the earlier order it names once: the spare he wrote into keeps its name
// and his line, one whose bytes are as the killed run noted them goes.
void TestBatchBookRun::aKilledRunsFollowUpAlwaysEnds()
{
    QFETCH(int, change);
    std::unique_ptr<SmallExt4> disk;
    if (!orderedOnceOnTheRowsDisk(disk))
        QSKIP(noSmallExt4);
    if (QTest::currentTestFailed())
        return;
    const QString order = m_folder + QStringLiteral("/order.txt");
    const QString journal = m_folder + QStringLiteral("/.lumo-journal");
    const QByteArray earlier = "frühere Bestellung\r\n";
    QVERIFY(LumoTest::writeFile(order, earlier));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const auto spares = [this, &everything] {
        return QDir(m_folder).entryList({QStringLiteral("order.txt.??????")}, everything);
    };
    const auto holds = [this, &everything] {
        return QDir(m_folder).entryList({QStringLiteral(".lumo-journal-held-*")}, everything);
    };
    const auto emptySpares = [this, &everything] {
        return QDir(m_folder).entryList({QStringLiteral("Offline2.clt.??????")}, everything);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Before the new order.txt is named beside its target, its earlier one kept aside; or
    // once every order file has its name, before the folder's sync and the run's "done".
    const bool spareASecondName = change == AppendToTheSpare || change == TouchTheEarlierOrder;
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), spareASecondName
                                                                ? QStringLiteral("1:%1").arg(order)
                                                                : QStringLiteral("3:%1/Offline2.clt").arg(m_folder));
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode != 0);
    QCOMPARE(spares().size(), 1);
    const QString spare = m_folder + QLatin1Char('/') + spares().first();
    QCOMPARE(readAll(spare), earlier);
    QByteArray his;
    if (spareASecondName) {
        struct stat kept {};
        struct stat inPlace {};
        QCOMPARE(::lstat(QFile::encodeName(spare).constData(), &kept), 0);
        QCOMPARE(::lstat(QFile::encodeName(order).constData(), &inPlace), 0);
        QCOMPARE(kept.st_ino, inPlace.st_ino);
        his = earlier;
        if (change == AppendToTheSpare) {
            QFile appended(spare);
            QVERIFY(appended.open(QIODevice::Append));
            QCOMPARE(appended.write("nachgetragen\r\n"), 14);
            his += "nachgetragen\r\n";
            // The empty Offline2.clt was kept aside before order.txt: a line in its spare too,
            // the second name of the one in place (its new file has a name beside it as well).
            struct stat empty {};
            QCOMPARE(::lstat(QFile::encodeName(m_folder + QStringLiteral("/Offline2.clt")).constData(), &empty), 0);
            const QStringList beside = emptySpares();
            const auto emptySpare = std::find_if(beside.cbegin(), beside.cend(), [&](const QString &name) {
                struct stat found {};
                return ::lstat(QFile::encodeName(m_folder + QLatin1Char('/') + name).constData(), &found) == 0
                    && found.st_ino == empty.st_ino;
            });
            QVERIFY(emptySpare != beside.cend());
            QFile alsoAppended(m_folder + QLatin1Char('/') + *emptySpare);
            QVERIFY(alsoAppended.open(QIODevice::Append));
            QCOMPARE(alsoAppended.write("nachgetragen\r\n"), 14);
        } else {
            // Two seconds on: a later time also where the file system keeps whole seconds.
            const struct timespec later[] = {inPlace.st_atim, {inPlace.st_mtim.tv_sec + 2, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(order).constData(), later, 0), 0);
        }
    } else {
        QVERIFY(readAll(order).contains("\r\nCUSTOMERID=FT4711\r\n"));
        if (change == HisOrderInPlace) {
            his = "seine Bestellung\r\n";
            QVERIFY(LumoTest::replaceFile(order, his));
        } else {
            QCOMPARE(holds().size(), 1);
            QVERIFY(QDir(m_folder + QLatin1Char('/') + holds().first()).removeRecursively());
            his = earlier;
        }
    }
    const QByteArray killedJournal = readAll(journal);
    // The follow-up removes each second name of the hold folder, the folder, and syncs: the
    // step after is the journal begun anew.
    const int held = holds().isEmpty() ? 0 : int(QDir(m_folder + QLatin1Char('/') + holds().first()).entryList(everything).size());
    environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("%1:%2").arg(held + 2).arg(journal));
    const BatchRun followUp = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QVERIFY2(followUp.exitCode == BatchRunKilled, qPrintable(followUp.output.right(2000)));
    QCOMPARE(readAll(journal), killedJournal);
    QCOMPARE(holds(), QStringList());
    QCOMPARE(readAll(order), his);
    // Where his order took the place, the earlier one is kept beside it; the spare he wrote
    // into stays a second name of it.
    const bool spareKept = change == HisOrderInPlace || change == AppendToTheSpare;
    QCOMPARE(spares(), spareKept ? QStringList{QFileInfo(spare).fileName()} : QStringList());
    const QByteArray keptBytes = change == HisOrderInPlace ? earlier : his;
    if (spareKept)
        QCOMPARE(readAll(spare), keptBytes);
    const QStringList emptyKept = emptySpares();
    QCOMPARE(emptyKept.size(), change == AppendToTheSpare ? 1 : 0);
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    verifyEveryLineTold(next.output);
    QCOMPARE(next.output.count(spare), spareKept ? 1 : 0);
    QVERIFY(readAll(order).contains("\r\nCUSTOMERID=FT4711\r\n"));
    QCOMPARE(spares(), spareKept ? QStringList{QFileInfo(spare).fileName()} : QStringList());
    if (spareKept)
        QCOMPARE(readAll(spare), keptBytes);
    QCOMPARE(emptySpares(), emptyKept);
    for (const QString &name : emptyKept) {
        QCOMPARE(next.output.count(m_folder + QLatin1Char('/') + name), 1);
        QCOMPARE(readAll(m_folder + QLatin1Char('/') + name), QByteArray("nachgetragen\r\n"));
    }
    QCOMPARE(readAll(m_folder + QStringLiteral("/Offline2.clt")), QByteArray());
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything), QStringList());
}

void TestBatchBookRun::aFileSystemWithoutModesTakesTheRun_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("not implemented (a FAT through FUSE)") << ENOSYS;
    QTest::newRow("not permitted (FAT)") << EPERM;
    QTest::newRow("not supported (a share)") << EOPNOTSUPP;
}

// Where no mode can be changed, a run writes its order, and one killed half way is taken back
// by the next as anywhere else.
void TestBatchBookRun::aFileSystemWithoutModesTakesTheRun()
{
    QFETCH(int, error);
    writeBatch(8);
    QVERIFY(runBatch({QStringLiteral("-Q"), m_folder}).exitCode == 0);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList whole = QDir(m_folder).entryList(everything);
    whole << QStringLiteral("data_1.qpb");
    whole.sort(Qt::CaseInsensitive);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMO_TEST_MODE_FAULT"), m_folder + QLatin1Char('/'));
    environment.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT_ERROR"), QString::number(error));
    QProcessEnvironment killed = environment;
    killed.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("0:%1/order.txt").arg(m_folder));
    const BatchRun first = runBatch({QStringLiteral("-Q"), m_folder}, killed);
    QVERIFY2(first.exitCode != 0 && first.output.isEmpty(), qPrintable(first.output));
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    verifyEveryLineTold(next.output);
    QCOMPARE(QDir(m_folder).entryList(everything), whole);
    QVERIFY(readAll(m_folder + QStringLiteral("/data_1.qpb")).startsWith("<fotobook "));
    QVERIFY(readAll(m_folder + QStringLiteral("/order.txt")).contains("\r\nCUSTOMERID=FT4711\r\n"));
}

void TestBatchBookRun::aKilledFollowUpIsCarriedOnAsDecided_data()
{
    addRowsOnBothDisks("killed", {{"killed as it put the earlier order back", KilledAsItPutTheOrderBack},
                                  {"killed once it told his order kept", KilledOnceItToldHisOrderKept}});
}

// A run was killed once its order was in place and it had said so, with every spare of the
// earlier order still there. Its follow-up decides to take it back and is killed: once the
// earlier order.txt was back, before the earlier CD text; or, with his own order put in the
// place of the run's ("mv order.txt.sed order.txt"), once it had told the earlier order kept
// beside his, as it began its own journal. The next follow-up takes back the rest: the earlier
// order whole, never its order.txt beside the killed run's CD text, and the earlier order told
// kept is kept and told again. The run after it writes its order whole; his order goes then,
// as the line said.
void TestBatchBookRun::aKilledFollowUpIsCarriedOnAsDecided()
{
    QFETCH(int, killed);
    std::unique_ptr<SmallExt4> disk;
    if (!orderedOnceOnTheRowsDisk(disk))
        QSKIP(noSmallExt4);
    if (QTest::currentTestFailed())
        return;
    killedOnceDone();
    if (QTest::currentTestFailed())
        return;
    const QString order = m_folder + QStringLiteral("/order.txt");
    const QString cd = m_folder + QStringLiteral("/00000000.txt");
    const QString journal = m_folder + QStringLiteral("/.lumo-journal");
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const auto held = [this, &everything] {
        const QStringList holds = QDir(m_folder).entryList({QStringLiteral(".lumo-journal-held-*")}, everything);
        return holds.isEmpty() ? 0 : int(QDir(m_folder + QLatin1Char('/') + holds.first()).entryList(everything).size());
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString kept;
    const QByteArray his = "seine Bestellung\r\n";
    if (killed == KilledAsItPutTheOrderBack) {
        // The earlier order.txt comes back first; killed as the earlier CD text would.
        environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("0:%1").arg(cd));
        QCOMPARE(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode, BatchRunKilled);
        QCOMPARE(readAll(order), QByteArray("EARLIER ORDER\r\n"));
        QVERIFY(readAll(cd).contains("\r\nCUSTOMERID=FC4711\r\n"));
        // A follow-up only: killed once the second names and their folder went and were
        // synced, as it begins its own journal.
        environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("%1:%2").arg(held() + 2).arg(journal));
    } else {
        QVERIFY(LumoTest::replaceFile(order, his));
        // Its decision noted, the second names and their folder gone and synced.
        environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("%1:%2").arg(held() + 3).arg(journal));
        const QStringList before = spares().filter(QStringLiteral("order.txt."));
        QCOMPARE(before.size(), 1);
        kept = m_folder + QLatin1Char('/') + before.first();
    }
    const QString toldKept = QStringLiteral("-Q: The earlier file %1 is kept as %2: %1 holds a file the run did not make, "
                                            "which goes when this run writes %1 anew")
                                 .arg(order, kept);
    const BatchRun followUp = runBatch({QStringLiteral("-Q"), m_folder}, environment);
    QCOMPARE(followUp.exitCode, BatchRunKilled);
    QCOMPARE(readAll(m_folder + QStringLiteral("/Offline2.clt")), QByteArray());
    if (killed == KilledAsItPutTheOrderBack) {
        QCOMPARE(readAll(order), QByteArray("EARLIER ORDER\r\n"));
        QCOMPARE(readAll(cd), QByteArray("EARLIER CD\r\n"));
        QCOMPARE(spares(), QStringList());
    } else {
        QVERIFY2(followUp.output.contains(toldKept), qPrintable(followUp.output));
        QCOMPARE(readAll(order), his);
        QCOMPARE(readAll(cd), QByteArray("EARLIER CD\r\n"));
        QCOMPARE(spares(), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(readAll(kept), QByteArray("EARLIER ORDER\r\n"));
    }
    // The killed run's journal with the follow-up's decision, the second names gone.
    QVERIFY2(readAll(journal).startsWith("lumo-journal 3 T "), qPrintable(QString::fromUtf8(readAll(journal).left(40))));
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal-held-*")}, everything), QStringList());
    const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
    QVERIFY2(next.exitCode == 0, qPrintable(next.output.right(2000)));
    verifyEveryLineTold(next.output);
    QVERIFY(readAll(order).contains("\r\nCUSTOMERID=FT4711\r\n"));
    QVERIFY(readAll(cd).contains("\r\nCUSTOMERID=FC4711\r\n"));
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything), QStringList());
    if (killed == KilledAsItPutTheOrderBack) {
        QCOMPARE(spares(), QStringList());
        return;
    }
    QCOMPARE(next.output.count(toldKept), 1);
    QCOMPARE(spares(), QStringList{QFileInfo(kept).fileName()});
    QCOMPARE(readAll(kept), QByteArray("EARLIER ORDER\r\n"));
}

void TestBatchBookRun::aFollowUpKilledAtEachOfItsStepsEndsWhole_data()
{
    addRowsOnBothDisks("hisOrderInPlace", {{"every spare there", 0}, {"his order in the place of the run's", 1}});
}

// A run was killed once its order was in place and it had said so, before its spares went; the
// customer may have put his own order in the place of the run's. Its follow-up is killed at
// each of its steps in turn, and the next follows up (the journal's own, as a run's start does
// it): the earlier order whole, save his order.txt where he put it, the earlier order.txt then
// kept beside it. A plain run after it goes through, writes its order whole and leaves the
// earlier order it was told kept where it is.
void TestBatchBookRun::aFollowUpKilledAtEachOfItsStepsEndsWhole()
{
    QFETCH(int, hisOrderInPlace);
    std::unique_ptr<SmallExt4> disk;
    if (!orderedOnceOnTheRowsDisk(disk))
        QSKIP(noSmallExt4);
    if (QTest::currentTestFailed())
        return;
    const QString order = m_folder + QStringLiteral("/order.txt");
    const QString cd = m_folder + QStringLiteral("/00000000.txt");
    const QByteArray his = "seine Bestellung\r\n";
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QString journal = m_folder + QStringLiteral("/.lumo-journal");
    bool followingUp = true;
    int step = 0;
    for (; followingUp; ++step) {
        // A spare kept by the step before is the customer's now.
        for (const QString &name : spares())
            QVERIFY(QFile::remove(m_folder + QLatin1Char('/') + name));
        killedOnceDone();
        if (QTest::currentTestFailed())
            return;
        if (hisOrderInPlace) {
            QVERIFY(LumoTest::replaceFile(order, his));
        }
        const QString told = QStringLiteral("the follow-up killed at its step %1").arg(step);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"), QStringLiteral("%1:%2/").arg(step).arg(m_folder));
        QCOMPARE(runBatch({QStringLiteral("-Q"), m_folder}, environment).exitCode, BatchRunKilled);
        // Till it begins its own journal, the journal is the killed run's, with what the
        // follow-up decided or, killed before it could note it, with the run's "done". Killed
        // from then on, it has followed up the killed run and has not written an order file
        // yet: its own journal is taken back.
        const QByteArray left = readAll(journal);
        followingUp = left.startsWith("lumo-journal 3 D ") || left.startsWith("lumo-journal 3 T ");
        {
            ETFolderJournal next;
            QString error;
            QVERIFY2(next.begin(m_folder, &error), qPrintable(told + QStringLiteral(": ") + error));
            QVERIFY2(readAll(order) == (hisOrderInPlace ? his : QByteArray("EARLIER ORDER\r\n")), qPrintable(told));
            QVERIFY2(readAll(cd) == "EARLIER CD\r\n", qPrintable(told));
            QCOMPARE(readAll(m_folder + QStringLiteral("/Offline2.clt")), QByteArray());
            const QStringList kept = spares();
            QVERIFY2(kept.size() == hisOrderInPlace, qPrintable(told + QStringLiteral(": ") + kept.join(u", ")));
            if (hisOrderInPlace)
                QCOMPARE(readAll(m_folder + QLatin1Char('/') + kept.first()), QByteArray("EARLIER ORDER\r\n"));
            QVERIFY(next.takeBack());
        }
        const QStringList kept = spares();
        const BatchRun next = runBatch({QStringLiteral("-Q"), m_folder});
        QVERIFY2(next.exitCode == 0, qPrintable(told + QStringLiteral(": ") + next.output.right(2000)));
        QVERIFY(readAll(order).contains("\r\nCUSTOMERID=FT4711\r\n"));
        QVERIFY(readAll(cd).contains("\r\nCUSTOMERID=FC4711\r\n"));
        QCOMPARE(spares(), kept);
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything), QStringList());
    }
    // Its decision, the earlier files put back, the run's files and the second names removed.
    QVERIFY2(step > 10, qPrintable(QString::number(step)));
}

void TestBatchBookRun::aShareThatShowsLinksAsOtherFilesGetsNoSpares_data()
{
    QTest::addColumn<bool>("wholeSeconds");
    QTest::newRow("whole seconds") << true;
    QTest::newRow("fractions of a second") << false;
}

// On a share that shows each name of a file as a file of its own (another inode, as a FUSE
// share that numbers its names itself), a run leaves no spare and says nothing; killed at any
// step of its order files, it is followed up to the earlier order whole or its own whole, with
// no spare left and no line of a file it could not prove.
void TestBatchBookRun::aShareThatShowsLinksAsOtherFilesGetsNoSpares()
{
    std::unique_ptr<SmallExt4> disk;
    if (!orderedOnceOnTheRowsDisk(disk))
        QSKIP(noSmallExt4);
    if (QTest::currentTestFailed())
        return;
    const QString order = m_folder + QStringLiteral("/order.txt");
    const QString cd = m_folder + QStringLiteral("/00000000.txt");
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QProcessEnvironment share = QProcessEnvironment::systemEnvironment();
    share.insert(QStringLiteral("LUMO_TEST_OTHER_INODES"), m_folder + QLatin1Char('/'));
    for (int run = 0; run < 2; ++run) {
        const BatchRun plain = runBatch({QStringLiteral("-Q"), m_folder}, share);
        QVERIFY2(plain.exitCode == 0 && plain.output.isEmpty(), qPrintable(plain.output.right(2000)));
        QCOMPARE(spares(), QStringList());
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral(".lumo-journal*")}, everything), QStringList());
    }
    for (const char *name : {"Offline2.clt", "00000000.txt", "order.txt"}) {
        bool killed = true;
        int step = 0;
        for (; killed; ++step) {
            QVERIFY(LumoTest::writeFile(order, "EARLIER ORDER\r\n"));
            QVERIFY(LumoTest::writeFile(cd, "EARLIER CD\r\n"));
            QProcessEnvironment environment = share;
            environment.insert(QStringLiteral("LUMO_TEST_KILL_AT"),
                               QStringLiteral("%1:%2/%3").arg(step).arg(m_folder, QLatin1String(name)));
            const BatchRun run = runBatch({QStringLiteral("-Q"), m_folder}, environment);
            killed = run.exitCode == BatchRunKilled;
            QVERIFY2(killed || run.exitCode == 0, qPrintable(run.output.right(2000)));
            const QString told = QStringLiteral("killed at step %1 of %2").arg(step).arg(QLatin1String(name));
            LumoTest::MessageRecorder lines;
            ETFolderJournal next;
            QString error;
            QVERIFY2(next.begin(m_folder, &error), qPrintable(told + QStringLiteral(": ") + error));
            const QByteArray orderText = readAll(order);
            const QByteArray cdText = readAll(cd);
            QVERIFY2((orderText == "EARLIER ORDER\r\n" && cdText == "EARLIER CD\r\n")
                         || (orderText.contains("\r\nCUSTOMERID=FT4711\r\n") && cdText.contains("\r\nCUSTOMERID=FC4711\r\n")),
                     qPrintable(told));
            QCOMPARE(readAll(m_folder + QStringLiteral("/Offline2.clt")), QByteArray());
            QVERIFY2(spares().isEmpty(), qPrintable(told + QStringLiteral(": ") + spares().join(u", ")));
            for (const QString &line : lines.texts(QtWarningMsg))
                QVERIFY2(line.startsWith(QStringLiteral("An earlier run in ")), qPrintable(told + QStringLiteral(": ") + line));
            QVERIFY(next.takeBack());
        }
        // Its spare kept aside, its file named beside it and put in place, the folder synced,
        // the spare removed.
        QVERIFY2(step > 3, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(step)));
    }
}

LUMO_TEST(TestBatchBookRun)
#include "tst_batchbook.moc"
