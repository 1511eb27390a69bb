// Thumbnails of generated 12-megapixel JPEGs through the program's thumbnail chain
// (ETImageLoader::loadThumbnail at 120 by 120, what a folder view asks for), against
// `djpeg -scale 1/8` (one process per file, as the tool works) and `vipsthumbnail -s 120`
// (one process for all files) on the same files in the same run. All read a warm page cache.
//
//   thumbnail_bench [file-count]

#include "benchsetup.h"
#include "items/etimageloader.h"
#include "platform/jpegcodec/etjpegencoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kThumbnailBenchVariants = 10;

// A camera-like picture of 4000 by 3000 pixels: gradients with texture and grain, so that the
// files are of a camera's size (a few MB at quality 90). Ten variants, each written as often
// as needed.
bool thumbnailBenchGenerate(const QString &folder, int count, QStringList &files)
{
    QList<QByteArray> variants;
    for (int v = 0; v < kThumbnailBenchVariants; ++v) {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        quint32 noise = 12345u + quint32(v);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 27);
                line[x] = qRgb((x / 16 + v * 20 + grain) % 256, (y / 12 + grain) % 256, ((x ^ y) * (v + 1)) % 256);
            }
        }
        ETJpegEncoder encoder;
        encoder.setQuality(90);
        variants.append(encoder.encode(picture));
        if (variants.last().isEmpty())
            return false;
    }
    for (int n = 0; n < count; ++n) {
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(n, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(variants.at(n % kThumbnailBenchVariants)) < 0)
            return false;
        files.append(path);
    }
    return true;
}

double thumbnailBenchOurs(const QStringList &files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(120, 120));
        if (thumbnail.width() != 120)
            std::fprintf(stderr, "unexpected thumbnail of %s\n", qPrintable(file));
    }
    return timer.nsecsElapsed() / 1e6;
}

double thumbnailBenchVips(const QString &vips, const QString &folder, const QStringList &files)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(vips, QStringList{QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-o"),
                                    folder + QStringLiteral("/tn_%s.jpg")}
                            + files);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    QTemporaryDir folder;
    QStringList files;
    std::printf("generating %d JPEGs of 4000 x 3000 pixels ...\n", count);
    if (count <= 0 || !folder.isValid() || !thumbnailBenchGenerate(folder.path(), count, files)) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    std::printf("file size: %lld bytes each (first)\n", QFileInfo(files.first()).size());
    // Warm the page cache and the loaders once.
    thumbnailBenchOurs(files);

    double ours = 1e300, theirs = 1e300, vipsTime = 1e300;
    for (int run = 0; run < 3; ++run) {
        ours = std::min(ours, thumbnailBenchOurs(files));
        if (!djpeg.isEmpty())
            theirs = std::min(theirs, benchDjpegMilliseconds(djpeg, files));
        if (!vips.isEmpty())
            vipsTime = std::min(vipsTime, thumbnailBenchVips(vips, folder.path(), files));
    }
    std::printf("loadThumbnail 120x120:  %9.1f ms  (%.2f ms per file)\n", ours, ours / count);
    if (!djpeg.isEmpty())
        std::printf("djpeg -scale 1/8:       %9.1f ms  (%.2f ms per file)  ratio ours/djpeg = %.2f\n", theirs,
                    theirs / count, ours / theirs);
    else
        std::printf("djpeg not found (libjpeg-turbo-progs)\n");
    if (!vips.isEmpty())
        std::printf("vipsthumbnail -s 120:   %9.1f ms  (%.2f ms per file)  ratio ours/vipsthumbnail = %.2f\n",
                    vipsTime, vipsTime / count, ours / vipsTime);
    else
        std::printf("vipsthumbnail not found (libvips-tools)\n");
    return 0;
}
