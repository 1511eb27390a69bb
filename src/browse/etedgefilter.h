#pragma once

#include <QSize>

// The size with width and height divided by the factor and rounded. A factor that is not
// positive leaves the size as it is.
QSize divideSize(const QSize &size, double factor);
