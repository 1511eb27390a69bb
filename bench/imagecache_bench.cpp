// A folder of generated JPEGs shown as a picture list shows it: every photo comes from the
// item registry and asks the image cache for its thumbnail (request mode 2), and the loader
// thread decodes them in the background. Measured: the time until every thumbnail is in the
// cache, and the GUI thread's longest stall meanwhile (a 1 ms timer on the GUI thread notes
// the largest gap between its ticks; the goal is below 100 ms). For comparison the same files
// through `djpeg -scale 1/8` (one process per file, one after the other, as the thread works)
// in the same run.
//
// Then a good JPEG asked for after pictures whose decode takes long, as at one paint, top
// first: three of a share's folder that wait for their files (a share that answers after
// seconds), then three of its own folder that keep a processor busy (hostile files), each for
// the given time, made so through the loader thread's decode hook. Measured: the time until the good
// thumbnail is in the cache; the time until a second folder's good JPEG, asked for later,
// is, asked for 100 ms after the first; and how long the loader thread's end takes while a
// decode waits for its file.
//
// Last, a share's folder of many small pictures of which one in twenty does not answer: the
// time and processor time until every file that answers has come, and the processor time
// while the others wait.
//
//   imagecache_bench [file-count [width height [slow-ms [held-folder-count]]]]

#include "benchsetup.h"
#include "helddecodes.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etitemregistry.h"
#include "platform/jpegcodec/etjpegencoder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

constexpr int kCacheBenchVariants = 10;
constexpr int kCacheBenchWaitMs = 600000;

// Camera-like pictures (gradients, texture, grain) at quality 90, ten variants written as
// often as needed.
bool cacheBenchGenerate(const QString &folder, int count, QSize size, QStringList &files)
{
    QList<QByteArray> variants;
    for (int v = 0; v < kCacheBenchVariants; ++v) {
        QImage picture(size, QImage::Format_RGB32);
        quint32 noise = 777u + quint32(v);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 27);
                line[x] = qRgb((x / 12 + v * 25 + grain) % 256, (y / 9 + grain) % 256, ((x | y) * (v + 3)) % 256);
            }
        }
        ETJpegEncoder encoder;
        encoder.setQuality(90);
        variants.append(encoder.encode(picture));
        if (variants.last().isEmpty())
            return false;
    }
    for (int n = 0; n < count; ++n) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(n, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(variants.at(n % kCacheBenchVariants)) < 0)
            return false;
        files.append(path);
    }
    return true;
}

struct CacheBenchResult
{
    double totalMs = 0;
    // The GUI thread making the photos and asking for every thumbnail, in one go.
    double requestMs = 0;
    double longestStallMs = 0;
    int arrived = 0;
};

CacheBenchResult cacheBenchThumbnails(const QStringList &files)
{
    CacheBenchResult result;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QSet<ETImage *> waiting;
    total.start();
    sinceTick.start();
    ticks.start();
    // What a list view does: the photos of the folder, then one thumbnail request per row.
    QList<ETImage *> photos;
    for (const QString &file : files) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
        photos.append(photo);
        waiting.insert(photo);
        QObject::connect(photo, &ETImage::imageDataChanged, &loop,
                         [&waiting, &loop, &result](ETImage *arrived, ETImageCacheSizeDescription) {
                             if (waiting.remove(arrived)) {
                                 ++result.arrived;
                                 if (waiting.isEmpty())
                                     loop.quit();
                             }
                         });
    }
    for (ETImage *photo : photos)
        photo->thumbnail(2);
    result.requestMs = total.nsecsElapsed() / 1e6;
    QTimer::singleShot(kCacheBenchWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    result.totalMs = total.nsecsElapsed() / 1e6;
    return result;
}

// Waits for the photo's thumbnail to be in the cache; the milliseconds since the timer's
// start, or -1 when it did not come within the bench's wait.
double cacheBenchWaitFor(ETImage *photo, const QElapsedTimer &since)
{
    QEventLoop loop;
    QObject::connect(photo, &ETImage::imageDataChanged, &loop, [&loop](ETImage *, ETImageCacheSizeDescription sizeClass) {
        if (sizeClass == ETImageCacheThumbnail)
            loop.quit();
    });
    if (!ETImageCache::instance()->contains(photo, ETImageCacheThumbnail)) {
        QTimer::singleShot(kCacheBenchWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ETImageCache::instance()->contains(photo, ETImageCacheThumbnail) ? since.nsecsElapsed() / 1e6 : -1;
}

// The decode hook that makes the files named "wait_*" wait and those named "busy_*" keep a
// processor busy for the given time; the others pass at once.
void cacheBenchSlowDecodes(int slowMs)
{
    ETImageCacheThread::setDecodeHookForTests([slowMs](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("wait_"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
        } else if (name.startsWith(QLatin1String("busy_"))) {
            QElapsedTimer busy;
            busy.start();
            std::atomic<quint64> spin{0};
            while (busy.elapsed() < slowMs)
                spin.fetch_add(1, std::memory_order_relaxed);
        }
    });
}

void cacheBenchBehindSlowOnes(const QString &source, int slowMs)
{
    QTemporaryDir share;
    QTemporaryDir first;
    QTemporaryDir second;
    // A share's folder shown above, then the customer's folder: three hostile files and a good one.
    QStringList shareFiles;
    QStringList firstFiles;
    for (int n = 1; n <= 3; ++n) {
        shareFiles.append(share.filePath(QStringLiteral("wait_%1.jpg").arg(n)));
        firstFiles.append(first.filePath(QStringLiteral("busy_%1.jpg").arg(n)));
    }
    firstFiles.append(first.filePath(QStringLiteral("good.jpg")));
    for (const QString &file : shareFiles + firstFiles)
        QFile::copy(source, file);
    QFile::copy(source, second.filePath(QStringLiteral("other.jpg")));

    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    cacheBenchSlowDecodes(slowMs);
    QElapsedTimer since;
    since.start();
    // One paint of the lists, top first.
    for (const QString &file : shareFiles + firstFiles)
        ETItemRegistry::imageForFile(QFileInfo(file))->thumbnail(2);
    ETImage *good = ETItemRegistry::imageForFile(QFileInfo(first.filePath(QStringLiteral("good.jpg"))));
    // The customer opens another folder while the first one's are decoded.
    QEventLoop meanwhile;
    QTimer::singleShot(100, &meanwhile, &QEventLoop::quit);
    meanwhile.exec();
    QElapsedTimer secondSince;
    secondSince.start();
    ETImage *other = ETItemRegistry::imageForFile(QFileInfo(second.filePath(QStringLiteral("other.jpg"))));
    other->thumbnail(2);
    const double otherMs = cacheBenchWaitFor(other, secondSince);
    const double goodMs = cacheBenchWaitFor(good, since);
    std::printf("a good JPEG asked for after 3 decodes that wait (another folder) and 3 that are busy (its folder),"
                " %d ms each:\n",
                slowMs);
    std::printf("  its thumbnail in the cache after      %9.1f ms\n", goodMs);
    std::printf("  another folder's, asked for 100 ms later: %9.1f ms after it was asked for\n", otherMs);

    // The end while a decode waits for its file.
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImage *waiting = ETItemRegistry::imageForFile(QFileInfo(shareFiles.first()));
    waiting->thumbnail(2);
    // Long enough for the decode to have begun.
    QThread::msleep(50);
    QElapsedTimer end;
    end.start();
    ETImageCacheThread::shutDownInstance();
    std::printf("  the loader thread's end while a decode waits: %9.1f ms\n", end.nsecsElapsed() / 1e6);
    // Whatever is left behind has ended before the next round.
    QThread::msleep(ulong(slowMs) + 100);
    ETImageCacheThread::setDecodeHookForTests({});
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
}

// A share's folder of small pictures of which one in twenty does not answer (held by the
// decode hook until the end), all asked for at once as a list does: the time until every
// file that answers has its thumbnail and the processor time the program took meanwhile, then
// the processor time of two idle seconds while the others still wait.
void cacheBenchManyHeld(int count)
{
    QTemporaryDir share;
    QImage small(160, 120, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const QString source = share.filePath(QStringLiteral("small.jpg"));
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(ETJpegEncoder().encode(small)) <= 0) {
        std::fprintf(stderr, "could not write the picture\n");
        return;
    }
    sourceFile.close();
    QStringList files;
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("%1_%2.jpg").arg(n % 20 == 7 ? QStringLiteral("held") : QStringLiteral("ok"))
                                 .arg(n, 5, 10, QLatin1Char('0'));
        files.append(share.filePath(name));
        if (!QFile::copy(source, files.last())) {
            std::fprintf(stderr, "could not copy the pictures\n");
            return;
        }
    }
    ETImageCacheThread::setLimitsForTests(ETImageDecodeLimits{0, 50, 8});
    ETImageCacheThread::resetForTests();
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    // Let go, and waited for until no decoder is left, when it goes.
    std::optional<HeldDecodes> held;
    held.emplace([](const QString &path) { return QFileInfo(path).fileName().startsWith(QLatin1String("held_")); });
    QSet<ETImage *> waiting;
    QEventLoop loop;
    QList<ETImage *> photos;
    for (const QString &file : std::as_const(files)) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
        photos.append(photo);
        if (QFileInfo(file).fileName().startsWith(QLatin1String("ok_")))
            waiting.insert(photo);
        QObject::connect(photo, &ETImage::imageDataChanged, &loop,
                         [&waiting, &loop](ETImage *arrived, ETImageCacheSizeDescription sizeClass) {
                             // Told that it does not answer is not having come.
                             if (sizeClass == ETImageCacheThumbnail &&
                                 ETImageCache::instance()->contains(arrived, ETImageCacheThumbnail) &&
                                 waiting.remove(arrived) && waiting.isEmpty())
                                 loop.quit();
                         });
    }
    const double processorBefore = benchCpuSeconds() * 1e3;
    QElapsedTimer since;
    since.start();
    for (ETImage *photo : std::as_const(photos))
        photo->thumbnail(2);
    QTimer::singleShot(kCacheBenchWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double allMs = since.nsecsElapsed() / 1e6;
    const double processorMs = benchCpuSeconds() * 1e3 - processorBefore;
    const double idleBefore = benchCpuSeconds() * 1e3;
    QEventLoop idle;
    QTimer::singleShot(2000, &idle, &QEventLoop::quit);
    idle.exec();
    const double idleMs = benchCpuSeconds() * 1e3 - idleBefore;
    std::printf("%d pictures of a share, one in twenty not answering (patience 50 ms):\n", count);
    std::printf("  every answering thumbnail in the cache after %9.1f ms, processor time %9.1f ms\n", allMs,
                processorMs);
    if (!waiting.isEmpty())
        std::printf("  NOT ALL CAME: %lld of the answering pictures missing\n", qlonglong(waiting.size()));
    std::printf("  processor time of two idle seconds while the others wait: %9.1f ms (%d reads waiting)\n", idleMs,
                ETImageCacheThread::instance()->decodesWaitingForFiles());
    ETImageCacheThread::shutDownInstance();
    held.reset();
    ETImageCacheThread::setLimitsForTests({});
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The shipped "not ready" picture, which the cache answers with meanwhile.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const QSize size = argc > 3 ? QSize(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) : QSize(3000, 2000);
    QTemporaryDir folder;
    QStringList files;
    std::printf("generating %d JPEGs of %d x %d pixels ...\n", count, size.width(), size.height());
    if (count <= 0 || size.isEmpty() || !folder.isValid() || !cacheBenchGenerate(folder.path(), count, size, files)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    std::printf("file size: %lld bytes each (first)\n", QFileInfo(files.first()).size());
    // Warm the page cache and the loaders once, through a cache that is thrown away.
    cacheBenchThumbnails(files);

    CacheBenchResult best;
    best.totalMs = 1e300;
    double longestStall = 0;
    double longestRequest = 0;
    for (int run = 0; run < 3; ++run) {
        ETImageCache::resetForTests();
        ETItemRegistry::resetForTests();
        const CacheBenchResult result = cacheBenchThumbnails(files);
        if (result.arrived != count) {
            std::fprintf(stderr, "only %d of %d thumbnails arrived\n", result.arrived, count);
            return 1;
        }
        if (result.totalMs < best.totalMs)
            best = result;
        longestStall = std::max(longestStall, result.longestStallMs);
        longestRequest = std::max(longestRequest, result.requestMs);
    }
    std::printf("all %d thumbnails in the cache: %9.1f ms  (%.2f ms per picture, best of 3)\n", count, best.totalMs,
                best.totalMs / count);
    std::printf("longest GUI stall:            %9.1f ms  (worst of 3; goal < 100 ms: %s)\n", longestStall,
                longestStall < 100 ? "met" : "MISSED");
    std::printf("  of which the %d photos and requests made at once: %.1f ms (worst of 3)\n", count, longestRequest);
    cacheBenchBehindSlowOnes(files.first(), argc > 4 ? QByteArray(argv[4]).toInt() : 2000);
    cacheBenchManyHeld(argc > 5 ? QByteArray(argv[5]).toInt() : 2000);
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        std::printf("djpeg not found (libjpeg-turbo-progs)\n");
        return 0;
    }
    double theirs = 1e300;
    for (int run = 0; run < 3; ++run)
        theirs = std::min(theirs, benchDjpegMilliseconds(djpeg, files));
    std::printf("djpeg -scale 1/8:             %9.1f ms  (%.2f ms per picture)  ratio ours/djpeg = %.2f\n", theirs,
                theirs / count, best.totalMs / theirs);
    return 0;
}
