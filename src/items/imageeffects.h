#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

// Picture operations the whole program shares. They keep no state and touch only their
// arguments. The pixel routines work on 32-bit pictures (RGB32 and ARGB32, pixels as
// 0xAARRGGBB); other formats are converted first where a routine says so.

// A copy turned a quarter turn clockwise (or counter-clockwise); format and colour table stay.
QImage rotateImageClockwise(const QImage &image);
QImage rotateImageCounterClockwise(const QImage &image);
// A copy with the rows in reverse order.
QImage mirrorImageTopBottom(const QImage &image);
// A copy with each row reversed.
QImage mirrorImageLeftRight(const QImage &image);

// The picture as it is meant to be seen, for the EXIF orientation it was stored with:
// 2 mirrored, 3 half turn, 4 mirrored top to bottom, 5 and 7 mirrored across a diagonal,
// 6 turned clockwise, 8 counter-clockwise; any other value leaves it as it is. Every
// picture shown or printed is turned by this one helper.
QImage applyExifOrientation(const QImage &image, int orientation);

// Every pixel becomes opaque grey (11 red + 16 green + 5 blue) / 32; a picture that is
// grey already stays as it is. Other formats than RGB32 and ARGB32 are converted first.
void toGrayscale(QImage &image);

// A copy in which every pixel's HSV saturation is multiplied by the factor; hue, value and
// alpha stay. A pixel whose scaled saturation would leave 0..255 keeps its colour. Pictures
// that are not 32-bit come back as 32-bit copies (ARGB32 when they have an alpha channel,
// else RGB32).
QImage scaleSaturation(const QImage &image, double factor);

// The colour with saturation and value scaled (rounded, limited to 0..255), moved towards
// the target hue by the intensity (0 keeps the hue, 1 takes the target's); opaque.
QColor tintColor(const QColor &colour, double saturationFactor, double valueFactor, double hue, double intensity);

// Every pixel becomes the colour at alpha 128. Other formats than RGB32 and ARGB32 are
// converted to ARGB32 first.
void fillImageTranslucent(QImage &image, const QColor &colour);

// A copy of a photo's thumbnail with the parts hatched in red that a print in another
// aspect ratio cuts off: crop code 2 is 3:2, 3 is 4:3; other codes give an unchanged copy.
QImage hatchCroppedParts(const QImage &image, int cropCode);

// The part of the picture inside the normalised rectangle (parts outside as QImage::copy).
QImage copyImageRect(const QImage &image, const QRect &rect);

// The picture in a 32-bit format: RGB32 and ARGB32 pictures as they are, others drawn onto
// black in RGB32.
QImage toRgb32Image(const QImage &image);

// The value limited to 0..255.
int clampByte(int value);

// True when the width-to-height ratios differ by less than 0.1; a size without height has
// no ratio and matches nothing.
bool sameAspectRatio(const QSize &first, const QSize &second);
