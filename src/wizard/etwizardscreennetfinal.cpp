#include "wizard/etwizardscreennetfinal.h"

#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccountmanager.h"
#include "order/etorderrichtextbuilder.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etfactorybuttonsabstract.h"
#include "wizard/etorderwizard.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTextBrowser>

ETWizardScreenNetFinal::ETWizardScreenNetFinal(const QString &name, ETOrderWizard *wizard, bool final)
    : ETWizardScreenOrderSummary(name, wizard)
{
    setFinal(final);
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(page);
    browser->setObjectName(QStringLiteral("confirmation"));
    setBrowser(browser);
    grid->addWidget(browser, 0, 0, 1, 4);
    QPushButton *print = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(tr("Bon Drucken"), page, 1);
    print->setObjectName(QStringLiteral("printBon"));
    grid->addWidget(print, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    connect(print, &QPushButton::clicked, this, &ETWizardScreenNetFinal::printBon);
}

bool ETWizardScreenNetFinal::appropriate()
{
    return isNetworkAndOrderBranch();
}

QString ETWizardScreenNetFinal::summaryText()
{
    // A resumed upload's orders left the basket with the run that began them.
    const QString confirmation = wizard()->isResume() ? ETOrderRichTextBuilder().buildResumed(wizard()->resumedOrders())
                                                      : ETOrderRichTextBuilder().build();
    const QList<int> failed = wizard()->failedOrders();
    if (failed.isEmpty())
        return confirmation;
    QStringList names;
    for (int keyAccount : failed) {
        const quint32 group = ETKeyAccountManager::instance()->keyAccountType(keyAccount);
        names.append(QStringLiteral("<b>%1</b>").arg(ETHumanReadable::instance()->productGroupName(int(group)).toHtmlEscaped()));
    }
    // The orders of a resumed upload are no longer in the basket.
    const QString failure = wizard()->isResume()
        ? tr("Folgende Aufträge konnten nicht übertragen werden: %1")
        : tr("Folgende Aufträge konnten nicht übertragen werden und bleiben im Warenkorb: %1");
    const QString note = QStringLiteral("<p>") + failure.arg(names.join(QStringLiteral(", "))) + QStringLiteral("</p>");
    // The note goes first, inside the confirmation's own rich-text frame.
    const QString frame = QStringLiteral("<qt>");
    if (confirmation.startsWith(frame))
        return frame + note + confirmation.mid(frame.size());
    return frame + note + confirmation + QStringLiteral("</qt>");
}
