#include "order/etoptimizejobgift.h"

ETOptimizeJobGift::ETOptimizeJobGift(ETItemGift *item)
    : m_item(item)
{
}
