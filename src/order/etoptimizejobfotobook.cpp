#include "order/etoptimizejobfotobook.h"

#include "items/etitemfotobook.h"

ETOptimizeJobFotoBook::ETOptimizeJobFotoBook(ETItemFotoBook *item)
    : ETOptimizeJobCompositum(item)
{
}
