#pragma once

#include "order/etoptimizejob.h"

class ETItemCard;

// The preparation of a greeting card; its steps are added as the area jobs come to exist.
class ETOptimizeJobCard : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCard(ETItemCard *item);

    ETItemCard *item() const { return m_item; }

private:
    ETItemCard *m_item;
};
