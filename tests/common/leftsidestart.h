#pragma once

#include "lumotestutil.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "app/etprogramstarthandler.h"
#include "browse/etimagelistmodel.h"
#include "core/etplatformindependent.h"
#include "ui/etleftsidecontroller.h"

#include <QtTest/QtTest>

namespace LumoTest {

// Before a test of the left side: fresh pictures and settings, the shipped resources, and
// no controllers left from another test.
inline void resetLeftSide()
{
    PhotoFixture::restart();
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETLeftSideController::resetForTests();
    PhotoFixture::resetSettings();
}

// After it, once its panel is gone.
inline void clearLeftSide()
{
    ETLeftSideController::resetForTests();
    ETApplicationController::resetForTests();
    ETProgramStartHandler::resetForTests();
    PhotoFixture::resetSettings();
    ETPlatformIndependent::resetForTests();
    PhotoFixture::restart();
}

// The left side shows its start folder once the folder tree has found it, away from the
// window's thread: waits until the current folder's list holds it; false after what a busy
// machine may take.
[[nodiscard]] inline bool waitForLeftSideStartFolder()
{
    return QTest::qWaitFor(
        [] { return !ETLeftSideController::instance()->currentDirectoryList()->lastLoadedDirectory().isEmpty(); },
        busyMachineWaitMs);
}

} // namespace LumoTest
