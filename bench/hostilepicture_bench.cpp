// Pictures whose headers lie, on every road the program asks a picture something, against a
// tool of the same library on the same files in the same run:
// - the JPEG header walk (ETJpeg::readHeader) over 10 000, 30 000 and 60 000 comment
//   segments before a frame without data, against rdjpgcom, which walks the same markers.
//   The walk must grow with the segments, not with their square: FAIL when 60 000 take more
//   than twice six times what 10 000 take;
// - for the frame after 60 000 comments (840 KB), a JPEG of 626 bytes whose frame claims
//   16383 x 16384 and an XPM whose values line is 150 MB long: the photo's size on the
//   window's thread (what a tooltip asks), the same away from it (the batch book, the print
//   preparation), its thumbnail and its whole picture through the image loaders. Each is a
//   refusal and must come in well under a second: FAIL over 250 ms. djpeg -scale 1/8 on the
//   JPEGs for comparison.
// The peak resident memory of the run is printed at the end.
//
//   hostilepicture_bench [rounds]

#include "benchsetup.h"
#include "hostilepictures.h"

#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimageloader.h"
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

double hostileMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double hostileMedianMilliseconds(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return hostileMedian(times);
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

    const QString comments = folder.filePath(QStringLiteral("comments-60000.jpg"));
    const QString claiming = folder.filePath(QStringLiteral("claims.jpg"));
    const QString xpm = folder.filePath(QStringLiteral("long.xpm"));
    if (!benchWriteFile(claiming, HostilePicture::claimingJpeg()) || !hostileWriteLongXpm(xpm, qint64(150) << 20))
        return 1;
    std::printf("\nRoads of a picture that lies (median of %d rounds, ms; goal %.0f)\n", rounds,
                kHostileRoadGoalMilliseconds);
    std::printf("%-34s %10s %10s %10s %10s %12s\n", "file", "tooltip", "away", "thumbnail", "whole",
                "djpeg 1/8");
    const QSize thumbnailSize = ETThumbnailFactory::instance()->thumbnailSize();
    for (const auto &[name, path] : {std::pair{"frame after 60 000 comments", comments},
                                     std::pair{"626 bytes claiming 16383 x 16384", claiming},
                                     std::pair{"XPM, values line of 150 MB", xpm}}) {
        const QFileInfo file(path);
        // A photo of its own each round: a photo remembers a size it could not learn.
        const double tooltip = hostileMedianMilliseconds(rounds, [&] { ETImage(file).imageSize(); });
        const double away = hostileMedianMilliseconds(rounds, [&] { hostileSizeAway(ETImage(file)); });
        const double thumbnail =
            hostileMedianMilliseconds(rounds, [&] { ETImageLoader::loadThumbnail(file, thumbnailSize); });
        const double whole = hostileMedianMilliseconds(rounds, [&] { ETImageLoader::load(file); });
        const double djpeg = path == xpm ? -1
                                         : hostileToolMilliseconds(rounds, QStringLiteral("djpeg"),
                                                                   {QStringLiteral("-scale"), QStringLiteral("1/8"),
                                                                    QStringLiteral("-outfile"),
                                                                    QStringLiteral("/dev/null"), path});
        const double slowest = std::max({tooltip, away, thumbnail, whole});
        std::printf("%-34s %10.2f %10.2f %10.2f %10.2f %12.2f%s\n", name, tooltip, away, thumbnail, whole, djpeg,
                    slowest > kHostileRoadGoalMilliseconds ? "  FAIL" : "");
        failed = failed || slowest > kHostileRoadGoalMilliseconds;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak resident memory of the run: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return failed ? 4 : 0;
}
