#pragma once

#include <QString>

class QDomElement;

// The settings of one calendar grid: which layout draws it, the names of its layout and
// colour schemas, the font family and size step that replace the cells' own, extra
// information for the layout and the months it is shifted against its page. A value;
// calendar grid areas and the calendar slots of templates each keep one.
//
// The schemas themselves are not looked up yet: the record keeps their names as read, and
// the layout type comes from the "type" attribute.
class ETCalendariumParameters
{
public:
    // Layout 0 (month only), no schemas, no font, step 0, no extra information, offset 0.
    ETCalendariumParameters() = default;

    int layoutType() const { return m_layoutType; }
    void setLayoutType(int layoutType) { m_layoutType = layoutType; }
    QString layoutSchemaName() const { return m_layoutSchemaName; }
    void setLayoutSchemaName(const QString &name) { m_layoutSchemaName = name; }
    QString colorSchemaName() const { return m_colorSchemaName; }
    void setColorSchemaName(const QString &name) { m_colorSchemaName = name; }
    QString extraInformation() const { return m_extraInformation; }
    void setExtraInformation(const QString &text) { m_extraInformation = text; }
    int monthOffset() const { return m_monthOffset; }
    void setMonthOffset(int months) { m_monthOffset = months; }
    // Empty: every cell keeps its own family.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }
    // 0 leaves the cells' sizes unchanged.
    int fontSize() const { return m_fontSize; }
    void setFontSize(int step) { m_fontSize = step; }

    // Fills the record from the attributes of a "calendararea" element: "type" (default
    // "CALENDAR_DEFAULT"), "font", "fontsize", "colorschema", "layoutschema", and
    // "offsetmonth" and "extrainformation" only when given and not 0 or empty. Whether
    // both schemas were found, which without schema lists they never are.
    bool readLayout(const QDomElement &element);
    // Sets "font", "fontsize", "colorschema" and "layoutschema", then "extrainformation"
    // when not empty and "offsetmonth" when not 0, on an element the caller made; true.
    bool writeLayout(QDomElement &element) const;

    bool operator==(const ETCalendariumParameters &other) const;
    bool operator!=(const ETCalendariumParameters &other) const { return !(*this == other); }

private:
    int m_layoutType = 0;
    QString m_layoutSchemaName;
    QString m_extraInformation;
    int m_monthOffset = 0;
    QString m_colorSchemaName;
    QString m_fontName;
    int m_fontSize = 0;
};
