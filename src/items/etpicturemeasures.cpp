/*
 * Turns the two pictures of one decode into the values asked for: sharpness comes from the
 * mid-resolution picture, everything else from small copies of the thumbnail. What is not asked
 * keeps its default.
 */
#include "items/etpicturemeasures.h"

#include "items/etcolorhistogram.h"
#include "items/etevaluatorcolorfulness.h"
#include "items/etevaluatorsobel.h"
#include "items/etimage.h"

ETPictureMeasures ETPictureMeasures::of(const QImage &midRes, const QImage &thumbnail, const QSize &shown,
                                        const Asked &asked)
{
    ETPictureMeasures measures;
    if (midRes.isNull() || thumbnail.isNull())
        return measures;
    measures.read = true;
    if (asked.sharpness)
        measures.sharpness = ETEvaluatorSobel::sharpnessOf(midRes);
    if (asked.lightnessBucket > 0 || asked.saturation) {
        // As wide as the thumbnail, as the evaluators take it from the photo.
        const QImage small = ETImage::smallCopy(thumbnail, shown, thumbnail.width());
        // Tested again because saturation alone also enters this block, with a bucket width of 0
        // that must not reach the histogram.
        if (asked.lightnessBucket > 0)
            measures.lightness = ETColorHistogram(asked.lightnessBucket, asked.lightnessRegion).meanLightness(small);
        if (asked.saturation)
            measures.saturation = ETEvaluatorColorfulness::meanSaturation(small);
    }
    if (asked.copySide > 0)
        measures.copy = ETImage::smallCopy(thumbnail, shown, asked.copySide);
    return measures;
}
