#pragma once

// Set-up shared by the benchmarks: a per-user home of their own, the best time of rounds,
// files written whole, the djpeg and vipsthumbnail runs the picture benchmarks compare with.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

// Points the per-user data, settings and (when given) cache folders elsewhere, so a run
// neither reads nor changes the user's own. Call before the application object exists.
inline void setBenchHome(const QString &dataFolder, const QString &configFolder, const QString &cacheFolder = QString())
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder));
    if (!cacheFolder.isEmpty())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheFolder));
}

// The data, settings and cache folders as "data", "config" and "cache" below home.
inline void setBenchHomeBelow(const QString &home)
{
    setBenchHome(home + QStringLiteral("/data"), home + QStringLiteral("/config"), home + QStringLiteral("/cache"));
}

// No window system unless the caller chose one. Call before the application object exists.
inline void setBenchOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The best of rounds runs of the work, in milliseconds.
inline double benchBestMilliseconds(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The best of three runs in seconds; -1 as soon as a run fails.
inline double benchBestSeconds(const std::function<bool()> &run)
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

// Milliseconds djpeg takes to decode each file at an eighth of its size, one process a file.
inline double benchDjpegMilliseconds(const QString &djpeg, const QStringList &files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        QProcess process;
        process.start(djpeg, {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
                              QStringLiteral("/dev/null"), file});
        process.waitForFinished(-1);
    }
    return timer.nsecsElapsed() / 1e6;
}

// The whole file or false.
inline bool benchWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The paths of the folder's "*.jpg" files, by name.
inline QStringList benchJpegFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

// Milliseconds vipsthumbnail takes to make thumbnails of the files at its --size value, one
// process for all files as the tool works, written after the output pattern ("%s" is the
// file's name). A failed run is told on stderr.
inline double benchVipsThumbnailMilliseconds(const QString &vips, const QString &size, const QString &outputPattern,
                                             const QStringList &files)
{
    const QStringList arguments = QStringList{QStringLiteral("--size=") + size, QStringLiteral("-o"), outputPattern} + files;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(vips, arguments);
    process.waitForFinished(-1);
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "vipsthumbnail failed: %s\n", process.readAllStandardError().constData());
    return milliseconds;
}

// Processor seconds (user and system) of this process, or with children of the children it
// has waited for.
inline double benchCpuSeconds(bool children = false)
{
    rusage usage {};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median of the values (the upper one of an even count), -1 for none.
inline double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The resident peak of this process (VmHWM) in megabytes, -1 when unknown. Unlike the peak
// the kernel accounts to a process, it does not start from that of the process that started
// it.
inline double benchPeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Times of repeated runs; on a busy machine one run says little, the median and the spread
// of several say more.
struct BenchSpread
{
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    double median() const { return benchMedian(values); }
    double min() const { return values.empty() ? -1 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
};

// Exit status of a benchmark one of whose rounds stalled.
constexpr int benchStalledExitCode = 3;

// A round that takes more than three times the median is a stall the median hides (the
// machine or a peer waited, not the work): false, with a FAIL line naming what stalled.
inline bool benchRoundsWithoutStall(const char *what, const BenchSpread &rounds)
{
    if (rounds.max() <= 3 * rounds.median())
        return true;
    std::printf("FAIL: %s: the slowest round took %.3f s, more than three times the median of %.3f s\n", what,
                rounds.max(), rounds.median());
    return false;
}

// Exit status of a benchmark that missed its goal.
constexpr int benchGoalMissedExitCode = 4;

// Whether the ratio of the program to its anchor keeps within its goal: false, with a FAIL
// line naming what missed it.
inline bool benchRatioWithinGoal(const char *what, double ratio, double goal)
{
    if (ratio <= goal)
        return true;
    std::printf("FAIL: %s: ratio %.2f, the goal is at most %.2f\n", what, ratio, goal);
    return false;
}

// One process run to its end, as the kernel accounts for it.
struct BenchProcessRun
{
    double milliseconds = -1;          // wall time; -1 when it did not start
    double processorMilliseconds = -1; // user and system time
    double megabytes = -1;             // peak resident memory
    int exitCode = -1;                 // -1 also when it did not exit by itself
};

// Runs the command (the program's path first) in the folder (empty: this one), its output
// dropped when quiet, and waits for it.
inline BenchProcessRun benchRunProcess(const QStringList &command, const QString &folder = QString(),
                                       bool quiet = false)
{
    std::vector<QByteArray> words;
    for (const QString &word : command)
        words.push_back(QFile::encodeName(word));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray directory = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    BenchProcessRun run;
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.milliseconds = timer.nsecsElapsed() / 1e6;
    run.processorMilliseconds = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.megabytes = usage.ru_maxrss / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
