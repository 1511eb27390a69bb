#include "wizard/etorderdisplayfactory.h"

#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etordersummarybuilder.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QTextBrowser>

#include <memory>

ETOrderDisplayFactory::ETOrderDisplayFactory()
    : ETFactory("photofun", nullptr)
{
}

void ETOrderDisplayFactory::buildMode()
{
    ETProgramMode *mode = programMode(ModeOrderFinish);
    QWidget *page = createPage();
    ETModeSwitchboard::instance()->addModeWidget(page);
    mode->setLeftPage(page);
    mode->setModeButton(ETHeadlineController::instance()->cartButton());
    // This factory is gone by the time the mode shows; a short-lived one fills the summary.
    if (auto *browser = page->findChild<QTextBrowser *>())
        connect(mode, &ETProgramMode::aboutToShow, browser, [browser]() { ETOrderDisplayFactory().fillSummary(browser); });
}

QWidget *ETOrderDisplayFactory::createPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    auto *tabs = new QTabWidget(page);
    grid->addWidget(tabs, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    auto *tab = new QWidget;
    setGradientBackground(tab, QPointF(0, 0), QPointF(0, 40));
    auto *tabLayout = new QGridLayout(tab);
    auto *browser = new QTextBrowser(tab);
    browser->setObjectName(QStringLiteral("orderSummary"));
    tabLayout->addWidget(browser, 0, 0);
    tabs->addTab(tab, tr("Ihre Bestellung"));
    fillSummary(browser);
    return page;
}

// The blocks of the orders that hold lines, in basket order; an empty basket says so.
void ETOrderDisplayFactory::fillSummary(QTextBrowser *browser)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (!basket->hasOrderItems() && !basket->hasBudgetPrints()) {
        browser->setHtml(QStringLiteral("<p>%1</p>").arg(tr("Ihr Warenkorb ist leer.").toHtmlEscaped()));
        return;
    }
    QString rows;
    for (ETOrder *order : basket->orders()) {
        const std::unique_ptr<ETOrderSummaryBuilder> builder(ETOrderSummaryBuilder::create(order, false));
        if (builder)
            rows += builder->build();
    }
    browser->setHtml(QStringLiteral("<table width=\"100%\" cellspacing=\"0\">") + rows + QStringLiteral("</table>"));
}
