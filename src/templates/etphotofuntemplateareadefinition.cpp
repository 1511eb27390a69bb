/*
 * Turns one slot element of a template file into a rectangle with rotation, placement and effect,
 * and answers questions about its geometry. The rectangle is stored already multiplied by the
 * owner's zoom factor, so that factor must be set on the template before its slots are built. The
 * later queries only read the stored values.
 */
#include "templates/etphotofuntemplateareadefinition.h"

#include "core/etmath.h"
#include "core/ettemplateattributereaders.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatefactory.h"

ETPhotoFunTemplateAreaDefinition::ETPhotoFunTemplateAreaDefinition() = default;

ETPhotoFunTemplateAreaDefinition::ETPhotoFunTemplateAreaDefinition(const ETPhotoFunTemplate *owner,
                                                                   const ETXmlElement &element, int type)
    : m_type(type)
{
    // Without an owner the coordinates are taken unscaled.
    readRect(element, owner ? owner->zoomFactor() : 1, owner);
    m_rotation = elementInt(element, QStringLiteral("rotation"), 0);
    m_resizable = elementBool(element, u"resizable", true);
    m_align = readAreaAlign(element);
    m_defaultText = elementAttribute(element, QStringLiteral("defaulttext"), QString());
    m_imageFX = readImageFx(element);
    if (type == CalendarType)
        m_calendariumParameters.readLayout(element);
}

ETPhotoFunTemplateAreaDefinition::~ETPhotoFunTemplateAreaDefinition() = default;

int ETPhotoFunTemplateAreaDefinition::imageFX() const
{
    return m_imageFX;
}

void ETPhotoFunTemplateAreaDefinition::setImageFX(int imageFX)
{
    m_imageFX = imageFX;
}

void ETPhotoFunTemplateAreaDefinition::readRect(const ETXmlElement &element, int zoom,
                                                const ETPhotoFunTemplate *owner)
{
    // Absent, empty and -1 all mean "not given"; decided before clamping and scaling.
    constexpr int missing = -1;
    // Collected over all eight coordinates, so an element gives at most one warning.
    bool clamped = false;
    const auto coordinate = [&](const char *name, int defaultValue) {
        const int value = elementInt(element, QLatin1StringView(name), defaultValue);
        // Only size and centre treat -1 as absent; for an edge, whose default is 0, -1 is a real
        // coordinate.
        if (value == missing && defaultValue == missing)
            return missing;
        const int bounded = qBound(-MaxCoordinate, value, MaxCoordinate);
        clamped = clamped || bounded != value;
        return bounded;
    };
    const int left = coordinate("left", 0) * zoom;
    const int top = coordinate("top", 0) * zoom;
    const int right = coordinate("right", 0) * zoom;
    const int bottom = coordinate("bottom", 0) * zoom;
    const int width = coordinate("width", missing);
    const int height = coordinate("height", missing);
    const int centerX = coordinate("centerx", missing);
    const int centerY = coordinate("centery", missing);
    if (clamped) {
        ETPhotoFunTemplateFactory::warnOutOfBounds(
            owner, QStringLiteral("Koordinate außerhalb von -%1..%1 begrenzt").arg(MaxCoordinate));
    }

    // One missing size is enough to fall back to the edges. Both corners are inclusive: left 0 and
    // right 100 give a width of 101.
    if (width == missing || height == missing) {
        m_rect = QRect(QPoint(left, top), QPoint(right, bottom));
        return;
    }
    // Here the size is exact: width 50 at zoom 2 gives 100.
    if (centerX == missing || centerY == missing) {
        m_rect = QRect(left, top, width * zoom, height * zoom);
        return;
    }
    // The edges lie half a size either side of the centre, both inclusive: an even width
    // comes out one larger, as the template files have always been drawn.
    const int halfWidth = width * zoom / 2;
    const int halfHeight = height * zoom / 2;
    const int cx = centerX * zoom;
    const int cy = centerY * zoom;
    // With centre 100, width 50 and zoom 1, the edges are 75 and 125, a width of 51.
    m_rect = QRect(QPoint(cx - halfWidth, cy - halfHeight), QPoint(cx + halfWidth, cy + halfHeight));
}

void ETPhotoFunTemplateAreaDefinition::reset()
{
    *this = ETPhotoFunTemplateAreaDefinition();
}

// Position and size are each cut towards zero: left 15 and width 15 at factor 0.5 both become 7.
// Rotation is not applied.
QRect ETPhotoFunTemplateAreaDefinition::scaledRect(double factorX, double factorY) const
{
    return QRect(int(m_rect.left() * factorX), int(m_rect.top() * factorY), int(m_rect.width() * factorX),
                 int(m_rect.height() * factorY));
}

QPolygon ETPhotoFunTemplateAreaDefinition::region() const
{
    return ETMath::rotatePolygon(QPolygon(m_rect), m_rotation, m_rect.center());
}

// Judged before rotation, so a portrait slot turned by 90 degrees still gives 1.
int ETPhotoFunTemplateAreaDefinition::orientation() const
{
    if (m_rect.width() == m_rect.height())
        return 4;
    return m_rect.width() < m_rect.height() ? 1 : 2;
}

bool ETPhotoFunTemplateAreaDefinition::appliesTo(int pagePosition) const
{
    if (m_align & AlignLeft)
        return true;
    // Reached only without the left bit. An alignment of just 2 then passes at positions 2 and 8,
    // but not at 4.
    switch (pagePosition) {
    case 1:
        return false;
    case 2:
    case 4:
        return (m_align & pagePosition) != 0;
    case 8:
        return m_align != AlignNowhere;
    default:
        return false;
    }
}
