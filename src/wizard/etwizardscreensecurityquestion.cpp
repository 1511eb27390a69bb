/*
 * Asks the server for the security question when the page appears and sends the typed answer on
 * the way forward. Both requests take the address from wizard()->email(), so it has to be set
 * before the page is shown. Each returns the success of its network run as its own result.
 */
#include "wizard/etwizardscreensecurityquestion.h"

#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etwidgetfactory.h"
#include "wizard/etorderwizard.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

ETWizardScreenSecurityQuestion::ETWizardScreenSecurityQuestion(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreenNetSecurityBranch(name, wizard)
{
    auto *page = new QWidget;
    setPage(page);
    auto *grid = new QGridLayout(page);
    setGrid(grid);
    grid->setSpacing(5);
    grid->setContentsMargins(15, 15, 15, 15);
    // Rows 0 and 6 stay empty and share the spare height 1 to 2: of 30 spare pixels, 10 go above
    // the text and 20 below.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 2);

    auto *intro = new QLabel(
        tr("<qt>Bitte beantworten Sie im nachstenden Eingabefeld Ihre persönliche Sicherheitsfrage.</qt>"), page);
    intro->setWordWrap(true);
    grid->addWidget(intro, 1, 0);
    grid->addWidget(new QLabel(tr("<qt>Ihre Sicherheitsfrage lautet:</qt>"), page), 2, 0);
    m_question = new QLabel(page);
    m_question->setObjectName(QStringLiteral("securityQuestion"));
    // The question is the server's text, never markup.
    m_question->setTextFormat(Qt::PlainText);
    grid->addWidget(m_question, 3, 0);
    grid->addWidget(new QLabel(tr("<qt>Antwort:</qt>"), page), 4, 0);
    m_answer = new QLineEdit(page);
    m_answer->setObjectName(QStringLiteral("securityAEdit"));
    m_answer->setMaxLength(40);
    // isComplete() depends on this text, so each change is passed to the wizard; checkIntegrity is
    // overloaded, and qOverload picks the variant taking the text.
    connect(m_answer, &QLineEdit::textChanged, wizard, qOverload<const QString &>(&ETOrderWizard::checkIntegrity));
    grid->addWidget(m_answer, 5, 0, Qt::AlignLeft);
}

bool ETWizardScreenSecurityQuestion::isComplete()
{
    return !m_answer->text().isEmpty();
}

bool ETWizardScreenSecurityQuestion::atShow()
{
    ETNetworkingController controller(ETNetworkingFactory::createSecurityQuestionAction(0, wizard()->email()));
    if (!controller.runWithProgress())
        return false;
    // An answer without a question element gives an empty text here, and the page is still shown.
    m_question->setText(controller.lastAnswer().content().firstChildElement(QStringLiteral("question")).text());
    return true;
}

bool ETWizardScreenSecurityQuestion::leaveForward()
{
    ETNetworkingController controller(
        ETNetworkingFactory::createSecurityAnswerAction(0, wizard()->email(), m_answer->text()));
    return controller.runWithProgress();
}
