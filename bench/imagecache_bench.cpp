// A folder of generated JPEGs shown as a picture list shows it: every photo comes from the
// item registry and asks the image cache for its thumbnail (request mode 2), and the loader
// thread decodes them in the background. Measured: the time until every thumbnail is in the
// cache, and the GUI thread's longest stall meanwhile (a 1 ms timer on the GUI thread notes
// the largest gap between its ticks; the goal is below 100 ms). For comparison the same files
// through `djpeg -scale 1/8` (one process per file, one after the other, as the thread works)
// in the same run.
//
//   imagecache_bench [file-count [width height]]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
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
#include <QTimer>

#include <algorithm>
#include <cstdio>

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
