#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <sys/stat.h>

// Looks at what file operations left on the disk.
namespace FileTree {

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file, folder and link below the root (hidden ones too), relative and sorted.
inline QStringList entries(const QString &root)
{
    QStringList result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(QDir(root).relativeFilePath(it.next()));
    result.sort();
    return result;
}

// The permission bits (as chmod takes them) of the folder's own files and links, by name.
// The tests run as root, who reads any file: a fault that takes a read bit away shows here.
inline QMap<QString, uint> fileModes(const QString &folder)
{
    QMap<QString, uint> result;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        struct stat status;
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &status) == 0)
            result.insert(name, uint(status.st_mode & 07777));
    }
    return result;
}

} // namespace FileTree
