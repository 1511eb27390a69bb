#pragma once

#include "calendar/etcalendariumparameters.h"

#include <QDate>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class ETPhotoFunCalendarium;
class QPaintDevice;
class QPainter;
class QRect;

// Draws the grid of one calendar grid area in the layout of its parameters. The area owns
// its renderer and makes a new one when its layout type changes; every drawing reads the
// area's parameters afresh. Each layout is a subclass; this base draws the area's frame and
// single cells, and knows the dates and texts the layouts share.
//
// Cell types: 1 title, 2 weekday, 3 Saturday, 4 Sunday, 5 special day, 7 empty, 8 extra
// information, 9-11 heading of a weekday, Saturday, Sunday, 12 empty heading, 14 week of
// year, 15 month, 16 year. Weekdays run from 1 = Monday to 7 = Sunday.
class ETCalendariumRenderer : public QObject
{
    Q_OBJECT

public:
    explicit ETCalendariumRenderer(ETPhotoFunCalendarium *area);

    // Draws the grid for the month of the date (a null date: the area's own month).
    virtual void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) = 0;
    // The size in tenths of a millimetre below which the grid does not print well.
    virtual QSize size() const;

    // The grid's frame, then render(). The scale and the month offset are not used: the
    // month comes from the date and the parameters. Pen, brush and font are left as drawn.
    void paint(QPainter *painter, const QRect &rect, double scale, int monthOffset, const QDate &date);
    // A copy of the area's parameters as they are now.
    ETCalendariumParameters parameters() const;
    ETPhotoFunCalendarium *area() const { return m_area; }

    // The month the grid shows: a valid date moved by the month offset; for a null date the
    // area's month, moved, on its 1st.
    QDate monthStart(const QDate &date) const;
    // The period of the calendar: for a valid date its month; for a null date the
    // document's start and second date, moved by the month offset.
    QDate rangeStart(const QDate &date) const;
    QDate rangeEnd(const QDate &date) const;
    static QDate weekStart(const QDate &date);

    static int headCellType(int weekday);
    static int headCellType(const QDate &date) { return headCellType(date.dayOfWeek()); }
    static int dayCellType(int weekday);
    static int dayCellType(const QDate &date) { return dayCellType(date.dayOfWeek()); }

    // "ddd"/"dddd" and "MMM"/"MMMM" are the configured names; other formats are the
    // locale's.
    static QString formatDate(const QDate &date, const QString &format);
    static QString weekdayName(int weekday, bool shortName);
    // Month as number (0x10), short name (0x20) or else long name.
    static QString monthText(int month, int flags);
    // Four digits for flags & 3 == 1, else an apostrophe and two digits.
    static QString yearText(int year, int flags);
    // Month and year of a grid title, spelt by the render flags.
    QString titleText(const QDate &date) const;

    // Width of the text and height of the font on the device (the 200-dpi image without).
    static QSizeF textSize(const QFont &font, const QString &text, QPaintDevice *device = nullptr);
    QSizeF maxWeekdayNameSize(bool shortNames, QPaintDevice *device = nullptr) const;
    int maxDayNumberWidth(QPaintDevice *device = nullptr) const;

    void drawFrame(QPainter *painter, const QRectF &rect) const;
    // Sides 0: the layout's own border sides of the type.
    void drawCellFrame(QPainter *painter, const QRectF &rect, int cellType, int sides) const;
    // Alignment 0: the layout's own alignment of the type.
    void drawCellText(QPainter *painter, const QRectF &rect, int cellType, const QString &text,
                      int alignment) const;
    void drawCell(QPainter *painter, const QRectF &rect, int cellType, const QString &text) const;
    bool mustRenderCell(int cellType) const;
    QColor gridColor() const;
    static bool isVisible(const QColor &color);

protected:
    // The title cell across the top 1/parts of the rect, when cell type 1 is drawn at all;
    // its height, 0 when it is not drawn.
    qreal drawTitle(QPainter *painter, const QRect &rect, const QDate &month, int parts) const;
    // A row of columns short weekday headings from Monday, its top left at origin.
    void drawWeekdayHeadings(QPainter *painter, const QPointF &origin, const QSizeF &cell, int columns) const;
    // Rows of columns day cells from the Monday before the month's 1st, below a row of
    // headings whose top left is at origin; days outside the month get an empty cell's
    // frame only.
    void drawMonthDays(QPainter *painter, const QDate &month, const QPointF &origin, const QSizeF &cell, int rows,
                       int columns) const;
    // The widest texts of weeks of headings: Monday to Friday, Saturday and Sunday.
    qreal weekHeadingsWidth(int weeks) const;
    // Tenths of a millimetre of weeks of headings side by side, rows of weekday text high.
    QSize weeksSize(int weeks, int rows) const;
    // Tenths of a millimetre of a length measured at 200 dots per inch.
    static int toTenthMillimetres(qreal pixels);
    // A solid pen with square caps and bevel joins.
    static void setCalendarPen(QPainter *painter, const QColor &color, qreal width);

private:
    ETPhotoFunCalendarium *m_area;
};
