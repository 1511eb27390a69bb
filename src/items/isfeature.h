#pragma once

#include <QtGlobal>

// One picture in the colour sorter's map: its grid cell and its block signature.
struct ISFeature
{
    static constexpr int kValues = 16;

    qint32 gridX = 0;
    qint32 gridY = 0;
    double values[kValues] = {};
};
