#include "core/etrundirectory.h"

#include "core/etfolderlock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kRunDirectoryTemplate = QStringLiteral("lumo-XXXXXX");

constexpr QFileDevice::Permissions s_runDirectoryMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner;

// Guards the folder and the flag: a sub-folder is never created while the removal runs.
QMutex s_runDirectoryMutex;
std::unique_ptr<QTemporaryDir> s_dir;
bool s_removed = false;
// Names this process inside the run directory; released before the directory goes.
ETFolderLock s_runDirectoryLock;

int removeStaleLocked()
{
    if (QDir::tempPath().isEmpty())
        return 0;
    return ETFolderLock::removeStale(QDir::tempPath(), kRunDirectoryTemplate);
}

QString pathLocked()
{
    if (s_removed) {
        qWarning() << "The run directory was removed at shut-down; nothing is created any more";
        return QString();
    }
    if (!s_dir) {
        // QDir::tempPath() is empty when TMPDIR names no folder; never fall back to "/".
        if (QDir::tempPath().isEmpty()) {
            qWarning() << "Cannot create the run directory: no temporary folder";
            return QString();
        }
        // Run directories of killed processes would keep the user's photos in the temporary
        // folder for good.
        removeStaleLocked();
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kRunDirectoryTemplate);
        if (!dir->isValid()) {
            qWarning() << "Cannot create the run directory in" << QDir::tempPath() << dir->errorString();
            return QString();
        }
        // QTemporaryDir already creates the folder for the owner only; keep it explicit.
        QFile::setPermissions(dir->path(), s_runDirectoryMode);
        if (!s_runDirectoryLock.lock(dir->path()))
            qWarning() << "Cannot mark the run directory" << dir->path() << "as this process's";
        s_dir = std::move(dir);
    }
    return s_dir->path();
}

void removeLocked()
{
    s_runDirectoryLock.unlock();
    // QTemporaryDir::remove uses QDir::removeRecursively, which deletes links without
    // following them.
    if (s_dir)
        s_dir->remove();
    s_dir.reset();
}

} // namespace

QString ETRunDirectory::path()
{
    QMutexLocker lock(&s_runDirectoryMutex);
    return pathLocked();
}

QString ETRunDirectory::subDirectory(const QString &name)
{
    QMutexLocker lock(&s_runDirectoryMutex);
    QString folder = pathLocked();
    if (folder.isEmpty())
        return QString();
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
        qWarning() << "Not a sub-folder of the run directory:" << name;
        return QString();
    }
    // Level by level, because QDir::mkpath would create the folders with the umask's mode.
    for (const QString &part : parts) {
        folder += QLatin1Char('/') + part;
        const QFileInfo info(folder);
        if (info.isDir() && !info.isSymLink())
            continue;
        if (!QDir().mkdir(folder, s_runDirectoryMode)) {
            qWarning() << "Cannot create the folder" << folder;
            return QString();
        }
    }
    return folder;
}

int ETRunDirectory::removeStale()
{
    QMutexLocker lock(&s_runDirectoryMutex);
    return removeStaleLocked();
}

void ETRunDirectory::remove()
{
    QMutexLocker lock(&s_runDirectoryMutex);
    removeLocked();
    s_removed = true;
}

void ETRunDirectory::resetForTests()
{
    QMutexLocker lock(&s_runDirectoryMutex);
    removeLocked();
    s_removed = false;
}
