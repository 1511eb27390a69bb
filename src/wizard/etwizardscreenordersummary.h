#pragma once

#include "wizard/etwizardscreenorder.h"

class QTextBrowser;

// The base of the screens that show a text of the order in a browser, with a button to
// print it: the text is made anew every time the page appears.
class ETWizardScreenOrderSummary : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenOrderSummary(const QString &name, ETOrderWizard *wizard);

    bool atShow() override;
    // The rich text the browser shows.
    virtual QString summaryText() = 0;

    // Null until a screen made its browser.
    QTextBrowser *browser() const { return m_browser; }

public slots:
    // Prints the browser's text when the customer accepts the print dialog.
    void printBon();

protected:
    void setBrowser(QTextBrowser *browser) { m_browser = browser; }

private:
    QTextBrowser *m_browser = nullptr;
};
