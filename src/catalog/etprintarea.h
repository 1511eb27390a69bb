#pragma once

#include <QRect>
#include <QSize>

class ETXmlElement;

// The printable area of a product, by which a photo item judges whether a picture has
// enough pixels for it.
class ETPrintArea
{
public:
    explicit ETPrintArea(const QSize &size = QSize(0, 0));
    explicit ETPrintArea(const QRect &rect);
    // From a "size" element: with "dots_per_mm" the millimetre size in dots, otherwise
    // (left, top, width, height). A rectangle beyond the int range is logged and left empty.
    explicit ETPrintArea(const ETXmlElement &sizeElement);
    virtual ~ETPrintArea();

    ETPrintArea(const ETPrintArea &) = default;
    ETPrintArea &operator=(const ETPrintArea &) = default;

    virtual bool mayRotate() const;

    QRect rect() const { return m_rect; }
    QSize size() const { return m_rect.size(); }
    // Width times height; 64 bits because dot sizes of large prints overflow an int.
    qint64 area() const;
    // The size oriented like the reference when the area may be rotated, else as it is.
    QSize orientedSize(const QSize &reference) const;

    // b when a covers fewer dots than b, otherwise a.
    static QSize larger(const QSize &a, const QSize &b);
    static bool isPortrait(const QSize &size);

private:
    QRect m_rect;
};
