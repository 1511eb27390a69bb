#pragma once

#include "app/etroot.h"

// The program's root: the application factory of the desktop program and the order
// wizard's screen factory. One per process, created on first use and never freed.
class ETRootApplication : public ETRoot
{
    Q_OBJECT

public:
    static ETRootApplication *instance();

    ETApplicationFactoryAbstract *createApplicationFactory() override;
    ETWizardFactory *createWizardFactory() override;

private:
    ETRootApplication() = default;
};
