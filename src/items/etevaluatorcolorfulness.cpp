/*
 * Scores a leaf by how saturated its picture's colours are. evaluate() uses the score stored in
 * the photo, else the measures taken beforehand, and reads a small copy only when it has neither;
 * a new result is stored in the photo. askPixels() requests the saturation only where evaluate()
 * would find no stored score.
 */
#include "items/etevaluatorcolorfulness.h"

#include "items/etclusterleaf.h"
#include "items/etimage.h"

#include <QColor>
#include <QImage>

ETEvaluatorColorfulness::ETEvaluatorColorfulness()
    : ETEvaluatorAbstract(1.0)
{
}

long double ETEvaluatorColorfulness::evaluate(ETClusterLeaf *leaf)
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (!picture)
        return 0;
    const double stored = picture->evaluationScore();
    // A stored 0 counts as not measured, so a wholly grey picture is measured again at each call.
    if (stored > 0)
        return qint64(stored);
    double saturation = 0;
    if (const ETPictureMeasures *measured = leaf->measures()) {
        if (!measured->read)
            return 0;
        saturation = measured->saturation;
    } else {
        // The copy is as wide as the thumbnail, which is read here if need be: the list's icon
        // may still be the placeholder of a thumbnail on its way.
        const int side = picture->thumbnail(4).width();
        const QImage small = side > 0 ? picture->smallImage(side) : QImage();
        if (small.isNull())
            return 0;
        saturation = meanSaturation(small);
    }
    // Cut to a whole number before storing, so that the first call and later ones agree: 137.8
    // gives 137 both times.
    const qint64 measured = qint64(saturation);
    picture->setEvaluationScore(double(measured));
    return measured;
}

void ETEvaluatorColorfulness::askPixels(ETClusterLeaf *leaf, ETPictureMeasures::Asked *asked) const
{
    ETImage *picture = leaf ? leaf->picture() : nullptr;
    if (picture && picture->evaluationScore() <= 0)
        asked->saturation = true;
}

double ETEvaluatorColorfulness::meanSaturation(const QImage &picture)
{
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels <= 0)
        return 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            sum += QColor(line[x]).hsvSaturation();
    }
    return double(sum) / double(pixels) * 2.0;
}
