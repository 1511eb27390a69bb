#pragma once

#include "items/etevaluatorabstract.h"

class QImage;

// Colourfulness: twice the mean HSV saturation of the picture's small square copy, 0 to
// 510, stored as the photo's evaluation score.
class ETEvaluatorColorfulness : public ETEvaluatorAbstract
{
public:
    ETEvaluatorColorfulness();

    long double evaluate(ETClusterLeaf *leaf) override;
    void askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const override;

    // Twice the mean saturation (0-255) of the pixels; 0 for a picture without pixels.
    static double meanSaturation(const QImage &picture);
};
