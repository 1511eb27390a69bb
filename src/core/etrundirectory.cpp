#include "core/etrundirectory.h"

#include "core/etfolderlock.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kRunDirectoryTemplate = QStringLiteral("lumo-XXXXXX");

QMutex s_mutex;
std::unique_ptr<QTemporaryDir> s_dir;
// Names this process inside the run directory; released before the directory goes.
ETFolderLock s_runDirectoryLock;

} // namespace

QString ETRunDirectory::path()
{
    QMutexLocker lock(&s_mutex);
    if (!s_dir) {
        // QDir::tempPath() is empty when TMPDIR names no folder; never fall back to "/".
        if (QDir::tempPath().isEmpty()) {
            qWarning() << "Cannot create the run directory: no temporary folder";
            return QString();
        }
        // Run directories of killed processes would keep the user's photos in the temporary
        // folder for good.
        ETFolderLock::removeStale(QDir::tempPath(), kRunDirectoryTemplate);
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kRunDirectoryTemplate);
        if (!dir->isValid()) {
            qWarning() << "Cannot create the run directory in" << QDir::tempPath() << dir->errorString();
            return QString();
        }
        // QTemporaryDir already creates the folder for the owner only; keep it explicit.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
        if (!s_runDirectoryLock.lock(dir->path()))
            qWarning() << "Cannot mark the run directory" << dir->path() << "as this process's";
        s_dir = std::move(dir);
    }
    return s_dir->path();
}

QString ETRunDirectory::subDirectory(const QString &name)
{
    const QString base = path();
    if (base.isEmpty())
        return QString();
    const QString sub = base + QLatin1Char('/') + name;
    if (!QDir().mkpath(sub))
        return QString();
    return sub;
}

void ETRunDirectory::remove()
{
    QMutexLocker lock(&s_mutex);
    s_runDirectoryLock.unlock();
    // QTemporaryDir::remove uses QDir::removeRecursively, which deletes links without
    // following them.
    if (s_dir)
        s_dir->remove();
    s_dir.reset();
}
