/*
 * Names the picture files of one process and decides which folder they go to. workDir() answers
 * the caller's folder while one is set and the pool's own otherwise, and uniqueFileInfo() builds
 * on it. The three note methods share one mutex and reach the journal only while both a work
 * folder and a journal are set; without either, the two that return a result report success.
 */
#include "items/etimagediskhandlingpool.h"

#include "core/etfilehandler.h"
#include "core/etfolderjournal.h"
#include "core/etrundirectory.h"

#include <QMutexLocker>

#include <atomic>

namespace {

// Kept apart from the id counter, so numbers drawn here use up no ids. Atomic, so that two threads
// never draw the same number.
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

// Only the name counts: the file's own folder is dropped and the work folder takes its place.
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
    // m_workDir keeps its old value, which workDir() ignores until setWorkDir() raises the flag
    // again.
    m_workDirSet = false;
}

void ETImageDiskHandlingPool::setWorkDir(const QDir &folder)
{
    m_workDir = folder;
    m_workDirSet = true;
}

void ETImageDiskHandlingPool::setJournal(ETFolderJournal *journal)
{
    QMutexLocker lock(&m_journalMutex);
    m_journal = journal;
}

bool ETImageDiskHandlingPool::noteMaking(const QFileInfo &file)
{
    QMutexLocker lock(&m_journalMutex);
    return !m_workDirSet || !m_journal || m_journal->noteMade(file.absoluteFilePath());
}

bool ETImageDiskHandlingPool::noteMade(const QFileInfo &file, int handle)
{
    QMutexLocker lock(&m_journalMutex);
    return !m_workDirSet || !m_journal || m_journal->noteMade(file.absoluteFilePath(), handle);
}

void ETImageDiskHandlingPool::noteNotMade(const QFileInfo &file)
{
    QMutexLocker lock(&m_journalMutex);
    if (m_workDirSet && m_journal)
        m_journal->noteForeign(file.absoluteFilePath());
}

QFileInfo ETImageDiskHandlingPool::freeNumberedFile(const QDir &folder, const QString &suffix)
{
    QFileInfo file;
    do {
        // With the counter at 4 and 5.jpg taken, this ends at 6.jpg. The link check counts a
        // dangling link as taken, since exists() follows links and would call its name free.
        file = QFileInfo(folder, numberedName(++s_lastNumber, suffix));
    } while (file.exists() || file.isSymLink());
    return file;
}

void ETImageDiskHandlingPool::removeFolders()
{
    // The folders are named, not taken from workDir(): a work folder set by a batch mode
    // or the order CD belongs to its caller.
    const QString runDirectory = ETRunDirectory::path();
    // With an empty path the folders below would become /image, /shopcart and /tvl at the root of
    // the file system.
    if (runDirectory.isEmpty())
        return;
    for (const QString &name : {QStringLiteral("image"), QStringLiteral("shopcart"), QStringLiteral("tvl")})
        QDir(runDirectory + QLatin1Char('/') + name).removeRecursively();
}
