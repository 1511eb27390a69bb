#include "catalog/etcatalogerror.h"

#include "ui/etrequestercontroller.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

ETCatalogError::ExitFunction s_exitFunction;

} // namespace

void ETCatalogError::fatal(const QString &text)
{
    qCritical().noquote() << text;
    ETRequesterController::instance()->showMessageBox(
        QCoreApplication::translate("ETCatalogError", "Fehler"), text, ETRequesterController::Warning,
        ETRequesterController::Ok);
    if (s_exitFunction) {
        s_exitFunction(1);
        return;
    }
    std::exit(1);
}

void ETCatalogError::setExitFunctionForTests(ExitFunction exitFunction)
{
    s_exitFunction = std::move(exitFunction);
}
