#pragma once

#include "core/etjob.h"

#include <QFileInfo>
#include <QPointer>

class ETImage;
class ETImageData;
class ETImageDiskHandlingPool;
class ETJobThread;

// Copies a picture into the temporary pool in the background. The job keeps only the source
// path, the picture's number and suffix and a guarded pointer to the picture: it never
// touches the picture from the job thread, and after a successful copy the picture is
// pointed at its pool copy on the GUI thread, if it still exists then.
class ETJobCopyFile : public ETJob
{
    Q_OBJECT

public:
    // Called on the thread that owns the picture (the GUI thread).
    ETJobCopyFile(ETImageData *imageData, ETImageDiskHandlingPool *pool, ETImage *owner);

    bool run() override;

    QFileInfo source() const { return m_source; }
    // The picture's file in the pool folder.
    QFileInfo target() const;

private:
    QFileInfo m_source;
    ETImageDiskHandlingPool *m_pool;
    int m_id;
    QString m_suffix;
    QPointer<ETImage> m_owner;
    // Takes the result to the GUI thread; it runs the job, so it is there while the job runs.
    ETJobThread *m_handBack;
};
