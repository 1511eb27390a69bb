// ISO image of a generated order-CD folder (2 GB by default: 16 MB pictures in order
// folders, the information files) through the ISO-only burner, against
// `xorriso -as mkisofs -J -R -o` over the same folder. Both read the folder from a warm page
// cache and write to the same disk, which must be a real one: on tmpfs nothing reaches a disk.
// The program's image is on the disk when it returns, xorriso's may still be in the page
// cache. Every run starts on a quiet disk (all written out before it, untimed) without the
// images of the last runs; the two take turns, five runs each. Printed: the median, least and
// most of both and of the ratio run by run. Goal: a median ratio of at most 0.8, else the
// benchmark says FAIL and exits with 2 (1: a run failed).
//
//   isoimage_bench [folder-size-in-MB [folder for the files]]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnerrecdevisoonly.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr qint64 kIsoBenchFileSize = 16 * 1024 * 1024;
constexpr int kIsoBenchRuns = 5;
constexpr double kIsoBenchGoal = 0.8;

bool generateIsoBenchFolder(const QString &folder, qint64 totalBytes)
{
    QByteArray block(kIsoBenchFileSize, Qt::Uninitialized);
    QRandomGenerator rng(4711);
    for (qint64 written = 0, n = 0; written < totalBytes; written += kIsoBenchFileSize, ++n) {
        rng.fillRange(reinterpret_cast<quint32 *>(block.data()), kIsoBenchFileSize / sizeof(quint32));
        const QString order = folder + QStringLiteral("/4711_%1").arg(n % 4);
        QDir().mkpath(order);
        QFile file(order + QStringLiteral("/I_%1.jpg").arg(n));
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return false;
    }
    QFile pad(folder + QStringLiteral("/zzz.pad"));
    return pad.open(QIODevice::WriteOnly) && pad.write(QByteArray(1024 * 1024, '\0')) == 1024 * 1024;
}

// Everything written to the file system of the folder reaches the disk.
bool syncIsoBenchDisk(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return false;
    const bool synced = ::syncfs(handle) == 0;
    ::close(handle);
    return synced;
}

// Seconds of one run on a quiet disk without the images of the last runs, which take neither
// room nor page cache from it; -1 when it failed.
double timeIsoBenchRun(const QString &folder, const QStringList &images, const std::function<bool()> &run)
{
    for (const QString &image : images)
        QFile::remove(image);
    if (!syncIsoBenchDisk(folder))
        return -1;
    QElapsedTimer timer;
    timer.start();
    if (!run())
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

bool xorrisoIsoBenchImage(const QString &source, const QString &image)
{
    QProcess process;
    process.start(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-J"),
                                              QStringLiteral("-R"), QStringLiteral("-quiet"), QStringLiteral("-o"), image,
                                              source});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The volume, publisher and application names come from the shipped configuration.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2048;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: isoimage_bench [folder-size-in-MB [folder for the files]]\n");
        return 1;
    }
    struct statfs disk {};
    if (::statfs(QFile::encodeName(base).constData(), &disk) != 0 || disk.f_type == TMPFS_MAGIC) {
        std::fprintf(stderr, "%s is no folder on a real disk: name one as the second argument\n", qPrintable(base));
        return 1;
    }
    // The folder and two images, with some room to spare.
    const qint64 needed = 3 * megabytes * 1024 * 1024 + 256 * 1024 * 1024;
    if (ETSafeFile::noRoomFor(base, needed)) {
        std::fprintf(stderr, "%s has less than the %lld MB free the folder and two images take\n", qPrintable(base),
                     needed / (1024 * 1024));
        return 1;
    }
    QTemporaryDir dir(base + QStringLiteral("/isoimage_bench-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("content"));
    if (!dir.isValid() || !generateIsoBenchFolder(source, megabytes * 1024 * 1024)) {
        std::fprintf(stderr, "cannot generate the folder in %s\n", qPrintable(base));
        return 1;
    }
    // The registry holds the image-file entry only; no drive is scanned.
    ETCDBurner::resetRegistryForTests(false);
    ETCDBurnerRecDevIsoOnly *burner = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();

    const QString ours = dir.filePath(QStringLiteral("ours.iso"));
    const QString theirs = dir.filePath(QStringLiteral("xorriso.iso"));
    BenchSpread ownTimes;
    BenchSpread xorrisoTimes;
    BenchSpread ratios;
    qint64 ownSize = 0;
    qint64 xorrisoSize = 0;
    for (int run = 0; run < kIsoBenchRuns; ++run) {
        const double own = timeIsoBenchRun(dir.path(), {ours, theirs}, [&] { return burner->writeIsoImage(source, ours); });
        ownSize = QFileInfo(ours).size();
        const double xorriso = timeIsoBenchRun(dir.path(), {ours, theirs},
                                               [&] { return xorrisoIsoBenchImage(source, theirs); });
        xorrisoSize = QFileInfo(theirs).size();
        if (own < 0 || xorriso < 0) {
            std::fprintf(stderr, "an image could not be built\n");
            return 1;
        }
        ownTimes.add(own);
        xorrisoTimes.add(xorriso);
        ratios.add(own / xorriso);
    }
    QFile::remove(ours);
    QFile::remove(theirs);

    const double mb = double(megabytes);
    std::printf("folder %lld MB, %d runs each, taking turns\n", megabytes, kIsoBenchRuns);
    std::printf("lumo:    median %.2f s (%.0f MB/s), min %.2f, max %.2f, image %lld bytes\n", ownTimes.median(),
                mb / ownTimes.median(), ownTimes.min(), ownTimes.max(), ownSize);
    std::printf("xorriso: median %.2f s (%.0f MB/s), min %.2f, max %.2f, image %lld bytes\n", xorrisoTimes.median(),
                mb / xorrisoTimes.median(), xorrisoTimes.min(), xorrisoTimes.max(), xorrisoSize);
    std::printf("ratio lumo/xorriso, run by run: median %.2f, min %.2f, max %.2f (goal at most %.2f)\n",
                ratios.median(), ratios.min(), ratios.max(), kIsoBenchGoal);
    if (ratios.median() > kIsoBenchGoal) {
        std::printf("FAIL: the image takes %.3f times as long as xorriso's, over the goal of %.2f\n", ratios.median(),
                    kIsoBenchGoal);
        return 2;
    }
    return 0;
}
