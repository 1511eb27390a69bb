/*
 * Offers the payment types as radio buttons and hands the chosen one to the basket and the saved
 * settings. The constructor makes the buttons from the transfer configuration; each showing
 * fetches the current payment information, enables the buttons to match, bars types that lack a
 * protected connection and preselects one. A choice counts only while its button is both checked
 * and enabled. Type 0, picking up at a store, is a valid choice, so -1 stands for none.
 */
#include "wizard/etwizardscreenpayment.h"

#include "catalog/etstore.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "wizard/etorderwizard.h"

#include <QButtonGroup>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

QLabel *paymentHeading(const QString &text, QWidget *parent)
{
    return new QLabel(QStringLiteral("<qt><b>") + text + QStringLiteral("</b></qt>"), parent);
}

} // namespace

ETWizardScreenPayment::ETWizardScreenPayment(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
    , m_group(new QButtonGroup)
{
    m_group->setExclusive(true);
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(15, 15, 15, 15);

    const ETTransferConfig *payment = ETTransferConfig::instance();
    const bool online = ETOrderGroup::instance()->inputSource() == 0;
    // Picking up needs both input source 0 and the configuration's permission; otherwise type 0
    // gets no button at all, and look-ups in m_buttons for it give null.
    const bool storeOffered = online && payment->isStoreSelectionAllowed(0);
    // The type is the button's key everywhere: type 2 is named "payment2", has the group id 2 and
    // is found under 2 in m_buttons. Each new button checks itself, and as the group is exclusive
    // the last one added starts out checked.
    const auto addButton = [this, grid, page](int type, const QString &title, int row) {
        auto *button = new QRadioButton(title, page);
        button->setObjectName(QStringLiteral("payment%1").arg(type));
        button->setChecked(true);
        m_group->addButton(button, type);
        m_buttons.insert(type, button);
        grid->addWidget(button, row, 2);
        grid->setRowStretch(row, 2);
    };

    if (storeOffered) {
        //: Ändern sie diesen Text, wenn nicht beide Abholwege definiert sind!
        auto *intro = new QLabel(tr("<qt>\tDie Bereitstellung Ihres Auftrags kann auf zwei Arten erfolgen. \tEntweder "
                                    "holen Sie sich die Fotoarbeiten in einer unserer Filialen \tab (Selbstabholer), "
                                    "oder Sie lassen sich Ihre Fotoarbeiten bequem \tnach Hause senden "
                                    "(Postzustellung)<p>\t</qt>"),
                                 page);
        intro->setWordWrap(true);
        grid->addWidget(intro, 0, 0, 1, 4, Qt::AlignBottom);
    }
    grid->addWidget(paymentHeading(tr("Postzustellung"), page), 1, 1, 1, 2);
    grid->setRowStretch(1, 2);
    const bool ownerRule = ETApplicationConfig::instance()->bankAccountOwnerHasToBeCustomer();
    int row = 2;
    for (auto it = payment->paymentList().cbegin(); it != payment->paymentList().cend(); ++it) {
        // Type 0 has a heading of its own further down and is added there, if it is offered.
        if (it.key() == 0)
            continue;
        QString title = it.value();
        if (ownerRule && (it.key() == 2 || it.key() == 12))
            title += tr(" (Der Kontoinhaber muss der Auftraggeber sein)");
        addButton(it.key(), title, row++);
    }
    if (storeOffered) {
        grid->addWidget(paymentHeading(tr("Selbstabholer"), page), 8, 1, 1, 2);
        grid->setRowStretch(8, 2);
        addButton(0, payment->paymentList().value(0), 9);
        // The same rule is applied again in atShow(), because the basket may have changed by then.
        m_buttons.value(0)->setEnabled(!ETOrderGroup::instance()->hasUnpricedItems());
    }
    m_protectionNote = new QLabel(tr("<qt>Zahlungen per Kreditkarte oder Lastschrift sind nicht möglich: Die Verbindung "
                                     "zum Bestellserver ist nicht verschlüsselt, oder sein Zertifikat wird nicht "
                                     "geprüft.</qt>"),
                                  page);
    m_protectionNote->setObjectName(QStringLiteral("protectionNote"));
    m_protectionNote->setWordWrap(true);
    m_protectionNote->hide();
    grid->addWidget(m_protectionNote, 10, 0, 1, 4);
    grid->addItem(new QSpacerItem(0, 15), 0, 8);
    grid->addItem(new QSpacerItem(15, 0), 0, 1);
    grid->setRowStretch(11, 6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // Connected after the buttons were made, so their checking during construction does not reach
    // the wizard; later changes do, including those made by atShow().
    connect(m_group, &QButtonGroup::buttonToggled, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
}

ETWizardScreenPayment::~ETWizardScreenPayment()
{
    // The group was made without a parent, so the screen has to free it; deleting a button group
    // leaves its buttons to their page.
    delete m_group;
}

int ETWizardScreenPayment::chosenType() const
{
    QAbstractButton *checked = m_group->checkedButton();
    // A button can stay checked after it was disabled, so the check mark alone does not count as a
    // choice.
    if (!checked || !checked->isEnabled())
        return -1;
    return m_group->id(checked);
}

bool ETWizardScreenPayment::isComplete()
{
    return chosenType() >= 0;
}

bool ETWizardScreenPayment::appropriate()
{
    return isCDForStore() || isNetworkAndOrderBranch();
}

// Only takes types away and never enables one, so it has to run after the buttons were enabled. A
// button it disables may still be checked; atShow() clears that afterwards.
void ETWizardScreenPayment::offerProtectedTypesOnly()
{
    bool refused = false;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (!ETNetworkingSettings::paymentTypeProtected(it.key())) {
            it.value()->setEnabled(false);
            refused = true;
        }
    }
    m_protectionNote->setVisible(refused);
    if (refused)
        qWarning("ETWizardScreenPayment: card and debit payments are not offered: the order server is not reached "
                 "over https with its certificate checked");
}

bool ETWizardScreenPayment::atShow()
{
    ETNetworkingController controller(ETNetworkingFactory::createPaymentInfoAction(0, true));
    const bool fetched = controller.runWithProgress();
    // A customer who cancels the wait stays on the page he was on; a request that failed
    // leaves the choice of the payment types known so far.
    if (controller.lastAnswer().errorCode() == ETNetworking::cancelledCode)
        return false;
    if (fetched) {
        const ETTransferConfig current(true);
        const bool unpriced = ETOrderGroup::instance()->hasUnpricedItems();
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
            // A type must be listed in the fetched data and allowed on this connection; picking up
            // also needs a basket without unpriced items.
            const bool enabled = current.isPaymentListed(it.key()) && (it.key() != 0 || !unpriced)
                && ETNetworkingSettings::paymentTypeProtected(it.key());
            it.value()->setEnabled(enabled);
            // Moves the check mark to a usable button, so one is chosen whenever at least one type
            // is enabled; the preferences below may move it again.
            if (enabled)
                it.value()->setChecked(true);
        }
    }
    // Needed after a failed fetch too, when the loop above was skipped and the buttons kept their
    // earlier state.
    offerProtectedTypesOnly();
    // The basket's delivery type, or rather the way the customer paid last time: the
    // basket starts each session with a default of its own. Picking up at a store is chosen
    // on the basket's page, so neither side of that choice is overruled here.
    const int basketType = ETOrderGroup::instance()->deliveryType();
    const int lastType = ETConfigGeneral::instance()->lastPayment();
    QList<int> preferred{basketType};
    if (basketType != 0 && lastType != 0)
        preferred.append(lastType);
    // The later entry wins: with basket type 2 and last type 3, both usable, 2 is checked first
    // and then 3. If 3 is disabled or not listed, 2 stays. If either type is 0, only the basket's
    // own type is tried.
    for (const int deliveryType : preferred) {
        QRadioButton *current = m_buttons.value(deliveryType);
        if (ETTransferConfig::instance()->isPaymentListed(deliveryType) && current && current->isEnabled())
            current->setChecked(true);
    }
    // A checked button that may not be chosen is no choice.
    if (QAbstractButton *checked = m_group->checkedButton(); checked && !checked->isEnabled()) {
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted for this
        // one step. With nothing checked, chosenType() gives -1 and the page is incomplete.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    return true;
}

bool ETWizardScreenPayment::leaveForward()
{
    const int type = chosenType();
    if (type < 0)
        return false;
    // The store name is cleared for every type, picking up included, so none from an earlier pass
    // remains.
    ETStore::setSelectedStoreName(QString());
    ETOrderGroup::instance()->setDeliveryType(type);
    // The next atShow() reads this value back as the customer's last way to pay.
    ETConfigGeneral::instance()->setLastPayment(type);
    return true;
}
