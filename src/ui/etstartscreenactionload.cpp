#include "ui/etstartscreenactionload.h"

#include "ui/etmodeswitchboard.h"

ETStartScreenActionLoad::ETStartScreenActionLoad(const QString &id, const QString &theme, QObject *parent)
    : ETStartScreenAction(parent)
    , m_id(id)
    , m_theme(theme)
{
}

void ETStartScreenActionLoad::execute()
{
    // Without a file the controller lets the user choose one.
    ETModeSwitchboard::instance()->loadProjectFromFile();
}

QString ETStartScreenActionLoad::argumentText() const
{
    return QStringLiteral("%1: %2").arg(m_id, m_theme);
}
