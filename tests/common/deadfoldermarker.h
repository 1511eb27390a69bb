#pragma once

#include "filetreeutil.h"
#include "lumotestutil.h"

#include "core/etfolderlock.h"

#include <QLockFile>

namespace LumoTest {

// Puts into the folder the marker a killed process leaves behind: the lock file of a process
// that cannot exist (the kernel's process numbers end at 2^22).
inline bool writeDeadFolderMarker(const QString &folder)
{
    const QString scratch = folder + QStringLiteral("/scratch.lock");
    QByteArray content;
    {
        QLockFile lock(scratch);
        if (!lock.tryLock(0))
            return false;
        content = FileTree::read(scratch);
    }
    content = "4194305" + content.mid(content.indexOf('\n'));
    return writeFile(folder + QLatin1Char('/') + ETFolderLock::markerName(), content);
}

} // namespace LumoTest
