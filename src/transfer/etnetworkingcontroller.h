#pragma once

#include "transfer/etnetworkinganswer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ETNetworkingAction;
class ETNetworkingError;
class ETUserProgress;

// Runs a list of protocol actions in order on the GUI thread and stops at the first that
// fails. It owns the actions and deletes them with itself; null entries are skipped. A
// failed action shows its error's dialog (through the requester, so scripted answers and
// batch modes never block); when the user chooses to try again the same action runs again.
// An action refused because the server no longer knows its session (code 4) gets a new
// session, signed on again where the old one was (ETSessionRenewal), and runs once more
// without a box; when the customer must sign on himself, the run fails without a box and
// the sign-on hook tells the wizard. A session that cannot be renewed is told in the
// customer's words (2009). A request that acts and whose answer was lost (2010) is sent
// again only on the customer's clear word.
class ETNetworkingController : public QObject
{
    Q_OBJECT

public:
    explicit ETNetworkingController(ETNetworkingAction *action);
    explicit ETNetworkingController(const QList<ETNetworkingAction *> &actions);
    ~ETNetworkingController() override;

    int count() const { return int(m_actions.size()); }
    // With a progress dialog showing each action's label; true when every action
    // succeeded, false after a failure or when the user cancelled. An empty list is true at
    // once, without a dialog. The windows keep painting while a request waits, and the
    // dialog's Cancel or an exit request, at any moment of the run, ends the request at once:
    // the last answer then carries 3042 and no further action runs.
    bool runWithProgress();
    // The same without a progress dialog of its own and without cancelling.
    bool run();
    // Whether a failed action shows its error and offers to try again (the default); callers
    // that report a failure in their own words turn it off.
    void setAskRetry(bool ask) { m_askRetry = ask; }
    // The answer of the latest execution; code 0 before any.
    ETNetworkingAnswer lastAnswer() const { return m_lastAnswer; }
    // The latest failed request and its code, in the log's words ("the server request ...
    // failed with error ..."); empty before any failure.
    QString lastFailure() const { return m_lastFailure; }

    // Progress helpers; each does nothing (or answers false) without a dialog, except
    // showProgress, which opens one.
    void showProgress(int maximum, const QString &text);
    // With waitSeconds > 0 the full bar stays visible that long.
    void closeProgress(int waitSeconds = 1);
    bool wasCanceled() const;
    void setProgress(int value);
    void increaseProgress(int step);
    void setLabelText(const QString &text);
    // Shows the error's dialog with the progress dialog closed meanwhile; true when the
    // user wants to try again.
    bool askRetry(const ETNetworkingError &error);
    // The same for a failed action; a request whose answer was lost after it went out is
    // sent again only when the customer says so in a box that tells what may have arrived.
    bool askAgain(const ETNetworkingAction *action, const ETNetworkingError &error);
    // The box that asks before a request that acts goes again although it may have been
    // carried out (the text tells what may have arrived): true on "Noch einmal senden".
    static bool confirmSendingAgain(const QString &lostAnswerText);

private:
    QList<ETNetworkingAction *> m_actions;
    std::unique_ptr<ETUserProgress> m_progress;
    // The action's answer, after a new session when the server had forgotten the old one.
    ETNetworkingAnswer executeAction(ETNetworkingAction *action);
    // Notes the failure of the action's latest answer and logs it.
    void noteFailure(const ETNetworkingAction *action);

    ETNetworkingAnswer m_lastAnswer{0};
    QString m_lastFailure;
    bool m_askRetry = true;
    // The latest action failed because the customer must sign on again himself.
    bool m_signOnNeeded = false;
    // The progress dialog's Cancel was pressed during runWithProgress.
    bool m_cancelRequested = false;
};
