#include "items/etimagedata.h"

#include "core/etfilehandler.h"
#include "core/etjobthread.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etjobcopyfile.h"

#include <QMutexLocker>

namespace {

// Locks the owner's item mutex for the lifetime of the object.
class ItemLock
{
public:
    explicit ItemLock(ETImage *item) : m_item(item) { m_item->lockItem(); }
    ~ItemLock() { m_item->unlockItem(); }
    ItemLock(const ItemLock &) = delete;
    ItemLock &operator=(const ItemLock &) = delete;

private:
    ETImage *m_item;
};

} // namespace

ETImageData::ETImageData(ETImage *owner, const QFileInfo &file)
    : m_owner(owner), m_file(file), m_suffix(file.suffix().toLower())
{
    if (!owner || file.fileName().isEmpty())
        qFatal("ETImageData::ETImageData(ETImage * theImage, QFileInfo info) darf keinen NULL Parameter haben!");
}

QFileInfo ETImageData::poolFileInfo()
{
    ItemLock lock(m_owner);
    if (m_file.fileName().isEmpty())
        switchToPool();
    return m_file;
}

QString ETImageData::poolFileName() const
{
    return ETImageDiskHandlingPool::instance()->poolFileInfo(m_owner->id(), m_suffix).absoluteFilePath();
}

bool ETImageData::isInPool()
{
    return poolFileInfo().absoluteFilePath() == poolFileName();
}

bool ETImageData::copyToPool(bool inBackground)
{
    if (isInPool())
        return true;
    if (inBackground) {
        ETJobThread::instance()->addJob(new ETJobCopyFile(this, ETImageDiskHandlingPool::instance(), m_owner));
        return true;
    }
    if (!ETFileHandler().copyFile(poolFileInfo(), QFileInfo(poolFileName())))
        return false;
    switchToPool();
    return true;
}

void ETImageData::switchToPool()
{
    const QFileInfo pool(poolFileName());
    ItemLock lock(m_owner);
    m_file = pool;
}

qint64 ETImageData::fileSize()
{
    return poolFileInfo().size();
}
