#pragma once

#include "order/etoptimizejob.h"

class ETItemGift;

// The preparation of a gift; its steps are added as the area jobs come to exist.
class ETOptimizeJobGift : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobGift(ETItemGift *item);

    ETItemGift *item() const { return m_item; }

private:
    ETItemGift *m_item;
};
