#pragma once

#include "items/etedgefilter.h"
#include "items/etevaluatorabstract.h"

// Sharpness: the Sobel energy of the picture fitted into 500 by 500 pixels, kept in its low
// 32 bits as the photo's sharpness. Half the energy scores up to 1000; above that the score
// grows only by the fourth root of the excess.
class ETEvaluatorSobel : public ETEvaluatorAbstract
{
public:
    explicit ETEvaluatorSobel(double weight);

    long double evaluate(ETClusterLeaf *leaf) override;

    // The score of a stored sharpness.
    static long double scoreOf(double sharpness);

private:
    ETEdgeFilter m_filter;
};
