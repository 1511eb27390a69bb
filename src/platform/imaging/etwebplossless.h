#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <functional>

// Decodes the lossless WebP bitstream (the payload of a "VP8L" chunk) row by row, so that a
// picture reduced as its rows come never is in memory whole. libwebp's decoder keeps every
// pixel of a lossless picture, four bytes each, until its last row, whatever it is scaled
// to: a file of 14 KB may claim 16383 x 16383 pixels within the pixel bound, a gigabyte.
//
// Bounds: the pixels a back reference may reach (at most about a million before the pixel
// being decoded) are kept in a window of kWindowPixels; the pictures of the transforms and of
// the choice of prefix codes, which come whole before the pixels, in at most six bytes for a
// block of 4 x 4 pixels; prefix code tables only for the codes the pixels use, each as large
// as its code needs. A stream that reads past its data, refers back before its first pixel,
// repeats a transform or holds a code that is no complete prefix code is refused, as libwebp
// refuses it.
class ETWebPLossless
{
public:
    static constexpr int kWindowPixels = 1 << 21;

    ETWebPLossless() = delete;

    // Hands each row of the picture, top to bottom, to `row` as 32-bit pixels in the order of
    // QImage::Format_ARGB32 (alpha not premultiplied). Empty when every row came, else what is
    // wrong with the data; the rows before it may have come.
    static QString decode(const QByteArray &data, const std::function<void(const QRgb *)> &row);
};
