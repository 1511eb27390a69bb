#include "items/etjobcopyfile.h"

#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etimagediskhandlingpool.h"

#include <QCoreApplication>

ETJobCopyFile::ETJobCopyFile(ETImageData *imageData, ETImageDiskHandlingPool *pool, ETImage *owner)
    : m_source(imageData->poolFileInfo()),
      m_target(pool->poolFileInfo(owner->id(), imageData->suffix())),
      m_owner(owner)
{
}

bool ETJobCopyFile::run()
{
    sleepMilliseconds(1);
    const bool ok = ETFileHandler().copyFile(m_source, m_target);
    if (ok) {
        // The picture belongs to the GUI thread: it learns of its copy there, if it still
        // exists by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner = m_owner] {
                if (owner)
                    owner->imageData()->switchToPool();
            },
            Qt::QueuedConnection);
        emit msg(true, 0, QStringLiteral("File Copy ok"));
    } else {
        emit msg(false, 0, QStringLiteral("File Copy false"));
    }
    return ok;
}
