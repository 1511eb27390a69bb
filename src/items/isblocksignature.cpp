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

const ISBlockSignatureConstants s_isBlockSignatureConstants;

struct ISBlockSignatureSource
{
    ISBlockSignature::Layer layer;
    int k;
    bool chroma;
};

constexpr ISBlockSignature::Layer kSigY = ISBlockSignature::Luminance;
constexpr ISBlockSignature::Layer kSigCb = ISBlockSignature::ChromaBlue;
constexpr ISBlockSignature::Layer kSigCr = ISBlockSignature::ChromaRed;

// Entry i of the signature: the layer and coefficient (k = 8 × v + u) it is taken from.
constexpr ISBlockSignatureSource kISBlockSignatureOrder[ISBlockSignature::kCells] = {
    {kSigCr, 0, true},   {kSigCb, 0, true},   {kSigY, 0, false},   {kSigCb, 8, true},   {kSigCr, 8, true},
    {kSigY, 8, false},   {kSigCr, 16, true},  {kSigY, 16, false},  {kSigCb, 16, true},  {kSigY, 1, false},
    {kSigCr, 1, true},   {kSigCr, 24, true},  {kSigY, 2, false},   {kSigCb, 1, true},   {kSigCr, 2, true},
    {kSigY, 24, false},  {kSigCb, 24, true},  {kSigCb, 2, true},   {kSigCr, 32, true},  {kSigCr, 9, true},
    {kSigCr, 18, true},  {kSigY, 9, false},   {kSigCb, 32, true},  {kSigCb, 9, true},   {kSigY, 32, false},
    {kSigCr, 3, true},   {kSigY, 18, false},  {kSigY, 10, false},  {kSigY, 17, false},  {kSigCb, 18, true},
    {kSigCb, 10, true},  {kSigCr, 17, true},  {kSigCb, 17, true},  {kSigY, 4, false},   {kSigCr, 25, true},
    {kSigY, 40, false},  {kSigY, 3, false},   {kSigCb, 3, true},   {kSigCb, 25, true},  {kSigY, 26, false},
    {kSigY, 25, false},  {kSigCr, 10, true},  {kSigCr, 11, true},  {kSigCb, 4, true},   {kSigY, 48, false},
    {kSigY, 11, false},  {kSigCb, 11, true},  {kSigY, 12, false},  {kSigY, 19, false},  {kSigY, 34, false},
    {kSigY, 20, false},  {kSigY, 5, false},   {kSigY, 33, false},  {kSigY, 6, false},   {kSigCr, 4, true},
    {kSigCr, 5, true},   {kSigCb, 5, true},   {kSigY, 41, false},  {kSigY, 13, false},  {kSigY, 7, false},
    {kSigY, 27, false},  {kSigY, 28, false},  {kSigY, 21, false},  {kSigY, 14, false},
};

} // namespace

std::array<quint32, ISBlockSignature::kGridSide> ISBlockSignature::cellSizes(quint32 side)
{
    const quint32 base = side / kGridSide;
    const quint32 rest = side % kGridSide;
    std::array<quint32, kGridSide> sizes{};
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

void ISBlockSignature::transform8(const double *p, double *f)
{
    const ISBlockSignatureConstants &k = s_isBlockSignatureConstants;
    const double m = p[0] + p[7];
    const double o = p[3] + p[4];
    const double r = p[1] + p[6];
    const double t = p[2] + p[5];
    f[0] = k.c[4] * (m + o + r + t);
    f[4] = k.c[4] * (m + o - r - t);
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

bool ISBlockSignature::attach(ISImageBuffer *buffer)
{
    if (!buffer || !buffer->isValid() || buffer->channels() != 3)
        return false;
    if (buffer->colorModel() != ISImageBuffer::RgbModel && buffer->colorModel() != ISImageBuffer::BgrModel)
        return false;
    const ISRect region = buffer->region();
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
        m_layers[Luminance][k] = 0.299 * red + 0.587 * green + 0.114 * blue;
        m_layers[ChromaBlue][k] = 0.5 * blue - (0.331264 * green + 0.168736 * red);
        m_layers[ChromaRed][k] = 0.5 * red - 0.418688 * green - 0.081312 * blue;
    }
    buffer.popRegion();

    for (int layer = 0; layer < 3; ++layer) {
        const std::array<double, kCells> &cells = m_layers[layer];
        std::array<double, kCells> rows{};
        for (int row = 0; row < kGridSide; ++row)
            transform8(&cells[kGridSide * row], &rows[kGridSide * row]);
        std::array<double, kCells> &out = m_transforms[layer];
        for (int u = 0; u < kGridSide; ++u) {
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

bool ISBlockSignature::extract(double *output, int count, double chromaWeight)
{
    if (!m_valid || !m_buffer || !output || count <= 0)
        return false;
    if (!computeLayers())
        return false;
    const int entries = std::min(count, int(kCells));
    for (int i = 0; i < entries; ++i) {
        const ISBlockSignatureSource &source = kISBlockSignatureOrder[i];
        const double value = m_transforms[source.layer][source.k];
        output[i] = source.chroma ? chromaWeight * value : value;
    }
    return true;
}
