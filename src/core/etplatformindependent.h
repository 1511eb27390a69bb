#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The operating-system services every subsystem shares: resource paths, sleeping, starting
// programs and documents, opening web pages, folder checks, file search and the figures of
// the machine. One object, created on first use and never destroyed; the class keeps no
// data of its own, its state lives in program-wide values.
class ETPlatformIndependent
{
    Q_DECLARE_TR_FUNCTIONS(ETPlatformIndependent)

public:
    virtual ~ETPlatformIndependent();

    // The singleton; the first call creates the Linux implementation.
    static ETPlatformIndependent *instance();

    // Resolves a name of the resource directory: the first base directory, or the second
    // when `second` is true, then "/" and the name (backslashes in the name become "/").
    // Without -R the second base is the per-user data directory, and a name that exists
    // there only in the shipped resources resolves to the shipped file. Writers of
    // per-user data use userDataDirectory().
    virtual QString resolvePath(const QString &name, bool second = false) const;
    virtual void sleep(int seconds) = 0;
    virtual void msleep(int milliseconds) = 0;
    // Answers whether a connection was newly made, so that the caller repeats a request.
    virtual bool connectToInternet() = 0;
    // Starts a program with its parameters in a folder, or opens a document or URL.
    virtual void execute(const QString &file, const QString &parameters, const QString &directory) = 0;
    // Whether files can be created in the folder; warns the user once per folder.
    virtual bool checkDirectoryAccess(const QString &folder, bool warn);
    virtual void openBrowser(const QString &url);
    virtual QString documentsDirectory() const;
    // Names (without path) of the folder's files matching a filter, not recursive.
    virtual QStringList findFiles(const QString &folder, const QStringList &nameFilters) const;
    // Memory figures in KB (the load in percent).
    virtual int totalPhysicalMemory() const = 0;
    virtual int availablePhysicalMemory() const = 0;
    virtual int memoryLoad() const = 0;
    virtual int totalPageFile() const = 0;
    virtual int availablePageFile() const = 0;
    virtual int totalVirtualMemory() const = 0;
    virtual int availableVirtualMemory() const = 0;
    virtual QString osName() const;
    virtual QString processorName() const;
    // Processor speed in MHz.
    virtual int processorSpeed() const;
    // "<processor>@<MHz>@<memory KB>@<OS>" reduced to a safe character set.
    virtual QString systemDescriptor() const;

    // The two base directories of resolvePath (-R sets both).
    static void setResourceDirectory(const QString &directory);
    static void setResourceDirectoryCopy(const QString &directory);
    // The first base directory: the -R directory, else "Resources" beside the executable
    // when it exists, else the installed resources.
    static QString resourceDirectory();
    // The second base directory, where the program writes the lists it receives: the -R
    // directory, else the per-user data directory (empty when it cannot be created).
    static QString resourceDirectoryCopy();
    // The writable per-user data directory (~/.local/share/lumo), created when missing;
    // empty when it cannot be created.
    static QString userDataDirectory();
    // The program's own folder: the executable's (or the one a test set).
    static QString programFolder();

    void openUrl(const QUrl &url);
    // Replaces the file's content by the text in UTF-8; false when it cannot be written.
    bool writeTextFile(const QString &path, const QString &text);

    // Builds the machine descriptor from its four figures.
    static QString formatSystemDescriptor(const QString &processor, int speedMHz, int memoryKB,
                                          const QString &os);
    // The resource directory found beside an executable in `applicationDirectory`, else the
    // installed one as seen from that folder ("../share/lumo/Resources"), else the installed
    // one of the prefix the program was built for.
    static QString defaultResourceDirectory(const QString &applicationDirectory);

    // Test-only: a fresh singleton, the default base directories, no checked folders and
    // the system's opener for documents and URLs and starter for programs.
    static void resetForTests();
    // Test-only: replaces what opens documents and URLs (normally QDesktopServices::openUrl).
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpenerForTests(UrlOpener opener);
    // Test-only: replaces what starts programs (normally QProcess::startDetached).
    using ProgramStarter =
        std::function<bool(const QString &program, const QStringList &arguments, const QString &directory)>;
    static void setProgramStarterForTests(ProgramStarter starter);
    // Test-only: the folder taken for the program's own (normally the executable's), where
    // the updater lies beside it; a test does not write beside the build it tests.
    static void setProgramFolderForTests(const QString &folder);

protected:
    ETPlatformIndependent() = default;
    // Opens a document or URL through the system, or the opener a test installed.
    static bool openWithSystem(const QUrl &url);
    // Starts a program with an argument list, never through a shell, or calls the starter
    // a test installed.
    static bool startWithSystem(const QString &program, const QStringList &arguments, const QString &directory);
};

// Sleep the calling thread through the platform services.
void sleepSeconds(int seconds);
void sleepMilliseconds(int milliseconds);
