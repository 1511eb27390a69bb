#pragma once

#include <QList>
#include <QObject>
#include <QSet>

// What the calendar grids of the whole program share: the families of layout types that
// may take each other's settings. One object, created on first use, never destroyed.
class ETCalendariumConfig : public QObject
{
    Q_OBJECT

public:
    static ETCalendariumConfig *instance();

    // The first family holding the type: the week and day grids {1, 2, 4, 5, 8}, the month
    // only {3}, the two year layouts {6, 7}; empty for any other type (0 among them).
    QSet<int> layoutGroup(int layoutType) const;
    // A grid of layout a may take the settings of layout b: a has a family and b is in it.
    bool sameLayoutGroup(int a, int b) const;

private:
    ETCalendariumConfig();

    QList<QSet<int>> m_layoutGroups;
};
