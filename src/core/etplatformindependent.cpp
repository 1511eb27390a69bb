/*
 * Keeps the program-wide settings of the platform services in one mutex-guarded state and answers
 * paths, programs and fallback figures from it. Static methods read or change that state, and
 * instance() creates the service object on first use. Resource names pass through resolvePath(),
 * which picks between the resource directory and the per-user data directory. Starting programs
 * and opening addresses end in two helpers that prefer an installed replacement to the system's
 * own service. What a platform can answer better is virtual, with plain fallbacks here.
 */
#include "core/etplatformindependent.h"

#include "core/etplatformlinux.h"
#include "core/etsafefile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Program-wide values of the platform services; set while the command line is read,
// read from every thread afterwards.
struct PlatformState {
    // Guards the fields below. It is not recursive, so code that holds it must not call a method
    // that locks it again, such as resourceDirectory().
    QMutex mutex;
    ETPlatformIndependent *instance = nullptr;
    QString firstBase;
    QString secondBase;
    // Kept apart from the text, so that a directory set to an empty string still counts as set.
    bool firstBaseSet = false;
    bool secondBaseSet = false;
    // Result of the directory search, kept for later calls; empty means not searched yet.
    QString defaultFirstBase;
    // An empty function here or in starter means that the system's own service is used.
    ETPlatformIndependent::UrlOpener opener;
    ETPlatformIndependent::ProgramStarter starter;
    QString programFolder;
};

// A local static is constructed on the first call, even when several threads arrive together, so
// no other static object can meet it unconstructed.
PlatformState &state()
{
    static PlatformState s;
    return s;
}

// With base "/opt/r" and name "lists\a.txt" the result is "/opt/r/lists/a.txt"; the base is taken
// as it stands.
QString joinPath(const QString &base, const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return base + QLatin1Char('/') + n;
}

// The machine descriptor travels inside PDF metadata; only these characters go there.
const QString &descriptorCharacters()
{
    static const QString allowed =
        QStringLiteral("ABCDEFGHIJKMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-_.@");
    return allowed;
}

} // namespace

ETPlatformIndependent::~ETPlatformIndependent() = default;

ETPlatformIndependent *ETPlatformIndependent::instance()
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    // Tested and filled under the lock, so that two threads calling at once still share one
    // object.
    if (!s.instance)
        s.instance = new ETPlatformLinux;
    return s.instance;
}

// Pointers taken from instance() earlier dangle after this call. Folder checks remembered by the
// object go with it, since they are its members.
void ETPlatformIndependent::resetForTests()
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    delete s.instance;
    s.instance = nullptr;
    s.firstBase.clear();
    s.secondBase.clear();
    s.firstBaseSet = false;
    s.secondBaseSet = false;
    s.defaultFirstBase.clear();
    s.opener = nullptr;
    s.starter = nullptr;
    s.programFolder.clear();
}

void ETPlatformIndependent::setUrlOpenerForTests(UrlOpener opener)
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    s.opener = std::move(opener);
}

void ETPlatformIndependent::setProgramStarterForTests(ProgramStarter starter)
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    s.starter = std::move(starter);
}

void ETPlatformIndependent::setProgramFolderForTests(const QString &folder)
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    s.programFolder = folder;
}

QString ETPlatformIndependent::programFolder()
{
    {
        PlatformState &s = state();
        QMutexLocker lock(&s.mutex);
        if (!s.programFolder.isEmpty())
            return s.programFolder;
    }
    return QCoreApplication::applicationDirPath();
}

bool ETPlatformIndependent::startWithSystem(const QString &program, const QStringList &arguments,
                                            const QString &directory)
{
    ProgramStarter starter;
    {
        PlatformState &s = state();
        QMutexLocker lock(&s.mutex);
        // Copied so that the call below runs without the lock: a starter may then use other
        // platform methods without a deadlock, and a slow one does not hold up other threads.
        starter = s.starter;
    }
    if (starter)
        return starter(program, arguments, directory);
    return QProcess::startDetached(program, arguments, directory);
}

bool ETPlatformIndependent::openWithSystem(const QUrl &url)
{
    UrlOpener opener;
    {
        PlatformState &s = state();
        QMutexLocker lock(&s.mutex);
        opener = s.opener;
    }
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void ETPlatformIndependent::setResourceDirectory(const QString &directory)
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    s.firstBase = directory;
    s.firstBaseSet = true;
}

void ETPlatformIndependent::setResourceDirectoryCopy(const QString &directory)
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    s.secondBase = directory;
    s.secondBaseSet = true;
}

QString ETPlatformIndependent::defaultResourceDirectory(const QString &applicationDirectory)
{
    if (!applicationDirectory.isEmpty()) {
        const QString beside = applicationDirectory + QStringLiteral("/Resources");
        if (QFileInfo(beside).isDir())
            return beside;
        // An installed tree found from the executable's folder, so that it runs where it was
        // staged (DESTDIR) or moved to as a whole, not only under the prefix it was built for.
        const QString installed = QDir::cleanPath(applicationDirectory
                                                  + QStringLiteral("/" LUMO_INSTALL_DATADIR_FROM_BINDIR "/Resources"));
        // For "/usr/bin" and the relative part "../share/lumo/Resources" the cleaned path is
        // "/usr/share/lumo/Resources".
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return QStringLiteral(LUMO_INSTALL_DATADIR "/Resources");
}

QString ETPlatformIndependent::resourceDirectory()
{
    PlatformState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.firstBaseSet)
        return s.firstBase;
    if (!s.defaultFirstBase.isEmpty())
        return s.defaultFirstBase;
    // The executable's folder is known only once the application object exists.
    if (!QCoreApplication::instance())
        return defaultResourceDirectory(QString());
    // Only this answer is kept. The one given before the application object exists is not, so that
    // a later call can still find a folder near the executable.
    s.defaultFirstBase = defaultResourceDirectory(QCoreApplication::applicationDirPath());
    return s.defaultFirstBase;
}

QString ETPlatformIndependent::resourceDirectoryCopy()
{
    {
        PlatformState &s = state();
        QMutexLocker lock(&s.mutex);
        if (s.secondBaseSet)
            return s.secondBase;
    }
    return userDataDirectory();
}

QString ETPlatformIndependent::userDataDirectory()
{
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this check the path below would become "/lumo", at the root of the file system.
    if (generic.isEmpty())
        return QString();
    const QString path = generic + QStringLiteral("/lumo");
    // mkpath also succeeds when a file blocks the path on some systems; look at the result.
    QDir().mkpath(path);
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable()) {
        qWarning() << "Cannot use the per-user data directory" << path;
        return QString();
    }
    return path;
}

// With `second` and no second base set, the per-user file wins where it exists, and the shipped
// file stands in where only that exists. A name found in neither place gives the per-user path.
// The lookup may create the per-user directory on the way.
QString ETPlatformIndependent::resolvePath(const QString &name, bool second) const
{
    if (!second)
        return joinPath(resourceDirectory(), name);
    {
        PlatformState &s = state();
        QMutexLocker lock(&s.mutex);
        if (s.secondBaseSet)
            return joinPath(s.secondBase, name);
    }
    // The block above has to end first, because resourceDirectory() takes the same mutex.
    const QString shipped = joinPath(resourceDirectory(), name);
    const QString userData = userDataDirectory();
    if (userData.isEmpty())
        return shipped;
    const QString own = joinPath(userData, name);
    if (QFileInfo::exists(own) || !QFileInfo::exists(shipped))
        return own;
    return shipped;
}

bool ETPlatformIndependent::checkDirectoryAccess(const QString &, bool)
{
    return true;
}

void ETPlatformIndependent::openBrowser(const QString &)
{
}

QString ETPlatformIndependent::documentsDirectory() const
{
    return QDir::homePath();
}

// QDir reads an empty filter list as no restriction, so this fallback then lists every file; the
// Linux override returns nothing instead.
QStringList ETPlatformIndependent::findFiles(const QString &folder, const QStringList &nameFilters) const
{
    return QDir(folder).entryList(nameFilters, QDir::Files, QDir::Name);
}

QString ETPlatformIndependent::osName() const
{
    return QStringLiteral("unknown");
}

QString ETPlatformIndependent::processorName() const
{
    return QStringLiteral("unknown");
}

int ETPlatformIndependent::processorSpeed() const
{
    return 1;
}

QString ETPlatformIndependent::formatSystemDescriptor(const QString &processor, int speedMHz, int memoryKB,
                                                      const QString &os)
{
    // One multi-argument fill, so that a "%1" inside a name is not filled again.
    QString text = QStringLiteral("%1@%2@%3@%4")
                       .arg(processor, QString::number(speedMHz), QString::number(memoryKB), os);
    const QString &allowed = descriptorCharacters();
    // Runs over the joined text; "@" is among the allowed characters, so the separators stay. "A
    // 1", 2400, 1000 and "B 2" give "A_1@2400@1000@B_2".
    for (QChar &c : text) {
        if (!allowed.contains(c))
            c = QLatin1Char('_');
    }
    return text;
}

QString ETPlatformIndependent::systemDescriptor() const
{
    return formatSystemDescriptor(processorName(), processorSpeed(), totalPhysicalMemory(), osName());
}

// Goes through the virtual openBrowser(), so the platform's own rules on what may be opened apply
// here as well.
void ETPlatformIndependent::openUrl(const QUrl &url)
{
    openBrowser(url.toString());
}

bool ETPlatformIndependent::writeTextFile(const QString &path, const QString &text)
{
    return ETSafeFile::writeFile(path, text.toUtf8());
}

// The state's lock is released when instance() returns, before the wait begins, so a sleeping
// thread does not block the other services.
void sleepSeconds(int seconds)
{
    ETPlatformIndependent::instance()->sleep(seconds);
}

void sleepMilliseconds(int milliseconds)
{
    ETPlatformIndependent::instance()->msleep(milliseconds);
}
