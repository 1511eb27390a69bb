#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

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

} // namespace FileTree
