#pragma once

#include "wizard/etwizardscreenorder.h"

class QCheckBox;
class QTextEdit;

// The terms and conditions ("keyaccount/agb.txt" of the resources, read once): the customer
// must accept them on every visit before the order is sent; he may print or save them.
class ETWizardScreenAGB : public ETWizardScreenOrder
{
    Q_OBJECT

public:
    ETWizardScreenAGB(const QString &name, ETOrderWizard *wizard);

    bool isComplete() override;
    bool atShow() override;
    bool appropriate() override;

    QTextEdit *termsView() const { return m_terms; }
    QCheckBox *acceptBox() const { return m_accept; }

public slots:
    void saveAGB();
    void printAGB();

private:
    QTextEdit *m_terms;
    QCheckBox *m_accept;
};
