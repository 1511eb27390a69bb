#pragma once

#include "calendar/etcalendariumcolorschema.h"
#include "calendar/etcalendariumlayoutschema.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

class ETXmlElement;
class ETXmlWriter;
class QDomElement;
class QPaintDevice;

// The settings of one calendar grid: a copy of its layout schema (layout type, flags,
// month offset, cell fonts and borders), a copy of its colour schema, and the font family
// and size step that replace the cells' own. A value; calendar grid areas and the calendar
// slots of templates each keep one.
class ETCalendariumParameters
{
public:
    // A new layout schema (layout 0, year short, offset 0), a new colour schema, no font,
    // step 0.
    ETCalendariumParameters() = default;

    const ETCalendariumLayoutSchema &layout() const { return m_layout; }
    ETCalendariumLayoutSchema &layout() { return m_layout; }
    const ETCalendariumColorSchema &colors() const { return m_colors; }
    ETCalendariumColorSchema &colors() { return m_colors; }

    int layoutType() const { return m_layout.layoutType(); }
    void setLayoutType(int layoutType) { m_layout.setLayoutType(layoutType); }
    QString layoutSchemaName() const { return m_layout.name(); }
    void setLayoutSchemaName(const QString &name) { m_layout.setName(name); }
    QString colorSchemaName() const { return m_colors.name(); }
    void setColorSchemaName(const QString &name) { m_colors.setName(name); }
    QString extraInformation() const { return m_layout.extraInformation(); }
    void setExtraInformation(const QString &text) { m_layout.setExtraInformation(text); }
    int monthOffset() const { return m_layout.monthOffset(); }
    void setMonthOffset(int months) { m_layout.setMonthOffset(months); }
    int renderFlags() const { return m_layout.renderFlags(); }
    void setRenderFlags(int flags) { m_layout.setRenderFlags(flags); }
    bool gridShown() const { return m_layout.gridShown(); }
    // Empty: every cell keeps its own family.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }
    // Tenths added to the cells' sizes, -7 to 12; 0 leaves them unchanged.
    int fontSize() const { return m_fontSize; }
    void setFontSize(int step) { m_fontSize = step; }

    // Names the colour schema and copies it from the program's list; when the list has no
    // schema of that name the colours stay as they were, the name is kept and the result
    // is false.
    bool setColorSchema(const QString &name);
    // The same for the layout schema: every layout field becomes the schema's.
    bool setLayoutSchema(const QString &name);

    // Fills the record from the attributes of a "calendararea" element: "type", "font",
    // "fontsize", the colour schema and, only when that was found, the layout schema; then
    // "offsetmonth" and "extrainformation" when given and not 0 or empty. Whether both
    // schemas were found.
    bool readLayout(const ETXmlElement &element);
    // Sets "font", "fontsize", "colorschema" and "layoutschema", then "extrainformation"
    // when not empty and "offsetmonth" when not 0, on an element the caller made; true.
    bool writeLayout(QDomElement &element) const;
    // The same attributes on the element the writer has just started.
    void writeLayout(ETXmlWriter &writer) const;

    // The layout's cell font with the record's family and size step applied.
    QFont cellFont(int cellType) const;
    // Metrics of the cell font at 200 dots per inch.
    QFontMetricsF cellFontMetrics(int cellType) const;
    bool hasCellBackground(int cellType) const;
    // The layout gives the type border sides and the colours a visible border colour.
    bool hasCellBorder(int cellType) const;

    // A 1 by 1 image of 200 dots per inch on which calendar texts are measured.
    static QPaintDevice *measuringDevice();

    // Whether the colour copies hold the same colours: area colours and cell colours.
    bool sameColors(const ETCalendariumParameters &other) const;

    // Month offset, layout (without cell settings), colour schema name, font and step.
    bool operator==(const ETCalendariumParameters &other) const;
    bool operator!=(const ETCalendariumParameters &other) const { return !(*this == other); }

private:
    // The attributes writeLayout sets, in that order.
    QList<std::pair<QLatin1StringView, QString>> layoutAttributes() const;

    ETCalendariumLayoutSchema m_layout;
    ETCalendariumColorSchema m_colors;
    QString m_fontName;
    int m_fontSize = 0;
};
