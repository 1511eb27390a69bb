#pragma once

#include "wizard/etwizardscreen.h"

class ETNetworkingError;
class ETRequesterController;

// The base of every screen of the order wizard, with what the screens share: the buttons
// of their page, the wizard's order state and the report of a failed request.
//
// The customer form fields of the data-entry screens (adding a field row, loading,
// storing and comparing the form, finding a field's widget) are placed through the
// customer field handlers and join this base together with those screens.
class ETWizardScreenOrder : public ETWizardScreen
{
    Q_OBJECT

public:
    ETWizardScreenOrder(const QString &name, ETOrderWizard *wizard);

protected:
    void enableNext(bool enabled);
    void enableBack(bool enabled);
    void enableCancel(bool enabled);
    // Closes the wizard as cancelled, which ends the live sessions.
    void rejectWizard();
    ETRequesterController *requester() const;

    bool isNetworkBranch() const;
    bool isNetworkAndOrderBranch() const;
    bool isNetworkAndSecurityBranch() const;
    bool isCDForStore() const;
    // The application's country uses the English salutations.
    bool englishSalutations() const;

    // After a failed request (success false): the protocol client's error question with the
    // wizard as parent; true when the customer wants to try again. False without a failure.
    bool reportNetworkError(bool success);
    // The same for the error of another client (the upload thread's).
    bool reportNetworkError(bool success, const ETNetworkingError &error);
};
