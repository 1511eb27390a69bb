#pragma once

#include <QMetaType>

// How the colour sorter shows its grid; copied as a unit.
struct ISViewParameter
{
    enum Mode { Flat = 0, Sphere = 1 };

    static constexpr double kMaximumZoom = 50.0;
    static constexpr double kSphereZoom = 1.39;
    static constexpr int kLargestSpace = 10;
    static constexpr int kSmallestSpace = -50;
    static constexpr int kSpaceStep = 5;

    // Between the mode's minimum and 50.
    double zoom = 1.0;
    // Each picture is drawn at (100 − space) % of its cell: 10 leaves a gap, −50 lets the
    // pictures overlap.
    int imageSpace = 10;
    int visualisationMode = Flat;
    // The accumulated mouse movement in pixels, each step divided by the zoom of its time.
    double panX = 0;
    double panY = 0;

    // 1.39 on the sphere, where the whole sphere just fits; 1 on the flat grid.
    static double minimumZoom(int mode) { return mode == Sphere ? kSphereZoom : 1.0; }

    bool operator==(const ISViewParameter &other) const = default;
};

Q_DECLARE_METATYPE(ISViewParameter)
