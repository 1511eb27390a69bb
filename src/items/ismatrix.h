#pragma once

#include <QtGlobal>

// Rows by columns of 32-bit integers in row order, for the colour sorter's grid. Like
// ISArray it never throws: an allocation that fails leaves a matrix without cells (isNull).
class ISMatrix
{
public:
    ISMatrix() = default;
    // Nothing is allocated for 0 cells; the cells are 0 otherwise.
    ISMatrix(quint32 rows, quint32 columns);
    // Every cell holds the value.
    ISMatrix(quint32 rows, quint32 columns, qint32 fill);
    ~ISMatrix();

    ISMatrix(const ISMatrix &) = delete;
    ISMatrix &operator=(const ISMatrix &) = delete;
    ISMatrix(ISMatrix &&other) noexcept;
    ISMatrix &operator=(ISMatrix &&other) noexcept;

    quint32 rows() const { return m_rows; }
    quint32 columns() const { return m_columns; }
    quint64 count() const { return m_count; }
    bool isNull() const { return m_data == nullptr; }

    qint32 at(quint32 row, quint32 column) const { return m_data[quint64(row) * m_columns + column]; }
    qint32 &operator()(quint32 row, quint32 column) { return m_data[quint64(row) * m_columns + column]; }
    void fill(qint32 value);

private:
    bool allocate(quint32 rows, quint32 columns);

    quint32 m_rows = 0;
    quint32 m_columns = 0;
    quint64 m_count = 0;
    qint32 *m_data = nullptr;
};
