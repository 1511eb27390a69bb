#include "app/etmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etresourcepicture.h"
#include "core/etshutdown.h"
#include "order/etordergroup.h"
#include "wizard/etkeptorders.h"

#include <QCloseEvent>
#include <QIcon>

ETMainWindow::ETMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ETMainWindow"));
    setWindowTitle(ETApplicationConfig::instance()->windowTitle());
    const QPixmap icon = ETResourcePicture::readPixmap(
        ETPlatformIndependent::instance()->resolvePath(QStringLiteral("icons/titlebar_icon.png")));
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
}

void ETMainWindow::closeEvent(QCloseEvent *event)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // An exit request (termination, fatal error) does not wait for the customer's consent.
    // The basket is asked about first: the mode's own question may already reset its
    // product.
    if (!ETShutdown::exitRequested()
        && ((!basket->isEmpty()
             && !ETKeptOrders::askQuit())
            || !ETApplicationController::instance()->canQuit())) {
        event->ignore();
        return;
    }
    basket->removeAll();
    basket->copyItemsToPool();
    ETConfigGeneral::instance()->saveWindowGeometry(this, QStringLiteral("mainwindow"));
    ETApplicationController::cleanUp();
    event->accept();
}
