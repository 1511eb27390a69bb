#include "wizard/etwizardscreenresume.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenResume::ETWizardScreenResume(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetOrderBranch(name, wizard)
{
    auto *page = new QWidget;
    // The wizard is as wide as its widest page; the send screen alone makes it narrow.
    page->setMinimumWidth(640);
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setContentsMargins(10, 10, 10, 10);
    m_label = new QLabel(tr("<qt>Ihre letzte Session wurde unterbrochen. Wenn Sie die Übertragung fortsetzen wollen, "
                            "benutzen Sie bitte den WEITER-Knopf. Ansonsten brechen Sie die Aktion mit ABBRECHEN "
                            "ab.</qt>"),
                         page);
    m_label->setObjectName(QStringLiteral("resumeText"));
    m_label->setWordWrap(true);
    grid->addWidget(m_label, 0, 0);
}
