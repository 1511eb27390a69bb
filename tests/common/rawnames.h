#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <ftw.h>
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
// removed, not followed.
inline void removeTree(const QString &folder)
{
    ::nftw(
        QFile::encodeName(folder).constData(),
        [](const char *path, const struct stat *, int type, FTW *) {
            if (type == FTW_DP)
                ::rmdir(path);
            else
                ::unlink(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace RawNames
