/*
 * Draws a month with two weeks side by side: an optional title, a heading row of 14 weekdays and
 * three rows of days. Cells are painted first, then the grid, then the separators over it.
 */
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
    const qreal title = (params.renderFlags() & 0x100) ? drawTitle(painter, rect, start, 5) : 0;
    const qreal width = rect.width() / 14.0;
    // Four equal rows follow the title: at a height of 300 the title takes 60 and each row 60.
    // Three rows of 14 give 42 days, enough for any month.
    const qreal height = (rect.height() - title) * 0.25;

    const QPointF origin(left, top + title);
    drawWeekdayHeadings(painter, origin, QSizeF(width, height), 14);
    drawMonthDays(painter, start, origin, QSizeF(width, height), 3, 14);

    // This layout draws its lines on whole pixels.
    const int gridTop = int(top + title);
    const int gridBottom = int(top + title + 4 * height);
    const QColor grid = gridColor();
    if (params.gridShown() && isVisible(grid)) {
        setCalendarPen(painter, grid, 1);
        for (int column = 1; column <= 13; ++column) {
            // The position is cut only after the multiplication, so errors do not add up: with
            // left 0 and width 28.64, column 2 is at 57, not 56.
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
        // The second separator lies on the grid's last row line and covers it.
        painter->drawLine(int(left), gridBottom, int(left + rect.width()), gridBottom);
    }
}

QSize ETCalendariumRendererTwoWeeksPerRow::size() const
{
    return weeksSize(2, 4);
}
