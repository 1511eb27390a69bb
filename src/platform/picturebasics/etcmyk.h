#pragma once

#include <QRgb>

// The colour of ink amounts C, M, Y, K (0 none to 255 full), for every CMYK picture the
// program reads: a JPEG's and a TIFF's look alike.
inline QRgb etRgbFromCmyk(int c, int m, int y, int k)
{
    const double black = k / 255.0;
    const int red = int(255 * (1 - (black + c / 255.0 * (1 - black))));
    const int green = int(255 * (1 - (black + m / 255.0 * (1 - black))));
    const int blue = int(255 * (1 - (black + y / 255.0 * (1 - black))));
    return qRgb(red, green, blue);
}
