#pragma once

#include "wizard/etwizardscreencdbranch.h"

class QComboBox;

// The choice of the burner and its writing speed for the order CD. The burner list shows
// every registered burner (the recorders found, then the image-file entry) in registry
// order, so that an entry's index is the burner's index in the registry; the speeds are
// those of the chosen burner. Both lists are made anew on every visit.
class ETWizardScreenBurnParameter : public ETWizardScreenCDBranch
{
    Q_OBJECT

public:
    // With networkBranch the screen belongs to the CD sent by mail, else to the CD for a store.
    ETWizardScreenBurnParameter(const QString &name, ETOrderWizard *wizard, bool networkBranch);

    bool isComplete() override;
    bool leaveForward() override;
    bool atShow() override;
    bool appropriate() override;

    QComboBox *burnerBox() const { return m_burnerBox; }
    QComboBox *speedBox() const { return m_speedBox; }

public slots:
    void burnerSelected(int index);
    void speedSelected(int index);

private:
    void fillSpeeds();

    QComboBox *m_speedBox;
    QComboBox *m_burnerBox;
    bool m_networkBranch;
};
