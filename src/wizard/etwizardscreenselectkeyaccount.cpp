#include "wizard/etwizardscreenselectkeyaccount.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etordersummarybuilder.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etproductupdatewizard.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <climits>
#include <memory>

namespace {

// The row of an order that has not been summed up yet keeps the height of a summary.
QString selectKeyAccountEmptySummary()
{
    return QStringLiteral("<br>").repeated(20);
}

} // namespace

ETWizardScreenSelectKeyAccount::ETWizardScreenSelectKeyAccount(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("keyAccountScroll"));
    m_scroll->setWidgetResizable(true);
    // The bar shows only while the summaries are longer than the page: a bar that is always
    // there offers to scroll a page that shows everything.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setPage(m_scroll);
    auto *content = new QWidget;
    // Not minimum-expanding upright: that holds the page at its size hint, which wraps the
    // introduction narrower, and so taller, than the page shows it. Without a minimum height
    // the page is as high as its rows at its width and scrolls just as far as its last summary.
    content->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    content->setMinimumWidth(650);
    auto *grid = new QGridLayout(content);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(10, 10, 10, 10);

    auto *intro = new QLabel(tr("<qt>Wir haben für Sie noch einmal die Preise aktualisiert.<br>Bitte bestätigen Sie "
                                "deshalb hier für jede Warengruppe, daß Sie die Produkte bestellen möchten.<br>Sie "
                                "erhalten dann entsprechend für jede Warengruppe eine Bestellnummer und eine "
                                "Bestätigungsmail.</qt>"),
                             content);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0);

    ETOrderGroup *basket = ETOrderGroup::instance();
    const bool pictureOrders =
        (basket->findOrderForProductType(1) && basket->findOrderForProductType(1)->count() > 0)
        || (basket->findOrderForProductType(32) && basket->findOrderForProductType(32)->count() > 0);
    if (ETApplicationConfig::instance()->webAlbumEnabled() && pictureOrders) {
        m_webAlbum = new QCheckBox(tr("Motive von Fotos und Postern ins Online-Album kopieren."), content);
        m_webAlbum->setObjectName(QStringLiteral("webAlbum"));
        m_webAlbum->setChecked(basket->copyToWebAlbum());
        connect(m_webAlbum, &QCheckBox::toggled, basket, &ETOrderGroup::setCopyToWebAlbum);
        grid->addWidget(m_webAlbum, 1, 0);
    } else {
        grid->addWidget(new QWidget(content), 1, 0);
    }

    int row = 3;
    for (int id : ETKeyAccountManager::instance()->keyAccountIds()) {
        const ETOrder *order = basket->orderForKeyAccount(id);
        // A key account without items leaves its row empty; an empty row takes no spacing.
        if (!order || order->count() == 0) {
            ++row;
            continue;
        }
        auto *panel = new QWidget(content);
        auto *panelGrid = new QGridLayout(panel);
        panelGrid->setSpacing(5);
        panelGrid->setContentsMargins(5, 5, 5, 5);
        auto *box = new QCheckBox(tr("Folgendes bestellen:"), panel);
        box->setObjectName(QStringLiteral("order%1").arg(id));
        auto *summary = new QLabel(selectKeyAccountEmptySummary(), panel);
        summary->setObjectName(QStringLiteral("summary%1").arg(id));
        summary->setTextFormat(Qt::RichText);
        panelGrid->addWidget(box, 0, 0);
        panelGrid->addWidget(summary, 1, 0);
        connect(box, &QCheckBox::clicked, wizard, qOverload<>(&ETOrderWizard::checkIntegrity));
        m_rows.insert(id, {box, summary});
        grid->addWidget(panel, row++, 0);
    }
    grid->setRowStretch(qMax(10, row), 1);
    m_scroll->setWidget(content);

    m_pricesUpdated = false;
    wizard->checkIntegrity();
}

QCheckBox *ETWizardScreenSelectKeyAccount::checkBox(int keyAccountId) const
{
    return m_rows.value(keyAccountId).first;
}

QLabel *ETWizardScreenSelectKeyAccount::summaryLabel(int keyAccountId) const
{
    return m_rows.value(keyAccountId).second;
}

bool ETWizardScreenSelectKeyAccount::isComplete()
{
    for (const auto &row : std::as_const(m_rows)) {
        if (row.first->isChecked())
            return true;
    }
    return false;
}

bool ETWizardScreenSelectKeyAccount::leaveForward()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        basket->setOrderSelected(it.key(), it.value().first->isChecked());
    return true;
}

bool ETWizardScreenSelectKeyAccount::appropriate()
{
    const QList<int> ids = ETKeyAccountManager::instance()->keyAccountIds();
    if (ids.size() > 1)
        return true;
    // One key account: its order is the one to send, without asking.
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (int id : ids)
        basket->setOrderSelected(id, true);
    return false;
}

bool ETWizardScreenSelectKeyAccount::atShow()
{
    selectAllKeyAccounts();
    if (!m_pricesUpdated)
        m_pricesUpdated = updatePrices();
    if (!m_pricesUpdated)
        return false;
    ETOrderGroup *basket = ETOrderGroup::instance();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        ETOrder *order = basket->orderForKeyAccount(it.key());
        const std::unique_ptr<ETOrderSummaryBuilder> builder(order ? ETOrderSummaryBuilder::create(order, false) : nullptr);
        const QString summary = builder ? builder->build() : QString();
        // Every table spans its label and the labels share the page's one column, so the
        // summaries end alike; left to their own width, their percentage columns would spread
        // each table differently.
        it.value().second->setText(QStringLiteral("<qt><table width=\"100%\">") + summary
                                   + QStringLiteral("</table></qt>"));
    }
    page()->update();
    return m_pricesUpdated;
}

void ETWizardScreenSelectKeyAccount::selectAllKeyAccounts()
{
    for (const auto &row : std::as_const(m_rows))
        row.first->setChecked(true);
    wizard()->checkIntegrity();
}

bool ETWizardScreenSelectKeyAccount::updatePrices()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    const qint64 before = basket->totalPrice();
    ETNetworkingController controller(ETNetworkingFactory::createAllLoginActions());
    if (!controller.runWithProgress())
        return false;
    ETProductUpdateWizard::instance()->reloadProducts();
    const qint64 after = basket->totalPrice();
    if (after != before)
        requester()->notifyPricesChanged(int(qBound(qint64(INT_MIN) + 1, after - before, qint64(INT_MAX))));
    return true;
}
