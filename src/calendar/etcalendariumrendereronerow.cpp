/*
 * Draws the days of a month side by side in one strip, with the title above, then a row of short
 * weekday names and a row of day numbers.
 */
#include "calendar/etcalendariumrendereronerow.h"

#include <QPainter>

ETCalendariumRendererOneRow::ETCalendariumRendererOneRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneRow::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    const QDate start = monthStart(date);
    const qreal left = rect.left();
    const qreal top = rect.top();
    // The title is drawn whatever the render flags say.
    const qreal title = drawTitle(painter, rect, start, 3);
    const int days = start.daysInMonth();
    const qreal width = qreal(rect.width()) / days;
    // The title takes a third and the two rows share the rest: a rect of 310 by 300 with 31 days
    // has cells 10 wide and 100 high, below a title of 100.
    const qreal height = (rect.height() - title) * 0.5;
    for (int i = 0; i < days; ++i) {
        const QDate day = start.addDays(i);
        drawCell(painter, QRectF(left + i * width, top + title, width, height), headCellType(day),
                 formatDate(day, QStringLiteral("ddd")));
        drawCell(painter, QRectF(left + i * width, top + title + height, width, height), dayCellType(day),
                 QString::number(i + 1));
    }
}

QSize ETCalendariumRendererOneRow::size() const
{
    // As large as the layout of two weeks a row.
    return weeksSize(2, 4);
}
