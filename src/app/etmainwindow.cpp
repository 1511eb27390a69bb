#include "app/etmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etshutdown.h"
#include "order/etordergroup.h"

#include <QCloseEvent>
#include <QIcon>

ETMainWindow::ETMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ETMainWindow"));
    setWindowTitle(ETApplicationConfig::instance()->windowTitle());
    const QPixmap icon(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/titlebar_icon.png")));
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
}

void ETMainWindow::closeEvent(QCloseEvent *event)
{
    // An exit request (termination, fatal error) does not wait for the mode's consent.
    if (!ETShutdown::exitRequested() && !ETApplicationController::instance()->canQuit()) {
        event->ignore();
        return;
    }
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->removeAll();
    basket->copyItemsToPool();
    ETConfigGeneral::instance()->saveWindowGeometry(this, QStringLiteral("mainwindow"));
    ETApplicationController::cleanUp();
    event->accept();
}
