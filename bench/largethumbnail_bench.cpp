// Thumbnails (120 by 120, what a folder view asks for) and the 500-pixel picture of the
// image cache from a generated 8000 by 6000 PNG and TIFF, through the program's thumbnail
// chain (ETImageLoader::loadThumbnail), against `vipsthumbnail -s 120` and `-s 500` on the
// same file in the same run. Each reading is a process of its own, for both, so that time
// (wall clock) and memory (peak resident set) are measured alike; the program's side is
// this executable started again with --read. The median of the runs is printed with the
// smallest and largest run and the ratios ours / vipsthumbnail.
//
//   largethumbnail_bench [runs]

#include "benchsetup.h"
#include "items/etimageloader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char **environ;

namespace {

struct LargeThumbnailRun
{
    double milliseconds = -1;
    double megabytes = -1;
};

// A camera-like picture: gradients with grain, so that the files are of a real picture's size.
QImage largeThumbnailPicture()
{
    QImage picture(8000, 6000, QImage::Format_RGB32);
    quint32 noise = 12345u;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            line[x] = qRgb((x / 32 + grain) % 256, (y / 24 + grain) % 256, ((x + y) / 64 + grain) % 256);
        }
    }
    return picture;
}

// One process to its end: wall time and peak resident memory, or -1 when it failed.
LargeThumbnailRun largeThumbnailSpawn(const QStringList &command)
{
    std::vector<QByteArray> arguments;
    for (const QString &argument : command)
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command.join(QLatin1Char(' '))));
        return {};
    }
    return {timer.nsecsElapsed() / 1e6, usage.ru_maxrss / 1024.0};
}

void largeThumbnailReport(const char *label, const std::vector<LargeThumbnailRun> &ours,
                          const std::vector<LargeThumbnailRun> &theirs)
{
    std::vector<double> ourTimes, theirTimes, ourMemory, theirMemory;
    for (const LargeThumbnailRun &run : ours) {
        ourTimes.push_back(run.milliseconds);
        ourMemory.push_back(run.megabytes);
    }
    for (const LargeThumbnailRun &run : theirs) {
        theirTimes.push_back(run.milliseconds);
        theirMemory.push_back(run.megabytes);
    }
    const auto [ourMin, ourMax] = std::minmax_element(ourTimes.begin(), ourTimes.end());
    const auto [theirMin, theirMax] = std::minmax_element(theirTimes.begin(), theirTimes.end());
    const double ourTime = benchMedian(ourTimes), theirTime = benchMedian(theirTimes);
    const double ourPeak = benchMedian(ourMemory), theirPeak = benchMedian(theirMemory);
    std::printf("%-24s ours %7.1f ms (%.1f-%.1f) %6.1f MB | vipsthumbnail %7.1f ms (%.1f-%.1f) %6.1f MB | "
                "ratio time %.2f memory %.2f\n",
                label, ourTime, *ourMin, *ourMax, ourPeak, theirTime, *theirMin, *theirMax, theirPeak,
                ourTime / theirTime, ourPeak / theirPeak);
}

// The child: one thumbnail of the file at the size, as the program's chain reads it.
int largeThumbnailRead(const QString &file, int side)
{
    const QImage thumbnail = ETImageLoader::loadThumbnail(QFileInfo(file), QSize(side, side));
    if (thumbnail.isNull() || std::max(thumbnail.width(), thumbnail.height()) != side) {
        std::fprintf(stderr, "unexpected thumbnail of %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    // The children do the work; the parent stays small, as a process's peak memory counts
    // the memory of the process that started it.
    if (argc == 4 && QByteArray(argv[1]) == "--read") {
        QGuiApplication app(argc, argv);
        return largeThumbnailRead(QFile::decodeName(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 4 && QByteArray(argv[1]) == "--write") {
        QGuiApplication app(argc, argv);
        const QImage picture = largeThumbnailPicture();
        return QImageWriter(QFile::decodeName(argv[2])).write(picture)
                       && QImageWriter(QFile::decodeName(argv[3])).write(picture)
                   ? 0
                   : 1;
    }
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail not found (libvips-tools)\n");
        return 1;
    }
    QTemporaryDir folder;
    std::printf("generating a PNG and a TIFF of 8000 x 6000 pixels ...\n");
    const QString png = folder.filePath(QStringLiteral("large.png"));
    const QString tiff = folder.filePath(QStringLiteral("large.tif"));
    const QString self = QCoreApplication::applicationFilePath();
    if (!folder.isValid() || largeThumbnailSpawn({self, QStringLiteral("--write"), png, tiff}).milliseconds < 0) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    std::printf("PNG %lld bytes, TIFF %lld bytes, %d runs each, interleaved\n", QFileInfo(png).size(),
                QFileInfo(tiff).size(), runs);
    for (const QString &file : {png, tiff}) {
        for (const int side : {120, 500}) {
            const QStringList ourCommand{self, QStringLiteral("--read"), file, QString::number(side)};
            const QStringList theirCommand{vips, QStringLiteral("-s"), QString::number(side), QStringLiteral("-o"),
                                           folder.filePath(QStringLiteral("tn_%s.jpg")), file};
            // Once each to warm the page cache.
            largeThumbnailSpawn(ourCommand);
            largeThumbnailSpawn(theirCommand);
            std::vector<LargeThumbnailRun> ours, theirs;
            for (int run = 0; run < runs; ++run) {
                ours.push_back(largeThumbnailSpawn(ourCommand));
                theirs.push_back(largeThumbnailSpawn(theirCommand));
            }
            const QByteArray label =
                (QFileInfo(file).suffix().toUpper() + QStringLiteral(" to %1 px").arg(side)).toLatin1();
            largeThumbnailReport(label.constData(), ours, theirs);
        }
    }
    return 0;
}
