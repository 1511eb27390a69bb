#pragma once

#include <QColor>
#include <QMap>
#include <QString>

class QDomElement;

// The colours of one kind of calendar cell.
struct ETCalendariumCellColors {
    QColor background;
    QColor border;
    QColor text;
};

// A named set of calendar grid colours: the area's outline, grid lines and background, and
// per cell type a background, border and text colour. A value; calendar parameters keep
// their own copy. A colour absent from the file is invalid with alpha 0 and draws nothing.
class ETCalendariumColorSchema
{
public:
    // Empty name, three invalid colours, no cell colours.
    ETCalendariumColorSchema() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &color) { m_outlineColor = color; }
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color) { m_gridColor = color; }
    // The area's own background.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // A cell type without colours of its own has a white background and black text and
    // border.
    QColor backgroundColor(int cellType) const;
    QColor textColor(int cellType) const;
    QColor borderColor(int cellType) const;
    const QMap<int, ETCalendariumCellColors> &cellColors() const { return m_cellColors; }
    void setCellColors(int cellType, const ETCalendariumCellColors &colors) { m_cellColors.insert(cellType, colors); }

    // Reads one "calendararea" element over the record: the name (translated), the three
    // area colours, and the colours of each "cell" child by its type. Cell types the
    // element does not name keep what they had.
    void read(const QDomElement &element);

    // Schemas are told apart by name alone, which the calendar parameters compare.
    bool operator==(const ETCalendariumColorSchema &) const { return true; }

private:
    QString m_name;
    QColor m_outlineColor;
    QColor m_gridColor;
    QColor m_backgroundColor;
    QMap<int, ETCalendariumCellColors> m_cellColors;
};
