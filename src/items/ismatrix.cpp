/*
 * Owns a single heap block of cells that can be moved but not copied. Both filling constructors go
 * through allocate, which sets the dimensions only once the memory is there, so a failure leaves
 * an empty matrix.
 */
#include "items/ismatrix.h"

#include <cstddef>
#include <new>
#include <utility>

ISMatrix::ISMatrix(quint32 rows, quint32 columns)
{
    if (allocate(rows, columns))
        fill(0);
}

ISMatrix::ISMatrix(quint32 rows, quint32 columns, qint32 fill)
{
    // The parameter hides the method, hence this->.
    if (allocate(rows, columns))
        this->fill(fill);
}

ISMatrix::~ISMatrix()
{
    delete[] m_data;
}

// The source is left empty, so its destructor deletes a null pointer.
ISMatrix::ISMatrix(ISMatrix &&other) noexcept
    : m_rows(std::exchange(other.m_rows, 0)),
      m_columns(std::exchange(other.m_columns, 0)),
      m_count(std::exchange(other.m_count, 0)),
      m_data(std::exchange(other.m_data, nullptr))
{
}

ISMatrix &ISMatrix::operator=(ISMatrix &&other) noexcept
{
    // Moving onto itself would otherwise free the cells.
    if (this != &other) {
        delete[] m_data;
        m_rows = std::exchange(other.m_rows, 0);
        m_columns = std::exchange(other.m_columns, 0);
        m_count = std::exchange(other.m_count, 0);
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

void ISMatrix::fill(qint32 value)
{
    for (quint64 i = 0; i < m_count; ++i)
        m_data[i] = value;
}

bool ISMatrix::allocate(quint32 rows, quint32 columns)
{
    const quint64 count = quint64(rows) * columns;
    // Keeps the byte size within PTRDIFF_MAX.
    if (count == 0 || count > quint64(PTRDIFF_MAX) / sizeof(qint32))
        return false;
    m_data = new (std::nothrow) qint32[count];
    if (!m_data)
        return false;
    m_rows = rows;
    m_columns = columns;
    m_count = count;
    return true;
}
