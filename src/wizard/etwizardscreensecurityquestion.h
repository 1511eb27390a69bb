#pragma once

#include "wizard/etwizardscreennetsecuritybranch.h"

class QLabel;
class QLineEdit;

// A forgotten password: the server asks the customer's security question, and a right
// answer makes it send a new password by e-mail.
class ETWizardScreenSecurityQuestion : public ETWizardScreenNetSecurityBranch
{
    Q_OBJECT

public:
    ETWizardScreenSecurityQuestion(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool leaveForward() override;
    // Fetches the question; the page is not shown when that failed.
    bool atShow() override;

    QLabel *questionLabel() const { return m_question; }
    QLineEdit *answerEdit() const { return m_answer; }

private:
    QLabel *m_question;
    QLineEdit *m_answer;
};
