/*
 * Puts up the program's main window for a test, takes it down again and finds product buttons on
 * its start page. start() and stop() belong together around singletons shared by the whole test
 * process. resetCatalogue() is called by neither, so a test that needs the catalogue read anew
 * calls it itself. startPageButton() searches the window held by ETRoot and so needs a start()
 * before it.
 */
#include "shippedmainwindow.h"

#include "lumotestutil.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreen.h"
#include "ui/etstartscreenbutton.h"
#include "ui/etstartscreensidewidget.h"
#include "ui/etstartscreentabwidget.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>

namespace ShippedMainWindow {

void resetCatalogue()
{
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETProductTypeConfigGift::resetForTests();
    ETThemeList::resetForTests();
    ETProductRegistry::discardForTests();
    ETKeyAccountManager::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
}

bool start()
{
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationController::resetForTests();
    ETConfigGeneral::resetForTests();
    ETLeftSideController::resetForTests();
    // An answer left queued by an earlier test would otherwise be given to a box of this run.
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    // A box nobody scripted is answered with its default instead of waiting for a user.
    ETRequesterController::setBatchMode(true);
    // Called for its effect alone: the instance exists before the groups below get their key
    // accounts.
    ETKeyAccountManager::instance();
    ETProductGroupBuilder::resetForTests();
    // Group bits 1, 2, 4 and 8 get the key accounts 11, 12, 14 and 18.
    for (int bit : {1, 2, 4, 8})
        ETProductGroupBuilder::setGroupKeyAccount(bit, 10 + bit);
    ETRootApplication::instance()->start();
    // Cuts the connections from lastWindowClosed to the application object, so that closing the
    // window does not end the test process. It follows start() so that a connection made there is
    // cut as well.
    QObject::disconnect(qApp, &QGuiApplication::lastWindowClosed, qApp, nullptr);
    ETRoot::mainWindow()->resize(1280, 800);
    return QTest::qWaitForWindowExposed(ETRoot::mainWindow());
}

void stop()
{
    // A hook may hold references to locals of the test that set it, so it must not outlive that
    // test.
    ETRequesterController::setFileDialogHookForTests({});
    ETRequesterController::clearAnswers();
    ETRequesterController::setBatchMode(false);
    ETRoot::resetForTests();
    ETApplicationController::resetForTests();
    ETLeftSideController::resetForTests();
    ETProductGroupBuilder::resetForTests();
    ETPlatformIndependent::resetForTests();
}

ETPushButton *startPageButton(const QString &toolTip)
{
    auto *screen = ETRoot::mainWindow()->findChild<ETStartScreen *>();
    if (!screen)
        return nullptr;
    for (int side = 0; side < screen->pageStack()->count(); ++side) {
        // A page that is no tab widget gives null here and is passed over by the condition of the
        // inner loop.
        auto *tabs = qobject_cast<ETStartScreenTabWidget *>(screen->pageStack()->widget(side));
        for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
            // Side first, then tab. A missing button is no error: the page is searched all the
            // same. The clicks are not undone, so the page of the button found stays in front.
            if (ETStartScreenButton *button = screen->sideWidget()->button(side))
                button->click();
            if (ETStartScreenButton *button = tabs->tabButton(tab))
                button->click();
            // The tool tip must match exactly, case included; the first match wins, sides before
            // tabs.
            for (ETPushButton *button : screen->page(side, tab)->findChildren<ETPushButton *>()) {
                if (button->toolTip() == toolTip)
                    return button;
            }
        }
    }
    return nullptr;
}

} // namespace ShippedMainWindow
