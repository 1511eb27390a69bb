// ISO image of a generated order-CD folder (2 GB by default: 16 MB pictures in order
// folders, the information files) through the ISO-only burner, against
// `xorriso -as mkisofs -J -R -o` over the same folder. Both write to the same disk on a warm
// page cache; the best of three runs counts.
//
//   isoimage_bench [folder-size-in-MB]

#include "core/etplatformindependent.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnerrecdevisoonly.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 kIsoBenchFileSize = 16 * 1024 * 1024;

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

double bestIsoSeconds(const std::function<bool()> &run)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The volume, publisher and application names come from the shipped configuration.
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2048;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("content"));
    if (!dir.isValid() || !generateIsoBenchFolder(source, megabytes * 1024 * 1024)) {
        std::fprintf(stderr, "cannot generate the folder\n");
        return 1;
    }
    // The registry holds the image-file entry only; no drive is scanned.
    ETCDBurner::resetRegistryForTests(false);
    ETCDBurnerRecDevIsoOnly *burner = ETCDBurnerRecDevIsoOnly::isoOnlyBurner();

    const QString ours = dir.filePath(QStringLiteral("ours.iso"));
    const double lumo = bestIsoSeconds([&] { return burner->writeIsoImage(source, ours); });
    const QString theirs = dir.filePath(QStringLiteral("xorriso.iso"));
    const double xorriso = bestIsoSeconds([&] {
        QFile::remove(theirs);
        QProcess process;
        process.start(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-J"),
                                                  QStringLiteral("-R"), QStringLiteral("-quiet"), QStringLiteral("-o"),
                                                  theirs, source});
        return process.waitForFinished(-1) && process.exitCode() == 0;
    });
    if (lumo < 0 || xorriso < 0) {
        std::fprintf(stderr, "an image could not be built\n");
        return 1;
    }
    const double mb = double(megabytes);
    std::printf("folder %lld MB: lumo %.2f s (%.0f MB/s, image %lld bytes), xorriso %.2f s (%.0f MB/s, image %lld "
                "bytes), ratio lumo/xorriso %.2f\n",
                megabytes, lumo, mb / lumo, QFileInfo(ours).size(), xorriso, mb / xorriso, QFileInfo(theirs).size(),
                lumo / xorriso);
    return 0;
}
