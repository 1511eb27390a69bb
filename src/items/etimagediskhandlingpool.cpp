#include "items/etimagediskhandlingpool.h"

#include "core/etfilehandler.h"
#include "core/etrundirectory.h"

#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic_int s_lastNumber{0};

} // namespace

ETImageDiskHandlingPool *ETImageDiskHandlingPool::instance()
{
    static ETImageDiskHandlingPool *s_instance = new ETImageDiskHandlingPool;
    return s_instance;
}

void ETImageDiskHandlingPool::resetForTests()
{
    resetIdCounter();
    s_lastNumber = 0;
    instance()->clearWorkDir();
}

QFileInfo ETImageDiskHandlingPool::poolFileInfo(int id, const QString &suffix)
{
    return QFileInfo(imageDir(), idName(id) + QLatin1Char('.') + suffix);
}

QString ETImageDiskHandlingPool::jpgName(int id)
{
    return idName(id) + QStringLiteral(".jpg");
}

QString ETImageDiskHandlingPool::numberedName(int number, const QString &suffix)
{
    return QStringLiteral("%1.%2").arg(number).arg(suffix);
}

QFileInfo ETImageDiskHandlingPool::uniqueFileInfo(const QString &name)
{
    return ETFileHandler().uniqueFileName(QFileInfo(workDir(), name));
}

QFileInfo ETImageDiskHandlingPool::uniqueFileInfo(const QFileInfo &file)
{
    return uniqueFileInfo(file.fileName());
}

QDir ETImageDiskHandlingPool::workDir()
{
    if (!m_workDirSet)
        return runSubDirectory(QStringLiteral("tvl"));
    ETFileHandler().makePath(m_workDir.absolutePath());
    return m_workDir;
}

void ETImageDiskHandlingPool::clearWorkDir()
{
    m_workDirSet = false;
}

void ETImageDiskHandlingPool::setWorkDir(const QDir &folder)
{
    m_workDir = folder;
    m_workDirSet = true;
    QMutexLocker lock(&m_madeMutex);
    m_made.clear();
}

void ETImageDiskHandlingPool::noteMade(const QFileInfo &file)
{
    if (!m_workDirSet)
        return;
    QMutexLocker lock(&m_madeMutex);
    m_made.append(file.absoluteFilePath());
}

QStringList ETImageDiskHandlingPool::madeFiles() const
{
    QMutexLocker lock(&m_madeMutex);
    return m_made;
}

QFileInfo ETImageDiskHandlingPool::freeNumberedFile(const QDir &folder, const QString &suffix)
{
    QFileInfo file;
    do {
        file = QFileInfo(folder, numberedName(++s_lastNumber, suffix));
    } while (file.exists() || file.isSymLink());
    return file;
}

void ETImageDiskHandlingPool::removeFolders()
{
    // The folders are named, not taken from workDir(): a work folder set by a batch mode
    // or the order CD belongs to its caller.
    const QString runDirectory = ETRunDirectory::path();
    if (runDirectory.isEmpty())
        return;
    for (const QString &name : {QStringLiteral("image"), QStringLiteral("shopcart"), QStringLiteral("tvl")})
        QDir(runDirectory + QLatin1Char('/') + name).removeRecursively();
}
