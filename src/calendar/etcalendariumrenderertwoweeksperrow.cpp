#include "calendar/etcalendariumrenderertwoweeksperrow.h"

#include <QPainter>

ETCalendariumRendererTwoWeeksPerRow::ETCalendariumRendererTwoWeeksPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererTwoWeeksPerRow::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    const ETCalendariumParameters params = parameters();
    const QDate start = monthStart(date);
    const qreal left = rect.left();
    const qreal top = rect.top();
    qreal title = 0;
    if ((params.renderFlags() & 0x100) && mustRenderCell(1)) {
        title = rect.height() / 5.0;
        drawCell(painter, QRectF(left, top, rect.width(), title), 1, QLatin1Char(' ') + titleText(start));
    }
    const qreal width = rect.width() / 14.0;
    const qreal height = (rect.height() - title) * 0.25;

    for (int column = 0; column < 14; ++column) {
        const int weekday = column % 7 + 1;
        drawCell(painter, QRectF(left + column * width, top + title, width, height), headCellType(weekday),
                 weekdayName(weekday, true));
    }

    QDate day = weekStart(start);
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 14; ++column) {
            const QRectF cell(left + (column - 1) * width, top + title + row * height, width, height);
            if (day.month() == start.month())
                drawCell(painter, cell, dayCellType(day), QString::number(day.day()));
            else
                drawCellFrame(painter, cell, 7, 0);
            day = day.addDays(1);
        }
    }

    // This layout draws its lines on whole pixels.
    const int gridTop = int(top + title);
    const int gridBottom = int(top + title + 4 * height);
    const QColor grid = gridColor();
    if (params.gridShown() && isVisible(grid)) {
        setCalendarPen(painter, grid, 1);
        for (int column = 1; column <= 13; ++column) {
            const int x = int(left + column * width);
            painter->drawLine(x, gridTop, x, gridBottom);
        }
        for (int row = 1; row <= 4; ++row) {
            const int y = int(top + title + row * height);
            painter->drawLine(int(left), y, int(left + rect.width()), y);
        }
    }
    const QColor separator = params.colors().textColor(8);
    if (isVisible(separator)) {
        setCalendarPen(painter, separator, 1);
        const int headingBottom = int(top + title + height);
        painter->drawLine(int(left), headingBottom, int(left + rect.width()), headingBottom);
        painter->drawLine(int(left), gridBottom, int(left + rect.width()), gridBottom);
    }
}

QSize ETCalendariumRendererTwoWeeksPerRow::size() const
{
    const ETCalendariumParameters params = parameters();
    const QFontMetricsF weekday = params.cellFontMetrics(9);
    const qreal width = 2 * params.cellFontMetrics(10).horizontalAdvance(QStringLiteral("Sa"))
        + 10 * weekday.horizontalAdvance(QStringLiteral("Mo"))
        + 2 * params.cellFontMetrics(11).horizontalAdvance(QStringLiteral("So"));
    return QSize(toTenthMillimetres(width), toTenthMillimetres(weekday.height() * 4));
}
