// The automatic photo book on a folder of generated camera JPEGs with capture times, in
// bursts of 5 to 500 shots: its phases one by one on the shipped A4 book (26 pages at 4.7
// pictures a page, so that the weaker pictures are dropped):
//   - the capture-time tree;
//   - the measures of sharpness, exposure and colourfulness, cold and again with the
//     measures stored;
//   - the look-alike pairs within the groups;
//   - the selection of the pictures that fit;
//   - the distribution over the pages and the fill of the editor's book;
// the assistant's whole fill as the window runs it, on a third folder of 100 pictures not
// read before (their facts and pixels read away from the window's thread while it waits);
// and the batch book "lumo -Q" of a second folder; each against `djpeg -scale 1/8` decoding
// the same files in the same run (one process a file).
//
//   autobook_bench [pictures [batch-pictures [width height]]]
//   autobook_bench --full      (1000 pictures, a batch book of 200, 4000 by 3000 pixels)
//   autobook_bench --assistant [pictures [places [rounds [cold]]]] [--against OTHER]
//
// --assistant times the road the customer takes with the assistant, "Fotobuch erstellen" on
// pictures of a local folder the dialog has listed (40 of 12 megapixels, 75 places, so that
// all fit, 9 rounds): the fill as the window runs it, its waiting box shown, each round in a
// process of its own on the folder's pictures, their thumbnails made as the dialog's list
// makes them ("cold": not made yet, as when the customer goes on at once). With --against, the
// same benchmark built from another commit runs in turns with this one, and the ratio of the
// medians is printed; past 1.0 a FAIL line and exit status 4.
//
// The defaults (200 pictures, a batch book of 50, 12 megapixels) run in about a minute.
// Twenty pictures are encoded; every file is one of them with its own EXIF segment, and the
// batch and window folders hold hard links to the first files, so that the full run does not
// fill the disk.

#include "autobook/etautobookbuilder.h"
#include "benchagainst.h"
#include "benchscene.h"
#include "benchsetup.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "document/etundomanager.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorexposure.h"
#include "items/etevaluatorsimilarity.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagelist.h"
#include "items/etrankinggenerator.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifwriter.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kAutoBookBenchScenes = 10;
// Shots a burst, in turn; the last burst takes what is left.
constexpr int kAutoBookBenchBursts[] = {5, 12, 30, 75, 500, 150, 40, 8, 180};

// The files of the folder, bursts of shots two seconds apart, a burst every two hours; the
// first ones also as hard links in other folders, so many in each.
bool autoBookBenchGenerate(const QString &folder, const QList<QPair<QString, int>> &linked, int count,
                           const QSize &size)
{
    QList<QByteArray> scenes;
    for (int s = 0; s < kAutoBookBenchScenes; ++s) {
        for (int e = 0; e < 2; ++e) {
            scenes.append(benchCameraScene(s, e, size));
            if (scenes.last().isEmpty())
                return false;
        }
    }
    std::printf("file size: about %lld bytes each\n", qint64(scenes.first().size()));
    const QDateTime start(QDate(2024, 8, 3), QTime(8, 0, 0));
    int burst = 0;
    int shot = 0;
    for (int n = 0; n < count; ++n) {
        const int burstSize = kAutoBookBenchBursts[burst % int(std::size(kAutoBookBenchBursts))];
        if (shot == burstSize) {
            ++burst;
            shot = 0;
        }
        ETExifInfo facts;
        facts.dateTime =
            start.addSecs(burst * 7200 + shot * 2).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        facts.orientation = 1;
        facts.width = size.width();
        facts.height = size.height();
        const QByteArray &scene = scenes.at((burst % kAutoBookBenchScenes) * 2 + (shot / 3) % 2);
        const QByteArray bytes = ETExifWriter::withExifSegment(scene, ETExifWriter::exifSegment(facts));
        const QString name = QStringLiteral("IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        for (const auto &[linkedFolder, most] : linked) {
            const QByteArray target = QFile::encodeName(linkedFolder + QLatin1Char('/') + name);
            if (n < most && ::link(QFile::encodeName(file.fileName()).constData(), target.constData()) != 0)
                return false;
        }
        ++shot;
    }
    return true;
}

bool autoBookBenchDescription(const QString &folder, int count)
{
    QByteArray images;
    for (int n = 0; n < count; ++n)
        images += "<image><file src=\"IMG_" + QByteArray::number(n).rightJustified(4, '0') + ".jpg\"/></image>";
    QFile file(folder + QStringLiteral("/batchbook.xml"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?xml version=\"1.0\"?><BatchBook><order-section keyaccountid=\"2\"><dealer>1</dealer>"
               "<envelope>1</envelope><photobook type=\"A4 Upright\"><pagedefault layout=\"2PerPage\"/><images>" +
               images + "</images></photobook></order-section></BatchBook>");
    return true;
}

QStringList autoBookBenchFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

double autoBookBenchTime(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

QList<ETClusterLeaf *> autoBookBenchRank(ETClusterNode *root, const QList<ETEvaluatorAbstract *> &evaluators)
{
    ETRankingGenerator generator;
    for (ETEvaluatorAbstract *evaluator : evaluators)
        generator.addEvaluator(evaluator);
    return generator.rank(root);
}

// The shipped A4 book of 26 pages in the editor, and the builder's settings for the folder's
// pictures, the weaker ones dropped.
void autoBookBenchSetUp(ETAutoBookBuilder &builder, const ETProductFotoBook *product, const QString &folder,
                        double perPage, int places)
{
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    editor->setTemplate(product->photoFunTemplate(), false, nullptr);
    editor->changePageCount(26, true);
    builder.setProductType(ETProductType(6));
    builder.setImages(ETImageList::loadableFiles({folder}));
    builder.setPageCount(26);
    builder.setImagesPerPage(perPage);
    builder.setMaxImages(places);
    builder.setEvaluatorMask(ETAutoBookBuilder::Similarity | ETAutoBookBuilder::Sharpness | ETAutoBookBuilder::Exposure);
    builder.setBackgroundMask(1);
    builder.setLayoutMask(7);
}

ETEvaluatorSimilarity *autoBookBenchSimilarity()
{
    auto *similarity = new ETEvaluatorSimilarity(1.0, 0);
    similarity->setOption(1);
    similarity->weight = 1.5;
    return similarity;
}

// The shipped A4 book in the editor, or null with a line on stderr.
const ETProductFotoBook *autoBookBenchShippedBook()
{
    ETThemeList::instance()->load();
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);
    const ETProductFotoBook *product = ETProductRegistry::instance()->productForType(ETProductType(6));
    if (!product || !product->photoFunTemplate()) {
        std::fprintf(stderr, "no A4 photo book in the shipped resources\n");
        return nullptr;
    }
    return product;
}

// One round of the assistant's road in this process: "ms <milliseconds>" of the fill.
int autoBookBenchAssistantChild(const QString &folder, int places, bool cold)
{
    ETRequesterController::installUserReport();
    const ETProductFotoBook *product = autoBookBenchShippedBook();
    if (!product)
        return 1;
    ETAutoBookBuilder assistant;
    autoBookBenchSetUp(assistant, product, folder, 2.9, places);
    ETUserReport::setBatchMode(false);
    ETRequesterController::setBatchMode(false);
    if (!cold) {
        // The dialog's list asks for the thumbnails; the customer goes on once they are there.
        const ETImageList listed = ETImageList::loadableFiles({folder});
        QElapsedTimer waited;
        waited.start();
        const auto shown = [&listed] {
            for (ETImage *photo : listed) {
                if (!ETImageCache::instance()->contains(photo, ETImageCacheThumbnail))
                    return false;
            }
            return true;
        };
        for (ETImage *photo : listed)
            photo->thumbnail(3);
        while (!shown() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double window = autoBookBenchTime([&assistant] { assistant.fill(); });
    std::printf("ms %.1f\n", window);
    return 0;
}

// The assistant's road, round after round, against another build when one is named.
int autoBookBenchAssistant(const QStringList &arguments)
{
    QStringList numbers;
    QString other;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--against") && i + 1 < arguments.size())
            other = arguments.at(++i);
        else
            numbers.append(arguments.at(i));
    }
    const int count = numbers.value(0, QStringLiteral("40")).toInt();
    const int places = numbers.value(1, QStringLiteral("75")).toInt();
    const int rounds = numbers.value(2, QStringLiteral("9")).toInt();
    const bool cold = numbers.value(3) == QLatin1String("cold");
    if (count <= 0 || places <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: autobook_bench --assistant [pictures [places [rounds [cold]]]] [--against OTHER]\n");
        return 2;
    }
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("urlaub"));
    QDir().mkpath(folder);
    std::printf("generating %d JPEGs of 4000 x 3000 pixels ...\n", count);
    if (!autoBookBenchGenerate(folder, {}, count, QSize(4000, 3000))) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    BenchSpread ours;
    BenchSpread theirs;
    const QString what = QStringLiteral("assistant, %1 pictures, %2 places%3")
                             .arg(count)
                             .arg(places)
                             .arg(cold ? QStringLiteral(", thumbnails not made") : QString());
    if (!benchAlternate(qPrintable(what), other,
                        {QStringLiteral("--assistant-child"), folder, QString::number(places),
                         cold ? QStringLiteral("cold") : QStringLiteral("listed")},
                        rounds, &ours, &theirs))
        return 1;
    if (!other.isEmpty() && !benchRatioWithinGoal(qPrintable(what), ours.median() / theirs.median(), 1.0))
        return benchGoalMissedExitCode;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    ETRequesterController::setBatchMode(true);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--assistant-child") && arguments.size() == 4)
        return autoBookBenchAssistantChild(arguments.at(1), arguments.at(2).toInt(),
                                           arguments.at(3) == QLatin1String("cold"));
    if (arguments.value(0) == QLatin1String("--assistant"))
        return autoBookBenchAssistant(arguments.mid(1));

    const bool full = argc > 1 && QByteArray(argv[1]) == "--full";
    const int count = full ? 1000 : (argc > 1 ? QByteArray(argv[1]).toInt() : 200);
    const int batch = full ? 200 : (argc > 2 ? QByteArray(argv[2]).toInt() : 50);
    const QSize size = !full && argc > 4 ? QSize(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt())
                                         : QSize(4000, 3000);
    if (count <= 0 || batch <= 0 || batch > count || size.isEmpty()) {
        std::fprintf(stderr, "usage: autobook_bench [pictures [batch-pictures (at most pictures) [width height]]]"
                             " | --full\n");
        return 2;
    }
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("urlaub"));
    const QString batchFolder = work.filePath(QStringLiteral("auftrag"));
    const QString windowFolder = work.filePath(QStringLiteral("fenster"));
    const int windowCount = std::min(count, 100);
    QDir().mkpath(folder);
    QDir().mkpath(batchFolder);
    QDir().mkpath(windowFolder);
    std::printf("generating %d JPEGs of %d x %d pixels (%d of them also in the batch folder) ...\n", count,
                size.width(), size.height(), batch);
    if (!autoBookBenchGenerate(folder, {{batchFolder, batch}, {windowFolder, windowCount}}, count, size)
        || !autoBookBenchDescription(batchFolder, batch)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }

    // The editor's book: the shipped A4 book as a new photo book starts.
    const ETProductFotoBook *product = autoBookBenchShippedBook();
    if (!product)
        return 1;
    ETAutoBookBuilder builder;
    autoBookBenchSetUp(builder, product, folder, 4.7, 122);

    const double cluster = autoBookBenchTime([&builder] { builder.buildClusters(); });
    ETClusterNode *tree = builder.clusterTree();
    const auto measures = [] {
        return QList<ETEvaluatorAbstract *>{new ETEvaluatorSobel(1.0), new ETEvaluatorExposure(1.0, 16, 1),
                                            new ETEvaluatorColorfulness};
    };
    const double measuresCold = autoBookBenchTime([&] { autoBookBenchRank(tree, measures()); });
    const double measuresWarm = autoBookBenchTime([&] { autoBookBenchRank(tree, measures()); });
    const double pairs = autoBookBenchTime([&] { autoBookBenchRank(tree, {autoBookBenchSimilarity()}); });
    QList<ETClusterLeaf *> ranked;
    const double rankedWarm = autoBookBenchTime([&] {
        ranked = autoBookBenchRank(tree, {new ETEvaluatorSobel(1.0), new ETEvaluatorExposure(1.0, 16, 1),
                                          autoBookBenchSimilarity()});
    });
    const double selection = autoBookBenchTime([&] { builder.selectImages(ranked); });
    QList<ETPhotoFunPageModification> pages;
    const double distribution = autoBookBenchTime([&] { pages = builder.distributeImages(); });
    const double fill = autoBookBenchTime([&] {
        ETUndoManager::instance()->beginMacro(QStringLiteral("Fotobuchwizard"));
        builder.fillBook(pages);
        ETUndoManager::instance()->endMacro(QStringLiteral("Fotobuchwizard"));
    });
    const double total = cluster + measuresCold + pairs + selection + distribution + fill;
    std::printf("pictures %d in %lld groups, %lld pages, %d chosen\n", count,
                qint64(tree->lowestNodes(false).size()), qint64(pages.size()), builder.countedSelections());
    std::printf("capture-time tree:        %9.1f ms\n", cluster);
    std::printf("measures, cold:           %9.1f ms (%.2f ms per picture)\n", measuresCold, measuresCold / count);
    std::printf("measures, warm:           %9.1f ms (%.3f ms per picture)\n", measuresWarm, measuresWarm / count);
    std::printf("look-alike pairs:         %9.1f ms (%.2f ms per picture)\n", pairs, pairs / count);
    std::printf("ranking, warm:            %9.1f ms\n", rankedWarm);
    std::printf("selection:                %9.1f ms\n", selection);
    std::printf("distribution:             %9.1f ms\n", distribution);
    std::printf("fill of the book:         %9.1f ms\n", fill);
    std::printf("total (cold measures):    %9.1f ms (%.2f ms per picture)\n", total, total / count);

    // The assistant's fill as the window runs it, on pictures not read before: on the
    // window's thread, which only waits while their files are read.
    ETUserReport::setBatchMode(false);
    ETAutoBookBuilder assistant;
    autoBookBenchSetUp(assistant, product, windowFolder, 2.9, 75);
    const double window = autoBookBenchTime([&assistant] { assistant.fill(); });
    ETUserReport::setBatchMode(true);
    std::printf("assistant's fill, %d pictures not read before, on the window's thread: %9.1f ms\n", windowCount,
                window);

    const QString lumo = QStringLiteral(LUMO_BINARY);
    double batchRun = -1;
    if (QFileInfo(lumo).isExecutable()) {
        batchRun = autoBookBenchTime([&] {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            process.setProcessEnvironment(environment);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(lumo, {QStringLiteral("-Q"), batchFolder});
            process.waitForFinished(-1);
            if (process.exitCode() != 0)
                std::printf("lumo -Q ended with %d\n", process.exitCode());
        });
        std::printf("lumo -Q, %d pictures:     %9.1f ms (%.2f ms per picture)\n", batch, batchRun, batchRun / batch);
    } else {
        std::printf("%s not built: no batch book\n", qPrintable(lumo));
    }

    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        std::printf("djpeg not found (package libjpeg-turbo-progs): no comparison\n");
        return 0;
    }
    const QStringList files = autoBookBenchFiles(folder);
    const QStringList batchFiles = autoBookBenchFiles(batchFolder);
    const double decode = benchDjpegMilliseconds(djpeg, files);
    const double batchDecode = benchDjpegMilliseconds(djpeg, batchFiles);
    std::printf("djpeg -scale 1/8, %d files:  %9.1f ms (%.2f ms per picture)\n", count, decode, decode / count);
    std::printf("djpeg -scale 1/8, %d files:  %9.1f ms (%.2f ms per picture)\n", batch, batchDecode, batchDecode / batch);
    std::printf("ratio ours / djpeg: automatic book %.2f (measures warm %.3f), batch book %.2f\n", total / decode,
                measuresWarm / decode, batchRun < 0 ? 0.0 : batchRun / batchDecode);
    return 0;
}
