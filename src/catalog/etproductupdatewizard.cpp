/*
 * Answers each update request with a logged warning and false, through one shared object made at
 * first use.
 */
#include "catalog/etproductupdatewizard.h"

#include <QDebug>

ETProductUpdateWizard *ETProductUpdateWizard::instance()
{
    static ETProductUpdateWizard *s_instance = new ETProductUpdateWizard;
    return s_instance;
}

bool ETProductUpdateWizard::exec()
{
    qWarning() << "Product update: no order server connection available";
    return false;
}
