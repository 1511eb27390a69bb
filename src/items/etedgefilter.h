#pragma once

#include <QImage>
#include <QSize>

#include <array>

// A 3 by 3 kernel filter on 32-bit pictures, behind the edge and relief effects of the
// correction window and the sharpness score. The filters write every pixel but the
// one-pixel border, which stays black (grey outputs) or keeps the input's colour (edge
// enhancement). Levels wrap at 256 rather than saturate. Large pictures are filtered in bands
// by several threads; every call returns with its output done.
class ETEdgeFilter
{
public:
    enum Type : unsigned {
        None = 0,
        DrawingFine = 1,   // convolveGray, then invertDoubled
        DrawingSobel = 2,  // sobelMagnitude, then invertDoubled
        SobelMagnitude = 3,
        Sharpen = 6,       // enhanceEdges
        Relief = 7,        // convolveGray
    };

    ETEdgeFilter() = default;
    explicit ETEdgeFilter(unsigned type) { setType(type); }

    // Stores the type and loads its kernel; an unknown type loads a zero kernel.
    void setType(unsigned type);
    unsigned type() const { return m_type; }
    const std::array<int, 9> &kernel() const { return m_kernel; }
    void setKernel(const std::array<int, 9> &kernel) { m_kernel = kernel; }
    // The sum of the kernel's absolute values.
    int kernelWeight() const;

    // The filtered picture of the type (a copy of the input for an unknown type), also
    // written to the output.
    QImage apply(QImage &output, const QImage &input);
    // The normalised correlation of a grey picture with the kernel: |sum| / (weight / 2).
    QImage convolve(QImage &output, const QImage &grey) const;
    QImage convolveGray(QImage &output, const QImage &input) const;
    // The gradient magnitude of both Sobel kernels; leaves the horizontal kernel loaded.
    QImage sobelMagnitude(QImage &output, const QImage &input);
    // The kernel's response on the value-grey picture becomes the value of the colours.
    QImage enhanceEdges(QImage &output, const QImage &input) const;

private:
    std::array<int, 9> m_kernel{};
    unsigned m_type = None;
};

// Grey picture of max(R, G, B) of each pixel.
QImage valueGray(QImage &output, const QImage &input);
// Each colour channel c becomes the low eight bits of 2 * (255 - c); alpha 255.
QImage invertDoubled(QImage &output, const QImage &input);
// Grey picture of the low eight bits of trunc(sqrt(a^2 + b^2)) of the two grey pictures.
QImage combineMagnitude(QImage &output, const QImage &a, const QImage &b);
// The size with width and height divided by the factor and rounded. A factor that is not
// positive leaves the size as it is.
QSize divideSize(const QSize &size, double factor);
// The mean Sobel energy of the picture's centred region of divideSize(size, factor); 0 for
// a region without interior pixels.
qint64 sobelEnergy(const QImage &image, int factor);
