#include "filelookhook.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <pthread.h>

// The functions below take the place of the C library's for the whole process: the test
// executable exports them (tests/CMakeLists.txt), and the dynamic linker finds an export of
// the executable before the library's. Each notes the look and hands on to the next
// definition. Their declarations are the library's; <sys/stat.h> is left out so that no
// attribute of its declarations has to be matched.

namespace {

// Only the watching thread notes, so only it touches what is noted: the thread is told
// apart first, by its id alone.
std::atomic<pthread_t> s_watchingThread{pthread_t()};
std::string s_folder;
std::vector<std::string> s_looks;

// The hold: its folder and the thread it lets go on, under its mutex; whether one is in effect,
// asked first by every look.
std::atomic_bool s_holding{false};
std::mutex s_holdMutex;
std::condition_variable s_holdEnded;
std::string s_heldFolder;
pthread_t s_heldFree = pthread_t();
int s_held = 0;

bool fileLookIsBelow(const char *path, const std::string &folder)
{
    return std::strncmp(path, folder.c_str(), folder.size()) == 0
        && (path[folder.size()] == '/' || path[folder.size()] == '\0');
}

void fileLookHold(const char *path)
{
    if (!path || !s_holding.load())
        return;
    std::unique_lock lock(s_holdMutex);
    if (s_heldFolder.empty() || pthread_equal(pthread_self(), s_heldFree) || !fileLookIsBelow(path, s_heldFolder))
        return;
    const std::string folder = s_heldFolder;
    ++s_held;
    s_holdEnded.wait(lock, [&folder] { return s_heldFolder != folder; });
    --s_held;
}

void fileLookNote(const char *path)
{
    fileLookHold(path);
    const pthread_t watching = s_watchingThread.load();
    if (!path || watching == pthread_t() || !pthread_equal(pthread_self(), watching))
        return;
    if (!fileLookIsBelow(path, s_folder))
        return;
    s_looks.emplace_back(path);
}

template<typename Function> Function fileLookNext(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void FileLookHook::watch(const std::string &folder)
{
    s_watchingThread = pthread_t();
    s_folder = folder;
    s_looks.clear();
    if (!folder.empty())
        s_watchingThread = pthread_self();
}

std::vector<std::string> FileLookHook::looks()
{
    return s_looks;
}

void FileLookHook::hold(const std::string &folder)
{
    {
        const std::lock_guard lock(s_holdMutex);
        s_heldFolder = folder;
        s_heldFree = pthread_self();
        s_holding = !folder.empty();
    }
    s_holdEnded.notify_all();
}

int FileLookHook::held()
{
    const std::lock_guard lock(s_holdMutex);
    return s_held;
}

struct stat;
struct statx;
struct __dirstream;

extern "C" {

int statx(int directory, const char *path, int flags, unsigned int mask, struct statx *buffer)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    return next(directory, path, flags, mask, buffer);
}

int stat(const char *path, struct stat *buffer)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(const char *, struct stat *)>("stat");
    return next(path, buffer);
}

int stat64(const char *path, struct stat *buffer)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(const char *, struct stat *)>("stat64");
    return next(path, buffer);
}

int lstat(const char *path, struct stat *buffer)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(const char *, struct stat *)>("lstat");
    return next(path, buffer);
}

int lstat64(const char *path, struct stat *buffer)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(const char *, struct stat *)>("lstat64");
    return next(path, buffer);
}

int fstatat(int directory, const char *path, struct stat *buffer, int flags)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(int, const char *, struct stat *, int)>("fstatat");
    return next(directory, path, buffer, flags);
}

int fstatat64(int directory, const char *path, struct stat *buffer, int flags)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(int, const char *, struct stat *, int)>("fstatat64");
    return next(directory, path, buffer, flags);
}

int access(const char *path, int mode)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(const char *, int)>("access");
    return next(path, mode);
}

int faccessat(int directory, const char *path, int mode, int flags)
{
    fileLookNote(path);
    static const auto next = fileLookNext<int (*)(int, const char *, int, int)>("faccessat");
    return next(directory, path, mode, flags);
}

__dirstream *opendir(const char *path)
{
    fileLookNote(path);
    static const auto next = fileLookNext<__dirstream *(*)(const char *)>("opendir");
    return next(path);
}

} // extern "C"
