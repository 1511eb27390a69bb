#pragma once

#include "items/etcolorhistogram.h"
#include "items/etevaluatorabstract.h"

// Exposure: the mean lightness of the picture's small square copy, rounded down to a bucket
// of the histogram and stored as the photo's exposure; a mean of 128 scores best (512),
// black 0 and the brightest bucket (240) 64.
class ETEvaluatorExposure : public ETEvaluatorAbstract
{
public:
    ETEvaluatorExposure(double weight, int bucketWidth, int regionDivisor);

    long double evaluate(ETClusterLeaf *leaf) override;
    void askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const override;

private:
    ETColorHistogram m_histogram;
};
