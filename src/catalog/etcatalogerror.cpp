#include "catalog/etcatalogerror.h"

#include "core/etshutdown.h"
#include "ui/etrequestercontroller.h"

#include <QCoreApplication>
#include <QDebug>

void ETCatalogError::fatal(const QString &text)
{
    qCritical().noquote() << text;
    ETRequesterController::instance()->showMessageBox(
        QCoreApplication::translate("ETCatalogError", "Fehler"), text, ETRequesterController::Warning,
        ETRequesterController::Ok);
    ETShutdown::requestExit(1);
}
