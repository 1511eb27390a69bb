/*
 * Paints the month grid of one calendar area and supplies what its layouts share: dates, names,
 * text sizes and cells. paint() draws the frame first and then hands over to the subclass's
 * render(), which calls back into the helpers here. The month comes from monthStart(), and cells
 * are drawn by drawCellFrame() and drawCellText(), keyed by a cell type that selects font,
 * colours, borders and alignment. The drawing helpers fetch the parameters anew, while the pen,
 * brush and font they set stay behind on the painter.
 */
#include "calendar/etcalendariumrenderer.h"

#include "calendar/etcalendariumconfig.h"
#include "core/etlogging.h"
#include "document/etphotofuncalendarium.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPen>

ETCalendariumRenderer::ETCalendariumRenderer(ETPhotoFunCalendarium *area)
    : m_area(area)
{
}

QSize ETCalendariumRenderer::size() const
{
    return QSize(400, 300);
}

void ETCalendariumRenderer::paint(QPainter *painter, const QRect &rect, double, int monthOffset, const QDate &date)
{
    // The frame's background covers the rect, so it has to come before render(), or it would hide
    // the cells.
    drawFrame(painter, QRectF(rect));
    render(painter, rect, monthOffset, date);
}

ETCalendariumParameters ETCalendariumRenderer::parameters() const
{
    // Without an area, default parameters stand in, so the helpers need no null test of their own.
    return m_area ? m_area->parameters() : ETCalendariumParameters();
}

namespace {

// A valid date moved by the offset; else the 1st of the fallback's month, moved.
QDate calendariumMovedMonth(const QDate &date, const QDate &fallback, int offset)
{
    // addMonths() keeps the day and shortens it where the target month is too short: 31 January
    // moved by 1 gives 28 or 29 February.
    if (date.isValid())
        return date.addMonths(offset);
    // An invalid fallback stays invalid through addMonths(), and the caller then gets a null date.
    const QDate month = fallback.addMonths(offset);
    return month.isValid() ? QDate(month.year(), month.month(), 1) : QDate();
}

} // namespace

QDate ETCalendariumRenderer::monthStart(const QDate &date) const
{
    return calendariumMovedMonth(date, m_area ? m_area->date() : QDate(), parameters().monthOffset());
}

QDate ETCalendariumRenderer::rangeStart(const QDate &date) const
{
    return calendariumMovedMonth(date, m_area ? m_area->calendarStartDate() : QDate(), parameters().monthOffset());
}

QDate ETCalendariumRenderer::rangeEnd(const QDate &date) const
{
    // From the 1st, one month on and one day back is the month's last day: with offset 0, 1
    // February 2024 gives 1 March, then 29 February.
    if (date.isValid())
        return monthStart(date).addMonths(1).addDays(-1);
    // Unlike rangeStart(), this keeps the end date's day of the month instead of going to the 1st.
    return m_area ? m_area->calendarEndDate().addMonths(parameters().monthOffset()) : QDate();
}

QDate ETCalendariumRenderer::weekStart(const QDate &date)
{
    // dayOfWeek() is 1 for Monday, so a Monday stays put and a Wednesday, 3, goes back two days.
    return date.addDays(-(date.dayOfWeek() - 1));
}

// Values other than 6 and 7 fall through to the plain weekday type, even the 0 that dayOfWeek()
// returns for an invalid date; dayCellType() does the same.
int ETCalendariumRenderer::headCellType(int weekday)
{
    if (weekday == 6)
        return 10;
    if (weekday == 7)
        return 11;
    return 9;
}

int ETCalendariumRenderer::dayCellType(int weekday)
{
    if (weekday == 6)
        return 3;
    if (weekday == 7)
        return 4;
    return 2;
}

QString ETCalendariumRenderer::formatDate(const QDate &date, const QString &format)
{
    const ETCalendariumConfig *names = ETCalendariumConfig::instance();
    // Only a format that is exactly one of these four uses the configured names. A longer one such
    // as "dddd, d" goes to the locale as a whole, and so does a plain "dd".
    if (format == QLatin1String("ddd"))
        return names->dayShortName(date.dayOfWeek());
    if (format == QLatin1String("dddd"))
        return names->dayName(date.dayOfWeek());
    if (format == QLatin1String("MMM"))
        return names->monthShortName(date.month());
    if (format == QLatin1String("MMMM"))
        return names->monthName(date.month());
    return ETCalendariumConfig::locale().toString(date, format);
}

QString ETCalendariumRenderer::weekdayName(int weekday, bool shortName)
{
    const ETCalendariumConfig *names = ETCalendariumConfig::instance();
    return shortName ? names->dayShortName(weekday) : names->dayName(weekday);
}

QString ETCalendariumRenderer::monthText(int month, int flags)
{
    // The mask keeps three bits, and they must match as a whole: 0x30 is neither case and gives
    // the long name, as 0 does.
    switch (flags & 0x70) {
    case 0x10:
        return QString::number(month);
    case 0x20:
        return ETCalendariumConfig::instance()->monthShortName(month);
    default:
        return ETCalendariumConfig::instance()->monthName(month);
    }
}

QString ETCalendariumRenderer::yearText(int year, int flags)
{
    if ((flags & 0x3) == 1)
        return QString::number(year);
    // The number is padded to two digits with a zero, so 2005 becomes '05 and 2024 becomes '24.
    return QLatin1Char('\'') + QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
}

QString ETCalendariumRenderer::titleText(const QDate &date) const
{
    qCDebug(lumoCalendar, "Monat: gültig %d", date.isValid() ? 1 : 0);
    // A valid date is taken as already moved, so render() can pass on the result of monthStart()
    // without the offset being applied twice.
    const QDate month = date.isValid() ? date : monthStart(QDate());
    const int flags = parameters().renderFlags();
    // For the values 0 and 3 the year stays empty, and the title is the month with the pattern's
    // space.
    QString year;
    if ((flags & 0x3) == 1)
        year = QString::number(month.year());
    else if ((flags & 0x3) == 2)
        year = yearText(month.year(), flags);
    // One arg() call fills both places in a single pass, so a percent sign in a month name is not
    // taken for a placeholder, and a translation may swap the order.
    return QCoreApplication::translate("ETCalendariumRenderer", "%1 %2",
                                       "%1 = Monat, %2 = Jahr. Englische Version wahrscheinlich: '%2 %1'")
        .arg(monthText(month.month(), flags), year);
}

QSizeF ETCalendariumRenderer::textSize(const QFont &font, const QString &text, QPaintDevice *device)
{
    // An empty text takes no height either, although the height otherwise depends on the font
    // alone.
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(font, device ? device : ETCalendariumParameters::measuringDevice());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QSizeF ETCalendariumRenderer::maxWeekdayNameSize(bool shortNames, QPaintDevice *device) const
{
    const ETCalendariumParameters params = parameters();
    qreal width = 0;
    qreal height = 0;
    // Width and height are maximised separately, so they may come from different days. The fonts
    // are those of the day cells, types 2 to 4, not of the headings.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        const QSizeF size = textSize(params.cellFont(dayCellType(weekday)), weekdayName(weekday, shortNames), device);
        width = qMax(width, size.width());
        height = qMax(height, size.height());
    }
    return QSizeF(width, height);
}

int ETCalendariumRenderer::maxDayNumberWidth(QPaintDevice *device) const
{
    const ETCalendariumParameters params = parameters();
    int width = 0;
    // The sample "33" stands for any two-digit day. It is measured in the heading fonts, and each
    // width is cut to whole pixels.
    for (int type : {9, 10, 11})
        width = qMax(width, int(textSize(params.cellFont(type), QStringLiteral("33"), device).width()));
    return width;
}

void ETCalendariumRenderer::drawFrame(QPainter *painter, const QRectF &rect) const
{
    const ETCalendariumParameters params = parameters();
    const QColor background = params.colors().backgroundColor();
    // An invisible background ends the drawing here, so the outline is not drawn on its own.
    if (!isVisible(background))
        return;
    const QColor outline = params.colors().outlineColor();
    setCalendarPen(painter, outline, 1);
    painter->setBrush(QBrush(background, Qt::SolidPattern));
    // One pixel less each way keeps the outline's right and bottom lines inside the rect: at a
    // width of 400 from x = 0, the right line is at 399.
    const QRectF frame(rect.topLeft(), QSizeF(rect.width() - 1, rect.height() - 1));
    if (params.layout().areaShape() == 1) {
        // An ellipse without a visible outline is filled alone, as a rectangle is.
        if (!isVisible(outline))
            painter->setPen(Qt::NoPen);
        painter->drawEllipse(frame);
        return;
    }
    if (outline.alpha() == 0) {
        painter->fillRect(frame, background);
        return;
    }
    if (outline.isValid())
        painter->drawRect(frame);
}

void ETCalendariumRenderer::drawCellFrame(QPainter *painter, const QRectF &rect, int cellType, int sides) const
{
    const ETCalendariumParameters params = parameters();
    // Background and border are independent: a type can have either one, both or neither.
    if (params.hasCellBackground(cellType))
        painter->fillRect(rect, params.colors().backgroundColor(cellType));
    if (!params.hasCellBorder(cellType))
        return;
    if (sides == 0)
        sides = params.layout().borderSides(cellType);
    setCalendarPen(painter, params.colors().borderColor(cellType), params.layout().borderSize(cellType));
    // The sides are bits: 1 left, 2 right, 4 top, 8 bottom. A value of 5 draws left and top, 15
    // the whole box.
    if (sides & 1)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    if (sides & 2)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (sides & 4)
        painter->drawLine(rect.topLeft(), rect.topRight());
    if (sides & 8)
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void ETCalendariumRenderer::drawCellText(QPainter *painter, const QRectF &rect, int cellType, const QString &text,
                                         int alignment) const
{
    const ETCalendariumParameters params = parameters();
    const QColor color = params.colors().textColor(cellType);
    if (!isVisible(color))
        return;
    painter->setFont(params.cellFont(cellType));
    setCalendarPen(painter, color, 1);
    if (alignment == 0)
        alignment = params.layout().cellAlignment(cellType);
    painter->drawText(rect, alignment, text);
}

void ETCalendariumRenderer::drawCell(QPainter *painter, const QRectF &rect, int cellType, const QString &text) const
{
    // The frame goes first because its background would otherwise cover the text.
    drawCellFrame(painter, rect, cellType, 0);
    drawCellText(painter, rect, cellType, text, 0);
}

bool ETCalendariumRenderer::mustRenderCell(int) const
{
    return true;
}

QColor ETCalendariumRenderer::gridColor() const
{
    return parameters().colors().gridColor();
}

bool ETCalendariumRenderer::isVisible(const QColor &color)
{
    // Both tests are needed: an invalid QColor reports an alpha of 255, so alpha alone would count
    // it as visible.
    return color.isValid() && color.alpha() != 0;
}

int ETCalendariumRenderer::toTenthMillimetres(qreal pixels)
{
    // Pixels / 200 are inches, 25.4 mm each, times 10 for tenths: 100 pixels give 127. The
    // fraction is cut off, not rounded.
    return int(pixels * 25.4 * 10 / 200);
}

void ETCalendariumRenderer::setCalendarPen(QPainter *painter, const QColor &color, qreal width)
{
    // Square caps run half the pen's width past both ends, which closes the corners where
    // drawCellFrame() draws the sides as separate lines.
    painter->setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

qreal ETCalendariumRenderer::drawTitle(QPainter *painter, const QRect &rect, const QDate &month, int parts) const
{
    if (!mustRenderCell(1))
        return 0;
    // The cast keeps the fraction: a height of 300 in 8 parts is 37.5, not 37. Callers start their
    // grid this far down.
    const qreal title = rect.height() / qreal(parts);
    drawCell(painter, QRectF(rect.left(), rect.top(), rect.width(), title), 1, QLatin1Char(' ') + titleText(month));
    return title;
}

void ETCalendariumRenderer::drawWeekdayHeadings(QPainter *painter, const QPointF &origin, const QSizeF &cell,
                                                int columns) const
{
    for (int column = 0; column < columns; ++column) {
        // The weekday starts again after seven columns, so with 14 columns, column 7 is a Monday
        // again.
        const int weekday = column % 7 + 1;
        drawCell(painter, QRectF(origin.x() + column * cell.width(), origin.y(), cell.width(), cell.height()),
                 headCellType(weekday), weekdayName(weekday, true));
    }
}

void ETCalendariumRenderer::drawMonthDays(QPainter *painter, const QDate &month, const QPointF &origin,
                                          const QSizeF &cell, int rows, int columns) const
{
    // With month on the 1st, at most six days precede it, so 42 cells hold any month (6 + 31 =
    // 37). 1 September 2024 is a Sunday: the grid starts on 26 August and the 1st lands in column
    // 6 of row 1.
    QDate day = weekStart(month);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRectF rect(origin.x() + column * cell.width(), origin.y() + row * cell.height(), cell.width(),
                              cell.height());
            if (day.month() == month.month())
                drawCell(painter, rect, dayCellType(day), QString::number(day.day()));
            else
                drawCellFrame(painter, rect, 7, 0);
            // The day advances for empty cells too. The columns match the weekday headings only
            // while their number is a multiple of 7.
            day = day.addDays(1);
        }
    }
}

qreal ETCalendariumRenderer::weekHeadingsWidth(int weeks) const
{
    const ETCalendariumParameters params = parameters();
    // Each week counts one Saturday, five weekdays and one Sunday, each in its own heading font.
    // The samples are fixed texts, so configured names do not change the result.
    return weeks * params.cellFontMetrics(10).horizontalAdvance(QStringLiteral("Sa"))
        + 5 * weeks * params.cellFontMetrics(9).horizontalAdvance(QStringLiteral("Mo"))
        + weeks * params.cellFontMetrics(11).horizontalAdvance(QStringLiteral("So"));
}

QSize ETCalendariumRenderer::weeksSize(int weeks, int rows) const
{
    return QSize(toTenthMillimetres(weekHeadingsWidth(weeks)),
                 toTenthMillimetres(parameters().cellFontMetrics(9).height() * rows));
}
