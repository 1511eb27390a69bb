#pragma once

#include "lumotestutil.h"

#include "browse/etimagelistmodel.h"

#include <QtTest/QtTest>

namespace LumoTest {

// A list reads its folder away from the window's thread: waits until the answer of its
// latest loadDirectory() has filled it; false after what a busy machine may take.
[[nodiscard]] inline bool waitForFolder(const ETImageListModel &list)
{
    return QTest::qWaitFor([&list] { return !list.isLoading(); }, busyMachineWaitMs);
}

// loadDirectory() and waitForFolder().
[[nodiscard]] inline bool loadFolder(ETImageListModel &list, const QString &folder)
{
    list.loadDirectory(folder);
    return waitForFolder(list);
}

} // namespace LumoTest
