// "Ähnliche finden..." and the rating of pictures on folders of generated camera JPEGs with
// capture times: bursts of five shots a few seconds apart (two slightly different exposures
// of one scene), a burst every quarter of an hour. Measured:
//   - the similar-image filter (look-alikes at slider 8 and same occasion) around the first
//     picture of a folder: the first run on a fresh start, and the run after it, with the
//     thumbnails and the pair distances cached;
//   - the ranking of a second folder with the four evaluators of the automatic photo book
//     (sharpness, exposure, colourfulness, look-alikes): cold, and again with the measures
//     stored;
// each against `vipsthumbnail` making 70 by 70 thumbnails of the same files in the same run.
//
//   similar_bench [filter-files [ranked-files [width height]]]
//   similar_bench --full          (2000 and 1000 files of 4000 by 3000 pixels)
//
// The defaults (200 and 100 files of 12 megapixels) run in about a minute. Twenty pictures
// are encoded; every file is one of them with its own EXIF segment, and the ranked folder
// holds hard links to the filter folder's files, so that the full run does not fill the disk.

#include "benchscene.h"
#include "benchsetup.h"
#include "browse/etfiltercontroller.h"
#include "browse/etimagelistmodel.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "items/etclusterleaf.h"
#include "items/etclusternode.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorexposure.h"
#include "items/etevaluatorsimilarity.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "items/etrankinggenerator.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifwriter.h"
#include "ui/etleftsidecontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kSimilarBenchScenes = 10;
constexpr int kSimilarBenchBurst = 5;

// A scene: a gradient between two colours of its own, a few shapes of a third and a little
// grain; the second exposure is a shade brighter.
QByteArray similarBenchScene(int scene, int exposure, const QSize &size)
{
    BenchSceneStyle style;
    style.seed = 777u;
    style.exposureLift = 6;
    style.topSaturation = 120;
    style.topSaturationStep = 10;
    style.topValue = 250;
    style.topValueStep = 12;
    style.bottomHue = 150;
    style.bottomSaturation = 200;
    style.bottomValue = 60;
    style.bottomValueStep = 15;
    style.shapesHue = 70;
    style.shapesSaturation = 230;
    style.shapesValue = 220;
    style.shapeWidth = 200;
    style.shapeWidthStep = 30;
    style.shapeHeight = 150;
    style.shapeHeightStep = 20;
    return benchCameraScene(scene, exposure, size, style);
}

bool similarBenchGenerate(const QString &folder, const QString &rankedFolder, int count, int ranked,
                          const QSize &size)
{
    QList<QByteArray> scenes;
    for (int s = 0; s < kSimilarBenchScenes; ++s) {
        for (int e = 0; e < 2; ++e) {
            scenes.append(similarBenchScene(s, e, size));
            if (scenes.last().isEmpty())
                return false;
        }
    }
    std::printf("file size: about %lld bytes each\n", qint64(scenes.first().size()));
    const QDateTime start(QDate(2024, 8, 3), QTime(8, 0, 0));
    for (int n = 0; n < count; ++n) {
        const int burst = n / kSimilarBenchBurst;
        const int shot = n % kSimilarBenchBurst;
        ETExifInfo facts;
        facts.dateTime = start.addSecs(burst * 900 + shot * 3).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        facts.orientation = 1;
        facts.width = size.width();
        facts.height = size.height();
        const QByteArray &scene = scenes.at((burst % kSimilarBenchScenes) * 2 + shot % 2);
        const QByteArray bytes = ETExifWriter::withExifSegment(scene, ETExifWriter::exifSegment(facts));
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(n, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (n < ranked) {
            const QString link = QStringLiteral("%1/IMG_%2.jpg").arg(rankedFolder).arg(n, 4, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) != 0)
                return false;
        }
    }
    return true;
}

// The similar-image filter around the folder's first picture; the milliseconds and the count
// of pictures found.
double similarBenchFilter(const QString &folder, qsizetype *found)
{
    ETImage *reference = ETItemRegistry::imageForFile(QFileInfo(folder + QStringLiteral("/IMG_0000.jpg")));
    ETFilterController *filter = ETFilterController::instance();
    filter->setReference(reference);
    QElapsedTimer timer;
    timer.start();
    // The search runs away from the window's thread; its end shows the result on the left.
    QEventLoop shown;
    QObject::connect(filter, &ETFilterController::searchEnded, &shown, &QEventLoop::quit);
    filter->filter();
    if (filter->isSearching())
        shown.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    *found = ETLeftSideController::instance()->searchResultList()->rowCount();
    return ms;
}

// The ranking of every picture of the folder as the automatic photo book runs it.
double similarBenchRank(const QString &folder, qsizetype *ranked)
{
    QElapsedTimer timer;
    timer.start();
    const ETImageList pictures = ETImageList::loadableFiles({folder});
    const std::unique_ptr<ETClusterNode> root(ETClusterNode::fromItems(pictures, nullptr));
    ETRankingGenerator generator;
    generator.addEvaluator(new ETEvaluatorSobel(1.0));
    generator.addEvaluator(new ETEvaluatorExposure(1.0, 16, 1));
    generator.addEvaluator(new ETEvaluatorColorfulness);
    auto *similarity = new ETEvaluatorSimilarity(1.0, 0);
    similarity->setOption(1);
    similarity->weight = 1.5;
    generator.addEvaluator(similarity);
    *ranked = generator.rank(root.get()).size();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));

    const bool full = argc > 1 && QByteArray(argv[1]) == "--full";
    const int count = full ? 2000 : (argc > 1 ? QByteArray(argv[1]).toInt() : 200);
    const int ranked = full ? 1000 : (argc > 2 ? QByteArray(argv[2]).toInt() : 100);
    const QSize size = !full && argc > 4 ? QSize(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt())
                                         : QSize(4000, 3000);
    if (count <= 0 || ranked <= 0 || ranked > count || size.isEmpty()) {
        std::fprintf(stderr, "usage: similar_bench [filter-files [ranked-files (at most filter-files) [width height]]]"
                             " | --full\n");
        return 2;
    }
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("holiday"));
    const QString rankedFolder = work.filePath(QStringLiteral("ranked"));
    QDir().mkpath(folder);
    QDir().mkpath(rankedFolder);
    std::printf("generating %d JPEGs of %d x %d pixels (%d of them also in the ranked folder) ...\n", count,
                size.width(), size.height(), ranked);
    if (!similarBenchGenerate(folder, rankedFolder, count, ranked, size)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }

    // Both criteria, slider 8, as the dialog offers them first.
    ETConfigGeneral::instance()->filterController = QStringLiteral("1,1,8");
    ETFilterController::setDialogScriptForTests([](QDialog &) { return true; });
    ETFilterController::instance()->showDialog();

    qsizetype found = 0;
    const double filterCold = similarBenchFilter(folder, &found);
    std::printf("filter, first run:        %9.1f ms (%.2f ms per picture; %lld pictures shown)\n", filterCold,
                filterCold / count, qint64(found));
    const double filterCached = similarBenchFilter(folder, &found);
    std::printf("filter, cached run:       %9.1f ms (%.2f ms per picture)\n", filterCached, filterCached / count);

    qsizetype rankedCount = 0;
    const double rankCold = similarBenchRank(rankedFolder, &rankedCount);
    std::printf("ranking %lld, cold:       %9.1f ms (%.2f ms per picture)\n", qint64(rankedCount), rankCold,
                rankCold / ranked);
    const double rankWarm = similarBenchRank(rankedFolder, &rankedCount);
    std::printf("ranking %lld, warm:       %9.1f ms (%.2f ms per picture)\n", qint64(rankedCount), rankWarm,
                rankWarm / ranked);

    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail not found (package libvips-tools): no comparison\n");
        return 0;
    }
    QTemporaryDir outFilter;
    QTemporaryDir outRanked;
    const double vipsFilter = benchVipsThumbnailMilliseconds(vips, QStringLiteral("70x70"),
                                                             outFilter.path() + QStringLiteral("/%s.jpg"),
                                                             benchJpegFiles(folder));
    const double vipsRanked = benchVipsThumbnailMilliseconds(vips, QStringLiteral("70x70"),
                                                             outRanked.path() + QStringLiteral("/%s.jpg"),
                                                             benchJpegFiles(rankedFolder));
    std::printf("vipsthumbnail 70x70, %d files: %9.1f ms (%.2f ms per picture)\n", count, vipsFilter,
                vipsFilter / count);
    std::printf("vipsthumbnail 70x70, %d files: %9.1f ms (%.2f ms per picture)\n", ranked, vipsRanked,
                vipsRanked / ranked);
    std::printf("ratio ours / vips: filter first %.2f, filter cached %.3f, ranking cold %.2f, ranking warm %.3f\n",
                filterCold / vipsFilter, filterCached / vipsFilter, rankCold / vipsRanked, rankWarm / vipsRanked);
    return 0;
}
