#include "catalog/etprintarea.h"

#include <QDomElement>

ETPrintArea::ETPrintArea(const QSize &size)
    : m_rect(QPoint(0, 0), size)
{
}

ETPrintArea::ETPrintArea(const QRect &rect)
    : m_rect(rect)
{
}

ETPrintArea::ETPrintArea(const QDomElement &sizeElement)
{
    const auto number = [&sizeElement](const char *name) {
        return sizeElement.attribute(QLatin1String(name), QStringLiteral("0")).toInt();
    };
    const int width = number("width");
    const int height = number("height");
    const int dotsPerMm = number("dots_per_mm");
    if (dotsPerMm != 0)
        m_rect = QRect(0, 0, dotsPerMm * width, dotsPerMm * height);
    else
        m_rect = QRect(number("left"), number("top"), width, height);
}

ETPrintArea::~ETPrintArea() = default;

bool ETPrintArea::mayRotate() const
{
    return false;
}

qint64 ETPrintArea::area() const
{
    return qint64(m_rect.width()) * m_rect.height();
}

QSize ETPrintArea::orientedSize(const QSize &reference) const
{
    const QSize own = size();
    if (mayRotate() && isPortrait(own) != isPortrait(reference))
        return own.transposed();
    return own;
}

QSize ETPrintArea::larger(const QSize &a, const QSize &b)
{
    const qint64 areaA = qint64(a.width()) * a.height();
    const qint64 areaB = qint64(b.width()) * b.height();
    return areaA < areaB ? b : a;
}

bool ETPrintArea::isPortrait(const QSize &size)
{
    return size.width() < size.height();
}
