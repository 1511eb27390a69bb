#include "calendar/etcalendariumconfig.h"

ETCalendariumConfig::ETCalendariumConfig()
    : m_layoutGroups({{1, 2, 4, 5, 8}, {3}, {6, 7}})
{
}

ETCalendariumConfig *ETCalendariumConfig::instance()
{
    static ETCalendariumConfig *s_instance = new ETCalendariumConfig;
    return s_instance;
}

QSet<int> ETCalendariumConfig::layoutGroup(int layoutType) const
{
    for (const QSet<int> &group : m_layoutGroups) {
        if (group.contains(layoutType))
            return group;
    }
    return {};
}

bool ETCalendariumConfig::sameLayoutGroup(int a, int b) const
{
    const QSet<int> group = layoutGroup(a);
    return !group.isEmpty() && group == layoutGroup(b);
}
