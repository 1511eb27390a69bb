/*
 * Turns two pictures into one distance by comparing tiny copies of them. A distance already in the
 * metadata registry is returned at once; otherwise both copies are fetched, compared cell by cell
 * and the result is stored. Failures travel as MissingDistance and return before the store, so an
 * unreadable picture leaves no trace in the registry.
 */
#include "items/etautosimilaritytester.h"

#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etmetadataregistry.h"
#include "items/etpicturemeasures.h"

#include <QImage>

#include <cmath>
#include <cstdlib>

ETAutoSimilarityTester::ETAutoSimilarityTester(int countCells)
    : m_countCells(countCells)
{
}

double ETAutoSimilarityTester::weight(int column, int row) const
{
    // With one cell the centre is 0, and the regressive formula below would divide by it.
    if (m_centerWeight == 1 || m_countCells == 1)
        return 1.0;
    // For 8 cells the centre is 3.5. Corner (0, 0) is then 7 off centre, and 1 - 7 / 10.5 leaves a
    // third of the centre weight.
    const double centre = (m_countCells - 1) / 2.0;
    const double offCentre = std::abs(column - centre) + std::abs(row - centre);
    if (m_regressiveWeight)
        return (1.0 - offCentre / (3.0 * centre)) * m_centerWeight;
    // Steps are counted along rows and columns, so the direct neighbours of an odd count's centre
    // are already 1.0 away and weigh 1. With an even count the four middle cells are also at 1.0,
    // so no cell gets the centre weight.
    return offCentre < 1.0 ? m_centerWeight : 1.0;
}

double ETAutoSimilarityTester::distance(ETImage *first, ETImage *second) const
{
    return distance(first, second, nullptr, nullptr);
}

double ETAutoSimilarityTester::distance(ETImage *first, ETImage *second, const ETPictureMeasures *firstMeasured,
                                        const ETPictureMeasures *secondMeasured) const
{
    if (!first || !second)
        return MissingDistance;
    const double cached = keptDistance(first, second);
    if (cached > 0)
        return cached;
    const QImage firstCopy = copyOf(first, firstMeasured);
    // The second picture is not read once the first has failed.
    const QImage secondCopy = firstCopy.isNull() ? QImage() : copyOf(second, secondMeasured);
    // Not kept: the picture may be readable next time.
    if (firstCopy.isNull() || secondCopy.isNull())
        return MissingDistance;
    const double measured = compareCopies(firstCopy, secondCopy);
    ETMetaDataRegistry::instance()->updateEntry(first->fileInfo(), second->fileInfo(), measured);
    return measured;
}

bool ETAutoSimilarityTester::keepsDistance(ETImage *first, ETImage *second) const
{
    return first && second && keptDistance(first, second) > 0;
}

double ETAutoSimilarityTester::keptDistance(ETImage *first, ETImage *second)
{
    return ETMetaDataRegistry::instance()->compareEntries(first->fileInfo(), second->fileInfo());
}

QImage ETAutoSimilarityTester::copyOf(ETImage *picture, const ETPictureMeasures *measured) const
{
    if (!measured) {
        // Cut from the thumbnail, read by the cache's decoders first: a picture whose file
        // does not answer is passed over instead of holding up the comparison.
        if (picture->thumbnail(ETImageCache::kAwaitedRequest).isNull())
            return QImage();
        return picture->smallImage(m_countCells);
    }
    // Only the width is checked here; compareCopies rejects a copy with too few rows.
    return measured->copy.width() == m_countCells ? measured->copy : QImage();
}

bool ETAutoSimilarityTester::isSimilar(ETImage *first, ETImage *second) const
{
    // An unreadable picture yields 2, so it is not similar under the default threshold of 0.085.
    return distance(first, second) < m_threshold;
}

double ETAutoSimilarityTester::compareCopies(const QImage &first, const QImage &second) const
{
    const int cells = m_countCells;
    if (cells <= 0 || first.width() < cells || first.height() < cells || second.width() < cells
        || second.height() < cells)
        return MissingDistance;
    double weighted = 0;
    double weights = 0;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const QRgb a = first.pixel(column, row);
            const QRgb b = second.pixel(column, row);
            const int difference =
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            const double w = weight(column, row);
            weighted += w * difference;
            weights += w;
        }
    }
    if (weights <= 0)
        return MissingDistance;
    // Dividing by the sum of weights keeps the scale independent of cell count and centre weight.
    // Black against white differs by 765 in each cell, giving 765 / 768, about 0.996.
    return weighted / (weights * 3 * 256);
}
