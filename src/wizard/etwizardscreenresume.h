#pragma once

#include "wizard/etwizardscreennetorderbranch.h"

class QLabel;

// The first page of the resume wizard, which the program opens at its start when an
// earlier upload was cut off: it says so; Next leads to the send screen, which finishes
// the upload, and Cancel gives it up.
class ETWizardScreenResume : public ETWizardScreenNetOrderBranch
{
    Q_OBJECT

public:
    ETWizardScreenResume(const QString &name, ETOrderWizard *wizard);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};
