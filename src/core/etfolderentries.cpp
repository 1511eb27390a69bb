/*
 * Lists a folder in two steps: read() walks it once and keeps raw name, decoded name and kind of
 * the entries taken, and pictures() filters that stored list, follows its links and turns names
 * into paths. Bounds hit and errors met in the first step stay in the object, and the second
 * passes them on without listing the folder again. A process-wide hook is asked in both steps.
 */
#include "core/etfolderentries.h"

#include "core/etnamealias.h"
#include "core/etnamefilter.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderEntriesHook
{
    QMutex mutex;
    std::function<int(const QString &)> hook;
    // Asked without the lock for every picture of a folder.
    std::atomic<bool> set{false};
};

FolderEntriesHook &folderEntriesHook()
{
    static FolderEntriesHook hook;
    return hook;
}

bool folderEntriesHooked()
{
    return folderEntriesHook().set.load(std::memory_order_acquire);
}

int folderEntriesAsk(const QString &path)
{
    if (!folderEntriesHooked())
        return 0;
    // The hook is copied under the lock and called after it is released, so one that blocks does
    // not hold up setDiskHook(). If it was cleared since the flag was read, the copy is empty and
    // the answer is 0.
    std::function<int(const QString &)> hook;
    {
        FolderEntriesHook &store = folderEntriesHook();
        const QMutexLocker lock(&store.mutex);
        hook = store.hook;
    }
    return hook ? hook(path) : 0;
}

QString folderEntriesChild(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

void ETFolderEntries::setDiskHook(std::function<int(const QString &path)> hook)
{
    FolderEntriesHook &store = folderEntriesHook();
    const QMutexLocker lock(&store.mutex);
    store.hook = std::move(hook);
    store.set.store(bool(store.hook), std::memory_order_release);
}

ETFolderEntries ETFolderEntries::read(const QString &folder, const Request &request)
{
    ETFolderEntries result;
    result.m_folder = folder;
    result.m_request = request;
    // The counter is the caller's and may be gone once this call ends, so the stored request does
    // not keep it.
    result.m_request.progress = nullptr;
    if (const int injected = folderEntriesAsk(folder)) {
        result.m_error = injected;
        return result;
    }
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        result.m_error = errno;
        return result;
    }
    int looked = 0;
    int folders = 0;
    int files = 0;
    for (;;) {
        // readdir answers null both at the end and on an error; only an errno cleared beforehand
        // tells them apart. Entries taken before an error stay in the result.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            result.m_error = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        // With a bound of 2, the third entry finds `looked` at 2 and cuts the list; a folder of
        // exactly 2 is not cut.
        if (request.maxEntries >= 0 && looked++ == request.maxEntries) {
            result.m_cut = true;
            break;
        }
        if (request.progress)
            request.progress->fetch_add(1, std::memory_order_relaxed);
        unsigned char type = entry->d_type;
        struct stat status {};
        // Some file systems leave the kind open; only then is the entry itself asked, without
        // following a link. If that fails it stays unknown and is dropped below.
        if (type == DT_UNKNOWN && ::fstatat(dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        if (type != DT_DIR && type != DT_LNK && type != DT_REG)
            continue;
        const QByteArray bytes(name);
        // Most entries of a big folder are files; those not asked for are not even decoded.
        if (type == DT_REG && request.files && !request.files->matches(bytes))
            continue;
        // Links count with the folders: a few of them lead to pictures.
        const bool isFile = type == DT_REG;
        int &taken = isFile ? files : folders;
        const int most = isFile ? request.maxFiles : request.maxFolders;
        if (most >= 0 && taken >= most) {
            (isFile ? result.m_moreFiles : result.m_moreFolders) = true;
            // A full bound does not end the walk, as the other kind may still have room.
            continue;
        }
        ++taken;
        const Kind kind = type == DT_DIR ? Folder : type == DT_LNK ? Link : File;
        result.m_entries.append({bytes, QFile::decodeName(bytes), kind});
    }
    ::closedir(dir);
    return result;
}

QString ETFolderEntries::pathOf(const Entry &entry) const
{
    return ETNameAlias::pathOf(m_folder, entry.bytes);
}

ETFolderEntries::Pictures ETFolderEntries::pictures(const ETNameFilter &filter, std::atomic<qint64> *progress) const
{
    Pictures result;
    result.folder = m_folder;
    result.error = m_error;
    result.cutAt = m_cut ? m_request.maxEntries : 0;
    result.mostFiles = m_moreFiles ? m_request.maxFiles : 0;
    const QByteArray native = QFile::encodeName(m_folder);
    // Lets links be looked up by their raw bytes relative to the folder. If it cannot be opened,
    // links are left out but plain files are still listed.
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QList<std::pair<QString, QString>> found;
    for (const Entry &entry : m_entries) {
        if (entry.kind == Folder || !filter.matches(entry.bytes))
            continue;
        if (progress)
            progress->fetch_add(1, std::memory_order_relaxed);
        if (folderEntriesHooked())
            folderEntriesAsk(folderEntriesChild(m_folder, entry.name));
        // A link counts when it leads to a file; it is looked up here, away from whoever shows
        // the list.
        struct stat status {};
        // Flags of 0 follow the link, so one leading nowhere or to a folder is dropped.
        if (entry.kind == Link
            && (folder < 0 || ::fstatat(folder, entry.bytes.constData(), &status, 0) != 0 || !S_ISREG(status.st_mode)))
            continue;
        int aliasFolderError = 0;
        const QString path = ETNameAlias::pathOf(m_folder, entry.bytes, &aliasFolderError);
        if (path.isEmpty()) {
            result.unopened.append(entry.name);
            if (aliasFolderError != 0)
                result.aliasFolderError = aliasFolderError;
            continue;
        }
        found.append({entry.name, path});
    }
    if (folder >= 0)
        ::close(folder);
    // Sorting pairs puts the name first; an alias path alone would not give name order.
    std::sort(found.begin(), found.end());
    result.files.reserve(found.size());
    for (const auto &[name, path] : std::as_const(found))
        result.files.append(path);
    std::sort(result.unopened.begin(), result.unopened.end());
    return result;
}

QStringList ETFolderEntries::files(const ETNameFilter &filter) const
{
    return pictures(filter).files;
}
