#pragma once

#include "wizard/etwizardscreencdbranch.h"

class QLabel;

// The last page of the CD for a store: where the CD image was left (a burner that writes no
// disc) or thanks for the burnt CD, where to hand it in and what happens then. Showing it
// marks every order of the basket as sent, since the CD carries the whole basket.
class ETWizardScreenCDFinal : public ETWizardScreenCDBranch
{
    Q_OBJECT

public:
    ETWizardScreenCDFinal(const QString &name, ETOrderWizard *wizard, bool final);

    bool isComplete() override;
    bool atShow() override;

    QLabel *textLabel() const { return m_text; }

protected:
    // The text for an image at the path (empty when a disc was burnt).
    virtual QString finalText(const QString &imagePath) const;
    // The orders the wizard's acceptance takes out of the basket.
    virtual void selectSentOrders();

private:
    QLabel *m_text;
};
