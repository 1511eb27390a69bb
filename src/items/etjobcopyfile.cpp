#include "items/etjobcopyfile.h"

#include "core/etfilehandler.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagedata.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "platform/picturebasics/etpicturefiledoor.h"

ETJobCopyFile::ETJobCopyFile(ETImageData *imageData, ETImageDiskHandlingPool *pool, ETImage *owner)
    : m_source(imageData->poolFileInfo()),
      m_pool(pool),
      m_id(owner->id()),
      m_suffix(imageData->suffix()),
      m_owner(owner)
{
}

QFileInfo ETJobCopyFile::target() const
{
    return m_pool->poolFileInfo(m_id, m_suffix);
}

bool ETJobCopyFile::run()
{
    sleepMilliseconds(1);
    // The customer placed the picture: its copy takes a place of its share's kept for such acts.
    const ETPictureFileDoor::Act forTheCustomer;
    // The pool folder is asked for now, not when the job was queued: it is made again for
    // the owner only when it went missing, and refused once the run directory is gone.
    const bool ok = ETFileHandler().copyFile(m_source, target());
    if (ok) {
        // The picture belongs to the GUI thread: it learns of its copy there, if it still
        // exists by then.
        callOnProgramThread([owner = m_owner] {
            if (!owner)
                return;
            owner->imageData()->switchToPool();
            // The pool path finds the same photo from now on.
            ETItemRegistry::instance()->remap(owner);
        });
        emit msg(true, 0, QStringLiteral("File Copy ok"));
    } else {
        emit msg(false, 0, QStringLiteral("File Copy false"));
    }
    return ok;
}

bool ETJobCopyFile::readsCustomersFile() const
{
    return true;
}
