// Pictures whose headers lie, on every road the program asks a picture something, against a
// tool of the same library on the same files in the same run:
// - the JPEG header walk (ETJpeg::readHeader) over 10 000, 30 000 and 60 000 comment
//   segments before a frame without data, against rdjpgcom, which walks the same markers.
//   The walk must grow with the segments, not with their square: FAIL when 60 000 take more
//   than twice six times what 10 000 take;
// - pictures that claim more than their bytes can describe, or whose data cannot hold what
//   they claim (progressive JPEGs cut short or of thousands of scans, arithmetic JPEGs whose
//   data ends early, run-length BMPs, an old-style JPEG TIFF of one strip, a metafile that
//   states a drawing of 100 inches a side, 300 bytes claiming 16384 x 16384 in every format
//   the program reads), and the files
//   of lying headers of earlier rounds: the photo's size on the window's thread (what a
//   tooltip asks) and away from it (the batch book, the print preparation), its thumbnail
//   and its whole picture through the image loaders, the image cache's thumbnail, and the
//   batch modes -T and -Q as the program runs them. A file under a megabyte costs well
//   under a second of processor time and 300 MB on each: FAIL over 250 ms on the roads in
//   the program, over a second for a whole run of a batch mode (the same run on a text
//   named like a picture shows what the program's start costs), or over 300 MB. djpeg
//   -scale 1/8 on the JPEGs for comparison. MNG files whose frames hold pictures past the
//   frame or loops within it, PSD files with layers past their canvas and icon files whose PNG
//   icons are larger than an icon can be, among them;
// - pictures within the bound whose thumbnail costs far less than the whole picture (a
//   lossless WebP, progressive JPEGs of 16384 x 16384 and a camera's): their size and
//   thumbnail each within the goal given with the file (FAIL over it).
// Every round reads a file written anew under a name of its own, so that no reader answers
// from what it remembers of the file. Times are processor time (the machine is shared:
// waiting counts nothing), the median of the rounds; peak memory is the resident peak of the
// road alone (the kernel's high-water mark set back before it; for the batch modes, the
// program's own), the largest of the rounds.
//
//   hostilepicture_bench [rounds]

#include "benchsetup.h"
#include "hostilepictures.h"
#include "layeredpictures.h"
#include "tifffixtures.h"
#include "webpfixtures.h"

#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etthumbnailfactory.h"
#include "platform/jpegcodec/etjpeg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kHostileRoadGoalMilliseconds = 250;
constexpr double kHostileRunGoalMilliseconds = 1000;
constexpr double kHostileRoadGoalMegabytes = 300;

double hostileMedianMilliseconds(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return benchMedian(times);
}

// Processor time of the whole process (the readers may work on threads of their own).
double hostileProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The work's own peak: the high-water mark is set back to what is resident now first.
double hostileWorkPeakMegabytes(const std::function<void()> &work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    work();
    return benchPeakMegabytes();
}

// Milliseconds a tool takes on the file, the median of the rounds; -1 without the tool.
double hostileToolMilliseconds(int rounds, const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return -1;
    return hostileMedianMilliseconds(rounds, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        process.waitForFinished(-1);
    });
}

// A run of the program in the folder: its processor time in milliseconds and its resident
// peak in megabytes.
struct HostileRun
{
    double milliseconds = -1;
    double megabytes = -1;
};

HostileRun hostileRunProgram(const QStringList &arguments, const QString &folder)
{
    const BenchProcessRun run = benchRunProcess(QStringList{QStringLiteral(LUMO_BINARY)} + arguments, folder, true);
    return {run.processorMilliseconds, run.megabytes};
}

// The median time of the rounds, with the largest peak.
HostileRun hostileRunRounds(int rounds, const QStringList &arguments, const QString &folder)
{
    std::vector<double> times;
    HostileRun result;
    for (int round = 0; round < rounds; ++round) {
        const HostileRun run = hostileRunProgram(arguments, folder);
        times.push_back(run.milliseconds);
        result.megabytes = std::max(result.megabytes, run.megabytes);
    }
    result.milliseconds = benchMedian(times);
    return result;
}

// A batch book of eight pictures whose second is the file given; the arguments of its run.
QStringList hostileBatch(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QByteArray images;
    for (int i = 0; i < 8; ++i) {
        QString file = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QByteArray content = JpegFixture::encodeJpeg(JpegFixture::colourPicture(60, 40));
        if (i == 1) {
            file = name;
            content = bytes;
        }
        benchWriteFile(folder + QLatin1Char('/') + file, content);
        images += "<image><file src=\"" + file.toUtf8() + "\"/><rotate angle=\"0\"/></image>";
    }
    benchWriteFile(folder + QStringLiteral("/batchbook.xml"),
                   "<?xml version=\"1.0\"?><BatchBook><order-section keyaccountid=\"2\"><dealer>4711</dealer>"
                   "<envelope>0815</envelope><photobook type=\"A4 Upright\" quantity=\"1\" covercolor=\"Blue\">"
                   "<pagedefault layout=\"2PerPage\" bgcolor=\"Grey\"/><images>"
                       + images + "</images></photobook></order-section></BatchBook>");
    return {QStringLiteral("-Q"), folder};
}

// An XPM of one pixel whose values line holds so many blanks, written in pieces.
bool hostileWriteLongXpm(const QString &path, qint64 blanks)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("/* XPM */\nstatic char *p[] = {\n\"1 1 1 1") < 0)
        return false;
    const QByteArray piece(1 << 20, ' ');
    for (qint64 left = blanks; left > 0; left -= piece.size()) {
        if (file.write(piece.constData(), std::min<qint64>(left, piece.size())) < 0)
            return false;
    }
    return file.write("\",\n\"a c #C8285A\",\n\"a\"};\n") > 0;
}

QSize hostileSizeAway(const ETImage &photo)
{
    QSize size;
    const std::unique_ptr<QThread> thread(QThread::create([&] { size = photo.imageSize(); }));
    thread->start();
    thread->wait();
    return size;
}

struct HostileFile
{
    QString title;
    QString name;
    QByteArray bytes;
};

// The pictures an MNG decodes on the way to its first frame, the layers of a PSD and the PNG
// icons of an icon file, each at the size its own header claims: refused from their headers,
// or, of a PSD with a merged picture, never decoded.
QList<HostileFile> hostileFramesAndLayers()
{
    using namespace LayeredPicture;
    const QSize huge(16384, 16384);
    const QByteArray eightK = qCompress(QByteArray(8192 * 8192, '\0'), 9).mid(4);
    return {
        {QStringLiteral("MNG 16^2 holding 32768^2, 130 KB"), QStringLiteral("frame-32768.mng"),
         mng(QSize(16, 16), pngPicture(QSize(32768, 32768), Qt::black, blackRows(QSize(32768, 32768))))},
        {QStringLiteral("MNG 16^2 holding 16384^2, 32 KB"), QStringLiteral("frame-16384.mng"),
         mng(QSize(16, 16), pngPicture(huge, Qt::black, blackRows(huge)))},
        {QStringLiteral("MNG picture magnified 1000 times"), QStringLiteral("magnified.mng"),
         mng(QSize(16, 16), mngMagnified(1000) + pngPicture(QSize(16, 16), Qt::red))},
        {QStringLiteral("MNG magnification up to 65535"), QStringLiteral("magnified-65535.mng"),
         mng(QSize(16, 16), mngMagnified(1, 65535) + pngPicture(QSize(16, 16), Qt::red))},
        {QStringLiteral("MNG first frame a loop of 2^31 rounds"), QStringLiteral("loop.mng"),
         mng(QSize(16, 16), mngOneFrame() + mngLoop(0x7FFFFFFF, pngPicture(QSize(16, 16), Qt::red)))},
        {QStringLiteral("PSD 16^2, deflated layer of 8192^2"), QStringLiteral("layer.psd"),
         psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, eightK}})},
        {QStringLiteral("the same named BMP"), QStringLiteral("layer.bmp"),
         psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, eightK}})},
        {QStringLiteral("the same without a merged picture"), QStringLiteral("layers.bmp"),
         psd(QSize(16, 16), Qt::red, {{QRect(0, 0, 8192, 8192), 2, eightK}}, false)},
        {QStringLiteral("ICO 16^2 holding a PNG of 5700^2, 4 KB"), QStringLiteral("icon.jpg"),
         ico(pngFile(QSize(5700, 5700), Qt::black, blackRows(QSize(5700, 5700))), QSize(16, 16))},
        {QStringLiteral("ICNS holding a PNG of 16384^2, 32 KB"), QStringLiteral("icon.png"),
         icns(pngFile(huge, Qt::black, blackRows(huge)))},
    };
}

// Pictures within the bound, whose whole picture costs what any picture of their size costs:
// their thumbnail and their size cost what the thumbnail and the header need, each within the
// bound given, whatever the picture's name. A lossless WebP is decoded a row at a time; one
// whose transforms and choice of codes are of blocks of 4 x 4 pixels keeps those whole, six
// bytes a block (100 MB at 16383 x 16383).
struct HostileWithin
{
    QString title;
    QString name;
    QByteArray bytes;
    double milliseconds;
    double megabytes;
};

QList<HostileWithin> hostileWithinTheBound()
{
    QByteArray lossless = WebPFixture::oneColour(QSize(16383, 16383), QColor(200, 40, 90));
    lossless += QByteArray(14000 - lossless.size(), '\0');
    QByteArray transformed = WebPFixture::file({{"VP8L", WebPFixture::transformedLossless(QSize(16383, 16383))}});
    transformed += QByteArray(14000 - transformed.size(), '\0');
    HostilePicture::ProgressiveShape progressive;
    progressive.width = 16384;
    progressive.height = 16384;
    progressive.acScans = 10;
    HostilePicture::ProgressiveShape subsampled = progressive;
    subsampled.sampling = {2, 1, 1};
    // A camera's 24 megapixels, written progressive.
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(x * 255 / photo.width(), y * 255 / photo.height(), ((x ^ y) >> 3) & 255);
    }
    const QByteArray camera = JpegFixture::encodeJpeg(photo, JpegFixture::Encoding::Progressive, 90);
    return {
        {QStringLiteral("WebP lossless 16383^2, 14 KB, .jpg"), QStringLiteral("lossless.jpg"), lossless, 1500, 100},
        {QStringLiteral("the same named PNG"), QStringLiteral("lossless.png"), lossless, 1500, 100},
        {QStringLiteral("the same named BMP"), QStringLiteral("lossless.bmp"), lossless, 1500, 100},
        {QStringLiteral("the same transformed in 4^2 blocks"), QStringLiteral("transformed.jpg"), transformed, 4000,
         250},
        {QStringLiteral("progressive grey 16384^2, 530 KB"), QStringLiteral("progressive.jpg"),
         HostilePicture::progressiveJpeg(progressive), 1000, 100},
        {QStringLiteral("progressive 4:2:0 16384^2"), QStringLiteral("progressive-420.jpg"),
         HostilePicture::progressiveJpeg(subsampled), 1500, 100},
        {QStringLiteral("progressive camera picture, 24 MP"), QStringLiteral("camera.jpg"), camera, 1000, 100},
    };
}

QList<HostileFile> hostileFiles()
{
    using HostilePicture::ProgressiveShape;
    QList<HostileFile> files;
    files.append({QStringLiteral("frame after 60 000 comments"), QStringLiteral("comments.jpg"),
                  HostilePicture::commentsWithoutScan(60000)});
    files.append({QStringLiteral("baseline, 626 B claiming 16383^2"), QStringLiteral("claims.jpg"),
                  HostilePicture::claimingJpeg()});
    files.append({QStringLiteral("progressive, 426 B claiming 16383^2"), QStringLiteral("progressive.jpg"),
                  HostilePicture::claimingProgressiveJpeg()});
    files.append({QStringLiteral("progressive, cut short, 8192^2"), QStringLiteral("progressive-8192.jpg"),
                  HostilePicture::claimingProgressiveJpeg(8192, 8192)});
    ProgressiveShape claiming;
    claiming.width = 16383;
    claiming.height = 16384;
    claiming.acScans = 300;
    claiming.withData = false;
    files.append({QStringLiteral("300 empty scans claiming 16383^2"), QStringLiteral("claiming-scans.jpg"),
                  HostilePicture::progressiveJpeg(claiming)});
    ProgressiveShape empty;
    empty.width = 8192;
    empty.height = 8192;
    empty.acScans = 2000;
    empty.withData = false;
    files.append({QStringLiteral("2000 empty scans at 8192^2"), QStringLiteral("empty-scans.jpg"),
                  HostilePicture::progressiveJpeg(empty)});
    ProgressiveShape runs = empty;
    runs.withData = true;
    files.append({QStringLiteral("2000 scans of runs at 8192^2"), QStringLiteral("runs-8192.jpg"),
                  HostilePicture::progressiveJpeg(runs)});
    runs.width = 2048;
    runs.height = 2048;
    runs.acScans = 10000;
    files.append({QStringLiteral("10 000 scans of runs at 2048^2"), QStringLiteral("runs-2048.jpg"),
                  HostilePicture::progressiveJpeg(runs)});
    const QSize arithmetic(8192, 8192);
    const QByteArray grey = HostilePicture::arithmeticJpeg(arithmetic);
    const int padding = int((qint64(arithmetic.width()) * arithmetic.height()) / 20000);
    if (!grey.isEmpty()) {
        files.append({QStringLiteral("arithmetic grey 8192^2"), QStringLiteral("arithmetic.jpg"), grey});
        files.append({QStringLiteral("the same with a comment"), QStringLiteral("arithmetic-comment.jpg"),
                      HostilePicture::paddedJpeg(grey, padding)});
    }
    const QByteArray progressive = HostilePicture::arithmeticJpeg(arithmetic, true);
    if (!progressive.isEmpty())
        files.append({QStringLiteral("progressive arithmetic, comment"), QStringLiteral("arithmetic-progressive.jpg"),
                      HostilePicture::paddedJpeg(progressive, padding)});
    files.append({QStringLiteral("RLE BMP, 1.1 KB claiming 16000^2"), QStringLiteral("runs.bmp"),
                  HostilePicture::bitmap(16000, 16000, QByteArray("\x00\x01", 2), true)});
    files.append({QStringLiteral("RLE BMP, 15 KB claiming 16384^2"), QStringLiteral("lines.bmp"),
                  HostilePicture::bitmap(16384, 16384, HostilePicture::emptyRunLengthLines(7000), true)});
    files.append({QStringLiteral("old JPEG TIFF, one strip, 16383^2"), QStringLiteral("strip.tif"),
                  HostilePicture::oldJpegTiff(16383, 16384, 16384)});
    files.append({QStringLiteral("WMF, 102 B stating 100 inches"), QStringLiteral("drawing.wmf"),
                  PictureFixture::wmf(Qt::red, QSize(30000, 30000), 300)});
    for (const auto &[name, bytes] : HostilePicture::claimingInEveryFormat()) {
        if (!name.endsWith(QLatin1String(".wmf")))
            files.append({QStringLiteral("300 B claiming 16384^2: ") + name, QStringLiteral("every-") + name, bytes});
    }
    files += hostileFramesAndLayers();
    return files;
}

// Their size on the window's thread and away from it, their thumbnail through the loaders and
// through the image cache, each the median of the rounds, with the largest peak.
bool hostileMeasureWithinTheBound(int rounds, const QTemporaryDir &folder)
{
    std::printf("\nPictures within the bound (median of %d rounds: processor ms, and peak MB; each its own goal)\n",
                rounds);
    std::printf("%-40s %8s %13s %13s %13s %13s %13s\n", "file", "bytes", "tooltip", "away", "thumbnail", "cache",
                "goal");
    bool passed = true;
    for (const HostileWithin &picture : hostileWithinTheBound()) {
        int copies = 0;
        const auto road = [&](const std::function<void(const QFileInfo &)> &work) {
            std::vector<double> times;
            double megabytes = 0;
            for (int round = 0; round < rounds; ++round) {
                const QString copy = folder.filePath(QStringLiteral("within-%1-%2").arg(++copies).arg(picture.name));
                benchWriteFile(copy, picture.bytes);
                const double started = hostileProcessorMilliseconds();
                megabytes = std::max(megabytes, hostileWorkPeakMegabytes([&] { work(QFileInfo(copy)); }));
                times.push_back(hostileProcessorMilliseconds() - started);
                QFile::remove(copy);
            }
            return std::pair<double, double>(benchMedian(times), megabytes);
        };
        const auto tooltip = road([](const QFileInfo &file) { ETImage(file).imageSize(); });
        const auto away = road([](const QFileInfo &file) { hostileSizeAway(ETImage(file)); });
        const auto thumbnail = road([](const QFileInfo &file) { ETImageLoader::loadThumbnail(file, QSize(160, 160)); });
        const auto cache = road([](const QFileInfo &file) {
            ETImage photo(file);
            ETImageMetaData record;
            ETImageCacheThread::decode(ETImageCacheThreadJob(&photo, ETImageCacheThumbnail, 0), &record);
        });
        bool within = true;
        const auto cell = [&](const std::pair<double, double> &r) {
            within = within && r.first <= picture.milliseconds && r.second <= picture.megabytes;
            return QStringLiteral("%1 %2").arg(r.first, 6, 'f', 1).arg(r.second, 6, 'f', 0);
        };
        const QString cells[] = {cell(tooltip), cell(away), cell(thumbnail), cell(cache)};
        std::printf("%-40s %8lld %13s %13s %13s %13s %6.0f %6.0f%s\n", qPrintable(picture.title),
                    static_cast<long long>(picture.bytes.size()), qPrintable(cells[0]), qPrintable(cells[1]),
                    qPrintable(cells[2]), qPrintable(cells[3]), picture.milliseconds, picture.megabytes,
                    within ? "" : "  FAIL");
        passed = passed && within;
    }
    return passed;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    QApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTemporaryDir folder;
    bool failed = false;

    std::printf("JPEG header walk over comment segments (median of %d rounds)\n", rounds);
    std::printf("%10s %14s %14s\n", "segments", "ETJpeg ms", "rdjpgcom ms");
    double first = -1;
    double last = -1;
    for (int segments : {10000, 30000, 60000}) {
        const QString path = folder.filePath(QStringLiteral("comments-%1.jpg").arg(segments));
        if (!benchWriteFile(path, HostilePicture::commentsWithoutScan(segments)))
            return 1;
        const double ours = hostileMedianMilliseconds(rounds, [&] { ETJpeg(path).readHeader(); });
        const double tool = hostileToolMilliseconds(rounds, QStringLiteral("rdjpgcom"), {path});
        std::printf("%10d %14.2f %14.2f\n", segments, ours, tool);
        if (first < 0)
            first = ours;
        last = ours;
    }
    const double growth = first > 0 ? last / first : 0;
    std::printf("growth from 10 000 to 60 000: %.1f (linear 6, square 36)%s\n", growth,
                growth > 12 ? "  FAIL" : "");
    failed = failed || growth > 12;

    QList<HostileFile> files = hostileFiles();
    const QString xpm = folder.filePath(QStringLiteral("long.xpm"));
    if (!hostileWriteLongXpm(xpm, qint64(150) << 20))
        return 1;
    const QString textPicture = folder.filePath(QStringLiteral("notiz.jpg"));
    if (!benchWriteFile(textPicture, "Bitte die Bilder gut verpacken.\n"))
        return 1;
    // The batch modes' own cost on a file that is no picture: what a refusal adds is measured
    // against it.
    const HostileRun textCompression =
        hostileRunRounds(rounds, {QStringLiteral("-T"), textPicture, QStringLiteral("00800800800822")}, folder.path());
    const HostileRun textBatch = hostileRunRounds(
        rounds, hostileBatch(folder.filePath(QStringLiteral("batch-text")), QStringLiteral("notiz.jpg"),
                             "Bitte die Bilder gut verpacken.\n"),
        folder.path());
    std::printf("\nbatch modes on a text named like a picture: -T %.0f ms %.0f MB, -Q %.0f ms %.0f MB\n",
                textCompression.milliseconds, textCompression.megabytes, textBatch.milliseconds, textBatch.megabytes);

    std::printf("\nRoads of a picture that lies (median of %d rounds: processor ms, and peak MB; goal %.0f ms, %.0f MB)\n",
                rounds, kHostileRoadGoalMilliseconds, kHostileRoadGoalMegabytes);
    std::printf("%-40s %8s %13s %13s %13s %13s %13s %13s %9s\n", "file", "bytes", "tooltip", "away", "thumbnail",
                "whole", "cache", "-T", "djpeg");
    const QSize thumbnailSize(160, 160);
    files.append({QStringLiteral("XPM, values line of 150 MB"), QString(), QByteArray()});
    for (const HostileFile &hostile : std::as_const(files)) {
        const QString path = hostile.name.isEmpty() ? xpm : folder.filePath(hostile.name);
        if (!hostile.name.isEmpty() && !benchWriteFile(path, hostile.bytes))
            return 1;
        struct Road
        {
            double milliseconds;
            double megabytes;
        };
        // Each round a copy of its own (the long XPM is read where it lies: it only tells
        // no size).
        int copies = 0;
        const auto fresh = [&] {
            if (hostile.name.isEmpty())
                return QFileInfo(path);
            const QString copy = folder.filePath(QStringLiteral("%1-%2").arg(++copies).arg(hostile.name));
            benchWriteFile(copy, hostile.bytes);
            return QFileInfo(copy);
        };
        const auto road = [&](const std::function<void(const QFileInfo &)> &work) {
            std::vector<double> times;
            double megabytes = 0;
            for (int round = 0; round < rounds; ++round) {
                const QFileInfo file = fresh();
                const double started = hostileProcessorMilliseconds();
                megabytes = std::max(megabytes, hostileWorkPeakMegabytes([&] { work(file); }));
                times.push_back(hostileProcessorMilliseconds() - started);
            }
            return Road{benchMedian(times), megabytes};
        };
        const Road tooltip = road([](const QFileInfo &file) { ETImage(file).imageSize(); });
        const Road away = road([](const QFileInfo &file) { hostileSizeAway(ETImage(file)); });
        const Road thumbnail = road([&](const QFileInfo &file) { ETImageLoader::loadThumbnail(file, thumbnailSize); });
        const Road whole = road([](const QFileInfo &file) { ETImageLoader::load(file); });
        const Road cache = road([](const QFileInfo &file) {
            ETImage photo(file);
            ETImageMetaData record;
            ETImageCacheThread::decode(ETImageCacheThreadJob(&photo, ETImageCacheThumbnail, 0), &record);
        });
        const bool jpeg = path.endsWith(QLatin1String(".jpg"));
        const HostileRun compression =
            jpeg ? hostileRunRounds(rounds, {QStringLiteral("-T"), path, QStringLiteral("00800800800822")},
                                    folder.path())
                 : HostileRun();
        const double djpeg = jpeg ? hostileToolMilliseconds(rounds, QStringLiteral("djpeg"),
                                                            {QStringLiteral("-scale"), QStringLiteral("1/8"),
                                                             QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path})
                                  : -1;
        const double slowest = std::max({tooltip.milliseconds, away.milliseconds, thumbnail.milliseconds,
                                         whole.milliseconds, cache.milliseconds});
        const double largest = std::max({tooltip.megabytes, away.megabytes, thumbnail.megabytes, whole.megabytes,
                                         cache.megabytes, compression.megabytes});
        const bool slow = slowest > kHostileRoadGoalMilliseconds
                          || compression.milliseconds > kHostileRunGoalMilliseconds;
        const bool big = largest > kHostileRoadGoalMegabytes;
        const auto cell = [](const Road &r) {
            return QStringLiteral("%1 %2").arg(r.milliseconds, 6, 'f', 1).arg(r.megabytes, 6, 'f', 0);
        };
        std::printf("%-40s %8lld %13s %13s %13s %13s %13s %13s %9.1f%s\n", qPrintable(hostile.title),
                    static_cast<long long>(QFileInfo(path).size()), qPrintable(cell(tooltip)), qPrintable(cell(away)),
                    qPrintable(cell(thumbnail)), qPrintable(cell(whole)), qPrintable(cell(cache)),
                    qPrintable(jpeg ? cell({compression.milliseconds, compression.megabytes}) : QStringLiteral("-")),
                    djpeg, slow || big ? "  FAIL" : "");
        failed = failed || slow || big;
    }

    failed = !hostileMeasureWithinTheBound(rounds, folder) || failed;

    // The batch book refuses a picture that claims more than its bytes before it decodes it.
    std::printf("\n-Q with such a picture among eight (median of %d rounds, processor time)\n", rounds);
    for (const HostileFile &hostile : std::as_const(files)) {
        if (hostile.name.isEmpty())
            continue;
        const HostileRun batch = hostileRunRounds(
            rounds, hostileBatch(folder.filePath(QStringLiteral("batch-") + hostile.name), hostile.name, hostile.bytes),
            folder.path());
        const bool bad = batch.milliseconds > kHostileRunGoalMilliseconds || batch.megabytes > kHostileRoadGoalMegabytes;
        std::printf("%-40s %8.0f ms %6.0f MB%s\n", qPrintable(hostile.title), batch.milliseconds, batch.megabytes,
                    bad ? "  FAIL" : "");
        failed = failed || bad;
    }

    // TIFFs whose strip, plane or tile holds many rows: their thumbnails are made as the rows
    // come, each strip decoded once. A thumbnail once read a strip again from its start for
    // every band of rows: a 16384 x 16384 palette in one strip of 262 KB took 88 s for its
    // thumbnail, against 4 s for the whole picture. Goal: the thumbnail (160 x 160) takes no
    // more processor time than the whole picture, give or take the 15 % by which rounds of the
    // same decode differ on a busy machine, and at most 64 MB more than the process
    // held before (a tile decoded at once besides, as libtiff decodes only whole tiles).
    {
        using namespace TiffFixture;
        struct TiffFile
        {
            const char *title;
            Shape shape;
            double tileMegabytes;
        };
        Shape strips64 = oneStrip(MinIsWhite, QSize(16384, 16384));
        strips64.rowsPerStrip = 64;
        Shape planes;
        planes.size = QSize(8192, 8192);
        planes.planes = true;
        planes.rowsPerStrip = 8192;
        Shape tile;
        tile.size = QSize(8192, 8192);
        tile.tile = tile.size;
        const QList<TiffFile> tiffs = {
            {"palette 16384^2, one strip", oneStrip(Palette, QSize(16384, 16384)), 0},
            {"bilevel 16384^2, one strip", oneStrip(MinIsWhite, QSize(16384, 16384)), 0},
            {"bilevel 16384^2, strips of 64 rows", strips64, 0},
            {"YCbCr 2x2 8192^2, one strip", oneStrip(YCbCr, QSize(8192, 8192)), 0},
            {"RGB 8192^2, planes of one strip", planes, 0},
            {"RGB 8192^2, one tile", tile, 8192.0 * 8192 * 3 / (1 << 20)},
        };
        // The whole pictures take a gigabyte each: fewer rounds.
        const int tiffRounds = std::min(rounds, 3);
        std::printf("\nTIFF thumbnails made as the rows come (median of %d rounds: processor ms, peak MB above "
                    "the %.0f MB held before)\n",
                    tiffRounds, hostileWorkPeakMegabytes([] {}));
        std::printf("%-40s %8s %15s %15s\n", "file", "bytes", "thumbnail", "whole");
        int copies = 0;
        for (const TiffFile &tiff : tiffs) {
            const QByteArray bytes = zeroTiff(tiff.shape);
            // Each round a file of its own, as above.
            const auto measure = [&](const std::function<void(const QFileInfo &)> &work) {
                std::vector<double> times;
                double megabytes = 0;
                for (int round = 0; round < tiffRounds; ++round) {
                    const QString path = folder.filePath(QStringLiteral("rows-%1.tif").arg(++copies));
                    if (!benchWriteFile(path, bytes))
                        return std::pair(-1.0, -1.0);
                    const double held = hostileWorkPeakMegabytes([] {});
                    const double started = hostileProcessorMilliseconds();
                    megabytes = std::max(megabytes, hostileWorkPeakMegabytes([&] { work(QFileInfo(path)); }) - held);
                    times.push_back(hostileProcessorMilliseconds() - started);
                    QFile::remove(path);
                }
                return std::pair(benchMedian(times), megabytes);
            };
            const auto [thumbnailMs, thumbnailMb] =
                measure([](const QFileInfo &file) { ETImageLoader::loadThumbnail(file, QSize(160, 160)); });
            const auto [wholeMs, wholeMb] = measure([](const QFileInfo &file) { ETImageLoader::load(file); });
            const bool bad = thumbnailMs < 0 || thumbnailMs > wholeMs * 1.15 || thumbnailMb > 64 + tiff.tileMegabytes;
            std::printf("%-40s %8lld %8.0f %6.0f %8.0f %6.0f%s\n", tiff.title, static_cast<long long>(bytes.size()),
                        thumbnailMs, thumbnailMb, wholeMs, wholeMb, bad ? "  FAIL" : "");
            failed = failed || bad;
        }
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak resident memory of the run: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return failed ? 4 : 0;
}
