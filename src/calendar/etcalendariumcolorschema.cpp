/*
 * Loads one colour schema from XML and answers per-cell colour questions from a map keyed by the
 * registry's integer cell types. A type without an entry gets fixed white or black, while an
 * existing entry is answered as stored, even when its colour is invalid or transparent. Callers
 * that care about visibility therefore have to test the colour themselves.
 */
#include "calendar/etcalendariumcolorschema.h"

#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"

#include <QCoreApplication>
#include <QDomElement>

QColor ETCalendariumColorSchema::backgroundColor(int cellType) const
{
    const auto found = m_cellColors.constFind(cellType);
    return found == m_cellColors.constEnd() ? QColor(Qt::white) : found->background;
}

QColor ETCalendariumColorSchema::textColor(int cellType) const
{
    const auto found = m_cellColors.constFind(cellType);
    return found == m_cellColors.constEnd() ? QColor(Qt::black) : found->text;
}

QColor ETCalendariumColorSchema::borderColor(int cellType) const
{
    const auto found = m_cellColors.constFind(cellType);
    return found == m_cellColors.constEnd() ? QColor(Qt::black) : found->border;
}

void ETCalendariumColorSchema::read(const QDomElement &element)
{
    const QByteArray name = elementAttribute(element, QStringLiteral("schema")).toUtf8();
    m_name = QCoreApplication::translate("ETTranslate", name.constData());
    const QDomNamedNodeMap attributes = element.attributes();
    m_outlineColor = readColorAttribute(attributes, QStringLiteral("outlinecolor"));
    m_backgroundColor = readColorAttribute(attributes, QStringLiteral("bgcolor"));
    // An absent grid colour is merely unreadable (alpha 255), unlike the others.
    m_gridColor = QColor::fromString(elementAttribute(element, QStringLiteral("gridcolor")));

    for (QDomElement cell = element.firstChildElement(QStringLiteral("cell")); !cell.isNull();
         cell = cell.nextSiblingElement(QStringLiteral("cell"))) {
        // A cell without "type" is stored under the number for CALENDAR_CELL_ALL. The lookups
        // search for the exact type, so this entry does not stand in for other types.
        const int type = ETXMLEnumRegistry::instance()->cellType(
            elementAttribute(cell, QStringLiteral("type"), QStringLiteral("CALENDAR_CELL_ALL")));
        const QDomNamedNodeMap cellAttributes = cell.attributes();
        ETCalendariumCellColors colors;
        colors.background = readColorAttribute(cellAttributes, QStringLiteral("bgcolor"));
        colors.border = readColorAttribute(cellAttributes, QStringLiteral("bordercolor"));
        colors.text = readColorAttribute(cellAttributes, QStringLiteral("textcolor"));
        // The whole entry is replaced: if a type occurs twice, the last cell wins and takes no
        // colours from the earlier one.
        m_cellColors.insert(type, colors);
    }
}
