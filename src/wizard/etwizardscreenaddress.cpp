/*
 * Builds the address form on a grid and carries its values between the page and the customer
 * record. On showing, the record is refreshed first, by a network action or from the saved
 * settings depending on the branch, and the form is filled only if that succeeded. On leaving, the
 * changed values go into the record first and from there to the settings or the network action,
 * whose result decides whether the wizard moves on. The check boxes of the optional parts stay
 * null when their part is left out, so later code tests them before use.
 */
#include "wizard/etwizardscreenaddress.h"

#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etcustomerwidgethandler.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>

ETWizardScreenAddress::ETWizardScreenAddress(const QString &name, ETOrderWizard *wizard, bool withContact,
                                             bool withLoginChange, bool editable)
    : ETWizardScreenOrder(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(10);
    grid->setContentsMargins(8, 8, 8, 8);
    // Rows 0 and 16 take the spare height one to two: if no other row has a stretch, 90 spare
    // pixels give about 30 to the intro row and 60 to the bottom.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(16, 2);

    auto *intro = new QLabel(tr("<qt>Geben Sie bitte Ihre vollständigen Anschriftsdaten ein. Die mit (*) "
                                "gekennzeichneten Felder müssen ausgefüllt werden.</qt>"),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 1, 1, 7);

    const bool english = englishSalutations();
    addCustomerField(QStringLiteral("salutation"), 1, 1, false, true);
    addCustomerField(QStringLiteral("firstname"), 2, 1, false, true);
    addCustomerField(QStringLiteral("lastname"), 2, 4, false, true);
    addCustomerField(QStringLiteral("company_name"), 4, 1, false, true);
    addCustomerField(QStringLiteral("street"), 5, 1, false, true);
    // The two layouts use the same rows in a different order: the zip sits at row 6, column 4 here
    // but at row 6, column 1 in the other form, and the country moves right to make room for the
    // state.
    if (english) {
        addCustomerField(QStringLiteral("city_part"), 5, 4, false, true);
        addCustomerField(QStringLiteral("city"), 6, 1, false, true);
        addCustomerField(QStringLiteral("zip"), 6, 4, false, true);
        addCustomerField(QStringLiteral("state_province"), 7, 1, false, true);
        addCustomerField(QStringLiteral("country"), 7, 4, false, true);
    } else {
        addCustomerField(QStringLiteral("zip"), 6, 1, false, true);
        addCustomerField(QStringLiteral("city"), 6, 4, false, true);
        addCustomerField(QStringLiteral("country"), 7, 1, false, true);
    }
    addCustomerField(QStringLiteral("cellularphone"), 8, 1, false, true);
    addCustomerField(QStringLiteral("phone"), 8, 4, false, true);

    if (withContact) {
        addCustomerField(QStringLiteral("email"), 10, 1, false, true);
        addCustomerField(QStringLiteral("pseudo_coupon"), 15, 1, false, true);
        auto *note = new QLabel(tr("<b>Bitte achten Sie darauf, dass der Gutschein auch für das von Ihnen bestellte "
                                   "Produkt gültig ist. Ansonsten kann kein Rabatt gewährt werden.</b>"),
                                page);
        note->setWordWrap(true);
        grid->addWidget(note, 15, 4, 2, 3, Qt::AlignTop);
        m_saveData = new QCheckBox(tr("persönliche Daten auf der Festplatte speichern"), page);
        m_saveData->setObjectName(QStringLiteral("saveDataBox"));
        grid->addWidget(m_saveData, 12, 2, 1, 5);
        ETCustomerWidgetHandler::addFieldWidget(page, QStringLiteral("accept_news_letter"), grid, 13, 2, 6);
    }
    // This part uses cells of the contact part (row 12 for the box, row 10 for the newsletter
    // field), so a caller should ask for only one of the two.
    if (withLoginChange) {
        m_loginChange = new QCheckBox(tr("Ich möchte meine Login-Daten ändern"), page);
        m_loginChange->setObjectName(QStringLiteral("loginChangeBox"));
        grid->addWidget(m_loginChange, 12, 2, 1, 5);
        ETCustomerWidgetHandler::addFieldWidget(page, QStringLiteral("accept_news_letter"), grid, 10, 1, 6);
    }
    if (!editable) {
        // This must run after the fields are added, because findChildren() finds only widgets that
        // already exist. The label created below it therefore stays enabled.
        for (QWidget *child : page->findChildren<QWidget *>())
            child->setEnabled(false);
        if (!withContact) {
            auto *central = new QLabel(tr("Die Daten können Sie bei unserem zentralen Service im Web ändern"), page);
            central->setWordWrap(true);
            grid->addWidget(central, 0, 2, 1, 5);
        }
    }
}

bool ETWizardScreenAddress::isComplete()
{
    return checkForm();
}

bool ETWizardScreenAddress::appropriate()
{
    return !isNetworkAndSecurityBranch();
}

bool ETWizardScreenAddress::atShow()
{
    bool shown = true;
    if (isNetworkAndOrderBranch()) {
        ETNetworkingController controller(ETNetworkingFactory::createUserInfoAction(0));
        shown = controller.runWithProgress();
    } else if (isCDForStore()) {
        ETCustomer::instance()->readSettings();
    } else {
        // The case is only logged: shown stays true, so the page appears with the record as it
        // stands.
        qWarning("ETWizardScreenAddress::atShow() for inappropriate screen");
    }
    if (shown) {
        loadForm();
        // A last name in the record ticks the box; an empty one leaves the box as it was, so an
        // earlier choice is not cleared.
        if (m_saveData && !ETCustomer::instance()->value(QStringLiteral("lastname")).isEmpty())
            m_saveData->setChecked(true);
    }
    // Next is set after the form is loaded, since the check looks at the fields; it is also set
    // when the fetch failed.
    enableNext(isComplete());
    return shown;
}

bool ETWizardScreenAddress::leaveForward()
{
    // When the customer data may not be modified, nothing is stored or sent and the page can
    // simply be left.
    if (!ETCustomerConfig::instance()->modifyEnabled())
        return true;
    if (formUnchanged())
        return true;
    storeForm();
    // The settings are written after storeForm(), so that they get the new values, and before the
    // network action, so a failed transfer does not undo them.
    if (m_saveData && m_saveData->isChecked())
        ETCustomer::instance()->writeSettings();
    if (isNetworkAndOrderBranch()) {
        ETNetworkingController controller(ETNetworkingFactory::createUserChangeAction(0));
        return controller.runWithProgress();
    }
    // Without a network transfer, only the CD for a store may go on with a changed form; other
    // branches stay on the page.
    return isCDForStore();
}
