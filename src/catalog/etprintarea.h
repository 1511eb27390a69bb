#pragma once

#include <QRect>
#include <QSize>

class QDomElement;

// The printable area of a product, by which a photo item judges whether a picture has
// enough pixels for it.
class ETPrintArea
{
public:
    explicit ETPrintArea(const QSize &size = QSize(0, 0));
    explicit ETPrintArea(const QRect &rect);
    // From a "size" element: with "dots_per_mm" the millimetre size in dots, otherwise
    // (left, top, width, height).
    explicit ETPrintArea(const QDomElement &sizeElement);
    virtual ~ETPrintArea();

    ETPrintArea(const ETPrintArea &) = default;
    ETPrintArea &operator=(const ETPrintArea &) = default;

    virtual bool mayRotate() const;

    QRect rect() const { return m_rect; }
    QSize size() const { return m_rect.size(); }

private:
    QRect m_rect;
};
