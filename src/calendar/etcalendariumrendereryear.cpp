/*
 * Draws twelve consecutive months side by side, beginning with the month that monthStart finds for
 * the given date. render splits the width and hands each column to drawMonthColumn, which stacks a
 * heading over 31 equally high day rows. size works apart from the two and estimates the sheet
 * from font measurements alone.
 */
#include "calendar/etcalendariumrendereryear.h"

#include <QPainter>

ETCalendariumRendererYear::ETCalendariumRendererYear(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererYear::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    // Dividing by 12.0 keeps the fraction: a width of 1000 gives columns of 83.33 that end at the
    // right edge, where whole columns of 83 would leave 4 units over.
    const qreal width = rect.width() / 12.0;
    QDate month = monthStart(date);
    for (int i = 0; i < 12; ++i) {
        drawMonthColumn(painter, QRectF(rect.left() + i * width, rect.top(), width, rect.height()), month);
        month = month.addMonths(1);
    }
}

void ETCalendariumRendererYear::drawMonthColumn(QPainter *painter, const QRectF &column, const QDate &month) const
{
    const ETCalendariumParameters params = parameters();
    QPaintDevice *device = painter->device();
    // With extra information the label shows the weekday and the rest the day number;
    // without, the other way round.
    const bool weekdayFirst = !params.extraInformation().isEmpty();
    const qreal label = textSize(params.cellFont(weekdayFirst ? 9 : 2), QStringLiteral("BB"), device).width()
        + maxDayNumberWidth(device);
    // A column narrower than its label gets a rest cell of width 0, not a negative one.
    const qreal rest = qMax<qreal>(0, column.width() - label);
    const qreal heading = 3 * textSize(params.cellFont(5), QStringLiteral("ABC"), device).height();
    const QRectF headingCell(column.left(), column.top(), column.width(), heading);
    drawCellFrame(painter, headingCell, 5, 0);
    drawCellText(painter, headingCell, 5, formatDate(month, QStringLiteral("MMMM")), 0);

    // The divisor stays 31 for short months too, so the same day number lies at the same height in
    // all twelve columns.
    const qreal rowHeight = qMax<qreal>(0, (column.height() - heading) / 31);
    for (int i = 0; i < 31; ++i) {
        const QDate day = month.addDays(i);
        const qreal y = column.top() + heading + i * rowHeight;
        const QRectF labelCell(column.left(), y, label, rowHeight);
        const QRectF restCell(column.left() + label, y, rest, rowHeight);
        // addDays runs on into the next month: in April i = 30 yields 1 May, so that row gets its
        // two frames but no text.
        if (day.month() != month.month()) {
            drawCellFrame(painter, labelCell, 7, 0);
            drawCellFrame(painter, restCell, 12, 0);
            continue;
        }
        const QString number = QString::number(i + 1);
        const QString weekday = formatDate(day, QStringLiteral("ddd"));
        drawCell(painter, labelCell, dayCellType(day),
                 QLatin1Char(' ') + (weekdayFirst ? weekday : number) + QLatin1Char(' '));
        drawCellFrame(painter, restCell, headCellType(day), 0);
        drawCellText(painter, restCell, headCellType(day), QStringLiteral("  ") + (weekdayFirst ? number : weekday), 0);
    }
}

QSize ETCalendariumRendererYear::size() const
{
    const ETCalendariumParameters params = parameters();
    const QSizeF sample = textSize(params.cellFont(9), QStringLiteral("AB"));
    const QSizeF names = maxWeekdayNameSize(false);
    const qreal width = (sample.width() + names.width() + maxDayNumberWidth()) * 10;
    const qreal height = (sample.height() + names.height()) * 28;
    return QSize(toTenthMillimetres(width), toTenthMillimetres(height));
}
