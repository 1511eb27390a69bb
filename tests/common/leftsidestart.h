#pragma once

#include "browse/etimagelistmodel.h"
#include "ui/etleftsidecontroller.h"

#include <QtTest/QtTest>

namespace LumoTest {

// The left side shows its start folder once the folder tree has found it, away from the
// window's thread: waits until the current folder's list holds it; false after five seconds.
[[nodiscard]] inline bool waitForLeftSideStartFolder()
{
    return QTest::qWaitFor(
        [] { return !ETLeftSideController::instance()->currentDirectoryList()->lastLoadedDirectory().isEmpty(); });
}

} // namespace LumoTest
