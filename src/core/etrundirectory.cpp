#include "core/etrundirectory.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <memory>

namespace {

QMutex s_mutex;
std::unique_ptr<QTemporaryDir> s_dir;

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
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-XXXXXX"));
        if (!dir->isValid()) {
            qWarning() << "Cannot create the run directory in" << QDir::tempPath() << dir->errorString();
            return QString();
        }
        // QTemporaryDir already creates the folder for the owner only; keep it explicit.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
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
    // QTemporaryDir::remove uses QDir::removeRecursively, which deletes links without
    // following them.
    if (s_dir)
        s_dir->remove();
    s_dir.reset();
}
