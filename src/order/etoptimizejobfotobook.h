#pragma once

#include "order/etoptimizejobcompositum.h"

class ETItemFotoBook;

// The preparation of a photo book: one child job per picture area, page background, text page
// and the project copy, added as those jobs come to exist.
class ETOptimizeJobFotoBook : public ETOptimizeJobCompositum
{
    Q_OBJECT

public:
    explicit ETOptimizeJobFotoBook(ETItemFotoBook *item);
};
