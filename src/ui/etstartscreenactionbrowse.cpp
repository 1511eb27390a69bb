/*
 * Opens a help page by turning the layout's target into a path under "help/", resolving it through
 * the platform services and passing it on as a local file URL.
 */
#include "ui/etstartscreenactionbrowse.h"

#include "core/etplatformindependent.h"

#include <QUrl>

ETStartScreenActionBrowse::ETStartScreenActionBrowse(const QString &target, QObject *parent)
    : ETStartScreenAction(parent)
    , m_target(target)
{
}

void ETStartScreenActionBrowse::execute()
{
    // The platform services open only pages inside the help folder.
    ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    platform->openBrowser(QUrl::fromLocalFile(platform->resolvePath(QStringLiteral("help/") + m_target)).toString());
}

QString ETStartScreenActionBrowse::argumentText() const
{
    return m_target;
}
