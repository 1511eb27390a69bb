#include "transfer/etnetworkingcontroller.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etlogging.h"
#include "core/etshutdown.h"
#include "core/etuserquestions.h"
#include "core/etuserprogress.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etnetworkingerror.h"
#include "transfer/etsessionrenewal.h"

#include <QDebug>

ETNetworkingController::ETNetworkingController(ETNetworkingAction *action)
    : m_actions{action}
{
}

ETNetworkingController::ETNetworkingController(const QList<ETNetworkingAction *> &actions)
    : m_actions(actions)
{
}

ETNetworkingController::~ETNetworkingController()
{
    qDeleteAll(m_actions);
    m_actions.clear();
}

void ETNetworkingController::showProgress(int maximum, const QString &text)
{
    if (m_progress) {
        m_progress->setMaximum(maximum);
        return;
    }
    m_progress = ETUserProgress::create();
    m_progress->open(text.isEmpty() ? tr("Kommunikation mit dem Server ...") : text, maximum, 0);
}

void ETNetworkingController::closeProgress(int waitSeconds)
{
    if (!m_progress)
        return;
    m_progress->close(waitSeconds);
    m_progress.reset();
}

bool ETNetworkingController::wasCanceled() const
{
    return m_progress && m_progress->wasCanceled();
}

void ETNetworkingController::setProgress(int value)
{
    if (m_progress)
        m_progress->setProgress(value);
}

void ETNetworkingController::increaseProgress(int step)
{
    if (m_progress)
        m_progress->increaseProgress(step);
}

void ETNetworkingController::setLabelText(const QString &text)
{
    if (m_progress)
        m_progress->setLabelText(text);
}

bool ETNetworkingController::askRetry(const ETNetworkingError &error)
{
    const bool shown = m_progress && m_progress->isOpen();
    if (shown)
        m_progress->close(0);
    const bool retry = error.showDialog();
    if (shown)
        m_progress->reopen();
    return retry;
}

bool ETNetworkingController::runWithProgress()
{
    if (m_actions.isEmpty())
        return true;
    // A single request tells nothing of how far it has got: the bar is busy instead of
    // standing at 0 % for the whole wait.
    showProgress(count() > 1 ? count() : 0, QString());
    ETNetworking *client = ETNetworking::instance();
    const bool clientCancelledBefore = client->isCancelled();
    m_cancelRequested = false;
    // The dialog's Cancel ends the request under way at once, and the client sends nothing
    // more until the run is over.
    m_progress->setCancelHandler([this, client] {
        m_cancelRequested = true;
        ETNetworkingCurl::setUserInputWhileWaiting(false);
        client->setCancelled(true);
        client->abort();
    });
    // The modal dialog takes the user's input while a request waits, so that its Cancel can
    // be pressed; the windows below it get none.
    const bool inputBefore = ETNetworkingCurl::setUserInputWhileWaiting(m_progress->isOpen());

    // Looked at before every request too: a Cancel handled while the dialog first showed
    // came before the handler above was set and only marked the dialog.
    const auto stopped = [this] { return m_cancelRequested || wasCanceled() || ETShutdown::exitRequested(); };
    bool cancelled = false;
    for (ETNetworkingAction *action : std::as_const(m_actions)) {
        if (!action)
            continue;
        cancelled = stopped();
        if (cancelled)
            break;
        if (!action->label().isEmpty())
            setLabelText(action->label());
        for (;;) {
            m_lastAnswer = executeAction(action);
            if (!m_lastAnswer.hasError())
                break;
            // A cancelled request is no failure to report or to try again, nor one that the
            // program's end stopped.
            if (m_cancelRequested || ETShutdown::exitRequested()) {
                qCDebug(lumoTransfer).noquote() << QStringLiteral("The server request %1 was cancelled")
                                                       .arg(action->requestName());
                break;
            }
            noteFailure(action);
            if (m_signOnNeeded || !m_askRetry || action->actedAtServer() || !askAgain(action, m_lastAnswer.error())
                || wasCanceled())
                break;
        }
        increaseProgress(1);
        cancelled = stopped();
        if (cancelled || m_lastAnswer.hasError())
            break;
    }
    // A cancelled run answers as cancelled, also when the Cancel or the exit request came
    // only as a request's answer arrived: callers tell a cancel from a failure by that code.
    if (cancelled)
        m_lastAnswer = ETNetworkingAnswer(ETNetworking::cancelledCode);

    ETNetworkingCurl::setUserInputWhileWaiting(inputBefore);
    m_progress->setCancelHandler({});
    client->setCancelled(clientCancelledBefore);
    // The full bar after a cancel would tell of a success.
    closeProgress(cancelled ? 0 : 1);
    return !cancelled && !m_lastAnswer.hasError();
}

ETNetworkingAnswer ETNetworkingController::executeAction(ETNetworkingAction *action)
{
    m_signOnNeeded = false;
    const ETNetworkingAnswer answer = action->execute();
    if (answer.errorCode() != ETNetworkingError::invalidSessionCode || !action->needsSession())
        return answer;
    // The server forgot the session (a restart, a time-out): a new one, signed on where the
    // old one was, and the request once more. The customer sees a box only when that fails.
    const int keyAccount = action->keyAccount();
    const bool signOn = ETKeyAccountManager::instance()->isSignedOn(keyAccount) && !action->signsOn();
    ETNetworkingAnswer failure(0);
    const ETSessionRenewal::Outcome outcome =
        ETSessionRenewal::renew(keyAccount, signOn, &failure, action->controllerUrl());
    switch (outcome) {
    case ETSessionRenewal::Outcome::Renewed: {
        const ETNetworkingAnswer again = action->execute();
        // Refused once more in the session just opened: the server does not keep sessions
        // now. Told in the customer's words; the session is gone again.
        if (again.errorCode() == ETNetworkingError::invalidSessionCode)
            return ETNetworkingAnswer(ETNetworkingError::sessionNotRenewedCode);
        return again;
    }
    case ETSessionRenewal::Outcome::Failed:
        return failure;
    case ETSessionRenewal::Outcome::SignOnNeeded:
    case ETSessionRenewal::Outcome::SignOnRefused:
        break;
    }
    // The customer signs on himself; the page that asks him says why, no box.
    m_signOnNeeded = true;
    ETSessionRenewal::askForSignOn(keyAccount, outcome);
    return answer;
}

bool ETNetworkingController::askAgain(const ETNetworkingAction *action, const ETNetworkingError &error)
{
    if (error.code() != ETNetworkingError::answerLostCode)
        return askRetry(error);
    // The request may have been carried out: sent again only on the customer's word.
    const bool shown = m_progress && m_progress->isOpen();
    if (shown)
        m_progress->close(0);
    const bool again = confirmSendingAgain(action->lostAnswerText());
    if (shown)
        m_progress->reopen();
    return again;
}

bool ETNetworkingController::confirmSendingAgain(const QString &lostAnswerText)
{
    ETUserQuestions *questions = ETUserQuestions::instance();
    return questions->confirmRisky(questions->titleAttention(),
                                   QStringLiteral("<qt>") + lostAnswerText + tr("<p>Wollen Sie es noch einmal senden?")
                                       + QStringLiteral("</qt>"),
                                   tr("Noch einmal senden"), tr("Nicht senden"));
}

void ETNetworkingController::noteFailure(const ETNetworkingAction *action)
{
    const QString failure = QStringLiteral("server request %1 failed with error %2")
                                .arg(action->requestName(), QString::number(m_lastAnswer.errorCode()));
    // Said within a caller's sentence, after its colon.
    m_lastFailure = QStringLiteral("the ") + failure;
    // A caller that reports the failure in its own words tells it; the log says it once.
    if (m_askRetry)
        qWarning().noquote() << QStringLiteral("The ") + failure;
    else
        qCDebug(lumoTransfer).noquote() << QStringLiteral("The ") + failure;
}

bool ETNetworkingController::run()
{
    for (ETNetworkingAction *action : std::as_const(m_actions)) {
        if (!action)
            continue;
        for (;;) {
            m_lastAnswer = executeAction(action);
            if (!m_lastAnswer.hasError())
                break;
            noteFailure(action);
            if (m_signOnNeeded || !m_askRetry || action->actedAtServer() || !askAgain(action, m_lastAnswer.error()))
                break;
        }
        if (m_lastAnswer.hasError())
            break;
    }
    return !m_lastAnswer.hasError();
}
