#pragma once

#include <QString>

// The private folder of this process under the system's temporary folder
// ("lumo-XXXXXX", mode 0700). The picture pool, the basket's files and every other
// temporary file of a run live inside it; shut-down removes it and nothing else. A marker
// inside names the process (ETFolderLock), and creating the directory first removes the run
// directories of this user's processes that no longer run.
class ETRunDirectory
{
public:
    // Absolute path of the run directory, created on first use; empty when it cannot be created.
    static QString path();

    // Absolute path of a sub-folder of the run directory, created when missing.
    static QString subDirectory(const QString &name);

    // Removes the run directory with everything in it (symbolic links are removed,
    // never followed). The next call of path() creates a new one.
    static void remove();
};
