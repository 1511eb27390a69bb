/*
 * Draws a month as six week columns side by side, each with a week label above seven day rows.
 * render() walks from the Monday on or before the start date in steps of seven days and leaves
 * each column to drawWeekColumn(). The month number goes along, so that days of the neighbouring
 * months get only an empty frame.
 */
#include "calendar/etcalendariumrendereronecolumnperweek.h"

#include "calendar/etcalendariumconfig.h"

#include <QCoreApplication>
#include <QPainter>

ETCalendariumRendererOneColumnPerWeek::ETCalendariumRendererOneColumnPerWeek(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneColumnPerWeek::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    const ETCalendariumParameters params = parameters();
    const qreal width = rect.width() / 6.0;
    const QDate start = monthStart(date);
    QDate monday = weekStart(start);
    const QColor grid = gridColor();
    for (int i = 0; i < 6; ++i) {
        const QRectF column(rect.left() + i * width, rect.top(), width, rect.height());
        drawWeekColumn(painter, column, monday, start.month());
        monday = monday.addDays(7);
        // Lines separate the columns, so the sixth has none at its right edge.
        if (i < 5 && params.gridShown() && isVisible(grid)) {
            setCalendarPen(painter, grid, 1);
            painter->drawLine(column.topRight(), column.bottomRight());
        }
    }
}

void ETCalendariumRendererOneColumnPerWeek::drawWeekColumn(QPainter *painter, const QRectF &column,
                                                           const QDate &monday, int month) const
{
    const ETCalendariumParameters params = parameters();
    QPaintDevice *device = painter->device();
    // An eighth of the height each for the week label and the seven days: a column 400 high has
    // rows of 50.
    const qreal height = column.height() * 0.125;
    // The name part is as wide as the widest short weekday name plus two letters as spare room, so
    // the day numbers line up in all rows.
    const int label = int(textSize(params.cellFont(9), QStringLiteral("BB"), device).width()
                          + maxWeekdayNameSize(true, device).width());
    // weekNumber() counts ISO weeks, so a column can belong to week 1 while its Monday is still in
    // December, as on 30 December 2024.
    drawCell(painter, QRectF(column.left(), column.top(), column.width(), height), 14,
             ETCalendariumConfig::instance()->weekLabel() + QLatin1Char(' ') + QString::number(monday.weekNumber()));
    // In a column narrower than the name part, the number cell shrinks to width 0 instead of
    // turning negative.
    const qreal dayWidth = qMax(0, int(column.width() - label));
    for (int q = 1; q <= 7; ++q) {
        const QDate day = monday.addDays(q - 1);
        const qreal y = column.top() + q * height;
        drawCell(painter, QRectF(column.left(), y, label, height), headCellType(q),
                 formatDate(day, QStringLiteral("ddd")));
        const QRectF dayCell(column.left() + label, y, dayWidth, height);
        if (day.month() == month)
            drawCell(painter, dayCell, dayCellType(q), formatDate(day, QStringLiteral("dd")));
        else
            drawCellFrame(painter, dayCell, 7, 0);
    }
}

QSize ETCalendariumRendererOneColumnPerWeek::size() const
{
    const ETCalendariumParameters params = parameters();
    const QFontMetricsF week = params.cellFontMetrics(14);
    const QString sample = QCoreApplication::translate("ETCalendariumRenderer", "KW") + QStringLiteral(" 7 ");
    // The width is that of six week labels with a sample number.
    const qreal width = 6 * week.horizontalAdvance(sample);
    const qreal height = 5 * params.cellFontMetrics(9).height() + week.height() + params.cellFontMetrics(10).height()
        + 2 * params.cellFontMetrics(11).height();
    return QSize(toTenthMillimetres(width), toTenthMillimetres(height));
}
