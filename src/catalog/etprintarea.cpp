#include "catalog/etprintarea.h"

#include "core/etxmltree.h"

#include <QDebug>
#include <QRegularExpression>

#include <limits>

namespace {

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Reads an attribute of a "size" element. Text that is no number counts as 0, like a missing
// attribute; a number beyond the int range answers false.
bool readNumber(const ETXmlElement &element, const char *name, qint64 *value)
{
    const QString text = element.attribute(QLatin1String(name), QStringLiteral("0"));
    bool ok = false;
    *value = text.toInt(&ok);
    if (ok)
        return true;
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    return !number.match(text).hasMatch();
}

} // namespace

ETPrintArea::ETPrintArea(const QSize &size)
    : m_rect(QPoint(0, 0), size)
{
}

ETPrintArea::ETPrintArea(const QRect &rect)
    : m_rect(rect)
{
}

ETPrintArea::ETPrintArea(const ETXmlElement &sizeElement)
    : m_rect(0, 0, 0, 0)
{
    // Product lists come from the server: the sizes are computed in 64 bits and a rectangle
    // whose size or edges do not fit an int leaves the area empty, as a missing size does.
    qint64 width = 0;
    qint64 height = 0;
    qint64 dotsPerMm = 0;
    qint64 left = 0;
    qint64 top = 0;
    bool valid = readNumber(sizeElement, "width", &width) && readNumber(sizeElement, "height", &height)
        && readNumber(sizeElement, "dots_per_mm", &dotsPerMm);
    if (valid && dotsPerMm != 0) {
        width *= dotsPerMm;
        height *= dotsPerMm;
    } else if (valid) {
        valid = readNumber(sizeElement, "left", &left) && readNumber(sizeElement, "top", &top);
    }
    valid = valid && fitsInt(width) && fitsInt(height) && fitsInt(left + width - 1) && fitsInt(top + height - 1);
    if (!valid) {
        qWarning().noquote() << QStringLiteral("Print area beyond the int range ignored: width %1, height %2, "
                                               "dots_per_mm %3, left %4, top %5")
                                    .arg(sizeElement.attribute(QStringLiteral("width")),
                                         sizeElement.attribute(QStringLiteral("height")),
                                         sizeElement.attribute(QStringLiteral("dots_per_mm")),
                                         sizeElement.attribute(QStringLiteral("left")),
                                         sizeElement.attribute(QStringLiteral("top")));
        return;
    }
    m_rect = QRect(int(left), int(top), int(width), int(height));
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
