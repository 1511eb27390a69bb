/*
 * Fills in the two create methods ETRoot leaves abstract; each call makes a new object, and
 * ETRoot's getters keep the one they asked for.
 */
#include "app/etrootapplication.h"

#include "app/etapplicationfactory.h"
#include "wizard/etwizardfactory.h"

#include <QCoreApplication>

ETRootApplication *ETRootApplication::instance()
{
    static ETRootApplication *s_instance = new ETRootApplication;
    return s_instance;
}

ETApplicationFactoryAbstract *ETRootApplication::createApplicationFactory()
{
    return new ETApplicationFactory(QCoreApplication::instance());
}

ETWizardFactory *ETRootApplication::createWizardFactory()
{
    return new ETWizardFactoryApplication;
}
