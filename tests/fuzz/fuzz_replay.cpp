// Replays inputs through the fuzz targets without libFuzzer, so that the normal build keeps
// every target compiling and the tests catch a target that crashes on a kept input, or is
// slow on one: a slow input is a finding like a crash.
//
//   fuzz_replay <target> <file or folder>...
//
// Each target's entry points are renamed by the build (LUMO_FUZZ_TARGETS). Folders are read
// recursively, leaving out the targets' own sources and hidden files; the empty input comes
// first, as libFuzzer starts with it too. An input that crashes a target ends the run with
// the crash, after its name was written; one that takes more than fuzzReplayMaxSeconds of
// the process's user time, or (without a sanitizer, whose own memory would count) makes the
// process's resident memory pass fuzzReplayMaxMegabytes, ends it with a failure that
// names the input.
//
// Both count what the target did, not what the machine made of it. The system time a
// decode's memory costs the kernel to hand out is the machine's: the corpus's WebP of 8192 x
// 8192 pixels takes 0.7 s of user time for its 300 MB, and between 0.6 and 2 s of system time
// on a quiet machine, more beside other work. The memory itself is bounded apart.

#include "isolatedenvironment.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#define LUMO_FUZZ_TARGET(name)                                                                                        \
    extern "C" int lumoFuzz_##name##_TestOneInput(const uint8_t *data, size_t size);                                 \
    extern "C" __attribute__((weak)) int lumoFuzz_##name##_Initialize(int *argc, char ***argv);
LUMO_FUZZ_TARGETS
#undef LUMO_FUZZ_TARGET

namespace {

struct FuzzReplayTarget
{
    const char *name;
    int (*testOneInput)(const uint8_t *, size_t);
    // Null for a target without one.
    int (*initialize)(int *, char ***);
};

#define LUMO_FUZZ_TARGET(name) {#name, &lumoFuzz_##name##_TestOneInput, &lumoFuzz_##name##_Initialize},
const FuzzReplayTarget fuzzReplayTargets[] = {LUMO_FUZZ_TARGETS};
#undef LUMO_FUZZ_TARGET

// Kept inputs are small; a bigger file is a mistake in the corpus.
constexpr qint64 fuzzReplayMaxBytes = qint64(64) << 20;

enum class FuzzReplaySanitizer { None, Address, Thread };

#if defined(__SANITIZE_ADDRESS__)
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::Address;
#elif defined(__SANITIZE_THREAD__)
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::Thread;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::Address;
#elif __has_feature(thread_sanitizer)
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::Thread;
#else
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::None;
#endif
#else
constexpr FuzzReplaySanitizer fuzzReplaySanitizer = FuzzReplaySanitizer::None;
#endif
constexpr bool fuzzReplaySanitized = fuzzReplaySanitizer != FuzzReplaySanitizer::None;

// Well above what any input of the corpus takes now (0.7 s at most), far below what the slow
// ones took. A sanitizer's build runs slower and keeps memory of its own: there the memory is
// not counted and the time is given as many times over as the build is slower on the
// decoders' loops. The address sanitizer's (a debug build as well) takes about ten times as
// long; the thread sanitizer, which watches every read and write of a pixel, about thirty
// times (a lossless WebP of 8192 x 8192: 0.5 s, 17 s under it).
constexpr double fuzzReplayMaxSeconds = fuzzReplaySanitizer == FuzzReplaySanitizer::Thread    ? 60.0
                                        : fuzzReplaySanitizer == FuzzReplaySanitizer::Address ? 20.0
                                                                                               : 2.0;
constexpr qint64 fuzzReplayMaxMegabytes = 600;
constexpr bool fuzzReplayCountsMemory = !fuzzReplaySanitized;

// The user time of all the process's threads so far.
double fuzzReplayUserSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

// A busy machine slows user time too, where a decode's pixels miss the caches and large pages
// that other work holds (the WebP above: up to 1.2 s). An input past fuzzReplayMaxSeconds is
// therefore weighed once more against a decode's work done here just after it: 64 MB of
// fresh memory written pixel by pixel and scaled down, about 0.3 s of user time, as slow as
// the machine is then. It passes when it took no more than fuzzReplayMaxReferences of them,
// which a quiet machine never allows past fuzzReplayMaxSeconds.
constexpr double fuzzReplayMaxReferences = 6.0;

double fuzzReplayReferenceSeconds()
{
    const double started = fuzzReplayUserSeconds();
    QImage picture(4096, 4096, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x, y, x ^ y);
    }
    const QImage reduced = picture.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Read, so that the work is not left out.
    volatile QRgb corner = reduced.pixel(0, 0);
    (void)corner;
    return fuzzReplayUserSeconds() - started;
}

// The process's peak resident memory so far (VmHWM), in megabytes; -1 when unknown.
qint64 fuzzReplayPeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() >> 10;
    }
    return -1;
}

// The peak starts again from the memory in use now, so that each input is measured alone.
void fuzzReplayResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool fuzzReplayIsInput(const QFileInfo &file)
{
    const QString name = file.fileName();
    return !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1String(".cpp"))
        && !name.endsWith(QLatin1String(".h")) && name != QLatin1String("CMakeLists.txt");
}

// The input files of the paths, each folder's in the order of their names; false with a
// message when a path does not exist.
bool fuzzReplayInputs(const QStringList &paths, QStringList *inputs)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            inputs->append(path);
            continue;
        }
        if (!info.isDir()) {
            std::fprintf(stderr, "fuzz_replay: %s: no such file or folder\n", qPrintable(path));
            return false;
        }
        QStringList files;
        for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            if (fuzzReplayIsInput(it.fileInfo()))
                files.append(it.filePath());
        }
        files.sort();
        inputs->append(files);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\n");
        return 2;
    }
    const FuzzReplayTarget *target = nullptr;
    for (const FuzzReplayTarget &candidate : fuzzReplayTargets) {
        if (std::strcmp(candidate.name, argv[1]) == 0)
            target = &candidate;
    }
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no fuzz target \"%s\"\n", argv[1]);
        return 2;
    }
    QStringList paths;
    for (int i = 2; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    QStringList inputs;
    if (!fuzzReplayInputs(paths, &inputs))
        return 1;
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "fuzz_replay: %s: no inputs to replay\n", target->name);
        return 1;
    }

    // The targets write their files into the temporary folder and the per-user folders; this
    // run's own go with it.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "fuzz_replay: no temporary folder: %s\n", qPrintable(scratch.errorString()));
        return 1;
    }
    isolateEnvironment(scratch.path());
    if (target->initialize && target->initialize(&argc, &argv) != 0) {
        std::fprintf(stderr, "fuzz_replay: %s: the target did not start\n", target->name);
        return 1;
    }
    static const uint8_t empty = 0;
    target->testOneInput(&empty, 0);
    for (const QString &input : std::as_const(inputs)) {
        std::fprintf(stderr, "fuzz_replay: %s: %s\n", target->name, qPrintable(input));
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly) || file.size() > fuzzReplayMaxBytes) {
            std::fprintf(stderr, "fuzz_replay: %s: cannot read, or larger than %lld bytes\n", qPrintable(input),
                         static_cast<long long>(fuzzReplayMaxBytes));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        fuzzReplayResetPeak();
        const double started = fuzzReplayUserSeconds();
        target->testOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        const double seconds = fuzzReplayUserSeconds() - started;
        if (seconds > fuzzReplayMaxSeconds) {
            const double reference = fuzzReplayReferenceSeconds();
            if (seconds > fuzzReplayMaxReferences * reference) {
                std::fprintf(stderr,
                             "fuzz_replay: %s: %s: too slow, %.1f s of user time (at most %.1f s, or %.0f times the "
                             "%.2f s of the reference work)\n",
                             target->name, qPrintable(input), seconds, fuzzReplayMaxSeconds, fuzzReplayMaxReferences,
                             reference);
                return 1;
            }
        }
        const qint64 peak = fuzzReplayCountsMemory ? fuzzReplayPeakMegabytes() : -1;
        if (peak > fuzzReplayMaxMegabytes) {
            std::fprintf(stderr, "fuzz_replay: %s: %s: %lld MB of memory (at most %lld MB)\n", target->name,
                         qPrintable(input), static_cast<long long>(peak),
                         static_cast<long long>(fuzzReplayMaxMegabytes));
            return 1;
        }
    }
    std::fprintf(stderr, "fuzz_replay: %s: %lld inputs replayed\n", target->name, static_cast<long long>(inputs.size()));
    return 0;
}
