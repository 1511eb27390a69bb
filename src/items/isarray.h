#pragma once

#include <QtGlobal>

#include <cstddef>
#include <new>
#include <utility>

// A counted array on the heap for the colour sorter's pixel and feature work. It never throws:
// an allocation that fails, or one above what the platform can address for the element
// size, leaves an empty array (count 0, no data), which the caller checks with isNull.
template <typename T>
class ISArray
{
public:
    ISArray() = default;
    // Value-initialised elements.
    explicit ISArray(quint32 count) { allocate(count); }
    ISArray(quint32 count, const T &value)
    {
        if (allocate(count)) {
            for (quint32 i = 0; i < m_count; ++i)
                m_data[i] = value;
        }
    }
    ~ISArray() { delete[] m_data; }

    ISArray(const ISArray &) = delete;
    ISArray &operator=(const ISArray &) = delete;
    ISArray(ISArray &&other) noexcept
        : m_count(std::exchange(other.m_count, 0)), m_data(std::exchange(other.m_data, nullptr))
    {
    }
    ISArray &operator=(ISArray &&other) noexcept
    {
        if (this != &other) {
            delete[] m_data;
            m_count = std::exchange(other.m_count, 0);
            m_data = std::exchange(other.m_data, nullptr);
        }
        return *this;
    }

    quint32 count() const { return m_count; }
    // No elements: asked for none, or the allocation failed.
    bool isNull() const { return m_data == nullptr; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](quint32 index) { return m_data[index]; }
    const T &operator[](quint32 index) const { return m_data[index]; }

private:
    bool allocate(quint32 count)
    {
        if (count == 0 || std::size_t(count) > std::size_t(PTRDIFF_MAX) / sizeof(T))
            return false;
        m_data = new (std::nothrow) T[count]();
        if (!m_data)
            return false;
        m_count = count;
        return true;
    }

    quint32 m_count = 0;
    T *m_data = nullptr;
};
