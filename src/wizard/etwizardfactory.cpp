#include "wizard/etwizardfactory.h"

ETWizardFactory::ETWizardFactory()
    : QObject(nullptr)
{
}
