#pragma once

#include <QString>

// The private folder of this process under the system's temporary folder
// ("lumo-XXXXXX", mode 0700). The picture pool, the basket's files and every other
// temporary file of a run live inside it; shut-down removes it and nothing else. A marker
// inside names the process (ETFolderLock), and creating the directory first removes the run
// directories of this user's processes that no longer run.
//
// The removal is final: afterwards nothing may create the folder again, so a late writer
// cannot leave a copy of the user's pictures behind once the program has gone.
class ETRunDirectory
{
public:
    // Absolute path of the run directory, created on first use; empty when it cannot be
    // created or was removed at shut-down.
    static QString path();

    // Absolute path of a sub-folder of the run directory; missing folders are created for
    // the owner only. Empty when the run directory is not there or the folder cannot be made.
    static QString subDirectory(const QString &name);

    // Removes the run directories that this user's processes left when they ended without
    // shutting down (a crash, a kill); those of running processes stay. Runs at every start,
    // as a run may make no run directory of its own (a resumed upload reads the files its
    // record kept elsewhere). Answers how many went.
    static int removeStale();

    // Removes the run directory with everything in it (symbolic links are removed,
    // never followed); from then on path() and subDirectory() refuse.
    static void remove();

    // Test-only: removes the run directory like remove(), but the next path() creates a new one.
    static void resetForTests();
};
