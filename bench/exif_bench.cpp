// EXIF facts of 1000 JPEG files read in-process by ETExifReader, against `exiv2 -pt` over the
// same files in one run (so that its start-up is shared by all files). Both read a warm page
// cache; the best of three runs counts.
//
//   exif_bench [file-count]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "items/etexifreader.h"
#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifwriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// A camera-like picture: 800 by 600 pixels with an EXIF segment that varies per file.
bool generateFiles(const QString &folder, int count, QStringList &files)
{
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    // The picture is compressed once in memory. Each file below reuses these bytes and differs
    // only in its EXIF segment, so a large count costs little more than the writing.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(picture))
        return false;
    for (int n = 0; n < count; ++n) {
        ETExifInfo info;
        info.make = "Bench Camera";
        info.model = "B-" + QByteArray::number(n % 7);
        // Month, day and minute come from n, padded to two digits: n = 13 gives "2019:02:14
        // 12:13:00". The day stays within 1 to 28, so the date exists in every month.
        info.dateTime = QStringLiteral("2019:%1:%2 12:%3:00")
                            .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                            .arg(n % 60, 2, 10, QLatin1Char('0'))
                            .toLatin1();
        // Cycles through the eight orientation values EXIF defines, 1 to 8; zero never occurs.
        info.orientation = 1 + n % 8;
        // Runs from 1/30 s to 1/529 s; the offset of 30 also keeps the divisor away from zero.
        info.exposureTime = 1.0f / float(30 + n % 500);
        info.aperture = 2.8f;
        info.isoSpeed = 100 * (1 + n % 16);
        info.focalLength = 35;
        info.flash = n % 2;
        info.xResolution = 72;
        info.yResolution = 72;
        info.resolutionUnit = 1;
        info.width = picture.width();
        info.height = picture.height();
        const QByteArray bytes = ETExifWriter::withExifSegment(encoded, ETExifWriter::exifSegment(info));
        const QString name = folder + QStringLiteral("/%1.jpg").arg(n, 6, 10, QLatin1Char('0'));
        QFile file(name);
        // A short write counts as a failure too, so no truncated JPEG enters the list.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        files.append(name);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    // An argument that is no number becomes 0, which the check of count below turns into an error
    // exit.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (exiv2.isEmpty()) {
        std::fprintf(stderr, "exiv2 is not installed (scripts/setup installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    QStringList files;
    // The order matters: the files are generated only once the count is positive and the temporary
    // folder exists.
    if (count <= 0 || !dir.isValid() || !generateFiles(dir.path(), count, files)) {
        std::fprintf(stderr, "cannot generate the test files\n");
        return 1;
    }

    // Declared outside the lambda so that the failure message can still report the last run's
    // tally.
    int valid = 0;
    const double ours = benchBestSeconds([&] {
        // The lambda runs several times, so the tally starts afresh; otherwise a second run would
        // exceed count and be taken for a failure.
        valid = 0;
        for (const QString &file : files)
            valid += ETExifReader(QFileInfo(file)).isValid() ? 1 : 0;
        return valid == count;
    });
    const double theirs = benchBestSeconds([&] {
        QProcess process;
        // The listing is discarded by the system, so exiv2 never waits for this process to drain a
        // pipe.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(exiv2, QStringList{QStringLiteral("-pt")} + files);
        // The wait has no time limit, and a crash or a non-zero exit code fails the run.
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    });
    if (ours < 0 || theirs < 0) {
        std::fprintf(stderr, "a run failed (valid readers: %d of %d)\n", valid, count);
        return 1;
    }
    std::printf("EXIF facts of %d JPEG files (800x600, warm cache)\n", count);
    // Seconds for the whole set become microseconds per file: 0.05 s over 1000 files prints 50.00.
    std::printf("ETExifReader in-process : %8.2f us per file\n", ours * 1e6 / count);
    std::printf("exiv2 -pt, one run      : %8.2f us per file\n", theirs * 1e6 / count);
    // Above 1 means the in-process reader took less time.
    std::printf("time ratio exiv2/ours   : %8.2f\n", theirs / ours);
    return 0;
}
