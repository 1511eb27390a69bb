/*
 * Draws a month as a list with a heading band and one row per day, holding number, weekday name
 * and empty comment columns. render() measures the number and name columns on the painter's own
 * device, gives the remaining width to the comments and divides the height below the heading among
 * the days.
 */
#include "calendar/etcalendariumrendereronedayperrow.h"

#include <QPainter>

ETCalendariumRendererOneDayPerRow::ETCalendariumRendererOneDayPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneDayPerRow::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    const ETCalendariumParameters params = parameters();
    QPaintDevice *device = painter->device();
    const QDate start = monthStart(date);
    const qreal numberWidth = textSize(params.cellFont(2), QStringLiteral("BB"), device).width() + maxDayNumberWidth(device);
    const qreal nameWidth = textSize(params.cellFont(9), QStringLiteral("ABABC"), device).width()
        + maxWeekdayNameSize(false, device).width();
    const int commentWidth = int(qMax<qreal>(0, rect.width() - (numberWidth + nameWidth)));
    // Text that is no number converts to 0 and gives no comment columns; "15" is cut to 10 and
    // "-3" raised to 0.
    const int columns = qBound(0, params.extraInformation().toInt(), 10);
    // The test avoids a division by zero. A comment width of 300 in 3 columns gives 100 each.
    const qreal columnWidth = columns > 0 ? qreal(commentWidth) / columns : 0;
    const qreal heading = 2 * textSize(params.cellFont(12), QStringLiteral("ABC"), device).height();
    const qreal left = rect.left();
    const qreal top = rect.top();
    const qreal commentsLeft = left + numberWidth + nameWidth;

    drawCellFrame(painter, QRectF(left, top, rect.width(), heading), 12, 0);
    for (int j = 0; j < columns; ++j)
        drawCellFrame(painter, QRectF(commentsLeft + j * columnWidth, top, columnWidth, heading), 12, 0);

    const int days = start.daysInMonth();
    // With a rect 340 high, a heading of 30 and 31 days, each row is 10 high. A rect lower than
    // the heading gives rows of height 0.
    const qreal rowHeight = qMax<qreal>(0, (rect.height() - heading) / days);
    for (int d = 0; d < days; ++d) {
        const QDate day = start.addDays(d);
        const qreal y = top + heading + d * rowHeight;
        drawCell(painter, QRectF(left, y, numberWidth, rowHeight), headCellType(day),
                 QStringLiteral(" %1 ").arg(d + 1));
        const QRectF nameCell(left + numberWidth, y, nameWidth, rowHeight);
        // Frame and text are drawn separately here because drawCell() would use the layout's
        // alignment, while the names are to stand at the left.
        drawCellFrame(painter, nameCell, headCellType(day), 0);
        drawCellText(painter, nameCell, headCellType(day), formatDate(day, QStringLiteral("dddd")),
                     Qt::AlignLeft | Qt::AlignVCenter);
        for (int j = 0; j < columns; ++j)
            drawCellFrame(painter, QRectF(commentsLeft + j * columnWidth, y, columnWidth, rowHeight), dayCellType(day), 0);
    }
}

QSize ETCalendariumRendererOneDayPerRow::size() const
{
    const ETCalendariumParameters params = parameters();
    // No device is passed, so the texts are measured at the 200 dpi that toTenthMillimetres()
    // expects. The comment columns are not counted.
    const QSizeF sample = textSize(params.cellFont(9), QStringLiteral("ABABC"));
    const QSizeF names = maxWeekdayNameSize(false);
    const qreal width = 20 + sample.width() + names.width() + maxDayNumberWidth() + 20;
    const qreal height = (sample.height() + names.height()) * 25;
    return QSize(toTenthMillimetres(width), toTenthMillimetres(height));
}
