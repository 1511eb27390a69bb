#include "wizard/etwizardscreenresume.h"

#include "wizard/etkeptorders.h"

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
    m_label = new QLabel(page);
    m_label->setObjectName(QStringLiteral("resumeText"));
    m_label->setWordWrap(true);
    grid->addWidget(m_label, 0, 0);
}

bool ETWizardScreenResume::atShow()
{
    // What the interrupted orders hold and what is known of them, so that the customer knows
    // what he finishes or gives up.
    m_label->setText(ETKeptOrders::resumeText(ETUploadResume::resumable()));
    return true;
}
