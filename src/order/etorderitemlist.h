#pragma once

#include <QList>

class ETOrderItem;

// Lines of the basket handed around by the basket screens; owns nothing.
using ETOrderItemList = QList<ETOrderItem *>;
