#pragma once

#include "core/etjob.h"

#include <QFileInfo>
#include <QPointer>

class ETImage;
class ETImageData;
class ETImageDiskHandlingPool;

// Copies a picture into the temporary pool in the background. The job keeps only the source
// path, the picture's number and suffix and a guarded pointer to the picture: it never
// touches the picture from the job thread, and after a successful copy the picture is
// pointed at its pool copy on the GUI thread, if it still exists then. It reads the
// customer's file: the program's end does not wait for it.
class ETJobCopyFile : public ETJob
{
    Q_OBJECT

public:
    // Called on the thread that owns the picture (the GUI thread).
    ETJobCopyFile(ETImageData *imageData, ETImageDiskHandlingPool *pool, ETImage *owner);

    bool run() override;
    bool readsCustomersFile() const override;

    QFileInfo source() const { return m_source; }
    // The picture's file in the pool folder.
    QFileInfo target() const;

private:
    QFileInfo m_source;
    ETImageDiskHandlingPool *m_pool;
    int m_id;
    QString m_suffix;
    QPointer<ETImage> m_owner;
};
