/*
 * Shows the address the new password went to, read from the same wizard()->email() that the
 * security question's requests use, and ends that branch as a final screen.
 */
#include "wizard/etwizardscreensecurityquestioninfo.h"

#include "wizard/etorderwizard.h"

#include <QGridLayout>
#include <QLabel>

ETWizardScreenSecurityQuestionInfo::ETWizardScreenSecurityQuestionInfo(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetSecurityBranch(name, wizard)
{
    setFinal(true);
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 8);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 3);
    auto *intro = new QLabel(
        tr("<qt>Das System hat ein neues Passwort erzeugt, und an die folgende Adresse versendet:</qt>"), page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 1, 1);
    m_address = new QLabel(page);
    m_address->setObjectName(QStringLiteral("addressLabel"));
    // Without this the label would guess the format and could render an address that looks like
    // markup.
    m_address->setTextFormat(Qt::PlainText);
    grid->addWidget(m_address, 2, 1);
}

bool ETWizardScreenSecurityQuestionInfo::isComplete()
{
    return false;
}

bool ETWizardScreenSecurityQuestionInfo::atShow()
{
    // Read at each showing, not in the constructor, so an address entered after the screen was
    // built is the one shown.
    m_address->setText(wizard()->email());
    return true;
}
