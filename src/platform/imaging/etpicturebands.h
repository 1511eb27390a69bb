#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Builds a picture from its rows, taken as a reader decodes them: the whole picture, or,
// where only a smaller one is wanted, a copy reduced by a whole factor as the rows come, so
// that the whole picture never is in memory. The reduced copy is at least as large as the
// picture fitted into the wanted size (aspect kept; each of its pixels the mean of a square
// of the file's); the caller scales it the rest of the way.
//
// Rows come one after the other (RowByRow), or in pieces in any order (InPasses): for
// interlaced files, passes that each give every so many pixels of every so many rows; for
// tiled ones, a tile's part of each of its rows. The reduced copy of those
// keeps the sums of all its pixels until the last pass is in: as much memory as the whole
// picture for a factor of 2, less than half of it for 3, a sixteenth for 8.
//
// Rows are 32-bit pixels in the order of QImage::Format_ARGB32 (alpha not premultiplied);
// without alpha the picture is Format_RGB32 and the rows' alpha must be 255. With alpha the
// colours of a square are weighed by their alpha, as a picture drawn over another shows them.
class ETPictureBands
{
public:
    enum Order { RowByRow, InPasses };

    // The largest factor: the sums of a square of it stay within 32 bits. A picture within
    // the pixel bound reduced by it has at most 4096 pixels.
    static constexpr int kMaxFactor = 256;

    // fitInto: empty for the whole picture. Invalid when the memory cannot be had.
    ETPictureBands(const QSize &size, bool alpha, const QSize &fitInto = QSize(), Order order = RowByRow);

    bool isValid() const { return !m_picture.isNull(); }
    // The reduction factor: 1 for the whole picture.
    int factor() const { return m_factor; }
    QSize size() const { return m_size; }

    // Room for the next row of the file's picture (size().width() pixels); null once every
    // row is in. For the whole picture the rows of RowByRow are the picture's own, one after
    // the other without a gap, so that a reader may fill several of them at once.
    QRgb *nextRow();
    // RowByRow: the row given by nextRow() is filled.
    void rowDone();
    // InPasses: the row given by nextRow() holds count pixels of row y, those at the columns
    // x, x + step, x + 2 step and so on.
    void passRowDone(int y, int x, int step, int count);
    // The rows in so far; rows not yet given stay black (transparent with alpha).
    QImage take();

private:
    void addToSums(const QRgb *pixels, int x, int step, int count, quint32 *sums) const;
    void emitRow(int y, const quint32 *sums, int rows);

    QSize m_size;
    bool m_alpha = false;
    Order m_order = RowByRow;
    int m_factor = 1;
    int m_rowsIn = 0;
    QImage m_picture;
    // For a reduced picture: one row of the file and the channel sums (alpha or count, red,
    // green, blue) of one band of the reduced picture's rows, or of all of them InPasses.
    std::vector<QRgb> m_row;
    std::vector<quint32> m_sums;
    int m_bandRows = 0;
};
