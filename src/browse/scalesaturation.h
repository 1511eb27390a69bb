#pragma once

#include <QImage>

// A copy of the picture in which every pixel's HSV saturation is multiplied by the factor;
// hue, value and alpha stay. A pixel whose scaled saturation would leave 0..255 keeps its
// colour. Pictures that are not 32-bit come back as 32-bit copies (ARGB32 when they have
// an alpha channel, else RGB32).
QImage scaleSaturation(const QImage &image, double factor);
