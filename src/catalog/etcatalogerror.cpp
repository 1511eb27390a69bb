/*
 * Logs the text first, then tells the user, and asks for exit code 1 last, so the message comes
 * before the shut-down.
 */
#include "catalog/etcatalogerror.h"

#include "core/etshutdown.h"
#include "core/etuserquestions.h"

#include <QCoreApplication>
#include <QDebug>

void ETCatalogError::fatal(const QString &text)
{
    qCritical().noquote() << text;
    ETUserQuestions::instance()->showMessageBox(
        QCoreApplication::translate("ETCatalogError", "Fehler"), text, ETUserQuestions::Warning,
        ETUserQuestions::Ok);
    ETShutdown::requestExit(1);
}
