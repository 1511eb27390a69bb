/*
 * Turns a layout element into a record of numbers and flags, using the enum registry to translate
 * the words in the XML. Each cell's settings are built from scratch and then stored under its
 * type, where the four cell getters find them. A getter that finds no entry answers with a fixed
 * default of its own.
 */
#include "calendar/etcalendariumlayoutschema.h"

#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"

#include <QDomElement>

bool ETCalendariumLayoutSchema::read(const QDomElement &element)
{
    const ETXMLEnumRegistry *words = ETXMLEnumRegistry::instance();
    m_layoutType = words->calendarLayout(
        elementAttribute(element, QStringLiteral("type"), QStringLiteral("CALENDAR_DEFAULT")));
    m_name = elementAttribute(element, QStringLiteral("schema"));
    m_extraInformation = elementAttribute(element, QStringLiteral("extrainformation"));
    // The test is for presence: an empty "renderinfo" still goes to the registry and does not get
    // 0x201. That default also differs from the 0x2 a new record starts with.
    if (element.hasAttribute(QStringLiteral("renderinfo")))
        m_renderFlags = words->renderFlags(elementAttribute(element, QStringLiteral("renderinfo")));
    else
        m_renderFlags = 0x201;
    m_areaShape = words->calendarArea(
        elementAttribute(element, QStringLiteral("areatype"), QStringLiteral("CALENDAR_AREA_RECT")));
    // Only the exact lower-case word "true" turns the grid on; "1" or "TRUE" leave it off.
    m_gridShown = elementAttribute(element, QStringLiteral("gridshow"), QStringLiteral("false"))
        == QLatin1String("true");
    // A new record starts at 0 and so gets the attribute's value; one already at 1 that reads 2
    // ends at 3.
    m_monthOffset += elementInt(element, QStringLiteral("offsetmonth"), 0);

    for (QDomElement cell = element.firstChildElement(QStringLiteral("cell")); !cell.isNull();
         cell = cell.nextSiblingElement(QStringLiteral("cell"))) {
        ETCalendariumCellSettings settings;
        settings.borderSize = elementInt(cell, QStringLiteral("bordersize"), 2);
        settings.borderSides = words->borders(elementAttribute(cell, QStringLiteral("bordertype")));
        settings.textAlignment = int(
            words->alignment(elementAttribute(cell, QStringLiteral("textalign"), QStringLiteral("AlignCenter"))));
        // With several fonts the last one wins. Without one, the settings keep a
        // default-constructed QFont, not the Arial 12 that cellFont gives for unknown types, and
        // the maximum size stays 0.
        for (QDomElement font = cell.firstChildElement(QStringLiteral("font")); !font.isNull();
             font = font.nextSiblingElement(QStringLiteral("font"))) {
            settings.font = readFont(font);
            settings.maxFontSize = elementInt(cell, QStringLiteral("maxfontsize"), 0);
        }
        const int type = words->cellType(
            elementAttribute(cell, QStringLiteral("type"), QStringLiteral("CALENDAR_CELL_ALL")));
        m_cellSettings.insert(type, settings);
    }
    return true;
}

QFont ETCalendariumLayoutSchema::cellFont(int cellType) const
{
    const auto found = m_cellSettings.constFind(cellType);
    return found == m_cellSettings.constEnd() ? QFont(QStringLiteral("Arial"), 12) : found->font;
}

int ETCalendariumLayoutSchema::cellAlignment(int cellType) const
{
    const auto found = m_cellSettings.constFind(cellType);
    return found == m_cellSettings.constEnd() ? 0 : found->textAlignment;
}

int ETCalendariumLayoutSchema::borderSize(int cellType) const
{
    const auto found = m_cellSettings.constFind(cellType);
    // The width of 2 has no effect by itself, since a type without settings has no border sides
    // either.
    return found == m_cellSettings.constEnd() ? 2 : found->borderSize;
}

int ETCalendariumLayoutSchema::borderSides(int cellType) const
{
    const auto found = m_cellSettings.constFind(cellType);
    return found == m_cellSettings.constEnd() ? 0 : found->borderSides;
}

// Records that differ only in a cell's font, border or alignment compare equal, so equality does
// not prove that they draw alike.
bool ETCalendariumLayoutSchema::operator==(const ETCalendariumLayoutSchema &other) const
{
    return m_name == other.m_name && m_layoutType == other.m_layoutType
        && m_extraInformation == other.m_extraInformation && m_gridShown == other.m_gridShown
        && m_areaShape == other.m_areaShape && m_renderFlags == other.m_renderFlags
        && m_monthOffset == other.m_monthOffset;
}
