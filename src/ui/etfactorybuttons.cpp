/*
 * Creates the concrete widgets behind the buttons interface: actions get ETPushButton or
 * ETCheckBox, bare texts get a plain QPushButton.
 */
#include "ui/etfactorybuttons.h"

#include "ui/etcheckbox.h"
#include "ui/etpushbutton.h"

QWidget *ETFactoryButtons::createActionButton(QWidget *parent, QAction *action)
{
    auto *button = new ETPushButton(parent, action);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QPushButton *ETFactoryButtons::createPushButton(const QString &text, QWidget *parent, int style)
{
    // The parameter is there for the base interface and changes nothing here.
    Q_UNUSED(style)
    return new QPushButton(text, parent);
}

QCheckBox *ETFactoryButtons::createCheckBox(QWidget *parent, QAction *action)
{
    return new ETCheckBox(parent, action);
}
