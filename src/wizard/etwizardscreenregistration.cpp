/*
 * Lays out the new customer's fields in a grid and, on the way forward, stores them and runs the
 * registration with the server. The result goes into the wizard's new-user flag, which also
 * decides whether this screen is offered. Storing, network run and flag have to keep that order.
 */
#include "wizard/etwizardscreenregistration.h"

#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etorderwizard.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenRegistration::ETWizardScreenRegistration(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetOrderBranch(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(10);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(11, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(7, 2);

    auto *intro = new QLabel(tr("<qt>Geben Sie bitte Ihre persönlichen Daten ein. Die mit einem Stern (*) "
                                "gekennzeichneten Felder müssen ausgefüllt werden.</qt>"),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 7);

    // The two numbers are the field's grid row and starting column, 1 or 4, so password and
    // passwordCheck stand side by side in row 2.
    addCustomerField(QStringLiteral("email"), 1, 1, true, true);
    addCustomerField(QStringLiteral("password"), 2, 1, true, true);
    addCustomerField(QStringLiteral("passwordCheck"), 2, 4, true, true);
    addCustomerField(QStringLiteral("securityQ"), 3, 1, true, true);
    addCustomerField(QStringLiteral("securityA"), 3, 4, true, true);
    addCustomerField(QStringLiteral("salutation"), 4, 1, false, true);
    addCustomerField(QStringLiteral("firstname"), 5, 1, false, true);
    addCustomerField(QStringLiteral("lastname"), 5, 4, false, true);
    addCustomerField(QStringLiteral("company_name"), 7, 1, false, true);
    addCustomerField(QStringLiteral("street"), 8, 1, false, true);
    // Only rows 8 to 10 differ: with englishSalutations() city comes before zip, and city_part and
    // state_province are added; without it zip comes first.
    if (englishSalutations()) {
        addCustomerField(QStringLiteral("city_part"), 8, 4, false, true);
        addCustomerField(QStringLiteral("city"), 9, 1, false, true);
        addCustomerField(QStringLiteral("zip"), 9, 4, false, true);
        addCustomerField(QStringLiteral("state_province"), 10, 1, false, true);
        addCustomerField(QStringLiteral("country"), 10, 4, false, true);
    } else {
        addCustomerField(QStringLiteral("zip"), 9, 1, false, true);
        addCustomerField(QStringLiteral("city"), 9, 4, false, true);
        addCustomerField(QStringLiteral("country"), 10, 1, false, true);
    }
    addCustomerField(QStringLiteral("cellularphone"), 11, 1, false, true);
    addCustomerField(QStringLiteral("phone"), 11, 4, false, true);
}

bool ETWizardScreenRegistration::isComplete()
{
    return checkForm();
}

bool ETWizardScreenRegistration::leaveForward()
{
    // The actions below are handed no form values, so the entries have to be stored before the
    // actions are created and run.
    storeForm();
    ETNetworkingController controller(ETNetworkingFactory::createRegistrationActions(0));
    const bool registered = controller.runWithProgress();
    // A failed run leaves the customer marked as new, so appropriate() can still offer the form
    // for another try.
    wizard()->setNewUser(!registered);
    return registered;
}

bool ETWizardScreenRegistration::appropriate()
{
    return isNetworkAndOrderBranch() && wizard()->isNewUser();
}
