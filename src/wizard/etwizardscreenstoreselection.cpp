/*
 * Builds and runs the wizard page on which the customer picks the store for his order. The
 * constructor settles one of two layouts: when outlets() is 3 there are postcode and city fields
 * with a search button above the list, otherwise the list alone. Requests for stores go through
 * runLocationRequest(), which on success refills the list from ETStore::stores(), so the rows show
 * that shared store list. The rows carry text only, no ids. leaveForward() therefore finds the
 * store's id again from the row's text, and isComplete() judges the page by the current row's
 * text.
 */
#include "wizard/etwizardscreenstoreselection.h"

#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etfactorybuttonsabstract.h"
#include "ui/etmodeswitchboard.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

ETWizardScreenStoreSelection::ETWizardScreenStoreSelection(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
    , m_noStore(tr("keine Filiale"))
    , m_searchMode(ETApplicationConfig::instance()->outlets() == 3)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(15, 15, 15, 15);
    // Column 5 takes the spare width, so the search fields in columns 0 to 4 stay together at the
    // left.
    grid->setColumnStretch(5, 10);

    if (m_searchMode) {
        auto *logo = new QLabel(page);
        logo->setObjectName(QStringLiteral("logoLabel"));
        grid->addWidget(logo, 0, 0, 1, 5);
        auto *zipLabel = new QLabel(tr("PLZ"), page);
        zipLabel->setObjectName(QStringLiteral("postalcode"));
        m_zip = new QLineEdit(page);
        m_zip->setObjectName(QStringLiteral("postalcodeEdit"));
        auto *cityLabel = new QLabel(tr("Ort"), page);
        cityLabel->setObjectName(QStringLiteral("city"));
        m_city = new QLineEdit(page);
        m_city->setObjectName(QStringLiteral("myCityEdit"));
        QPushButton *search = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(tr("Suchen"), page, 1);
        search->setObjectName(QStringLiteral("searchButton"));
        grid->addWidget(zipLabel, 1, 0);
        grid->addWidget(m_zip, 1, 1, Qt::AlignLeft);
        grid->addWidget(cityLabel, 1, 2);
        grid->addWidget(m_city, 1, 3, Qt::AlignLeft);
        grid->addWidget(search, 1, 4);
        // The two fields exclude each other: text in one clears the other. Clearing emits
        // textChanged too, but with an empty text, which the slots ignore; without that test the
        // cleared field would wipe what is being typed.
        connect(m_zip, &QLineEdit::textChanged, this, &ETWizardScreenStoreSelection::clearCityEdit);
        connect(m_city, &QLineEdit::textChanged, this, &ETWizardScreenStoreSelection::clearZipEdit);
        connect(search, &QPushButton::clicked, this, &ETWizardScreenStoreSelection::updateStoreList);
    }
    auto *dealer = new QLabel(tr("Markieren Sie in der Auswahlliste die Filiale, wo Sie Ihren Auftrag abholen möchten."),
                              page);
    dealer->setObjectName(QStringLiteral("dealerLabel"));
    grid->addWidget(dealer, 2, 0, 1, 6);
    m_list = new QListWidget(page);
    m_list->setObjectName(QStringLiteral("storeList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_list, 3, 0, 1, 6);
    m_remember = new QCheckBox(tr("Filiale merken"), page);
    m_remember->setObjectName(QStringLiteral("rememberStore"));
    m_remember->setChecked(true);
    grid->addWidget(m_remember, 4, 0, 1, 6);
    // isComplete() depends on the current row, so the wizard checks again whenever it changes. The
    // signal carries the row number; qOverload<>() picks the overload that takes nothing.
    connect(m_list, &QListWidget::currentRowChanged, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
    m_list->addItem(m_noStore);
    m_list->setCurrentRow(0);
}

bool ETWizardScreenStoreSelection::isComplete()
{
    const QListWidgetItem *current = m_list->currentItem();
    // No row is current while fillList() has cleared the list. The placeholder row, on the other
    // hand, can be current like a store, so its text is ruled out below.
    if (!current)
        return false;
    const QString text = current->text().simplified();
    return !text.isEmpty() && text != m_noStore;
}

bool ETWizardScreenStoreSelection::appropriate()
{
    return (isCDForStore() || isNetworkAndOrderBranch()) && ETOrderGroup::instance()->deliveryType() == 0;
}

void ETWizardScreenStoreSelection::fillList()
{
    m_list->clear();
    const QList<ETStore *> &stores = ETStore::stores();
    if (stores.isEmpty())
        m_list->addItem(m_noStore);
    else
        m_list->addItems(ETStore::oneLineTexts(stores));
    // clear() left no current row; the first row becomes current again, be it a store or the
    // placeholder.
    m_list->setCurrentRow(0);
}

// Runs the request and refills the list only when it succeeded; after a failure the rows stay as
// they were and the caller gets false.
bool ETWizardScreenStoreSelection::runLocationRequest(ETNetworkingAction *action)
{
    ETNetworkingController controller(action);
    if (!controller.runWithProgress())
        return false;
    fillList();
    return true;
}

// In list mode, and in search mode with a favourite, the result is that of the request. The search
// by the customer's own postcode does not count: the page appears even if it fails, and he can
// search again.
bool ETWizardScreenStoreSelection::atShow()
{
    const QString favourite = ETCustomer::instance()->value(QStringLiteral("favorite_loc_id"));
    if (m_searchMode) {
        if (favourite.isEmpty()) {
            // The field must be filled before updateStoreList() is called, which takes the
            // postcode from there.
            m_zip->setText(ETCustomer::instance()->value(QStringLiteral("zip")));
            // The stores near the customer at once, rather than a list that offers none
            // until he presses "Suchen".
            if (!m_zip->text().isEmpty())
                updateStoreList();
            return true;
        }
        return runLocationRequest(ETNetworkingFactory::createLocationListByIdAction(0, favourite));
    }
    if (!runLocationRequest(ETNetworkingFactory::createLocationListAction(0, QString())))
        return false;
    // An empty or non-numeric favourite becomes 0 here. When no store has the id, row 0 stays
    // current from fillList().
    if (const ETStore *store = ETStore::findById(ETStore::stores(), favourite.toInt())) {
        const QList<QListWidgetItem *> found = m_list->findItems(store->oneLineText(), Qt::MatchExactly);
        if (!found.isEmpty())
            m_list->setCurrentItem(found.first());
    }
    return true;
}

// The postcode goes before the city. With both empty no request is made and the stores already
// loaded are listed again.
void ETWizardScreenStoreSelection::updateStoreList()
{
    // Both fields are null in list mode, and this is a public slot that can be called there too.
    if (!m_zip || !m_city)
        return;
    if (!m_zip->text().isEmpty())
        runLocationRequest(ETNetworkingFactory::createLocationListAction(0, m_zip->text()));
    else if (m_city->text().isEmpty())
        fillList();
    else
        runLocationRequest(ETNetworkingFactory::createLocationListByCityAction(0, m_city->text()));
}

void ETWizardScreenStoreSelection::clearZipEdit(const QString &cityText)
{
    if (!cityText.isEmpty() && m_zip)
        m_zip->clear();
}

void ETWizardScreenStoreSelection::clearCityEdit(const QString &zipText)
{
    if (!zipText.isEmpty() && m_city)
        m_city->clear();
}

bool ETWizardScreenStoreSelection::leaveForward()
{
    const QListWidgetItem *current = m_list->currentItem();
    const QString text = current ? current->text().simplified() : QString();
    // The name is recorded whether or not the store is to be remembered; without a current row it
    // is empty.
    ETStore::setSelectedStoreName(text);
    if (!m_remember->isChecked())
        return true;
    const QString id = QString::number(ETStore::idForText(ETStore::stores(), text));
    ETCustomer *customer = ETCustomer::instance();
    // Compared as text: store 12 matches a favourite "12", and an unchanged favourite costs no
    // request to the service.
    if (id == customer->value(QStringLiteral("favorite_loc_id")))
        return true;
    customer->setValue(QStringLiteral("favorite_loc_id"), id);
    ETNetworkingController controller(ETNetworkingFactory::createStoreChangeAction(0));
    return controller.runWithProgress();
}
