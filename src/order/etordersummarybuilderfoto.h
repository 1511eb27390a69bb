#pragma once

#include "order/etordersummarybuilder.h"

// The summary of a print order: one row per product with its summed quantity.
class ETOrderSummaryBuilderFoto : public ETOrderSummaryBuilder
{
    Q_OBJECT

public:
    ETOrderSummaryBuilderFoto(ETOrder *order, bool links);

    QString itemRows() override;
    QString headerRows() override;
};
