#include "order/etoptimizejobcard.h"

ETOptimizeJobCard::ETOptimizeJobCard(ETItemCard *item)
    : m_item(item)
{
}
