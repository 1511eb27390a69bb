#include "calendar/etcalendariumrendereroneweekperrow.h"

#include <QPainter>

ETCalendariumRendererOneWeekPerRow::ETCalendariumRendererOneWeekPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneWeekPerRow::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    const ETCalendariumParameters params = parameters();
    const QDate start = monthStart(date);
    const qreal left = rect.left();
    const qreal top = rect.top();
    qreal title = 0;
    if ((params.renderFlags() & 0x100) && mustRenderCell(1)) {
        title = rect.height() * 0.125;
        drawCell(painter, QRectF(left, top, rect.width(), title), 1, QLatin1Char(' ') + titleText(start));
    }
    const qreal width = rect.width() / 7.0;
    const qreal height = (rect.height() - title) / 7.0;

    for (int weekday = 1; weekday <= 7; ++weekday)
        drawCell(painter, QRectF(left + (weekday - 1) * width, top + title, width, height), headCellType(weekday),
                 weekdayName(weekday, true));

    QDate day = weekStart(start);
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= 7; ++column) {
            const QRectF cell(left + (column - 1) * width, top + title + row * height, width, height);
            if (day.month() == start.month())
                drawCell(painter, cell, dayCellType(day), QString::number(day.day()));
            else
                drawCellFrame(painter, cell, 7, 0);
            day = day.addDays(1);
        }
    }

    const QColor grid = gridColor();
    if (params.gridShown() && isVisible(grid)) {
        setCalendarPen(painter, grid, 1);
        for (int column = 1; column <= 6; ++column)
            painter->drawLine(QLineF(left + column * width, top + title, left + column * width,
                                     top + title + 7 * height));
        for (int row = 1; row <= 7; ++row)
            painter->drawLine(QLineF(left, top + title + row * height, left + rect.width(), top + title + row * height));
    }
    const QColor separator = params.colors().textColor(8);
    if (isVisible(separator)) {
        setCalendarPen(painter, separator, 3);
        painter->drawLine(QLineF(left, top + title + height, left + rect.width(), top + title + height));
    }
}

QSize ETCalendariumRendererOneWeekPerRow::size() const
{
    const ETCalendariumParameters params = parameters();
    const QFontMetricsF weekday = params.cellFontMetrics(9);
    const qreal width = 5 * weekday.horizontalAdvance(QStringLiteral("Mo"))
        + params.cellFontMetrics(10).horizontalAdvance(QStringLiteral("Sa"))
        + params.cellFontMetrics(11).horizontalAdvance(QStringLiteral("So"));
    const int height = int(weekday.height() * 7);
    return QSize(toTenthMillimetres(width), toTenthMillimetres(height));
}
