#pragma once

#include "ui/etwidgetgroup.h"

#include <QList>
#include <QPair>

class QAction;

// One numbered control of a screen controller: the widgets that show it and the actions
// that trigger it, changed together.
struct ETControlGroup {
    // (id, action) pairs, in the order they were added.
    QList<QPair<int, QAction *>> actions;
    ETWidgetGroup widgets;
};
