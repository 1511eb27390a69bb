#pragma once

#include <QList>
#include <QMetaType>

class ETOrderableItem;

// The selected items the screens hand to each other (a controller's addList); owns nothing.
using ETOrderableItemList = QList<ETOrderableItem *>;
