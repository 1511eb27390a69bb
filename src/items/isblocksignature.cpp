/*
 * Condenses a picture region into a short list of numbers that describes its coarse colour layout.
 * The region is divided into an 8 × 8 grid, each cell's mean colour is split into one luminance
 * and two chrominance layers, and each layer goes through a two-dimensional cosine transform.
 * attach must succeed first: it checks the buffer and prepares the grid. extract then reads the
 * attached buffer, which must still exist, recomputes the layers on each call and hands out
 * coefficients in a fixed order that mixes the layers.
 */
#include "items/isblocksignature.h"

#include "items/isarray.h"
#include "items/isimagebuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// c_k = cos(k π / 16) / 2 and the sums and differences the factorisation uses.
struct ISBlockSignatureConstants
{
    double c[8];
    double c7MinusC1, c3MinusC5, c6MinusC2, c1PlusC7, c5PlusC3, c2PlusC6;

    ISBlockSignatureConstants()
    {
        for (int k = 0; k < 8; ++k)
            c[k] = std::cos(k * std::numbers::pi / 16.0) / 2.0;
        c7MinusC1 = c[7] - c[1];
        c3MinusC5 = c[3] - c[5];
        c6MinusC2 = c[6] - c[2];
        c1PlusC7 = c[1] + c[7];
        c5PlusC3 = c[5] + c[3];
        c2PlusC6 = c[2] + c[6];
    }
};

// Filled at run time during static initialisation; a static object in another source file that
// reached transform8 earlier could find zeros here.
const ISBlockSignatureConstants s_isBlockSignatureConstants;

struct ISBlockSignatureSource
{
    ISBlockSignature::Layer layer;
    int k;
};

} // namespace

std::array<quint32, ISBlockSignature::kGridSide> ISBlockSignature::cellSizes(quint32 side)
{
    const quint32 base = side / kGridSide;
    const quint32 rest = side % kGridSide;
    std::array<quint32, kGridSide> sizes{};
    // The remainder is spread over the odd places, of which there are four, hence the limit. Side
    // 100 gives 12 and 13 in turn. Side 102 leaves 6, so all cells start at 13 and places 1 and 3
    // lose one: 6 × 13 + 2 × 12 = 102.
    if (rest <= 4) {
        sizes.fill(base);
        for (quint32 i = 0; i < rest; ++i)
            sizes[2 * i + 1] += 1;
    } else {
        sizes.fill(base + 1);
        for (quint32 i = 0; i < kGridSide - rest; ++i)
            sizes[2 * i + 1] -= 1;
    }
    return sizes;
}

// Eight-point cosine transform. The even coefficients come from sums of mirrored inputs, the odd
// ones from their differences. p and f must not overlap, since f is partly written before p is
// read for the odd half. Eight equal inputs of 100 give f[0] = 282.84 and zeros elsewhere.
void ISBlockSignature::transform8(const double *p, double *f)
{
    const ISBlockSignatureConstants &k = s_isBlockSignatureConstants;
    const double m = p[0] + p[7];
    const double o = p[3] + p[4];
    const double r = p[1] + p[6];
    const double t = p[2] + p[5];
    f[0] = k.c[4] * (m + o + r + t);
    f[4] = k.c[4] * (m + o - r - t);
    // Sharing z saves a multiplication: f[2] works out as c2 (m - o) + c6 (r - t), and f[6] as c6
    // (m - o) - c2 (r - t). bigB and bigC serve the odd pairs in the same way.
    const double z = k.c[6] * (r - t + m - o);
    f[2] = z - k.c6MinusC2 * (m - o);
    f[6] = z - k.c2PlusC6 * (r - t);

    const double a = ((p[1] - p[6]) - (p[2] - p[5])) * kHalfRootTwo;
    const double b = ((p[1] - p[6]) + (p[2] - p[5])) * kHalfRootTwo;
    const double d2 = p[3] - p[4];
    const double d3 = p[0] - p[7];
    const double bigB = k.c[7] * (a + d2 + b + d3);
    f[1] = bigB - k.c7MinusC1 * (b + d3);
    f[7] = bigB - k.c1PlusC7 * (a + d2);
    const double bigC = k.c[3] * (d2 - a + d3 - b);
    f[5] = bigC - k.c3MinusC5 * (d3 - b);
    f[3] = bigC - k.c5PlusC3 * (d2 - a);
}

// A refused buffer changes nothing, so one attached earlier stays in use.
bool ISBlockSignature::attach(ISImageBuffer *buffer)
{
    if (!buffer || !buffer->isValid() || buffer->channels() != 3)
        return false;
    if (buffer->colorModel() != ISImageBuffer::RgbModel && buffer->colorModel() != ISImageBuffer::BgrModel)
        return false;
    const ISRect region = buffer->region();
    // Cells depend on the region's width and height alone, so the grid is kept for further buffers
    // of the same size. The size is taken here; a region resized after attach would still be read
    // with the old grid.
    if (!m_valid || region.width != m_gridWidth || region.height != m_gridHeight)
        buildGrid(region.width, region.height);
    m_buffer = buffer;
    m_valid = true;
    return true;
}

void ISBlockSignature::buildGrid(quint32 width, quint32 height)
{
    const std::array<quint32, kGridSide> columns = cellSizes(width);
    const std::array<quint32, kGridSide> rows = cellSizes(height);
    quint32 y = 0;
    for (int row = 0; row < kGridSide; ++row) {
        quint32 x = 0;
        for (int column = 0; column < kGridSide; ++column) {
            // Offsets are running sums of the sizes, so the cells meet without gap or overlap and
            // end exactly at the region's edge.
            m_cells[kGridSide * row + column] = ISRect{x, y, columns[column], rows[row]};
            x += columns[column];
        }
        y += rows[row];
    }
    m_gridWidth = width;
    m_gridHeight = height;
}

bool ISBlockSignature::computeLayers()
{
    ISImageBuffer &buffer = *m_buffer;
    ISArray<uchar> mean(3);
    // The allocation is tested first, so a failure there leaves no pushed region without its pop.
    if (mean.isNull() || !buffer.pushRegion())
        return false;
    const bool bgr = buffer.colorModel() == ISImageBuffer::BgrModel;
    for (int k = 0; k < kCells; ++k) {
        // A cell the buffer refuses (one of width 0 in a picture narrower than 8 pixels)
        // leaves the previous region, so it repeats the previous cell's colour.
        buffer.setRegion(m_cells[k]);
        buffer.meanColor(mean);
        const double red = bgr ? mean[2] : mean[0];
        const double green = mean[1];
        const double blue = bgr ? mean[0] : mean[2];
        // The luminance weights add up to 1 and each chrominance row to 0, so a grey cell has
        // luminance equal to its grey and no chrominance. Pure red (255, 0, 0) gives about 76.2,
        // -43.0 and 127.5.
        m_layers[Luminance][k] = 0.299 * red + 0.587 * green + 0.114 * blue;
        m_layers[ChromaBlue][k] = 0.5 * blue - (0.331264 * green + 0.168736 * red);
        m_layers[ChromaRed][k] = 0.5 * red - 0.418688 * green - 0.081312 * blue;
    }
    // Undoes the region changes of the loop above, which the caller would otherwise find in the
    // buffer.
    buffer.popRegion();

    for (int layer = 0; layer < 3; ++layer) {
        const std::array<double, kCells> &cells = m_layers[layer];
        std::array<double, kCells> rows{};
        for (int row = 0; row < kGridSide; ++row)
            transform8(&cells[kGridSide * row], &rows[kGridSide * row]);
        std::array<double, kCells> &out = m_transforms[layer];
        for (int u = 0; u < kGridSide; ++u) {
            // transform8 reads eight adjacent values, so each column is gathered first. After both
            // passes u counts horizontal and v vertical frequency; a layer of equal cells of 100
            // ends with 800 at index 0.
            double column[kGridSide];
            double result[kGridSide];
            for (int v = 0; v < kGridSide; ++v)
                column[v] = rows[kGridSide * v + u];
            transform8(column, result);
            for (int v = 0; v < kGridSide; ++v)
                out[kGridSide * v + u] = result[v];
        }
    }
    return true;
}

// The output needs room for the smaller of count and 64 values; entries past 64 are left
// untouched, and so is the whole output when false is returned. A shorter signature is the
// beginning of a longer one.
bool ISBlockSignature::extract(double *output, int count, double chromaWeight)
{
    if (!m_valid || !m_buffer || !output || count <= 0)
        return false;
    if (!computeLayers())
        return false;
    using enum Layer;
    // Entry i of the signature: the layer and coefficient (k = 8 × v + u) it is taken from;
    // the chrominance entries are weighted.
    static constexpr ISBlockSignatureSource order[kCells] = {
        {ChromaRed, 0}, {ChromaBlue, 0}, {Luminance, 0}, {ChromaBlue, 8},
        {ChromaRed, 8}, {Luminance, 8}, {ChromaRed, 16}, {Luminance, 16},
        {ChromaBlue, 16}, {Luminance, 1}, {ChromaRed, 1}, {ChromaRed, 24},
        {Luminance, 2}, {ChromaBlue, 1}, {ChromaRed, 2}, {Luminance, 24},
        {ChromaBlue, 24}, {ChromaBlue, 2}, {ChromaRed, 32}, {ChromaRed, 9},
        {ChromaRed, 18}, {Luminance, 9}, {ChromaBlue, 32}, {ChromaBlue, 9},
        {Luminance, 32}, {ChromaRed, 3}, {Luminance, 18}, {Luminance, 10},
        {Luminance, 17}, {ChromaBlue, 18}, {ChromaBlue, 10}, {ChromaRed, 17},
        {ChromaBlue, 17}, {Luminance, 4}, {ChromaRed, 25}, {Luminance, 40},
        {Luminance, 3}, {ChromaBlue, 3}, {ChromaBlue, 25}, {Luminance, 26},
        {Luminance, 25}, {ChromaRed, 10}, {ChromaRed, 11}, {ChromaBlue, 4},
        {Luminance, 48}, {Luminance, 11}, {ChromaBlue, 11}, {Luminance, 12},
        {Luminance, 19}, {Luminance, 34}, {Luminance, 20}, {Luminance, 5},
        {Luminance, 33}, {Luminance, 6}, {ChromaRed, 4}, {ChromaRed, 5},
        {ChromaBlue, 5}, {Luminance, 41}, {Luminance, 13}, {Luminance, 7},
        {Luminance, 27}, {Luminance, 28}, {Luminance, 21}, {Luminance, 14},
    };
    const int entries = std::min(count, int(kCells));
    for (int i = 0; i < entries; ++i) {
        const ISBlockSignatureSource &source = order[i];
        const double value = m_transforms[source.layer][source.k];
        output[i] = source.layer == Luminance ? value : chromaWeight * value;
    }
    return true;
}
