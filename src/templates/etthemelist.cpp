#include "templates/etthemelist.h"

namespace {

ETThemeList *s_themeList = nullptr;

} // namespace

ETThemeList *ETThemeList::instance()
{
    if (!s_themeList)
        s_themeList = new ETThemeList;
    return s_themeList;
}

void ETThemeList::resetForTests()
{
    delete s_themeList;
    s_themeList = new ETThemeList;
}

ETTheme ETThemeList::theme(const QString &id) const
{
    for (const ETTheme &candidate : m_themes) {
        if (candidate.id() == id)
            return candidate;
    }
    return ETTheme();
}

bool ETThemeList::contains(const QString &id) const
{
    for (const ETTheme &candidate : m_themes) {
        if (candidate.id() == id)
            return true;
    }
    return false;
}
