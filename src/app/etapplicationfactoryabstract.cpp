/*
 * Gives the builder base its default build(), which runs the subclass's mainWindow() and drops the
 * pointer.
 */
#include "app/etapplicationfactoryabstract.h"

ETApplicationFactoryAbstract::ETApplicationFactoryAbstract(QObject *parent)
    : QObject(parent)
{
}

void ETApplicationFactoryAbstract::build()
{
    mainWindow();
}
