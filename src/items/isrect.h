#pragma once

#include <QtGlobal>

// A rectangle of pixels of the colour sorter's image buffer: unsigned, so that a region can
// never start left of or above the picture.
struct ISRect
{
    quint32 x = 0;
    quint32 y = 0;
    quint32 width = 0;
    quint32 height = 0;

    bool operator==(const ISRect &other) const = default;
};
