#include "calendar/etcalendariumparameters.h"

#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"

#include <QDomElement>

bool ETCalendariumParameters::readLayout(const QDomElement &element)
{
    m_layoutType = ETXMLEnumRegistry::instance()->calendarLayout(
        elementAttribute(element, QStringLiteral("type"), QStringLiteral("CALENDAR_DEFAULT")));
    m_fontName = elementAttribute(element, QStringLiteral("font"));
    m_fontSize = elementInt(element, QStringLiteral("fontsize"), 0);
    m_colorSchemaName = elementAttribute(element, QStringLiteral("colorschema"));
    m_layoutSchemaName = elementAttribute(element, QStringLiteral("layoutschema"));
    // A schema's own offset and extra information can be overridden, but not cleared.
    if (const int offset = elementInt(element, QStringLiteral("offsetmonth"), 0))
        m_monthOffset = offset;
    const QString extra = elementAttribute(element, QStringLiteral("extrainformation"));
    if (!extra.isEmpty())
        m_extraInformation = extra;
    return false;
}

bool ETCalendariumParameters::writeLayout(QDomElement &element) const
{
    element.setAttribute(QStringLiteral("font"), m_fontName);
    element.setAttribute(QStringLiteral("fontsize"), m_fontSize);
    element.setAttribute(QStringLiteral("colorschema"), m_colorSchemaName);
    element.setAttribute(QStringLiteral("layoutschema"), m_layoutSchemaName);
    if (!m_extraInformation.isEmpty())
        element.setAttribute(QStringLiteral("extrainformation"), m_extraInformation);
    if (m_monthOffset != 0)
        element.setAttribute(QStringLiteral("offsetmonth"), m_monthOffset);
    return true;
}

bool ETCalendariumParameters::operator==(const ETCalendariumParameters &other) const
{
    return m_monthOffset == other.m_monthOffset && m_layoutSchemaName == other.m_layoutSchemaName
        && m_layoutType == other.m_layoutType && m_extraInformation == other.m_extraInformation
        && m_colorSchemaName == other.m_colorSchemaName && m_fontName == other.m_fontName
        && m_fontSize == other.m_fontSize;
}
