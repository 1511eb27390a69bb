/*
 * Keeps a marker lock file inside a folder while an object holds it, and clears away folders whose
 * marker outlived its process. Both sides share the marker name and a stale time of 0, so a folder
 * held by a running process makes the clean-up's lock attempt fail and is kept. The clean-up
 * filters by name, then by owner and file type, and only then tries the lock.
 */
#include "core/etfolderlock.h"

#include "core/etlogging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFolderLockMarker = QStringLiteral(".lumo-owner.lock");
// Its length must match the {6} in the pattern of removeStale.
const QLatin1String kFolderLockTemplateTail("XXXXXX");

// Whether the path itself (not a link's target) is of that type and belongs to this user.
bool ownedEntryOfType(const QString &path, mode_t type)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type
           && st.st_uid == ::geteuid();
}

} // namespace

ETFolderLock::ETFolderLock() = default;

ETFolderLock::~ETFolderLock()
{
    unlock();
}

bool ETFolderLock::lock(const QString &folder)
{
    // The previous marker goes first, so a failed call leaves this object holding no folder.
    unlock();
    auto marker = std::make_unique<QLockFile>(folder + QLatin1Char('/') + kFolderLockMarker);
    // Only a process that no longer runs makes a marker stale, however old it is.
    marker->setStaleLockTime(0);
    if (!marker->tryLock(0))
        return false;
    m_lock = std::move(marker);
    return true;
}

void ETFolderLock::unlock()
{
    m_lock.reset();
}

QString ETFolderLock::markerName()
{
    return kFolderLockMarker;
}

int ETFolderLock::removeStale(const QString &parent, const QString &nameTemplate)
{
    if (!nameTemplate.endsWith(kFolderLockTemplateTail))
        return 0;
    const QString prefix = nameTemplate.chopped(kFolderLockTemplateTail.size());
    // Escaped and anchored: "lumo-XXXXXX" matches "lumo-a1B2c3", but neither "lumo-a1B2c3d" nor
    // "my-lumo-a1B2c3".
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("[A-Za-z0-9]{6}")));

    int removed = 0;
    // QDir::Dirs also lists links to folders; the lstat check below drops them.
    const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString folder = parent + QLatin1Char('/') + name;
        const QString marker = folder + QLatin1Char('/') + kFolderLockMarker;
        if (!ownedEntryOfType(folder, S_IFDIR) || !ownedEntryOfType(marker, S_IFREG))
            continue;
        QLockFile lock(marker);
        lock.setStaleLockTime(0);
        // Succeeds only when the process the marker names has ended.
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        if (QDir(folder).removeRecursively()) {
            ++removed;
            qCDebug(lumoCore).noquote() << QStringLiteral("Removed %1, left by a process that no longer runs").arg(folder);
        } else {
            qWarning().noquote() << QStringLiteral("Cannot remove %1, left by a process that no longer runs").arg(folder);
        }
    }
    return removed;
}
