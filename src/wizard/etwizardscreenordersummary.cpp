/*
 * Puts the derived screen's text into its browser at each showing and prints that same document;
 * until a browser is set, both steps are skipped and the page still appears.
 */
#include "wizard/etwizardscreenordersummary.h"

#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"

#include <QPrinter>
#include <QTextBrowser>

ETWizardScreenOrderSummary::ETWizardScreenOrderSummary(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenOrder(name, wizard)
{
}

bool ETWizardScreenOrderSummary::atShow()
{
    if (m_browser)
        m_browser->setHtml(summaryText());
    return true;
}

void ETWizardScreenOrderSummary::printBon()
{
    if (!m_browser)
        return;
    QPrinter printer(QPrinter::ScreenResolution);
    if (requester()->execPrintDialog(&printer, wizard()))
        m_browser->document()->print(&printer);
}
