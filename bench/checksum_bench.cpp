// Directory checksum ("checksum.txt", the -c check) over a generated 1 GB folder, against
// coreutils' cksum (CRC-32) over the same files. Both run on a warm page cache; the best of
// three runs counts.
//
//   checksum_bench [folder-size-in-MB]

#include "benchsetup.h"
#include "core/etdirectorychecksum.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Size of each generated file and of the one buffer they are written from; as a multiple of 4 it
// is filled completely by 32-bit random words.
constexpr qint64 kFileSize = 16 * 1024 * 1024;

// Writes whole files only, so the total is rounded up: 20 MB asked for gives two files, 32 MB. The
// paths are appended to files in the order written.
bool generateFolder(const QString &folder, qint64 totalBytes, QStringList &files)
{
    QByteArray block(kFileSize, Qt::Uninitialized);
    // The fixed seed gives the same contents in each run, so the printed checksum can be compared
    // between runs with the same folder size.
    QRandomGenerator rng(4711);
    for (qint64 written = 0, n = 0; written < totalBytes; written += kFileSize, ++n) {
        rng.fillRange(reinterpret_cast<quint32 *>(block.data()), kFileSize / sizeof(quint32));
        const QString name = folder + QStringLiteral("/%1.jpg").arg(n, 8, 10, QLatin1Char('0'));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return false;
        files.append(name);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir dir;
    QStringList files;
    if (!dir.isValid() || !generateFolder(dir.path(), megabytes * 1024 * 1024, files)) {
        std::fprintf(stderr, "cannot generate the test folder\n");
        return 1;
    }
    // Counted from the files written, not from the size asked for, so that the rates stay right
    // after the rounding up.
    const double mb = double(files.size()) * kFileSize / (1024.0 * 1024.0);

    quint16 value = 0;
    const double ours = benchBestSeconds([&] {
        value = directoryChecksum(dir.path());
        return true;
    });
    // The time includes starting the process, which gets all files in one call. The wait has no
    // limit, as QProcess would otherwise give up after 30 seconds.
    const double cksum = benchBestSeconds([&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("cksum"), files);
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    });
    if (cksum < 0) {
        std::fprintf(stderr, "cksum failed to run\n");
        return 1;
    }
    std::printf("folder: %d files, %.0f MB (value %s)\n", int(files.size()), mb,
                qPrintable(checksumText(value)));
    std::printf("directoryChecksum: %.3f s, %.0f MB/s\n", ours, mb / ours);
    std::printf("cksum:             %.3f s, %.0f MB/s\n", cksum, mb / cksum);
    // Below 1 the directory checksum is the faster one: 0.5 s against 1.0 s prints 0.50.
    std::printf("ratio (ours / cksum time): %.2f\n", ours / cksum);
    return 0;
}
