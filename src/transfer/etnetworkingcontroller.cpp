#include "transfer/etnetworkingcontroller.h"

#include "transfer/etnetworkingaction.h"
#include "ui/etprogressdialogcontroller.h"

#include <QDebug>

ETNetworkingController::ETNetworkingController(const QList<ETNetworkingAction *> &actions)
    : m_actions(actions)
{
}

ETNetworkingController::~ETNetworkingController()
{
    qDeleteAll(m_actions);
}

bool ETNetworkingController::runWithProgress()
{
    if (m_actions.isEmpty())
        return true;
    m_progress = std::make_unique<ETProgressDialogController>();
    m_progress->open(tr("Kommunikation mit dem Server ..."), count(), 0);
    bool ok = true;
    for (ETNetworkingAction *action : std::as_const(m_actions)) {
        if (!action)
            continue;
        if (!action->label().isEmpty())
            m_progress->setLabelText(action->label());
        const ETNetworkingAnswer answer = action->execute();
        m_progress->increaseProgress(1);
        if (answer.hasError()) {
            qWarning().noquote() << QStringLiteral("The server request %1 failed with error %2")
                                        .arg(action->requestName())
                                        .arg(answer.errorCode());
            ok = false;
            break;
        }
        if (m_progress->wasCanceled()) {
            ok = false;
            break;
        }
    }
    m_progress->close(1);
    m_progress.reset();
    return ok;
}
