#include "platform/imaging/etpicturebands.h"

#include "platform/imaging/etlargeimage.h"

#include <algorithm>
#include <new>
#include <utility>

ETPictureBands::ETPictureBands(const QSize &size, bool alpha, const QSize &fitInto) : m_size(size), m_alpha(alpha)
{
    if (size.isEmpty())
        return;
    if (!fitInto.isEmpty())
        m_factor = std::max(1, std::min(size.width() / fitInto.width(), size.height() / fitInto.height()));
    const QSize out((size.width() + m_factor - 1) / m_factor, (size.height() + m_factor - 1) / m_factor);
    m_picture = ETLargeImage::create(out, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (m_picture.isNull() || m_factor == 1)
        return;
    try {
        m_row.resize(size_t(size.width()));
        m_sums.assign(size_t(out.width()) * 4, 0);
    } catch (const std::bad_alloc &) {
        m_picture = QImage();
    }
}

QRgb *ETPictureBands::nextRow()
{
    if (m_picture.isNull() || m_rowsIn >= m_size.height())
        return nullptr;
    if (m_factor == 1)
        return reinterpret_cast<QRgb *>(m_picture.scanLine(m_rowsIn));
    return m_row.data();
}

void ETPictureBands::rowDone()
{
    if (m_picture.isNull() || m_rowsIn >= m_size.height())
        return;
    ++m_rowsIn;
    if (m_factor == 1)
        return;
    const int width = m_size.width();
    quint64 *sums = m_sums.data();
    const QRgb *row = m_row.data();
    for (int x = 0, column = 0; x < width; x += m_factor, ++column) {
        const int end = std::min(width, x + m_factor);
        quint32 a = 0, r = 0, g = 0, b = 0;
        if (m_alpha) {
            for (int i = x; i < end; ++i) {
                const QRgb pixel = row[i];
                // Colours weighed by their alpha, so that transparent pixels give no colour.
                const quint32 weight = quint32(qAlpha(pixel));
                a += weight;
                r += qRed(pixel) * weight;
                g += qGreen(pixel) * weight;
                b += qBlue(pixel) * weight;
            }
        } else {
            a = quint32(end - x);
            for (int i = x; i < end; ++i) {
                const QRgb pixel = row[i];
                r += qRed(pixel);
                g += qGreen(pixel);
                b += qBlue(pixel);
            }
        }
        quint64 *sum = sums + 4 * column;
        sum[0] += a;
        sum[1] += r;
        sum[2] += g;
        sum[3] += b;
    }
    if (++m_bandRows == m_factor || m_rowsIn == m_size.height())
        emitReducedRow();
}

void ETPictureBands::emitReducedRow()
{
    const int y = (m_rowsIn - 1) / m_factor;
    auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
    const int width = m_size.width();
    for (int column = 0; column < m_picture.width(); ++column) {
        const quint64 columns = quint64(std::min(m_factor, width - column * m_factor));
        const quint64 count = columns * quint64(m_bandRows);
        const quint64 *sum = m_sums.data() + 4 * column;
        // Without alpha every pixel weighs 1, so sum[0] is the count.
        const quint64 weight = sum[0];
        if (weight == 0) {
            out[column] = 0;
            continue;
        }
        const quint64 half = weight / 2;
        const int alpha = m_alpha ? int((weight + count / 2) / count) : 255;
        out[column] = qRgba(int((sum[1] + half) / weight), int((sum[2] + half) / weight), int((sum[3] + half) / weight),
                            alpha);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_bandRows = 0;
}

QImage ETPictureBands::take()
{
    return std::exchange(m_picture, QImage());
}
