#pragma once

#include <QPoint>
#include <QSize>

// The geometry of one page as the product type's configuration computes it: the page
// size, the printed bleed around it, the safety bands inside it, the orientation bits and
// the horizontal clamp of normal pages. All lengths in tenths of a millimetre.
class ETPhotoFunPageGeometry
{
public:
    struct Margins
    {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;

        bool operator==(const Margins &other) const = default;
    };

    ETPhotoFunPageGeometry() = default;
    ETPhotoFunPageGeometry(const QSize &size, const Margins &bleedMargins, const Margins &safetyMargins,
                           int orientation, int horizontalClamp)
        : m_bleedMargins(bleedMargins)
        , m_safetyMargins(safetyMargins)
        , m_size(size)
        , m_orientation(orientation)
        , m_horizontalClamp(horizontalClamp)
    {
    }

    const Margins &bleedMargins() const { return m_bleedMargins; }
    const Margins &safetyMargins() const { return m_safetyMargins; }
    QSize size() const { return m_size; }
    int orientation() const { return m_orientation; }
    int horizontalClamp() const { return m_horizontalClamp; }

    // The size with the bleed margins around it.
    QSize outerSize() const
    {
        return QSize(m_size.width() + m_bleedMargins.left + m_bleedMargins.right,
                     m_size.height() + m_bleedMargins.top + m_bleedMargins.bottom);
    }
    // Where the page's content starts inside the outer size.
    QPoint contentOffset() const { return QPoint(m_bleedMargins.left, m_bleedMargins.top); }

    bool operator==(const ETPhotoFunPageGeometry &other) const = default;

private:
    Margins m_bleedMargins;
    Margins m_safetyMargins;
    QSize m_size;
    int m_orientation = 0;
    int m_horizontalClamp = 0;
};
