#include "filelookhook.h"

#include <atomic>
#include <cstring>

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

void fileLookNote(const char *path)
{
    const pthread_t watching = s_watchingThread.load();
    if (!path || watching == pthread_t() || !pthread_equal(pthread_self(), watching))
        return;
    if (std::strncmp(path, s_folder.c_str(), s_folder.size()) != 0
        || (path[s_folder.size()] != '/' && path[s_folder.size()] != '\0'))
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
