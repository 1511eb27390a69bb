/*
 * Draws the month's title as one cell of type 15 over the whole rect and derives its print size
 * from the same title.
 */
#include "calendar/etcalendariumrenderermonthonly.h"

#include <QPainter>

ETCalendariumRendererMonthOnly::ETCalendariumRendererMonthOnly(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererMonthOnly::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    drawCell(painter, QRectF(rect), 15, titleText(monthStart(date)));
}

QSize ETCalendariumRendererMonthOnly::size() const
{
    // The size follows the area's own month, so a longer month name needs more width.
    const QFontMetricsF metrics = parameters().cellFontMetrics(15);
    return QSize(toTenthMillimetres(metrics.horizontalAdvance(titleText(monthStart(QDate())))),
                 toTenthMillimetres(metrics.height()));
}
