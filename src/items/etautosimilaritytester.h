#pragma once

#include <QObject>

class ETImage;
struct ETPictureMeasures;

// How alike two pictures look: their tiny N by N copies are compared cell by cell, the
// cells weighted towards the centre if wished. A distance is 0 for equal copies, below 1
// for any two pictures that could be compared (765 / 768 at most) and exactly 2 when a
// picture is missing or cannot be read. Distances of two files of one folder are kept in
// the metadata registry, so a pair is measured once; a 0 cannot be told from "nothing
// kept" there, so equal pictures are measured each time.
class ETAutoSimilarityTester : public QObject
{
    Q_OBJECT

public:
    static constexpr double MissingDistance = 2.0;

    explicit ETAutoSimilarityTester(int countCells);

    int countCells() const { return m_countCells; }
    double threshold() const { return m_threshold; }
    void setThreshold(double threshold) { m_threshold = threshold; }

    // The weight of the cell: 1 when the centre weight is 1 or there is one cell; otherwise
    // falling from the centre weight at the centre to a third of it at the corners when
    // regressive, else the centre weight for the centre cell of an odd count and 1 for all
    // others.
    double weight(int column, int row) const;
    double distance(ETImage *first, ETImage *second) const;
    // The same with the pictures' measures taken beforehand (ETPictureMeasures::copy), where
    // given: such a picture is not read here, and a copy not of countCells counts as missing.
    double distance(ETImage *first, ETImage *second, const ETPictureMeasures *firstMeasured,
                    const ETPictureMeasures *secondMeasured) const;
    // Whether the registry keeps the distance of the two pictures, which then needs no copies.
    bool keepsDistance(ETImage *first, ETImage *second) const;
    // The distance is below the threshold.
    bool isSimilar(ETImage *first, ETImage *second) const;

public slots:
    void setCountCells(int countCells) { m_countCells = countCells; }
    void setCenterWeight(int centerWeight) { m_centerWeight = centerWeight; }
    void setRegressiveWeight(bool regressive) { m_regressiveWeight = regressive; }

private:
    // The distance the registry keeps of the two pictures; 0 for none.
    static double keptDistance(ETImage *first, ETImage *second);
    // The picture's small copy: the measured one where given, else the photo's.
    QImage copyOf(ETImage *picture, const ETPictureMeasures *measured) const;
    // The weighted distance of two copies of countCells by countCells pixels.
    double compareCopies(const QImage &first, const QImage &second) const;

    int m_countCells;
    double m_threshold = 0.085;
    bool m_regressiveWeight = false;
    int m_centerWeight = 1;
};
