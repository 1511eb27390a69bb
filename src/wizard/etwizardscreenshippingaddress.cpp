/*
 * Builds the form for a delivery address and records on leaving which address the order goes to.
 * One checkbox drives it: while it is ticked, the address fields are disabled and the billing
 * address applies. Each time the screen is shown, the address info is fetched before the form is
 * filled and Next is updated. Going forward turns the checkbox and any edits into a shipping
 * address mode on the shared customer.
 */
#include "wizard/etwizardscreenshippingaddress.h"

#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etcustomerdescription.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

ETWizardScreenShippingAddress::ETWizardScreenShippingAddress(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(8);
    grid->setContentsMargins(15, 15, 15, 15);
    // Only rows 0 and 12 stretch, so spare height is shared 1:2 around the fields: 30 spare pixels
    // give the intro row 10 and the empty row below 20.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(12, 2);

    auto *intro = new QLabel(tr("<qt>Sie können die Bestellung zu sich nach Hause schicken lassen, oder zu einer "
                                "anderen Adresse. Diese Adresse können Sie auf diesem Bildschirm angeben.<qt>"),
                             page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 9);
    m_billingAddress = new QCheckBox(tr("Bitte an meine Rechnungsadresse schicken"), page);
    m_billingAddress->setObjectName(QStringLiteral("billingAddressBox"));
    grid->addWidget(m_billingAddress, 1, 0, 1, 9);
    // A click emits toggled before clicked, so the fields are already switched when the wizard
    // checks its integrity. Setting the box from code emits toggled alone.
    connect(m_billingAddress, &QCheckBox::toggled, this, &ETWizardScreenShippingAddress::enableDisableFields);
    connect(m_billingAddress, &QCheckBox::clicked, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));

    addCustomerField(QStringLiteral("shipsalutation"), 3, 1, false, true);
    addCustomerField(QStringLiteral("shipfirstname"), 4, 1, false, true);
    addCustomerField(QStringLiteral("shiplastname"), 4, 4, false, true);
    addCustomerField(QStringLiteral("shipcompany_name"), 5, 1, false, true);
    addCustomerField(QStringLiteral("shipstreet"), 6, 1, false, true);
    if (englishSalutations()) {
        addCustomerField(QStringLiteral("shipcity_part"), 6, 4, false, true);
        addCustomerField(QStringLiteral("shipcity"), 7, 1, false, true);
        addCustomerField(QStringLiteral("shipzip"), 7, 4, false, true);
        addCustomerField(QStringLiteral("shipstate_province"), 8, 1, false, true);
        addCustomerField(QStringLiteral("shipcountry"), 8, 4, false, true);
    } else {
        addCustomerField(QStringLiteral("shipzip"), 7, 1, false, true);
        addCustomerField(QStringLiteral("shipcity"), 7, 4, false, true);
        addCustomerField(QStringLiteral("shipcountry"), 8, 1, false, true);
    }
    // Must follow the addCustomerField calls, because the slot finds the fields by object name.
    m_billingAddress->setChecked(true);
    enableDisableFields(true);
}

void ETWizardScreenShippingAddress::enableDisableFields(bool billingAddress)
{
    for (const QString &key : ETCustomerDescription::shippingKeys()) {
        for (const QString &suffix : {QStringLiteral("Edit"), QStringLiteral("Description")}) {
            // The two layouts hold different fields, so a key without a widget here is skipped.
            if (auto *widget = qobject_cast<QWidget *>(findChild(key + suffix)))
                widget->setEnabled(!billingAddress);
        }
    }
}

bool ETWizardScreenShippingAddress::isComplete()
{
    return checkForm();
}

bool ETWizardScreenShippingAddress::appropriate()
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    const int deliveryType = basket->deliveryType();
    return basket->inputSource() == 0 && (deliveryType == 1 || deliveryType == 2 || deliveryType == 12);
}

bool ETWizardScreenShippingAddress::atShow()
{
    ETNetworkingController controller(ETNetworkingFactory::createAddressInfoAction(0));
    const bool fetched = controller.runWithProgress();
    if (fetched)
        loadForm();
    // Runs after a failed fetch too, judging the form as it then stands.
    enableNext(isComplete());
    return fetched;
}

bool ETWizardScreenShippingAddress::leaveForward()
{
    // With modification disabled, neither the form nor the mode is written.
    if (!ETCustomerConfig::instance()->modifyEnabled())
        return true;
    ETCustomer *customer = ETCustomer::instance();
    // Mode 0 ignores the fields, so edits made before ticking the box are not stored. Unticked, an
    // edited form is stored as mode 1, an untouched one gives mode 2.
    if (m_billingAddress->isChecked()) {
        customer->setShippingAddressMode(0);
    } else if (!formUnchanged()) {
        storeForm();
        customer->setShippingAddressMode(1);
    } else {
        customer->setShippingAddressMode(2);
    }
    return true;
}
