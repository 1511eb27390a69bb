#pragma once

#include <QList>
#include <QObject>

#include <memory>

class ETNetworkingAction;
class ETProgressDialogController;

// Runs a list of protocol actions in order on the GUI thread and stops at the first that
// fails. It owns the actions and deletes them with itself; null entries are skipped. A
// failure ends the run with the error code in the log and asks nothing: the caller reports
// it, with a box or, in the batch mode, in the log only.
class ETNetworkingController : public QObject
{
    Q_OBJECT

public:
    explicit ETNetworkingController(const QList<ETNetworkingAction *> &actions);
    ~ETNetworkingController() override;

    int count() const { return int(m_actions.size()); }
    // With a progress dialog showing each action's label; true when every action
    // succeeded, false after a failure or when the user cancelled. An empty list is true at
    // once, without a dialog.
    bool runWithProgress();

private:
    QList<ETNetworkingAction *> m_actions;
    std::unique_ptr<ETProgressDialogController> m_progress;
};
