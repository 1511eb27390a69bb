#include "items/etimagediskhandling.h"

#include "core/etrundirectory.h"

#include <atomic>

namespace {

// Items are created mostly in the GUI thread, but pictures computed by worker threads
// take ids as well; an atomic keeps ids unique at no cost.
std::atomic_int s_lastId{0};

} // namespace

ETImageDiskHandling::~ETImageDiskHandling() = default;

int ETImageDiskHandling::nextId()
{
    return ++s_lastId;
}

QString ETImageDiskHandling::idName(int id)
{
    return QString::asprintf("%08d", id);
}

QDir ETImageDiskHandling::imageDir()
{
    return runSubDirectory(QStringLiteral("image"));
}

QDir ETImageDiskHandling::basketDir()
{
    return runSubDirectory(QStringLiteral("shopcart"));
}

QDir ETImageDiskHandling::runSubDirectory(const QString &name)
{
    const QString path = ETRunDirectory::subDirectory(name);
    if (!path.isEmpty())
        return QDir(path);
    // An empty path would mean the working directory. A folder below a device file can
    // never be created, so every write into it fails instead of landing somewhere else.
    qCritical() << "No temporary folder" << name << "- the run directory cannot be created";
    return QDir(QStringLiteral("/dev/null/") + name);
}

void ETImageDiskHandling::resetIdCounter()
{
    s_lastId = 0;
}
