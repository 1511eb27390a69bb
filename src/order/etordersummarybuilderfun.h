#pragma once

#include "order/etordersummarybuilder.h"

// The summary of a photo-product order: one row per order line with its links and its
// surcharge rows.
class ETOrderSummaryBuilderFun : public ETOrderSummaryBuilder
{
    Q_OBJECT

public:
    ETOrderSummaryBuilderFun(ETOrder *order, bool links);

    QString itemRows() override;
    QString headerRows() override;
    QString noteRows() override;
};
