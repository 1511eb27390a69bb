// Order preparation of photo prints: 200 generated 12-megapixel photos (mixed portrait and
// landscape) prepared as 10 x 15 prints (upright, cut to 3:2, scaled to 1800 pixels high,
// turned back, JPEG quality 75 with EXIF), against `vipsthumbnail --size x1800` with
// quality 75 over the same files; printed as a ratio. Then 50 image areas of 24-megapixel
// photos (a 20 x 15 cm frame showing the whole picture) rendered and saved: milliseconds
// per area.
//
//   cmake --build build --target preparation_bench && build/bench/preparation_bench [prints [areas]]

#include "benchsetup.h"
#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagemetadata.h"
#include "items/etitemregistry.h"
#include "order/etoptimizejobarea.h"
#include "order/etoptimizejobimages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a picture from its number alone, so equal numbers give equal pixels. The number turns the
// hues in steps of 37 degrees: picture 10 starts at 370 % 360 = 10 and ends at 520 % 360 = 160.
QImage preparationBenchPicture(const QSize &size, int number)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((number * 37) % 360, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((number * 37 + 150) % 360, 200, 110));
    painter.fillRect(picture.rect(), gradient);
    painter.fillRect(QRect(size.width() / 10, size.height() / 10, size.width() / 5, size.height() / 5), Qt::black);
    return picture;
}

// Appends the paths in number order and stops at the first failed save, leaving the earlier names
// in the list. A count of zero or less writes nothing and still returns true.
bool preparationBenchFiles(const QString &folder, int count, const QSize &landscape, QStringList &files)
{
    for (int n = 0; n < count; ++n) {
        // Numbers 0, 3, 6 and so on are portrait: 67 of 200.
        const QSize size = n % 3 == 0 ? landscape.transposed() : landscape;
        const QString name = folder + QStringLiteral("/%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
        if (!preparationBenchPicture(size, n).save(name, "JPEG", 90))
            return false;
        files.append(name);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before QGuiApplication is constructed, because the constructor picks the platform
    // plugin.
    setBenchOffscreenUnlessSet();
    QGuiApplication application(argc, argv);
    const int prints = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int areas = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    // Each folder is deleted with its object when main returns, on the error paths too.
    QTemporaryDir photos;
    QTemporaryDir pool;
    QTemporaryDir vips;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));

    std::printf("generating %d photos of 12 megapixels ...\n", prints);
    QStringList files;
    if (!preparationBenchFiles(photos.path(), prints, QSize(4000, 3000), files)) {
        std::fprintf(stderr, "could not write the photos\n");
        return 1;
    }

    // Generating the photos is left out of this time; lookup, rendering, saving and emptying the
    // cache are in it.
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < files.size(); ++n) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(files.at(n)));
        ETImageMetaData metadata;
        // fullImage has finished before renderPrint starts, so renderPrint receives metadata as
        // fullImage left it.
        const QImage print =
            ETOptimizeJobImages::renderPrint(photo->fullImage(&metadata, 5), 2, 1800, 0, &metadata);
        ETExifInfo exif;
        exif.orientation = 5;
        if (!ETFileHandler().saveQImageAsJPEG(print, QFileInfo(pool.filePath(QStringLiteral("I_%1.jpg").arg(n))), exif)) {
            std::fprintf(stderr, "print %d failed\n", n);
            return 1;
        }
        // Emptied inside the timed loop, so its cost counts here. One 4000 x 3000 picture at 32
        // bits a pixel is 48 million bytes, too much to keep for every photo.
        ETImageCache::instance()->clearAll();
    }
    const double ours = timer.nsecsElapsed() / 1e9;
    std::printf("lumo prints:       %d in %.2f s (%.1f ms each)\n", prints, ours, ours * 1000 / prints);

    // The path is empty when the program is not found; the comparison is then skipped and the run
    // goes on with the areas.
    const QString vipsthumbnail = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (!vipsthumbnail.isEmpty()) {
        // vipsthumbnail itself replaces %s with each input's base name. One process takes all
        // files, so its start-up is counted once.
        QStringList arguments = {QStringLiteral("--size"), QStringLiteral("x1800"), QStringLiteral("-o"),
                                 vips.path() + QStringLiteral("/%s_t.jpg[Q=75]")};
        arguments.append(files);
        QProcess process;
        timer.restart();
        process.start(vipsthumbnail, arguments);
        // -1 waits without limit; the default would give up after 30 seconds.
        process.waitForFinished(-1);
        const double theirs = timer.nsecsElapsed() / 1e9;
        std::printf("vipsthumbnail:     %d in %.2f s (%.1f ms each)\n", prints, theirs, theirs * 1000 / prints);
        // Above 1 means slower than vipsthumbnail: 12 s against 10 s prints 1.20.
        std::printf("ratio lumo / vips: %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    } else {
        std::printf("vipsthumbnail not found: no comparison\n");
    }

    std::printf("generating %d photos of 24 megapixels ...\n", areas);
    // A folder of its own, since the file names start again at 0000.jpg and would overwrite the
    // first set.
    QTemporaryDir large;
    QStringList largeFiles;
    if (!preparationBenchFiles(large.path(), areas, QSize(6000, 4000), largeFiles)) {
        std::fprintf(stderr, "could not write the photos\n");
        return 1;
    }
    double total = 0;
    for (int n = 0; n < largeFiles.size(); ++n) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(largeFiles.at(n)));
        const QSize size = photo->imageSize();
        // A frame of 2000 page units (20 cm) on the long side, the whole picture shown.
        const double zoom = 2000.0 / qMax(size.width(), size.height());
        // For 6000 x 4000 pixels the zoom is 1/3 and the frame 2000 x 1333; a portrait photo gives
        // 1333 x 2000.
        const QRect frame(100, 100, qRound(size.width() * zoom), qRound(size.height() * zoom));
        // Restarted for each area, after the lookup and the size query, so neither is counted.
        timer.restart();
        QRect printRect;
        const QImage rendered = ETOptimizeJobArea::renderArea(photo, frame, QPoint(0, 0), zoom, false, false,
                                                              &printRect, nullptr);
        ETExifInfo exif;
        exif.orientation = 1;
        if (!ETFileHandler().saveQImageAsJPEG(rendered, QFileInfo(pool.filePath(QStringLiteral("A_%1.jpg").arg(n))), exif)) {
            std::fprintf(stderr, "area %d failed\n", n);
            return 1;
        }
        // Added before the cache is emptied, so unlike in the print loop that cost stays out.
        total += timer.nsecsElapsed() / 1e6;
        ETImageCache::instance()->clearAll();
    }
    std::printf("image areas:       %d, %.1f ms per area\n", areas, areas > 0 ? total / areas : 0.0);
    return 0;
}
