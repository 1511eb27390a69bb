#pragma once

#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

// The application's wizards without the login and form pages, for tests that begin where
// the customer has signed on already (the forms have their own roads): with the key-account
// choice, or with no page before the wizard's own.
class SignedOnWizardFactory : public ETWizardFactoryApplication
{
public:
    explicit SignedOnWizardFactory(bool withKeyAccounts = true)
        : m_withKeyAccounts(withKeyAccounts)
    {
    }

    void addUserScreens(ETOrderWizard *wizard) override
    {
        if (m_withKeyAccounts)
            addKeyAccountScreen(wizard);
    }
    void addCDStoreAddressScreen(ETOrderWizard *) override {}

private:
    bool m_withKeyAccounts;
};
