/*
 * Carries calendar settings between saved elements and drawing. Reading looks the two schemas up
 * by name, copies them in and then lays the element's own offset and extra text over them; writing
 * stores the names and those overrides, not the cell fonts or colours. Drawing code then asks for
 * fonts, metrics and visibility, which combine the copies with the record's family and size step.
 */
#include "calendar/etcalendariumparameters.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "calendar/etcalendariumlayoutschemalistmodel.h"
#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"
#include "core/etxmltree.h"
#include "core/etxmlwriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomElement>
#include <QImage>

namespace {

// Names the target after the schema and copies the schema of that name from the list into
// it; false, with a warning, when the name is empty or not in the list.
template<class Schema>
bool copyCalendariumSchema(Schema &target, const ETCalendariumSchemaListModel<Schema> &schemas, const QString &name,
                           const char *kind)
{
    // Set before the checks, so that a failed lookup still leaves the requested name in the
    // record, to be written out again later.
    target.setName(name);
    if (name.isEmpty()) {
        qWarning("ETCalendariumParameters::readLayout: no %sSchemaName defined !", kind);
        return false;
    }
    const Schema *schema = schemas.findSchema(name);
    if (!schema) {
        qWarning().noquote() << QStringLiteral("ETCalendariumParameters::readLayout: %1SchemaName: %2 not found !")
                                    .arg(QLatin1String(kind), name);
        return false;
    }
    // Copies by value, so later changes to the record do not reach the list. Every field is
    // overwritten, which is why readLayout applies its overrides only afterwards.
    target = *schema;
    return true;
}

} // namespace

bool ETCalendariumParameters::setColorSchema(const QString &name)
{
    return copyCalendariumSchema(m_colors, *ETCalendariumColorSchemaListModel::instance(), name, "Color");
}

bool ETCalendariumParameters::setLayoutSchema(const QString &name)
{
    return copyCalendariumSchema(m_layout, *ETCalendariumLayoutSchemaListModel::instance(), name, "Layout");
}

bool ETCalendariumParameters::readLayout(const ETXmlElement &element)
{
    // Provisional: a layout schema found below brings its own type and replaces this one.
    m_layout.setLayoutType(ETXMLEnumRegistry::instance()->calendarLayout(
        elementAttribute(element, QStringLiteral("type"), QStringLiteral("CALENDAR_DEFAULT"))));
    m_fontName = elementAttribute(element, QStringLiteral("font"));
    m_fontSize = elementInt(element, QStringLiteral("fontsize"), 0);
    // The schema list holds translated names.
    const QByteArray colorName = elementAttribute(element, QStringLiteral("colorschema")).toUtf8();
    bool found = setColorSchema(QCoreApplication::translate("ETTranslate", colorName.constData()));
    // Without its colours the layout is not looked up: the record keeps the type read above.
    if (found)
        found = setLayoutSchema(elementAttribute(element, QStringLiteral("layoutschema")));
    // A schema's own offset and extra information can be overridden, but not cleared.
    if (const int offset = elementInt(element, QStringLiteral("offsetmonth"), 0))
        m_layout.setMonthOffset(offset);
    const QString extra = elementAttribute(element, QStringLiteral("extrainformation"));
    if (!extra.isEmpty())
        m_layout.setExtraInformation(extra);
    return found;
}

QList<std::pair<QLatin1StringView, QString>> ETCalendariumParameters::layoutAttributes() const
{
    // Both writers draw on this one list, so the DOM and the stream output keep the same
    // attributes, order and conditions.
    QList<std::pair<QLatin1StringView, QString>> attributes = {
        {QLatin1StringView("font"), m_fontName},
        {QLatin1StringView("fontsize"), QString::number(m_fontSize)},
        {QLatin1StringView("colorschema"), m_colors.name()},
        {QLatin1StringView("layoutschema"), m_layout.name()},
    };
    // readLayout acts only on a non-empty text and a nonzero offset, so empty and zero values
    // would do nothing there and are left out.
    if (!m_layout.extraInformation().isEmpty())
        attributes.append({QLatin1StringView("extrainformation"), m_layout.extraInformation()});
    if (m_layout.monthOffset() != 0)
        attributes.append({QLatin1StringView("offsetmonth"), QString::number(m_layout.monthOffset())});
    return attributes;
}

bool ETCalendariumParameters::writeLayout(QDomElement &element) const
{
    for (const auto &[name, value] : layoutAttributes())
        element.setAttribute(name, value);
    return true;
}

void ETCalendariumParameters::writeLayout(ETXmlWriter &writer) const
{
    for (const auto &[name, value] : layoutAttributes())
        writer.attribute(name, value);
}

QFont ETCalendariumParameters::cellFont(int cellType) const
{
    QFont font = m_layout.cellFont(cellType);
    if (!m_fontName.isEmpty())
        font.setFamily(m_fontName);
    if (m_fontSize != 0) {
        qreal points = font.pointSizeF();
        // A step of 5 turns 12 points into 12 * 1.5 = 18, and -7 turns them into 3.6. Dividing by
        // 10.0 matters, as integer division would lose the step. A step outside the range leaves
        // the size as it is.
        if (m_fontSize >= -7 && m_fontSize <= 12)
            points *= 1.0 + m_fontSize / 10.0;
        // Qt rejects point sizes of 0 or less, so the result is held at 1 or more: 3 points at
        // step -7 would be 0.9 and become 1.
        font.setPointSizeF(points > 1.0 ? points : 1.0);
    }
    return font;
}

QPaintDevice *ETCalendariumParameters::measuringDevice()
{
    // Created on the first call and never deleted, so the pointer stays valid for the whole
    // process; callers must not delete it.
    static QImage *const device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // An inch is 0.0254 m, which gives 7874 dots per metre. A 12 point font then measures
        // about 33 pixels high, whatever the screen's resolution.
        const int dotsPerMeter = qRound(200 / 0.0254);
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFontMetricsF ETCalendariumParameters::cellFontMetrics(int cellType) const
{
    return QFontMetricsF(cellFont(cellType), measuringDevice());
}

bool ETCalendariumParameters::hasCellBackground(int cellType) const
{
    const QColor color = m_colors.backgroundColor(cellType);
    // Both tests are needed: a default invalid QColor has alpha 255, and a valid one may be fully
    // transparent. A type without colours answers white and so has a background.
    return color.isValid() && color.alpha() != 0;
}

bool ETCalendariumParameters::hasCellBorder(int cellType) const
{
    // A type without colours answers opaque black, so for it the sides alone decide.
    if (m_layout.borderSides(cellType) == 0)
        return false;
    const QColor color = m_colors.borderColor(cellType);
    return color.isValid() && color.alpha() != 0;
}

// Colours count by schema name only; records with one name but edited colours are equal here, and
// sameColors tells them apart.
bool ETCalendariumParameters::operator==(const ETCalendariumParameters &other) const
{
    return m_layout.monthOffset() == other.m_layout.monthOffset() && m_layout == other.m_layout
        && m_colors.name() == other.m_colors.name() && m_fontName == other.m_fontName
        && m_fontSize == other.m_fontSize;
}

bool ETCalendariumParameters::sameColors(const ETCalendariumParameters &other) const
{
    const ETCalendariumColorSchema &a = m_colors;
    const ETCalendariumColorSchema &b = other.m_colors;
    // QMap returns its keys sorted, so equal key lists mean the same cell types whatever the order
    // of insertion. After this test each lookup in the loop finds an entry in the other map. The
    // schema names are not compared.
    if (a.outlineColor() != b.outlineColor() || a.gridColor() != b.gridColor()
        || a.backgroundColor() != b.backgroundColor() || a.cellColors().keys() != b.cellColors().keys())
        return false;
    for (auto it = a.cellColors().cbegin(); it != a.cellColors().cend(); ++it) {
        const ETCalendariumCellColors &theirs = b.cellColors().value(it.key());
        if (it->background != theirs.background || it->border != theirs.border || it->text != theirs.text)
            return false;
    }
    return true;
}
