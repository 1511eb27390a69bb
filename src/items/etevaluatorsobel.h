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
    void askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const override;

    // The score of a stored sharpness.
    static long double scoreOf(double sharpness);
    // The sharpness stored for a picture fitted into 500 by 500 pixels (ETImage::measureImage).
    static double sharpnessOf(const QImage &measureImage);

private:
    ETEdgeFilter m_filter;
};
