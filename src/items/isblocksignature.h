#pragma once

#include "items/isrect.h"

#include <QtGlobal>

#include <array>

class ISImageBuffer;

// The colour layout of a picture in a few numbers: the picture is cut into 8 × 8 cells, the
// mean colour of each cell becomes luminance and two chrominance values (without the offset
// of 128), each of the three 8 × 8 layers goes through a two-dimensional cosine transform,
// and a fixed selection of low frequencies, the chrominance ones weighted, is the signature.
// Pictures of a similar colour layout get signatures at a small Euclidean distance.
//
// One object serves a whole sorting run: it is attached to each picture's buffer in turn and
// keeps its grid while the pictures keep their size.
class ISBlockSignature
{
public:
    static constexpr int kGridSide = 8;
    static constexpr int kCells = kGridSide * kGridSide;
    // The factor the transform takes for √2 / 2. It is 1 / 1.414, not 0.70710678…: the
    // signatures of stored arrangements were computed with it, so it must stay.
    static constexpr double kHalfRootTwo = 0.7072135785007072;

    enum Layer { Luminance = 0, ChromaBlue = 1, ChromaRed = 2 };

    // Takes a valid buffer of 3 channels in RGB or BGR order; the grid is built again when
    // the buffer's region has another size than the last one. The buffer is not owned and
    // must stay valid until the last extract.
    bool attach(ISImageBuffer *buffer);
    bool isValid() const { return m_valid; }

    // Writes the first min(count, 64) entries of the signature, chrominance entries times
    // the chroma weight. Refused before attach, for a null output and for count 0.
    bool extract(double *output, int count, double chromaWeight);

    // The cell widths along a side of the given size, cell 0 first: the remainder of the
    // division by 8 goes to the odd cells (one pixel more each while it is at most 4, one
    // pixel less for 8 minus it otherwise).
    static std::array<quint32, kGridSide> cellSizes(quint32 side);
    // The transform along eight values (an orthonormal DCT-II up to kHalfRootTwo).
    static void transform8(const double *in, double *out);

    ISRect cell(int k) const { return m_cells.at(k); }
    // A layer's cell values (k = 8 × grid row + grid column) or their transform
    // (k = 8 × vertical + horizontal frequency), as the last extract left them.
    const std::array<double, kCells> &layer(Layer layer) const { return m_layers.at(layer); }
    const std::array<double, kCells> &transformed(Layer layer) const { return m_transforms.at(layer); }

private:
    void buildGrid(quint32 width, quint32 height);
    bool computeLayers();

    bool m_valid = false;
    ISImageBuffer *m_buffer = nullptr;
    quint32 m_gridWidth = 0;
    quint32 m_gridHeight = 0;
    std::array<ISRect, kCells> m_cells{};
    std::array<std::array<double, kCells>, 3> m_layers{};
    std::array<std::array<double, kCells>, 3> m_transforms{};
};
