#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Builds a picture from its rows, taken one after the other as a reader decodes them: the
// whole picture, or, where only a smaller one is wanted, a copy reduced by a whole factor as
// the rows come, so that the whole picture never is in memory. The reduced copy is at least
// as large as the size it is to fit (each of its pixels the mean of a square of the file's);
// the caller scales it the rest of the way.
//
// Rows are 32-bit pixels in the order of QImage::Format_ARGB32 (alpha not premultiplied);
// without alpha the picture is Format_RGB32.
class ETPictureBands
{
public:
    // fitInto: empty for the whole picture. Invalid when the memory cannot be had.
    ETPictureBands(const QSize &size, bool alpha, const QSize &fitInto = QSize());

    bool isValid() const { return !m_picture.isNull(); }
    // The reduction factor: 1 for the whole picture.
    int factor() const { return m_factor; }
    QSize size() const { return m_size; }

    // Room for the next row of the file's picture (size().width() pixels); null once every
    // row is in.
    QRgb *nextRow();
    // The row given by nextRow() is filled.
    void rowDone();
    // The rows in so far; rows not yet given stay black (transparent with alpha).
    QImage take();

private:
    void emitReducedRow();

    QSize m_size;
    bool m_alpha = false;
    int m_factor = 1;
    int m_rowsIn = 0;
    QImage m_picture;
    // For a reduced picture: one row of the file and the channel sums of one band.
    std::vector<QRgb> m_row;
    std::vector<quint64> m_sums;
    int m_bandRows = 0;
};
