#pragma once

#include <QCheckBox>
#include <QPointer>

class QAction;

// The program's check box, bound to a QAction: it shows the action's text and tool tip,
// follows its enabled state and, for a checkable action, its checked state, and triggers
// the action when clicked (which toggles a checkable action along with the box).
class ETCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    ETCheckBox(QWidget *parent, QAction *action);

private slots:
    void updateFromAction();

private:
    QPointer<QAction> m_action;
};
