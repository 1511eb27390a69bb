#pragma once

#include <QImage>

// One slot of the spread picture cache: a 120 x 60 picture and whether it must be painted
// again before it is shown.
class ETPhotoFunDoublePageCacheEntry
{
public:
    ETPhotoFunDoublePageCacheEntry() : m_image(120, 60, QImage::Format_ARGB32_Premultiplied) {}

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    QImage &image() { return m_image; }

private:
    bool m_dirty = true;
    QImage m_image;
};
