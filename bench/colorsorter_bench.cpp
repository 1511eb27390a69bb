// The colour sorter on a folder of generated photos in ten colour families.
//
// 1. What the issue of the sorter measures: the 500 × 500 versions made through the image
//    cache (class 2, loaded synchronously), the block signatures from those cached versions,
//    then the training of the map to its stop (100 passes at most, fewer than 2 % moved),
//    per pass and in total; against `vipsthumbnail` making 500 × 500 versions of the same
//    files (one process for all of them, its own threads) in the same run.
// 2. The window as the user meets it: the thumbnails loaded, the pictures sorted (from what
//    the cache holds then), the arrangement painted after every pass; the whole time and the
//    GUI thread's longest stall meanwhile (a 1 ms timer notes the largest gap between its
//    ticks; the goal is below 100 ms) with the processor time the GUI thread itself used in it.
// 3. One paint of all pictures after the preload, flat and as a sphere, at two window sizes.
//
// The default of 400 photos runs in about a minute; the full measure of 2000 on request:
//   colorsorter_bench [photo-count [width height]]

#include "benchsetup.h"
#include "browse/etimagelistmodel.h"
#include "browse/etsortwidget.h"
#include "browse/isimagesorter.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etitemregistry.h"
#include "items/isblocksignature.h"
#include "items/isgridlayout.h"
#include "items/isworker.h"
#include "platform/jpegcodec/etjpegencoder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSorterBenchFamilies = 10;
constexpr int kSorterBenchShades = 6;
constexpr int kSorterBenchWaitMs = 1800000;

// A photo-like picture of a colour family: a sky-to-ground gradient in the family's hue,
// a few blobs and grain, so that the JPEG decoder has real work.
QImage sorterBenchPicture(QSize size, int family, int shade)
{
    QImage picture(size, QImage::Format_RGB32);
    const int hue = family * 360 / kSorterBenchFamilies;
    quint32 noise = 1234u + quint32(family * 31 + shade);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const int value = 90 + 120 * y / size.height() + shade * 8;
        const QColor row = QColor::fromHsv(hue, 150 + shade * 15, std::min(255, value));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const bool blob = ((x / 97 + y / 83 + shade) % 7) == 0;
            const int r = std::clamp(row.red() + grain - (blob ? 60 : 0), 0, 255);
            const int g = std::clamp(row.green() + grain, 0, 255);
            const int b = std::clamp(row.blue() + grain + (blob ? 40 : 0), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return picture;
}

// The variants are encoded once; the folder holds hard links to them, so that two thousand
// photos neither take long to write nor fill the disk.
bool sorterBenchGenerate(const QString &folder, int count, QSize size, QStringList &files)
{
    const QString variants = folder + QStringLiteral("/variants");
    QDir().mkpath(variants);
    QStringList sources;
    for (int family = 0; family < kSorterBenchFamilies; ++family) {
        for (int shade = 0; shade < kSorterBenchShades; ++shade) {
            ETJpegEncoder encoder;
            encoder.setQuality(90);
            const QByteArray bytes = encoder.encode(sorterBenchPicture(size, family, shade));
            const QString path = QStringLiteral("%1/v%2_%3.jpg").arg(variants).arg(family).arg(shade);
            QFile file(path);
            if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
            sources.append(path);
        }
    }
    const QString photos = folder + QStringLiteral("/photos");
    QDir().mkpath(photos);
    for (int n = 0; n < count; ++n) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(photos).arg(n, 5, 10, QLatin1Char('0'));
        // Spread the families over the names, so that the list's order is no sorting yet.
        const QString source = sources.at((n * 7) % sources.size());
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        files.append(path);
    }
    return true;
}

// Notes the largest gap between the ticks of a 1 ms timer on the GUI thread, and how much of
// it the GUI thread spent computing: on a busy machine the rest is the wait for a processor.
class SorterBenchStallMeter
{
public:
    SorterBenchStallMeter()
    {
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const double gap = m_sinceTick.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            if (gap > m_longest) {
                m_longest = gap;
                m_longestCpu = cpu - m_cpuAtTick;
            }
            m_cpuAtTick = cpu;
            m_sinceTick.restart();
        });
        m_cpuAtTick = threadCpuMs();
        m_sinceTick.start();
        m_ticks.start();
    }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    static double threadCpuMs()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
    double m_longestCpu = 0;
    double m_cpuAtTick = 0;
};

struct SorterBenchIssueResult
{
    double makeMs = 0;
    double signatureMs = 0;
    double trainMs = 0;
    std::vector<double> passMs;
    int moved = 0;
};

SorterBenchIssueResult sorterBenchIssueMeasure(const QList<ETImage *> &photos)
{
    SorterBenchIssueResult result;
    QElapsedTimer timer;
    timer.start();
    for (ETImage *photo : photos) {
        if (photo->image(ETImageCacheMidRes, 4, 0, nullptr).isNull())
            std::fprintf(stderr, "no 500 x 500 version of %s\n", qPrintable(photo->fileInfo().fileName()));
    }
    result.makeMs = timer.nsecsElapsed() / 1e6;

    // The worker's own path: what the cache holds (now the 500 × 500 version), wrapped as a
    // buffer, 16 entries with chroma weight 4.
    ISArray<ISFeature> features(quint32(photos.size()));
    ISBlockSignature signature;
    timer.restart();
    for (int i = 0; i < photos.size(); ++i) {
        const QImage cached = photos.at(i)->image(ETImageCacheMidRes, 2, 0, nullptr);
        if (cached.width() != 500 && cached.height() != 500)
            std::fprintf(stderr, "not the 500 x 500 version: %d x %d\n", cached.width(), cached.height());
        ISWorker::signatureOf(cached, signature, features[quint32(i)].values);
    }
    result.signatureMs = timer.nsecsElapsed() / 1e6;

    ISGridLayout layout;
    layout.setIterationLimit(ISImageSorter::kIterationLimit);
    layout.setConvergenceDivisor(ISImageSorter::kConvergenceDivisor);
    QElapsedTimer pass;
    layout.setProgressCallback(
        [&] {
            result.passMs.push_back(pass.nsecsElapsed() / 1e6);
            pass.restart();
        },
        1);
    timer.restart();
    pass.start();
    layout.setup(&features);
    layout.train();
    result.trainMs = timer.nsecsElapsed() / 1e6;
    result.moved = layout.movedInLastPass();
    return result;
}

struct SorterBenchWindowResult
{
    double loadMs = 0;
    double sortMs = 0;
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
    int passes = 0;
    bool finished = false;
};

SorterBenchWindowResult sorterBenchWindow(ETSortWidget &window)
{
    SorterBenchWindowResult result;
    QEventLoop loop;
    QElapsedTimer timer;
    SorterBenchStallMeter stalls;
    QObject::connect(window.sorter(), &ISImageSorter::sortingStarted, &loop, [&] {
        if (result.loadMs == 0)
            result.loadMs = timer.nsecsElapsed() / 1e6;
    });
    QObject::connect(window.sorter(), &ISImageSorter::sortingProceeded, &loop, [&] { ++result.passes; });
    QObject::connect(window.sorter(), &ISImageSorter::sortingFinished, &loop, [&] {
        result.finished = true;
        loop.quit();
    });
    QTimer::singleShot(kSorterBenchWaitMs, &loop, &QEventLoop::quit);
    timer.start();
    window.preloadImages();
    loop.exec();
    result.sortMs = timer.nsecsElapsed() / 1e6 - result.loadMs;
    result.longestStallMs = stalls.longestMs();
    result.longestStallCpuMs = stalls.longestCpuMs();
    return result;
}

// One paint of the whole view into a picture: the best and the mean of some rounds.
std::pair<double, double> sorterBenchPaint(ISImageSorter *view, QSize size)
{
    view->resize(size);
    QImage target(size, QImage::Format_RGB32);
    double best = 1e300;
    double sum = 0;
    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        view->render(&target);
        const double ms = timer.nsecsElapsed() / 1e6;
        best = std::min(best, ms);
        sum += ms;
    }
    return {best, sum / rounds};
}

int sorterBenchVisible(const ISImageSorter *view)
{
    int visible = 0;
    for (int i = 0; i < view->entryCount(); ++i)
        visible += view->entry(i).visible ? 1 : 0;
    return visible;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    setBenchOffscreenUnlessSet();
    QApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 400;
    const QSize size = argc > 3 ? QSize(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) : QSize(2400, 1600);
    QTemporaryDir folder;
    QStringList files;
    std::printf("generating %d photos of %d x %d pixels in %d colour families ...\n", count, size.width(),
                size.height(), kSorterBenchFamilies);
    if (count <= 0 || size.isEmpty() || !folder.isValid() || !sorterBenchGenerate(folder.path(), count, size, files)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    std::printf("file size: %lld bytes each (first)\n", QFileInfo(files.first()).size());
    // Every 500 × 500 version and every thumbnail stays in the cache.
    const int perClassKb = count * 1100 + 65536;
    ETImageCache::instance()->setMaxCost(ETImageCacheMidRes, perClassKb);
    ETImageCache::instance()->setMaxCost(ETImageCacheThumbnail, count * 80 + 65536);

    // 1. The 500 × 500 versions, the signatures from them, the training.
    QList<ETImage *> photos;
    for (const QString &file : files)
        photos.append(ETItemRegistry::imageForFile(QFileInfo(file)));
    const SorterBenchIssueResult issue = sorterBenchIssueMeasure(photos);
    const double ours = issue.makeMs + issue.signatureMs + issue.trainMs;
    std::printf("\n1. similarity sort of %d photos\n", count);
    std::printf("   500 x 500 versions through the cache: %9.1f ms  (%.2f ms per photo)\n", issue.makeMs,
                issue.makeMs / count);
    std::printf("   signatures from the cached versions:  %9.1f ms  (%.3f ms per photo)\n", issue.signatureMs,
                issue.signatureMs / count);
    std::printf("   training to the stop:                 %9.1f ms  in %zu passes (last moved %d)\n", issue.trainMs,
                issue.passMs.size(), issue.moved);
    if (!issue.passMs.empty()) {
        std::printf("   per pass: first %.1f ms, longest %.1f ms, last %.1f ms, mean %.1f ms\n", issue.passMs.front(),
                    *std::max_element(issue.passMs.begin(), issue.passMs.end()), issue.passMs.back(),
                    issue.trainMs / double(issue.passMs.size()));
    }
    std::printf("   total:                                %9.1f ms\n", ours);
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("   vipsthumbnail not found (libvips-tools): the comparison is skipped\n");
    } else {
        const QString out = folder.filePath(QStringLiteral("vips"));
        QDir().mkpath(out);
        double theirs = 1e300;
        for (int run = 0; run < 3; ++run)
            theirs = std::min(theirs, benchVipsThumbnailMilliseconds(vips, QStringLiteral("500x500"),
                                                                     out + QStringLiteral("/%s_500.jpg"), files));
        std::printf("   vipsthumbnail --size=500x500:         %9.1f ms  (%.2f ms per photo, best of 3)\n", theirs,
                    theirs / count);
        std::printf("   ratio ours/vipsthumbnail: 500 x 500 versions %.2f, signatures and training %.2f, total %.2f\n",
                    issue.makeMs / theirs, (issue.signatureMs + issue.trainMs) / theirs, ours / theirs);
    }

    // 2. The window from the start, with a cache that holds nothing yet.
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageCache::instance()->setMaxCost(ETImageCacheMidRes, perClassKb);
    ETImageCache::instance()->setMaxCost(ETImageCacheThumbnail, count * 80 + 65536);
    ETImageListModel model(10);
    model.loadDirectory(folder.filePath(QStringLiteral("photos")));
    // The folder is read away from the window's thread.
    QEventLoop listed;
    QObject::connect(&model, &ETImageListModel::directoryLoaded, &listed, &QEventLoop::quit);
    if (model.isLoading())
        listed.exec();
    ETSortWidget window;
    window.setModel(&model);
    window.show();
    // The window's first show (fonts, the tool bar) is over before the measure starts.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    const SorterBenchWindowResult shown = sorterBenchWindow(window);
    std::printf("\n2. the sorter window on %d photos, from a cold cache\n", count);
    if (!shown.finished) {
        std::printf("   the sort did not finish within %d s\n", kSorterBenchWaitMs / 1000);
        return 1;
    }
    std::printf("   thumbnails loaded:   %9.1f ms  (%.2f ms per photo)\n", shown.loadMs, shown.loadMs / count);
    std::printf("   sorted and shown:    %9.1f ms  (%d arrangements handed over and painted)\n", shown.sortMs,
                shown.passes);
    std::printf("   longest GUI stall:   %9.1f ms  (goal < 100 ms: %s), of which the GUI thread computed %.1f ms\n",
                shown.longestStallMs, shown.longestStallMs < 100 ? "met" : "MISSED", shown.longestStallCpuMs);

    // 3. Paints after the preload.
    ISImageSorter *view = window.sorter();
    std::printf("\n3. one paint of the arrangement (best / mean of 10)\n");
    for (QSize paintSize : {QSize(500, 500), QSize(1000, 1000)}) {
        view->setVisualisationMode(ISViewParameter::Flat, false);
        const auto [flatBest, flatMean] = sorterBenchPaint(view, paintSize);
        const int flatVisible = sorterBenchVisible(view);
        view->setVisualisationMode(ISViewParameter::Sphere, false);
        const auto [sphereBest, sphereMean] = sorterBenchPaint(view, paintSize);
        const int sphereVisible = sorterBenchVisible(view);
        std::printf("   %4d x %4d flat:   %7.1f / %7.1f ms  (%d pictures drawn)\n", paintSize.width(),
                    paintSize.height(), flatBest, flatMean, flatVisible);
        std::printf("   %4d x %4d sphere: %7.1f / %7.1f ms  (%d pictures drawn)\n", paintSize.width(),
                    paintSize.height(), sphereBest, sphereMean, sphereVisible);
    }
    // The loader thread still decodes the 500 × 500 versions the sort asked for: it ends
    // before the files go.
    ETImageCacheThread::shutDownInstance();
    return 0;
}
