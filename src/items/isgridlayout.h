#pragma once

#include "items/isarray.h"
#include "items/isfeature.h"

#include <QtGlobal>

#include <functional>

class QMutex;

// The colour sorter's self-organising map: a grid of W × H nodes that wraps around at its
// edges (a torus), each node a weight vector of 16 values. Every pass gives each picture the
// free node nearest to its signature and pulls the nodes around it towards the signature;
// the radius and the rate shrink pass by pass. A node a picture took is not free for another
// in the same pass, so every pass places the pictures on distinct cells.
//
// One layout serves one sorting run. The pictures' records belong to the caller; training
// writes their grid cells.
class ISGridLayout
{
public:
    static constexpr int kDimensions = ISFeature::kValues;

    // Called every progress interval passes, after the pass.
    using ProgressCallback = std::function<void()>;
    // Called when the pause flag is found set; returns once the pause ends. False ends the
    // training as an abort would.
    using PauseCallback = std::function<bool()>;

    ISGridLayout() = default;
    ISGridLayout(const ISGridLayout &) = delete;
    ISGridLayout &operator=(const ISGridLayout &) = delete;

    // The side of a square grid for n pictures: ceil(sqrt(factor × n)).
    static int gridSide(quint32 count, double factor = 1.3);

    void setIterationLimit(int limit) { m_iterationLimit = limit; }
    int iterationLimit() const { return m_iterationLimit; }
    // Values below 1 become 1.
    void setConvergenceDivisor(double divisor) { m_convergenceDivisor = qMax(1.0, divisor); }
    double convergenceDivisor() const { return m_convergenceDivisor; }
    // Values below 1 become 1.
    void setGridFactor(double factor) { m_gridFactor = qMax(1.0, factor); }
    double gridFactor() const { return m_gridFactor; }
    // Values of 0 and below become 1.
    void setAspectRatio(double ratio) { m_aspectRatio = ratio > 0 ? ratio : 1.0; }
    double aspectRatio() const { return m_aspectRatio; }
    // An interval of 0 becomes 1.
    void setProgressCallback(ProgressCallback callback, int interval);
    void setPauseCallback(PauseCallback callback) { m_pause = std::move(callback); }
    // The abort and pause flags of the worker, read under its mutex once per picture.
    void setRequestFlags(QMutex *mutex, const uchar *abortFlag, const uchar *pauseFlag);

    // Builds the grid for the records: W × H nodes of zero weights. False for no records
    // or when the nodes cannot be allocated.
    bool setup(ISArray<ISFeature> *features);
    // Passes until the iteration limit or a pass that moves fewer than n / divisor
    // pictures. False when an abort (or a pause that ended in one) stopped it; the records
    // keep the cells reached so far.
    bool train();

    int width() const { return m_width; }
    int height() const { return m_height; }
    double initialRadius() const { return m_initialRadius; }
    int passesDone() const { return m_passes; }
    int movedInLastPass() const { return m_lastMoved; }
    const double *weights(int node) const { return m_weights.data() + qsizetype(node) * kDimensions; }

private:
    // The free node nearest to the values; the first of equal ones.
    int bestNode(const double *values) const;
    void pullNeighbourhood(int x, int y, const double *values, int reach, double radius, double rate);

    int m_iterationLimit = 1000;
    double m_convergenceDivisor = 50.0;
    double m_gridFactor = 1.3;
    double m_aspectRatio = 1.0;
    double m_initialRadius = 0;
    double m_learningRate = 0.1;
    double m_learningRateDecay = 0.05;
    double m_radiusDecay = 0.11;

    ISArray<ISFeature> *m_features = nullptr;
    quint32 m_count = 0;
    int m_width = 0;
    int m_height = 0;
    ISArray<double> m_weights;
    ISArray<uchar> m_tags;
    uchar m_passTag = 0;
    int m_passes = 0;
    int m_lastMoved = 0;

    ProgressCallback m_progress;
    int m_progressInterval = 1;
    PauseCallback m_pause;
    QMutex *m_mutex = nullptr;
    const uchar *m_abortFlag = nullptr;
    const uchar *m_pauseFlag = nullptr;
};
