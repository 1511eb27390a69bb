#pragma once

#include "ui/etfactorybuttonsabstract.h"

// The program's buttons: picture push buttons and check boxes for actions, plain push
// buttons otherwise.
class ETFactoryButtons : public ETFactoryButtonsAbstract
{
public:
    // An ETPushButton bound to the action, with a fixed size policy in both directions.
    QWidget *createActionButton(QWidget *parent, QAction *action) override;
    // A plain QPushButton; this factory has only one style.
    QPushButton *createPushButton(const QString &text, QWidget *parent, int style) override;
    // An ETCheckBox bound to the action.
    QCheckBox *createCheckBox(QWidget *parent, QAction *action) override;
};
