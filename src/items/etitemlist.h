#pragma once

#include <QList>
#include <QMetaType>

class ETAbstractItem;

// Items handed around in the containers' signals and slots; the list owns nothing.
using ETItemList = QList<ETAbstractItem *>;
