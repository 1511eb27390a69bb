// A folder of generated 12-megapixel JPEGs opened in the thumbnail list, as the picture
// panel opens it: the list model loads the folder, the icon view shows it. Measured: the
// time until the first screenful of thumbnails is painted (every visible cell painted after
// its thumbnail arrived), the time until every thumbnail is in the cache, and the GUI
// thread's longest stall meanwhile (a 1 ms timer notes the largest gap between its ticks;
// the goal is below 100 ms). For comparison `vipsthumbnail` makes 120-pixel thumbnails of
// the same files in the same run.
//
// Ten different pictures are encoded; the folder holds hard links to them, so that two
// thousand 12-megapixel files do not fill the disk. With --latin1 the files are named in
// Latin-1 ("K\xe4se0001.jpg"), which the program opens through aliases.
//
//   imagelist_bench [--latin1] [file-count [width height]]
//   imagelist_bench --latin1 20000 64 48     (the listing of 20 000 such names)

#include "benchsetup.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"
#include "platform/jpegcodec/etjpegencoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kListBenchVariants = 10;
constexpr int kListBenchWaitMs = 900000;

bool listBenchGenerate(const QString &folder, int count, QSize size, bool latin1)
{
    QStringList variants;
    for (int v = 0; v < kListBenchVariants; ++v) {
        QImage picture(size, QImage::Format_RGB32);
        quint32 noise = 991u + quint32(v);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 28);
                line[x] = qRgb((x / 16 + v * 25 + grain) % 256, (y / 12 + grain) % 256, ((x / 7) ^ (y / 5)) % 256);
            }
        }
        ETJpegEncoder encoder;
        encoder.setQuality(90);
        const QByteArray bytes = encoder.encode(picture);
        const QString path = QStringLiteral("%1/variant%2.bin").arg(folder).arg(v);
        QFile file(path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        variants.append(path);
    }
    QDir().mkpath(folder + QStringLiteral("/pictures"));
    for (int n = 0; n < count; ++n) {
        const QByteArray number = QByteArray::number(n).rightJustified(4, '0');
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/pictures/"))
            + (latin1 ? QByteArray("K\xe4se") + number : QByteArray("IMG_") + number) + ".jpg";
        if (::link(QFile::encodeName(variants.at(n % kListBenchVariants)).constData(), path.constData()) != 0)
            return false;
    }
    return true;
}

struct ListBenchResult
{
    double loadMs = 0;
    double firstScreenMs = 0;
    double allCachedMs = 0;
    double longestStallMs = 0;
    int visibleCells = 0;
};

ListBenchResult listBenchRun(const QString &folder, int count)
{
    ListBenchResult result;
    ETImageListModel model(ETImageListModel::DragEnabled);
    ETImageListView view(nullptr, 0);
    view.setModel(&model);
    QObject::connect(&model, &ETImageListModel::iconsResized, &view, &ETImageListView::iconsResized);
    view.resize(380, 500);
    view.show();

    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    int arrived = 0;
    bool firstScreenDone = false;
    auto visiblePhotos = [&] {
        QList<ETImage *> photos;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            if (!view.viewport()->rect().intersects(view.visualRect(index)))
                continue;
            photos.append(model.images().at(row));
        }
        return photos;
    };
    // After every paint of the grid: are all visible cells real thumbnails now?
    QTimer paintCheck;
    paintCheck.setInterval(0);
    QObject::connect(&paintCheck, &QTimer::timeout, &loop, [&] {
        if (firstScreenDone)
            return;
        const QList<ETImage *> photos = visiblePhotos();
        if (photos.isEmpty())
            return;
        for (ETImage *photo : photos) {
            if (!ETImageCache::instance()->contains(photo, ETImageCacheThumbnail))
                return;
        }
        // Painted at the next event loop turn: the repaints of the arrivals are queued
        // before this check.
        view.viewport()->repaint();
        result.firstScreenMs = total.nsecsElapsed() / 1e6;
        result.visibleCells = int(photos.size());
        firstScreenDone = true;
    });

    total.start();
    sinceTick.start();
    ticks.start();
    model.loadDirectory(folder);
    // The folder is read away from the window's thread; the ticks go on meanwhile.
    QEventLoop listed;
    QObject::connect(&model, &ETImageListModel::directoryLoaded, &listed, &QEventLoop::quit);
    if (model.isLoading())
        listed.exec();
    result.loadMs = total.nsecsElapsed() / 1e6;
    for (ETImage *photo : model.images()) {
        QObject::connect(photo, &ETImage::imageDataChanged, &loop, [&](ETImage *, ETImageCacheSizeDescription) {
            if (++arrived >= count && firstScreenDone)
                loop.quit();
        });
    }
    paintCheck.start();
    QTimer::singleShot(kListBenchWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    result.allCachedMs = total.nsecsElapsed() / 1e6;
    if (arrived < count)
        std::fprintf(stderr, "only %d of %d thumbnails arrived\n", arrived, count);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The aliases of names in other bytes go into a data folder of the run's own.
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    QApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    QStringList arguments = app.arguments().mid(1);
    const bool latin1 = arguments.removeAll(QStringLiteral("--latin1")) > 0;
    const int count = arguments.size() > 0 ? arguments.at(0).toInt() : 2000;
    const QSize size = arguments.size() > 2 ? QSize(arguments.at(1).toInt(), arguments.at(2).toInt()) : QSize(4000, 3000);
    QTemporaryDir folder;
    std::printf("generating %d JPEGs of %d x %d pixels%s ...\n", count, size.width(), size.height(),
                latin1 ? " named in Latin-1" : "");
    if (count <= 0 || size.isEmpty() || !folder.isValid() || !listBenchGenerate(folder.path(), count, size, latin1)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    const QString pictures = folder.path() + QStringLiteral("/pictures");
    std::printf("file size: %lld bytes each\n", QFileInfo(folder.path() + QStringLiteral("/variant0.bin")).size());

    ListBenchResult worst;
    ListBenchResult best;
    best.allCachedMs = 1e300;
    for (int run = 0; run < 2; ++run) {
        ETImageCache::resetForTests();
        ETItemRegistry::resetForTests();
        const ListBenchResult result = listBenchRun(pictures, count);
        if (result.allCachedMs < best.allCachedMs)
            best = result;
        worst.longestStallMs = std::max(worst.longestStallMs, result.longestStallMs);
        worst.loadMs = std::max(worst.loadMs, result.loadMs);
    }
    std::printf("folder listed and requests queued: %9.1f ms (worst of 2)\n", worst.loadMs);
    std::printf("first screenful (%d cells) painted: %9.1f ms (best run)\n", best.visibleCells, best.firstScreenMs);
    std::printf("all %d thumbnails in the cache:  %9.1f ms (%.2f ms per picture, best of 2)\n", count,
                best.allCachedMs, best.allCachedMs / count);
    std::printf("longest GUI stall:                 %9.1f ms (worst of 2; goal < 100 ms: %s)\n", worst.longestStallMs,
                worst.longestStallMs < 100 ? "met" : "MISSED");
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    // Such names are the program's matter; the comparison is of the thumbnails.
    if (latin1)
        return 0;
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail not found (libvips-tools)\n");
        return 0;
    }
    QTemporaryDir out;
    const double theirs = benchVipsThumbnailMilliseconds(vips, QStringLiteral("120"), out.path() + QStringLiteral("/%s.jpg"),
                                                         benchJpegFiles(pictures));
    std::printf("vipsthumbnail --size=120:          %9.1f ms (%.2f ms per picture)  ratio ours/vips = %.2f\n", theirs,
                theirs / count, best.allCachedMs / theirs);
    return 0;
}
