/*
 * Builds the closing page of an online order and composes its text. The base screen calls
 * summaryText() each time the page appears and puts the result into the browser registered by the
 * constructor, which is also what the print button prints. The text starts from the confirmation
 * and gains notes in front of it from the wizard's lists of failed, cancelled and uncertain
 * orders; a resumed upload takes other wording and another source for the confirmation.
 */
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
    // The base class shows and prints through this pointer; without it atShow() and printBon()
    // would do nothing.
    setBrowser(browser);
    grid->addWidget(browser, 0, 0, 1, 4);
    QPushButton *print = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(tr("Bon Drucken"), page, 1);
    print->setObjectName(QStringLiteral("printBon"));
    // Column 1 stays empty and the stretch goes to the outer columns 0 and 3, so the button keeps
    // its natural width near the middle under the browser, which spans all four.
    grid->addWidget(print, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    connect(print, &QPushButton::clicked, this, &ETWizardScreenNetFinal::printBon);
}

// The class does not descend from the network screens' base, so it has to state the condition
// itself.
bool ETWizardScreenNetFinal::appropriate()
{
    return isNetworkAndOrderBranch();
}

namespace {

// The product groups of the key accounts, in bold, for a note.
QString netFinalGroupNames(const QList<int> &keyAccounts)
{
    QStringList names;
    for (int keyAccount : keyAccounts) {
        const quint32 group = ETKeyAccountManager::instance()->keyAccountType(keyAccount);
        // The name goes into rich text, so it is escaped first and only the bold tags act as
        // markup.
        names.append(QStringLiteral("<b>%1</b>").arg(ETHumanReadable::instance()->productGroupName(int(group)).toHtmlEscaped()));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

QString ETWizardScreenNetFinal::summaryText()
{
    // A resumed upload's orders left the basket with the run that began them.
    const bool resume = wizard()->isResume();
    const QString confirmation = resume ? ETOrderRichTextBuilder().buildResumed(wizard()->resumedOrders())
                                        : ETOrderRichTextBuilder().build();
    // Gathers up to three paragraphs in a fixed order: failed, cancelled, uncertain. An empty list
    // adds nothing, so a run without trouble leaves this string empty.
    QString notes;
    if (const QList<int> failed = wizard()->failedOrders(); !failed.isEmpty()) {
        // The orders of a resumed upload are no longer in the basket.
        const QString failure = resume
            ? tr("Folgende Aufträge konnten nicht übertragen werden: %1")
            : tr("Folgende Aufträge konnten nicht übertragen werden und bleiben im Warenkorb: %1");
        notes += QStringLiteral("<p>") + failure.arg(netFinalGroupNames(failed)) + QStringLiteral("</p>");
    }
    if (const QList<int> cancelled = wizard()->cancelledOrders(); !cancelled.isEmpty()) {
        const QString cancel = resume
            ? tr("Die Übertragung wurde abgebrochen. Folgende Aufträge wurden nicht übertragen: %1")
            : tr("Die Übertragung wurde abgebrochen. Folgende Aufträge wurden nicht übertragen und bleiben im "
                 "Warenkorb: %1");
        notes += QStringLiteral("<p>") + cancel.arg(netFinalGroupNames(cancelled)) + QStringLiteral("</p>");
    }
    if (const QList<int> uncertain = wizard()->uncertainOrders(); !uncertain.isEmpty()) {
        const QString note = resume
            ? tr("Folgende Aufträge sind möglicherweise angekommen, der Server hat sie nicht bestätigt; das Programm "
                 "bietet sie beim nächsten Start wieder an: %1")
            : tr("Folgende Aufträge sind möglicherweise angekommen, der Server hat sie nicht bestätigt. Sie bleiben im "
                 "Warenkorb; bitte prüfen Sie Ihre E-Mail, bevor Sie sie noch einmal bestellen: %1");
        notes += QStringLiteral("<p>") + note.arg(netFinalGroupNames(uncertain)) + QStringLiteral("</p>");
    }
    // Without notes the confirmation goes out untouched, whether it has a frame or not.
    if (notes.isEmpty())
        return confirmation;
    // The notes go first, inside the confirmation's own rich-text frame.
    const QString frame = QStringLiteral("<qt>");
    // With the note N, "<qt>A</qt>" becomes "<qt>NA</qt>": the opening tag is cut off and set
    // again before the note, and the closing tag is the confirmation's own. A bare "A" gets both
    // tags here.
    if (confirmation.startsWith(frame))
        return frame + notes + confirmation.mid(frame.size());
    return frame + notes + confirmation + QStringLiteral("</qt>");
}
