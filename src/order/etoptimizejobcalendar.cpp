#include "order/etoptimizejobcalendar.h"

#include "items/etitemcalendar.h"

ETOptimizeJobCalendar::ETOptimizeJobCalendar(ETItemCalendar *item)
    : ETOptimizeJobCompositum(item)
{
}
