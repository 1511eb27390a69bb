#pragma once

#include "order/etoptimizejobcompositum.h"

class ETItemCalendar;

// The preparation of a calendar: one child job per picture area, page background, text page
// and the project copy, added as those jobs come to exist.
class ETOptimizeJobCalendar : public ETOptimizeJobCompositum
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCalendar(ETItemCalendar *item);
};
