// Thumbnails (120 by 120, what a folder view asks for) and the 500-pixel picture of the
// image cache, through the program's thumbnail chain (ETImageLoader::loadThumbnail), against
// `vipsthumbnail -s 120` and `-s 500` on the same file in the same run; and the whole
// picture as the image loaders read it (ETImageLoader::load) for the pictures at the pixel
// bound, against the memory of one 8-bit copy of its pixels. The files:
// - a camera-like 8000 by 6000 picture as PNG, as uncompressed TIFF, and as the LZW and
//   deflated TIFFs of cameras and scanners (written by vips, with the horizontal predictor);
// - pictures within the pixel bound of the kinds that cost past it once, of zero pixels
//   (a megabyte or two on disk): 1 000 000 by 268 RGBA as PNG and deflated TIFF, 16384 by
//   16383 RGBA of 16 bits as deflated TIFF, 16384 by 16384 RGB in deflated tiles, and 16000
//   by 16000 interlaced PNGs, RGBA of 16 bits and RGB of 8.
// Each reading is a process of its own, for both, so that time (wall clock) and memory (peak
// resident set) are measured alike; the program's side is this executable started again
// with --read or --load. The median of the runs is printed with the smallest and largest run
// and the ratios ours / vipsthumbnail (or ours / the 8-bit copy).
//
//   largethumbnail_bench [runs] [part of the files' names, to measure only those]

#include "benchsetup.h"
#include "items/etimageloader.h"
#include "tifffixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct LargeThumbnailRun
{
    double milliseconds = -1;
    double megabytes = -1;
};

struct LargeThumbnailFile
{
    QString name;
    QSize size;
    bool whole; // the whole picture is read as well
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

// A PNG of zero pixels, channels of 8 or 16 bits, plain or interlaced (Adam7: seven passes of
// every so many pixels of every so many rows).
QByteArray largeThumbnailZeroPng(QSize size, int channels, int bits, bool interlaced)
{
    const quint64 pixelBytes = quint64(channels) * quint64(bits / 8);
    const auto rowsBytes = [pixelBytes](quint64 rows, quint64 columns) {
        return rows > 0 && columns > 0 ? rows * (1 + columns * pixelBytes) : 0;
    };
    quint64 bytes = rowsBytes(quint64(size.height()), quint64(size.width()));
    if (interlaced) {
        static const int start[2][7] = {{0, 4, 0, 2, 0, 1, 0}, {0, 0, 4, 0, 2, 0, 1}};
        static const int step[2][7] = {{8, 8, 4, 4, 2, 2, 1}, {8, 8, 8, 4, 4, 2, 2}};
        bytes = 0;
        for (int pass = 0; pass < 7; ++pass) {
            const auto count = [](int length, int first, int every) {
                return length > first ? quint64((length - first + every - 1) / every) : 0;
            };
            bytes += rowsBytes(count(size.height(), start[1][pass], step[1][pass]),
                               count(size.width(), start[0][pass], step[0][pass]));
        }
    }
    QByteArray header;
    for (const int side : {size.width(), size.height()}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((side >> shift) & 0xFF));
    }
    const int colourType = channels == 4 ? 6 : channels == 3 ? 2 : 0;
    header.append(char(bits)).append(char(colourType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PictureFixture::pngChunk("IHDR", header)
           + PictureFixture::pngChunk("IDAT", TiffFixture::deflatedZeros(bytes)) + PictureFixture::pngChunk("IEND", {});
}

// The child that writes the files into the folder; vips writes the compressed camera TIFFs.
bool largeThumbnailWrite(const QString &folder)
{
    const QImage picture = largeThumbnailPicture();
    if (!QImageWriter(folder + QStringLiteral("/camera.png")).write(picture)
        || !QImageWriter(folder + QStringLiteral("/camera.tif")).write(picture))
        return false;
    TiffFixture::Shape wide;
    wide.size = QSize(1000000, 268);
    wide.samples = 4;
    wide.extraSamples = {TiffFixture::UnassociatedAlpha};
    wide.rowsPerStrip = 1;
    wide.deflated = true;
    TiffFixture::Shape deep = wide;
    deep.size = QSize(16384, 16383);
    deep.bits = 16;
    TiffFixture::Shape tiled;
    tiled.size = QSize(16384, 16384);
    tiled.tile = QSize(256, 256);
    tiled.deflated = true;
    const QList<std::pair<const char *, QByteArray>> files = {
        {"wide.png", largeThumbnailZeroPng(wide.size, 4, 8, false)},
        {"wide.tif", TiffFixture::zeroTiff(wide)},
        {"rgba16.tif", TiffFixture::zeroTiff(deep)},
        {"tiled.tif", TiffFixture::zeroTiff(tiled)},
        {"interlaced-rgba16.png", largeThumbnailZeroPng(QSize(16000, 16000), 4, 16, true)},
        {"interlaced-rgb8.png", largeThumbnailZeroPng(QSize(16000, 16000), 3, 8, true)},
    };
    for (const auto &[name, bytes] : files) {
        if (bytes.isEmpty() || !benchWriteFile(folder + QLatin1Char('/') + QLatin1String(name), bytes))
            return false;
    }
    return true;
}

// One process to its end: wall time and peak resident memory, or -1 when it failed.
LargeThumbnailRun largeThumbnailSpawn(const QStringList &command)
{
    const BenchProcessRun run = benchRunProcess(command);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command.join(QLatin1Char(' '))));
        return {};
    }
    return {run.milliseconds, run.megabytes};
}

struct LargeThumbnailFigures
{
    double time, fastest, slowest, memory;
};

LargeThumbnailFigures largeThumbnailFigures(const std::vector<LargeThumbnailRun> &runs)
{
    std::vector<double> times, memory;
    for (const LargeThumbnailRun &run : runs) {
        times.push_back(run.milliseconds);
        memory.push_back(run.megabytes);
    }
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    return {benchMedian(times), *fastest, *slowest, benchMedian(memory)};
}

void largeThumbnailReport(const QString &label, const std::vector<LargeThumbnailRun> &ours,
                          const std::vector<LargeThumbnailRun> &theirs)
{
    const LargeThumbnailFigures our = largeThumbnailFigures(ours);
    const LargeThumbnailFigures their = largeThumbnailFigures(theirs);
    std::printf("%-44s ours %8.1f ms (%.1f-%.1f) %7.1f MB | vipsthumbnail %8.1f ms (%.1f-%.1f) %7.1f MB | "
                "ratio time %.2f memory %.2f\n",
                qPrintable(label), our.time, our.fastest, our.slowest, our.memory, their.time, their.fastest,
                their.slowest, their.memory, our.time / their.time, our.memory / their.memory);
    std::fflush(stdout);
}

void largeThumbnailReportWhole(const QString &label, const std::vector<LargeThumbnailRun> &ours, QSize size)
{
    const LargeThumbnailFigures our = largeThumbnailFigures(ours);
    const double copy = double(size.width()) * size.height() * 4 / (1 << 20);
    std::printf("%-44s ours %8.1f ms (%.1f-%.1f) %7.1f MB | one 8-bit copy %7.1f MB | ratio memory %.2f\n",
                qPrintable(label), our.time, our.fastest, our.slowest, our.memory, copy, our.memory / copy);
    std::fflush(stdout);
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

// The child: the whole picture, as the image loaders read it.
int largeThumbnailLoad(const QString &file, QSize size)
{
    if (ETImageLoader::load(QFileInfo(file)).size() != size) {
        std::fprintf(stderr, "unexpected picture of %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

// Runs of ours and of the other, taking turns after one of each to warm the page cache.
void largeThumbnailMeasure(int runs, const QStringList &ourCommand, const QStringList &theirCommand,
                           std::vector<LargeThumbnailRun> &ours, std::vector<LargeThumbnailRun> &theirs)
{
    largeThumbnailSpawn(ourCommand);
    if (!theirCommand.isEmpty())
        largeThumbnailSpawn(theirCommand);
    for (int run = 0; run < runs; ++run) {
        ours.push_back(largeThumbnailSpawn(ourCommand));
        if (!theirCommand.isEmpty())
            theirs.push_back(largeThumbnailSpawn(theirCommand));
    }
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
    if (argc == 5 && QByteArray(argv[1]) == "--load") {
        QGuiApplication app(argc, argv);
        return largeThumbnailLoad(QFile::decodeName(argv[2]), QSize(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt()));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        QGuiApplication app(argc, argv);
        return largeThumbnailWrite(QFile::decodeName(argv[2])) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString vipsthumbnail = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (vipsthumbnail.isEmpty() || vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail or vips not found (libvips-tools)\n");
        return 1;
    }
    QTemporaryDir folder;
    std::printf("generating the files ...\n");
    const QString self = QCoreApplication::applicationFilePath();
    const auto file = [&folder](const char *name) { return folder.filePath(QLatin1String(name)); };
    bool written = folder.isValid() && largeThumbnailSpawn({self, QStringLiteral("--write"), folder.path()}).milliseconds >= 0;
    for (const char *compression : {"lzw", "deflate"}) {
        written = written
                  && largeThumbnailSpawn({vips, QStringLiteral("tiffsave"), file("camera.tif"),
                                          folder.filePath(QStringLiteral("camera-%1.tif").arg(QLatin1String(compression))),
                                          QStringLiteral("--compression"), QLatin1String(compression),
                                          QStringLiteral("--predictor"), QStringLiteral("horizontal")})
                             .milliseconds
                         >= 0;
    }
    if (!written) {
        std::fprintf(stderr, "could not generate the files\n");
        return 1;
    }
    const QSize camera(8000, 6000);
    const QList<LargeThumbnailFile> files = {
        {QStringLiteral("camera.png"), camera, false},
        {QStringLiteral("camera.tif"), camera, false},
        {QStringLiteral("camera-lzw.tif"), camera, false},
        {QStringLiteral("camera-deflate.tif"), camera, false},
        {QStringLiteral("wide.png"), QSize(1000000, 268), true},
        {QStringLiteral("wide.tif"), QSize(1000000, 268), true},
        {QStringLiteral("rgba16.tif"), QSize(16384, 16383), true},
        {QStringLiteral("tiled.tif"), QSize(16384, 16384), true},
        {QStringLiteral("interlaced-rgba16.png"), QSize(16000, 16000), true},
        {QStringLiteral("interlaced-rgb8.png"), QSize(16000, 16000), true},
    };
    std::printf("%d runs each, taking turns\n", runs);
    for (const LargeThumbnailFile &picture : files) {
        if (!picture.name.contains(only))
            continue;
        const QString path = folder.filePath(picture.name);
        const QString label = QStringLiteral("%1 (%2 KB)").arg(picture.name).arg(QFileInfo(path).size() / 1024);
        for (const int side : {120, 500}) {
            std::vector<LargeThumbnailRun> ours, theirs;
            largeThumbnailMeasure(runs, {self, QStringLiteral("--read"), path, QString::number(side)},
                                  {vipsthumbnail, QStringLiteral("-s"), QString::number(side), QStringLiteral("-o"),
                                   folder.filePath(QStringLiteral("tn_%s.jpg")), path},
                                  ours, theirs);
            largeThumbnailReport(label + QStringLiteral(" to %1 px").arg(side), ours, theirs);
        }
        if (!picture.whole)
            continue;
        std::vector<LargeThumbnailRun> ours, none;
        largeThumbnailMeasure(runs,
                              {self, QStringLiteral("--load"), path, QString::number(picture.size.width()),
                               QString::number(picture.size.height())},
                              {}, ours, none);
        largeThumbnailReportWhole(label + QStringLiteral(" whole"), ours, picture.size);
    }
    return 0;
}
