#include "core/etfolderentries.h"

#include "core/etnamealias.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

ETFolderEntries ETFolderEntries::read(const QString &folder, int maxEntries)
{
    ETFolderEntries result;
    result.m_folder = folder;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        result.m_error = errno;
        return result;
    }
    int taken = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            result.m_error = errno;
            break;
        }
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        if (maxEntries >= 0 && taken++ == maxEntries) {
            result.m_cut = true;
            break;
        }
        unsigned char type = entry->d_type;
        struct stat status {};
        if (type == DT_UNKNOWN && ::fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        const Kind kind = type == DT_DIR ? Folder : type == DT_LNK ? Link : type == DT_REG ? File : Other;
        result.m_entries.append({bytes, QFile::decodeName(bytes), kind});
    }
    ::closedir(dir);
    return result;
}

QString ETFolderEntries::pathOf(const Entry &entry) const
{
    return ETNameAlias::pathOf(m_folder, entry.bytes);
}

QStringList ETFolderEntries::files(const QStringList &nameFilters, QStringList *unopened) const
{
    QList<std::pair<QString, QString>> found;
    QStringList missing;
    for (const Entry &entry : m_entries) {
        if ((entry.kind != File && entry.kind != Link) || !QDir::match(nameFilters, entry.name))
            continue;
        const QString path = pathOf(entry);
        if (path.isEmpty())
            missing.append(entry.name);
        else
            found.append({entry.name, path});
    }
    std::sort(found.begin(), found.end());
    QStringList paths;
    paths.reserve(found.size());
    for (const auto &[name, path] : std::as_const(found))
        paths.append(path);
    if (unopened) {
        std::sort(missing.begin(), missing.end());
        *unopened = missing;
    }
    return paths;
}
