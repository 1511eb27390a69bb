#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Files and folders named with bytes that are no valid UTF-8, which Qt can neither make nor
// remove: the tests make them and clean them up with the system's own calls.
namespace RawNames {

// Writes the bytes to a new file at the path; false when it cannot.
inline bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

// The file's bytes at a name Qt can write: moved to the raw path.
inline bool moveTo(const QString &file, const QByteArray &path)
{
    return ::rename(QFile::encodeName(file).constData(), path.constData()) == 0;
}

// Removes everything below the folder and the folder itself, whatever the names; links are
// removed, not followed. The folder by its bytes: a name in other bytes has no text that
// leads back to it.
inline void removeTree(const QByteArray &folder)
{
    ::nftw(
        folder.constData(),
        [](const char *path, const struct stat *, int type, FTW *) {
            if (type == FTW_DP)
                ::rmdir(path);
            else
                ::unlink(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

inline void removeTree(const QString &folder)
{
    removeTree(QFile::encodeName(folder));
}

// How a program run by run() ended and what it wrote to its output and errors.
struct Run
{
    // -1 when it did not end by itself in time, or did not start.
    int exitCode = -1;
    QString output;
};

// Runs the program with arguments in bytes, as a shell passes them: QProcess passes only
// texts, which lose a name in other bytes. In `workingDirectory` unless empty; killed after
// `timeoutMs`.
inline Run run(const QString &program, const QList<QByteArray> &arguments, const QString &workingDirectory,
               const QProcessEnvironment &environment, int timeoutMs = 180000)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return Run();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, channel[1], STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    if (!directory.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    const QByteArray path = QFile::encodeName(program);
    std::vector<char *> argv{const_cast<char *>(path.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    QList<QByteArray> entries;
    for (const QString &entry : environment.toStringList())
        entries.append(QFile::encodeName(entry));
    std::vector<char *> envp;
    for (const QByteArray &entry : entries)
        envp.push_back(const_cast<char *>(entry.constData()));
    envp.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, path.constData(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    Run result;
    if (spawned != 0) {
        ::close(channel[0]);
        return result;
    }
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        pollfd ready{channel[0], POLLIN, 0};
        const int polled = left > 0 ? ::poll(&ready, 1, int(left)) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        char buffer[4096];
        const ssize_t taken = ::read(channel[0], buffer, sizeof buffer);
        if (taken < 0 && errno == EINTR)
            continue;
        if (taken <= 0)
            break;
        output.append(buffer, taken);
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.output = QString::fromLocal8Bit(output);
    if (!killed && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// The bytes of the file at the path; empty when it cannot be read.
inline QByteArray readFile(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t taken = 0;
    while ((taken = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, taken);
    ::close(fd);
    return bytes;
}

// The names in the folder given in bytes, in byte order, without "." and "..".
inline QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether something stands at the path given in bytes (not following a last link).
inline bool exists(const QByteArray &path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace RawNames
