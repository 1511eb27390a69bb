#pragma once

#include <QString>

class QAction;
class QCheckBox;
class QPushButton;
class QWidget;

// Decides in one place which button classes the program's GUI is built from. The root
// creates the one buttons factory on first use.
class ETFactoryButtonsAbstract
{
public:
    virtual ~ETFactoryButtonsAbstract();

    // A new button with the parent, bound to the action.
    virtual QWidget *createActionButton(QWidget *parent, QAction *action) = 0;
    // A new plain push button with the text and parent.
    virtual QPushButton *createPushButton(const QString &text, QWidget *parent, int style) = 0;
    // A new check box with the parent, bound to the action.
    virtual QCheckBox *createCheckBox(QWidget *parent, QAction *action) = 0;
};
