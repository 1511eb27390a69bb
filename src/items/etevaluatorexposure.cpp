/*
 * Scores a leaf by how near its picture's mean lightness is to 128. The lightness comes from the
 * photo's stored value, else from measures taken beforehand, else from a small copy; the lightness
 * is what gets stored, not the score.
 */
#include "items/etevaluatorexposure.h"

#include "items/etclusterleaf.h"
#include "items/etimage.h"

#include <QImage>

#include <cstdlib>

ETEvaluatorExposure::ETEvaluatorExposure(double weight, int bucketWidth, int regionDivisor)
    : ETEvaluatorAbstract(weight)
    , m_histogram(bucketWidth, regionDivisor)
{
}

long double ETEvaluatorExposure::evaluate(ETClusterLeaf *leaf)
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (!picture)
        return 0;
    int lightness = 0;
    const double stored = picture->exposureScore();
    if (stored > 0) {
        lightness = int(stored);
    } else if (const ETPictureMeasures *measured = leaf->measures()) {
        if (!measured->read)
            return 0;
        lightness = measured->lightness;
        picture->setExposureScore(lightness);
    } else {
        const int side = picture->thumbnail(4).width();
        const QImage small = side > 0 ? picture->smallImage(side) : QImage();
        if (small.isNull())
            return 0;
        lightness = m_histogram.meanLightness(small);
        picture->setExposureScore(lightness);
    }
    // Peaks at 512 for lightness 128 and loses 4 a step either way: 100 gives 400, 0 gives 0 and
    // 255 gives 4.
    return (128 - std::abs(128 - lightness)) * 4;
}

void ETEvaluatorExposure::askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (!picture || picture->exposureScore() > 0)
        return;
    // Passes on the histogram's own settings, so that the measure taken beforehand can match
    // meanLightness() here.
    asked->lightnessBucket = m_histogram.bucketWidth();
    asked->lightnessRegion = m_histogram.regionDivisor();
}
