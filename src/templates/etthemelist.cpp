#include "templates/etthemelist.h"

namespace {

ETThemeList *s_instance = nullptr;

} // namespace

ETThemeList *ETThemeList::instance()
{
    if (!s_instance)
        s_instance = new ETThemeList;
    return s_instance;
}

void ETThemeList::resetForTests()
{
    delete s_instance;
    s_instance = new ETThemeList;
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
