#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Marks a private folder as in use by this process: a lock file inside names the process.
// A folder that a killed process left behind keeps a marker naming a process that no longer
// runs, so the next process can find and remove it (removeStale).
class ETFolderLock
{
public:
    ETFolderLock();
    // Releases the marker; the folder stays.
    ~ETFolderLock();

    ETFolderLock(const ETFolderLock &) = delete;
    ETFolderLock &operator=(const ETFolderLock &) = delete;

    // Puts the marker into the folder; false when it cannot be written.
    bool lock(const QString &folder);
    // Removes the marker.
    void unlock();

    // Name of the marker file inside a locked folder.
    static QString markerName();

    // Removes the folders directly below parent whose names fit the template (as
    // QTemporaryDir takes it: a name ending in "XXXXXX", which stands for six letters or
    // digits) and whose marker names a process that no longer runs. Only real folders (never a
    // link) owned by this user count, and only with a marker of their own, so that a folder
    // still being set up is kept. Removal never follows a link. Returns how many were removed.
    static int removeStale(const QString &parent, const QString &nameTemplate);

private:
    std::unique_ptr<QLockFile> m_lock;
};
