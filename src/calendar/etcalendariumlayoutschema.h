#pragma once

#include <QFont>
#include <QMap>
#include <QString>

class QDomElement;

// How one kind of calendar cell is drawn: border lines, font and text alignment.
struct ETCalendariumCellSettings {
    // Pen width of the border lines in device pixels.
    int borderSize = 2;
    // Which sides get a line (left 1, right 2, top 4, bottom 8).
    int borderSides = 0;
    QFont font;
    // Read and kept; nothing draws by it.
    int maxFontSize = 0;
    // Qt alignment flags; 0 is the painter's default.
    int textAlignment = 0;
};

// A named way of drawing a calendar grid: the layout type, title and spelling flags, grid
// lines, area shape, month offset and per cell type its border, font and alignment. A
// value; calendar parameters keep their own copy.
class ETCalendariumLayoutSchema
{
public:
    // The render flags of a new schema write the year short and nothing else.
    ETCalendariumLayoutSchema() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int layoutType() const { return m_layoutType; }
    void setLayoutType(int type) { m_layoutType = type; }
    // Comment columns of the day list, separator of the year label.
    QString extraInformation() const { return m_extraInformation; }
    void setExtraInformation(const QString &text) { m_extraInformation = text; }
    bool gridShown() const { return m_gridShown; }
    void setGridShown(bool shown) { m_gridShown = shown; }
    // 0 rectangle, 1 ellipse.
    int areaShape() const { return m_areaShape; }
    void setAreaShape(int shape) { m_areaShape = shape; }
    int renderFlags() const { return m_renderFlags; }
    void setRenderFlags(int flags) { m_renderFlags = flags; }
    int monthOffset() const { return m_monthOffset; }
    void setMonthOffset(int months) { m_monthOffset = months; }
    const QMap<int, ETCalendariumCellSettings> &cellSettings() const { return m_cellSettings; }
    void setCellSettings(int cellType, const ETCalendariumCellSettings &settings)
    {
        m_cellSettings.insert(cellType, settings);
    }

    // Reads one "calendararea" element over the record: every attribute again (absent
    // ones give their defaults), "offsetmonth" added to the month offset, and the cells
    // by type; cell types the element does not name keep their settings. Always true.
    bool read(const QDomElement &element);

    // Arial 12 for a type without settings.
    QFont cellFont(int cellType) const;
    // 0 for a type without settings.
    int cellAlignment(int cellType) const;
    // 2 for a type without settings.
    int borderSize(int cellType) const;
    // 0 for a type without settings.
    int borderSides(int cellType) const;

    // Everything but the cell settings.
    bool operator==(const ETCalendariumLayoutSchema &other) const;
    bool operator!=(const ETCalendariumLayoutSchema &other) const { return !(*this == other); }

private:
    QString m_name;
    int m_layoutType = 0;
    QString m_extraInformation;
    bool m_gridShown = false;
    int m_areaShape = 0;
    int m_renderFlags = 0x2;
    int m_monthOffset = 0;
    QMap<int, ETCalendariumCellSettings> m_cellSettings;
};
