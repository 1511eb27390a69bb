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
