/*
 * Scores a photo by the Sobel energy of its measure image and keeps that energy on the photo. A
 * kept value is used at once; otherwise it comes from the leaf's measures, or from decoding the
 * picture here when the leaf has none. askPixels requests the measurement under the same condition
 * that evaluate checks.
 */
#include "items/etevaluatorsobel.h"

#include "items/etclusterleaf.h"
#include "items/etimage.h"

#include <QImage>

#include <cmath>

ETEvaluatorSobel::ETEvaluatorSobel(double weight)
    : ETEvaluatorAbstract(weight)
    , m_filter(ETEdgeFilter::SobelMagnitude)
{
}

long double ETEvaluatorSobel::evaluate(ETClusterLeaf *leaf)
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (!picture)
        return 0;
    double sharpness = picture->sharpnessScore();
    // 0 means not measured yet.
    if (sharpness == 0) {
        if (const ETPictureMeasures *measured = leaf->measures()) {
            if (!measured->read)
                return 0;
            sharpness = measured->sharpness;
        } else {
            // The decode of this picture also gives the thumbnail the other measures look at.
            const QImage scaled = picture->measureImage();
            if (scaled.isNull())
                return 0;
            sharpness = sharpnessOf(scaled);
        }
        picture->setSharpnessScore(sharpness);
    }
    return scoreOf(sharpness);
}

void ETEvaluatorSobel::askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (picture && picture->sharpnessScore() == 0)
        asked->sharpness = true;
}

double ETEvaluatorSobel::sharpnessOf(const QImage &measureImage)
{
    // Stored sharpness values have always been the low 32 bits of the energy.
    return double(quint32(quint64(sobelEnergy(measureImage, 1))));
}

long double ETEvaluatorSobel::scoreOf(double sharpness)
{
    if (sharpness < 1000)
        return sharpness * 0.5L;
    // 11000 scores 500 plus the fourth root of 10000, so 510; at 1000 the branches meet at 500.
    return 500.0L + std::sqrt(std::sqrt((long double)sharpness - 1000.0L));
}
