// The picture correction of the correction window ("Änderungen übernehmen") on a generated
// 12-megapixel JPEG, against `vips` doing the same colour operations on the same file.
//
// Two comparisons per correction, five runs each, the median counts:
// - whole: what accepting the dialog runs, through ETCorrectionThread without the window:
//   decode the full picture, change it, write it as a JPEG (quality 75, 4:2:0) into the run
//   directory, then make it a photo in the pool as the window does; against the vips chain
//   from the JPEG to a JPEG of the same quality (one vips process per operation,
//   intermediates in vips's own format in a temporary folder).
// - colour step: ETEasyCorrection::apply on the decoded picture in memory; against the same
//   vips chain from and to vips's own format (memory-mapped, so vips pays little for I/O).
// The vips chains do the same operations in vips's terms (its HSV, its rounding), so their
// pixels differ a little from ours; the work is the same.
//
//   cmake --build build --target correction_bench && build/bench/correction_bench [runs [name-part]]
// With a part of a correction's name, only the corrections whose name holds it run.

#include "benchsetup.h"
#include "browse/etcorrectionthread.h"
#include "browse/eteasycorrection.h"
#include "core/etrundirectory.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachesizedescription.h"
#include "items/etitemregistry.h"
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

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

struct CorrectionBenchCase {
    const char *name;
    ETEasyCorrection correction;
    // vips command lines; "IN" and "OUT" stand for the chain's ends, other names are
    // intermediates in the temporary folder.
    QList<QStringList> vips;
};

ETEasyCorrection correctionBenchTint(double saturation, double brightness, int hue, double intensity)
{
    ETEasyCorrection correction;
    correction.mode = 1;
    correction.saturation = saturation;
    correction.brightness = brightness;
    correction.hue = hue;
    correction.intensity = intensity;
    return correction;
}

ETEasyCorrection correctionBenchEffect(int effect)
{
    ETEasyCorrection correction;
    correction.effect = effect;
    return correction;
}

QList<CorrectionBenchCase> correctionBenchCases()
{
    const QStringList toHsv = {"colourspace", "IN", "hsv.v", "hsv"};
    // Saturation and value scaled in HSV, rounded and limited to 0..255.
    const QStringList scale = {"linear", "hsv.v", "scaled.v", "1 1.4 1.2", "0 0 0", "--uchar"};
    QList<CorrectionBenchCase> cases;
    cases.append({"saturation 1.4, brightness 1.2", correctionBenchTint(1.4, 1.2, 0, 0),
                  {toHsv, scale, {"colourspace", "scaled.v", "OUT", "srgb", "--source-space", "hsv"}}});
    // The tint: the scaled colour and the scaled colour at hue 200 degrees (142 of 256 in
    // vips's HSV), mixed 70 : 30.
    cases.append({"saturation 1.4, brightness 1.2, tint 30 % to hue 200", correctionBenchTint(1.4, 1.2, 200, 30),
                  {toHsv,
                   scale,
                   {"colourspace", "scaled.v", "base.v", "srgb", "--source-space", "hsv"},
                   {"linear", "scaled.v", "turned.v", "0 1 1", "142 0 0", "--uchar"},
                   {"colourspace", "turned.v", "tint.v", "srgb", "--source-space", "hsv"},
                   {"bandjoin", "base.v tint.v", "joined.v"},
                   {"recomb", "joined.v", "OUT", "mix.mat"}}});
    // Grey (11 R + 16 G + 5 B) / 32, then red + 25 and blue - 25.
    cases.append({"sepia", correctionBenchEffect(ETEasyCorrection::Sepia),
                  {{"recomb", "IN", "grey.v", "grey.mat"},
                   {"linear", "grey.v", "OUT", "1 1 1", "25 0 -25", "--uchar"}}});
    cases.append({"negative", correctionBenchEffect(ETEasyCorrection::Negative),
                  {{"invert", "IN", "OUT"}}});
    // The edge effects have no exact vips counterpart; the anchor is a Sobel magnitude of
    // the grey picture, the same kind of work.
    cases.append({"x-ray (Sobel magnitude)", correctionBenchEffect(ETEasyCorrection::XRay),
                  {{"colourspace", "IN", "bw.v", "b-w"}, {"sobel", "bw.v", "OUT"}}});
    cases.append({"sharper (edge enhancement)", correctionBenchEffect(ETEasyCorrection::Sharper),
                  {{"colourspace", "IN", "bw.v", "b-w"}, {"sobel", "bw.v", "OUT"}}});
    return cases;
}

bool correctionBenchWriteMatrices(const QString &folder)
{
    QFile mix(folder + QStringLiteral("/mix.mat"));
    QFile grey(folder + QStringLiteral("/grey.mat"));
    if (!mix.open(QIODevice::WriteOnly) || !grey.open(QIODevice::WriteOnly))
        return false;
    mix.write("6 3 1 0\n0.7 0 0 0.3 0 0\n0 0.7 0 0 0.3 0\n0 0 0.7 0 0 0.3\n");
    grey.write("3 3 1 0\n0.34375 0.5 0.15625\n0.34375 0.5 0.15625\n0.34375 0.5 0.15625\n");
    return true;
}

// A camera-like picture: gradients with texture and grain, every hue and saturation.
QImage correctionBenchPicture()
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    quint32 noise = 4711u;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            line[x] = qRgb((x / 16 + grain) % 256, (y / 12 + grain) % 256, ((x ^ y) / 4 + grain) % 256);
        }
    }
    return picture;
}

// Wall-clock and processor seconds of a run: on a busy machine the threads wait for a
// processor, and the processor time shows the work itself.
struct CorrectionBenchTime {
    double wall = -1;
    double cpu = -1;
};

struct CorrectionBenchTimes {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const CorrectionBenchTime &time)
    {
        wall.push_back(time.wall);
        cpu.push_back(time.cpu);
    }
    CorrectionBenchTime median() const { return {benchMedian(wall), benchMedian(cpu)}; }
};

// Processor seconds of this process (all its threads), or of its waited-for children.
double correctionBenchCpu(bool children)
{
    if (children) {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

class CorrectionBenchClock
{
public:
    explicit CorrectionBenchClock(bool children) : m_children(children), m_cpu(correctionBenchCpu(children))
    {
        m_timer.start();
    }
    CorrectionBenchTime elapsed() const
    {
        return {m_timer.nsecsElapsed() / 1e9, correctionBenchCpu(m_children) - m_cpu};
    }

private:
    bool m_children;
    double m_cpu;
    QElapsedTimer m_timer;
};

// The photo's full picture changed and written, as accepting the dialog runs it.
CorrectionBenchTime correctionBenchWhole(ETImage *photo, const ETEasyCorrection &correction)
{
    ETCorrectionThread thread(photo, correction);
    const CorrectionBenchClock clock(false);
    thread.start();
    thread.wait();
    const QString file = thread.takeResultFile();
    // What the window then does on the GUI thread: the changed picture becomes a photo in
    // the pool.
    const std::unique_ptr<ETImage> changed(ETImage::createFromFile(file, photo));
    const CorrectionBenchTime time = clock.elapsed();
    if (!changed)
        return {};
    // The decoded picture reaches the cache through the event loop; the next run decodes
    // again, as vips does.
    QCoreApplication::processEvents();
    ETImageCache::instance()->clearAll();
    return time;
}

CorrectionBenchTime correctionBenchVips(const QString &vips, const QString &folder, const QList<QStringList> &chain,
                           const QString &in, const QString &out)
{
    const CorrectionBenchClock clock(true);
    for (const QStringList &step : chain) {
        QStringList arguments;
        for (const QString &argument : step)
            arguments.append(argument == QLatin1String("IN") ? in : (argument == QLatin1String("OUT") ? out : argument));
        // The intermediates are named relative to the folder.
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(vips, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "vips %s failed: %s\n", qPrintable(arguments.join(' ')),
                         process.readAllStandardError().constData());
            return {};
        }
    }
    const CorrectionBenchTime time = clock.elapsed();
    // The intermediates go, so that the next run's memory is not taken by their pages.
    for (const QStringList &step : chain) {
        for (const QString &argument : step) {
            for (const QString &name : argument.split(QLatin1Char(' '))) {
                if (name.endsWith(QLatin1String(".v")) && !name.contains(QLatin1Char('/')))
                    QFile::remove(folder + QLatin1Char('/') + name);
            }
        }
    }
    return time;
}

void correctionBenchLine(const char *what, const CorrectionBenchTime &ours, const CorrectionBenchTime &theirs)
{
    if (theirs.wall > 0)
        std::printf("  %-12s lumo %6.3f s (cpu %6.3f s)   vips %6.3f s (cpu %6.3f s)   ratio lumo / vips %5.2f "
                    "(cpu %5.2f)\n",
                    what, ours.wall, ours.cpu, theirs.wall, theirs.cpu, ours.wall / theirs.wall, ours.cpu / theirs.cpu);
    else
        std::printf("  %-12s lumo %6.3f s (cpu %6.3f s)   vips -\n", what, ours.wall, ours.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    setBenchOffscreenUnlessSet();
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    QTemporaryDir folder;
    if (!folder.isValid() || !correctionBenchWriteMatrices(folder.path()))
        return 1;

    std::printf("generating a JPEG of 4000 x 3000 pixels ...\n");
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    {
        ETJpegEncoder encoder;
        encoder.setQuality(90);
        QFile file(jpeg);
        if (!file.open(QIODevice::WriteOnly) || file.write(encoder.encode(correctionBenchPicture())) <= 0) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(jpeg));
            return 1;
        }
    }
    std::printf("file size %lld bytes; %d runs each, median\n", QFileInfo(jpeg).size(), runs);
    const QString vipsIn = folder.filePath(QStringLiteral("photo.v"));
    if (vips.isEmpty())
        std::printf("vips not found (libvips-tools): no comparison\n");
    else if (correctionBenchVips(vips, folder.path(), {{"copy", "IN", "OUT"}}, jpeg, vipsIn).wall < 0)
        return 1;

    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(jpeg));
    const QImage decoded = photo ? photo->image(ETImageCacheFullRes, 4, 0, nullptr) : QImage();
    QCoreApplication::processEvents();
    ETImageCache::instance()->clearAll();
    if (decoded.isNull()) {
        std::fprintf(stderr, "could not read %s\n", qPrintable(jpeg));
        return 1;
    }

    // The floor of the whole path: reading and writing the picture without a change.
    CorrectionBenchTimes reads, writes;
    for (int run = 0; run < runs; ++run) {
        const CorrectionBenchClock reading(false);
        const QImage read = photo->image(ETImageCacheFullRes, 4, 0, nullptr);
        reads.add(reading.elapsed());
        QCoreApplication::processEvents();
        ETImageCache::instance()->clearAll();
        const CorrectionBenchClock writing(false);
        const QString written = ETImage::writeTemporaryPicture(read);
        writes.add(writing.elapsed());
        QFile::remove(written);
    }
    std::printf("reading the full picture %.3f s (cpu %.3f s), writing it as JPEG %.3f s (cpu %.3f s)\n",
                reads.median().wall, reads.median().cpu, writes.median().wall, writes.median().cpu);

    for (const CorrectionBenchCase &benchCase : correctionBenchCases()) {
        if (!QString::fromUtf8(benchCase.name).contains(only))
            continue;
        // Each side's runs one after another, so that neither works while the other's
        // memory is being given back.
        CorrectionBenchTimes whole, wholeVips, step, stepVips;
        for (int run = 0; run < runs; ++run)
            whole.add(correctionBenchWhole(photo, benchCase.correction));
        for (int run = 0; run < runs; ++run) {
            const CorrectionBenchClock clock(false);
            const QImage changed = benchCase.correction.apply(decoded);
            step.add(changed.isNull() ? CorrectionBenchTime() : clock.elapsed());
        }
        for (int run = 0; run < runs && !vips.isEmpty(); ++run)
            wholeVips.add(correctionBenchVips(vips, folder.path(), benchCase.vips, jpeg,
                                              folder.filePath(QStringLiteral("out.jpg[Q=75]"))));
        for (int run = 0; run < runs && !vips.isEmpty(); ++run)
            stepVips.add(correctionBenchVips(vips, folder.path(), benchCase.vips, vipsIn,
                                             folder.filePath(QStringLiteral("out.v"))));
        std::printf("%s:\n", benchCase.name);
        correctionBenchLine("whole", whole.median(), wholeVips.median());
        correctionBenchLine("colour step", step.median(), stepVips.median());
    }
    ETRunDirectory::remove();
    return 0;
}
