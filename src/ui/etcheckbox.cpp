/*
 * Keeps a check box and an action in step: a click triggers the action, whose changed signal
 * copies its state back.
 */
#include "ui/etcheckbox.h"

#include <QAction>

ETCheckBox::ETCheckBox(QWidget *parent, QAction *action)
    : QCheckBox(parent)
    , m_action(action)
{
    if (!action)
        return;
    addAction(action);
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ETCheckBox::updateFromAction);
    updateFromAction();
}

void ETCheckBox::updateFromAction()
{
    if (!m_action)
        return;
    setEnabled(m_action->isEnabled());
    setText(m_action->text());
    setToolTip(m_action->toolTip());
    // setChecked() does not emit clicked, so this cannot trigger the action again.
    if (m_action->isCheckable())
        setChecked(m_action->isChecked());
}
