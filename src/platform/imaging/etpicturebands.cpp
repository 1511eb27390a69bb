/*
 * Turns the rows a reader decodes into a picture, either written straight into the result or added
 * up per square and divided into means. The constructor fixes the factor and gets the memory; the
 * reader then repeats nextRow(), fills the buffer and reports it with rowDone() or passRowDone(),
 * whichever fits the order, and ends with take(). A null m_picture is the shared sign of failure
 * or completion, and the calls then do nothing.
 */
#include "platform/imaging/etpicturebands.h"

#include "platform/picturebasics/etlargeimage.h"

#include <algorithm>
#include <new>
#include <utility>

// For 4000 x 3000 pixels fitted into 640 x 480 both divisions give 6, so the factor is 6 and the
// copy 667 x 500. An empty size leaves the object invalid.
ETPictureBands::ETPictureBands(const QSize &size, bool alpha, const QSize &fitInto, Order order)
    : m_size(size), m_alpha(alpha), m_order(order)
{
    if (size.isEmpty())
        return;
    // The larger of the two factors, so that a picture far wider than high still comes
    // reduced to what it is for; the picture fitted into fitInto is never larger than this.
    if (!fitInto.isEmpty())
        m_factor = std::clamp(std::max(size.width() / fitInto.width(), size.height() / fitInto.height()), 1,
                              kMaxFactor);
    // Rounded up, so that columns and rows left over get a pixel of their own: at 4000 columns and
    // factor 6 the last pixel covers 4 columns.
    const QSize out((size.width() + m_factor - 1) / m_factor, (size.height() + m_factor - 1) / m_factor);
    m_picture = ETLargeImage::create(out, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (m_picture.isNull() || (m_factor == 1 && order == RowByRow))
        return;
    try {
        m_row.resize(size_t(size.width()));
        if (m_factor > 1)
            m_sums.assign(size_t(out.width()) * 4 * size_t(order == InPasses ? out.height() : 1), 0);
    } catch (const std::bad_alloc &) {
        // Without its buffers the picture is dropped too, so isValid() tells of either failure.
        m_picture = QImage();
    }
}

QRgb *ETPictureBands::nextRow()
{
    if (m_picture.isNull())
        return nullptr;
    // The same buffer every time, so a piece must be handed to passRowDone() before the next one
    // is filled.
    if (m_order == InPasses)
        return m_row.data();
    if (m_rowsIn >= m_size.height())
        return nullptr;
    if (m_factor == 1)
        return reinterpret_cast<QRgb *>(m_picture.scanLine(m_rowsIn));
    return m_row.data();
}

void ETPictureBands::rowDone()
{
    if (m_picture.isNull() || m_order != RowByRow || m_rowsIn >= m_size.height())
        return;
    ++m_rowsIn;
    if (m_factor == 1)
        return;
    addToSums(m_row.data(), 0, 1, m_size.width(), m_sums.data());
    // The last band may be shorter: 10 rows at factor 4 are emitted as 4, 4 and 2.
    if (++m_bandRows < m_factor && m_rowsIn < m_size.height())
        return;
    emitRow((m_rowsIn - 1) / m_factor, m_sums.data(), m_bandRows);
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_bandRows = 0;
}

void ETPictureBands::passRowDone(int y, int x, int step, int count)
{
    // Pieces that reach outside the picture are ignored. The last column is worked out in 64 bits,
    // as count times step could overflow an int.
    if (m_picture.isNull() || m_order != InPasses || y < 0 || y >= m_size.height() || x < 0 || step < 1
        || count < 1 || count > m_size.width() || x + qint64(count - 1) * step >= m_size.width())
        return;
    if (m_factor == 1) {
        auto *line = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
        for (int i = 0; i < count; ++i)
            line[x + i * step] = m_row[size_t(i)];
        return;
    }
    addToSums(m_row.data(), x, step, count, m_sums.data() + size_t(y / m_factor) * size_t(m_picture.width()) * 4);
}

static_assert(ETPictureBands::kMaxFactor * 255 <= 0xFFFF, "a square's row of red or blue fits 16 bits");

void ETPictureBands::addToSums(const QRgb *pixels, int x, int step, int count, quint32 *sums) const
{
    // Colours weighed by their alpha, so that transparent pixels give no colour; without
    // alpha each pixel weighs 1.
    const auto add = [this](quint32 *sum, QRgb pixel) {
        const quint32 weight = m_alpha ? quint32(qAlpha(pixel)) : 1u;
        sum[0] += weight;
        sum[1] += quint32(qRed(pixel)) * weight;
        sum[2] += quint32(qGreen(pixel)) * weight;
        sum[3] += quint32(qBlue(pixel)) * weight;
    };
    if (step > 1) {
        for (int i = 0; i < count; ++i)
            add(sums + 4 * ((x + i * step) / m_factor), pixels[i]);
        return;
    }
    // Pixels side by side (whole rows, the common case, or a tile's part of a row): those of
    // a square are added up first.
    for (int start = 0; start < count;) {
        const int column = (x + start) / m_factor;
        // The index at which the next square begins: with x 5 and factor 4 the first run ends at
        // 3, which is column 8.
        const int end = std::min(count, (column + 1) * m_factor - x);
        quint32 sum[4] = {};
        if (m_alpha) {
            for (int i = start; i < end; ++i)
                add(sum, pixels[i]);
        } else {
            // Red and blue side by side in one sum: the pixels of a square's row, at most
            // kMaxFactor, keep each within its 16 bits.
            quint32 redBlue = 0;
            quint32 green = 0;
            for (int i = start; i < end; ++i) {
                redBlue += pixels[i] & 0x00FF00FFu;
                green += pixels[i] & 0x0000FF00u;
            }
            sum[0] = quint32(end - start);
            sum[1] = redBlue >> 16;
            sum[2] = green >> 8;
            sum[3] = redBlue & 0xFFFFu;
        }
        quint32 *into = sums + 4 * column;
        for (int channel = 0; channel < 4; ++channel)
            into[channel] += sum[channel];
        start = end;
    }
}

void ETPictureBands::emitRow(int y, const quint32 *sums, int rows)
{
    auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
    const int width = m_size.width();
    for (int column = 0; column < m_picture.width(); ++column) {
        // Squares at the right edge may be narrower, so their pixels are counted anew.
        const quint32 count = quint32(std::min(m_factor, width - column * m_factor)) * quint32(rows);
        const quint32 *sum = sums + 4 * column;
        const quint32 weight = sum[0];
        // Nothing visible was added to this square; dividing by its weight would be a division by
        // zero.
        if (weight == 0) {
            out[column] = m_alpha ? 0 : qRgb(0, 0, 0);
            continue;
        }
        // Half the divisor rounds to the nearest value. Even the largest sum, 256 x 256 x 255 x
        // 255, still fits 32 bits with it added.
        const quint32 half = weight / 2;
        const int alpha = m_alpha ? int((weight + count / 2) / count) : 255;
        out[column] = qRgba(int((sum[1] + half) / weight), int((sum[2] + half) / weight), int((sum[3] + half) / weight),
                            alpha);
    }
}

QImage ETPictureBands::take()
{
    // Pieces may touch any band until the end, so the means can only be formed here.
    if (m_order == InPasses && m_factor > 1 && !m_picture.isNull()) {
        const size_t rowSums = size_t(m_picture.width()) * 4;
        for (int y = 0; y < m_picture.height(); ++y)
            emitRow(y, m_sums.data() + size_t(y) * rowSums, std::min(m_factor, m_size.height() - y * m_factor));
        m_sums = {};
    }
    return std::exchange(m_picture, QImage());
}
