#include "core/etnamealias.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"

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
#include <utility>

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

// Said once a run for each path, as the folder tree reads its folders again and again.
QString nameAliasFailed(const QByteArray &target, const char *reason)
{
    NameAliasMemory &memory = nameAliasMemory();
    const QMutexLocker lock(&memory.mutex);
    if (!memory.failed.contains(target)) {
        memory.failed.insert(target);
        qCWarning(lumoCore, "%s cannot be opened: no alias can be made for its name (%s)",
                  qPrintable(QFile::decodeName(target)), reason);
    }
    return QString();
}

QString nameAliasMake(const QByteArray &target, const QString &name)
{
    const QString names = ETNameAlias::folder();
    if (names.isEmpty())
        return nameAliasFailed(target, "there is no per-user data folder");
    const QString key = nameAliasKey(target);
    const QString alias = names + QLatin1Char('/') + key + QLatin1Char('/') + name;
    const QByteArray link = QFile::encodeName(name);
    // Each byte that is no character becomes three.
    if (link.size() > NAME_MAX)
        return nameAliasFailed(target, "its decoded name is too long");
    const NameAliasDescriptor folder = nameAliasOpenNames(true);
    if (!folder.isOpen())
        return nameAliasFailed(target, qPrintable(qt_error_string(errno)));
    const NameAliasDescriptor holder = nameAliasOpenFolder(folder.fd(), key.toLatin1().constData(), true, true);
    if (!holder.isOpen())
        return nameAliasFailed(target, qPrintable(qt_error_string(errno)));
    if (nameAliasTargetIn(holder.fd(), link) != target && !nameAliasPlaceLink(holder.fd(), link, target))
        return nameAliasFailed(target, qPrintable(qt_error_string(errno)));
    nameAliasRemember(alias, target);
    return alias;
}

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
    // Only a link this program made: its folder is named by the hash of where it leads, and it
    // bears the decoded name of what it leads to.
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0 || !target.startsWith('/') || nameAliasKey(target) != key
        || QFile::decodeName(target.mid(slash + 1)) != name)
        return QByteArray();
    nameAliasRemember(alias, target);
    return target;
}

} // namespace

bool ETNameAlias::opens(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString ETNameAlias::pathOf(const QString &folder, const QByteArray &name)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return QString();
    const QString decoded = QFile::decodeName(name);
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    if (opens(name))
        return folder + separator + decoded;
    return nameAliasMake(QFile::encodeName(folder + separator) + name, decoded);
}

QString ETNameAlias::pathOf(const QByteArray &path)
{
    if (opens(path))
        return QFile::decodeName(path);
    QByteArray absolute = path;
    if (!path.startsWith('/')) {
        char *working = ::getcwd(nullptr, 0);
        if (!working)
            return nameAliasFailed(path, qPrintable(qt_error_string(errno)));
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
    const Origin origin = originOf(path);
    if (!origin.isValid())
        return path;
    // The folder of an alias may be an alias itself, for a name in other bytes inside another.
    const QString folder = shownPath(origin.folder);
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return folder + separator + origin.name + path.mid(origin.alias.size());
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
