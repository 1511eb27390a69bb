/*
 * Ties the watch that FileLookHook holds to an object's lifetime, translating between QString
 * paths and the file system's encoded bytes.
 */
#include "windowfilelooks.h"

#include "filelookhook.h"

#include <QDir>
#include <QFile>

// "/a/b/../c/" is watched as "/a/c"; symbolic links stay unresolved.
WindowFileLooks::WindowFileLooks(const QString &folder)
    : m_folder(QFile::encodeName(QDir::cleanPath(folder)).toStdString())
{
    FileLookHook::watch(m_folder);
}

WindowFileLooks::~WindowFileLooks()
{
    FileLookHook::watch(std::string());
}

QStringList WindowFileLooks::paths() const
{
    QStringList paths;
    for (const std::string &path : FileLookHook::looks())
        paths.append(QFile::decodeName(QByteArray::fromStdString(path)));
    return paths;
}

void WindowFileLooks::clear()
{
    // Watching the same folder anew drops the earlier looks.
    FileLookHook::watch(m_folder);
}
