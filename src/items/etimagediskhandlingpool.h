#pragma once

#include "items/etimagediskhandling.h"

#include <QMutex>
#include <QStringList>

// The program's temporary pool. Its folders "image", "shopcart" and "tvl" live in the
// private run directory of this process, so two running programs never share a pool file
// even though both number their items from 1. A batch mode or the order CD may point the
// work folder elsewhere for the time of its work; that folder is the caller's and is
// never removed by the pool. The files made in it are noted, so that the caller can take
// back exactly those.
class ETImageDiskHandlingPool : public ETImageDiskHandling
{
public:
    static ETImageDiskHandlingPool *instance();

    QFileInfo poolFileInfo(int id, const QString &suffix) override;
    QString jpgName(int id) override;
    QString numberedName(int number, const QString &suffix) override;
    QFileInfo uniqueFileInfo(const QString &name) override;
    QFileInfo uniqueFileInfo(const QFileInfo &file) override;
    // The work folder set by setWorkDir, else "tvl" in the run directory.
    QDir workDir() override;
    void clearWorkDir() override;
    // Forgets the files noted as made.
    void setWorkDir(const QDir &folder) override;
    bool hasWorkDir() const { return m_workDirSet; }
    // A file its maker has just created, not found, in the work folder (no note without one
    // set by setWorkDir: the run directory goes whole).
    void noteMade(const QFileInfo &file);
    // The files noted since the work folder was set, as absolute paths in the order made.
    QStringList madeFiles() const;

    // The first file "<n>.<suffix>" of a second counter that does not exist in the folder.
    // Callers pass a folder of the run directory: the name is free, not reserved.
    QFileInfo freeNumberedFile(const QDir &folder, const QString &suffix);

    // Removes the pool's own folders in the run directory with their contents (symbolic
    // links removed, never followed); a work folder set by setWorkDir stays untouched.
    void removeFolders();

    // Test-only: counters back to 0 and no work folder set.
    static void resetForTests();

private:
    ETImageDiskHandlingPool() = default;

    mutable QMutex m_madeMutex;
    bool m_workDirSet = false;
    QDir m_workDir;
    QStringList m_made;
};
