#pragma once

#include "ui/etfactorybuttonsabstract.h"

// The program's buttons: picture push buttons for actions, plain push buttons otherwise.
class ETFactoryButtons : public ETFactoryButtonsAbstract
{
public:
    // An ETPushButton bound to the action, with a fixed size policy in both directions.
    QWidget *createActionButton(QWidget *parent, QAction *action) override;
    // A plain QPushButton; this factory has only one style.
    QPushButton *createPushButton(const QString &text, QWidget *parent, int style) override;
};
