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
    qreal title = 0;
    if (mustRenderCell(1)) {
        title = rect.height() / 3.0;
        drawCell(painter, QRectF(left, top, rect.width(), title), 1, QLatin1Char(' ') + titleText(start));
    }
    const int days = start.daysInMonth();
    const qreal width = qreal(rect.width()) / days;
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
    const ETCalendariumParameters params = parameters();
    const QFontMetricsF weekday = params.cellFontMetrics(9);
    const qreal width = 2 * params.cellFontMetrics(10).horizontalAdvance(QStringLiteral("Sa"))
        + 10 * weekday.horizontalAdvance(QStringLiteral("Mo"))
        + 2 * params.cellFontMetrics(11).horizontalAdvance(QStringLiteral("So"));
    return QSize(toTenthMillimetres(width), toTenthMillimetres(weekday.height() * 4));
}
