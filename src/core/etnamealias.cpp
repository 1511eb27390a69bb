#include "core/etnamealias.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kNameAliasFolder = "names";

// A folder's descriptor, closed when it goes.
class NameAliasDescriptor
{
public:
    explicit NameAliasDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    // Keeps errno: a failure is told by it after the descriptors of the way there are closed.
    ~NameAliasDescriptor()
    {
        const int error = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        errno = error;
    }
    NameAliasDescriptor(NameAliasDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    NameAliasDescriptor &operator=(NameAliasDescriptor &&other) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    NameAliasDescriptor(const NameAliasDescriptor &) = delete;
    NameAliasDescriptor &operator=(const NameAliasDescriptor &) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// What this run knows of the aliases: those made, reused or read, with the bytes they lead
// to (the hash in their path fixes those for good), and the paths no alias could be made for.
struct NameAliasMemory
{
    QMutex mutex;
    QHash<QString, QByteArray> targets;
    QSet<QByteArray> failed;
};

NameAliasMemory &nameAliasMemory()
{
    static NameAliasMemory memory;
    return memory;
}

// Set when the program's statics go at its end: a tidying still under way stops before its
// next folder of aliases instead of reading what has gone. The program does not wait for
// it, as a disk that does not answer would hold up its end.
std::atomic_bool &nameAliasTidyStopped()
{
    static std::atomic_bool stopped{false};
    return stopped;
}

void nameAliasRemember(const QString &alias, const QByteArray &target)
{
    NameAliasMemory &memory = nameAliasMemory();
    const QMutexLocker lock(&memory.mutex);
    memory.targets.insert(alias, target);
}

QString nameAliasKey(const QByteArray &target)
{
    return QString::fromLatin1(QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex());
}

bool nameAliasIsKey(const QString &text)
{
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

// The folder `name` in `parent`, not followed when it is a link, made with mode 0700 when
// missing (`make`), and closed to others when it is not. With `replace`, what stands there
// and is no folder (a file, a link) is removed to make the folder. A folder of another user
// is refused (EPERM); errno tells every failure.
NameAliasDescriptor nameAliasOpenFolder(int parent, const char *name, bool make, bool replace)
{
    if (make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return NameAliasDescriptor();
    NameAliasDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() && replace && (errno == ENOTDIR || errno == ELOOP)) {
        if (::unlinkat(parent, name, 0) != 0 || ::mkdirat(parent, name, 0700) != 0)
            return NameAliasDescriptor();
        folder = NameAliasDescriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!folder.isOpen())
        return folder;
    struct stat status {};
    if (::fstat(folder.fd(), &status) != 0)
        return NameAliasDescriptor();
    if (status.st_uid != ::geteuid()) {
        errno = EPERM;
        return NameAliasDescriptor();
    }
    if ((status.st_mode & 07777) != 0700 && ::fchmod(folder.fd(), 0700) != 0)
        return NameAliasDescriptor();
    return folder;
}

// The folder of the aliases, opened; `make`: made when missing.
NameAliasDescriptor nameAliasOpenNames(bool make)
{
    const QString base = ETNameAlias::folder().section(QLatin1Char('/'), 0, -2);
    if (base.isEmpty()) {
        errno = ENOENT;
        return NameAliasDescriptor();
    }
    const NameAliasDescriptor data(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data.isOpen())
        return NameAliasDescriptor();
    // Something else named so in the data folder is not the program's to remove.
    return nameAliasOpenFolder(data.fd(), kNameAliasFolder, make, false);
}

// Where the link leads; empty for what is no link (or leads further than a path may).
QByteArray nameAliasTargetIn(int folder, const QByteArray &link)
{
    char target[PATH_MAX + 1];
    const ssize_t size = ::readlinkat(folder, link.constData(), target, sizeof target);
    if (size <= 0 || size >= ssize_t(sizeof target))
        return QByteArray();
    return QByteArray(target, size);
}

// Makes the link named `link` in the folder lead to `target`: written under a name of its own
// beside it and renamed over what stands there, so that a link elsewhere is never followed and
// the alias is whole at every moment. An empty folder in its place gives way as well. False
// with errno set when it cannot be made.
bool nameAliasPlaceLink(int folder, const QByteArray &link, const QByteArray &target)
{
    static std::atomic<quint64> spares{0};
    // The link's own name has a replacement character, so this one never meets it.
    const QByteArray spare =
        '.' + QByteArray::number(::getpid()) + '.' + QByteArray::number(++spares) + ".new";
    if (::symlinkat(target.constData(), folder, spare.constData()) != 0)
        return false;
    if (::renameat(folder, spare.constData(), folder, link.constData()) == 0)
        return true;
    int error = errno;
    if ((error == EISDIR || error == ENOTEMPTY || error == EEXIST) && ::unlinkat(folder, link.constData(), AT_REMOVEDIR) == 0) {
        if (::renameat(folder, spare.constData(), folder, link.constData()) == 0)
            return true;
        error = errno;
    }
    ::unlinkat(folder, spare.constData(), 0);
    errno = error;
    return false;
}

// Said once a run for each path, as the folder tree reads its folders again and again. An
// alias claimed for it is given up. `folderError`: the error of the folder of the aliases
// that is the cause, 0 when the name is.
QString nameAliasFailed(const QString &alias, const QByteArray &target, const char *reason, int folderError,
                        int *folderErrorOut)
{
    if (folderErrorOut)
        *folderErrorOut = folderError;
    NameAliasMemory &memory = nameAliasMemory();
    const QMutexLocker lock(&memory.mutex);
    if (!alias.isEmpty())
        memory.targets.remove(alias);
    if (!memory.failed.contains(target)) {
        memory.failed.insert(target);
        qCWarning(lumoCore, "%s cannot be opened: no alias can be made for its name (%s)",
                  qPrintable(QFile::decodeName(target)), reason);
    }
    return QString();
}

QString nameAliasMake(const QByteArray &target, const QString &name, int *folderError)
{
    const QString names = ETNameAlias::folder();
    if (names.isEmpty())
        return nameAliasFailed(QString(), target, "there is no per-user data folder", ENOENT, folderError);
    const QString key = nameAliasKey(target);
    const QString alias = names + QLatin1Char('/') + key + QLatin1Char('/') + name;
    const QByteArray link = QFile::encodeName(name);
    // Each byte that is no character becomes three.
    if (link.size() > NAME_MAX)
        return nameAliasFailed(QString(), target, "its decoded name is too long", 0, folderError);
    // Claimed before the disk is touched, so that the tidying of the folder leaves it alone.
    nameAliasRemember(alias, target);
    const auto failed = [&alias, &target, folderError] {
        const int error = errno;
        return nameAliasFailed(alias, target, qPrintable(qt_error_string(error)), error, folderError);
    };
    const NameAliasDescriptor folder = nameAliasOpenNames(true);
    if (!folder.isOpen())
        return failed();
    const NameAliasDescriptor holder = nameAliasOpenFolder(folder.fd(), key.toLatin1().constData(), true, true);
    if (!holder.isOpen())
        return failed();
    if (nameAliasTargetIn(holder.fd(), link) != target && !nameAliasPlaceLink(holder.fd(), link, target))
        return failed();
    return alias;
}

bool nameAliasIsOwn(const QByteArray &target, const QString &key, const QString &name);

// The bytes an alias of this program's leads to, read once a run; empty for any other path.
QByteArray nameAliasTargetOf(const QString &alias, const QString &key, const QString &name)
{
    {
        NameAliasMemory &memory = nameAliasMemory();
        const QMutexLocker lock(&memory.mutex);
        const QByteArray known = memory.targets.value(alias);
        if (!known.isEmpty())
            return known;
    }
    const NameAliasDescriptor folder = nameAliasOpenNames(false);
    if (!folder.isOpen())
        return QByteArray();
    const NameAliasDescriptor holder(
        ::openat(folder.fd(), key.toLatin1().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!holder.isOpen())
        return QByteArray();
    const QByteArray target = nameAliasTargetIn(holder.fd(), QFile::encodeName(name));
    if (!nameAliasIsOwn(target, key, name))
        return QByteArray();
    nameAliasRemember(alias, target);
    return target;
}

// Whether an alias of that name in the folder of that key, which leads to the target, was
// made by the program: its folder is named by the hash of where it leads, and it bears the
// decoded name of what it leads to.
bool nameAliasIsOwn(const QByteArray &target, const QString &key, const QString &name)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash >= 0 && target.startsWith('/') && nameAliasKey(target) == key
           && QFile::decodeName(target.mid(slash + 1)) == name;
}

// Whether the alias's target is gone for good: its folder is there without it, or the folder
// has gone as well and the alias was made long ago (a disk that is away keeps its aliases a
// while, a folder deleted with its pictures does not keep them for ever).
bool nameAliasIsDead(int holder, const QByteArray &link, const QByteArray &target)
{
    struct stat status {};
    if (::lstat(target.constData(), &status) == 0 || errno != ENOENT)
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    if (::stat(folder.constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    struct stat made {};
    if (::fstatat(holder, link.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return made.st_mtime < ::time(nullptr) - qint64(ETNameAlias::kKeepDays) * 24 * 60 * 60;
}

// Removes the dead aliases of one folder of the aliases, and the folder when that leaves it
// empty; how many were removed. What the program did not make is left alone. An alias this
// run made or looked up is in use and stays: it is checked and removed under the lock its
// making takes, so that an alias made meanwhile is never taken away.
int nameAliasTidyHolder(int names, int holder, const QString &key)
{
    DIR *links = ::fdopendir(::dup(holder));
    if (!links)
        return 0;
    QList<QByteArray> dead;
    bool others = false;
    int looked = 0;
    while (const dirent *entry = ::readdir(links)) {
        const QByteArray link(entry->d_name);
        if (link == "." || link == "..")
            continue;
        const QByteArray target = ++looked <= 64 ? nameAliasTargetIn(holder, link) : QByteArray();
        if (!nameAliasIsOwn(target, key, QFile::decodeName(link)) || !nameAliasIsDead(holder, link, target))
            others = true;
        else
            dead.append(link);
    }
    ::closedir(links);
    if (dead.isEmpty())
        return 0;
    NameAliasMemory &memory = nameAliasMemory();
    const QMutexLocker lock(&memory.mutex);
    const QString prefix = ETNameAlias::folder() + QLatin1Char('/') + key + QLatin1Char('/');
    int removed = 0;
    for (const QByteArray &link : std::as_const(dead)) {
        if (memory.targets.contains(prefix + QFile::decodeName(link))) {
            others = true;
            continue;
        }
        if (::unlinkat(holder, link.constData(), 0) == 0)
            ++removed;
        else
            others = true;
    }
    if (!others)
        ::unlinkat(names, key.toLatin1().constData(), AT_REMOVEDIR);
    return removed;
}

} // namespace

bool ETNameAlias::opens(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString ETNameAlias::pathOf(const QString &folder, const QByteArray &name, int *folderError)
{
    if (folderError)
        *folderError = 0;
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return QString();
    const QString decoded = QFile::decodeName(name);
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    if (opens(name))
        return folder + separator + decoded;
    return nameAliasMake(QFile::encodeName(folder + separator) + name, decoded, folderError);
}

QString ETNameAlias::pathOf(const QByteArray &path)
{
    if (opens(path))
        return QFile::decodeName(path);
    QByteArray absolute = path;
    if (!path.startsWith('/')) {
        char *working = ::getcwd(nullptr, 0);
        if (!working)
            return nameAliasFailed(QString(), path, qPrintable(qt_error_string(errno)), 0, nullptr);
        absolute = QByteArray(working) + '/' + path;
        ::free(working);
    }
    QString opened = QStringLiteral("/");
    for (const QByteArray &name : absolute.split('/')) {
        if (name.isEmpty())
            continue;
        const QString separator = opened.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        // "." and ".." always lead back to their bytes.
        opened = opens(name) ? opened + separator + QFile::decodeName(name) : pathOf(opened, name);
        if (opened.isEmpty())
            return QString();
    }
    return opened;
}

ETNameAlias::Origin ETNameAlias::originOf(const QString &path)
{
    const QString names = folder();
    if (names.isEmpty() || !path.startsWith(names + QLatin1Char('/')))
        return Origin();
    const QStringList parts = path.mid(names.size() + 1).split(QLatin1Char('/'));
    if (parts.size() < 2 || !nameAliasIsKey(parts.at(0)) || parts.at(1).isEmpty())
        return Origin();
    const QString alias = names + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(1);
    const QByteArray target = nameAliasTargetOf(alias, parts.at(0), parts.at(1));
    if (target.isEmpty())
        return Origin();
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray parent = slash == 0 ? QByteArray("/") : target.left(slash);
    // The folder of an alias is one the program opens: that is where its aliases are made.
    if (!opens(parent))
        return Origin();
    return Origin{QFile::decodeName(parent), parts.at(1), alias};
}

QString ETNameAlias::parentOf(const QString &path)
{
    const Origin origin = originOf(path);
    if (origin.isValid() && origin.alias == path)
        return origin.folder;
    return QFileInfo(path).path();
}

QString ETNameAlias::canonicalPath(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QByteArray bytes(real);
    ::free(real);
    return pathOf(bytes);
}

QString ETNameAlias::shownPath(const QString &path)
{
    // An alias inside an alias leads to a folder below another alias; bounded all the same.
    constexpr int kMostAliases = 64;
    QString shown = path;
    for (int step = 0; step < kMostAliases; ++step) {
        const Origin origin = originOf(shown);
        if (!origin.isValid())
            break;
        const QString separator = origin.folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        shown = origin.folder + separator + origin.name + shown.mid(origin.alias.size());
    }
    return shown;
}

QString ETNameAlias::folderProblem(int folderError)
{
    switch (folderError) {
    case EPERM:
        return QCoreApplication::translate("ETNameAlias", "er gehört einem anderen Benutzer");
    case ENOTDIR:
    case ELOOP:
        return QCoreApplication::translate("ETNameAlias", "er ist kein Ordner");
    default:
        return qt_error_string(folderError);
    }
}

int ETNameAlias::tidy()
{
    const NameAliasDescriptor names = nameAliasOpenNames(false);
    if (!names.isOpen())
        return 0;
    DIR *holders = ::fdopendir(::dup(names.fd()));
    if (!holders)
        return 0;
    int removed = 0;
    int looked = 0;
    while (const dirent *entry = ::readdir(holders)) {
        const QString key = QString::fromLatin1(entry->d_name);
        if (!nameAliasIsKey(key))
            continue;
        if (++looked > kMostTidied || nameAliasTidyStopped())
            break;
        const NameAliasDescriptor holder(
            ::openat(names.fd(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!holder.isOpen())
            continue;
        removed += nameAliasTidyHolder(names.fd(), holder.fd(), key);
    }
    ::closedir(holders);
    return removed;
}

void ETNameAlias::tidyInBackground()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // What the tidying uses is made first, so that it goes after the guard that stops it.
        folder();
        nameAliasMemory();
        static const struct StopAtEnd {
            ~StopAtEnd() { nameAliasTidyStopped() = true; }
        } stopAtEnd;
        try {
            std::thread([] {
                const int removed = tidy();
                if (removed > 0 && !nameAliasTidyStopped())
                    qCInfo(lumoCore, "%d aliases of names that are gone were removed", removed);
            }).detach();
        } catch (const std::system_error &error) {
            qCWarning(lumoCore, "the aliases of names are not tidied: %s", error.what());
        }
    });
}

QString ETNameAlias::folder()
{
    // Asked for every folder the tree shows in bold: the data folder is looked up once.
    static const QString names = [] {
        const QString data = ETPlatformIndependent::userDataDirectory();
        return data.isEmpty() ? QString() : data + QLatin1Char('/') + QLatin1String(kNameAliasFolder);
    }();
    return names;
}
