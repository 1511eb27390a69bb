/*
 * Answers a click with an information box instead of starting anything; the unknown action name is
 * kept only for argumentText.
 */
#include "ui/etstartscreenactionnone.h"

#include "ui/etrequestercontroller.h"

ETStartScreenActionNone::ETStartScreenActionNone(const QString &action, QObject *parent)
    : ETStartScreenAction(parent)
    , m_action(action)
{
}

void ETStartScreenActionNone::execute()
{
    // Each sentence is a separate translation entry; joining them with a newline starts each on
    // its own line of the box.
    const QStringList lines{
        tr("Dieser Artikel kann mit Ihrer augenblicklichen Software-Version leider noch nicht bestellt werden."),
        tr("Eventuell steht eine neue Software für Sie im Internet bereit."),
        tr("Bitte gehen Sie mit dem Mauszeiger in der Menüleiste auf den Button \"Update\" und folgen den Hinweisen."),
        tr("Sie können damit eine neue Software downloaden und installieren."),
    };
    ETRequesterController::instance()->showMessageBox(tr("Hinweis"), lines.join(QLatin1Char('\n')),
                                                      ETRequesterController::Information, ETRequesterController::Ok);
}

QString ETStartScreenActionNone::argumentText() const
{
    return m_action;
}
