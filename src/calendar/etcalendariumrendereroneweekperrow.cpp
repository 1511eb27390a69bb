/*
 * Draws a month as a sheet of seven columns, with an optional title, a heading row and six week
 * rows. The cells come first, then the grid lines and last the heading's separator, so that cell
 * backgrounds do not cover the lines.
 */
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
    const qreal title = (params.renderFlags() & 0x100) ? drawTitle(painter, rect, start, 8) : 0;
    const qreal width = rect.width() / 7.0;
    // Seven rows share what the title leaves: at a height of 320 the title takes 40 and each row
    // 40; without it a row is about 45.7.
    const qreal height = (rect.height() - title) / 7.0;

    const QPointF origin(left, top + title);
    drawWeekdayHeadings(painter, origin, QSizeF(width, height), 7);
    drawMonthDays(painter, start, origin, QSizeF(width, height), 6, 7);

    const QColor grid = gridColor();
    if (params.gridShown() && isVisible(grid)) {
        setCalendarPen(painter, grid, 1);
        for (int column = 1; column <= 6; ++column)
            painter->drawLine(QLineF(left + column * width, top + title, left + column * width,
                                     top + title + 7 * height));
        // Row 7 is the bottom edge, whereas the column lines stay between the columns.
        for (int row = 1; row <= 7; ++row)
            painter->drawLine(QLineF(left, top + title + row * height, left + rect.width(), top + title + row * height));
    }
    // The text colour of type 8 serves as line colour here; an invisible one leaves the separator
    // out.
    const QColor separator = params.colors().textColor(8);
    if (isVisible(separator)) {
        setCalendarPen(painter, separator, 3);
        painter->drawLine(QLineF(left, top + title + height, left + rect.width(), top + title + height));
    }
}

QSize ETCalendariumRendererOneWeekPerRow::size() const
{
    const int height = int(parameters().cellFontMetrics(9).height() * 7);
    return QSize(toTenthMillimetres(weekHeadingsWidth(1)), toTenthMillimetres(height));
}
