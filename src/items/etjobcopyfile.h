#pragma once

#include "core/etjob.h"

#include <QFileInfo>
#include <QPointer>

class ETImage;
class ETImageData;
class ETImageDiskHandlingPool;

// Copies a picture into the temporary pool in the background. The job keeps only paths and
// a guarded pointer to the picture: it never touches the picture from the job thread, and
// after a successful copy the picture is pointed at its pool copy on the GUI thread, if it
// still exists then.
class ETJobCopyFile : public ETJob
{
    Q_OBJECT

public:
    // Called on the thread that owns the picture (the GUI thread).
    ETJobCopyFile(ETImageData *imageData, ETImageDiskHandlingPool *pool, ETImage *owner);

    bool run() override;

    QFileInfo source() const { return m_source; }
    QFileInfo target() const { return m_target; }

private:
    QFileInfo m_source;
    QFileInfo m_target;
    QPointer<ETImage> m_owner;
};
