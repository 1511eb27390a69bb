#include "shippedmainwindow.h"

#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etrequestercontroller.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

namespace ShippedMainWindow {

bool start()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETConfigGeneral::resetForTests();
    ETLeftSideController::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // A box nobody scripted is answered with its default instead of waiting for a user.
    ETRequesterController::setBatchMode(true);
    ETKeyAccountManager::instance();
    ETProductGroupBuilder::resetForTests();
    for (int bit : {1, 2, 4, 8})
        ETProductGroupBuilder::setGroupKeyAccount(bit, 10 + bit);
    ETRootApplication::instance()->start();
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, qApp, nullptr);
    ETRoot::mainWindow()->resize(1280, 800);
    return QTest::qWaitForWindowExposed(ETRoot::mainWindow());
}

void stop()
{
    ETRequesterController::setFileDialogHookForTests({});
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
    ETRoot::resetForTests();
    ETApplicationController::resetForTests();
    ETLeftSideController::resetForTests();
    ETProductGroupBuilder::resetForTests();
    ETPlatformIndependent::resetForTests();
}

} // namespace ShippedMainWindow
