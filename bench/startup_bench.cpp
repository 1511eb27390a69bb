// Start-up: the program from its start to the first painted frame of its main window, against
// a bare QMainWindow program (startup_anchor) doing the same, both under an Xvfb of the
// benchmark's own. The program ends itself after that frame (LUMO_EXIT_AFTER_FIRST_FRAME=1),
// so a run is the whole process: wall time, CPU time (user + system of all its threads) and
// its largest resident size. Every run starts with a fresh home, settings and data folder, so
// no earlier run's settings count and no first-start question differs between runs. One
// unmeasured run each warms the page cache; then the two alternate, and the median counts.
//
//   startup_bench [runs]          (5 by default)

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kStartupTimeoutSeconds = 60;

struct StartupRun {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double residentMb = 0;
};

double startupMonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The bench's own environment without what would change how a child starts, plus the given.
std::vector<std::string> startupEnvironment(const std::vector<std::string> &extra)
{
    static const char *const dropped[] = {"HOME=", "XDG_", "DISPLAY=", "WAYLAND_DISPLAY=", "QT_", "LUMO_",
                                          "DBUS_SESSION_BUS_ADDRESS=", "SESSION_MANAGER="};
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const bool drop = std::any_of(std::begin(dropped), std::end(dropped), [entry](const char *prefix) {
            return std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
        });
        if (!drop)
            environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

std::vector<char *> startupPointers(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Forks and executes with the output thrown away; only keepFd stays open besides. SIGCHLD is
// blocked in the bench (see main) and unblocked again for the child.
pid_t startupSpawn(std::vector<std::string> arguments, std::vector<std::string> environment, int keepFd = -1)
{
    std::vector<char *> argv = startupPointers(arguments);
    std::vector<char *> envp = startupPointers(environment);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits for the child at most the timeout; false (and the child killed) when it did not end
// in time or ended with a failure.
bool startupWait(pid_t pid, int timeoutSeconds, rusage *usage)
{
    const double deadline = startupMonotonicMs() + timeoutSeconds * 1e3;
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    for (;;) {
        int status = 0;
        const pid_t ended = wait4(pid, &status, WNOHANG, usage);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const double left = deadline - startupMonotonicMs();
        if (ended < 0 || left <= 0)
            break;
        timespec wait{};
        wait.tv_sec = time_t(left / 1e3);
        wait.tv_nsec = long((left - wait.tv_sec * 1e3) * 1e6);
        sigtimedwait(&childSignal, nullptr, &wait);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// An Xvfb on a display number it picks itself; the number, or -1.
int startupStartXvfb(pid_t *xvfb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int displayPipe[2];
    if (program.isEmpty() || pipe(displayPipe) != 0)
        return -1;
    *xvfb = startupSpawn({QFile::encodeName(program).toStdString(), "-displayfd", std::to_string(displayPipe[1]), "-screen", "0",
                          "1280x800x24", "-nolisten", "tcp"},
                         startupEnvironment({}), displayPipe[1]);
    close(displayPipe[1]);
    std::string number;
    pollfd reading{displayPipe[0], POLLIN, 0};
    while (poll(&reading, 1, 10000) > 0) {
        char c = 0;
        if (read(displayPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(displayPipe[0]);
    return number.empty() ? -1 : std::atoi(number.c_str());
}

StartupRun startupMeasure(const QString &program, int display)
{
    StartupRun run;
    QTemporaryDir home;
    if (!home.isValid())
        return run;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto variable = [](const char *name, const QString &value) {
        return std::string(name) + '=' + QFile::encodeName(value).toStdString();
    };
    const std::vector<std::string> environment = startupEnvironment({
        variable("HOME", home.path()),
        variable("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))),
        variable("XDG_DATA_HOME", home.filePath(QStringLiteral("data"))),
        variable("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache"))),
        variable("XDG_RUNTIME_DIR", runtime),
        "DISPLAY=:" + std::to_string(display),
        "QT_QPA_PLATFORM=xcb",
        "LUMO_EXIT_AFTER_FIRST_FRAME=1",
    });
    const double start = startupMonotonicMs();
    const pid_t pid = startupSpawn({QFile::encodeName(program).toStdString()}, environment);
    rusage usage{};
    run.ok = pid > 0 && startupWait(pid, kStartupTimeoutSeconds, &usage);
    run.wallMs = startupMonotonicMs() - start;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.residentMb = usage.ru_maxrss / 1024.0;
    return run;
}

double startupMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct StartupSummary {
    double wallMs, cpuMs, residentMb;
};

StartupSummary startupSummarise(const std::vector<StartupRun> &runs)
{
    std::vector<double> wall, cpu, resident;
    for (const StartupRun &run : runs) {
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        resident.push_back(run.residentMb);
    }
    return {startupMedian(wall), startupMedian(cpu), startupMedian(resident)};
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString lumo = QStringLiteral(LUMO_PROGRAM_BINARY);
    const QString anchor = QStringLiteral(LUMO_STARTUP_ANCHOR_BINARY);

    // Children are waited for with sigtimedwait, so their end must not be delivered elsewhere.
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);

    pid_t xvfb = -1;
    const int display = startupStartXvfb(&xvfb);
    if (display < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        return 1;
    }

    std::vector<StartupRun> lumoRuns, anchorRuns;
    bool ok = startupMeasure(lumo, display).ok && startupMeasure(anchor, display).ok;
    for (int i = 0; ok && i < runs; ++i) {
        const StartupRun ours = startupMeasure(lumo, display);
        const StartupRun bare = startupMeasure(anchor, display);
        ok = ours.ok && bare.ok;
        lumoRuns.push_back(ours);
        anchorRuns.push_back(bare);
        std::printf("run %d: lumo %.0f ms wall, %.0f ms CPU, %.1f MB resident; anchor %.0f ms wall, %.0f ms CPU, "
                    "%.1f MB resident\n",
                    i + 1, ours.wallMs, ours.cpuMs, ours.residentMb, bare.wallMs, bare.cpuMs, bare.residentMb);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (!ok) {
        std::fprintf(stderr, "a start did not reach its first frame within %d s or failed\n", kStartupTimeoutSeconds);
        return 1;
    }

    const StartupSummary ours = startupSummarise(lumoRuns);
    const StartupSummary bare = startupSummarise(anchorRuns);
    std::printf("start to first frame, median of %d: lumo %.0f ms wall, %.0f ms CPU, %.1f MB resident; anchor %.0f ms "
                "wall, %.0f ms CPU, %.1f MB resident; ratio lumo/anchor wall %.2f, CPU %.2f, resident %.2f\n",
                runs, ours.wallMs, ours.cpuMs, ours.residentMb, bare.wallMs, bare.cpuMs, bare.residentMb,
                ours.wallMs / bare.wallMs, ours.cpuMs / bare.cpuMs, ours.residentMb / bare.residentMb);
    return 0;
}
