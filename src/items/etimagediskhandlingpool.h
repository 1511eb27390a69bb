#pragma once

#include "items/etimagediskhandling.h"

#include <QMutex>
#include <QStringList>

class ETFolderJournal;

// The program's temporary pool. Its folders "image", "shopcart" and "tvl" live in the
// private run directory of this process, so two running programs never share a pool file
// even though both number their items from 1. A batch mode or the order CD may point the
// work folder elsewhere for the time of its work; that folder is the caller's and is
// never removed by the pool. The files made in it are noted in the caller's journal before
// they are made, so that the caller, or the next run after a killed one, can take back
// exactly those.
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
    void setWorkDir(const QDir &folder) override;
    bool hasWorkDir() const { return m_workDirSet; }
    // The journal that hears of the files made in the work folder; none (the default): they
    // are not noted (the run directory goes whole).
    void setJournal(ETFolderJournal *journal);
    // A file its maker is about to create, not find, in the work folder. False with errno set
    // when the journal could not take the note: the file must not be made then.
    bool noteMaking(const QFileInfo &file);
    // The file open at handle is about to take the name, or has just made it: the journal
    // knows it as the maker's. False with errno set when the journal could not take the note.
    bool noteMade(const QFileInfo &file, int handle);
    // The file noted could not be made: a file of its name is not the maker's.
    void noteNotMade(const QFileInfo &file);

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

    // Jobs of other threads make files too.
    QMutex m_journalMutex;
    bool m_workDirSet = false;
    QDir m_workDir;
    ETFolderJournal *m_journal = nullptr;
};
