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
    if (sharpness == 0) {
        // The decode of this picture also gives the thumbnail the other measures look at.
        const QImage scaled = picture->measureImage();
        if (scaled.isNull())
            return 0;
        // Stored sharpness values have always been the low 32 bits of the energy.
        sharpness = double(quint32(quint64(sobelEnergy(scaled, 1))));
        picture->setSharpnessScore(sharpness);
    }
    return scoreOf(sharpness);
}

long double ETEvaluatorSobel::scoreOf(double sharpness)
{
    if (sharpness < 1000)
        return sharpness * 0.5L;
    return 500.0L + std::sqrt(std::sqrt((long double)sharpness - 1000.0L));
}
